#include "components/widgets/grid/gridcursors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <array>

namespace widgets {

namespace {

constexpr int CursorSize = 32;

// Black shapes with a white rim, so they show on dark and light cells alike.
QPixmap blankCursorPicture()
{
    QPixmap picture(CursorSize, CursorSize);
    picture.fill(Qt::transparent);
    return picture;
}

void drawOutlined(QPainter &p, const QPainterPath &path)
{
    p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::black);
    p.drawPath(path);
}

QCursor arrowCursor(bool down)
{
    // Drawn pointing right; the down arrow is the same picture turned a quarter.
    QPainterPath arrow;
    arrow.addPolygon(
        QPolygonF({ { 3, 13 }, { 17, 13 }, { 17, 6 }, { 28, 16 }, { 17, 26 }, { 17, 19 }, { 3, 19 } }));
    arrow.closeSubpath();
    QPixmap picture = blankCursorPicture();
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        if (down) {
            p.translate(CursorSize, 0);
            p.rotate(90);
        }
        drawOutlined(p, arrow);
    }
    // The hot spot is the tip.
    return down ? QCursor(picture, 16, 28) : QCursor(picture, 28, 16);
}

QCursor checkMarkCursor()
{
    QPixmap picture = blankCursorPicture();
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QPointF tick[] = { { 5, 15 }, { 12, 23 }, { 27, 6 } };
        p.setPen(QPen(Qt::white, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick, 3);
        p.setPen(QPen(Qt::black, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(tick, 3);
    }
    return QCursor(picture, 12, 23);
}

QCursor noteSheetCursor()
{
    QPixmap picture = blankCursorPicture();
    {
        QPainter p(&picture);
        // A page with its top right corner folded over, and lines of writing.
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygon({ { 6, 3 }, { 19, 3 }, { 25, 9 }, { 25, 28 }, { 6, 28 } }));
        p.drawPolyline(QPolygon({ QPoint(19, 3), QPoint(19, 9), QPoint(25, 9) }));
        for (int y = 12; y <= 24; y += 4)
            p.drawLine(9, y, 22, y);
    }
    return QCursor(picture, 6, 3);
}

} // namespace

const QCursor &gridCursor(TGXGridCursor kind)
{
    // Made once and kept for the life of the process: the pictures need the application,
    // and must not be freed after it.
    static const auto *const cursors = new std::array<QCursor, 4> {
        arrowCursor(true),
        arrowCursor(false),
        checkMarkCursor(),
        noteSheetCursor(),
    };
    return (*cursors)[static_cast<size_t>(kind)];
}

} // namespace widgets
