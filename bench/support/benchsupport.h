#pragma once

// What every benchmark program shares: the main (bench/support/benchmain.cpp) runs the
// benchmarks in a headless application, with the source tree's schema found without any
// environment, and exits non-zero when a benchmark reports an error.

#include <benchmark/benchmark.h>

#include <functional>

namespace benchsupport {

// True in the smoke run ctest makes (TAVOR_BENCH_SMOKE set): one short pass that only
// shows each benchmark still runs.
bool smoke();

// A fixed iteration count, one in the smoke run:
//   BENCHMARK(BM_X)->Iterations(benchsupport::iterations(3));
int iterations(int n);

// A fixture size: n in a measured run, a hundredth of it (at least 100) in the smoke run,
// so the smoke run of a debug build with sanitizers stays short:
//   const int kRows = benchsupport::scaled(100000);
int scaled(int n);

// Arguments for a benchmark that runs on each database engine: 0 is SQLite, always;
// 1 is PostgreSQL, only when TAVOR_TEST_PG names a server.
//   BENCHMARK(BM_X)->Apply(benchsupport::engines);
void engines(benchmark::internal::Benchmark *b);

// Runs after the benchmarks, while the application and Qt's SQL layer still exist:
// fixtures holding database connections are closed here, not by static destructors.
void atExit(std::function<void()> fn);

// Names the benchmark this one is measured against, run in the same program with the
// same arguments; scripts/bench prints the ratio of the two.
void baseline(benchmark::State &state, const char *name);

} // namespace benchsupport
