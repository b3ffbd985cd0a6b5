#pragma once

#include "components/widgets/support/tcolor.h"

#include <QComboBox>
#include <QPolygon>

class QPainter;

namespace widgets {

enum class TShowStyle { Line, Float, None };
enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

// Fills and outlines a polygon (points 0 to highIndex) with a one-pixel pen.
void Polygon(QPainter &painter, TColor penColor, TColor brushColor, const QPolygon &points, int highIndex);

// The line look of the flat combos over a native combo of size size: the native 3-D edge
// covered in the background colour, the button area cleared, a bottom line and the mark.
// nativeButton is where the style draws its own arrow button, cleared with the button area.
void paintLineLook(QPainter &painter, const QSize &size, const QColor &background, TColor lineColor,
    TColor buttonColor, TColor outskirtsColor, const QRect &nativeButton = {});
// The rectangle of the native combo's arrow button.
QRect nativeArrowRect(const QComboBox *combo);
// Fills the combo's edit and button faces with c (a system colour as its palette has it).
void setComboFaceColor(QComboBox *combo, TColor c);

// The colours and show style of the line look, common to the flat combos; a change
// repaints the owning combo.
class LineLookStyle
{
public:
    TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(TColor c);
    TColor BottonOutskirtsColor() const { return m_outskirtsColor; }
    void SetBottonOutskirtsColor(TColor c);
    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor c);
    TShowStyle ShowStyle() const { return m_showStyle; }
    void SetShowStyle(TShowStyle s);
    bool Ctl3D() const { return m_ctl3D; }
    void SetCtl3D(bool on) { m_ctl3D = on; }

protected:
    // edgeColor is the default of the mark's pen and fill.
    LineLookStyle(QWidget *owner, TColor edgeColor);
    ~LineLookStyle() = default;
    LineLookStyle(const LineLookStyle &) = delete;
    LineLookStyle &operator=(const LineLookStyle &) = delete;

    // The line look over the whole owner, with these colours.
    void paintLine(QPainter &painter, const QColor &background, const QRect &nativeButton) const;

private:
    QWidget *m_owner;
    TColor m_buttonColor;
    TColor m_outskirtsColor;
    TColor m_lineColor = clGreen;
    TShowStyle m_showStyle = TShowStyle::Line;
    bool m_ctl3D = false;
};

// A combo box with a flat frame, a coloured bottom line and a small triangular drop-down
// mark; hot (focused or under the mouse) it shows the look its ShowStyle names.
class TComboBoxL : public QComboBox, public LineLookStyle
{
    Q_OBJECT
public:
    explicit TComboBoxL(QWidget *parent = nullptr);

    bool IsReadOnly() const { return m_isReadOnly; }
    void SetIsReadOnly(bool on) { m_isReadOnly = on; }
    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    TComboBoxStyle Style() const { return m_style; }
    virtual void SetStyle(TComboBoxStyle style);
    // The old Text: the edit text, or for a drop-down list the chosen item (setting a text
    // that no item has chooses none).
    QString Text() const { return currentText(); }
    void SetText(const QString &text);
    int ItemIndex() const { return currentIndex(); }
    void SetItemIndex(int index) { setCurrentIndex(index); }

    void NewAdjustHeight();
    bool isHot() const;
    bool mouseOver() const { return m_mouseOver; }
    // The colour the frame is painted in: Color, or for a system colour what the native
    // combo shows at (2,2).
    QColor frameBackground(const QImage &nativeLook) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

    // The text the closed combo shows.
    virtual QString shownText() const { return currentText(); }

private:
    void RedrawBorder(QPainter &painter, const QImage &nativeLook);
    void paintFloatLook(QPainter &painter);

    TColor m_color = 16645629;
    TComboBoxStyle m_style = csDropDown;
    bool m_isReadOnly = false;
    bool m_mouseOver = false;
    bool m_keepNoSelection = false;
    QString m_textBeforeFill;
};

} // namespace widgets
