/*
 * Converts between characters and Qt key events, and sounds a replaceable beep. typeChar() builds
 * a press and release from a character, and keyChar() recovers the character from an event, so the
 * two must agree on the control keys.
 */
#include "components/widgets/support/keyinput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace widgets {

namespace {

BeepHandler &beepHandler()
{
    static BeepHandler handler;
    return handler;
}

int qtKeyForChar(QChar ch)
{
    switch (ch.unicode()) {
    case 8:
        return Qt::Key_Backspace;
    case 9:
        return Qt::Key_Tab;
    case 13:
        return Qt::Key_Return;
    case 27:
        return Qt::Key_Escape;
    default:
        break;
    }
    const QChar up = ch.toUpper();
    // "a" becomes "A", 0x41, which equals Qt::Key_A. Characters beyond ASCII get Key_unknown and
    // travel in the event's text alone.
    if (up.unicode() >= 0x20 && up.unicode() < 0x7F)
        return up.unicode(); // Qt's key codes for printable ASCII are the characters
    return Qt::Key_unknown;
}

} // namespace

void typeChar(QWidget *target, QChar ch)
{
    if (!target)
        return;
    const int key = qtKeyForChar(ch);
    // Tab is sent without text; keyChar() still returns 9 for it because it checks the key code
    // first.
    const QString text = ch.unicode() >= 0x20 || ch.unicode() == 8 || ch.unicode() == 13 || ch.unicode() == 27
        ? QString(ch)
        : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(target, &release);
}

QChar keyChar(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QChar(13);
    case Qt::Key_Escape:
        return QChar(27);
    case Qt::Key_Backspace:
        return QChar(8);
    case Qt::Key_Tab:
        return QChar(9);
    default:
        break;
    }
    const QString text = event->text();
    // 0x7F is the Delete character, which counts as no typed character.
    if (text.isEmpty() || text.at(0).unicode() == 0x7F)
        return {};
    return text.at(0);
}

void MessageBeep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

BeepHandler setBeepHandler(BeepHandler handler)
{
    // The previous handler is handed back so that the caller can restore it later; an empty one
    // brings back the application beep.
    BeepHandler old = std::move(beepHandler());
    beepHandler() = std::move(handler);
    return old;
}

} // namespace widgets
