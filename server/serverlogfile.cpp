/*
 * Copies the process's Qt log lines into a file that rolls over by size. The constructor fills a
 * Sink, publishes it in g_sink and installs handler(), which formats a line, gives it to
 * Sink::write() and then passes the message to the handler installed before. The accessors read
 * that same global sink, so only one ServerLogFile may exist at a time.
 */
#include "server/serverlogfile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace server {

namespace {

struct Sink
{
    QMutex mutex;
    QString fileName;
    QString error;
    qint64 maxBytes = 0;
    int keep = 0;
    int fd = -1;
    qint64 size = 0;
    QtMessageHandler previous = nullptr;

    bool open()
    {
        // O_NOFOLLOW makes a symbolic link under this name an error; 0600 applies only when the
        // file is created.
        fd = ::open(QFile::encodeName(fileName).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        // What an earlier run left in the file counts towards the limit.
        struct stat st {};
        size = ::fstat(fd, &st) == 0 ? st.st_size : 0;
        return true;
    }

    // Goes from the oldest down because QFile::rename() does not overwrite: with keep 3, ".3" is
    // removed, ".2" becomes ".3", ".1" becomes ".2" and the full file ".1".
    void rotate()
    {
        ::close(fd);
        fd = -1;
        if (keep >= 1) {
            QFile::remove(QStringLiteral("%1.%2").arg(fileName).arg(keep));
            for (int i = keep - 1; i >= 1; --i)
                QFile::rename(QStringLiteral("%1.%2").arg(fileName).arg(i), QStringLiteral("%1.%2").arg(fileName).arg(i + 1));
            QFile::rename(fileName, fileName + QStringLiteral(".1"));
        } else {
            QFile::remove(fileName);
        }
        open();
    }

    void write(const QByteArray &line)
    {
        QMutexLocker lock(&mutex);
        if (fd < 0)
            return;
        // An empty file takes a line of any length, as rotating it would gain nothing. With
        // maxBytes 1024 and size 1000, 24 bytes still fit and 25 rotate first.
        if (size > 0 && size + line.size() > maxBytes) {
            rotate();
            if (fd < 0)
                return;
        }
        const ssize_t n = ::write(fd, line.constData(), size_t(line.size()));
        if (n > 0)
            size += n;
    }
};

Sink *g_sink = nullptr;

const char *levelName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "debug";
    case QtInfoMsg:
        return "info";
    case QtWarningMsg:
        return "warning";
    case QtCriticalMsg:
        return "critical";
    case QtFatalMsg:
        return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (Sink *sink = g_sink) {
        const QByteArray line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz ")).toUtf8()
            + levelName(type) + ' ' + (context.category ? context.category : "default") + ": " + message.toUtf8() + '\n';
        sink->write(line);
        if (sink->previous)
            sink->previous(type, context, message);
    }
}

} // namespace

ServerLogFile::ServerLogFile(const QString &home, qint64 maxBytes, int keep)
{
    auto *sink = new Sink;
    sink->fileName = fileIn(home);
    sink->maxBytes = std::max<qint64>(maxBytes, 1024);
    sink->keep = std::max(keep, 0);
    const QString folder = QFileInfo(sink->fileName).absolutePath();
    if (!QDir().mkpath(folder))
        sink->error = QStringLiteral("cannot create ") + folder;
    else
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    if (sink->error.isEmpty())
        sink->open();
    // Set before the handler goes in, so its first call finds the sink, even one whose file did
    // not open: write() then drops the line.
    g_sink = sink;
    sink->previous = qInstallMessageHandler(&handler);
}

ServerLogFile::~ServerLogFile()
{
    Sink *sink = g_sink;
    qInstallMessageHandler(sink->previous);
    {
        // Waits for a write under way; the block unlocks the mutex before the sink is deleted.
        QMutexLocker lock(&sink->mutex);
        g_sink = nullptr;
        if (sink->fd >= 0)
            ::close(sink->fd);
    }
    delete sink;
}

QString ServerLogFile::fileIn(const QString &home)
{
    return QDir(home).filePath(QStringLiteral("Log/TSCorvantaServer.log"));
}

QString ServerLogFile::fileName() const
{
    return g_sink ? g_sink->fileName : QString();
}

QString ServerLogFile::error() const
{
    return g_sink ? g_sink->error : QString();
}

} // namespace server
