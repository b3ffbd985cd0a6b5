#pragma once

#include "wire/commandinfo.h"
#include "wire/framebuffer.h"
#include "server/allowedpeers.h"
#include "server/connectionlimits.h"
#include "server/logthrottle.h"
#include "server/registerlink.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <exception>
#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace server {

class AddressEpochs;
class ServerCommands;
class RegisterServer;

// One register's TCP connection: its own frame buffer, so a message split over
// reads or several messages in one read are all taken whole. It takes a few
// messages at a time and none while its peer leaves its replies unread, so
// one peer's backlog never holds up the others. While its login waits its turn
// it is still read: a close is seen at once, and what it sends meanwhile is
// kept, up to a bound.
class TcpRegisterLink : public QObject, public RegisterLink
{
    Q_OBJECT
public:
    TcpRegisterLink(QTcpSocket *socket, RegisterServer *owner);
    ~TcpRegisterLink() override;

    quint64 id() const override { return m_id; }
    QString address() const override { return m_address; }
    quint16 port() const override { return m_port; }
    // Dropped, and the connection closed, when the peer has more unread than its cap.
    void send(const QByteArray &bytes) override;
    void close() override;

    QTcpSocket *socket() const { return m_socket; }
    // Takes up to the limit of messages; the rest waits for its next turn.
    void readMessages();
    // Milliseconds since a message last came from this peer, or the server's wait on the database ended.
    qint64 idleMs() const { return m_lastTaken.elapsed(); }
    // Milliseconds since it connected when it has sent nothing yet, else -1.
    qint64 silentMs() const { return m_heard ? -1 : m_connectedAt.elapsed(); }
    // Milliseconds its replies have been waiting to be read, 0 when none wait.
    qint64 backlogMs() const;
    // Closes at once, dropping unwritten replies (the peer does not read them).
    void abort(const QString &why);
    // The same, gone from the list before it returns (not while a send runs through the list).
    void closeNow();
    // Its messages' database work handed to the worker and not yet done. Nothing
    // more is taken from the peer while an answer is awaited (what it sends next
    // is answered after it), nor while it has many under way.
    void workStarted(bool answer);
    void workEnded(bool answer);
    // Waiting for the database on the server's side: not idle, whatever the time. A login
    // waiting its turn is not: the peer is read meanwhile and its keep-alives count.
    bool awaitingAnswer() const { return m_answersAwaited > 0; }
    // Its login waits its turn; it is tried again in `ms` (sooner than first said, once those before it are done).
    bool waitingTurn() const { return m_inLine; }
    void tryTurnIn(qint64 ms);

private:
    void gone();
    bool outputBlocked() const;
    bool held() const;
    void scheduleRead();
    void outputDrained();
    // The message just taken waits `ms` for its turn, and the peer's next ones behind it.
    void delay(const wire::FrameBuffer::Frame &frame, qint64 ms);
    // Reads what the peer sent while its login waits: keep-alives are taken, the rest
    // kept behind the login; a peer that sends more than the bound is closed.
    void keepWhileWaiting();
    // The bytes held of the peer's messages, with what each costs to keep.
    qsizetype keptBytes() const;
    // Names the logins that will not be written now that the peer is gone.
    void nameDroppedLogins();

    RegisterServer *m_owner;
    QTcpSocket *m_socket;
    wire::FrameBuffer m_frames;
    QList<wire::FrameBuffer::Frame> m_queue;
    QElapsedTimer m_lastTaken;
    QElapsedTimer m_backlogSince;
    QElapsedTimer m_connectedAt;
    QTimer *m_turn;
    quint64 m_id;
    QString m_address;
    quint16 m_port;
    bool m_gone = false;
    bool m_readScheduled = false;
    bool m_paused = false;
    bool m_aborting = false;
    bool m_delayed = false;
    // The waiting login is being tried again: once it is taken, the next in its line is told.
    bool m_turnCame = false;
    // In its address's line of logins, from the wait until its login is taken or it goes.
    bool m_inLine = false;
    int m_workUnderWay = 0;
    int m_answersAwaited = 0;
    bool m_heard = false;
};

// The listening socket and its connections. Peers that are not on the allowed
// list, or past the connection limits, are disconnected at once and logged (at
// most once a minute per address); everything a connection sends is handed,
// message by message, to the command handling.
class RegisterServer : public QObject, public LinkDirectory
{
    Q_OBJECT
public:
    explicit RegisterServer(QObject *parent = nullptr);
    ~RegisterServer() override;

    void setAllowedPeers(const AllowedPeers &peers) { m_allowed = peers; }
    const AllowedPeers &allowedPeers() const { return m_allowed; }
    void setCommands(ServerCommands *commands);
    void setLimits(const ConnectionLimits &limits);
    const ConnectionLimits &limits() const { return m_limits; }

    // Listens on every interface; false with the reason when the port is taken.
    bool listen(quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const;
    quint16 serverPort() const;

    QList<RegisterLink *> links() const override;
    int activeConnections() const { return int(m_links.size()); }
    int connectionsFrom(const QString &address) const { return m_perAddress.value(address); }
    // Messages dropped as malformed or over-long since the start (logged or not).
    int droppedMessages() const { return m_dropped; }

    // Closes every connection; each disconnect is handled as the register's own.
    void disconnectAll();
    // Closes the connection from exactly this address and port; false when there is none.
    bool disconnectOne(const QString &address, quint16 port);

    // Writes a line to the server's log, at most once a minute for the key.
    void logThrottled(const QString &key, const QString &line);

    // A logout or a login that failed (the database down) is tried again every `intervalMs`,
    // for `windowMs` from the address's first failure, in the order they came, until done.
    // A logout gives way to a register that connected from that address since.
    void setLogoutRetry(int intervalMs, int windowMs);
    // The addresses whose logins or logouts wait for another try, those that wait longest first.
    QStringList pendingLogouts() const;

signals:
    void connectionsChanged(int count);
    void peerRefused(const QString &address);
    // A message that was dropped (malformed) or a command that failed; as throttled as the log.
    void problem(const QString &text);

private:
    friend class TcpRegisterLink;
    void acceptPending();
    void acceptFailed();
    void sweep();
    void refuse(QTcpSocket *socket, const QString &address, const QString &why);
    // Closes the connection that has been silent longest past the grace; false when there is none.
    bool makeRoomForNewcomer();
    // 0 when handled, else the milliseconds the message waits for its turn.
    qint64 handleFrame(TcpRegisterLink *link, const wire::FrameBuffer::Frame &frame);
    void linkGone(TcpRegisterLink *link);
    // Tells the first login waiting on the address when its turn comes.
    void callNextLogin(const QString &address);
    void reportFailure(const TcpRegisterLink *link, std::exception_ptr failure, const QByteArray &frame = {});
    // Closes the address's logins and locks, on the worker when there is one, unless a
    // connection came from there after `epoch`; `onDone` gets the outcome on the loop.
    void logout(const QString &address, quint64 epoch, std::function<void(std::exception_ptr)> onDone);
    void logoutFailed(const QString &address, quint64 epoch, std::exception_ptr failure);
    // A login's work: written at once, or after what waits for the address already.
    bool writeLogin(const QString &address, const wire::TLoginInfo &login, const QString &what, std::function<void()> work,
        const std::function<void(std::exception_ptr)> &done);
    void loginFailed(const QString &address, const wire::TLoginInfo &login, const QString &what, std::function<void()> work,
        std::exception_ptr failure);
    // The list of who is logged in as it will be once the writes that wait are done.
    void layWaitingWrites(int accountId, QList<wire::AccountUserEntry> &users) const;
    void retryLogouts();
    // Tries the first write waiting for the address, and the next once that is done.
    void retryFirst(const QString &address);
    void dropPending(const QString &address);

    QTcpServer *m_server;
    QTimer *m_sweep;
    QTimer *m_acceptRetry;
    QTimer *m_logoutRetry;
    // A login or logout of an address waiting for the database, in the order they came.
    struct PendingWrite
    {
        bool login = false;
        quint64 epoch = 0; // a logout's: of the address when its last connection went
        QString what;
        std::function<void()> work;
        // A login's: as the list of who is logged in shows it.
        int accountId = 0;
        wire::AccountUserEntry user;
    };
    struct PendingWrites
    {
        qint64 giveUpAt = 0; // m_clock ms
        bool trying = false;
        QList<PendingWrite> writes;
    };
    PendingWrites &pendingFor(const QString &address);
    PendingWrite logoutWrite(const QString &address, quint64 epoch) const;
    static PendingWrite loginWrite(const QString &address, const wire::TLoginInfo &login, const QString &what, std::function<void()> work);
    QHash<QString, PendingWrites> m_pendingLogouts;
    // Ten minutes: a database restart is over by then, or the operator sees it.
    int m_logoutWindowMs = 10 * 60 * 1000;
    int m_acceptDelayMs = 0;
    int m_dropped = 0;
    QList<TcpRegisterLink *> m_links;
    QHash<quint64, TcpRegisterLink *> m_byId;
    QHash<QString, int> m_perAddress;
    // Shared with the logouts' work, which asks it again as it runs.
    std::shared_ptr<AddressEpochs> m_epochs;
    AllowedPeers m_allowed;
    ConnectionLimits m_limits;
    LogThrottle m_throttle;
    QElapsedTimer m_clock;
    ServerCommands *m_commands = nullptr;
};

} // namespace server
