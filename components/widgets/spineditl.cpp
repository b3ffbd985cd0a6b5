/*
 * Keeps a spin box flat, with a coloured line along its bottom edge. The line is a child widget,
 * and placeLine() recomputes its colour, geometry and visibility whenever a setter or a resize
 * changes one of them. Painting then covers the style's border, in the Line style only.
 */
#include "components/widgets/spineditl.h"

#include <QPainter>

namespace widgets {

TSpinEditL::TSpinEditL(QWidget *parent)
    : QSpinBox(parent)
    , m_line(new QWidget(this))
{
    setObjectName(QStringLiteral("SpinEditL"));
    setFrame(false);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::white);
    setPalette(pal);
    m_line->setAutoFillBackground(true);
    m_line->setAttribute(Qt::WA_TransparentForMouseEvents);
    placeLine();
}

void TSpinEditL::SetShowStyle(TShowStyle style)
{
    m_showStyle = style;
    placeLine();
    update();
}

void TSpinEditL::SetLineColor(TColor color)
{
    m_lineColor = color;
    placeLine();
}

void TSpinEditL::placeLine()
{
    QPalette pal = m_line->palette();
    pal.setColor(QPalette::Window, colorFromTColor(m_lineColor));
    m_line->setPalette(pal);
    m_line->setGeometry(0, height() - 1, width(), 1);
    m_line->setVisible(m_showStyle == TShowStyle::Line);
    m_line->raise();
}

void TSpinEditL::resizeEvent(QResizeEvent *event)
{
    QSpinBox::resizeEvent(event);
    placeLine();
}

void TSpinEditL::paintEvent(QPaintEvent *event)
{
    QSpinBox::paintEvent(event);
    if (m_showStyle != TShowStyle::Line)
        return;
    // The style's edge, hidden in the background colour.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Base), 3));
    painter.setBrush(Qt::NoBrush);
    // The 3-pixel pen is centred one pixel inside the edge: at width 100 it covers columns 0-2 and
    // 97-99.
    painter.drawRect(rect().adjusted(1, 1, -2, -2));
}

} // namespace widgets
