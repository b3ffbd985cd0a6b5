#pragma once

#include "pos/frontend/client/keepaliveworker.h"
#include "wire/commandinfo.h"
#include "wire/framebuffer.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

class QTcpSocket;

namespace posfront {

class ServerClient;

// What the register's windows and data module do for the link. The default
// shows the boxes through the message-box service, sets the real clock where
// permitted and leaves the databases alone.
class ClientHost
{
public:
    virtual ~ClientHost();

    // The server choice dialog; may change posdata::asServerName and iServerPort.
    virtual void ShowSelectServer() {}
    // Waits for the information reply; the result is posdata::bOnline. The
    // default shows the register's wait window (posdata::TFrmConnectWaiting)
    // with the client's tick length; a failed tick closes the client's socket.
    virtual bool waitForServer(int ticks, ServerClient *client);
    // "连接服务器失败,是否连接其他服务器。": true for yes.
    virtual bool askOtherServer();
    virtual void showWarning(const QString &text);
    virtual void showInformation(const QString &text);
    // A socket error, shown as the application shows an error.
    virtual void showSocketError(const QString &text);
    // A text message from the server: an OK box over the application.
    virtual void showServerMessage(const QString &caption, const QString &text);
    // False when the system refused; the register carries on either way.
    virtual bool setClock(const QDateTime &time);
    // Status panel 2 of the sale window ("单机模式" / "网络模式").
    virtual void setStatusText(const QString &text);
    // Off line: close the server's databases, open the local one.
    virtual void useLocalDatabase() {}
    // On line: open the server's databases.
    virtual void useServerDatabase() {}
    // Reconnects the databases with the login just received (or, off line,
    // the local one); false when the register ends up off line.
    virtual bool ConnectDatabases() { return true; }
};

// The register's link to the account-book server: one TCP connection, its
// hello and login line, the keep-alive every 5000 ms and the server's
// replies. Everything runs on the window thread but the keep-alive, which
// the connection's own worker sends (KeepAliveWorker). A lost link is logged.
// The link's state lives in the register's globals (posdata::bOnline,
// asServerName, iServerPort, asServerMainDir, iWaitTicks; the login received
// in corelink::asSQLLogin/asSQLPassword).
class ServerClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int KeepAliveMs = 5000;
    static constexpr int WaitTicks = 50;
    static constexpr int DefaultPort = 9191;

    explicit ServerClient(ClientHost *host = nullptr, QObject *parent = nullptr);
    ~ServerClient() override;

    // "VTServer" and "ServerPort" of the register's settings key into
    // asServerName and iServerPort; a port that is no number gives 9191 and
    // writes "9191" back.
    // (The wait's tick stores them back once a server answered.)
    static void readServerSetting();

    // Start-up connection with the server choice; false when the register works off line.
    bool ConnectToServer();
    // Key function 103: true when the link and the databases are up again;
    // the login line then goes out with the cashier's name.
    bool ReconnectToServer(const QString &operatorName);
    // The code-1 line after a cashier logged in, while on line.
    void SendLoginMessage(const QString &operatorName);
    void SwitchToStandAlone();
    void SwitchToNetwork();

    // Replaces the socket and connects it to asServerName (trimmed) and iServerPort.
    void openSocket();
    void closeSocket();
    bool isConnected() const;
    // The local address of the connection (the register's holder text for locks); empty when none.
    QString localAddress() const;
    // Sends a text with its NUL; nothing when not connected.
    bool send(const QString &text);

    // Takes effect at once on an open connection.
    void setKeepAliveInterval(int ms);
    // Keep-alives the current connection's worker has sent.
    int keepAlivesSent() const { return m_keepAlive.sent(); }
    void setWaitInterval(int ms) { m_waitIntervalMs = ms; }
    int waitInterval() const { return m_waitIntervalMs; }

signals:
    void infoReceived(const wire::TServerIniInfo &info);
    void messageReceived(const wire::TMessagesStr &message);
    void linkLost();

private:
    void onConnected();
    void onReadyRead();
    void onError();
    void onDisconnected();
    void handleFrame(const QByteArray &frame);
    void HandleServerInfo(const wire::TServerIniInfo &info);
    void HandleServerMessage(const wire::TMessagesStr &message);
    void startKeepAlive();

    ClientHost *m_host;
    std::unique_ptr<ClientHost> m_ownHost;
    QPointer<QTcpSocket> m_socket;
    KeepAliveWorker m_keepAlive;
    int m_keepAliveMs = KeepAliveMs;
    QString m_lostBecause;
    wire::FrameBuffer m_frames;
    int m_waitIntervalMs = 1000;
    bool m_badMessageShown = false;
};

// The same wait without a window, on a nested event loop (socket events keep
// coming), one posdata::ConnectWaitTick per interval: for callers that have no
// screen to show it on. Returns posdata::bOnline afterwards.
bool WaitForServer(int ticks, ServerClient *client = nullptr, int intervalMs = 1000);

} // namespace posfront
