/*
 * Copies bytes between clients and a server on one thread, which polls the listening socket, a
 * wake pipe and both ends of each pair. Callers leave their requests in atomics and a locked
 * marker, and the loop in run() picks them up. Client data that holds the marker arms its pair,
 * which is then closed either at a set time or when the server's bytes end in IdleAgain. Arming
 * takes the request away, so one call cuts one connection.
 */
#include "support/cutproxy.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <algorithm>
#include <chrono>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

struct RelayPair
{
    int client = -1;
    int server = -1;
    // The COMMIT (or marker) the cut waits for has been passed on; the cut comes at cutAt.
    bool cutArmed = false;
    Clock::time_point cutAt;
    QByteArray seen; // the tail of what the client sent, so a COMMIT split over reads is found
    // Cut on the server's answer instead: what it sends is withheld, its tail kept.
    bool cutOnAnswer = false;
    bool passAnswer = false; // the answer goes to the client before the cut
    QByteArray answer;
};

// The end of a PostgreSQL server's answer when it is ready for the next query outside any
// transaction: ReadyForQuery ('Z', length 5) with the status "idle".
const QByteArray IdleAgain("Z\0\0\0\x05I", 6);

// Loops because send may take only part of the data. MSG_NOSIGNAL makes a closed peer an error
// here; without it SIGPIPE could end the test process.
bool sendAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// Leaves both descriptors at -1, so a second call does nothing and run() can tell a closed pair by
// its client.
void closePair(RelayPair &p)
{
    for (int *fd : {&p.client, &p.server}) {
        if (*fd >= 0) {
            ::shutdown(*fd, SHUT_RDWR);
            ::close(*fd);
            *fd = -1;
        }
    }
}

int connectTo(const QString &host, int port)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    if (::getaddrinfo(host.toUtf8().constData(), QByteArray::number(port).constData(), &hints, &found) != 0)
        return -1;
    int fd = -1;
    // Tries the addresses in turn until one connects. A failed one must put fd back to -1, or the
    // loop would stop with a closed descriptor.
    for (addrinfo *a = found; a && fd < 0; a = a->ai_next) {
        fd = ::socket(a->ai_family, a->ai_socktype, a->ai_protocol);
        if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    return fd;
}

} // namespace

CutProxy::CutProxy(const QString &host, int port)
    : m_host(host)
    , m_targetPort(port)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0
        || ::listen(m_listen, 16) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&addr), &len) != 0
        || ::pipe(m_wake) != 0)
        throw std::runtime_error("the proxy cannot listen");
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

CutProxy::~CutProxy()
{
    // Set before the wake-up byte, so the woken loop sees it. The join comes before the closes
    // because run() still polls these descriptors.
    m_stop.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
    m_thread.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

void CutProxy::cutAfterCommit(int delayMs, bool thenRefuse)
{
    cutAfter("COMMIT", delayMs, thenRefuse);
}

void CutProxy::cutAfter(const QByteArray &marker, int delayMs, bool thenRefuse)
{
    {
        const std::lock_guard<std::mutex> hold(m_markerLock);
        // Upper case because run() compares upper-cased data, so the match ignores case.
        m_marker = marker.toUpper();
    }
    m_refuseAfterCut.store(thenRefuse);
    // Stored last: a delay of 0 or more is what starts the search, and the marker and flags must
    // be in place by then.
    m_cutDelayMs.store(delayMs);
}

void CutProxy::cutOnAnswerAfter(const QByteArray &marker)
{
    m_passAnswer.store(false);
    m_cutOnAnswer.store(true);
    cutAfter(marker, 0, false);
}

void CutProxy::cutOnceAnsweredAfter(const QByteArray &marker)
{
    m_passAnswer.store(true);
    m_cutOnAnswer.store(true);
    cutAfter(marker, 0, false);
}

void CutProxy::dropAll()
{
    m_dropAll.store(true);
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &byte, 1);
}

void CutProxy::run()
{
    std::vector<RelayPair> pairs;
    char buffer[16384];
    while (!m_stop.load()) {
        // Pair i has its client at fds[2 + 2i] and its server right after, so pair 1 is at 4 and
        // 5.
        std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (const RelayPair &p : pairs) {
            fds.push_back({p.client, POLLIN, 0});
            fds.push_back({p.server, POLLIN, 0});
        }
        ::poll(fds.data(), fds.size(), 20);
        if (fds[1].revents & POLLIN) {
            char drained[16];
            [[maybe_unused]] const ssize_t n = ::read(m_wake[0], drained, sizeof drained);
        }
        if (m_dropAll.exchange(false)) {
            for (RelayPair &p : pairs)
                closePair(p);
            pairs.clear();
            // The results in fds belong to the pairs just closed, so poll afresh.
            continue;
        }
        // A pair accepted below has no entry in fds yet; the relay loop must stop at the pairs
        // that were polled.
        const size_t polled = pairs.size();
        if (fds[0].revents & POLLIN) {
            const int client = ::accept(m_listen, nullptr, nullptr);
            if (client >= 0) {
                ++m_accepted;
                const int server = m_refuse.load() ? -1 : connectTo(m_host, m_targetPort);
                if (server < 0) {
                    ::close(client);
                } else {
                    RelayPair p;
                    p.client = client;
                    p.server = server;
                    pairs.push_back(p);
                }
            }
        }
        for (size_t i = 0; i < polled; ++i) {
            RelayPair &p = pairs[i];
            for (int side = 0; side < 2 && p.client >= 0; ++side) {
                const pollfd &f = fds[2 + 2 * i + size_t(side)];
                if (!(f.revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const int from = side == 0 ? p.client : p.server;
                const int to = side == 0 ? p.server : p.client;
                const ssize_t n = ::recv(from, buffer, sizeof buffer, 0);
                if (side == 1 && p.cutArmed && p.cutOnAnswer && n > 0) {
                    // Keeps the last 6 bytes across reads, so an ending split as 2 and 4 bytes
                    // still matches.
                    p.answer = (p.answer + QByteArray(buffer, int(n))).right(IdleAgain.size());
                    if (p.passAnswer && !sendAll(to, buffer, n)) {
                        closePair(p);
                        break;
                    }
                    if (p.answer == IdleAgain) {
                        // Said before the close: the register sees the close, then asks.
                        if (onCut)
                            onCut();
                        m_cut.store(true);
                        closePair(p);
                    }
                    break;
                }
                if (n <= 0 || !sendAll(to, buffer, n)) {
                    closePair(p);
                    break;
                }
                if (side == 0 && !p.cutArmed && m_cutDelayMs.load() >= 0) {
                    QByteArray marker;
                    {
                        const std::lock_guard<std::mutex> hold(m_markerLock);
                        marker = m_marker;
                    }
                    // With "COM" in one read and "MIT" in the next, the kept tail makes the marker
                    // whole.
                    const QByteArray sent = p.seen + QByteArray(buffer, int(n));
                    p.seen = sent.right(std::max<qsizetype>(64, marker.size()));
                    if (sent.toUpper().contains(marker)) {
                        p.cutArmed = true;
                        p.cutOnAnswer = m_cutOnAnswer.exchange(false);
                        p.passAnswer = m_passAnswer.load();
                        // Taking the delay leaves -1, which stops the search on the other pairs.
                        // With a delay of 0 a timed cut comes in this same pass, after the marker
                        // was passed on.
                        p.cutAt = Clock::now() + std::chrono::milliseconds(m_cutDelayMs.exchange(-1));
                    }
                }
            }
            if (p.client >= 0 && p.cutArmed && !p.cutOnAnswer && Clock::now() >= p.cutAt) {
                // Refusing starts before the close, so a client that reconnects at once finds no
                // server.
                if (m_refuseAfterCut.load())
                    m_refuse.store(true);
                if (onCut)
                    onCut();
                m_cut.store(true);
                closePair(p);
            }
        }
        // Removed only after the loop, as its indices must keep matching fds.
        std::erase_if(pairs, [](const RelayPair &p) { return p.client < 0; });
    }
    for (RelayPair &p : pairs)
        closePair(p);
}

} // namespace testsupport
