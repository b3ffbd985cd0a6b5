/*
 * Runs blocking work on a second thread while a local event loop keeps the GUI thread alive.
 */
#include "platform/ui/runaside.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <memory>

namespace platform {

void runAside(const std::function<void()> &work)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread()) {
        work();
        return;
    }
    QEventLoop loop;
    std::unique_ptr<QThread> thread(QThread::create(work));
    // Queued, so the quit from work that ends before exec() starts waits in the queue instead of
    // being lost.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    thread->start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    thread->wait();
}

} // namespace platform
