// Registers that do not behave, on a loopback port: one that sends without
// reading, registers that never read a broadcast, too many or idle
// connections, a failing accept. The well-behaved register is still answered
// and what the server holds for the others stays within their caps.

#include "serverfixture.h"

#include "corelink/globals.h"
#include "corelink/units.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"
#include "server/accountbooksdb.h"
#include "server/databaseworker.h"
#include "server/registerserver.h"
#include "server/servercommands.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"
#include "wire/wirecodec.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTimer>
#include <arpa/inet.h>
#include <cerrno>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace servertest;

namespace {

// A peer that connects from the given address and never reads a byte.
class DeafPeer
{
public:
    DeafPeer(const char *from, quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        smallWindow(m_fd);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in server {};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&server), sizeof server) == 0;
    }
    ~DeafPeer() { ::close(m_fd); }
    // A small receive window, as behind a slow network: what the peer does
    // not read piles up in the server instead of in the kernel.
    static void smallWindow(int fd)
    {
        const int bytes = 4096;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    bool connected() const { return m_connected; }

    // What the kernel takes now; -1 once the server closed the connection.
    qint64 send(const QByteArray &bytes)
    {
        const ssize_t n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
    // True once the server closed its side.
    bool closedByServer()
    {
        char byte;
        const ssize_t n = ::recv(m_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

class MisbehavingPeersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        home = std::make_unique<ServerHome>(platform::Engine::SQLite);
        server::ServerSettings::setRegisterLogin({ QStringLiteral("posuser"), QStringLiteral("s3cret") });
        server::SetServerDirectories(home->path());
        answerer.setOnUnexpected([](const QString &what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); });
    }

    void startServer()
    {
        service = std::make_unique<server::ServerService>();
        service->accountBooks().setDatabasePrefix(home->prefix());
        service->confirmStop = [](int) { return true; };
        service->RequestServiceState(true);
        ASSERT_TRUE(service->running());
    }

    server::RegisterServer &registers() { return service->registers(); }

    void setLimits(const std::function<void(server::ConnectionLimits &)> &change)
    {
        server::ConnectionLimits limits = registers().limits();
        change(limits);
        registers().setLimits(limits);
    }

    // Bytes the server holds for all its connections: replies not yet taken
    // by the kernel and requests not yet handled.
    qint64 heldBytes()
    {
        qint64 held = 0;
        for (server::RegisterLink *link : registers().links()) {
            const QTcpSocket *socket = static_cast<server::TcpRegisterLink *>(link)->socket();
            held += socket->bytesToWrite() + socket->bytesAvailable();
        }
        return held;
    }

    int rowsFrom(const char *address)
    {
        const std::unique_ptr<platform::Database> concourse = home->open(QStringLiteral("DataConcourse"));
        QSqlQuery q = concourse->run(QStringLiteral("select count(*) from Login where ComputerNoIP=:a"),
            { { QStringLiteral("a"), QString::fromLatin1(address) } });
        return q.next() ? q.value(0).toInt() : -1;
    }

    // The computers the address has logged in, open entries only.
    QStringList activeNames(const char *address)
    {
        const std::unique_ptr<platform::Database> concourse = home->open(QStringLiteral("DataConcourse"));
        QSqlQuery q = concourse->run(QStringLiteral("select ComputerNoName from Login where ComputerNoIP=:a and IsActive='T'"),
            { { QStringLiteral("a"), QString::fromLatin1(address) } });
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        return names;
    }

    // The address has this many rows in the log, and the database has nothing more to do.
    bool written(const char *address, int rows)
    {
        return waitUntil([&] { return rowsFrom(address) == rows && service->databaseWorker().pending() == 0; });
    }

    static bool logged(const QSignalSpy &problems, const QString &part)
    {
        return std::any_of(problems.begin(), problems.end(), [&](const QList<QVariant> &args) {
            return args.value(0).toString().contains(part);
        });
    }

    // A hello from the well-behaved register is answered.
    bool answered(RawRegister &reg)
    {
        const qsizetype before = reg.frames().size();
        reg.sendText(QStringLiteral("0;"));
        return waitUntil([&] { return reg.frames().size() > before; }, 10000);
    }

    corelink::UnitScope units;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard answererGuard { &answerer };
    std::unique_ptr<ServerHome> home;
    std::unique_ptr<server::ServerService> service;
};

TEST_F(MisbehavingPeersTest, APeerSendingHellosWithoutReadingIsCappedThenClosedWhileOthersAreServed)
{
    startServer();
    // Short enough for a test, long enough that a busy machine never starves the good register.
    setLimits([](server::ConnectionLimits &l) { l.idleTimeoutMs = 5000; });
    RawRegister good(QStringLiteral("127.0.0.3"), home->port());
    ASSERT_TRUE(good.connected());
    DeafPeer flood("127.0.0.2", home->port());
    ASSERT_TRUE(flood.connected());

    const QByteArray hellos = QByteArray("0;\0", 3).repeated(4096);
    qint64 sent = 0, peak = 0;
    int answers = 0;
    bool closed = false;
    QDeadlineTimer cap(60000);
    for (int round = 0; !cap.hasExpired() && sent < 18 * 1024 * 1024; ++round) {
        const qint64 n = flood.send(hellos);
        if (n < 0 || flood.closedByServer()) {
            closed = true;
            break;
        }
        sent += n;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        peak = std::max(peak, heldBytes());
        if (n == 0 || round % 20 == 0) {
            // The others are still answered meanwhile, also once the flood is held back.
            ASSERT_TRUE(answered(good)) << "after " << sent << " bytes of hellos";
            ++answers;
        }
    }
    EXPECT_TRUE(closed) << sent << " bytes sent and still connected";
    EXPECT_GT(answers, 0);
    const server::ConnectionLimits &l = registers().limits();
    EXPECT_LE(peak, l.outputCloseBytes + l.readBufferBytes + 64 * 1024) << "held at most";
    // Gone with everything it held; the good register stays.
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 1; }));
    EXPECT_TRUE(answered(good));
    EXPECT_LT(heldBytes(), 1024);
}

TEST_F(MisbehavingPeersTest, BroadcastsToRegistersThatDoNotReadStayWithinTheirCaps)
{
    startServer();
    RawRegister reader(QStringLiteral("127.0.0.3"), home->port());
    std::vector<std::unique_ptr<DeafPeer>> deaf;
    for (int i = 0; i < 20; ++i) {
        const QByteArray address = "127.0.1." + QByteArray::number(i + 1);
        deaf.push_back(std::make_unique<DeafPeer>(address.constData(), home->port()));
    }
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 21; }));
    for (server::RegisterLink *link : registers().links()) {
        if (link->address() != QLatin1String("127.0.0.3"))
            static_cast<server::TcpRegisterLink *>(link)->socket()->setSocketOption(
                QAbstractSocket::SendBufferSizeSocketOption, 8192);
    }

    // 1.2 MB of broadcasts, each read at once by the one register that reads.
    const QString text(4000, QLatin1Char('x'));
    qint64 peak = 0;
    for (int i = 0; i < 300; ++i) {
        service->broadcast(text);
        peak = std::max(peak, heldBytes());
        // It keeps sending its keep-alive, however slow the machine.
        reader.sendText(QStringLiteral("5;;"));
        ASSERT_TRUE(waitUntil([&] { return reader.frames().size() == i + 1; })) << "broadcast " << i;
    }
    const server::ConnectionLimits &l = registers().limits();
    EXPECT_LE(peak, 21 * (l.outputCloseBytes + 8 * 1024));
    // The deaf ones were closed once their caps were passed; the reader stays.
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 1; }));
    EXPECT_TRUE(reader.connected());
    EXPECT_EQ(reader.frames().size(), 300);
}

TEST_F(MisbehavingPeersTest, ConnectionsPastTheLimitsAreRefusedAndLoggedOncePerAddress)
{
    startServer();
    setLimits([](server::ConnectionLimits &l) {
        l.maxPerAddress = 3;
        l.maxConnections = 5;
    });
    QSignalSpy problems(&registers(), &server::RegisterServer::problem);
    struct Case
    {
        const char *from;
        int tries;
        int expectedFromIt;
    };
    // 200 idle sockets from one peer, then others until the total is reached.
    const Case cases[] = { { "127.0.0.2", 200, 3 }, { "127.0.0.3", 1, 1 }, { "127.0.0.4", 2, 1 }, { "127.0.0.5", 1, 0 } };
    std::vector<std::unique_ptr<RawRegister>> peers;
    for (const Case &c : cases) {
        for (int i = 0; i < c.tries; ++i)
            peers.push_back(std::make_unique<RawRegister>(QString::fromLatin1(c.from), home->port()));
        EXPECT_TRUE(waitUntil([&] { return registers().connectionsFrom(QString::fromLatin1(c.from)) == c.expectedFromIt; }))
            << c.from;
    }
    EXPECT_EQ(service->activeConnections(), 5);
    // One line per refused address, not one per connect.
    EXPECT_EQ(problems.size(), 3);

    // A place frees up: the next register gets in and is answered.
    peers.front()->close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 4; }));
    RawRegister late(QStringLiteral("127.0.0.6"), home->port());
    EXPECT_TRUE(answered(late));
}

// While every place is taken, a connection that has said nothing past the grace gives its
// place to a newcomer; registers that said hello keep theirs. Before, silent connections
// from many loopback addresses shut every new register out until the dead-peer time.
TEST_F(MisbehavingPeersTest, SilentConnectionsGiveTheirPlaceToANewcomerWhenTheServerIsFull)
{
    struct Case
    {
        const char *what;
        bool heldSpoke;
        bool newcomerIn;
    };
    const Case cases[] = { { "held silently", false, true }, { "held by registers that said hello", true, false } };
    for (const Case &c : cases) {
        startServer();
        setLimits([](server::ConnectionLimits &l) {
            l.maxPerAddress = 3;
            l.maxConnections = 5;
            l.silentGraceMs = 300;
        });
        std::vector<std::unique_ptr<RawRegister>> held;
        for (const char *from : { "127.0.0.2", "127.0.0.2", "127.0.0.2", "127.0.0.3", "127.0.0.3" }) {
            held.push_back(std::make_unique<RawRegister>(QString::fromLatin1(from), home->port()));
            if (c.heldSpoke) {
                ASSERT_TRUE(answered(*held.back())) << c.what;
            }
        }
        ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 5; })) << c.what;
        // Past the grace, for each of them.
        ASSERT_FALSE(waitUntil([] { return false; }, 600));

        RawRegister newcomer(QStringLiteral("127.0.0.4"), home->port());
        if (c.newcomerIn) {
            EXPECT_TRUE(answered(newcomer)) << c.what;
            // The one silent longest, the first to come, made room.
            EXPECT_TRUE(waitUntil([&] { return !held.front()->connected(); })) << c.what;
            EXPECT_EQ(std::count_if(held.begin(), held.end(), [](const auto &r) { return r->connected(); }), 4) << c.what;
        } else {
            EXPECT_TRUE(waitUntil([&] { return !newcomer.connected(); })) << c.what;
            EXPECT_TRUE(std::all_of(held.begin(), held.end(), [](const auto &r) { return r->connected(); })) << c.what;
        }
        EXPECT_EQ(service->activeConnections(), 5) << c.what;
        held.clear();
        service.reset();
    }
}

// One address sending logins as fast as it can gets a few into the log; the next waits its
// turn, and what the peer piles up behind it is far past what a register sends meanwhile: it
// is closed and named in the log, and its waiting logins are dropped. Another address logs in
// meanwhile, and a till of the same address that sends one login is written at its turn.
// Before, the flood was held as long as it stayed connected, a close of it went unseen, and
// the logins it had sent kept coming out one per interval.
TEST_F(MisbehavingPeersTest, APeerFloodingLoginsIsClosedAndTheTillsOfItsAddressKeepTheirTurn)
{
    startServer();
    QSignalSpy problems(&registers(), &server::RegisterServer::problem);
    // Time stands still but where the test moves it: however slowly the logins are
    // taken, none is earned meanwhile.
    const auto clockMs = std::make_shared<qint64>(0);
    service->commands().loginRate().setRate(3, 400);
    service->commands().loginRate().setClock([clockMs] { return *clockMs; });
    RawRegister flood(QStringLiteral("127.0.0.2"), home->port());
    QByteArray logins;
    for (int i = 0; i < 2000; ++i)
        logins += QStringLiteral("1;1;2024-01-02 08:00:00;cashier%1;u;PC;").arg(i).toLatin1() + '\0';
    flood.sendBytes(logins);
    const quint16 floodPort = flood.localPort();
    ASSERT_TRUE(written("127.0.0.2", 3));
    ASSERT_TRUE(waitUntil([&] { return !flood.connected(); }));
    EXPECT_TRUE(logged(problems, QStringLiteral("closed 127.0.0.2:%1: it sent ").arg(floodPort)));
    EXPECT_TRUE(logged(problems, QStringLiteral("logins from 127.0.0.2:%1 not written: it left before their turn (PC, cashier cashier3; ")
                                     .arg(floodPort)));
    EXPECT_EQ(registers().droppedMessages(), 0);
    EXPECT_EQ(service->commands().loginRate().waiting(), 0);
    EXPECT_EQ(heldBytes(), 0);

    RawRegister other(QStringLiteral("127.0.0.3"), home->port());
    other.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC2;"));
    ASSERT_TRUE(written("127.0.0.3", 1));
    EXPECT_TRUE(answered(other));

    RawRegister till(QStringLiteral("127.0.0.2"), home->port());
    till.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;bob;u;PC3;"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 1; }));
    ASSERT_FALSE(waitUntil([&] { return rowsFrom("127.0.0.2") > 3; }, 1000)) << "a login not yet earned was written";
    *clockMs += 500;
    ASSERT_TRUE(written("127.0.0.2", 4));
    EXPECT_EQ(activeNames("127.0.0.2"), QStringList { QStringLiteral("PC3") });
    EXPECT_TRUE(till.connected());
    EXPECT_TRUE(flood.frames().isEmpty()) << "nothing of it was answered out of turn";
}

// Tills of one address wait their turn. One of them sends three logins and leaves; another
// piles up more behind its login than a waiting till may, and leaves too. Both are gone at
// once, long before the dead-peer time: the address has its places back, an honest till is
// taken and its login is the next one written; the logins of the one that left are named.
// Before, a waiting peer was not read: one that had sent more than a read's worth was never
// seen to close, and held its place among the address's connections until a restart.
TEST_F(MisbehavingPeersTest, APeerThatLeavesWhileItsLoginWaitsIsGoneAtOnceAndGivesUpItsPlace)
{
    startServer();
    setLimits([](server::ConnectionLimits &l) {
        l.maxPerAddress = 3;
        l.idleTimeoutMs = 10 * 60 * 1000;
    });
    QSignalSpy problems(&registers(), &server::RegisterServer::problem);
    const auto clockMs = std::make_shared<qint64>(0);
    service->commands().loginRate().setRate(1, 400);
    service->commands().loginRate().setClock([clockMs] { return *clockMs; });
    auto login = [](const char *computer, const char *cashier) {
        return wire::encodeMessage(QStringLiteral("1;1;2024-01-02 08:00:00;%1;u;%2;").arg(QLatin1String(cashier), QLatin1String(computer)));
    };

    RawRegister first(QStringLiteral("127.0.0.2"), home->port());
    first.sendBytes(login("POS-1", "anna"));
    ASSERT_TRUE(written("127.0.0.2", 1));
    RawRegister leaving(QStringLiteral("127.0.0.2"), home->port());
    leaving.sendBytes(login("POS-A", "a") + login("POS-B", "b") + login("POS-C", "c"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 1; }));
    RawRegister piling(QStringLiteral("127.0.0.2"), home->port());
    piling.sendBytes(login("POS-P", "p"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 2; }));
    const quint16 leavingPort = leaving.localPort();
    const quint16 pilingPort = piling.localPort();
    RawRegister refused(QStringLiteral("127.0.0.2"), home->port());
    // Accepted, then closed by the server: the close may come a moment later.
    EXPECT_TRUE(waitUntil([&] { return !refused.connected(); })) << "the address has all its places taken";

    leaving.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 2; }));
    // Messages to a till that is not there, well past what one waiting till sends.
    piling.sendBytes(wire::encodeMessage(QStringLiteral("4;127.0.0.9;POS-P;p;") + QString(1000, u'x')).repeated(40));
    piling.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 1; }));
    EXPECT_EQ(service->commands().loginRate().waiting(), 0);
    EXPECT_TRUE(logged(problems,
        QStringLiteral("3 logins from 127.0.0.2:%1 not written: it left before their turn (POS-A, cashier a; POS-B, cashier b; POS-C, cashier c)")
            .arg(leavingPort)));
    EXPECT_TRUE(logged(problems, QStringLiteral("closed 127.0.0.2:%1: it sent ").arg(pilingPort)));

    RawRegister honest(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(honest.connected());
    EXPECT_TRUE(answered(honest));
    honest.sendBytes(login("POS-H", "hanna"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 1; }));
    *clockMs += 400;
    ASSERT_TRUE(written("127.0.0.2", 2));
    EXPECT_EQ(activeNames("127.0.0.2"), QStringList { QStringLiteral("POS-H") });
}

// A till whose login waits its turn and that sends its keep-alive keeps its place; one that
// sends nothing for the dead-peer time is closed as any other peer, and the next in the line
// takes its turn. Before, a peer whose login waited was never closed as dead.
TEST_F(MisbehavingPeersTest, TheDeadPeerSweepCoversPeersWhoseLoginWaits)
{
    startServer();
    setLimits([](server::ConnectionLimits &l) { l.idleTimeoutMs = 1500; });
    const auto clockMs = std::make_shared<qint64>(0);
    service->commands().loginRate().setRate(1, 400);
    service->commands().loginRate().setClock([clockMs] { return *clockMs; });
    RawRegister first(QStringLiteral("127.0.0.2"), home->port());
    first.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;POS-1;"));
    ASSERT_TRUE(written("127.0.0.2", 1));
    RawRegister dead(QStringLiteral("127.0.0.2"), home->port());
    dead.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;dora;u;POS-D;"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 1; }));
    RawRegister alive(QStringLiteral("127.0.0.2"), home->port());
    alive.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;alma;u;POS-A;"));
    ASSERT_TRUE(waitUntil([&] { return service->commands().loginRate().waiting() == 2; }));
    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, [&] {
        alive.sendText(QStringLiteral("5;;"));
        first.sendText(QStringLiteral("5;;"));
    });
    keepAlive.start(200);

    ASSERT_TRUE(waitUntil([&] { return !dead.connected(); }));
    EXPECT_EQ(service->commands().loginRate().waiting(), 1);
    *clockMs += 400;
    ASSERT_TRUE(written("127.0.0.2", 2));
    EXPECT_EQ(activeNames("127.0.0.2"), QStringList { QStringLiteral("POS-A") });
    EXPECT_TRUE(alive.connected());
    EXPECT_TRUE(first.connected());
}

// A shop opens: 24 tills behind one router's address log in at once, past the logins one
// address has at once (the shop's Sets.ini). Each login is in the log once the rate lets
// it in. Before, those past the first ten were refused and lost.
TEST_F(MisbehavingPeersTest, EveryTillOfAShopBehindOneAddressIsLoggedAtItsOpening)
{
    home->setNetInfo(QStringLiteral("LoginsAtOncePerAddress"), QStringLiteral("12"));
    home->setNetInfo(QStringLiteral("LoginIntervalSeconds"), QStringLiteral("1"));
    home->setNetInfo(QStringLiteral("MaxConnectionsPerAddress"), QStringLiteral("32"));
    startServer();
    EXPECT_EQ(service->commands().loginRate().burst(), 12);
    EXPECT_EQ(service->commands().loginRate().refillMs(), 1000);
    constexpr int Tills = 24;
    std::vector<std::unique_ptr<RawRegister>> tills;
    for (int i = 0; i < Tills; ++i) {
        tills.push_back(std::make_unique<RawRegister>(QStringLiteral("127.0.0.2"), home->port()));
        tills.back()->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;cashier%1;u;POS%1;").arg(i, 2, 10, QLatin1Char('0')));
    }
    const std::unique_ptr<platform::Database> concourse = home->open(QStringLiteral("DataConcourse"));
    auto names = [&] {
        QStringList list;
        QSqlQuery q = concourse->run(QStringLiteral("select ComputerNoName from Login order by ComputerNoName"));
        while (q.next())
            list << q.value(0).toString();
        return list;
    };
    QStringList expected;
    for (int i = 0; i < Tills; ++i)
        expected << QStringLiteral("POS%1").arg(i, 2, 10, QLatin1Char('0'));
    ASSERT_TRUE(waitUntil([&] { return names().size() >= Tills; }, 60000)) << names().size() << " of " << Tills;
    EXPECT_EQ(names(), expected);
    EXPECT_EQ(registers().droppedMessages(), 0);
    EXPECT_EQ(service->activeConnections(), Tills);
}

TEST_F(MisbehavingPeersTest, ARegisterThatMissesThreeKeepAlivesIsClosed)
{
    startServer();
    setLimits([](server::ConnectionLimits &l) { l.idleTimeoutMs = 2000; });
    posdata::resetPosGlobals();
    posdata::asServerName = QStringLiteral("127.0.0.1");
    posdata::iServerPort = home->port();
    posfront::ClientHost host;
    posfront::ServerClient client(&host);
    client.setWaitInterval(10);
    client.openSocket();
    ASSERT_TRUE(posfront::WaitForServer(posfront::ServerClient::WaitTicks, &client, 10));
    client.setKeepAliveInterval(100);
    RawRegister silent(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(silent.connected());
    ASSERT_TRUE(waitUntil([&] { return !silent.connected(); }));
    // The one that keeps sending its keep-alive outlives several time-outs.
    QDeadlineTimer more(5000);
    waitUntil([&] { return more.hasExpired(); });
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(service->activeConnections(), 1);
}

TEST_F(MisbehavingPeersTest, AfterAnAcceptErrorTheServerTriesAgainInsteadOfStopping)
{
    startServer();
    auto *listener = registers().findChild<QTcpServer *>();
    ASSERT_NE(listener, nullptr);
    // What Qt reports when the process has no descriptor left; it stops accepting then.
    listener->pauseAccepting();
    emit listener->acceptError(QAbstractSocket::SocketResourceError);
    RawRegister reg(QStringLiteral("127.0.0.2"), home->port());
    EXPECT_TRUE(answered(reg));
}

TEST_F(MisbehavingPeersTest, HandingRegistersTheServersOwnLoginIsWarnedAbout)
{
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtWarningMsg)
            warnings << text;
    });
    for (const QString &login : { QStringLiteral("posuser"), QStringLiteral("SA") }) {
        warnings.clear();
        server::ServerSettings::setRegisterLogin({ login, QStringLiteral("pw") });
        startServer();
        const bool warned = std::any_of(warnings.begin(), warnings.end(),
            [](const QString &w) { return w.contains(QStringLiteral("server's own administrative login")); });
        EXPECT_EQ(warned, login == QStringLiteral("SA")) << login.toStdString();
        service.reset();
    }
    qInstallMessageHandler(previous);
}

} // namespace
