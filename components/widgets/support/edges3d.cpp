/*
 * Paints classic bevelled edges from palette colours. DrawEdge() draws up to two nested one-pixel
 * rings, outer before inner, and ring() shrinks the working rectangle after each so that the next
 * fits inside. FrameRect() is the plain single-colour counterpart and leaves its rectangle alone.
 */
#include "components/widgets/support/edges3d.h"

#include <QPainter>

namespace widgets {

namespace {

// One ring of the edge: top-left lines in one colour, bottom-right in the other.
void ring(QPainter &p, QRect &r, const QColor &topLeft, const QColor &bottomRight, unsigned flags)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    const int l = r.left(), t = r.top(), ri = r.right(), b = r.bottom();
    if (flags & BF_TOP)
        p.fillRect(QRect(l, t, r.width(), 1), topLeft);
    if (flags & BF_LEFT)
        p.fillRect(QRect(l, t, 1, r.height()), topLeft);
    // Drawn after the top and left lines, so with all sides on, the top-right and bottom-left
    // corners take the bottomRight colour.
    if (flags & BF_BOTTOM)
        p.fillRect(QRect(l, b, r.width(), 1), bottomRight);
    if (flags & BF_RIGHT)
        p.fillRect(QRect(ri, t, 1, r.height()), bottomRight);
    // Only drawn sides move: a 10 by 10 rectangle becomes 8 by 8 with BF_RECT, but 10 by 9 with
    // BF_TOP alone.
    r.adjust(flags & BF_LEFT ? 1 : 0, flags & BF_TOP ? 1 : 0, flags & BF_RIGHT ? -1 : 0,
        flags & BF_BOTTOM ? -1 : 0);
}

} // namespace

void DrawEdge(QPainter &painter, QRect &rect, unsigned edge, unsigned flags, const QPalette &palette)
{
    QRect r = rect;
    const QColor light = palette.color(QPalette::Light);
    const QColor midlight = palette.color(QPalette::Midlight);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor shadow = palette.color(QPalette::Shadow);
    // If both outer bits are set, raised wins; the inner pair follows the same rule.
    if (edge & BDR_RAISEDOUTER)
        ring(painter, r, midlight, shadow, flags);
    else if (edge & BDR_SUNKENOUTER)
        ring(painter, r, dark, light, flags);
    if (edge & BDR_RAISEDINNER)
        ring(painter, r, light, dark, flags);
    else if (edge & BDR_SUNKENINNER)
        ring(painter, r, shadow, midlight, flags);
    if (flags & BF_MIDDLE)
        painter.fillRect(r, palette.color(QPalette::Button));
    // EDGE_RAISED with BF_RECT and BF_ADJUST turns a 20 by 20 rectangle into 16 by 16.
    if (flags & BF_ADJUST)
        rect = r;
}

void FrameRect(QPainter &painter, const QRect &rect, const QColor &color)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), color);
    painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), color);
    painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), color);
}

} // namespace widgets
