#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <cstdint>

// How one cell looks: font, alignment, number format, fill and borders.
// Colours are 0x00BBGGRR as the old control kept them; sizes in twentieths of a point.

namespace platform {

// Horizontal alignment codes of the control.
enum F1HAlign : int { F1HAlignGeneral = 1, F1HAlignLeft = 2, F1HAlignCenter = 3, F1HAlignRight = 4,
                      F1HAlignFill = 5, F1HAlignJustify = 6, F1HAlignCenterAcrossCells = 7 };
enum F1VAlign : int { F1VAlignTop = 1, F1VAlignCenter = 2, F1VAlignBottom = 3 };

// Border line styles: 0 none, 1 thin, 2 medium/thick, 6 double; others draw thin.
enum F1BorderStyle : int { F1BorderNone = 0, F1BorderThin = 1, F1BorderMedium = 2, F1BorderDashed = 3,
                           F1BorderDotted = 4, F1BorderThick = 5, F1BorderDouble = 6 };

enum class BorderSide : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

struct CellBorder
{
    int style = 0;
    uint32_t color = 0;
    bool operator==(const CellBorder &) const = default;
};

struct CellStyle
{
    QString fontName = QStringLiteral("宋体");
    int fontSize = 180; // twentieths of a point
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    uint32_t fontColor = 0;
    int hAlign = F1HAlignGeneral;
    int vAlign = F1VAlignBottom;
    bool wordWrap = false;
    QString numberFormat = QStringLiteral("General");
    int pattern = 0; // 0 none, 1 solid
    uint32_t patternFg = 0;
    uint32_t patternBg = 0xFFFFFF;
    CellBorder borders[4];

    bool operator==(const CellStyle &) const = default;
    const CellBorder &border(BorderSide side) const { return borders[static_cast<int>(side)]; }
    CellBorder &border(BorderSide side) { return borders[static_cast<int>(side)]; }
};

size_t qHash(const CellStyle &style, size_t seed = 0);

// Every distinct style once; cells refer to styles by index. Index 0 is the default style.
class StyleTable
{
public:
    StyleTable();

    quint32 intern(const CellStyle &style);
    const CellStyle &at(quint32 index) const { return m_styles.at(index < quint32(m_styles.size()) ? index : 0); }
    int size() const { return int(m_styles.size()); }
    const CellStyle &defaultStyle() const { return m_styles.front(); }
    // Replaces the default style (the workbook's default font); cells on index 0 follow it.
    void setDefaultStyle(const CellStyle &style);
    // Appends as read from a file, keeping indices (and any repeats) as they were written.
    quint32 appendRaw(const CellStyle &style);
    void clear();

private:
    QVector<CellStyle> m_styles;
    QHash<CellStyle, quint32> m_index;
};

} // namespace platform
