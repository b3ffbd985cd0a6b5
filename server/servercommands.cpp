/*
 * Turns decoded register messages into replies, relays and login-log work, without touching a
 * socket itself. A frame enters through handleMessage and is switched on its code: hello, relay
 * and keep-alive finish on the spot, while logins and account-user requests become closures that
 * run at once or go to a worker. Those closures share the login log and copy the clock, because
 * they can run after the call has returned; their outcome comes back through a callback that
 * refreshes the view or answers the register. Logouts do not come as messages: they are recorded
 * while the closing link is still listed, since the last-connection test counts it.
 */
#include "server/servercommands.h"

#include "corelink/exclusivelock.h"
#include "platform/db/database.h"
#include "wire/wirecodec.h"
#include "platform/devices/machinenames.h"
#include "server/connectioncheck.h"
#include "server/databaseworker.h"
#include "server/loginlog.h"
#include "server/registerlink.h"

#include <utility>

namespace server {

using namespace wire;

ServerCommands::ServerCommands(platform::Database &db, LinkDirectory &links)
    : m_db(db)
    , m_links(links)
    , m_log(std::make_shared<LoginLog>(db))
{
}

ServerCommands::~ServerCommands() = default;

// Static and given the clock as an argument, so work on another thread can stamp entries from its
// own copy without reaching into this object.
QDateTime ServerCommands::timeBy(const std::function<QDateTime()> &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

QDateTime ServerCommands::now() const
{
    return timeBy(m_clock);
}

bool ServerCommands::runDatabaseWork(const QString &what, std::function<void()> work, const Finished &done, bool retried)
{
    if (!m_worker) {
        work();
        if (done)
            done(nullptr);
        return false;
    }
    m_worker->post(what, std::move(work), done,
        retried ? DatabaseWorker::WhileUnreachable::FailAtOnce : DatabaseWorker::WhileUnreachable::Try);
    return true;
}

// Null when no listed link has the id. Deferred answers keep the id and look it up here, because a
// kept pointer could outlive its connection.
RegisterLink *ServerCommands::linkById(quint64 id) const
{
    const QList<RegisterLink *> list = m_links.links();
    for (RegisterLink *link : list) {
        if (link->id() == id)
            return link;
    }
    return nullptr;
}

ServerCommands::Handling ServerCommands::handleMessage(
    RegisterLink &from, const QByteArray &frame, const Finished &finished, qint64 *delayMs)
{
    const ServerRequest request = decodeServerRequest(frame);
    // The work's own outcome first (the answer, the view), then the caller's.
    auto then = [finished](std::function<void()> onDone) {
        // A failure skips onDone but still reaches the caller's callback, so its count of work
        // under way can come down either way. When the work runs on the calling thread and throws,
        // this closure is not called at all and the exception leaves handleMessage.
        return [finished, onDone = std::move(onDone)](std::exception_ptr failure) {
            if (!failure)
                onDone();
            if (finished)
                finished(failure);
        };
    };
    switch (request.code) {
    case wirecode::ServerInfo:
        SendServerInfo(from);
        break;
    case wirecode::Login: {
        const TLoginInfo info = std::get<TLoginInfo>(request.payload);
        // Checked before the rate limit, so a login refused for its names takes no turn from its
        // address. A delayed login passes through here again each time it is retried.
        refuseUnlistableNames(info);
        // A caller that can hold the login keeps its place in the address's line.
        if (const qint64 wait = m_loginRate.take(from.address(), delayMs ? from.id() : 0); wait > 0) {
            if (!delayMs)
                throw ERefusedLogin(QStringLiteral("too many logins from that address (at most %1 at once, then one every %2 s)")
                                        .arg(m_loginRate.burst())
                                        .arg(m_loginRate.refillMs() / 1000.0));
            *delayMs = wait;
            return Handling::Delayed;
        }
        const QString address = from.address();
        const int port = from.port();
        const QString what = QStringLiteral("login of %1:%2").arg(address).arg(port);
        // Everything is captured by value except the database, which is a bare pointer and must
        // outlive the work. Capturing this instead would tie the work to an object that may be
        // gone when a worker runs it.
        auto work = [db = &m_db, log = m_log, clock = m_clock, info, address, port] {
            // Stamped as it is written: the log's view takes what was closed since its last look.
            const QDateTime at = timeBy(clock);
            // Twice is harmless: the second closes what the first may have written.
            platform::retryOnLostConnection(*db, [&] { log->recordLogin(info, address, port, at); });
        };
        const Finished done = then([this] { logChanged(); });
        const bool queued = loginWriter ? loginWriter(address, info, what, std::move(work), done)
                                        : runDatabaseWork(what, std::move(work), done);
        return queued ? Handling::Queued : Handling::Done;
    }
    case wirecode::AccountRequest: {
        const int accountId = std::get<TAccountRequest>(request.payload).AccountID;
        // Shared between the work, which fills the list, and the callback, which reads it; both
        // may run after this function's locals are gone.
        auto users = std::make_shared<QList<AccountUserEntry>>();
        const quint64 to = from.id();
        const bool queued = runDatabaseWork(QStringLiteral("the users of book %1 for %2").arg(accountId).arg(from.address()),
            [db = &m_db, log = m_log, accountId, users] {
                // Assigning the whole list means a second try replaces what the first read, so no
                // user appears twice.
                platform::retryOnLostConnection(*db, [&] { *users = log->activeUsers(accountId); });
            },
            [this, to, users, accountId, finished](std::exception_ptr failure) {
                if (!failure && waitingWrites)
                    waitingWrites(accountId, *users);
                // The asker may have left meanwhile; one that is there hears why it gets no list.
                if (RegisterLink *link = linkById(to))
                    link->send(encodeMessage(failure ? accountUsersFailureText(DatabaseWorker::failureText(failure))
                                                     : accountUsersText(*users)));
                // Called even when the asker has left, since the caller still has to learn that
                // the work ended.
                if (finished)
                    finished(failure);
            });
        return queued ? Handling::QueuedWithAnswer : Handling::Done;
    }
    case wirecode::Message:
        DeliverMessage(std::get<TMessagesStr>(request.payload), from.address());
        break;
    case wirecode::KeepAlive:
        if (m_check)
            m_check->ResetConnectionCounter(from);
        break;
    case wirecode::ConnectionCheck:
        if (onConnectionCheckRequested)
            onConnectionCheckRequested();
        break;
    default: // -1 (no code), 3 and unknown codes
        break;
    }
    return Handling::Done;
}

void ServerCommands::SendServerInfo(RegisterLink &to)
{
    const TServerIniInfo info = makeServerIniInfo(now(), m_reply.mainDir, m_reply.login.login, m_reply.login.password);
    to.send(encodeMessage(serverIniInfoText(info)));
    if (onInfoSent)
        onInfoSent();
}

namespace {

// What keeps a name out of the "who is logged in" answer, empty when nothing does.
QString listSeparatorIn(const QString &name)
{
    for (const QChar c : name) {
        if (c == u'|' || c == u':')
            return QStringLiteral("'%1'").arg(c);
        if (c == u'\r' || c == u'\n')
            return QStringLiteral("a line break");
    }
    return {};
}

} // namespace

void ServerCommands::refuseUnlistableNames(const TLoginInfo &info)
{
    // The computer name is tested first, so when both names are bad only that one is reported.
    const std::pair<const char *, QString> names[] = { { "computer", info.ComputerNoName }, { "cashier", info.AccountUser } };
    for (const auto &[what, name] : names) {
        const QString separator = listSeparatorIn(name);
        if (separator.isEmpty())
            continue;
        QString shown = name;
        // Line breaks are shown as visible escapes, which keeps the refusal on one line wherever
        // it is logged.
        shown.replace(u'\r', QLatin1String("\\r")).replace(u'\n', QLatin1String("\\n"));
        throw ERefusedLogin(QStringLiteral("the %1 name \"%2\" holds %3, which the list of who is logged in uses "
                                           "between entries (a name holds no '|', ':' or line break)")
                                .arg(QLatin1String(what), shown, separator));
    }
}

// Writes on the calling thread even when a worker is set, and passes by both the rate limit and
// loginWriter. The names are checked here again because this entry does not go through
// handleMessage.
void ServerCommands::RecordLogin(const TLoginInfo &info, const QString &address, int port)
{
    refuseUnlistableNames(info);
    // Twice is harmless: the second closes what the first may have written.
    platform::retryOnLostConnection(m_db, [&] { m_log->recordLogin(info, address, port, now()); });
    logChanged();
}

bool ServerCommands::isLastConnectionFrom(const QString &address) const
{
    int count = 0;
    const QList<RegisterLink *> list = m_links.links();
    for (const RegisterLink *link : list) {
        if (link->address() == address)
            ++count;
    }
    // The closing link is still in the list and counts as one: with two links from the address the
    // count is 2 and the answer is false, with only the closing one it is 1 and true.
    return count <= 1;
}

std::function<void()> ServerCommands::logoutWork(const QString &address, std::function<bool()> stillGone) const
{
    return [db = &m_db, log = m_log, clock = m_clock, address, stillGone = std::move(stillGone)] {
        // Logins closed and locks gone together, or neither. A database that restarted
        // since the last statement is met here first: the register's rows must still go.
        platform::retryOnLostConnection(*db, [&] {
            // Opened inside the retried block, so a second try starts a fresh transaction instead
            // of carrying on in one that was lost with the connection.
            db->StartTransaction();
            try {
                // Asked here, not when the work was given: a register back on the address
                // meanwhile holds its own lock rows, and its own last logout takes them.
                if (!stillGone || stillGone()) {
                    corelink::ExclusiveLockStore(*db).releaseAllOfInTransaction(address);
                    log->closeOpenLogins(address, timeBy(clock));
                }
                // Also reached when a register is back and nothing was changed, so the transaction
                // does not stay open.
                db->Commit();
            } catch (...) {
                rollBackQuietly(*db);
                // Rethrown so the retry around this block sees the failure and can decide on
                // another try.
                throw;
            }
        });
    };
}

void ServerCommands::RecordLogout(const QString &address)
{
    if (!isLastConnectionFrom(address))
        return;
    // Built and run at once on this thread, with no stillGone test, as the check above has just
    // been made. If it throws, the view is not told of a change.
    logoutWork(address)();
    logChanged();
}

void ServerCommands::logChanged()
{
    if (onLogChanged)
        onLogChanged();
}

void ServerCommands::rollBackQuietly(platform::Database &db)
{
    // On a lost connection the rollback fails too; the failure that brought us here is the one to report.
    try {
        db.Rollback();
    } catch (const std::exception &) {
    }
}

// The direct form of the account request: it blocks on the database, and a failure is raised to
// the caller rather than sent to the register as text.
void ServerCommands::SendAccountUsers(const TAccountRequest &request, RegisterLink &to)
{
    QList<AccountUserEntry> users;
    platform::retryOnLostConnection(m_db, [&] { users = m_log->activeUsers(request.AccountID); });
    if (waitingWrites)
        waitingWrites(request.AccountID, users);
    to.send(encodeMessage(accountUsersText(users)));
}

int ServerCommands::DeliverMessage(const TMessagesStr &message, const QString &senderAddress)
{
    TMessagesStr out = message;
    // Set here whatever the caller left in it, so messages built by serverMessage need not fill in
    // the code.
    out.CommandCode = wirecode::Message;
    const QByteArray bytes = encodeMessage(messagesStrText(out));
    const QList<RegisterLink *> list = m_links.links();
    int sent = 0;
    if (message.ToAddress == QLatin1String("ToAll")) {
        for (RegisterLink *link : list) {
            // Compares addresses, not links: with two links from the sender and one each from two
            // others, the message goes out twice and 2 is returned. The count is of links given
            // the bytes; a link over its unread cap may still drop them.
            if (link->address() != senderAddress) {
                link->send(bytes);
                ++sent;
            }
        }
        return sent;
    }
    for (RegisterLink *link : list) {
        if (link->address() == message.ToAddress) {
            link->send(bytes);
            return 1;
        }
    }
    return 0;
}

TMessagesStr ServerCommands::serverMessage(const QString &to, const QString &text)
{
    TMessagesStr m;
    m.ToAddress = to;
    m.FromComputer = platform::computerName();
    m.FromUser = QStringLiteral("Server");
    m.MessageText = text;
    return m;
}

} // namespace server
