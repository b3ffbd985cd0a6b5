// 1,000 registers, each connected from an address of its own and sending its
// keep-alive, ask the server for its information reply one after another;
// reported are the hello-to-reply latency (p50, p99, microseconds) and the
// server's peak resident memory. The server is the real program, in a process
// of its own, so the registers never run in its event loop.
//
// Argument 0: the quiet run. Argument 1: the same while one peer floods the
// server with hellos and never reads a reply, and another sends logins 3,000
// at a time. The target: p99 within twice the quiet run's, memory held by the
// per-connection caps.
//
// BM_WaitingLogins: a thousand tills behind 50 addresses log in past their
// addresses' rate, and one in five of those that wait leaves before its turn.
// The logins written are compared with the list of tills that stayed: each of
// them once, none of those that left. Reported as ratios: the time the lines
// took to drain to what the rate alone allows, and the server's memory after to
// before.

#include "bench/support/benchsupport.h"
#include "wire/framebuffer.h"
#include "wire/wirecodec.h"
#include "wire/wirelimits.h"
#include "platform/settings/inifile.h"
#include "tests/support/freeport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

void waitFor(const std::function<bool()> &done, int capMs = 60000)
{
    QDeadlineTimer cap(capMs);
    while (!done() && !cap.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

QHostAddress registerAddress(int i)
{
    return QHostAddress(QStringLiteral("127.1.%1.%2").arg(i / 250).arg(i % 250 + 1));
}

// The server program with a home of its own.
class ServerProcess
{
public:
    // `netInfo`: more keys of Sets.ini's NetInfo.
    bool start(QString *why, const QList<std::pair<QString, QString>> &netInfo = {})
    {
        m_port = testsupport::freePort();
        platform::IniFile ini(QDir(m_home.path()).filePath(QStringLiteral("Sets.ini")));
        ini.WriteString(QStringLiteral("NetInfo"), QStringLiteral("ServerPort"), QString::number(m_port));
        ini.WriteString(QStringLiteral("NetInfo"), QStringLiteral("MultiServer"), QStringLiteral("true"));
        for (const auto &[key, value] : netInfo)
            ini.WriteString(QStringLiteral("NetInfo"), key, value);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVOR_SETTINGS_ROOT"), m_settings.path());
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("tavor.server.info=false"));
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaServer")),
            { QStringLiteral("--home"), m_home.path() });
        if (!m_process.waitForStarted()) {
            *why = m_process.errorString();
            return false;
        }
        // Up once a hello is answered.
        QDeadlineTimer cap(120000);
        while (!cap.hasExpired() && m_process.state() == QProcess::Running) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, m_port);
            if (probe.waitForConnected(500)) {
                probe.write(wire::encodeMessage(wire::helloText()));
                if (probe.waitForReadyRead(2000))
                    return true;
            }
            QThread::msleep(100);
        }
        *why = QStringLiteral("the server did not answer");
        return false;
    }

    void stop()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }

    quint16 port() const { return m_port; }
    // The computer names of every entry in the server's login log (its SQLite index database).
    QStringList loggedComputers() const
    {
        const QDir data(QDir(m_home.path()).filePath(QStringLiteral("Data")));
        const QStringList files = data.entryList({ QStringLiteral("*DataConcourse*") }, QDir::Files);
        QStringList names;
        if (files.isEmpty())
            return names;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("loginlog"));
            db.setDatabaseName(data.filePath(files.first()));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
            if (db.open()) {
                QSqlQuery q(db);
                q.exec(QStringLiteral("select ComputerNoName from Login"));
                while (q.next())
                    names << q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("loginlog"));
        return names;
    }

    // VmHWM: the most the server ever held in memory; VmRSS: what it holds now.
    double peakMiB() const { return benchsupport::processStatusMiB(m_process.processId(), "VmHWM:"); }
    double currentMiB() const { return benchsupport::processStatusMiB(m_process.processId(), "VmRSS:"); }

private:
    QTemporaryDir m_home, m_settings, m_runtime;
    quint16 m_port = 0;
    QProcess m_process;
};

int connectFrom(const char *from, quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server {};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Writes all of the bytes unless the stop comes first or the server closes the connection.
bool sendAll(int fd, const QByteArray &bytes, const std::atomic<bool> &stop, std::atomic<qint64> &counter)
{
    qsizetype at = 0;
    while (at < bytes.size() && !stop) {
        const ssize_t n = ::send(fd, bytes.constData() + at, size_t(bytes.size() - at), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            at += n;
            counter += n;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p { fd, POLLOUT, 0 };
            ::poll(&p, 1, 50);
        } else {
            return false;
        }
    }
    return at == bytes.size();
}

// A peer that keeps doing one thing until stopped, on its own thread; it
// connects again whenever the server closes it.
class BadPeer
{
public:
    // once: the bytes are sent one time, then the peer stays connected doing nothing.
    BadPeer(const char *from, quint16 port, QByteArray bytes, bool once = false)
        : m_thread([this, from, port, bytes, once] {
            while (!m_stop) {
                const int fd = connectFrom(from, port);
                if (fd < 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                while (!m_stop && (!once || m_rounds == 0) && sendAll(fd, bytes, m_stop, m_sent))
                    ++m_rounds;
                while (!m_stop && once && m_rounds > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (!m_stop)
                    ++m_closed;
                ::close(fd);
            }
        })
    {
    }
    ~BadPeer()
    {
        m_stop = true;
        m_thread.join();
    }
    qint64 sent() const { return m_sent; }
    qint64 rounds() const { return m_rounds; }
    qint64 closedByServer() const { return m_closed; }

private:
    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_sent { 0 }, m_rounds { 0 }, m_closed { 0 };
    std::thread m_thread;
};

struct Register
{
    QTcpSocket socket;
    wire::FrameBuffer frames { wire::wirelimits::ReplyFrameBytes };
    int replies = 0;
};

void BM_HelloReplyWith1000Registers(benchmark::State &state)
{
    // The smoke run only shows the benchmark still works: a few registers.
    const int count = benchsupport::smoke() ? 20 : 1000;
    const bool badPeers = state.range(0) != 0;
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(count) * 2 + 256);
    setrlimit(RLIMIT_NOFILE, &limit);

    ServerProcess server;
    QString why;
    if (!server.start(&why)) {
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
        raw->socket.bind(registerAddress(i), 0);
        raw->socket.connectToHost(QHostAddress::LocalHost, server.port());
        registers.push_back(std::move(r));
    }
    waitFor([&] {
        return std::all_of(registers.begin(), registers.end(),
            [](const auto &r) { return r->socket.state() == QAbstractSocket::ConnectedState; });
    });

    // Every register's keep-alive, spread over the 5000 ms period; by the clock,
    // so a busy loop that misses ticks still sends every one that is due.
    QTimer keepAlive;
    QElapsedTimer sinceStart;
    sinceStart.start();
    qint64 keepAlivesSent = 0;
    keepAlive.setInterval(5);
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        const qint64 due = sinceStart.elapsed() * count / 5000;
        for (; keepAlivesSent < due; ++keepAlivesSent)
            registers[size_t(keepAlivesSent % count)]->socket.write(wire::encodeMessage(wire::keepAliveText()));
    });
    keepAlive.start();

    std::unique_ptr<BadPeer> flood, logins;
    if (badPeers) {
        flood = std::make_unique<BadPeer>("127.0.9.1", server.port(), QByteArray("0;\0", 3).repeated(4096));
        QByteArray batch;
        for (int i = 0; i < 3000; ++i)
            batch += wire::encodeMessage(QStringLiteral("1;1;2024-01-02 08:00:00;cashier%1;user;POS-B;").arg(i));
        logins = std::make_unique<BadPeer>("127.0.9.2", server.port(), batch, true);
        // Let them get going before the measuring starts.
        waitFor([&] { return flood->sent() > 1024 * 1024 && logins->sent() > 0; }, 20000);
    }

    std::vector<double> latencies;
    const QByteArray hello = wire::encodeMessage(wire::helloText());
    int lost = 0;
    for (auto _ : state) {
        for (auto &r : registers) {
            const int before = r->replies;
            QElapsedTimer t;
            t.start();
            r->socket.write(hello);
            waitFor([&] { return r->replies > before; }, 10000);
            if (r->replies == before)
                ++lost;
            latencies.push_back(double(t.nsecsElapsed()) / 1000.0);
        }
    }
    keepAlive.stop();
    std::sort(latencies.begin(), latencies.end());
    auto pct = [&](double p) { return latencies[std::min(latencies.size() - 1, size_t(p * double(latencies.size())))]; };
    state.counters["p50_us"] = pct(0.50);
    state.counters["p99_us"] = pct(0.99);
    state.counters["server_peak_MiB"] = server.peakMiB();
    state.counters["unanswered"] = lost;
    // A hello without its reply is a latency never measured: no figure.
    benchsupport::did(state, lost == 0, "a register's hello went unanswered");
    if (badPeers) {
        state.counters["flood_MiB_sent"] = double(flood->sent()) / (1024.0 * 1024.0);
        state.counters["flood_closed"] = double(flood->closedByServer());
        state.counters["logins_sent"] = double(logins->rounds() * 3000);
        state.counters["server_MiB_after"] = server.currentMiB();
    }
    flood.reset();
    logins.reset();
    registers.clear();
    server.stop();
}

void BM_WaitingLogins(benchmark::State &state)
{
    constexpr int Addresses = 50;
    const int perAddress = benchsupport::smoke() ? 8 : 20;
    constexpr int AtOnce = 4;
    constexpr int IntervalS = 1;
    rlimit limit {};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(Addresses * perAddress) * 2 + 256);
    setrlimit(RLIMIT_NOFILE, &limit);

    double drainRatio = 0, memoryRatio = 0, writtenRatio = 0;
    for (auto _ : state) {
        ServerProcess server;
        QString why;
        if (!server.start(&why, { { QStringLiteral("LoginsAtOncePerAddress"), QString::number(AtOnce) },
                                    { QStringLiteral("LoginIntervalSeconds"), QString::number(IntervalS) },
                                    { QStringLiteral("MaxConnectionsPerAddress"), QString::number(perAddress + 8) } })) {
            state.SkipWithError(("the server did not start: " + why.toStdString()).c_str());
            return;
        }
        struct Till
        {
            int fd = -1;
            QString computer;
            bool leaves = false;
        };
        std::vector<Till> tills;
        bool connected = true;
        for (int a = 0; a < Addresses && connected; ++a) {
            const QByteArray from = registerAddress(a).toString().toLatin1();
            for (int j = 0; j < perAddress && connected; ++j) {
                Till till;
                till.fd = connectFrom(from.constData(), server.port());
                till.computer = QStringLiteral("T%1-%2").arg(a).arg(j);
                // Of those that wait, every third leaves (never the first): the line goes on around it.
                till.leaves = j > AtOnce && (j - AtOnce) % 3 == 0;
                connected = till.fd >= 0;
                tills.push_back(till);
            }
        }
        if (!benchsupport::did(state, connected, "a till could not connect")) {
            for (const Till &till : tills)
                ::close(till.fd);
            return;
        }
        const double memoryBefore = server.currentMiB();
        auto login = [&](const Till &till) {
            const QByteArray bytes = wire::encodeMessage(QStringLiteral("1;1;2024-01-02 08:00:00;收银;u;%1;").arg(till.computer));
            return ::send(till.fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
        };
        // The first of each address are written at once; the rest then wait in their lines.
        bool sent = true;
        for (size_t i = 0; i < tills.size(); ++i) {
            if (int(i) % perAddress < AtOnce)
                sent = login(tills[i]) && sent;
        }
        QThread::msleep(200);
        QElapsedTimer draining;
        draining.start();
        for (size_t i = 0; i < tills.size(); ++i) {
            if (int(i) % perAddress >= AtOnce)
                sent = login(tills[i]) && sent;
        }
        QStringList stayed;
        for (Till &till : tills) {
            if (till.leaves) {
                ::close(till.fd);
                till.fd = -1;
            } else {
                stayed << till.computer;
            }
        }
        // Until every till that stayed is written, keep-alives going as a register's do.
        const QByteArray keepAlive = wire::encodeMessage(wire::keepAliveText());
        QStringList written;
        QDeadlineTimer cap((perAddress * IntervalS + 60) * 1000);
        QElapsedTimer sinceKeepAlive;
        sinceKeepAlive.start();
        while (!cap.hasExpired()) {
            if (sinceKeepAlive.hasExpired(2000)) {
                sinceKeepAlive.restart();
                for (const Till &till : tills) {
                    if (till.fd >= 0)
                        ::send(till.fd, keepAlive.constData(), size_t(keepAlive.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                }
            }
            written = server.loggedComputers();
            if (written.size() >= stayed.size())
                break;
            QThread::msleep(200);
        }
        const double drainS = double(draining.elapsed()) / 1000.0;
        // Anything of a till that left would come after the last of those that stayed.
        QThread::msleep(1500);
        written = server.loggedComputers();
        memoryRatio = server.currentMiB() / memoryBefore;
        written.sort();
        stayed.sort();
        writtenRatio = double(written.size()) / double(stayed.size());
        const int waitingPerAddress = perAddress - AtOnce
            - int(std::count_if(tills.begin(), tills.begin() + perAddress, [](const Till &t) { return t.leaves; }));
        drainRatio = drainS / double(waitingPerAddress * IntervalS);
        for (const Till &till : tills)
            if (till.fd >= 0)
                ::close(till.fd);
        server.stop();
        if (!benchsupport::did(state, sent, "a login could not be sent")
            || !benchsupport::did(state, written == stayed, "the logins written are not those of the tills that stayed"))
            return;
    }
    state.counters["drain_over_rate"] = drainRatio;
    state.counters["written_over_stayed"] = writtenRatio;
    state.counters["server_memory_after_over_before"] = memoryRatio;
}

BENCHMARK(BM_WaitingLogins)->Iterations(benchsupport::iterations(2))->Unit(benchmark::kMillisecond);

BENCHMARK(BM_HelloReplyWith1000Registers)->Arg(0)->Arg(1)->Iterations(benchsupport::iterations(3))->Unit(benchmark::kMillisecond);

} // namespace
