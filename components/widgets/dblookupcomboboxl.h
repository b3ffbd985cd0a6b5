#pragma once

#include "components/widgets/comboboxl.h"
#include "components/widgets/support/dblookupcombobox.h"

namespace widgets {

// The data-aware lookup combo with the flat frame of TComboBoxL (line look only, no hot
// state): the register's operator and shift boxes.
class TDBLookupComboBoxL : public DBLookupComboBox
{
    Q_OBJECT
public:
    explicit TDBLookupComboBoxL(QWidget *parent = nullptr);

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
    TColor Color() const { return m_color; }
    void SetColor(TColor c);

    // Paints the line look with background as the background colour (other styles paint
    // nothing).
    void RedrawBorder(QPainter &painter, const QColor &background);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TColor m_buttonColor = clBlack;
    TColor m_outskirtsColor = clBlack;
    TColor m_lineColor = clGreen;
    TShowStyle m_showStyle = TShowStyle::Line;
    bool m_ctl3D = false;
    TColor m_color = clWhite;
};

} // namespace widgets
