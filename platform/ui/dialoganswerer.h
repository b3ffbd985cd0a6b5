#pragma once

#include "platform/exception.h"
#include "platform/ui/messagebox.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// Answers the dialogs of the message-box service instead of a person.
// While one is installed no window is shown. Called on the GUI thread.
class DialogAnswerer
{
public:
    virtual ~DialogAnswerer();
    virtual DialogReply answer(const DialogRequest &request) = 0;
};

// Installs an answerer for its lifetime and puts the previous one back.
class DialogAnswererGuard
{
public:
    explicit DialogAnswererGuard(DialogAnswerer *answerer);
    ~DialogAnswererGuard();
    DialogAnswererGuard(const DialogAnswererGuard &) = delete;
    DialogAnswererGuard &operator=(const DialogAnswererGuard &) = delete;

private:
    DialogAnswerer *m_previous;
};

// The answerer installed now, or null when real windows are shown.
DialogAnswerer *currentDialogAnswerer();

// A dialog came that the script has no fitting answer for.
class EUnexpectedDialog : public Exception
{
public:
    using Exception::Exception;
};

// Records every dialog and answers from a script, in order. A dialog with no
// scripted answer, or whose kind or buttons do not fit the next answer, is
// recorded as unexpected and raises EUnexpectedDialog; the answer is kept for
// the next dialog.
class ScriptedAnswerer : public DialogAnswerer
{
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;

    // Next message box is closed with this button.
    ScriptedAnswerer &answerButton(int id);
    // Next input box is confirmed with this text.
    ScriptedAnswerer &answerText(const QString &value);
    // Next input box is cancelled.
    ScriptedAnswerer &answerCancel();

    // When on, boxes with an OK button alone are answered OK without using
    // the script (they are still recorded).
    void setAutoConfirm(bool on) { m_autoConfirm = on; }
    // Called with a description of each unexpected dialog, before the
    // exception; tests hook their failure report here, since the exception may
    // be caught by the code under test.
    void setOnUnexpected(std::function<void(const QString &)> handler)
    {
        m_onUnexpected = std::move(handler);
    }

    const QList<DialogRequest> &calls() const { return m_calls; }
    qsizetype pending() const { return m_script.size(); }
    const QStringList &unexpected() const { return m_unexpected; }
    void clear();

    DialogReply answer(const DialogRequest &request) override;

    static QString describe(const DialogRequest &request);

private:
    struct Scripted
    {
        bool input = false;
        DialogReply reply;
    };
    [[noreturn]] void fail(const DialogRequest &request, const QString &why);

    QList<Scripted> m_script;
    QList<DialogRequest> m_calls;
    QStringList m_unexpected;
    bool m_autoConfirm = false;
    std::function<void(const QString &)> m_onUnexpected;
};

} // namespace platform
