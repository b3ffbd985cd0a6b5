/*
 * Brings the register on line and takes it off again: it opens a TCP socket, waits on an event
 * loop for the server's information reply and reacts to what the socket reports. Handlers and
 * waiting code meet in the posdata globals, where HandleServerInfo() leaves asServerMainDir for
 * the connecting methods to test. Outgoing text passes through the keep-alive worker, so nothing
 * can be sent before startKeepAlive(). Incoming bytes go from onReadyRead() through the frame
 * buffer to handleFrame(). Losing an established link leads to onDisconnected(), which switches to
 * the local database.
 */
#include "pos/frontend/client/serverclient.h"

#include "corelink/edition.h"
#include "corelink/globals.h"
#include "platform/devices/machinenames.h"
#include "platform/devices/systemclock.h"
#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"
#include "pos/data/connectwait.h"
#include "pos/data/forms/frmconnectwaiting.h"
#include "pos/data/posglobals.h"
#include "wire/wirecodec.h"
#include "wire/wireerror.h"
#include "wire/wirelimits.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QTcpSocket>
#include <QTimer>

namespace posfront {

Q_LOGGING_CATEGORY(lcClient, "tavor.pos.link")

namespace {

const QString kSettingsKey = QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet");
const QString kStandAlone = QStringLiteral("系统将工作在单机模式下！");

QString posCaption()
{
    return QStringLiteral("商场POS系统");
}

// Wraps closeSocket() for a wait that knows nothing of ServerClient. The guarded pointer makes the
// call do nothing if the client is destroyed while the wait's event loop runs; a null client gives
// an empty function.
std::function<void()> closerOf(ServerClient *client)
{
    if (!client)
        return {};
    QPointer<ServerClient> guard(client);
    return [guard] {
        if (guard)
            guard->closeSocket();
    };
}

} // namespace

ClientHost::~ClientHost() = default;

bool ClientHost::waitForServer(int ticks, ServerClient *client)
{
    // The outcome is read from posdata::bOnline afterwards, not from this call. Without a client
    // the tick length is 1000 ms.
    posdata::WaitForServer(ticks, closerOf(client), client ? client->waitInterval() : 1000);
    return posdata::bOnline;
}

bool WaitForServer(int ticks, ServerClient *client, int intervalMs)
{
    posdata::iWaitTicks = ticks;
    const std::function<void()> closeSocket = closerOf(client);
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(intervalMs);
    // Shared by the timer and the reply signal. It captures locals by reference, which holds
    // because both connections use the loop as context and end with it.
    auto tick = [&] {
        if (posdata::ConnectWaitTick(closeSocket) != posdata::WaitTick::Waiting) {
            timer.stop();
            loop.quit();
        }
    };
    QObject::connect(&timer, &QTimer::timeout, &loop, tick);
    // The reply settles the wait at once; the ticks only bound it.
    if (client)
        QObject::connect(client, &ServerClient::infoReceived, &loop, tick, Qt::QueuedConnection);
    timer.start();
    loop.exec();
    return posdata::bOnline;
}

bool ClientHost::askOtherServer()
{
    return platform::MessageBox(QStringLiteral("连接服务器失败,是否连接其他服务器。"), posCaption(),
               platform::MB_YESNO | platform::MB_ICONQUESTION)
        == platform::IDYES;
}

void ClientHost::showWarning(const QString &text)
{
    platform::MessageBox(text, posCaption(), platform::MB_ICONWARNING);
}

void ClientHost::showInformation(const QString &text)
{
    platform::MessageBox(text, posCaption(), platform::MB_ICONINFORMATION);
}

void ClientHost::showSocketError(const QString &text)
{
    platform::MessageBox(text, platform::applicationTitle(), platform::MB_ICONSTOP);
}

void ClientHost::showServerMessage(const QString &caption, const QString &text)
{
    platform::MessageBox(text, caption, platform::MB_OK);
}

bool ClientHost::setClock(const QDateTime &time)
{
    return platform::setSystemClock(time);
}

void ClientHost::setStatusText(const QString &) {}

ServerClient::ServerClient(ClientHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
    , m_frames(wire::wirelimits::ReplyFrameBytes)
{
    // Without a host the client makes and owns a plain ClientHost, so m_host is never null later.
    // A host passed in stays the caller's and must outlive the client.
    if (!m_host) {
        m_ownHost = std::make_unique<ClientHost>();
        m_host = m_ownHost.get();
    }
}

ServerClient::~ServerClient()
{
    // The worker writes to the socket's descriptor, so it has to end before the socket is aborted
    // and deleted.
    m_keepAlive.stop();
    if (m_socket) {
        // Otherwise abort() would report the disconnect to onDisconnected() and run the switch to
        // stand-alone on an object being destroyed.
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

void ServerClient::readServerSetting()
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kSettingsKey, true);
    posdata::asServerName = reg.ReadString(QStringLiteral("VTServer"));
    bool ok = false;
    // An empty or missing port fails the conversion just as letters do, and takes the default
    // below.
    const int port = reg.ReadString(QStringLiteral("ServerPort")).trimmed().toInt(&ok);
    if (ok) {
        posdata::iServerPort = port;
    } else {
        posdata::iServerPort = DefaultPort;
        reg.WriteString(QStringLiteral("ServerPort"), QString::number(DefaultPort));
    }
}

void ServerClient::openSocket()
{
    closeSocket();
    // Bytes of an unfinished message from the previous connection must not be joined to the first
    // ones of this connection.
    m_frames.reset();
    m_badMessageShown = false;
    auto *socket = new QTcpSocket(this);
    m_socket = socket;
    connect(socket, &QTcpSocket::connected, this, &ServerClient::onConnected);
    connect(socket, &QTcpSocket::readyRead, this, &ServerClient::onReadyRead);
    connect(socket, &QTcpSocket::errorOccurred, this, &ServerClient::onError);
    connect(socket, &QTcpSocket::disconnected, this, &ServerClient::onDisconnected);
    // Returns before the connection exists; success arrives in onConnected() and failure in
    // onError(), both of which need the event loop to run.
    socket->connectToHost(posdata::asServerName.trimmed(), quint16(posdata::iServerPort));
}

// Drops the connection silently: with the signals cut, neither onDisconnected() nor linkLost()
// follows and bOnline keeps its value. A caller that wants the register off line must see to that
// itself.
void ServerClient::closeSocket()
{
    m_keepAlive.stop();
    if (!m_socket)
        return;
    QTcpSocket *old = m_socket;
    // Cleared before the abort, so that onReadyRead(), if it is further up the call stack, sees
    // that its socket is gone.
    m_socket = nullptr;
    // The old socket's events must not touch the state of the new attempt.
    old->disconnect(this);
    old->abort();
    // Deleted later because this can run inside one of the socket's own signals, as when onError()
    // calls it.
    old->deleteLater();
}

bool ServerClient::isConnected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

QString ServerClient::localAddress() const
{
    return isConnected() ? m_socket->localAddress().toString() : QString();
}

bool ServerClient::send(const QString &text)
{
    if (!isConnected())
        return false;
    // Through the worker's lock, so its keep-alive cannot cut into the message.
    return m_keepAlive.send(wire::encodeMessage(text));
}

void ServerClient::setKeepAliveInterval(int ms)
{
    m_keepAliveMs = ms;
    // The worker takes its interval only at the start, so a running one is restarted. That also
    // sets keepAlivesSent() back to 0.
    if (isConnected() && m_keepAlive.running())
        startKeepAlive();
}

// Needs a connected m_socket, which it uses unchecked; both callers make sure of that.
void ServerClient::startKeepAlive()
{
    m_keepAlive.start(m_socket->socketDescriptor(), wire::encodeMessage(wire::keepAliveText()), m_keepAliveMs);
}

bool ServerClient::ConnectToServer()
{
    posdata::asServerMainDir.clear();
    readServerSetting();
    // A round is one choice of server and one attempt. An empty name or a "no" to another server
    // leaves off line; a "yes" brings the choice dialog up again.
    while (posdata::asServerMainDir.isEmpty()) {
        m_host->ShowSelectServer();
        if (posdata::asServerName.isEmpty()) {
            m_host->showWarning(kStandAlone);
            posdata::bOnline = false;
            return false;
        }
        // The dialog has run since the loop's test, and the check after the wait takes any
        // non-empty directory as the reply.
        posdata::asServerMainDir.clear();
        openSocket();
        m_host->waitForServer(WaitTicks, this);
        if (posdata::asServerMainDir.isEmpty()) {
            if (!m_host->askOtherServer()) {
                m_host->showInformation(kStandAlone);
                posdata::bOnline = false;
                return false;
            }
        }
    }
    return posdata::bOnline;
}

// Makes a single attempt with the stored server and shows no choice dialog. The order matters: the
// reply brings the SQL login that ConnectDatabases() needs, and the login line goes out only once
// the databases are up.
bool ServerClient::ReconnectToServer(const QString &operatorName)
{
    readServerSetting();
    if (posdata::asServerName.isEmpty()) {
        m_host->showInformation(
            QStringLiteral("无法连接网络，或者服务器的名称、端口号不正确，请重新启动系统进行连接服务器。"));
        posdata::bOnline = false;
        return false;
    }
    try {
        posdata::asServerMainDir.clear();
        openSocket();
        m_host->waitForServer(WaitTicks, this);
        if (posdata::asServerMainDir.isEmpty()) {
            posdata::bOnline = false;
            return false;
        }
        if (!m_host->ConnectDatabases() || !posdata::bOnline)
            return false;
        SendLoginMessage(operatorName);
        return true;
    } catch (...) {
        // Set before the databases are connected again, so that the host opens the local one. A
        // second failure is swallowed, and the caller just gets false.
        posdata::bOnline = false;
        try {
            m_host->ConnectDatabases();
        } catch (...) {
        }
        return false;
    }
}

void ServerClient::SendLoginMessage(const QString &operatorName)
{
    if (!corelink::IsNetWork())
        return;
    wire::TLoginInfo info;
    info.AccountID = posdata::iAccountBooksID;
    // The register's own clock, which HandleServerInfo() has by then tried to set to the server's
    // time.
    info.LoginTime = wire::wireTimeText(QDateTime::currentDateTime());
    info.AccountUser = operatorName;
    info.ComputerNoUser = platform::userName();
    info.ComputerNoName = platform::computerName();
    try {
        // The result is ignored: a login line that could not be sent does not disturb the sale.
        send(wire::loginInfoText(info));
    } catch (const wire::EWireError &e) {
        // A name GBK cannot hold: the server's login log goes without this login rather
        // than hold another name, and the cashier works on.
        qCWarning(lcClient).noquote() << "the login was not reported to the server:" << e.message();
        m_host->showWarning(e.message());
    }
}

void ServerClient::SwitchToStandAlone()
{
    if (!corelink::IsNetWork())
        return;
    // Set before the host changes databases, so code it calls already finds the register off line.
    posdata::bOnline = false;
    m_host->setStatusText(QStringLiteral("单机模式"));
    m_host->useLocalDatabase();
    // After a disconnect reported by the socket the state is already unconnected and the socket
    // object stays until the next openSocket() or closeSocket().
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        closeSocket();
}

// Changes only the mode and the databases. It neither opens nor checks a connection, so the link
// has to be up beforehand.
void ServerClient::SwitchToNetwork()
{
    posdata::bOnline = true;
    m_host->setStatusText(QStringLiteral("网络模式"));
    m_host->useServerDatabase();
}

void ServerClient::onConnected()
{
    m_lostBecause.clear();
    // Has to come before the hello: send() goes through the worker, which refuses everything until
    // it has a descriptor.
    startKeepAlive();
    send(wire::helloText());
}

void ServerClient::onReadyRead()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // Remembers which socket these frames came from. Handling one may show a box whose event
        // loop closes or replaces the connection, and the rest of the old frames must then not be
        // applied to the new one.
        QPointer<QTcpSocket> socket = m_socket;
        const QList<wire::FrameBuffer::Frame> frames = m_frames.feed(socket->readAll());
        for (const wire::FrameBuffer::Frame &frame : frames) {
            if (m_socket != socket)
                return; // replaced while a message was handled
            if (frame.kind == wire::FrameBuffer::Frame::Kind::Oversized) {
                qCWarning(lcClient) << "dropped an over-long message from the server";
                continue;
            }
            handleFrame(frame.bytes);
        }
    }
}

void ServerClient::handleFrame(const QByteArray &frame)
{
    try {
        const wire::RegisterMessage message = wire::decodeRegisterMessage(frame);
        if (message.code == wire::wirecode::ServerInfo)
            HandleServerInfo(std::get<wire::TServerIniInfo>(message.payload));
        else if (message.code == wire::wirecode::Message)
            HandleServerMessage(std::get<wire::TMessagesStr>(message.payload));
        // 3 (the users of a book) and unknown codes: nothing to do.
    } catch (const wire::EWireError &e) {
        qCWarning(lcClient).noquote() << "dropped a malformed message from the server:" << e.message();
        // Said once per connection: a peer sending garbage must not bury the cashier in boxes.
        if (!m_badMessageShown) {
            // Set before the box opens, because another bad message may arrive while it is shown.
            // openSocket() clears it for the next connection.
            m_badMessageShown = true;
            m_host->showWarning(QStringLiteral("连接服务器时产生错误"));
        }
    }
}

void ServerClient::HandleServerInfo(const wire::TServerIniInfo &info)
{
    // Leaves one tick, not none: a tick that finds 0 counts as timed out, while one that finds 1
    // still looks for the reply.
    posdata::iWaitTicks = 1;
    if (const std::optional<QDateTime> time = wire::parseServerTime(info.ServerTime)) {
        // A refusal by the system is of no concern to the register.
        m_host->setClock(*time);
    }
    posdata::asServerMainDir = info.MainDir;
    corelink::asSQLLogin = info.SQLLogin;
    corelink::asSQLPassword = info.SQLPassword;
    // Emitted last, so that receivers find the main directory and the SQL login already in place.
    emit infoReceived(info);
}

void ServerClient::HandleServerMessage(const wire::TMessagesStr &message)
{
    emit messageReceived(message);
    // With computer PC1 and user Li the caption ends in "PC1:Li".
    const QString caption = QStringLiteral("一条信息来自") + message.FromComputer + QLatin1Char(':') + message.FromUser;
    const QString text = QStringLiteral("信息：") + message.MessageText;
    // Shown after the read handler has returned, so the box's own event loop
    // never runs inside it.
    QPointer<ServerClient> self(this);
    QTimer::singleShot(0, this, [self, caption, text] {
        if (self)
            self->m_host->showServerMessage(caption, text);
    });
}

void ServerClient::onError()
{
    if (!m_socket)
        return;
    // Separates a failed attempt from a broken link, and must be read before closeSocket() drops
    // the socket. A refused connection gives false: the box appears, but there is no switch to
    // stand-alone and no linkLost().
    const bool wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
    posdata::iWaitTicks = 1;
    // A peer closing an established link is a disconnect, not a failure to reach the server.
    if (wasConnected && m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    // Kept because onDisconnected() is called below without a socket to ask for the reason.
    m_lostBecause = m_socket->errorString();
    closeSocket();
    // closeSocket() has cut the signals, so the loss of an established link is passed on by hand.
    if (wasConnected)
        onDisconnected();
    m_host->showSocketError(QStringLiteral("服务器没有启动，或者端口号不正确！"));
}

void ServerClient::onDisconnected()
{
    // Needed here because SwitchToStandAlone() skips closeSocket() for a socket that is already
    // unconnected, which would leave the worker running.
    m_keepAlive.stop();
    // A register without a screen has only its log to say it now sells off line.
    const QString why = m_socket ? m_socket->errorString() : m_lostBecause;
    qCWarning(lcClient).noquote() << QStringLiteral(
        "lost the link to the server %1:%2 (%3); selling off line until the cashier switches back on line")
                                         .arg(posdata::asServerName.trimmed())
                                         .arg(posdata::iServerPort)
                                         .arg(why.isEmpty() ? QStringLiteral("closed") : why);
    posdata::iWaitTicks = 1;
    SwitchToStandAlone();
    // Comes after the switch, so receivers see the register already off line.
    emit linkLost();
}

} // namespace posfront
