#include "server/registerserver.h"

#include "platform/db/engineerror.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"
#include "server/databaseworker.h"
#include "server/servercommands.h"
#include "server/serverlog.h"

#include <QAtomicInteger>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace server {

Q_LOGGING_CATEGORY(lcServer, "tavor.server")

namespace {

quint64 nextLinkId()
{
    static QAtomicInteger<quint64> counter { 0 };
    return ++counter;
}

QString printable(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(32).toPercentEncoding(" ;:.-_/"));
}

} // namespace

TcpRegisterLink::TcpRegisterLink(QTcpSocket *socket, RegisterServer *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_socket(socket)
    , m_frames(wire::wirelimits::RequestFrameBytes)
    , m_id(nextLinkId())
    , m_address(AllowedPeers::addressText(socket->peerAddress()))
    , m_port(socket->peerPort())
{
    m_lastTaken.start();
    m_backlogSince.start();
    m_connectedAt.start();
    socket->setParent(this);
    // What the handling has not taken yet stays in the kernel, where it slows the peer down.
    socket->setReadBufferSize(owner->limits().readBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TcpRegisterLink::readMessages);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpRegisterLink::outputDrained);
    connect(socket, &QTcpSocket::disconnected, this, &TcpRegisterLink::gone);
    // A socket error closes that connection and nothing more.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        gone();
    });
}

TcpRegisterLink::~TcpRegisterLink() = default;

qint64 TcpRegisterLink::backlogMs() const
{
    return m_socket->bytesToWrite() > 0 ? m_backlogSince.elapsed() : 0;
}

bool TcpRegisterLink::outputBlocked() const
{
    return m_socket->bytesToWrite() > m_owner->limits().outputPauseBytes;
}

void TcpRegisterLink::send(const QByteArray &bytes)
{
    if (m_gone || m_aborting || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket->bytesToWrite() > m_owner->limits().outputCloseBytes) {
        abort(QStringLiteral("%1 bytes of its replies unread").arg(m_socket->bytesToWrite()));
        return;
    }
    if (m_socket->bytesToWrite() == 0)
        m_backlogSince.restart();
    m_socket->write(bytes);
}

void TcpRegisterLink::close()
{
    if (m_gone)
        return;
    // A peer that does not read would keep a polite close waiting for ever.
    if (outputBlocked())
        abort(QStringLiteral("closed with its replies unread"));
    else
        m_socket->disconnectFromHost();
}

void TcpRegisterLink::abort(const QString &why)
{
    if (m_gone || m_aborting)
        return;
    m_aborting = true;
    m_queue.clear();
    m_owner->logThrottled(QStringLiteral("closed ") + m_address,
        QStringLiteral("closed %1:%2: %3").arg(m_address).arg(m_port).arg(why));
    // Not here: a send may be running through the connection list.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_gone)
                m_socket->abort();
            gone();
        },
        Qt::QueuedConnection);
}

void TcpRegisterLink::closeNow()
{
    if (!m_gone)
        m_socket->abort();
    gone();
}

void TcpRegisterLink::scheduleRead()
{
    if (m_readScheduled)
        return;
    m_readScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_readScheduled = false;
            readMessages();
        },
        Qt::QueuedConnection);
}

void TcpRegisterLink::outputDrained()
{
    if (m_paused && m_socket->bytesToWrite() <= m_owner->limits().outputPauseBytes / 2) {
        m_paused = false;
        scheduleRead();
    }
}

void TcpRegisterLink::readMessages()
{
    // A turn is already queued: the others come first.
    if (m_readScheduled)
        return;
    const ConnectionLimits &limits = m_owner->limits();
    int handled = 0;
    QElapsedTimer turn;
    turn.start();
    while (!m_gone && !m_aborting && !held()) {
        if (outputBlocked()) {
            m_paused = true;
            return;
        }
        if (handled >= limits.messagesPerEvent || (handled > 0 && turn.elapsed() >= limits.turnBudgetMs)) {
            if (!m_queue.isEmpty() || m_socket->bytesAvailable() > 0)
                scheduleRead();
            return;
        }
        if (m_queue.isEmpty()) {
            if (m_socket->bytesAvailable() <= 0)
                return;
            m_queue = m_frames.feed(m_socket->read(limits.readChunkBytes));
            m_heard = true;
            continue;
        }
        const wire::FrameBuffer::Frame frame = m_queue.takeFirst();
        ++handled;
        m_lastTaken.restart();
        m_owner->handleFrame(this, frame);
    }
}

bool TcpRegisterLink::held() const
{
    return m_answersAwaited > 0 || m_workUnderWay >= m_owner->limits().databaseWorkPerPeer;
}

void TcpRegisterLink::workStarted(bool answer)
{
    ++m_workUnderWay;
    if (answer)
        ++m_answersAwaited;
}

void TcpRegisterLink::workEnded(bool answer)
{
    const bool wasHeld = held();
    --m_workUnderWay;
    if (answer)
        --m_answersAwaited;
    if (wasHeld && !held()) {
        // The wait was the server's, not the peer's.
        m_lastTaken.restart();
        scheduleRead();
    }
}

void TcpRegisterLink::gone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_queue.clear();
    m_owner->linkGone(this);
}

RegisterServer::RegisterServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_sweep(new QTimer(this))
    , m_acceptRetry(new QTimer(this))
    , m_logoutRetry(new QTimer(this))
    , m_throttle([](const QString &line) { qCWarning(lcServer).noquote() << line; })
{
    m_clock.start();
    // Many registers may start together (a shop opening): keep their connects waiting, not refused.
    m_server->setListenBacklogSize(1024);
    m_server->setMaxPendingConnections(1024);
    connect(m_server, &QTcpServer::newConnection, this, &RegisterServer::acceptPending);
    // Qt stops accepting after an error such as "no file descriptors"; try again later, not never.
    connect(m_server, &QTcpServer::acceptError, this, &RegisterServer::acceptFailed);
    m_acceptRetry->setSingleShot(true);
    connect(m_acceptRetry, &QTimer::timeout, this, [this] {
        if (m_server->isListening())
            m_server->resumeAccepting();
    });
    connect(m_sweep, &QTimer::timeout, this, &RegisterServer::sweep);
    // Every 5 s for 10 minutes: a database restart is over by then, or the operator sees it.
    m_logoutRetry->setInterval(5000);
    connect(m_logoutRetry, &QTimer::timeout, this, &RegisterServer::retryLogouts);
    setLimits(m_limits);
}

RegisterServer::~RegisterServer()
{
    // No disconnect handling at destruction: the command handling may be gone already.
    m_commands = nullptr;
    for (TcpRegisterLink *link : std::as_const(m_links))
        link->socket()->disconnect(link);
}

void RegisterServer::setLimits(const ConnectionLimits &limits)
{
    m_limits = limits;
    m_sweep->start(std::clamp(m_limits.idleTimeoutMs / 4, 10, 1000));
}

bool RegisterServer::listen(quint16 port, QString *error)
{
    if (m_server->isListening())
        return true;
    if (m_server->listen(QHostAddress::Any, port)) {
        m_acceptDelayMs = 0;
        return true;
    }
    if (error)
        *error = m_server->errorString();
    return false;
}

void RegisterServer::stopListening()
{
    m_acceptRetry->stop();
    m_server->close();
}

bool RegisterServer::isListening() const
{
    return m_server->isListening();
}

quint16 RegisterServer::serverPort() const
{
    return m_server->serverPort();
}

QList<RegisterLink *> RegisterServer::links() const
{
    QList<RegisterLink *> list;
    list.reserve(m_links.size());
    for (TcpRegisterLink *link : m_links)
        list.append(link);
    return list;
}

void RegisterServer::disconnectAll()
{
    const QList<TcpRegisterLink *> copy = m_links;
    for (TcpRegisterLink *link : copy)
        link->close();
}

bool RegisterServer::disconnectOne(const QString &address, quint16 port)
{
    for (TcpRegisterLink *link : std::as_const(m_links)) {
        if (link->address() == address && link->port() == port) {
            link->close();
            return true;
        }
    }
    return false;
}

void RegisterServer::setLogoutRetry(int intervalMs, int windowMs)
{
    m_logoutRetry->setInterval(intervalMs);
    m_logoutWindowMs = windowMs;
}

QStringList RegisterServer::pendingLogouts() const
{
    QList<std::pair<qint64, QString>> order;
    for (auto it = m_pendingLogouts.cbegin(); it != m_pendingLogouts.cend(); ++it)
        order.append({ it.value().giveUpAt, it.key() });
    std::sort(order.begin(), order.end());
    QStringList addresses;
    for (const auto &entry : order)
        addresses.append(entry.second);
    return addresses;
}

void RegisterServer::logout(const QString &address, std::function<void(std::exception_ptr)> onDone)
{
    ServerCommands *commands = m_commands;
    try {
        // Stamped as it is written, as a login is.
        commands->runDatabaseWork(QStringLiteral("logout of %1").arg(address),
            [commands, address] { commands->closeAddress(address, commands->now()); }, onDone, true);
    } catch (...) {
        onDone(std::current_exception());
    }
}

void RegisterServer::logoutFailed(const QString &address, std::exception_ptr failure)
{
    const QString why = DatabaseWorker::failureText(failure);
    // Left so, its lock rows would hold the till's book until a register came from there again.
    logThrottled(QStringLiteral("failed ") + address,
        QStringLiteral("logout of %1 failed: %2; trying again every %3 s")
            .arg(address, why)
            .arg(m_logoutRetry->interval() / 1000.0));
    if (connectionsFrom(address) > 0 || m_logoutWindowMs <= 0 || m_pendingLogouts.contains(address))
        return;
    m_pendingLogouts.insert(address, { m_clock.elapsed() + m_logoutWindowMs, false });
    if (!m_logoutRetry->isActive())
        m_logoutRetry->start();
}

void RegisterServer::retryLogouts()
{
    // Each waits its own time; those that wait longest go first.
    const QStringList addresses = pendingLogouts();
    for (const QString &address : addresses) {
        // A register back on that address: its login closes the old entries, and its
        // own last logout takes the locks.
        if (connectionsFrom(address) > 0 || !m_commands) {
            m_pendingLogouts.remove(address);
            continue;
        }
        if (m_pendingLogouts[address].trying)
            continue;
        m_pendingLogouts[address].trying = true;
        logout(address, [this, address](std::exception_ptr failure) {
            auto it = m_pendingLogouts.find(address);
            // Given way to a register back on the address meanwhile.
            if (it == m_pendingLogouts.end())
                return;
            it->trying = false;
            if (!failure) {
                m_pendingLogouts.erase(it);
                qCInfo(lcServer).noquote() << QStringLiteral("logout of %1 done on a later try").arg(address);
                if (m_commands)
                    m_commands->logChanged();
            } else if (m_clock.elapsed() >= it->giveUpAt) {
                m_pendingLogouts.erase(it);
                const QString why = DatabaseWorker::failureText(failure);
                qCWarning(lcServer).noquote()
                    << QStringLiteral("logout of %1 given up: %2; its login entries and locks stay until a register "
                                      "connects from there again or the server restarts")
                           .arg(address, why);
            }
            if (m_pendingLogouts.isEmpty())
                m_logoutRetry->stop();
        });
    }
    if (m_pendingLogouts.isEmpty())
        m_logoutRetry->stop();
}

void RegisterServer::logThrottled(const QString &key, const QString &line)
{
    if (m_throttle.log(key, line, m_clock.elapsed()))
        emit problem(line);
}

void RegisterServer::refuse(QTcpSocket *socket, const QString &address, const QString &why)
{
    logThrottled(QStringLiteral("refused ") + address,
        QStringLiteral("refused %1:%2, %3").arg(address).arg(socket->peerPort()).arg(why));
    socket->abort();
    socket->deleteLater();
    emit peerRefused(address);
}

void RegisterServer::acceptPending()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_acceptDelayMs = 0;
        const QString who = AllowedPeers::addressText(socket->peerAddress());
        if (!m_allowed.allows(socket->peerAddress())) {
            refuse(socket, who, QStringLiteral("not on the allowed register list"));
            continue;
        }
        if (m_links.size() >= m_limits.maxConnections && !makeRoomForNewcomer()) {
            refuse(socket, who, QStringLiteral("%1 connections are open already").arg(m_links.size()));
            continue;
        }
        if (m_perAddress.value(who) >= m_limits.maxPerAddress) {
            refuse(socket, who, QStringLiteral("%1 connections from that address are open already").arg(m_limits.maxPerAddress));
            continue;
        }
        auto *link = new TcpRegisterLink(socket, this);
        m_links.append(link);
        ++m_perAddress[who];
        emit connectionsChanged(activeConnections());
        // Bytes may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(link, [link] { link->readMessages(); }, Qt::QueuedConnection);
    }
}

bool RegisterServer::makeRoomForNewcomer()
{
    TcpRegisterLink *silent = nullptr;
    for (TcpRegisterLink *link : std::as_const(m_links)) {
        if (link->silentMs() >= m_limits.silentGraceMs && (!silent || link->silentMs() > silent->silentMs()))
            silent = link;
    }
    if (!silent)
        return false;
    logThrottled(QStringLiteral("closed ") + silent->address(),
        QStringLiteral("closed %1:%2: nothing received for %3 ms, and its place is wanted")
            .arg(silent->address())
            .arg(silent->port())
            .arg(silent->silentMs()));
    // At once, not queued as abort() does: the place is taken right after.
    silent->closeNow();
    return m_links.size() < m_limits.maxConnections;
}

void RegisterServer::acceptFailed()
{
    m_server->pauseAccepting();
    m_acceptDelayMs = m_acceptDelayMs == 0 ? m_limits.acceptRetryMs : std::min(m_acceptDelayMs * 2, m_limits.acceptRetryMaxMs);
    logThrottled(QStringLiteral("accept"),
        QStringLiteral("cannot accept connections (%1); trying again in %2 ms").arg(m_server->errorString()).arg(m_acceptDelayMs));
    m_acceptRetry->start(m_acceptDelayMs);
}

void RegisterServer::sweep()
{
    const QList<TcpRegisterLink *> copy = m_links;
    for (TcpRegisterLink *link : copy) {
        if (link->idleMs() > m_limits.idleTimeoutMs && !link->awaitingAnswer())
            link->abort(QStringLiteral("nothing received for %1 ms").arg(link->idleMs()));
        // One that reads a trickle keeps being served a trickle; its replies
        // must all be read now and then.
        else if (link->backlogMs() > m_limits.idleTimeoutMs)
            link->abort(QStringLiteral("its replies unread for %1 ms").arg(link->backlogMs()));
    }
    m_throttle.flush(m_clock.elapsed());
}

void RegisterServer::reportFailure(const TcpRegisterLink *link, std::exception_ptr failure, const QByteArray &frame)
{
    const QString who = QStringLiteral("%1:%2").arg(link->address()).arg(link->port());
    const QString key = QStringLiteral("dropped ") + link->address();
    try {
        std::rethrow_exception(failure);
    } catch (const wire::EWireError &e) {
        ++m_dropped;
        logThrottled(key,
            QStringLiteral("dropped a malformed message from %1: %2 (starts %3)").arg(who, e.message(), printable(frame)));
    } catch (const ERefusedLogin &e) {
        // Answered as every login is: with nothing.
        ++m_dropped;
        logThrottled(key, QStringLiteral("refused a login from %1: %2").arg(who, e.message()));
    } catch (const std::exception &e) {
        logThrottled(QStringLiteral("failed ") + link->address(),
            QStringLiteral("a message from %1 failed: %2").arg(who, QString::fromLocal8Bit(e.what())));
    }
}

void RegisterServer::handleFrame(TcpRegisterLink *link, const wire::FrameBuffer::Frame &frame)
{
    if (frame.kind == wire::FrameBuffer::Frame::Kind::Oversized) {
        ++m_dropped;
        logThrottled(QStringLiteral("dropped ") + link->address(),
            QStringLiteral("dropped an over-long message from %1:%2 (starts %3)")
                .arg(link->address())
                .arg(link->port())
                .arg(printable(frame.bytes)));
        return;
    }
    if (!m_commands)
        return;
    try {
        const QPointer<TcpRegisterLink> guard(link);
        auto answer = std::make_shared<bool>(false);
        const ServerCommands::Handling handling
            = m_commands->handleMessage(*link, frame.bytes, [this, guard, answer](std::exception_ptr failure) {
                  if (!guard)
                      return;
                  if (failure)
                      reportFailure(guard, failure);
                  guard->workEnded(*answer);
              });
        if (handling != ServerCommands::Handling::Done) {
            *answer = handling == ServerCommands::Handling::QueuedWithAnswer;
            link->workStarted(*answer);
        }
    } catch (...) {
        reportFailure(link, std::current_exception(), frame.bytes);
    }
}

void RegisterServer::linkGone(TcpRegisterLink *link)
{
    // The closing connection is still listed while the count is taken, so a
    // second connection from the same computer keeps its rows and locks.
    const QString address = link->address();
    const bool last = m_commands && m_commands->isLastConnectionFrom(address);
    m_links.removeOne(link);
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
    link->deleteLater();
    if (last) {
        logout(address, [this, address](std::exception_ptr failure) {
            if (failure)
                logoutFailed(address, failure);
            else if (m_commands)
                m_commands->logChanged();
        });
    }
    emit connectionsChanged(activeConnections());
}

} // namespace server
