/*
 * Lays the line look over a database lookup combo: the base class paints first, then RedrawBorder
 * covers its frame in the set colour, only when the show style is Line.
 */
#include "components/widgets/dblookupcomboboxl.h"

#include <QPainter>

namespace widgets {

TDBLookupComboBoxL::TDBLookupComboBoxL(QWidget *parent)
    : DBLookupComboBox(parent)
    , LineLookStyle(this, clBlack)
{
    SetColor(clWhite);
    resize(145, 20);
}

void TDBLookupComboBoxL::SetColor(TColor c)
{
    m_color = c;
    setComboFaceColor(this, c);
    update();
}

void TDBLookupComboBoxL::RedrawBorder(QPainter &painter, const QColor &background)
{
    if (ShowStyle() == TShowStyle::Line)
        paintLine(painter, background, nativeArrowRect(this));
}

void TDBLookupComboBoxL::paintEvent(QPaintEvent *event)
{
    // Must come first, or the native frame would cover the line look.
    DBLookupComboBox::paintEvent(event);
    QPainter p(this);
    RedrawBorder(p, colorFromTColor(m_color, palette()));
}

} // namespace widgets
