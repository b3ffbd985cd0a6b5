/*
 * Writes to one connected descriptor from two threads, the timed keep-alive thread and the caller
 * of send(), with a single mutex around each complete message. start() hands over the descriptor
 * and creates the thread; stop() withdraws it, wakes the thread and joins it.
 */
#include "pos/frontend/client/keepaliveworker.h"

#include <QThread>

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>

namespace posfront {

namespace {

// A message is a few dozen bytes; a connection that takes none of them for
// this long is as good as gone.
constexpr int kWriteWaitMs = 5000;

} // namespace

KeepAliveWorker::~KeepAliveWorker()
{
    stop();
}

void KeepAliveWorker::start(qintptr descriptor, const QByteArray &message, int intervalMs)
{
    // Joins an earlier thread first, so no old loop can pick up the new descriptor or the cleared
    // stop flag.
    stop();
    {
        std::lock_guard lock(m_mutex);
        m_descriptor = descriptor;
        m_stopping = false;
        m_sent = 0;
    }
    m_thread = QThread::create([this, message, intervalMs] { run(message, intervalMs); });
    m_thread->setObjectName(QStringLiteral("keep-alive"));
    m_thread->start(QThread::HighestPriority);
}

void KeepAliveWorker::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_descriptor = -1;
    }
    // Wakes run() out of its interval wait. The lock is already released, because the thread needs
    // it to leave and wait() would otherwise block for good.
    m_wake.notify_all();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

bool KeepAliveWorker::running() const
{
    std::lock_guard lock(m_mutex);
    return m_descriptor >= 0;
}

int KeepAliveWorker::sent() const
{
    std::lock_guard lock(m_mutex);
    return m_sent;
}

bool KeepAliveWorker::send(const QByteArray &bytes)
{
    // Waits while a keep-alive is being written, so a stalled connection can hold up the caller
    // too.
    std::lock_guard lock(m_mutex);
    return m_descriptor >= 0 && writeAll(bytes);
}

void KeepAliveWorker::run(QByteArray message, int intervalMs)
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        // The wait releases the lock, which lets send() in between keep-alives. The first message
        // goes out after one full interval, and the predicate ignores spurious wake-ups.
        if (m_wake.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return m_stopping; }))
            return;
        if (m_descriptor < 0 || !writeAll(message))
            return;
        ++m_sent;
    }
}

// Called with the lock held.
bool KeepAliveWorker::writeAll(const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        // May take only part of the bytes: if 20 of 50 are accepted, the next pass offers the
        // remaining 30. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
        // that would end the process.
        const ssize_t n = ::send(int(m_descriptor), bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p { int(m_descriptor), POLLOUT, 0 };
            // A full send buffer is waited out here. The limit applies to each stall, not to the
            // whole message, and a timeout falls through to the false below.
            const int ready = ::poll(&p, 1, kWriteWaitMs);
            if (ready > 0 || (ready < 0 && errno == EINTR))
                continue;
        }
        return false;
    }
    return true;
}

} // namespace posfront
