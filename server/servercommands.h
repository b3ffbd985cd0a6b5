#pragma once

#include "platform/exception.h"
#include "wire/commandinfo.h"
#include "server/serversettings.h"

#include <QByteArray>
#include <QDateTime>
#include <functional>

namespace platform {
class Database;
}

namespace server {

class ConnectionCheck;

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
    // The clock the replies and log entries use (tests fix it).
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    // The time by that clock.
    QDateTime now() const;
    // The open connection check, or null.
    void setConnectionCheck(ConnectionCheck *check) { m_check = check; }
    ConnectionCheck *connectionCheck() const { return m_check; }

    // Called after the log changed (to refresh its view), after a reply went
    // out (to update the connection count) and when a register asks for the
    // connection check (code 6).
    std::function<void()> onLogChanged;
    std::function<void()> onInfoSent;
    std::function<void()> onConnectionCheckRequested;

    // One received message (its bytes before the NUL). A malformed message
    // raises wire::EWireError, a database failure EDBEngineError; either
    // way nothing was sent and the connection stays.
    void handleMessage(RegisterLink &from, const QByteArray &frame);

    void SendServerInfo(RegisterLink &to);
    // A computer or cashier name holding a separator of the "who is logged in" answer
    // ('|', ':', a line break) would make up entries there: such a login raises ERefusedLogin.
    void RecordLogin(const wire::TLoginInfo &info, const QString &address, int port);
    // Run while the closing connection is still listed.
    void RecordLogout(const QString &address);
    void SendAccountUsers(const wire::TAccountRequest &request, RegisterLink &to);
    // "ToAll" goes to every connection whose address differs from the sender's
    // (empty for the server's own messages); any other address to the first
    // connection from it. Returns the number of connections it went to.
    int DeliverMessage(const wire::TMessagesStr &message, const QString &senderAddress);

    // The "4;" message the server itself sends, from this computer as "Server".
    static wire::TMessagesStr serverMessage(const QString &to, const QString &text);

private:
    void rollBackQuietly();

    platform::Database &m_db;
    LinkDirectory &m_links;
    std::unique_ptr<LoginLog> m_log;
    ReplyValues m_reply;
    std::function<QDateTime()> m_clock;
    ConnectionCheck *m_check = nullptr;
};

} // namespace server
