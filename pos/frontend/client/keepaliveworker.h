#pragma once

#include <QByteArray>

#include <condition_variable>
#include <mutex>

class QThread;

namespace posfront {

// The register's one thread besides the window thread: it sends the
// keep-alive on one connection at its interval, whatever the window thread is
// doing, so a register that is merely busy is never taken for a dead one.
// Every message on that connection is written here, whole and under one lock,
// from either thread, so a keep-alive never lands inside another message.
// It touches nothing but the connection's descriptor, and ends before the
// socket that owns the descriptor goes.
class KeepAliveWorker
{
public:
    KeepAliveWorker() = default;
    ~KeepAliveWorker();
    KeepAliveWorker(const KeepAliveWorker &) = delete;
    KeepAliveWorker &operator=(const KeepAliveWorker &) = delete;

    // Starts sending `message` every `intervalMs` on the connected descriptor.
    void start(qintptr descriptor, const QByteArray &message, int intervalMs);
    // Stops and waits for the thread; afterwards nothing writes to the descriptor.
    void stop();
    bool running() const;

    // Writes the bytes whole on the descriptor; false when it is not running
    // or the connection refused them (the window thread sees the close).
    bool send(const QByteArray &bytes);
    // Keep-alives sent since start, for the log and for tests.
    int sent() const;

private:
    void run(QByteArray message, int intervalMs);
    bool writeAll(const QByteArray &bytes);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    qintptr m_descriptor = -1;
    bool m_stopping = false;
    int m_sent = 0;
    QThread *m_thread = nullptr;
};

} // namespace posfront
