#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace server {

// One register connection as the command handling sees it. A connection is
// found by its remote address; the port is only recorded, except when the
// operator disconnects one register, where address and port name it exactly.
class RegisterLink
{
public:
    virtual ~RegisterLink() = default;

    // Unique for the life of the process, so a stale reference finds nothing.
    virtual quint64 id() const = 0;
    virtual QString address() const = 0;
    virtual quint16 port() const = 0;
    // The message's bytes, NUL included, in one write.
    virtual void send(const QByteArray &bytes) = 0;
    // Closes the connection; its disconnect is handled later, on the event loop.
    virtual void close() = 0;
};

// The open connections of the listening socket, in the order they came.
class LinkDirectory
{
public:
    virtual ~LinkDirectory() = default;
    virtual QList<RegisterLink *> links() const = 0;
};

} // namespace server
