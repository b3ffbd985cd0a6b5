#include "components/widgets/dblookupcomboboxl.h"

#include <QPainter>

namespace widgets {

TDBLookupComboBoxL::TDBLookupComboBoxL(QWidget *parent)
    : DBLookupComboBox(parent)
{
    SetColor(clWhite);
    resize(145, 20);
}

void TDBLookupComboBoxL::SetButtonColor(TColor c)
{
    m_buttonColor = c;
    update();
}

void TDBLookupComboBoxL::SetBottonOutskirtsColor(TColor c)
{
    m_outskirtsColor = c;
    update();
}

void TDBLookupComboBoxL::SetLineColor(TColor c)
{
    m_lineColor = c;
    update();
}

void TDBLookupComboBoxL::SetShowStyle(TShowStyle s)
{
    m_showStyle = s;
    update();
}

void TDBLookupComboBoxL::SetColor(TColor c)
{
    m_color = c;
    QPalette pal = palette();
    const QColor color = colorFromTColor(c, pal);
    pal.setColor(QPalette::Base, color);
    pal.setColor(QPalette::Button, color);
    setPalette(pal);
    update();
}

void TDBLookupComboBoxL::RedrawBorder(QPainter &painter, const QColor &background)
{
    if (m_showStyle == TShowStyle::Line)
        paintLineLook(
            painter, size(), background, m_lineColor, m_buttonColor, m_outskirtsColor, nativeArrowRect(this));
}

void TDBLookupComboBoxL::paintEvent(QPaintEvent *event)
{
    DBLookupComboBox::paintEvent(event);
    QPainter p(this);
    RedrawBorder(p, colorFromTColor(m_color, palette()));
}

} // namespace widgets
