#pragma once

#include "platform/exception.h"
#include "wire/commandinfo.h"
#include "server/loginratelimit.h"
#include "server/serversettings.h"

#include <QByteArray>
#include <QDateTime>
#include <exception>
#include <functional>

namespace platform {
class Database;
}

namespace server {

class ConnectionCheck;
class DatabaseWorker;

// A login the log cannot hold as it is: nothing is stored or sent, and the server logs why.
class ERefusedLogin : public platform::Exception
{
public:
    using platform::Exception::Exception;
};
class LinkDirectory;
class LoginLog;
class RegisterLink;

// The server's side of the register protocol, apart from any socket or
// window: answers the hello, keeps the login log, relays messages and
// releases a computer's locks when its last connection closes.
class ServerCommands
{
public:
    // What the information reply hands out besides the time.
    struct ReplyValues
    {
        QString mainDir;
        RegisterLogin login;
    };

    ServerCommands(platform::Database &db, LinkDirectory &links);
    ~ServerCommands();

    void setReplyValues(const ReplyValues &values) { m_reply = values; }
    const ReplyValues &replyValues() const { return m_reply; }
    // The clock the replies and log entries use (tests fix it); read on the worker too.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The time by that clock.
    QDateTime now() const;
    // How often one address may log in; logins past it wait their turn (Handling::Delayed).
    LoginRateLimit &loginRate() { return m_loginRate; }
    // The open connection check, or null.
    void setConnectionCheck(ConnectionCheck *check) { m_check = check; }
    ConnectionCheck *connectionCheck() const { return m_check; }

    // Called after the log changed (to refresh its view), after a reply went
    // out (to update the connection count) and when a register asks for the
    // connection check (code 6).
    std::function<void()> onLogChanged;
    std::function<void()> onInfoSent;
    std::function<void()> onConnectionCheckRequested;

    // Where the database work of logins, logouts and the "who is logged in"
    // answer runs: on the calling thread (null, the default) or on the worker.
    void setDatabaseWorker(DatabaseWorker *worker) { m_worker = worker; }
    // Called on the loop when work handed to the worker is over, with its failure (null when done).
    using Finished = std::function<void(std::exception_ptr)>;
    // Runs the work on the worker and `done` back on the loop (true), or both here
    // at once (false; a failure of the work is raised and `done` is not called).
    // Work tried again later (`retried`) fails at once while the database was found
    // unreachable a moment ago.
    bool runDatabaseWork(const QString &what, std::function<void()> work, const Finished &done, bool retried = false);
    // Where a login's database work goes (null: runDatabaseWork): the socket server keeps one
    // that fails and writes it in order with the address's logout. True when `done` comes later.
    std::function<bool(const QString &address, const wire::TLoginInfo &login, const QString &what, std::function<void()> work,
        const Finished &done)>
        loginWriter;
    // Lays what waits to be written (logins and logouts kept while the database was away)
    // over the list read for the "who is logged in" answer, so it says what the server knows.
    std::function<void(int accountId, QList<wire::AccountUserEntry> &users)> waitingWrites;

    // What became of a message: handled at once, or its database work handed
    // to the worker, with an answer to send once that is done or without one.
    // Work handed on ends with `finished` (with the failure, if any); while an
    // answer is awaited nothing else of that connection should be handled, so
    // its answers keep the order of its messages.
    // A login past the address's rate is not handled yet (Delayed): the caller gives
    // the same message again once `*delayMs` passed, and nothing else of that
    // connection meanwhile. Without `delayMs` such a login is refused (ERefusedLogin).
    enum class Handling { Done, Queued, QueuedWithAnswer, Delayed };
    // One received message (its bytes before the NUL). A malformed message
    // raises wire::EWireError, a database failure EDBEngineError; either
    // way nothing was sent and the connection stays.
    Handling handleMessage(RegisterLink &from, const QByteArray &frame, const Finished &finished = {}, qint64 *delayMs = nullptr);

    void SendServerInfo(RegisterLink &to);
    // A computer or cashier name holding a separator of the "who is logged in" answer
    // ('|', ':', a line break) would make up entries there: such a login raises ERefusedLogin.
    void RecordLogin(const wire::TLoginInfo &info, const QString &address, int port);
    // Run while the closing connection is still listed.
    void RecordLogout(const QString &address);
    // Whether a connection from the address is the only one (run while the closing one is listed).
    bool isLastConnectionFrom(const QString &address) const;
    // A logout's database work, for any thread: the address's logins closed and its locks
    // released together, stamped as it is written, unless `stillGone` (asked as it is
    // written) says a register is back there. It holds nothing of this object, which may
    // be gone before a worker that did not stop in time runs it.
    std::function<void()> logoutWork(const QString &address, std::function<bool()> stillGone = {}) const;
    // Tells the log's view that entries changed (on the loop).
    void logChanged();
    void SendAccountUsers(const wire::TAccountRequest &request, RegisterLink &to);
    // "ToAll" goes to every connection whose address differs from the sender's
    // (empty for the server's own messages); any other address to the first
    // connection from it. Returns the number of connections it went to.
    int DeliverMessage(const wire::TMessagesStr &message, const QString &senderAddress);

    // The "4;" message the server itself sends, from this computer as "Server".
    static wire::TMessagesStr serverMessage(const QString &to, const QString &text);

private:
    static void rollBackQuietly(platform::Database &db);
    static QDateTime timeBy(const std::function<QDateTime()> &clock);
    // Raises ERefusedLogin for a name the log cannot hold as it is.
    static void refuseUnlistableNames(const wire::TLoginInfo &info);
    RegisterLink *linkById(quint64 id) const;

    platform::Database &m_db;
    LinkDirectory &m_links;
    // Shared with the work handed to the worker.
    std::shared_ptr<LoginLog> m_log;
    ReplyValues m_reply;
    std::function<QDateTime()> m_clock;
    ConnectionCheck *m_check = nullptr;
    DatabaseWorker *m_worker = nullptr;
    LoginRateLimit m_loginRate;
};

} // namespace server
