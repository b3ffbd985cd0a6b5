#pragma once

#include <QPalette>
#include <QRect>

class QPainter;

namespace widgets {

// The old 3-D edge drawing: edge kinds and the sides to draw.
enum : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
    EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER,
    EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER,
    EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER,

    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_TOPLEFT = BF_TOP | BF_LEFT,
    BF_BOTTOMRIGHT = BF_BOTTOM | BF_RIGHT,
    BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM,
    BF_MIDDLE = 0x800,
    BF_ADJUST = 0x2000,
};

// Draws the edge inside rect (right and bottom exclusive, as the old rectangles were).
// With BF_ADJUST the rectangle shrinks by the drawn width on the drawn sides.
void DrawEdge(QPainter &painter, QRect &rect, unsigned edge, unsigned flags, const QPalette &palette);

// Frames the rectangle one pixel wide (right and bottom exclusive).
void FrameRect(QPainter &painter, const QRect &rect, const QColor &color);

// Old rectangles exclude their right and bottom; Qt's QRect includes them.
inline QRect rectFromLTRB(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

} // namespace widgets
