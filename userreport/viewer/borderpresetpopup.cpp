/*
 * Paints the border presets as small pictures and lets the user pick one from a grid inside a
 * menu. A preset's code is at once its index in borderPresets(), its place in the grid and the
 * value reported. The mouse and the arrow keys move one shared selection, which painting reads. A
 * mouse release over an item, or Enter or Space on the selected one, sends the code to the popup,
 * which closes and passes it on.
 */
#include "userreport/viewer/borderpresetpopup.h"

#include "userreport/viewer/sheetformatrules.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>
#include <qdrawutil.h>

namespace userreport {

namespace {

// One side of the 20 x 20 picture: 1 thin, 2 thick, 6 double.
void drawSide(QPainter &p, int style, QPoint a, QPoint b, QPoint inward)
{
    if (style <= 0)
        return;
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(a, b);
    // The second line lies beside the first for a thick side and leaves a pixel between them for a
    // double one: a double left side is drawn at x = 2 and x = 4.
    if (style == 2)
        p.drawLine(a + inward, b + inward);
    else if (style == 6)
        p.drawLine(a + inward * 2, b + inward * 2);
}

} // namespace

QPixmap borderPresetPicture(int code)
{
    QPixmap pm(20, 20);
    pm.fill(Qt::white);
    QPainter p(&pm);
    // A dotted grid of four cells.
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1, Qt::DotLine));
    for (int v : { 2, 10, 17 }) {
        p.drawLine(v, 2, v, 17);
        p.drawLine(2, v, 17, v);
    }
    // A code outside the table keeps the bare grid and never reaches the index below.
    if (code < 0 || code >= BorderPresetCount)
        return pm;
    const BorderPreset &b = borderPresets()[size_t(code)];
    const QPoint tl(2, 2), tr(17, 2), bl(2, 17), br(17, 17);
    drawSide(p, b.left, tl, bl, QPoint(1, 0));
    drawSide(p, b.right, tr, br, QPoint(-1, 0));
    drawSide(p, b.top, tl, tr, QPoint(0, 1));
    drawSide(p, b.bottom, bl, br, QPoint(0, -1));
    // An outline is one style for all four sides, drawn after the single sides and so on top of
    // them.
    if (b.outline > 0) {
        drawSide(p, b.outline, tl, bl, QPoint(1, 0));
        drawSide(p, b.outline, tr, br, QPoint(-1, 0));
        drawSide(p, b.outline, tl, tr, QPoint(0, 1));
        drawSide(p, b.outline, bl, br, QPoint(0, -1));
    }
    // All borders: the lines between the cells too.
    if (b.outline == 1 && b.left == 1 && b.top == 1) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(10, 2, 10, 17);
        p.drawLine(2, 10, 17, 10);
    }
    return pm;
}

BorderPresetGrid::BorderPresetGrid(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, Qt reports moves only while a button is held, and hovering would select
    // nothing.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(sizeHint());
}

QSize BorderPresetGrid::sizeHint() const
{
    // Rounds up so that a partly filled last row still gets its height: twelve presets in four
    // columns give 15 / 4 = 3 rows, a grid of 120 x 78.
    const int rows = (BorderPresetCount + Columns - 1) / Columns;
    return { Columns * ItemWidth, rows * ItemHeight };
}

QRect BorderPresetGrid::itemRect(int code) const
{
    return { (code % Columns) * ItemWidth, (code / Columns) * ItemHeight, ItemWidth, ItemHeight };
}

int BorderPresetGrid::itemAt(const QPoint &pos) const
{
    for (int code = 0; code < BorderPresetCount; ++code)
        if (itemRect(code).contains(pos))
            return code;
    return -1;
}

void BorderPresetGrid::setSelectedItem(int code)
{
    // Mouse moves within one item end here, without a repaint.
    if (code == m_selected)
        return;
    m_selected = code;
    update();
}

void BorderPresetGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    for (int code = 0; code < BorderPresetCount; ++code) {
        const QRect r = itemRect(code);
        const bool selected = code == m_selected;
        // Selected: white on blue; otherwise black on white with a silver pen.
        p.fillRect(r.adjusted(1, 1, -1, -1), selected ? QColor(Qt::blue) : QColor(Qt::white));
        // The offsets centre the 20 x 20 picture in the 30 x 26 item: (30 - 20) / 2 = 5 and (26 -
        // 20) / 2 = 3.
        p.drawPixmap(r.left() + 5, r.top() + 3, borderPresetPicture(code));
        qDrawShadePanel(&p, r, palette(), selected, 1);
    }
}

void BorderPresetGrid::mouseMoveEvent(QMouseEvent *event)
{
    setSelectedItem(itemAt(event->position().toPoint()));
}

void BorderPresetGrid::leaveEvent(QEvent *)
{
    setSelectedItem(-1);
}

void BorderPresetGrid::mouseReleaseEvent(QMouseEvent *event)
{
    const int code = itemAt(event->position().toPoint());
    if (code >= 0)
        emit chosen(code);
}

void BorderPresetGrid::keyPressEvent(QKeyEvent *event)
{
    // With nothing selected the arrows count from item 0: Left and Up select 0, Right selects 1
    // and Down selects 4.
    int code = m_selected < 0 ? 0 : m_selected;
    switch (event->key()) {
    case Qt::Key_Left:
        code = std::max(0, code - 1);
        break;
    case Qt::Key_Right:
        code = std::min(BorderPresetCount - 1, code + 1);
        break;
    case Qt::Key_Up:
        code = code >= Columns ? code - Columns : code;
        break;
    case Qt::Key_Down:
        // A step past the last row stays put: from item 8, 8 + 4 = 12 is no item.
        code = code + Columns < BorderPresetCount ? code + Columns : code;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_selected >= 0)
            emit chosen(m_selected);
        return;
    default:
        // The base class ignores the event, so keys not handled here go on to the menu.
        QWidget::keyPressEvent(event);
        return;
    }
    setSelectedItem(code);
}

BorderPresetPopup::BorderPresetPopup(QWidget *parent)
    : QMenu(parent)
{
    setObjectName(QStringLiteral("PopupMenuEx2"));
    auto *action = new QWidgetAction(this);
    m_grid = new BorderPresetGrid(this);
    action->setDefaultWidget(m_grid);
    addAction(action);
    connect(m_grid, &BorderPresetGrid::chosen, this, &BorderPresetPopup::choose);
    connect(this, &QMenu::aboutToShow, this, [this] {
        // The grid outlives each showing, so the last selection is cleared and the focus taken
        // anew for the arrow keys.
        m_grid->setSelectedItem(-1);
        m_grid->setFocus();
    });
}

void BorderPresetPopup::choose(int code)
{
    // Closed before the signal, so a receiver does its work with the popup already gone.
    close();
    emit presetChosen(code);
}

} // namespace userreport
