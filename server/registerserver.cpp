#include "server/registerserver.h"

#include "pos/frontend/wire/wirecodec.h"
#include "pos/frontend/wire/wireerror.h"
#include "pos/frontend/wire/wirelimits.h"
#include "server/servercommands.h"
#include "server/serverlog.h"

#include <QAtomicInteger>
#include <QTcpServer>
#include <QTcpSocket>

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
    , m_frames(posfront::wirelimits::RequestFrameBytes)
    , m_id(nextLinkId())
    , m_address(AllowedPeers::addressText(socket->peerAddress()))
    , m_port(socket->peerPort())
{
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &TcpRegisterLink::readMessages);
    connect(socket, &QTcpSocket::disconnected, this, &TcpRegisterLink::gone);
    // A socket error closes that connection and nothing more.
    connect(socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
        gone();
    });
}

TcpRegisterLink::~TcpRegisterLink() = default;

void TcpRegisterLink::send(const QByteArray &bytes)
{
    if (!m_gone && m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->write(bytes);
}

void TcpRegisterLink::close()
{
    if (!m_gone)
        m_socket->disconnectFromHost();
}

void TcpRegisterLink::readMessages()
{
    while (!m_gone && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->readAll();
        const QList<posfront::FrameBuffer::Frame> frames = m_frames.feed(bytes);
        for (const auto &frame : frames) {
            if (m_gone)
                return;
            m_owner->handleFrame(this, frame);
        }
    }
}

void TcpRegisterLink::gone()
{
    if (m_gone)
        return;
    m_gone = true;
    m_owner->linkGone(this);
}

RegisterServer::RegisterServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // Many registers may start together (a shop opening): keep their connects waiting, not refused.
    m_server->setListenBacklogSize(1024);
    m_server->setMaxPendingConnections(1024);
    connect(m_server, &QTcpServer::newConnection, this, &RegisterServer::acceptPending);
}

RegisterServer::~RegisterServer()
{
    // No disconnect handling at destruction: the command handling may be gone already.
    m_commands = nullptr;
    for (TcpRegisterLink *link : std::as_const(m_links))
        link->socket()->disconnect(link);
}

bool RegisterServer::listen(quint16 port, QString *error)
{
    if (m_server->isListening())
        return true;
    if (m_server->listen(QHostAddress::Any, port))
        return true;
    if (error)
        *error = m_server->errorString();
    return false;
}

void RegisterServer::stopListening()
{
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

void RegisterServer::acceptPending()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (!m_allowed.allows(socket->peerAddress())) {
            const QString who = AllowedPeers::addressText(socket->peerAddress());
            qCWarning(lcServer).noquote()
                << QStringLiteral("refused %1:%2, not on the allowed register list").arg(who).arg(socket->peerPort());
            socket->abort();
            socket->deleteLater();
            emit peerRefused(who);
            continue;
        }
        auto *link = new TcpRegisterLink(socket, this);
        m_links.append(link);
        emit connectionsChanged(activeConnections());
        // Bytes may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(link, [link] { link->readMessages(); }, Qt::QueuedConnection);
    }
}

void RegisterServer::handleFrame(TcpRegisterLink *link, const posfront::FrameBuffer::Frame &frame)
{
    const QString who = QStringLiteral("%1:%2").arg(link->address()).arg(link->port());
    if (frame.kind == posfront::FrameBuffer::Frame::Kind::Oversized) {
        const QString text = QStringLiteral("dropped an over-long message from %1 (starts %2)").arg(who, printable(frame.bytes));
        qCWarning(lcServer).noquote() << text;
        emit problem(text);
        return;
    }
    if (!m_commands)
        return;
    try {
        m_commands->handleMessage(*link, frame.bytes);
    } catch (const posfront::EWireError &e) {
        const QString text = QStringLiteral("dropped a malformed message from %1: %2 (starts %3)")
                                 .arg(who, e.message(), printable(frame.bytes));
        qCWarning(lcServer).noquote() << text;
        emit problem(text);
    } catch (const std::exception &e) {
        const QString text = QStringLiteral("a message from %1 failed: %2").arg(who, QString::fromLocal8Bit(e.what()));
        qCWarning(lcServer).noquote() << text;
        emit problem(text);
    }
}

void RegisterServer::linkGone(TcpRegisterLink *link)
{
    // The closing connection is still listed while its logout runs, so a
    // second connection from the same computer keeps its rows and locks.
    if (m_commands) {
        try {
            m_commands->RecordLogout(link->address());
        } catch (const std::exception &e) {
            const QString text = QStringLiteral("logout of %1 failed: %2").arg(link->address(), QString::fromLocal8Bit(e.what()));
            qCWarning(lcServer).noquote() << text;
            emit problem(text);
        }
    }
    m_links.removeOne(link);
    link->deleteLater();
    emit connectionsChanged(activeConnections());
}

} // namespace server
