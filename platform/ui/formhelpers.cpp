/*
 * Centres a window by its outer frame, and pairs each push on Qt's stack of override cursors with
 * one pop.
 */
#include "platform/ui/formhelpers.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void centerOnScreen(QWidget *window)
{
    if (!window)
        return;
    QScreen *screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The size has to settle first, or the centre is worked out from the old frame.
    window->adjustSize();
    QRect frame = window->frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
}

WaitCursor::WaitCursor()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    QGuiApplication::restoreOverrideCursor();
}

} // namespace platform
