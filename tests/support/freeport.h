#pragma once

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QTcpServer>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace testsupport {

// A TCP port free at the moment of asking and kept for this test process alone. It lies
// below the kernel's ephemeral range (32768 and up), which outgoing connections draw on;
// a lock on a file named after it, held until the process ends, keeps the other tests
// running beside this one from choosing it between the probe and the server's bind.
inline quint16 freePort()
{
    const QString locks = QDir::temp().filePath(QStringLiteral("tavor-test-ports"));
    QDir().mkpath(locks);
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const auto port = static_cast<quint16>(20000 + QRandomGenerator::global()->bounded(12000));
        const QByteArray lockPath = QFile::encodeName(QDir(locks).filePath(QString::number(port)));
        const int lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (lock < 0)
            continue;
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            ::close(lock);
            continue;
        }
        QTcpServer probe;
        if (probe.listen(QHostAddress::Any, port))
            return port; // the lock stays held
        ::close(lock);
    }
    QTcpServer probe;
    probe.listen(QHostAddress::Any, 0);
    return probe.serverPort();
}

} // namespace testsupport
