#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// A TCP relay between a program and its database server on the loopback, on a thread of its
// own, that can cut the connection the way a network does: the client's side and the
// server's side are closed while the server is still working on what it was sent.

namespace testsupport {

class CutProxy
{
public:
    // Listens on a free loopback port and relays every connection to host:port.
    CutProxy(const QString &host, int port);
    ~CutProxy();
    CutProxy(const CutProxy &) = delete;
    CutProxy &operator=(const CutProxy &) = delete;

    int port() const { return m_port; }
    // Once: the first connection that sends a COMMIT after this call is cut `delayMs` after
    // the COMMIT was passed on; with `thenRefuse` the server is gone from then on (refuse).
    void cutAfterCommit(int delayMs, bool thenRefuse = false);
    // The same for the first connection that sends `marker` (a bill's code, say: a batch that
    // commits at its end sends no COMMIT of its own).
    void cutAfter(const QByteArray &marker, int delayMs, bool thenRefuse = false);
    // Once: the first connection that sends `marker` is cut as soon as the server has answered
    // what it was sent and is idle again (the batch's transaction committed); the answer is
    // kept from the client, which never learns the outcome. No time is guessed.
    void cutOnAnswerAfter(const QByteArray &marker);
    // The same, but the answer reaches the client first: the work is done and known to be, and
    // the link is gone before the client's next statement (a network that drops while idle).
    void cutOnceAnsweredAfter(const QByteArray &marker);
    // Closes every connection relayed so far at once; new ones are relayed as before.
    void dropAll();
    // Runs on the relay's thread at the moment of a cut, before the client can act on it
    // (another relay's dropAll, say). Set before the cut is armed.
    std::function<void()> onCut;
    // Whether that cut has happened.
    bool hasCut() const { return m_cut.load(); }
    // While set, a new connection is closed as soon as it is accepted (the server is gone);
    // connections already made go on.
    void refuse(bool on) { m_refuse.store(on); }
    int accepted() const { return m_accepted.load(); }

private:
    void run();

    QString m_host;
    int m_targetPort = 0;
    int m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<int> m_cutDelayMs{-1};
    std::atomic<bool> m_cutOnAnswer{false};
    std::atomic<bool> m_passAnswer{false};
    std::atomic<bool> m_dropAll{false};
    std::mutex m_markerLock;
    QByteArray m_marker = "COMMIT"; // upper case
    std::atomic<bool> m_cut{false};
    std::atomic<bool> m_refuseAfterCut{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace testsupport
