#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>
#include <exception>
#include <functional>
#include <memory>

namespace server {

// Runs database work on a thread of its own, one job at a time in the order
// given, and hands each job's outcome back on the thread that gave it. The
// event loop never waits on the database: a database server that does not
// answer (every connect waits out its time-out) slows the jobs, not the
// connections' messages. A Database gives each thread its own connection, so
// the jobs may use the one the loop uses.
class DatabaseWorker : public QObject
{
    Q_OBJECT
public:
    using Work = std::function<void()>;
    // The failure of the work, null when it was done.
    using Done = std::function<void(std::exception_ptr)>;

    explicit DatabaseWorker(QObject *parent = nullptr);
    // Stops as stop() does, with ShutdownWaitMs.
    ~DatabaseWorker() override;

    // What a job does while the database server was found unreachable a moment ago:
    // try anyway (a login, lost if it fails), or fail at once with that error (work
    // that is tried again later, such as a logout).
    enum class WhileUnreachable { Try, FailAtOnce };
    // `what` names the job in the log ("logout of 10.0.0.5"); `done` runs on this
    // object's thread after `work`, unless the worker was stopped first.
    void post(const QString &what, Work work, Done done, WhileUnreachable whileUnreachable = WhileUnreachable::Try);
    // A failure handed back, as the log shows it.
    static QString failureText(const std::exception_ptr &failure);
    // Jobs given whose outcome was not handed back yet.
    int pending() const { return m_pending; }

    // For this long after a job found the database server unreachable, the next ones
    // that may fail at once do, with the same error, instead of each waiting out a
    // connect of its own.
    void setProbeIntervalMs(int ms);
    static constexpr int ProbeIntervalMs = 5000;

    // Runs this thread's events until every job's outcome is back or `ms` passed;
    // true when none is left.
    bool waitIdle(int ms);
    // Jobs still waiting at `ms` from now are dropped (and logged by name); the one
    // running then is waited for `runningJobMs` more. False when it still runs: the
    // thread is then left to end on its own, with nothing handed back.
    bool stop(int ms, int runningJobMs = RunningJobMs);
    static constexpr int ShutdownWaitMs = 10000;
    // A connect's time-out and a little more: what a job under way may still need.
    static constexpr int RunningJobMs = 7000;

signals:
    // The last pending job's outcome was handed back.
    void idle();

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    QThread *m_thread;
    QObject *m_context; // lives on m_thread
    int m_pending = 0;
    bool m_stopped = false;
};

} // namespace server
