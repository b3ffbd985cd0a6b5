// Start of the register process to its sale window ready (offscreen, logged
// in as the demo cashier, the server on loopback with the demo book), and a
// key press to the sale controller's reaction, through the local key tables
// and, as the baseline, through a table held in memory.

#include "bench/support/benchsupport.h"
#include "bench/support/temporarybook.h"
#include "pos/frontend/sale/keytranslator.h"
#include "pos/frontend/sale/salecontroller.h"

#include "corelink/units.h"
#include "platform/db/database.h"
#include "platform/settings/paths.h"
#include "platform/ui/keycodes.h"
#include "tests/support/freeport.h"
#include "pos/data/posglobals.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <unistd.h>

namespace {

const QString kRoot = QStringLiteral(TAVOR_SOURCE_ROOT);

// Looks for the program beside this benchmark's own executable. Qt knows that directory only once
// an application object exists, which main makes before the benchmarks run.
QString bin(const QString &name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// The demo book in SQLite files, made with the sqlite3 shell as the demo does.
bool seed(const QString &data, const QString &db, const QString &schema)
{
    // The three scripts run as one, in this order: the tables must exist before the demo rows go
    // in, and the SQLite-only part comes last. A file that does not open adds nothing.
    QByteArray script;
    for (const QString &f : { QStringLiteral("%1/schema/%2/sqlite.sql").arg(kRoot, schema),
             QStringLiteral("%1/schema/demo/%2.sql").arg(kRoot, schema),
             QStringLiteral("%1/schema/demo/%2-sqlite.sql").arg(kRoot, schema) }) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            script += file.readAll();
    }
    QProcess shell;
    // With -bail the shell stops at the first failing statement and exits non-zero, so the exit
    // code below tells whether the whole script ran.
    shell.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), QDir(data).filePath(QStringLiteral("TS8112_1_%1.db").arg(db)) });
    shell.write(script);
    // The end of input is what lets the shell finish; left open, it would wait for more statements
    // until the time limit below.
    shell.closeWriteChannel();
    return shell.waitForFinished(60000) && shell.exitCode() == 0;
}

void writeFile(const QString &path, const QByteArray &text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

// True once something accepts a connection on the port within 200 ms; the probing connection is
// dropped on return.
bool listening(int port)
{
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    return s.waitForConnected(200);
}

// Makes a home with both databases and the settings files, starts one server on it, then times a
// new register process in each iteration. Seeding and the server's start stay outside the measured
// time, which is set by hand.
void BM_RegisterStartToSaleWindow(benchmark::State &state)
{
    QTemporaryDir home;
    const QString data = home.filePath(QStringLiteral("Data"));
    const QString settings = home.filePath(QStringLiteral("settings"));
    const QString reg = home.filePath(QStringLiteral("register"));
    for (const QString &d : { data, settings, reg })
        QDir().mkpath(d);
    if (!seed(data, QStringLiteral("DataConcourse"), QStringLiteral("dataconcourse"))
        || !seed(data, QStringLiteral("Sample1"), QStringLiteral("accountbook"))) {
        state.SkipWithError("no sqlite3 shell to make the demo book");
        return;
    }
    // A free port is picked for each run and goes to both sides: to the server through Sets.ini,
    // to the register through --server.
    const int port = testsupport::freePort();
    // One server of several: another one running on this computer (a demo, a test) is no obstacle.
    writeFile(home.filePath(QStringLiteral("Sets.ini")),
        QStringLiteral("[NetInfo]\nServerPort=%1\nMultiServer=true\n").arg(port).toUtf8());
    writeFile(QDir(settings).filePath(QStringLiteral("Servers.ini")),
        QStringLiteral("[Servers]\n127.0.0.1=sqlite:%1\n").arg(data).toUtf8());
    writeFile(QDir(reg).filePath(QStringLiteral("Set.ini")),
        QByteArrayLiteral("[set]\nComputerNoID=1\nFilialeID=1\nStoreID=1\nComputerNoCode=001\n"));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAVOR_SCHEMA_DIR"), kRoot + QStringLiteral("/schema"));
    // The register is given only this variable's name, by --password-env, so the password does not
    // stand among its arguments.
    env.insert(QStringLiteral("TAVOR_BENCH_CASHIER_PASSWORD"), QStringLiteral("1111"));
    QProcess server;
    server.setProcessEnvironment(env);
    // Passes the server's error output on to the benchmark's own, where the message below points
    // the reader.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(bin(QStringLiteral("TSCorvantaServer")), { QStringLiteral("--home"), home.path(), QStringLiteral("--settings-root"), settings });
    server.waitForStarted();
    QElapsedTimer up;
    up.start();
    // Ends when the port answers, the server exits or 30 seconds pass; the check after it catches
    // the exit.
    while (!listening(port) && server.state() == QProcess::Running && up.elapsed() < 30000)
        QThread::msleep(50);
    if (server.state() != QProcess::Running) {
        state.SkipWithError("the server ended before it listened (its lines are above)");
        return;
    }

    const QStringList args { QStringLiteral("--home"), reg, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
        QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--login"),
        QStringLiteral("001:01"), QStringLiteral("--password-env"), QStringLiteral("TAVOR_BENCH_CASHIER_PASSWORD"), QStringLiteral("--screenshot"), home.filePath(QStringLiteral("sale.png")) };
    for (auto _ : state) {
        QProcess pos;
        pos.setProcessEnvironment(env);
        // waitForReadyRead watches the current read channel only, and the line waited for comes on
        // standard error.
        pos.setReadChannel(QProcess::StandardError);
        QElapsedTimer clock;
        // Started before the process is, so launching and loading the program count too.
        clock.start();
        pos.start(bin(QStringLiteral("TavorPos")), args);
        QByteArray err;
        while (!err.contains("sale window ready") && pos.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
            pos.waitForReadyRead(50);
            // Gathered rather than checked piece by piece, as the awaited text may arrive split
            // over two reads.
            err += pos.readAllStandardError();
        }
        // Read before waiting for the register to exit, so its shutdown is not counted.
        // 1,500,000,000 ns give 1.5 s, shown as 1500 ms.
        const double seconds = clock.nsecsElapsed() / 1e9;
        pos.waitForFinished(30000);
        if (!err.contains("sale window ready")) {
            // The register's own error output serves as the message, whether it exited early or
            // ran out of time.
            state.SkipWithError(err.constData());
            break;
        }
        state.SetIterationTime(seconds);
    }
    // The server is given up to 10 seconds to end while its home still exists; the temporary
    // directory, declared first, is removed last.
    server.terminate();
    server.waitForFinished(10000);
}
// Each repetition calls the function anew, with its own home, demo book and server. UseManualTime
// makes the reported time the one set in the loop.
BENCHMARK(BM_RegisterStartToSaleWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(benchsupport::iterations(10))->Repetitions(benchsupport::smoke() ? 1 : 3)->ReportAggregatesOnly(true);

// The controller needs a host; this one does nothing, so the measurement holds the controller's
// work alone.
class QuietHost : public posfront::SaleHost
{
public:
    void runElsewhere(int) override {}
};

// F12 (amount display, no bill in progress: nothing to show) through the key tables.
void keyPresses(benchmark::State &state, posfront::KeyTable &table)
{
    QuietHost host;
    posfront::SaleController controller(host, table);
    for (auto _ : state) {
        QString text;
        // A key the table does not know is passed on to the edit: no reaction measured.
        if (!controller.keyDown(platform::VK_F12, text)) {
            state.SkipWithError("F12 reached no function through the key table");
            break;
        }
    }
}

void BM_KeyPressToController(benchmark::State &state)
{
    corelink::UnitScope units;
    // Not used by name below: the key table finds this database by the alias alone, so it must be
    // made before the table and outlive it.
    const benchsupport::TemporaryBook local(platform::Engine::SQLite, QStringLiteral("TavorPos"), QStringLiteral("tavorpos"),
        posdata::dbLocalAlias());
    posfront::LocalKeyTable table(posdata::dbLocalAlias());
    keyPresses(state, table);
}
BENCHMARK(BM_KeyPressToController)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);

// Answers for F12 without any database, so the difference from the benchmark above is the cost of
// looking the key up in the local tables.
class MemoryKeys : public posfront::KeyTable
{
public:
    std::optional<int> functionForKey(int vk) override { return vk == platform::VK_F12 ? std::optional<int>(21) : std::nullopt; }
};

void BM_KeyPressToController_TableInMemory(benchmark::State &state)
{
    MemoryKeys table;
    keyPresses(state, table);
}
BENCHMARK(BM_KeyPressToController_TableInMemory)->Unit(benchmark::kMicrosecond)->Apply(benchsupport::twoPassesWhenSmoke);

} // namespace

int main(int argc, char **argv)
{
    // Qt chooses its platform plugin when the application object is made, so this must come before
    // it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A schema directory already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("TAVOR_SCHEMA_DIR"))
        qputenv("TAVOR_SCHEMA_DIR", QStringLiteral("%1/schema").arg(kRoot).toUtf8());
    QApplication app(argc, argv);
    // Settings go to a directory that lasts until main returns, keeping the run apart from the
    // settings of this computer's user.
    QTemporaryDir settings;
    platform::setSettingsRoot(settings.path());
    // QApplication has already taken its own options out of argc and argv; the benchmark library
    // reads what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
