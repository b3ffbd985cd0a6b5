#pragma once

// What every benchmark program shares: the main (bench/support/benchmain.cpp) runs the
// benchmarks in a headless application, with the source tree's schema found without any
// environment, and exits non-zero when a benchmark reports an error.

#include <benchmark/benchmark.h>

#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <vector>

namespace benchsupport {

// True in the smoke run ctest makes (TAVOR_BENCH_SMOKE set): two short passes that only
// show each benchmark still runs, and that a later pass does the work the first did (a pass
// that leaves what the next one meets behind shows only in the second). A benchmark that
// makes fewer passes there fails.
bool smoke();

// A fixed iteration count, two in the smoke run:
//   BENCHMARK(BM_X)->Iterations(benchsupport::iterations(3));
int iterations(int n);

// For a benchmark without a fixed count: two passes in the smoke run (the minimum time
// alone stops after one slow pass), as many as the minimum time takes otherwise:
//   BENCHMARK(BM_X)->Apply(benchsupport::engines)->Apply(benchsupport::twoPassesWhenSmoke);
void twoPassesWhenSmoke(benchmark::internal::Benchmark *b);

// Passes the smoke run takes of every benchmark.
constexpr int SmokePasses = 2;

// A fixture size: n in a measured run, a hundredth of it (at least 100) in the smoke run,
// so the smoke run of a debug build with sanitizers stays short:
//   const int kRows = benchsupport::scaled(100000);
int scaled(int n);

// Arguments for a benchmark that runs on each database engine: 0 is SQLite, always;
// 1 is PostgreSQL, only when TAVOR_TEST_PG names a server.
//   BENCHMARK(BM_X)->Apply(benchsupport::engines);
void engines(benchmark::internal::Benchmark *b);

// The same engines, each with every size: Args({engine, size}).
//   BENCHMARK(BM_X)->Apply([](auto *b) { benchsupport::enginesAndSizes(b, {benchsupport::scaled(1000)}); });
void enginesAndSizes(benchmark::internal::Benchmark *b, const std::vector<int64_t> &sizes);

// A figure of /proc/<pid>/status in MiB ("VmRSS:" now, "VmHWM:" the most ever held);
// -1 when it cannot be read (no such process).
double processStatusMiB(qint64 pid, const char *key);

// Resident memory of this process in MiB: what it holds now, and the most it held since
// the last resetPeakMemory() (or its start). Memory is reported as counters, never timed.
double residentMiB();
double peakResidentMiB();
void resetPeakMemory();

// Runs after the benchmarks, while the application and Qt's SQL layer still exist:
// fixtures holding database connections are closed here, not by static destructors.
void atExit(std::function<void()> fn);

// Whether a pass did the work the benchmark names. When not, the benchmark ends with `what`
// as its error (an error, not a figure: the program exits non-zero) and false is returned:
//   if (!benchsupport::did(state, ds.Locate(...), "the key was not found")) break;
bool did(benchmark::State &state, bool done, const char *what);

// Names the benchmark this one is measured against, run in the same program with the
// same arguments; scripts/bench prints the ratio of the two.
void baseline(benchmark::State &state, const char *name);

} // namespace benchsupport
