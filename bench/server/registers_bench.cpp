// 1,000 registers connected to one server, each sending its keep-alive,
// while each in turn sends a hello and waits for the reply. Reports the
// hello-to-reply latency percentiles (p50, p99) in microseconds. Server and
// registers share one event loop, as every handler runs on one thread anyway.

#include "corelink/units.h"
#include "pos/frontend/wire/framebuffer.h"
#include "pos/frontend/wire/wirecodec.h"
#include "pos/frontend/wire/wirelimits.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/ui/dialoganswerer.h"
#include "server/accountbooksdb.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/registerserver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {

struct Register
{
    QTcpSocket socket;
    posfront::FrameBuffer frames { posfront::wirelimits::ReplyFrameBytes };
    int replies = 0;
};

void waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer cap(60000);
    while (!done() && !cap.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_HelloReplyWith1000Registers(benchmark::State &state)
{
    const int count = int(state.range(0));
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(count) * 2 + 256);
    setrlimit(RLIMIT_NOFILE, &limit);

    corelink::UnitScope units;
    QTemporaryDir home;
    QTemporaryDir settings;
    platform::setSettingsRoot(settings.path());
    quint16 port;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    platform::IniFile(QDir(home.path()).filePath(QStringLiteral("Sets.ini")))
        .WriteString(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), QString::number(port));
    server::SetServerDirectories(home.path());
    // No one to click: a box would mean the server could not start.
    platform::ScriptedAnswerer answerer;
    answerer.setAutoConfirm(true);
    platform::DialogAnswererGuard guard(&answerer);
    server::ServerService service;
    service.RequestServiceState(true);
    if (!service.running()) {
        const QString why = answerer.calls().isEmpty() ? QString() : answerer.calls().last().text;
        state.SkipWithError(("the server did not start: " + why.toStdString()).c_str());
        return;
    }

    std::vector<std::unique_ptr<Register>> registers;
    for (int i = 0; i < count; ++i) {
        auto r = std::make_unique<Register>();
        Register *raw = r.get();
        QObject::connect(&raw->socket, &QTcpSocket::readyRead, [raw] {
            raw->replies += int(raw->frames.feed(raw->socket.readAll()).size());
        });
        raw->socket.connectToHost(QHostAddress::LocalHost, port);
        registers.push_back(std::move(r));
        if (i % 100 == 99)
            waitFor([&] { return service.activeConnections() == i + 1; });
    }
    waitFor([&] { return service.activeConnections() == count; });

    // Every register's keep-alive, spread over the 5000 ms period.
    QTimer keepAlive;
    int next = 0;
    keepAlive.setInterval(5000 / count + 1);
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        registers[size_t(next)]->socket.write(posfront::encodeMessage(posfront::keepAliveText()));
        next = (next + 1) % count;
    });
    keepAlive.start();

    std::vector<double> latencies;
    const QByteArray hello = posfront::encodeMessage(posfront::helloText());
    for (auto _ : state) {
        for (auto &r : registers) {
            const int before = r->replies;
            QElapsedTimer t;
            t.start();
            r->socket.write(hello);
            waitFor([&] { return r->replies > before; });
            latencies.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
    }
    keepAlive.stop();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))]; };
    state.counters["connected"] = service.activeConnections();
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    registers.clear();
    service.confirmStop = [](int) { return true; };
    service.RequestServiceState(false);
}

BENCHMARK(BM_HelloReplyWith1000Registers)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The server creates its databases from the shipped schema.
    if (qEnvironmentVariableIsEmpty("TAVOR_SCHEMA_DIR") && qEnvironmentVariableIsEmpty("TAVOR_SOURCE_DIR"))
        qputenv("TAVOR_SOURCE_DIR", TAVOR_SOURCE_DIR);
    QLoggingCategory::setFilterRules(QStringLiteral("tavor.server.info=false"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
