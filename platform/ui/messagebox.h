#pragma once

#include <QList>
#include <QString>

// The one message-box and input-box service of the system. Every box goes
// through here, so tests can answer them headless (see dialoganswerer.h).
// Must be called with a QApplication alive; calls from other threads are
// carried over to the GUI thread and block until the box is closed.

namespace platform {

// Button sets (the low four bits of the flags).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x2;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_RETRYCANCEL = 0x5;
constexpr unsigned MB_CANCELTRYCONTINUE = 0x6;
constexpr unsigned MB_TYPEMASK = 0xF;

// Icons.
constexpr unsigned MB_ICONHAND = 0x10;
constexpr unsigned MB_ICONSTOP = MB_ICONHAND;
constexpr unsigned MB_ICONERROR = MB_ICONHAND;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr unsigned MB_ICONASTERISK = 0x40;
constexpr unsigned MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr unsigned MB_ICONMASK = 0xF0;

// Default button.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFBUTTON4 = 0x300;
constexpr unsigned MB_DEFMASK = 0xF00;

// Modality and window options. Every box here is modal to the application;
// system modal and top-most keep the box above other windows.
constexpr unsigned MB_APPLMODAL = 0x0000;
constexpr unsigned MB_SYSTEMMODAL = 0x1000;
constexpr unsigned MB_TASKMODAL = 0x2000;
constexpr unsigned MB_HELP = 0x4000;
constexpr unsigned MB_NOFOCUS = 0x8000;
constexpr unsigned MB_SETFOREGROUND = 0x10000;
constexpr unsigned MB_DEFAULT_DESKTOP_ONLY = 0x20000;
constexpr unsigned MB_TOPMOST = 0x40000;
constexpr unsigned MB_RIGHT = 0x80000;
constexpr unsigned MB_RTLREADING = 0x100000;
constexpr unsigned MB_SERVICE_NOTIFICATION = 0x200000;

// Results: the button that closed the box.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

enum class DialogKind {
    MessageBox, // MessageBox: caption, text, flags
    ShowMessage, // ShowMessage: the plain box, application title, OK only
    Input, // InputBox / InputQuery
    Password, // PasswordQuery: the same with hidden echo
};

// One dialog as the code asked for it.
struct DialogRequest
{
    DialogKind kind = DialogKind::MessageBox;
    QString caption;
    QString text; // message text, or the prompt of an input box
    unsigned flags = MB_OK; // message boxes
    QString value; // input boxes: the text the edit starts with
    int maxLength = 0; // input boxes: most characters the edit takes (0 = no limit)

    bool isInput() const { return kind == DialogKind::Input || kind == DialogKind::Password; }
};

// How a dialog was closed: a button id (IDOK/IDCANCEL for input boxes) and,
// for input boxes, the edited text.
struct DialogReply
{
    int button = 0;
    QString value;
};

// The buttons a box with these flags shows, left to right; empty for a
// button set that does not exist.
QList<int> messageBoxButtons(unsigned flags);
// What Esc and the close box give: IDCANCEL when there is a Cancel button,
// IDOK for a box with OK alone, 0 when the box cannot be escaped.
int messageBoxEscapeResult(unsigned flags);
// The button that has the focus when the box opens.
int messageBoxDefaultButton(unsigned flags);
// The reply when nobody is there to answer: an input box is cancelled, a
// message box closed as Esc would, or with its default button when it cannot
// be escaped.
DialogReply unattendedReply(const DialogRequest &request);
// Button caption ("确定", "是(&Y)", ...).
QString messageBoxButtonText(int id);

// Shows a message box and returns the button pressed; 0 (nothing shown)
// for a button set that does not exist.
int MessageBox(const QString &text, const QString &caption, unsigned flags);
// The plain box: the application's title as caption, OK only, no icon.
void ShowMessage(const QString &text);
// One-line input. Returns the edited text on OK and the default on cancel.
QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue);
// One-line input. On OK stores the edited text in value and returns true;
// on cancel leaves value as it was and returns false.
bool InputQuery(const QString &caption, const QString &prompt, QString &value, int maxLength = 0);
// InputQuery with the typed characters hidden.
bool PasswordQuery(const QString &caption, const QString &prompt, QString &value, int maxLength = 0);

// The caption of boxes that have none of their own: the application's
// display name.
QString applicationTitle();

} // namespace platform
