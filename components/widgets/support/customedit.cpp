#include "components/widgets/support/customedit.h"

#include "components/widgets/support/keyinput.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>

namespace widgets {

CustomEdit::CustomEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void CustomEdit::setPasswordChar(QChar ch)
{
    m_passwordChar = ch;
    if (ch.isNull()) {
        setEchoMode(QLineEdit::Normal);
        setStyleSheet(QString());
    } else {
        setEchoMode(QLineEdit::Password);
        // The style decides the mask character; this is the one way to name it per control.
        setStyleSheet(QStringLiteral("lineedit-password-character: %1").arg(ch.unicode()));
    }
}

void CustomEdit::KeyDown(int &key, platform::ShiftState shift)
{
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void CustomEdit::KeyPress(QChar &key)
{
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void CustomEdit::keyPressEvent(QKeyEvent *event)
{
    QPointer<CustomEdit> self(this);
    int vk = platform::virtualKeyFromQt(event);
    if (vk != 0) {
        KeyDown(vk, platform::shiftStateFromQt(event->modifiers()));
        if (!self)
            return;
        if (vk == 0) {
            event->accept();
            return;
        }
    }
    QChar key = keyChar(event);
    if (key.isNull()
        || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier) && key.unicode() >= 0x20)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    KeyPress(key);
    if (!self)
        return;
    if (key.isNull()) {
        event->accept();
        return;
    }
    processChar(event, key);
}

void CustomEdit::processChar(QKeyEvent *event, QChar key)
{
    const QChar typed = keyChar(event);
    if (m_charCase == ecUpperCase)
        key = key.toUpper();
    else if (m_charCase == ecLowerCase)
        key = key.toLower();
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        // A handler (or the character case) replaced the key: type the replacement instead.
        QKeyEvent replaced(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QLineEdit::keyPressEvent(&replaced);
    }
    if (m_handlesDialogKeys && (key.unicode() == 13 || key.unicode() == 27))
        event->accept();
}

void CustomEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (m_autoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

} // namespace widgets
