#pragma once

#include <QString>
#include <QtGlobal>

namespace server {

// The server's log in its home: every log line of the process goes to
// "Log/TSCorvantaServer.log" (owner-only) as well as to the standard error.
// When the file passes its size it becomes ".1" (".1" becomes ".2", and so on)
// and a new one starts, so the log never holds more than a few files.
class ServerLogFile
{
public:
    static constexpr qint64 DefaultMaxBytes = 1024 * 1024;
    static constexpr int DefaultKeep = 3;

    // Takes over the process's log lines until destroyed. An empty error means
    // the file is written.
    explicit ServerLogFile(const QString &home, qint64 maxBytes = DefaultMaxBytes, int keep = DefaultKeep);
    ~ServerLogFile();
    ServerLogFile(const ServerLogFile &) = delete;
    ServerLogFile &operator=(const ServerLogFile &) = delete;

    static QString fileIn(const QString &home);
    QString fileName() const;
    QString error() const;
};

} // namespace server
