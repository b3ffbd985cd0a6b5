/*
 * Fills itself with one colour and lays its children out in alignRect again whenever its size, its
 * border or its set of children changes.
 */
#include "components/widgets/tspanel.h"

#include "components/widgets/support/align.h"

#include <QEvent>
#include <QPainter>

namespace widgets {

TTSPanel::TTSPanel(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(185, 41);
}

void TTSPanel::SetBorderWidth(int width)
{
    // A negative width counts as 0, which keeps the margin at 1 pixel or more.
    m_borderWidth = qMax(0, width);
    AlignControls();
    update();
}

void TTSPanel::SetAlignment(Qt::Alignment a)
{
    m_alignment = a;
    update();
}

void TTSPanel::SetColor(TColor c)
{
    m_color = c;
    update();
}

QRect TTSPanel::alignRect() const
{
    const int m = 1 + m_borderWidth;
    // With the default border of 8 the margin is 9 at the left and top and 14 at the right and
    // bottom, so 185 by 41 leaves 162 by 18.
    return rect().adjusted(m, m, -(m + 5), -(m + 5));
}

void TTSPanel::AlignControls()
{
    alignControls(this, alignRect());
}

void TTSPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colorFromTColor(m_color, palette()));
}

void TTSPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    AlignControls();
    update();
    // Called last, after AlignControls has run for the new size.
    if (OnResize)
        OnResize(this);
}

bool TTSPanel::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::ChildAdded
        || event->type() == QEvent::ChildRemoved || event->type() == QEvent::Show)
        AlignControls();
    return result;
}

} // namespace widgets
