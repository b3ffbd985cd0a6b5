#pragma once

#include "platform/ui/keycodes.h"

#include <QLineEdit>
#include <functional>

namespace widgets {

enum TEditCharCase { ecNormal, ecUpperCase, ecLowerCase };

// The old one-line edit: key-down and key-press handlers that see the key by reference
// (0 swallows it) and run before the edit's own input rules.
class CustomEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomEdit(QWidget *parent = nullptr);

    // Key code by reference (a virtual-key code; 0 swallows the key), then the shift state.
    std::function<void(QObject *sender, int &key, platform::ShiftState shift)> OnKeyDown;
    // Character by reference; a null character swallows it.
    std::function<void(QObject *sender, QChar &key)> OnKeyPress;

    TEditCharCase charCase() const { return m_charCase; }
    void setCharCase(TEditCharCase c) { m_charCase = c; }
    bool autoSelect() const { return m_autoSelect; }
    void setAutoSelect(bool on) { m_autoSelect = on; }
    // The password character; a null character shows the text.
    QChar passwordChar() const { return m_passwordChar; }
    void setPasswordChar(QChar ch);

protected:
    // The old virtual handlers; the base versions raise the events.
    virtual void KeyDown(int &key, platform::ShiftState shift);
    virtual void KeyPress(QChar &key);

    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

    // Text an input method commits goes through KeyPress character by character, as typed
    // characters do, so a control's input rules hold for it too.
    void setKeyPressSeesInputMethod(bool on) { m_keyPressSeesInputMethod = on; }

    // Enter and Esc that the control handed to its form itself must not reach the form a
    // second time through Qt's propagation.
    void setHandlesDialogKeys(bool on) { m_handlesDialogKeys = on; }

private:
    void processChar(QKeyEvent *event, QChar key);

    TEditCharCase m_charCase = ecNormal;
    bool m_autoSelect = true;
    bool m_handlesDialogKeys = false;
    bool m_keyPressSeesInputMethod = false;
    QChar m_passwordChar;
    QStyle *m_passwordStyle = nullptr;
};

} // namespace widgets
