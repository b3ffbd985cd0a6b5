#pragma once

// One cell of a layout or of a prepared page: its box, borders, font, content
// and its place in a merge (a cell of an earlier line covering cells below it).

#include "components/report/reporttypes.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace report {

class TReportLine;

enum TCellType : quint8 { IsBmp = 0, IsText = 1, IsBarCode = 2, IsMoney = 3, IsMoneyTitle = 4 };

class TReportCell
{
public:
    TReportCell();
    ~TReportCell();
    TReportCell(const TReportCell &) = delete;
    TReportCell &operator=(const TReportCell &) = delete;

    // Content.
    bool ValueOrText = false;
    TCellType CellType = IsText;
    char SourceKind = 0; // 'D', 'M', '&', '`', '^' or 0 for static text
    QString SourceName;
    QString DisplayFormat;
    bool UpperMoney = false;
    QByteArray CellBitmap; // picture of an IsBmp cell, as BMP file bytes
    int BarModuleWidth = 0;

    // Merge links (plain references; the lines own the cells).
    TReportLine *OwnerLine = nullptr;
    TReportCell *OwnerCell = nullptr;
    QList<TReportCell *> OwnedCells;

    // Geometry in page pixels. The inner margin is always one pixel.
    int LeftMargin = 1;
    int CellIndex = -1;
    int CellLeft = 0;
    int CellWidth = 0;
    IntRect CellRect;
    IntRect TextRect;
    int CellDragHeight = 0;
    int MinCellHeight = 0;
    int TextHeight = 0;
    // As measured by CalcMinCellHeight, not stored: the text's height and one line's, by which a
    // fixed line, whose MinCellHeight is one small line, places its text. 0 before measuring.
    int MeasuredTextHeight = 0;
    int MeasuredLineHeight = 0;

    bool LeftLine = true;
    int LeftLineWidth = 1;
    bool TopLine = true;
    int TopLineWidth = 1;
    bool RightLine = true;
    int RightLineWidth = 1;
    bool BottomLine = true;
    int BottomLineWidth = 1;
    int Diagonal = 0;
    ColorRef TextColor = 0;
    ColorRef BackGroundColor = White;
    int HorzAlign = 0;
    int VertAlign = 1;
    QString CellText;
    CellTextKind TextKind = CellTextKind::Typed; // set where a page's text is filled in
    LogFont logFont;

    // The margin is fixed at one pixel whatever is asked.
    int GetLeftMargin() const { return 1; }
    void SetLeftMargin(int value);
    void SetOwnerLine(TReportLine *line);
    void SetOwnerCell(TReportCell *cell) { OwnerCell = cell; }
    int GetOwnedCellCount() const { return int(OwnedCells.size()); }
    bool IsCellOwned(const TReportCell *cell) const;
    void SetCellContain(char kind, const QString &name, const QString &format, const QString &text);
    void AddOwnedCell(TReportCell *cell);
    void RemoveOwnedCell(TReportCell *cell);
    void RemoveAllOwnedCell();

    void SetCellLeft(int x);
    void SetCellWidth(int w);
    int GetCellHeight() const;
    int GetCellTop() const;
    int GetOwnerLineHeight() const;
    void SetLeftLine(bool on);
    void SetLeftLineWidth(int w);
    void SetTopLine(bool on);
    void SetTopLineWidth(int w);
    void SetRightLine(bool on);
    void SetRightLineWidth(int w);
    void SetBottomLine(bool on);
    void SetBottomLineWidth(int w);
    void SetCellText(const QString &text);
    void SetLogFont(const LogFont &font);
    void SetCellType(TCellType type) { CellType = type; }

    void CalcMinCellHeight();
    // The width of TextRect, where the text is drawn and therefore measured.
    int textWidth() const;
    void CalcCellRect();
    // Copies geometry and style (and with contents the text and source too);
    // the copy joins the source's merge as the old sheet did.
    void CopyCell(TReportCell *source, bool withContents);
    void PasteCell(const TReportCell &source);

    // A text in square brackets marks a data cell.
    bool isBracketed() const { return CellText.startsWith(u'[') && CellText.endsWith(u']'); }

private:
    void geometryChanged();
    // The height the text box is placed by in a line of the given height.
    int placedHeight(int lineHeight) const;
};

} // namespace report
