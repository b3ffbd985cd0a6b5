#include "bench/support/benchsupport.h"
#include "bench/support/exithooks.h"

#include "platform/ui/dialoganswerer.h"

#include <QApplication>

#include <cstdio>
#include <vector>

// Read by LeakSanitizer at start-up: the same suppressions (system libraries) as the tests.
extern "C" const char *__lsan_default_options()
{
    return "suppressions=" TAVOR_SOURCE_DIR_DEFAULT "/tests/lsan.supp";
}

namespace benchsupport {

namespace {

// Shows the runs as the chosen display reporter does, counting those that failed (and in
// the smoke run those that made fewer passes than it takes).
class ErrorCounter : public benchmark::BenchmarkReporter
{
public:
    explicit ErrorCounter(benchmark::BenchmarkReporter *shown)
        : m_shown(shown)
    {
    }
    bool ReportContext(const Context &context) override { return m_shown->ReportContext(context); }
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                ++errors;
                std::fprintf(stderr, "bench: %s failed: %s\n", run.benchmark_name().c_str(),
                             run.error_message.c_str());
            } else if (smoke() && run.run_type == Run::RT_Iteration && run.iterations < SmokePasses) {
                ++errors;
                std::fprintf(stderr,
                             "bench: %s made %lld pass(es) in the smoke run, not %d: give it "
                             "Iterations(benchsupport::iterations(n)) or Apply(benchsupport::twoPassesWhenSmoke)\n",
                             run.benchmark_name().c_str(), static_cast<long long>(run.iterations), SmokePasses);
            }
        }
        m_shown->ReportRuns(runs);
    }
    void Finalize() override { m_shown->Finalize(); }

    int errors = 0;

private:
    benchmark::BenchmarkReporter *m_shown;
};

} // namespace

} // namespace benchsupport

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fixtures create their databases from the source tree's schema.
    if (qEnvironmentVariableIsEmpty("TAVOR_SCHEMA_DIR") && qEnvironmentVariableIsEmpty("TAVOR_SOURCE_DIR"))
        qputenv("TAVOR_SOURCE_DIR", TAVOR_SOURCE_DIR_DEFAULT);
    QApplication app(argc, argv);
    // Code under measurement may tell the user how it went; nobody is there to read it.
    platform::ScriptedAnswerer answers;
    answers.setAutoConfirm(true);
    platform::DialogAnswererGuard guard(&answers);

    // A smoke run only shows that each benchmark still runs: short passes, two of each.
    std::vector<char *> args(argv, argv + argc);
    char shortPass[] = "--benchmark_min_time=0.001";
    if (benchsupport::smoke())
        args.insert(args.begin() + 1, shortPass);
    int count = int(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 2;
    benchsupport::ErrorCounter reporter(benchmark::CreateDefaultDisplayReporter());
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto &hook : benchsupport::exitHooks())
        hook();
    benchsupport::exitHooks().clear();
    return reporter.errors == 0 ? 0 : 1;
}
