/*
 * Places a popup beside an anchor widget and closes it on real user input elsewhere. showDropDown
 * positions and activates the window; PopupCloser filters the whole application's events from its
 * construction to its destruction. The filter never consumes an event, so the input that closes
 * the popup still reaches its target.
 */
#include "components/widgets/support/popupwindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace widgets {

// An anchor at top 100, 20 high, has bottom() 119, so the popup starts at 121. If it is 80 high on
// a 200-high screen, 201 exceeds 200 and it moves up to 19.
QPoint dropDownPosition(const QRect &anchorGlobal, const QSize &popupSize, const QRect &screen)
{
    int x = anchorGlobal.left();
    int y = anchorGlobal.bottom() + 2; // one pixel clear of the anchor's last row
    if (y + popupSize.height() > screen.bottom() + 1)
        y = anchorGlobal.top() - popupSize.height() - 1;
    if (x + popupSize.width() > screen.right() + 1)
        x = screen.right() + 1 - popupSize.width();
    // The left and top limits come last, so a popup larger than the screen keeps its top left
    // corner visible.
    if (x < screen.left())
        x = screen.left();
    if (y < screen.top())
        y = screen.top();
    return { x, y };
}

void showDropDown(QWidget *popup, QWidget *anchor)
{
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    QScreen *screen = anchor->screen() ? anchor->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    popup->move(dropDownPosition(anchorGlobal, popup->size(), area));
    popup->show();
    popup->raise();
    popup->activateWindow();
}

PopupCloser::PopupCloser(QWidget *popup)
    : QObject(popup)
    , m_popup(popup)
{
    qApp->installEventFilter(this);
}

PopupCloser::~PopupCloser()
{
    qApp->removeEventFilter(this);
}

void PopupCloser::closePopup()
{
    if (m_closing || !m_popup)
        return;
    // Never reset, so a burst of events queues one close.
    m_closing = true;
    // Closing from inside the filter would free the popup while Qt still delivers the event.
    QTimer::singleShot(0, m_popup.data(), [p = m_popup] {
        if (p)
            p->close();
    });
}

bool PopupCloser::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_popup)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        if (event->spontaneous())
            closePopup();
        break;
    case QEvent::ApplicationDeactivate:
        closePopup();
        break;
    case QEvent::WindowDeactivate:
        if (watched == m_popup)
            closePopup();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (event->spontaneous()) {
            auto *w = qobject_cast<QWidget *>(watched);
            // Targets that are not widgets give null here and are passed over.
            if (w && w->window() != m_popup->window())
                closePopup();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace widgets
