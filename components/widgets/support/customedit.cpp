/*
 * Lets handlers inspect, replace or swallow keys before QLineEdit acts on them. A key press goes
 * through KeyDown with its key code, then KeyPress with its character, then processChar(), which
 * applies the character case and passes the result to the base class. Text committed by an input
 * method can take the KeyPress route too, character by character. The password character is
 * supplied by a private proxy style that the edit owns.
 */
#include "components/widgets/support/customedit.h"

#include "components/widgets/support/keyinput.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QProxyStyle>
#include <memory>

namespace widgets {

CustomEdit::CustomEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

namespace {

// Names the mask character of one edit. A style sheet would do it too, but a style sheet
// replaces the palette the edit's colour lives in.
class PasswordCharStyle : public QProxyStyle
{
public:
    explicit PasswordCharStyle(QChar ch)
        : m_ch(ch)
    {
    }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
        QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_ch.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_ch;
};

} // namespace

void CustomEdit::setPasswordChar(QChar ch)
{
    m_passwordChar = ch;
    // The old style goes only once the edit no longer uses it.
    std::unique_ptr<QStyle> old(m_passwordStyle);
    m_passwordStyle = nullptr;
    if (ch.isNull()) {
        // A null style returns the edit to the style it would otherwise inherit, so the proxy held
        // in old can be deleted at the end of the function.
        setStyle(nullptr);
        setEchoMode(QLineEdit::Normal);
    } else {
        m_passwordStyle = new PasswordCharStyle(ch);
        // Owned by the edit, so it goes with it.
        m_passwordStyle->setParent(this);
        setStyle(m_passwordStyle);
        setEchoMode(QLineEdit::Password);
    }
}

// An override that doesn't call this version keeps OnKeyDown from firing.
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
    // A handler may delete this edit. The guarded pointer then turns null, and no member may be
    // touched afterwards.
    QPointer<CustomEdit> self(this);
    int vk = platform::virtualKeyFromQt(event);
    if (vk != 0) {
        KeyDown(vk, platform::shiftStateFromQt(event->modifiers()));
        if (!self)
            return;
        // Only zero has an effect here; a handler that changes the code to another value doesn't
        // alter what the edit receives.
        if (vk == 0) {
            event->accept();
            return;
        }
    }
    QChar key = keyChar(event);
    // Keys without a character, such as the arrows, and Ctrl or Alt with a printable character
    // bypass KeyPress. Ctrl combinations whose text is a control character below 0x20 still go
    // through it.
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
    // An unchanged key keeps its original event, modifiers included. With ecUpperCase a typed "a"
    // becomes "A", differs from typed and is sent as a new event instead.
    if (key == typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        // A handler (or the character case) replaced the key: type the replacement instead.
        QKeyEvent replaced(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        QLineEdit::keyPressEvent(&replaced);
    }
    // This has to follow the base handler, which can mark the event as ignored and so let it
    // travel on to the parent.
    if (m_handlesDialogKeys && (key.unicode() == 13 || key.unicode() == 27))
        event->accept();
}

void CustomEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString commit = event->commitString();
    if (!m_keyPressSeesInputMethod || commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QPointer<CustomEdit> self(this);
    QString kept;
    // If KeyPress swallows letters, a commit of "a1b" leaves only "1" in kept.
    for (qsizetype i = 0; i < commit.size(); ++i) {
        // A character outside the basic plane is judged by its first half and kept or
        // dropped whole.
        const bool pair
            = commit.at(i).isHighSurrogate() && i + 1 < commit.size() && commit.at(i + 1).isLowSurrogate();
        const QChar typed = commit.at(i);
        QChar key = typed;
        KeyPress(key);
        if (!self)
            return;
        if (pair)
            ++i;
        if (key.isNull())
            continue;
        // By now i points at the second half, so the pair starts at i - 1. If the handler replaced
        // the first half, the single replacement character stands for the whole pair.
        if (pair && key == typed) {
            kept += commit.mid(i - 1, 2);
            continue;
        }
        if (m_charCase == ecUpperCase)
            key = key.toUpper();
        else if (m_charCase == ecLowerCase)
            key = key.toLower();
        kept += key;
    }
    // The event is sent on even when kept is empty, since the preedit text and the replacement
    // range must still reach the edit.
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
    event->setAccepted(filtered.isAccepted());
}

void CustomEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // With the left button down the focus probably came from a click, and the click should decide
    // where the caret goes.
    if (m_autoSelect && !(QGuiApplication::mouseButtons() & Qt::LeftButton))
        selectAll();
}

} // namespace widgets
