#pragma once

#include "components/widgets/comboboxl.h"
#include "components/widgets/support/tcolor.h"

#include <QSpinBox>

namespace widgets {

// The spin edit drawn flat (the show styles of the flat combos): with the Line style its border is painted over in
// the background colour and a line in LineColor runs along the bottom.
class TSpinEditL : public QSpinBox
{
    Q_OBJECT
public:
    explicit TSpinEditL(QWidget *parent = nullptr);

    TShowStyle ShowStyle() const { return m_showStyle; }
    void SetShowStyle(TShowStyle style);
    TColor LineColor() const { return m_lineColor; }
    void SetLineColor(TColor color);
    // Stored only.
    TColor ButtonColor() const { return m_buttonColor; }
    void SetButtonColor(TColor color) { m_buttonColor = color; }
    TColor BottonOutskirtsColor() const { return m_outskirtsColor; }
    void SetBottonOutskirtsColor(TColor color) { m_outskirtsColor = color; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeLine();

    // Above the inner edit, which covers the spin box's own painting.
    QWidget *m_line;
    TShowStyle m_showStyle = TShowStyle::Line;
    TColor m_lineColor = clGreen;
    TColor m_buttonColor = clGreen;
    TColor m_outskirtsColor = clGreen;
};

} // namespace widgets
