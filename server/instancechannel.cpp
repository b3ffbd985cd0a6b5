/*
 * Lets a second server process find the first and hand it commands through a local socket. Lock,
 * socket and description file all sit in the folder that privateFolder checks anew on each call.
 * The serving process calls claim first, then describe, and keeps the object alive because m_lock
 * belongs to it. Another process uses the static tell and runningInstance, which need no object.
 * Received lines travel from acceptPeers through a queued call to the command signal.
 */
#include "server/instancechannel.h"

#include "server/serverlog.h"

#include "platform/filereader.h"
#include "platform/filewriter.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

// Reads errno, so call it straight after the failed system call, before another call can overwrite
// the value.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString descriptionPath(QString *error)
{
    const QString folder = InstanceChannel::privateFolder(error);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("TSCorvantaServer.running"));
}

} // namespace

InstanceChannel::InstanceChannel(QObject *parent)
    : QObject(parent)
    , m_server(new QLocalServer(this))
{
    // The access option takes effect when listen creates the socket, so it is set here, before
    // claim can run.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::acceptPeers);
}

InstanceChannel::~InstanceChannel()
{
    // Closed here, while m_lock still exists. Left to QObject, m_server would be deleted only
    // after the lock had gone, and could then remove a socket file that the next instance had just
    // created.
    m_server->close();
}

QString InstanceChannel::privateFolder(QString *error)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        *error = QStringLiteral("no runtime directory of this user (XDG_RUNTIME_DIR)");
        return {};
    }
    const QString folder = QDir(runtime).filePath(QStringLiteral("Vantrel"));
    const QByteArray path = QFile::encodeName(folder);
    // An existing folder is no failure here; the checks below decide whether it can be used.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("cannot create %1: %2").arg(folder, systemError());
        return {};
    }
    struct stat st {};
    // lstat does not follow a symbolic link, so a link placed under this name fails the directory
    // test below, even if it points to a folder the user owns.
    if (::lstat(path.constData(), &st) != 0) {
        *error = QStringLiteral("cannot read %1: %2").arg(folder, systemError());
        return {};
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *error = QStringLiteral("%1 is not a folder of this user's own").arg(folder);
        return {};
    }
    // Any group or other bit triggers the chmod: 0755 & 077 leaves 055, so the mode becomes 0700,
    // while 0700 & 077 is 0 and is left alone.
    if ((st.st_mode & 077) != 0 && ::chmod(path.constData(), 0700) != 0) {
        *error = QStringLiteral("cannot make %1 private: %2").arg(folder, systemError());
        return {};
    }
    return folder;
}

QString InstanceChannel::socketPath(QString *error)
{
    const QString folder = privateFolder(error);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("TSCorvantaServer.socket"));
}

// Blocks for up to two seconds to connect and two more to write. True means the line was written
// to the socket; no answer is read, so it does not tell whether the command was carried out.
bool InstanceChannel::tell(const QString &command, QString *error)
{
    QString why;
    const QString path = socketPath(&why);
    if (!path.isEmpty()) {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(2000)) {
            socket.write(command.toUtf8() + '\n');
            const bool written = socket.waitForBytesWritten(2000);
            socket.disconnectFromServer();
            if (written)
                return true;
        }
        why = socket.errorString();
    }
    if (error)
        *error = why;
    return false;
}

// Unlike in tell, error must not be null. OtherRunning comes back without a reason in it.
InstanceChannel::Claim InstanceChannel::claim(QString *error)
{
    const QString folder = privateFolder(error);
    if (folder.isEmpty())
        return Claim::Failed;
    if (!m_lock)
        m_lock = std::make_unique<platform::FileLock>(QDir(folder).filePath(QStringLiteral("TSCorvantaServer.lock")));
    // The lock, not the socket file, says who runs: it goes with the process,
    // so a crashed server leaves nothing that holds the next one back.
    QString why;
    switch (m_lock->tryLock(&why)) {
    case platform::FileLock::Result::Taken:
        break;
    case platform::FileLock::Result::HeldElsewhere:
        return Claim::OtherRunning;
    case platform::FileLock::Result::Failed:
        *error = QStringLiteral("cannot take the instance lock: %1").arg(why);
        return Claim::Failed;
    }
    const QString path = QDir(folder).filePath(QStringLiteral("TSCorvantaServer.socket"));
    // A socket file left by a crash would make listen fail. Removing it is right only after the
    // lock is taken: earlier, it could cut off a server that is still listening.
    QLocalServer::removeServer(path);
    if (!m_server->listen(path)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server->errorString());
        return Claim::Failed;
    }
    return Claim::Listening;
}

bool InstanceChannel::describe(const QString &home, int port, QString *error)
{
    const QString path = descriptionPath(error);
    if (path.isEmpty())
        return false;
    try {
        // Three lines in the order runningInstance reads them, for example "4711", "/srv/shop" and
        // "9191".
        platform::writeFile(path, QByteArray::number(::getpid()) + '\n' + home.toUtf8() + '\n' + QByteArray::number(port) + '\n');
    } catch (const platform::EFileWriteError &e) {
        *error = e.message();
        return false;
    }
    return true;
}

// Does not check that the process named still runs, so ask only after claim has returned
// OtherRunning.
QString InstanceChannel::runningInstance()
{
    QString why;
    const QString path = descriptionPath(&why);
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    try {
        bytes = platform::readRegularFile(path, 4096);
    } catch (const platform::Exception &) {
        return {};
    }
    const QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() < 3)
        return {};
    return QStringLiteral("pid %1, home %2, port %3")
        .arg(QString::fromUtf8(lines.at(0)), QString::fromUtf8(lines.at(1)), QString::fromUtf8(lines.at(2)));
}

void InstanceChannel::acceptPeers()
{
    while (QLocalSocket *peer = m_server->nextPendingConnection()) {
        // Refused before the disconnected handler is attached, so aborting this peer does not
        // lower m_peers, which never counted it.
        if (m_peers >= MaxPeers) {
            peer->abort();
            peer->deleteLater();
            continue;
        }
        ++m_peers;
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            --m_peers;
            peer->deleteLater();
        });
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            // An unfinished line stays in the socket's buffer until a later readyRead completes
            // it.
            while (peer->canReadLine()) {
                // One byte more than the limit leaves room for the newline. Trimming matters
                // because the receiver compares whole words such as "restore".
                const QByteArray line = peer->readLine(MaxLineBytes + 1).trimmed();
                // Not from inside the read: the handler may run a box, and the
                // peer may be gone by the time it returns.
                QMetaObject::invokeMethod(this, [this, line] { emit command(line); }, Qt::QueuedConnection);
            }
            // What is left after the loop holds no newline, so more than 256 bytes can only be an
            // overlong line. The abort leads to the disconnected handler, which lowers the count
            // and deletes the peer.
            if (peer->bytesAvailable() > MaxLineBytes) {
                qCWarning(lcServer) << "a local peer sent a line that is too long; closed";
                peer->abort();
            }
        });
    }
}

} // namespace server
