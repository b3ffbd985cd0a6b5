#include "bench/support/benchsupport.h"
#include "bench/support/exithooks.h"

#include <QtGlobal>

namespace benchsupport {

bool smoke()
{
    static const bool on = !qEnvironmentVariableIsEmpty("TAVOR_BENCH_SMOKE");
    return on;
}

int iterations(int n)
{
    return smoke() ? 1 : n;
}

int scaled(int n)
{
    return smoke() ? qMax(qMin(n, 100), n / 100) : n;
}

void engines(benchmark::internal::Benchmark *b)
{
    b->Arg(0);
    if (!qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        b->Arg(1);
}

void atExit(std::function<void()> fn)
{
    exitHooks().push_back(std::move(fn));
}

std::vector<std::function<void()>> &exitHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

void baseline(benchmark::State &state, const char *name)
{
    state.SetLabel(std::string("vs ") + name);
}

} // namespace benchsupport
