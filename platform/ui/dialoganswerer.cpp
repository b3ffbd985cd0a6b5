/*
 * Lets an object answer dialogs in place of windows, through one process-wide pointer that a guard
 * swaps in and later puts back. ScriptedAnswerer queues replies, and its answer calls return the
 * object so that they chain. Each dialog it does not confirm by itself is checked against the
 * front of the queue; a misfit goes to fail, which records, reports and throws.
 */
#include "platform/ui/dialoganswerer.h"

#include <QDebug>
#include <atomic>

namespace platform {

namespace {
std::atomic<DialogAnswerer *> g_answerer { nullptr };

QString kindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::MessageBox:
        return QStringLiteral("MessageBox");
    case DialogKind::ShowMessage:
        return QStringLiteral("ShowMessage");
    case DialogKind::Input:
        return QStringLiteral("InputQuery");
    case DialogKind::Password:
        return QStringLiteral("PasswordQuery");
    }
    return QString();
}
} // namespace

DialogAnswerer::~DialogAnswerer() = default;

DialogAnswererGuard::DialogAnswererGuard(DialogAnswerer *answerer)
    : m_previous(g_answerer.exchange(answerer))
{
}

DialogAnswererGuard::~DialogAnswererGuard()
{
    // Guards must end in the reverse order of their making, as nested scopes do, or an older
    // pointer replaces a newer one. The answerer is not owned and must outlive its guard.
    g_answerer.store(m_previous);
}

DialogAnswerer *currentDialogAnswerer()
{
    return g_answerer.load();
}

ScriptedAnswerer::ScriptedAnswerer() = default;
ScriptedAnswerer::~ScriptedAnswerer() = default;

ScriptedAnswerer &ScriptedAnswerer::answerButton(int id)
{
    m_script.append({ false, { id, QString() } });
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answerText(const QString &value)
{
    m_script.append({ true, { IDOK, value } });
    return *this;
}

ScriptedAnswerer &ScriptedAnswerer::answerCancel()
{
    // Marked as input, so it does not fit a message box; answerButton(IDCANCEL) cancels one of
    // those.
    m_script.append({ true, { IDCANCEL, QString() } });
    return *this;
}

// Auto-confirm and the handler for unexpected dialogs stay set.
void ScriptedAnswerer::clear()
{
    m_script.clear();
    m_calls.clear();
    m_unexpected.clear();
}

QString ScriptedAnswerer::describe(const DialogRequest &request)
{
    QString s = QStringLiteral("%1 caption=\"%2\" text=\"%3\"")
                    .arg(kindName(request.kind), request.caption, request.text);
    if (request.isInput())
        s += QStringLiteral(" value=\"%1\"").arg(request.value);
    else
        s += QStringLiteral(" flags=0x%1").arg(request.flags, 0, 16);
    return s;
}

void ScriptedAnswerer::fail(const DialogRequest &request, const QString &why)
{
    const QString message = QStringLiteral("unexpected dialog (%1): %2").arg(why, describe(request));
    m_unexpected.append(message);
    qWarning().noquote() << message;
    if (m_onUnexpected)
        m_onUnexpected(message);
    throw EUnexpectedDialog(message);
}

DialogReply ScriptedAnswerer::answer(const DialogRequest &request)
{
    // Recorded before the checks, so a dialog that ends in fail is in calls() too.
    m_calls.append(request);
    const QList<int> buttons = messageBoxButtons(request.flags);
    if (m_autoConfirm && !request.isInput() && buttons == QList<int> { IDOK })
        return { IDOK, QString() };
    if (m_script.isEmpty())
        fail(request, QStringLiteral("no answer scripted"));
    const Scripted &next = m_script.first();
    if (next.input != request.isInput())
        fail(request,
            next.input ? QStringLiteral("an input answer is scripted next")
                       : QStringLiteral("a button answer is scripted next"));
    if (!next.input && !buttons.contains(next.reply.button))
        fail(request, QStringLiteral("the box has no button %1").arg(next.reply.button));
    // Removing the entry ends the life of what next refers to, so this comes after its last use.
    return m_script.takeFirst().reply;
}

} // namespace platform
