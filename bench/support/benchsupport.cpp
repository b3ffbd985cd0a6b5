/*
 * Holds the switches and small services that benchmarks share. Pass counts, fixture sizes and the
 * engines to run on follow from environment variables, and benchmarks ask for them while they are
 * being registered, before main runs, so the variables must be set before the process starts. The
 * rest reads memory figures from /proc, collects hooks for the program's end and turns work that
 * was not done into a benchmark error.
 */
#include "bench/support/benchsupport.h"
#include "bench/support/exithooks.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

namespace benchsupport {

bool smoke()
{
    static const bool on = !qEnvironmentVariableIsEmpty("TAVOR_BENCH_SMOKE");
    return on;
}

int iterations(int n)
{
    return smoke() ? SmokePasses : n;
}

void twoPassesWhenSmoke(benchmark::internal::Benchmark *b)
{
    if (smoke())
        b->Iterations(SmokePasses);
}

int scaled(int n)
{
    // The inner minimum keeps a small n from growing: 100000 gives 1000, 1000 gives 100 and 50
    // stays 50.
    return smoke() ? qMax(qMin(n, 100), n / 100) : n;
}

void engines(benchmark::internal::Benchmark *b)
{
    b->Arg(0);
    if (!qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        b->Arg(1);
}

void enginesAndSizes(benchmark::internal::Benchmark *b, const std::vector<int64_t> &sizes)
{
    for (const int64_t engine : {0, 1}) {
        if (engine == 1 && qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
            continue;
        for (const int64_t size : sizes)
            b->Args({engine, size});
    }
}

double processStatusMiB(qint64 pid, const char *key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (pid <= 0 || !status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // What follows the key is blanks, a number and kB; 2048 kB gives 2.
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return -1;
}

double residentMiB()
{
    return processStatusMiB(QCoreApplication::applicationPid(), "VmRSS:");
}

double peakResidentMiB()
{
    return processStatusMiB(QCoreApplication::applicationPid(), "VmHWM:");
}

void resetPeakMemory()
{
    // "5" starts the high-water mark over at the present resident size.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

void atExit(std::function<void()> fn)
{
    exitHooks().push_back(std::move(fn));
}

std::vector<std::function<void()>> &exitHooks()
{
    // Built on the first call, so a static initializer can already register a hook.
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

void baseline(benchmark::State &state, const char *name)
{
    state.SetLabel(std::string("vs ") + name);
}

bool did(benchmark::State &state, bool done, const char *what)
{
    // SkipWithError does not leave the caller's loop, so the caller must break on false.
    if (!done)
        state.SkipWithError(what);
    return done;
}

} // namespace benchsupport
