#pragma once

#include "pos/frontend/wire/framebuffer.h"
#include "server/allowedpeers.h"
#include "server/registerlink.h"

#include <QList>
#include <QObject>
#include <QPointer>

class QTcpServer;
class QTcpSocket;

namespace server {

class ServerCommands;
class RegisterServer;

// One register's TCP connection: its own frame buffer, so a message split over
// reads or several messages in one read are all taken whole.
class TcpRegisterLink : public QObject, public RegisterLink
{
    Q_OBJECT
public:
    TcpRegisterLink(QTcpSocket *socket, RegisterServer *owner);
    ~TcpRegisterLink() override;

    quint64 id() const override { return m_id; }
    QString address() const override { return m_address; }
    quint16 port() const override { return m_port; }
    void send(const QByteArray &bytes) override;
    void close() override;

    QTcpSocket *socket() const { return m_socket; }
    // Takes whatever the socket holds, message by message.
    void readMessages();

private:
    void gone();

    RegisterServer *m_owner;
    QTcpSocket *m_socket;
    posfront::FrameBuffer m_frames;
    quint64 m_id;
    QString m_address;
    quint16 m_port;
    bool m_gone = false;
};

// The listening socket and its connections. Peers that are not on the allowed
// list are disconnected at once and logged; everything a connection sends is
// handed, message by message, to the command handling.
class RegisterServer : public QObject, public LinkDirectory
{
    Q_OBJECT
public:
    explicit RegisterServer(QObject *parent = nullptr);
    ~RegisterServer() override;

    void setAllowedPeers(const AllowedPeers &peers) { m_allowed = peers; }
    const AllowedPeers &allowedPeers() const { return m_allowed; }
    void setCommands(ServerCommands *commands) { m_commands = commands; }

    // Listens on every interface; false with the reason when the port is taken.
    bool listen(quint16 port, QString *error = nullptr);
    void stopListening();
    bool isListening() const;
    quint16 serverPort() const;

    QList<RegisterLink *> links() const override;
    int activeConnections() const { return int(m_links.size()); }

    // Closes every connection; each disconnect is handled as the register's own.
    void disconnectAll();
    // Closes the connection from exactly this address and port; false when there is none.
    bool disconnectOne(const QString &address, quint16 port);

signals:
    void connectionsChanged(int count);
    void peerRefused(const QString &address);
    // A message that was dropped (malformed) or a command that failed.
    void problem(const QString &text);

private:
    friend class TcpRegisterLink;
    void acceptPending();
    void handleFrame(TcpRegisterLink *link, const posfront::FrameBuffer::Frame &frame);
    void linkGone(TcpRegisterLink *link);

    QTcpServer *m_server;
    QList<TcpRegisterLink *> m_links;
    AllowedPeers m_allowed;
    ServerCommands *m_commands = nullptr;
};

} // namespace server
