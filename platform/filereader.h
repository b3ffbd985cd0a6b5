#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QString>

// Reads a whole file that another program or a user handed us. Only a regular file is read,
// and only up to a bound: a named pipe would wait for a writer that never comes, a device
// like /dev/zero would read without end.

namespace platform {

class EFileReadError : public Exception
{
public:
    enum class Kind { Missing, NotRegular, TooLarge, Unreadable };
    EFileReadError(const QString &path, Kind kind, const QString &reason);
    Kind kind() const { return m_kind; }
    // Why, without the file's name.
    const QString &reason() const { return m_reason; }

private:
    Kind m_kind;
    QString m_reason;
};

// The bytes of the regular file at `path` (symbolic links followed), at most `maxBytes`.
// Raises EFileReadError for anything else: a missing or unreadable file, a directory, a
// device, a pipe or socket, a file larger than the bound.
QByteArray readRegularFile(const QString &path, qint64 maxBytes);

} // namespace platform
