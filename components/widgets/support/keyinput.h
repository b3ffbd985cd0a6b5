#pragma once

#include <QChar>
#include <functional>

class QKeyEvent;
class QWidget;

namespace widgets {

// Types one character into a control as if it had been typed, so the control's own input
// rules apply. The events are sent directly (not spontaneous), so popup closers that react
// to real keyboard input let them pass.
void typeChar(QWidget *target, QChar ch);

// The character code a key event carries for the old key-press handlers: Enter 13, Esc 27,
// Backspace 8, Tab 9, the typed text otherwise; a null character for keys without one.
QChar keyChar(const QKeyEvent *event);

// The default beep; tests replace the handler to count beeps.
void MessageBeep();
using BeepHandler = std::function<void()>;
BeepHandler setBeepHandler(BeepHandler handler);

} // namespace widgets
