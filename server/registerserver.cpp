/*
 * Accepts register connections over TCP, cuts their bytes into messages and passes these to the
 * command handling, within limits on connections, memory and time. Each accepted socket gets a
 * link that reads only while its peer may be served; the server holds the links, counts them per
 * address and logs what it drops. When the last connection of an address goes, a logout is
 * written. Logins and logouts the database did not take are kept per address, in order, and
 * retried by timer until a deadline. Epochs per address tell an outdated logout from a current
 * one.
 */
#include "server/registerserver.h"

#include "platform/db/engineerror.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"
#include "server/addressepochs.h"
#include "server/databaseworker.h"
#include "server/servercommands.h"
#include "server/serverlog.h"

#include <QAtomicInteger>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <chrono>
#include <utility>

namespace server {

Q_LOGGING_CATEGORY(lcServer, "tavor.server")

namespace {

// Ids start at 1, which leaves 0 free to mean "nobody" where callNextLogin asks whose turn it is.
quint64 nextLinkId()
{
    static QAtomicInteger<quint64> counter { 0 };
    return ++counter;
}

// At most 32 bytes of a peer's data reach the log, with control bytes escaped: a line feed becomes
// %0A and cannot start a log line of its own.
QString printable(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.left(32).toPercentEncoding(" ;:.-_/"));
}

} // namespace

// Address and port are copied here because the socket reports them only while it is connected, and
// the logging and the logout need them after that.
TcpRegisterLink::TcpRegisterLink(QTcpSocket *socket, RegisterServer *owner)
    : QObject(owner)
    , m_owner(owner)
    , m_socket(socket)
    , m_frames(wire::wirelimits::RequestFrameBytes)
    , m_turn(new QTimer(this))
    , m_id(nextLinkId())
    , m_address(AllowedPeers::addressText(socket->peerAddress()))
    , m_port(socket->peerPort())
{
    m_lastTaken.start();
    m_backlogSince.start();
    m_connectedAt.start();
    // The socket was a child of the listening server; from here it lives and dies with its link.
    socket->setParent(this);
    m_turn->setSingleShot(true);
    connect(m_turn, &QTimer::timeout, this, [this] {
        m_delayed = false;
        // Marks the next message taken as the login that waited: delay() put it at the head of the
        // queue, and later ones are only appended.
        m_turnCame = true;
        scheduleRead();
    });
    // What the handling has not taken yet stays in the kernel, where it slows the peer down.
    socket->setReadBufferSize(owner->limits().readBufferBytes);
    connect(socket, &QTcpSocket::readyRead, this, &TcpRegisterLink::readMessages);
    connect(socket, &QTcpSocket::bytesWritten, this, &TcpRegisterLink::outputDrained);
    connect(socket, &QTcpSocket::disconnected, this, &TcpRegisterLink::gone);
    // A socket error closes that connection and nothing more.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // abort() can emit disconnected and so reach gone() before the call below; gone() does its
        // work only once, so either order is fine.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        gone();
    });
}

TcpRegisterLink::~TcpRegisterLink() = default;

// Measures from when the output buffer last stopped being empty, not from the last byte read. A
// peer that takes a few bytes now and then but never empties the buffer therefore keeps growing
// older here, and sweep() closes it.
qint64 TcpRegisterLink::backlogMs() const
{
    return m_socket->bytesToWrite() > 0 ? m_backlogSince.elapsed() : 0;
}

// The lower of two marks: above outputPauseBytes no more requests are taken from the peer, above
// outputCloseBytes send() gives the connection up.
bool TcpRegisterLink::outputBlocked() const
{
    return m_socket->bytesToWrite() > m_owner->limits().outputPauseBytes;
}

// Does nothing on a link that is closing or no longer connected, so callers need not check first.
// The mark is tested before the write, so one message may still carry the buffer past it.
void TcpRegisterLink::send(const QByteArray &bytes)
{
    if (m_gone || m_aborting || m_socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (m_socket->bytesToWrite() > m_owner->limits().outputCloseBytes) {
        abort(QStringLiteral("%1 bytes of its replies unread").arg(m_socket->bytesToWrite()));
        return;
    }
    // Only the step from empty to filled starts the backlog clock; restarting it on each send
    // would hide a peer that never catches up.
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

// Ends the link in two steps: m_aborting stops reading and sending at once, while the socket is
// closed and the link removed from the server's lists in a later event. Until then the link is
// still listed and counted.
void TcpRegisterLink::abort(const QString &why)
{
    if (m_gone || m_aborting)
        return;
    m_aborting = true;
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

// Unlike abort(), the link has left the server's lists when this returns, so it must not be called
// from a loop running over m_links itself.
void TcpRegisterLink::closeNow()
{
    if (!m_gone)
        m_socket->abort();
    gone();
}

// Queues at most one read. While it is queued, readMessages() returns at once even if readyRead
// fires, so a busy peer cannot get ahead of the other connections' events.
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

// Reading resumes only at half the pause mark, so the link does not flip between the two states on
// each write. With a mark of 1000 bytes it pauses above 1000 and goes on at 500 or less.
void TcpRegisterLink::outputDrained()
{
    if (m_paused && m_socket->bytesToWrite() <= m_owner->limits().outputPauseBytes / 2) {
        m_paused = false;
        scheduleRead();
    }
}

// Takes messages one at a time and checks before each whether it may go on. Each way out needs
// something that starts it again: the end of database work or the turn timer when held,
// outputDrained() when paused, a queued read when the turn is used up, and readyRead when there is
// nothing left.
void TcpRegisterLink::readMessages()
{
    // A turn is already queued: the others come first.
    if (m_readScheduled)
        return;
    const ConnectionLimits &limits = m_owner->limits();
    int handled = 0;
    QElapsedTimer turn;
    turn.start();
    while (!m_gone && !m_aborting) {
        if (held()) {
            // Database work ends soon, and until then the kernel slows the peer down; a
            // login's turn may be minutes away, and the peer must be seen meanwhile.
            if (m_delayed)
                keepWhileWaiting();
            return;
        }
        if (outputBlocked()) {
            m_paused = true;
            return;
        }
        // The time budget counts only after the first message, so each turn that gets this far
        // makes progress however small the budget is.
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
            // A fragment does not restart the clock, only a complete frame does; a peer that sends
            // half a message and stops still grows older.
            if (!m_queue.isEmpty())
                m_lastTaken.restart();
            continue;
        }
        const wire::FrameBuffer::Frame frame = m_queue.takeFirst();
        ++handled;
        // Read and cleared in one step, so the mark counts for this message alone and not for
        // those behind it.
        const bool turnCame = std::exchange(m_turnCame, false);
        // Handling a message can run code that ends this connection; no member may be touched
        // afterwards unless the link still exists.
        const QPointer<TcpRegisterLink> alive(this);
        const qint64 wait = m_owner->handleFrame(this, frame);
        if (!alive)
            return;
        if (wait > 0) {
            delay(frame, wait);
        } else if (turnCame) {
            // The login that waited has been handled, so its place is free and the next one from
            // the same address may be timed. If it was told to wait again, the branch above keeps
            // its place instead.
            m_inLine = false;
            m_owner->callNextLogin(m_address);
        }
    }
}

// Puts the login back at the head, so messages behind it cannot overtake it. m_delayed ends when
// the timer fires, m_inLine only when the login has been handled; between the two the link still
// holds its place in the line.
void TcpRegisterLink::delay(const wire::FrameBuffer::Frame &frame, qint64 ms)
{
    m_queue.prepend(frame);
    m_delayed = true;
    m_inLine = true;
    tryTurnIn(ms);
}

// Also called by callNextLogin() when the turn has moved. Starting the running timer again
// replaces the old wait, and a time already past counts as 0. Without a delayed login it does
// nothing.
void TcpRegisterLink::tryTurnIn(qint64 ms)
{
    if (m_delayed && !m_gone && !m_aborting)
        m_turn->start(std::chrono::milliseconds(std::max<qint64>(0, ms)));
}

// Adds a fixed cost to each queued message, so that a flood of tiny ones is not counted as almost
// nothing. With a cost of 100, ten messages of 20 bytes count as 1200, plus the bytes of an
// unfinished one.
qsizetype TcpRegisterLink::keptBytes() const
{
    qsizetype bytes = m_frames.pendingBytes();
    for (const wire::FrameBuffer::Frame &frame : m_queue)
        bytes += frame.bytes.size() + m_owner->limits().keptMessageCost;
    return bytes;
}

// Empties the socket while a login waits, answering nothing. Keep-alives are handled on the spot,
// and everything else, over-long frames included, goes to the end of the queue to be handled in
// the order it came. What is kept is bounded, since the kernel no longer slows the peer down here.
void TcpRegisterLink::keepWhileWaiting()
{
    const ConnectionLimits &limits = m_owner->limits();
    while (!m_gone && !m_aborting && m_socket->bytesAvailable() > 0) {
        const QList<wire::FrameBuffer::Frame> frames = m_frames.feed(m_socket->read(limits.readChunkBytes));
        m_heard = true;
        if (!frames.isEmpty())
            m_lastTaken.restart();
        for (const wire::FrameBuffer::Frame &frame : frames) {
            // It is there, and says nothing more: no answer whose order could change.
            if (frame.kind == wire::FrameBuffer::Frame::Kind::Message && wire::isKeepAlive(frame.bytes))
                m_owner->handleFrame(this, frame);
            else
                m_queue.append(frame);
        }
        // Checked after each chunk, so the limit can be passed by about one chunk before the link
        // is closed.
        if (const qsizetype kept = keptBytes(); kept > limits.keptWhileWaitingBytes) {
            abort(QStringLiteral("it sent %1 bytes while its login waited its turn, more than the %2 it may")
                      .arg(kept)
                      .arg(limits.keptWhileWaitingBytes));
            return;
        }
    }
}

// Leaves a trace of logins that were queued but never handled. They are decoded again here because
// the queue holds raw frames; other requests are passed over.
void TcpRegisterLink::nameDroppedLogins()
{
    QStringList names;
    for (const wire::FrameBuffer::Frame &frame : std::as_const(m_queue)) {
        if (frame.kind != wire::FrameBuffer::Frame::Kind::Message)
            continue;
        try {
            const wire::ServerRequest request = wire::decodeServerRequest(frame.bytes);
            if (const auto *login = std::get_if<wire::TLoginInfo>(&request.payload))
                names << QStringLiteral("%1, cashier %2").arg(login->ComputerNoName, login->AccountUser);
        } catch (const std::exception &) {
            // Malformed: it would not have been written either.
        }
    }
    if (names.isEmpty())
        return;
    // A flood of them is named by its first few.
    const qsizetype shown = 5;
    // Taken before the list is cut, since the message below needs the full number: 8 logins give
    // five names, "and 3 more", and a count of 8.
    const qsizetype count = names.size();
    if (count > shown) {
        names.resize(shown);
        names << QStringLiteral("and %1 more").arg(count - shown);
    }
    const QString who = QStringLiteral("%1:%2").arg(m_address).arg(m_port);
    m_owner->logThrottled(QStringLiteral("left ") + m_address,
        count == 1 ? QStringLiteral("a login from %1 not written: it left before its turn (%2)").arg(who, names.first())
                   : QStringLiteral("%1 logins from %2 not written: it left before their turn (%3)")
                         .arg(count)
                         .arg(who, names.join(QStringLiteral("; "))));
}

// Three reasons to take no further message: a login waiting for its turn, an answer still to come,
// which a later reply must not overtake, and too much database work at once. With
// databaseWorkPerPeer at 4, the fourth unfinished job holds the link.
bool TcpRegisterLink::held() const
{
    return m_delayed || m_answersAwaited > 0 || m_workUnderWay >= m_owner->limits().databaseWorkPerPeer;
}

// Must be matched by one workEnded() with the same answer value, or the link stays held, or is
// released too early.
void TcpRegisterLink::workStarted(bool answer)
{
    ++m_workUnderWay;
    if (answer)
        ++m_answersAwaited;
}

void TcpRegisterLink::workEnded(bool answer)
{
    // Taken before the counts change: only the step from held to free queues a read, and a link
    // that was not held is already reading on its own.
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

// The single way out of a link, reached from the disconnect, from a socket error, from abort() and
// from closeNow(). The flag is set first, so a second arrival returns at once and linkGone() runs
// only once per link.
void TcpRegisterLink::gone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_turn->stop();
    // Before the queue is cleared, as the names come from it.
    nameDroppedLogins();
    m_queue.clear();
    m_owner->linkGone(this);
}

RegisterServer::RegisterServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
    , m_sweep(new QTimer(this))
    , m_acceptRetry(new QTimer(this))
    , m_logoutRetry(new QTimer(this))
    , m_epochs(std::make_shared<AddressEpochs>())
    , m_throttle([](const QString &line) { qCWarning(lcServer).noquote() << line; })
{
    // Retry deadlines and log throttling are measured on this clock, so a change of the system
    // time does not move them.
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
    for (auto it = m_pendingLogouts.cbegin(); it != m_pendingLogouts.cend(); ++it) {
        for (const PendingWrite &write : it->writes)
            qCWarning(lcServer).noquote() << QStringLiteral("%1 not done: the server stopped before the database answered").arg(write.what);
    }
    // No disconnect handling at destruction: the command handling may be gone already.
    setCommands(nullptr);
    // The links are deleted as children of this object, after its own members are gone. A socket
    // closing then would still reach linkGone() if its signals were not cut here.
    for (TcpRegisterLink *link : std::as_const(m_links))
        link->socket()->disconnect(link);
}

// Both hooks capture this server, so they are taken off the old command handling before the
// pointer changes; it could otherwise call into a server it no longer belongs to.
void RegisterServer::setCommands(ServerCommands *commands)
{
    if (m_commands) {
        m_commands->loginWriter = nullptr;
        m_commands->waitingWrites = nullptr;
    }
    m_commands = commands;
    if (m_commands) {
        m_commands->loginWriter = [this](const QString &address, const wire::TLoginInfo &login, const QString &what,
                                      std::function<void()> work, const ServerCommands::Finished &done) {
            return writeLogin(address, login, what, std::move(work), done);
        };
        m_commands->waitingWrites = [this](int accountId, QList<wire::AccountUserEntry> &users) {
            layWaitingWrites(accountId, users);
        };
    }
}

void RegisterServer::setLimits(const ConnectionLimits &limits)
{
    m_limits = limits;
    // Sweeps four times per idle timeout, but no more often than every 10 ms and at least once a
    // second: a timeout of 2000 ms gives 500, one of 60000 gives 1000. Links already open keep the
    // read buffer size they were made with.
    m_sweep->start(std::clamp(m_limits.idleTimeoutMs / 4, 10, 1000));
}

bool RegisterServer::listen(quint16 port, QString *error)
{
    // An open socket keeps the port it has; the port asked for is not compared.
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

// Ends only the accepting. Open connections stay and are served on; disconnectAll() closes those.
// The retry timer is stopped as well, as it has nothing left to resume.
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
    // Closing can take a link out of m_links at once, so the loop runs over a copy.
    // disconnectOne() needs none because it returns right after its close().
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

// A window of 0 or less turns the keeping off: failed writes are then only logged. Addresses
// already waiting keep the deadline they were given.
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
    // Sorts by deadline first and by address only between equal ones, so the address whose time
    // runs out soonest leads.
    std::sort(order.begin(), order.end());
    QStringList addresses;
    for (const auto &entry : order)
        addresses.append(entry.second);
    return addresses;
}

// Finds or opens the address's queue. The deadline is set when the queue is opened, and writes
// added later share it: with a window of 600000 ms, a first failure at 5000 gives 605000 for all
// of them. Opening a queue also starts the retry timer if it rests.
RegisterServer::PendingWrites &RegisterServer::pendingFor(const QString &address)
{
    auto it = m_pendingLogouts.find(address);
    if (it == m_pendingLogouts.end()) {
        it = m_pendingLogouts.insert(address, { m_clock.elapsed() + m_logoutWindowMs, false, {} });
        if (!m_logoutRetry->isActive())
            m_logoutRetry->start();
    }
    return *it;
}

// The work asks for the address's epoch when it runs, not when it is made, so a register that came
// back in between makes the logout stand down. The check holds the shared epochs and not this
// server, so it does not depend on the server's life. Needs m_commands to be set.
RegisterServer::PendingWrite RegisterServer::logoutWrite(const QString &address, quint64 epoch) const
{
    return { false, epoch, QStringLiteral("logout of %1").arg(address),
        m_commands->logoutWork(address, [epochs = m_epochs, address, epoch] { return epochs->current(address) == epoch; }) };
}

// Works with the address and epoch alone, since linkGone() has already given the link up for
// deletion when it calls this.
void RegisterServer::logout(const QString &address, quint64 epoch, std::function<void(std::exception_ptr)> onDone)
{
    try {
        const PendingWrite write = logoutWrite(address, epoch);
        m_commands->runDatabaseWork(write.what, write.work,
            [this, address, epoch, onDone = std::move(onDone)](std::exception_ptr failure) {
                // Kept while a write of the address waits: a logout behind it still asks.
                if (!failure && !m_pendingLogouts.contains(address))
                    m_epochs->forget(address, epoch);
                onDone(failure);
            },
            true);
    } catch (...) {
        onDone(std::current_exception());
    }
}

void RegisterServer::logoutFailed(const QString &address, quint64 epoch, std::exception_ptr failure)
{
    const QString why = DatabaseWorker::failureText(failure);
    // Left so, its lock rows would hold the till's book until a register came from there again.
    logThrottled(QStringLiteral("failed ") + address,
        QStringLiteral("logout of %1 failed: %2; trying again every %3 s")
            .arg(address, why)
            .arg(m_logoutRetry->interval() / 1000.0));
    if (m_logoutWindowMs <= 0 || !m_commands)
        return;
    // A register back on the address: its login closes the old entries, and its own last
    // logout takes the locks; but a login still waiting is written first, and closed after.
    if (connectionsFrom(address) > 0 && !m_pendingLogouts.contains(address))
        return;
    // Keeps the epoch of the connection that left, not the current one; that is how a later retry
    // sees that the logout is outdated.
    pendingFor(address).writes.append(logoutWrite(address, epoch));
}

// The epoch stays 0 because it is compared only for logouts. Account and user are kept for
// layWaitingWrites(), which shows the login in user lists before the database has it.
RegisterServer::PendingWrite RegisterServer::loginWrite(
    const QString &address, const wire::TLoginInfo &login, const QString &what, std::function<void()> work)
{
    PendingWrite write { true, 0, what, std::move(work) };
    write.accountId = login.AccountID;
    write.user = { address, login.ComputerNoName, login.AccountUser };
    return write;
}

// Writes a login now, or queues it behind the address's waiting writes. When the work was handed
// over or queued, done gets no failure even if the write fails, since loginFailed() has dealt with
// it. When handing over throws, the result is false and done is not called.
bool RegisterServer::writeLogin(const QString &address, const wire::TLoginInfo &login, const QString &what,
    std::function<void()> work, const std::function<void(std::exception_ptr)> &done)
{
    // Writes of the address wait already: this one goes after them, never before its logout.
    if (m_pendingLogouts.contains(address)) {
        pendingFor(address).writes.append(loginWrite(address, login, what, std::move(work)));
        // Through the event loop, so the caller has its return value before done runs, as with a
        // write that goes to the database.
        QMetaObject::invokeMethod(this, [done] { done(nullptr); }, Qt::QueuedConnection);
        return true;
    }
    try {
        return m_commands->runDatabaseWork(what, work, [this, address, login, what, work, done](std::exception_ptr failure) {
            if (failure)
                loginFailed(address, login, what, work, failure);
            // Kept, and said so in the log: nothing more to tell.
            done(nullptr);
        });
    } catch (...) {
        loginFailed(address, login, what, work, std::current_exception());
        return false;
    }
}

void RegisterServer::loginFailed(const QString &address, const wire::TLoginInfo &login, const QString &what,
    std::function<void()> work, std::exception_ptr failure)
{
    logThrottled(QStringLiteral("failed ") + address,
        QStringLiteral("%1 failed: %2; kept, and tried again every %3 s")
            .arg(what, DatabaseWorker::failureText(failure))
            .arg(m_logoutRetry->interval() / 1000.0));
    if (m_logoutWindowMs <= 0 || !m_commands)
        return;
    // From here the address has a queue, so its next logins and its last logout line up behind
    // this write instead of overtaking it.
    PendingWrites &pending = pendingFor(address);
    pending.writes.append(loginWrite(address, login, what, std::move(work)));
    // Gone meanwhile: its logout may have been written before this login, which is closed again after it.
    if (connectionsFrom(address) == 0)
        pending.writes.append(logoutWrite(address, m_epochs->current(address)));
}

// Corrects a user list read from the database by the writes it has not received yet. Per address
// only the last write that counts matters: after a waiting login and then a current logout, the
// address is taken out and not put back.
void RegisterServer::layWaitingWrites(int accountId, QList<wire::AccountUserEntry> &users) const
{
    // A login closes the address's open entries before it adds its own, and a logout closes
    // them all: what the last write that counts leaves is what the address shows.
    const QStringList addresses = pendingLogouts();
    for (const QString &address : addresses) {
        const PendingWrite *last = nullptr;
        for (const PendingWrite &write : m_pendingLogouts.constFind(address)->writes) {
            // A logout of an older connection does nothing once a register is back there.
            if (write.login || write.epoch == m_epochs->current(address))
                last = &write;
        }
        // Only outdated logouts are waiting, so the database's own entries for the address stand.
        if (!last)
            continue;
        users.removeIf([&](const wire::AccountUserEntry &user) { return user.address == address; });
        // A waiting login to another account still removes the address from this list, since it
        // will close the entries there.
        if (last->login && last->accountId == accountId)
            users.append(last->user);
    }
}

// Forgets the address's waiting writes without doing them. The epoch is kept while a register is
// connected, because its own last logout will be compared with it.
void RegisterServer::dropPending(const QString &address)
{
    m_pendingLogouts.remove(address);
    if (connectionsFrom(address) == 0)
        m_epochs->forget(address, m_epochs->current(address));
    if (m_pendingLogouts.isEmpty())
        m_logoutRetry->stop();
}

void RegisterServer::retryLogouts()
{
    // Each waits its own time; those that wait longest go first.
    const QStringList addresses = pendingLogouts();
    for (const QString &address : addresses) {
        auto it = m_pendingLogouts.find(address);
        // A logout of a connection older than the address's last one would do nothing: a
        // register is back there, whose own last logout takes the locks.
        while (!it->writes.isEmpty() && !it->writes.first().login && it->writes.first().epoch != m_epochs->current(address))
            it->writes.removeFirst();
        // Nothing left that would have an effect, or no command handling to do the work with:
        // either way the queue is given up.
        if (it->writes.isEmpty() || !m_commands) {
            dropPending(address);
            continue;
        }
        // One attempt at a time per address; a slow database would otherwise get the same write
        // again on each tick.
        if (!it->trying)
            retryFirst(address);
    }
    if (m_pendingLogouts.isEmpty())
        m_logoutRetry->stop();
}

// Tries the oldest write of the address. Success goes straight on to the next one, so a queue
// empties in one run once the database answers; a failure leaves the queue for the next tick. The
// deadline is looked at only after a failure, so a write that succeeds late still counts.
void RegisterServer::retryFirst(const QString &address)
{
    auto it = m_pendingLogouts.find(address);
    it->trying = true;
    // A copy, because the queue may be changed or dropped while the work runs.
    const PendingWrite write = it->writes.first();
    const auto finished = [this, address](std::exception_ptr failure) {
        auto at = m_pendingLogouts.find(address);
        // The queue was dropped while the attempt ran; there is nothing left to update.
        if (at == m_pendingLogouts.end())
            return;
        at->trying = false;
        if (!failure) {
            const PendingWrite done = at->writes.takeFirst();
            qCInfo(lcServer).noquote() << QStringLiteral("%1 done on a later try").arg(done.what);
            if (m_commands)
                m_commands->logChanged();
            if (at->writes.isEmpty())
                dropPending(address);
            else if (m_commands)
                retryFirst(address);
        } else if (m_clock.elapsed() >= at->giveUpAt) {
            const QString why = DatabaseWorker::failureText(failure);
            // Counted before the queue is dropped, so the log tells how many logins are lost with
            // it.
            const qsizetype logins = std::count_if(at->writes.cbegin(), at->writes.cend(), [](const PendingWrite &w) { return w.login; });
            qCWarning(lcServer).noquote()
                << QStringLiteral("logout of %1 given up: %2; %3 logins from there not written; its login entries and "
                                  "locks stay until a register connects from there again or the server restarts")
                       .arg(address, why)
                       .arg(logins);
            dropPending(address);
        }
    };
    try {
        m_commands->runDatabaseWork(write.what, write.work, finished, true);
    } catch (...) {
        finished(std::current_exception());
    }
}

// The key holds the kind of trouble and mostly the address, so one noisy peer does not silence the
// lines about others. The problem signal follows the log: a line held back raises none.
void RegisterServer::logThrottled(const QString &key, const QString &line)
{
    if (m_throttle.log(key, line, m_clock.elapsed()))
        emit problem(line);
}

// For sockets that never got a link: nothing was counted for them, so nothing is undone here. The
// port is read before abort(), which clears it.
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
    // One signal may stand for several waiting connections, so all are taken before returning.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // A connection came through, so the next accept error starts again with the short delay.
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
        // List, id table, address count and epoch are entered together, before the link reads
        // anything. linkGone() takes the link out of the first three again; the epoch stays until
        // the address's logout is settled.
        m_links.append(link);
        m_byId.insert(link->id(), link);
        ++m_perAddress[who];
        m_epochs->opened(who);
        emit connectionsChanged(activeConnections());
        // Bytes may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(link, [link] { link->readMessages(); }, Qt::QueuedConnection);
    }
}

// Gives up the connection that has been silent longest, if its silence has reached the grace time.
// False means none has, and the newcomer is refused.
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
    // Doubles the pause up to a ceiling: starting at 100 ms with a maximum of 1000, the pauses are
    // 100, 200, 400, 800, then 1000.
    m_acceptDelayMs = m_acceptDelayMs == 0 ? m_limits.acceptRetryMs : std::min(m_acceptDelayMs * 2, m_limits.acceptRetryMaxMs);
    logThrottled(QStringLiteral("accept"),
        QStringLiteral("cannot accept connections (%1); trying again in %2 ms").arg(m_server->errorString()).arg(m_acceptDelayMs));
    m_acceptRetry->start(m_acceptDelayMs);
}

void RegisterServer::sweep()
{
    const QList<TcpRegisterLink *> copy = m_links;
    for (TcpRegisterLink *link : copy) {
        // A peer waiting for our answer has no reason to send, so its silence is not held against
        // it.
        if (link->idleMs() > m_limits.idleTimeoutMs && !link->awaitingAnswer())
            link->abort(QStringLiteral("nothing received for %1 ms").arg(link->idleMs()));
        // One that reads a trickle keeps being served a trickle; its replies
        // must all be read now and then.
        else if (link->backlogMs() > m_limits.idleTimeoutMs)
            link->abort(QStringLiteral("its replies unread for %1 ms").arg(link->backlogMs()));
    }
    // Called from here so that the throttle is flushed even when no new line arrives.
    m_throttle.flush(m_clock.elapsed());
}

// Throws the failure again to sort it by type; it must not be null. Malformed messages and refused
// logins count as dropped, other errors are only logged. Failures reported after queued work come
// without the frame.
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

// Returns how long the message must wait, or 0 when the link is finished with it, be it handled,
// queued for the database or dropped. readMessages() puts the frame back only for a value above 0,
// so a message that threw is not tried again.
qint64 RegisterServer::handleFrame(TcpRegisterLink *link, const wire::FrameBuffer::Frame &frame)
{
    if (frame.kind == wire::FrameBuffer::Frame::Kind::Oversized) {
        ++m_dropped;
        logThrottled(QStringLiteral("dropped ") + link->address(),
            QStringLiteral("dropped an over-long message from %1:%2 (starts %3)")
                .arg(link->address())
                .arg(link->port())
                .arg(printable(frame.bytes)));
        return 0;
    }
    if (!m_commands)
        return 0;
    try {
        const QPointer<TcpRegisterLink> guard(link);
        // The callback is made before it is known whether an answer will follow, so both share
        // this flag; workEnded() then gets the same value workStarted() had.
        auto answer = std::make_shared<bool>(false);
        qint64 delayMs = 0;
        const ServerCommands::Handling handling = m_commands->handleMessage(
            *link, frame.bytes,
            [this, guard, answer](std::exception_ptr failure) {
                // The register may have left while the database worked; its link and counts are
                // gone with it.
                if (!guard)
                    return;
                if (failure)
                    reportFailure(guard, failure);
                guard->workEnded(*answer);
            },
            &delayMs);
        if (handling == ServerCommands::Handling::Delayed)
            return delayMs;
        if (handling != ServerCommands::Handling::Done) {
            *answer = handling == ServerCommands::Handling::QueuedWithAnswer;
            link->workStarted(*answer);
        }
    } catch (...) {
        reportFailure(link, std::current_exception(), frame.bytes);
    }
    return 0;
}

// Finds the next login waiting from the address and sets its timer. Entries whose link is gone or
// no longer waits are taken out of the line, so each further pass has one fewer to look at.
void RegisterServer::callNextLogin(const QString &address)
{
    if (!m_commands)
        return;
    LoginRateLimit &rate = m_commands->loginRate();
    for (;;) {
        const LoginRateLimit::Turn turn = rate.nextTurn(address);
        if (turn.who == 0)
            return;
        if (TcpRegisterLink *next = m_byId.value(turn.who); next && next->waitingTurn()) {
            next->tryTurnIn(turn.inMs);
            return;
        }
        // Gone without saying so: its place goes on.
        rate.leave(address, turn.who);
    }
}

void RegisterServer::linkGone(TcpRegisterLink *link)
{
    // The closing connection is still listed while the count is taken, so a
    // second connection from the same computer keeps its rows and locks.
    const QString address = link->address();
    const bool last = m_commands && m_commands->isLastConnectionFrom(address);
    m_links.removeOne(link);
    m_byId.remove(link->id());
    // After the link has left the id table, so callNextLogin() cannot pick the one that is
    // leaving.
    if (m_commands && link->waitingTurn()) {
        m_commands->loginRate().leave(address, link->id());
        callNextLogin(address);
    }
    // Removed at zero, so the table does not grow with each address ever seen.
    if (--m_perAddress[address] <= 0)
        m_perAddress.remove(address);
    // Not deleted directly: this runs inside a call from the link itself, often from its socket's
    // signal.
    link->deleteLater();
    if (last && m_pendingLogouts.contains(address)) {
        // After the address's logins that wait, so they are closed too.
        pendingFor(address).writes.append(logoutWrite(address, m_epochs->current(address)));
    } else if (last) {
        // Fixes the epoch now. If a register connects from the address before the database gets to
        // the logout, the numbers differ and the logout leaves the new connection's entries alone.
        const quint64 epoch = m_epochs->current(address);
        logout(address, epoch, [this, address, epoch](std::exception_ptr failure) {
            if (failure)
                logoutFailed(address, epoch, failure);
            else if (m_commands)
                m_commands->logChanged();
        });
    }
    // Last, so that listeners get the count without this link.
    emit connectionsChanged(activeConnections());
}

} // namespace server
