#include "server/databaseworker.h"

#include "platform/db/engineerror.h"
#include "server/serverlog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMutex>
#include <QTimer>

namespace server {

// What the thread's jobs and the owner share; the jobs may outlive the owner.
struct DatabaseWorker::Shared
{
    QMutex mutex;
    // Where outcomes go; null once stopping, when the jobs log their failures themselves.
    DatabaseWorker *owner = nullptr;
    QElapsedTimer clock;
    // Jobs starting from this time on (clock ms) are dropped; -1: none.
    qint64 dropFrom = -1;
    int probeMs = DatabaseWorker::ProbeIntervalMs;
    std::exception_ptr unreachable;
    qint64 unreachableAt = 0;
};

QString DatabaseWorker::failureText(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("unknown failure");
    }
}

DatabaseWorker::DatabaseWorker(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
    , m_context(new QObject)
{
    m_shared->owner = this;
    m_shared->clock.start();
    m_thread->setObjectName(QStringLiteral("database work"));
    m_context->moveToThread(m_thread);
    m_thread->start();
}

DatabaseWorker::~DatabaseWorker()
{
    stop(ShutdownWaitMs);
}

void DatabaseWorker::setProbeIntervalMs(int ms)
{
    QMutexLocker lock(&m_shared->mutex);
    m_shared->probeMs = ms;
}

void DatabaseWorker::post(const QString &what, Work work, Done done, WhileUnreachable whileUnreachable)
{
    const bool mayFailAtOnce = whileUnreachable == WhileUnreachable::FailAtOnce;
    if (m_stopped)
        return;
    ++m_pending;
    QMetaObject::invokeMethod(
        m_context,
        [shared = m_shared, what, work = std::move(work), done = std::move(done), mayFailAtOnce]() mutable {
            std::exception_ptr failure;
            {
                QMutexLocker lock(&shared->mutex);
                if (shared->dropFrom >= 0 && shared->clock.elapsed() >= shared->dropFrom) {
                    lock.unlock();
                    qCWarning(lcServer).noquote()
                        << QStringLiteral("%1 not done: the server stopped before the database answered").arg(what);
                    return;
                }
                if (mayFailAtOnce && shared->unreachable && shared->clock.elapsed() - shared->unreachableAt < shared->probeMs)
                    failure = shared->unreachable;
            }
            if (!failure) {
                try {
                    work();
                    QMutexLocker lock(&shared->mutex);
                    shared->unreachable = nullptr;
                } catch (const platform::EDBEngineError &e) {
                    failure = std::current_exception();
                    if (e.isServerUnreachable()) {
                        QMutexLocker lock(&shared->mutex);
                        shared->unreachable = failure;
                        shared->unreachableAt = shared->clock.elapsed();
                    }
                } catch (...) {
                    failure = std::current_exception();
                }
            }
            QMutexLocker lock(&shared->mutex);
            if (!shared->owner) {
                if (failure)
                    qCWarning(lcServer).noquote() << QStringLiteral("%1 failed while the server stopped: %2").arg(what, failureText(failure));
                return;
            }
            DatabaseWorker *owner = shared->owner;
            QMetaObject::invokeMethod(
                owner,
                [owner, done = std::move(done), failure] {
                    --owner->m_pending;
                    if (done)
                        done(failure);
                    if (owner->m_pending == 0)
                        emit owner->idle();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

bool DatabaseWorker::waitIdle(int ms)
{
    if (m_pending == 0)
        return true;
    QEventLoop loop;
    connect(this, &DatabaseWorker::idle, &loop, &QEventLoop::quit);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return m_pending == 0;
}

bool DatabaseWorker::stop(int ms, int runningJobMs)
{
    if (m_stopped)
        return true;
    m_stopped = true;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->owner = nullptr;
        m_shared->dropFrom = m_shared->clock.elapsed() + ms;
    }
    // Outcomes already on their way back would reach callers that may be gone by then.
    QCoreApplication::removePostedEvents(this);
    // After the jobs already given; those past the time are dropped, each at its turn.
    QMetaObject::invokeMethod(m_context, [thread = m_thread] { thread->quit(); }, Qt::QueuedConnection);
    if (m_thread->wait(QDeadlineTimer(ms + runningJobMs))) {
        delete m_context;
        delete m_thread;
        m_context = nullptr;
        m_thread = nullptr;
        return true;
    }
    qCWarning(lcServer) << "the database work does not end; the server goes on without it";
    return false;
}

} // namespace server
