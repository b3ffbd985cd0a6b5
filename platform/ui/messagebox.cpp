/*
 * Turns message-box and input-box calls into a DialogRequest and carries it to the GUI thread,
 * where the installed DialogAnswerer replies or, without one, a real window runs. An answerer's
 * reply is checked against the buttons the box has, and the calling thread waits for the result or
 * the exception. The flag helpers derive default and escape result from one button list, so the
 * window and the unattended reply agree.
 */
#include "platform/ui/messagebox.h"

#include "platform/exception.h"
#include "platform/ui/dialoganswerer.h"
#include "platform/ui/messageboxdialog.h"

#include <QApplication>
#include <QPointer>
#include <QThread>
#include <exception>
#include <optional>

namespace platform {

QList<int> messageBoxButtons(unsigned flags)
{
    // The button set is a number in the low four bits, not separate bits: 0x24 gives 0x4, Yes and
    // No. List order matters, since the default button is chosen by index.
    switch (flags & MB_TYPEMASK) {
    case MB_OK:
        return { IDOK };
    case MB_OKCANCEL:
        return { IDOK, IDCANCEL };
    case MB_ABORTRETRYIGNORE:
        return { IDABORT, IDRETRY, IDIGNORE };
    case MB_YESNOCANCEL:
        return { IDYES, IDNO, IDCANCEL };
    case MB_YESNO:
        return { IDYES, IDNO };
    case MB_RETRYCANCEL:
        return { IDRETRY, IDCANCEL };
    case MB_CANCELTRYCONTINUE:
        return { IDCANCEL, IDTRYAGAIN, IDCONTINUE };
    default:
        return {};
    }
}

int messageBoxEscapeResult(unsigned flags)
{
    const QList<int> buttons = messageBoxButtons(flags);
    if (buttons.contains(IDCANCEL))
        return IDCANCEL;
    if (buttons == QList<int> { IDOK })
        return IDOK;
    // Yes/No and Abort/Retry/Ignore end here, as does an unknown set, whose list is empty.
    return 0;
}

int messageBoxDefaultButton(unsigned flags)
{
    const QList<int> buttons = messageBoxButtons(flags);
    if (buttons.isEmpty())
        return 0;
    // The default number sits in bits 8 to 11 and becomes a zero-based index: MB_YESNO with 0x100
    // gives index 1, IDNO, while MB_OKCANCEL with 0x300 gives 3, past its two buttons, so IDOK.
    const int index = int((flags & MB_DEFMASK) >> 8);
    // A default beyond the last button falls back to the first, as before.
    return index < buttons.size() ? buttons.at(index) : buttons.first();
}

DialogReply unattendedReply(const DialogRequest &request)
{
    if (request.isInput())
        return { IDCANCEL, request.value };
    // Escape wins over the default: Yes/No/Cancel gives IDCANCEL whatever its default, while
    // Yes/No with MB_DEFBUTTON2 has no escape and gives IDNO.
    const int escape = messageBoxEscapeResult(request.flags);
    return { escape ? escape : messageBoxDefaultButton(request.flags), QString() };
}

QString messageBoxButtonText(int id)
{
    switch (id) {
    case IDOK:
        return QStringLiteral("确定");
    case IDCANCEL:
        return QStringLiteral("取消");
    case IDABORT:
        return QStringLiteral("中止(&A)");
    case IDRETRY:
        return QStringLiteral("重试(&R)");
    case IDIGNORE:
        return QStringLiteral("忽略(&I)");
    case IDYES:
        return QStringLiteral("是(&Y)");
    case IDNO:
        return QStringLiteral("否(&N)");
    case IDTRYAGAIN:
        return QStringLiteral("重试(&T)");
    case IDCONTINUE:
        return QStringLiteral("继续(&C)");
    default:
        return QString();
    }
}

QString applicationTitle()
{
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QGuiApplication::applicationDisplayName();
    return QCoreApplication::applicationName();
}

namespace {

// Runs f on the GUI thread: directly there, else through a blocking queued
// call, carrying the result or the exception back.
template<class F> auto onGuiThread(F &&f) -> decltype(f())
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        throw Exception(QStringLiteral("没有应用程序对象, 无法显示对话框"));
    // A blocking queued call to the current thread would deadlock, so f runs directly here.
    if (QThread::currentThread() == app->thread())
        return f();
    std::optional<decltype(f())> result;
    std::exception_ptr error;
    const bool called = QMetaObject::invokeMethod(
        app,
        [&] {
            // An exception must not escape into the event loop that runs this lambda, so it is
            // kept and rethrown on the calling thread. Capturing by reference works because the
            // caller stays blocked until the lambda ends.
            try {
                result = f();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
    // With no error kept, a missing result means f did not run, so there is no reply to return.
    if (!called || !result)
        throw Exception(QStringLiteral("对话框无法在界面线程中显示"));
    return std::move(*result);
}

QWidget *dialogParent()
{
    // A box opened from a modal dialog must belong to that dialog; with neither a modal nor an
    // active window the parent is null.
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

QApplication *widgetApplication()
{
    // Creating a widget without a QApplication aborts the process, so this raises an exception
    // first. Only showWindow asks, so an answerer can work under a plain QCoreApplication.
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (!app)
        throw Exception(QStringLiteral("没有窗口环境, 无法显示对话框"));
    return app;
}

// The dialog lives on the heap: its parent may be destroyed while it runs
// its own event loop.
DialogReply showWindow(const DialogRequest &request)
{
    widgetApplication();
    DialogReply reply;
    if (request.isInput()) {
        QPointer<InputQueryDialog> dialog = new InputQueryDialog(request.caption, request.text, request.value,
            request.kind == DialogKind::Password, request.maxLength, dialogParent());
        const int result = dialog->exec();
        // A null pointer means the dialog was destroyed during exec(), for instance with its
        // parent; the edited text is gone and the box counts as cancelled.
        if (!dialog)
            return { IDCANCEL, QString() };
        reply.button = result == QDialog::Accepted ? IDOK : IDCANCEL;
        reply.value = dialog->value();
        delete dialog.data();
    } else {
        QPointer<MessageBoxDialog> dialog
            = new MessageBoxDialog(request.text, request.caption, request.flags, dialogParent());
        const int result = dialog->exec();
        if (!dialog)
            return { messageBoxEscapeResult(request.flags), QString() };
        reply.button = result;
        delete dialog.data();
    }
    return reply;
}

DialogReply run(const DialogRequest &request)
{
    return onGuiThread([&request]() -> DialogReply {
        DialogAnswerer *answerer = currentDialogAnswerer();
        if (!answerer)
            return showWindow(request);
        DialogReply reply = answerer->answer(request);
        // An answer no person could give would hide faults in the caller.
        if (request.isInput()) {
            if (reply.button != IDOK && reply.button != IDCANCEL)
                throw Exception(QStringLiteral("输入框不能以按钮 %1 关闭").arg(reply.button));
            // Cuts the answer as the edit would: with maxLength 3, "abcde" becomes "abc".
            if (request.maxLength > 0)
                reply.value.truncate(request.maxLength);
        } else if (!messageBoxButtons(request.flags).contains(reply.button)) {
            throw Exception(QStringLiteral("消息框没有按钮 %1").arg(reply.button));
        }
        return reply;
    });
}

bool query(DialogKind kind, const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    DialogRequest request;
    request.kind = kind;
    request.caption = caption;
    request.text = prompt;
    request.value = value;
    request.maxLength = maxLength;
    const DialogReply reply = run(request);
    // The caller's value is written only on OK, which lets InputBox ignore the result and still
    // return the default on cancel.
    if (reply.button != IDOK)
        return false;
    value = reply.value;
    return true;
}

} // namespace

int MessageBox(const QString &text, const QString &caption, unsigned flags)
{
    // Values 0x7 to 0xF name no set; such a box would have no button and no escape, so nobody
    // could close it.
    if (messageBoxButtons(flags).isEmpty()) {
        qWarning("MessageBox: no button set 0x%x", flags & MB_TYPEMASK);
        return 0;
    }
    DialogRequest request;
    request.kind = DialogKind::MessageBox;
    request.caption = caption;
    request.text = text;
    request.flags = flags;
    return run(request).button;
}

void ShowMessage(const QString &text)
{
    DialogRequest request;
    request.kind = DialogKind::ShowMessage;
    request.caption = applicationTitle();
    request.text = text;
    request.flags = MB_OK;
    run(request);
}

QString InputBox(const QString &caption, const QString &prompt, const QString &defaultValue)
{
    QString value = defaultValue;
    query(DialogKind::Input, caption, prompt, value, 0);
    return value;
}

bool InputQuery(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    return query(DialogKind::Input, caption, prompt, value, maxLength);
}

bool PasswordQuery(const QString &caption, const QString &prompt, QString &value, int maxLength)
{
    return query(DialogKind::Password, caption, prompt, value, maxLength);
}

} // namespace platform
