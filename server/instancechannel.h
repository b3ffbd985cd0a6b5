#pragma once

#include "platform/filelock.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

namespace server {

// The single-instance rule and the local commands ("restore", "start", "stop",
// "maintenance"): a socket in a folder of the user's runtime directory that
// only the user can enter, claimed under a lock, so no other local user can
// take the name first or send the server a command.
class InstanceChannel : public QObject
{
    Q_OBJECT
public:
    explicit InstanceChannel(QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The private folder, created owner-only when missing; empty, with the
    // reason, when it is not a folder of this user's alone.
    static QString privateFolder(QString *error);
    static QString socketPath(QString *error);

    // Sends one command line to the running instance; false when none took it.
    static bool tell(const QString &command, QString *error = nullptr);

    enum class Claim { Listening, OtherRunning, Failed };
    // Takes the lock and listens. OtherRunning: another instance holds the lock.
    Claim claim(QString *error);

    // Once claimed: leaves this server's pid, home and port beside the lock, for a second
    // start to name. False, with the reason, when the note cannot be written.
    bool describe(const QString &home, int port, QString *error);
    // The running instance as it described itself ("pid 4711, home /srv/shop, port 9191"),
    // empty when it left no description.
    static QString runningInstance();

    static constexpr int MaxLineBytes = 256;
    static constexpr int MaxPeers = 8;

signals:
    // One command line, delivered on the event loop after the read that
    // brought it has ended, so a handler may run a box at leisure.
    void command(const QByteArray &line);

private:
    void acceptPeers();

    QLocalServer *m_server;
    std::unique_ptr<platform::FileLock> m_lock;
    int m_peers = 0;
};

} // namespace server
