// The server and the register's client on a loopback port, on each database
// engine: the reply bytes, the login log, keep-alives, relay and broadcast,
// lock release and the allowed-register list.

#include "serverfixture.h"

#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/db/dbtest_engines.h"
#include "platform/devices/machinenames.h"
#include "platform/settings/registry.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"
#include "wire/wirecodec.h"
#include "server/accountbooksdb.h"
#include "server/connectioncheck.h"
#include "server/databaseworker.h"
#include "server/loginlog.h"
#include "server/registerserver.h"
#include "server/servercommands.h"
#include "server/serverpublic.h"
#include "server/serverservice.h"
#include "server/serversettings.h"
#include "wire/wireerror.h"
#include "support/throwawaycluster.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QStringEncoder>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QUrl>

using namespace servertest;
using platform::Engine;

namespace {

// What the register would have shown or done, instead of windows.
class RecordingHost : public posfront::ClientHost
{
public:
    QStringList warnings, informations, socketErrors, statusTexts;
    QList<QPair<QString, QString>> messages; // caption, text
    int localSwitches = 0;

    void showWarning(const QString &text) override { warnings << text; }
    void showInformation(const QString &text) override { informations << text; }
    void showSocketError(const QString &text) override { socketErrors << text; }
    void showServerMessage(const QString &caption, const QString &text) override { messages.append({ caption, text }); }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void useLocalDatabase() override { ++localSwitches; }
};

QByteArray gbk(const QString &text)
{
    return wire::encodeMessage(text).chopped(1);
}

class ServerLinkTest : public testing::TestWithParam<Engine>
{
protected:
    void SetUp() override
    {
        home = std::make_unique<ServerHome>(GetParam());
        if (GetParam() == Engine::PostgreSQL) {
            const platform::Endpoint pg = dbtest::postgresEndpoint();
            corelink::WriteWordToReg(pg.user, QStringLiteral("SQLLogin"));
            corelink::WriteWordToReg(pg.password, QStringLiteral("SQLPassword"));
        }
        server::ServerSettings::setRegisterLogin({ QStringLiteral("posuser"), QStringLiteral("s3cret") });
        server::SetServerDirectories(home->path());
        answerer.setOnUnexpected([](const QString &what) { ADD_FAILURE() << "unexpected dialog: " << what.toStdString(); });
        posdata::resetPosGlobals();
        posdata::asServerName = QStringLiteral("127.0.0.1");
        posdata::iServerPort = home->port();
    }

    void TearDown() override
    {
        client.reset();
        service.reset();
    }

    void startServer()
    {
        service = std::make_unique<server::ServerService>();
        service->accountBooks().setDatabasePrefix(home->prefix());
        service->commands().setClock(&fixedServerTime);
        service->confirmStop = [](int) { return true; };
        service->RequestServiceState(true);
        ASSERT_TRUE(service->running());
        concourse = home->open(QStringLiteral("DataConcourse"));
    }

    // The real register client, on line with the server.
    void connectClient()
    {
        client = std::make_unique<posfront::ServerClient>(&host);
        client->setWaitInterval(10);
        client->openSocket();
        ASSERT_TRUE(posfront::WaitForServer(posfront::ServerClient::WaitTicks, client.get(), 10));
    }

    server::RegisterLink *linkFrom(const QString &address) const
    {
        for (server::RegisterLink *link : service->registers().links())
            if (link->address() == address)
                return link;
        return nullptr;
    }

    int scalar(const QString &sql, const platform::BoundValues &params = {})
    {
        QSqlQuery q = concourse->run(sql, params);
        return q.next() ? q.value(0).toInt() : -1;
    }

    int activeLogins(const QString &address)
    {
        return scalar(QStringLiteral("select count(*) from Login where ComputerNoIP=:a and IsActive='T'"),
            { { QStringLiteral("a"), address } });
    }

    int lockRows(const QString &address)
    {
        return scalar(QStringLiteral("select count(*) from ExclusiveLock where COMPUTERNOIP=:a"),
            { { QStringLiteral("a"), address } });
    }

    // Every earlier server message to this register has arrived once the reply to a new hello has.
    void flush(RawRegister &reg)
    {
        const qsizetype before = reg.frames().size();
        reg.sendText(QStringLiteral("0;"));
        ASSERT_TRUE(waitUntil([&] {
            for (qsizetype i = before; i < reg.frames().size(); ++i)
                if (reg.frames().at(i).startsWith("0;"))
                    return true;
            return false;
        }));
        reg.frames().erase(std::remove_if(reg.frames().begin(), reg.frames().end(),
                               [](const QByteArray &f) { return f.startsWith("0;"); }),
            reg.frames().end());
    }

    corelink::UnitScope units;
    ClockRecorder clock;
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard answererGuard { &answerer };
    std::unique_ptr<ServerHome> home;
    std::unique_ptr<server::ServerService> service;
    std::unique_ptr<platform::Database> concourse;
    RecordingHost host;
    std::unique_ptr<posfront::ServerClient> client;
};

TEST_P(ServerLinkTest, HelloIsAnsweredWithTheRegistersLoginAndTheClientGoesOnLine)
{
    startServer();
    RawRegister raw(QStringLiteral("127.0.0.2"), home->port());
    raw.sendBytes(QByteArray("0;anything the server ignores", 30));
    ASSERT_TRUE(waitUntil([&] { return !raw.frames().isEmpty(); }));
    const QByteArray expected
        = "0;T;F;F;2008-03-05 14:07:09;" + QDir(home->path()).absolutePath().toUtf8() + "/;posuser;s3cret;";
    EXPECT_EQ(raw.frames().first(), expected);

    connectClient();
    EXPECT_TRUE(posdata::bOnline);
    EXPECT_EQ(posdata::asServerMainDir, corelink::asMainDBDir);
    EXPECT_EQ(corelink::asSQLLogin, QStringLiteral("posuser"));
    EXPECT_EQ(corelink::asSQLPassword, QStringLiteral("s3cret"));
    ASSERT_EQ(ClockRecorder::times().size(), 1);
    EXPECT_EQ(ClockRecorder::times().first(), QDateTime(QDate(2008, 3, 5), QTime(14, 7, 9, 500)));
    // The wait stored the server that answered.
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), false);
    EXPECT_EQ(reg.ReadString(QStringLiteral("VTServer")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("ServerPort")), QString::number(home->port()));
}

TEST_P(ServerLinkTest, LoginLinesKeepOneActiveRowPerComputerUntilItLeaves)
{
    startServer();
    connectClient();
    posdata::iAccountBooksID = 1;
    client->SendLoginMessage(QStringLiteral("张三"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.1")) == 1; }));
    server::RegisterLink *link = linkFrom(QStringLiteral("127.0.0.1"));
    ASSERT_NE(link, nullptr);
    {
        QSqlQuery q = concourse->run(QStringLiteral(
            "select AccountUser,ComputerNoName,ComputerNoUser,AccountID,ConnectPort from Login where IsActive='T'"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("张三"));
        EXPECT_EQ(q.value(1).toString(), platform::computerName().left(40));
        EXPECT_EQ(q.value(2).toString(), platform::userName().left(40));
        EXPECT_EQ(q.value(3).toInt(), 1);
        EXPECT_EQ(q.value(4).toInt(), link->port());
    }
    // The log view of the running service shows it, with the book's name.
    const QList<server::LoginRow> rows = service->logRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().accountName, QStringLiteral("Sample1"));

    client->SendLoginMessage(QStringLiteral("李四"));
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("select count(*) from Login")) == 2; }));
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.1")), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Login where AccountUser=:u and IsActive='F' and LogoutTime=:t"),
                  { { QStringLiteral("u"), QStringLiteral("张三") }, { QStringLiteral("t"), QStringLiteral("2008-03-05 14:07:09") } }),
        1);

    client->closeSocket();
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.1")) == 0; }));
}

// A cashier's name or an operator's message GBK cannot hold is refused by its character,
// never sent with a '?' in its place: the login log holds no other name, no till reads
// another message, and the cashier works on.
TEST_P(ServerLinkTest, NamesAndMessagesGbkCannotHoldAreRefusedNotSentAsQuestionMarks)
{
    startServer();
    connectClient();
    RawRegister other(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 2; }));
    posdata::iAccountBooksID = 1;

    client->SendLoginMessage(QStringLiteral("王®"));
    ASSERT_EQ(host.warnings.size(), 1);
    EXPECT_TRUE(host.warnings.first().contains(QStringLiteral("“®”(U+00AE)"))) << qPrintable(host.warnings.first());
    client->SendLoginMessage(QStringLiteral("张三"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.1")) == 1; }));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Login")), 1);

    try {
        service->broadcast(QStringLiteral("今天盘点🍎"));
        ADD_FAILURE() << "broadcast";
    } catch (const wire::EWireError &e) {
        EXPECT_EQ(e.reason(), wire::EWireError::Reason::NotGbk);
        EXPECT_TRUE(e.message().contains(QStringLiteral("U+1F34E"))) << qPrintable(e.message());
    }
    flush(other);
    EXPECT_TRUE(other.frames().isEmpty());
    EXPECT_TRUE(host.messages.isEmpty());
}

TEST_P(ServerLinkTest, ALoginFromTheLongestIPv6TextIsKeptWhole)
{
    startServer();
    // 45 characters: the longest text form of an IPv6 address.
    const QString address = QStringLiteral("ffff:ffff:ffff:ffff:ffff:ffff:255.255.255.255");
    ASSERT_EQ(address.size(), 45);
    wire::TLoginInfo info;
    info.AccountID = 1;
    info.AccountUser = QStringLiteral("anna");
    server::LoginLog log(*concourse);
    log.recordLogin(info, address, 50000, QDateTime::currentDateTime());
    EXPECT_EQ(activeLogins(address), 1);
    EXPECT_EQ(log.closeOpenLogins(address, QDateTime::currentDateTime()), 1);
    EXPECT_EQ(activeLogins(address), 0);
}

TEST_P(ServerLinkTest, KeepAlivesHoldTheConnectionCheckWhileASilentRegisterIsDropped)
{
    startServer();
    connectClient();
    client->setKeepAliveInterval(20);
    RawRegister silent(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 2; }));

    server::ConnectionCheck check;
    service->setConnectionCheck(&check);
    server::RegisterLink *clientLink = linkFrom(QStringLiteral("127.0.0.1"));
    for (int tick = 1; tick <= server::ConnectionCheck::Ticks; ++tick) {
        check.TickConnections(service->registers());
        // A keep-alive arrives and puts the client's count back to 0.
        ASSERT_TRUE(waitUntil([&] { return check.misses(*clientLink) == 0; })) << "tick " << tick;
        if (tick < server::ConnectionCheck::Ticks)
            EXPECT_TRUE(silent.connected()) << "tick " << tick;
    }
    EXPECT_TRUE(check.finished());
    EXPECT_TRUE(waitUntil([&] { return !silent.connected(); }));
    EXPECT_TRUE(client->isConnected());
    service->setConnectionCheck(nullptr);
}

TEST_P(ServerLinkTest, MessagesAreRelayedToTheAddressOrToEveryOtherComputer)
{
    startServer();
    connectClient();
    RawRegister a(QStringLiteral("127.0.0.2"), home->port());
    RawRegister b(QStringLiteral("127.0.0.3"), home->port());
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 3; }));
    QSignalSpy clientMessages(client.get(), &posfront::ServerClient::messageReceived);

    struct Case
    {
        QString text;
        bool toClient, toA, toB;
    };
    const QList<Case> cases = {
        { QStringLiteral("4;ToAll;PC-A;anna;hello;x"), true, false, true },
        { QStringLiteral("4;127.0.0.3;PC-A;anna;a;b"), false, false, true },
        { QStringLiteral("4;10.9.9.9;PC-A;anna;nobody"), false, false, false },
    };
    for (const Case &c : cases) {
        clientMessages.clear();
        a.frames().clear();
        b.frames().clear();
        a.sendText(c.text);
        flush(a);
        flush(b);
        if (c.toB)
            ASSERT_TRUE(waitUntil([&] { return !b.frames().isEmpty(); })) << c.text.toStdString();
        if (c.toClient)
            ASSERT_TRUE(waitUntil([&] { return clientMessages.size() == 1; })) << c.text.toStdString();
        EXPECT_EQ(b.frames(), c.toB ? QList<QByteArray> { gbk(c.text) } : QList<QByteArray> {}) << c.text.toStdString();
        EXPECT_TRUE(a.frames().isEmpty()) << c.text.toStdString();
        if (!c.toClient) {
            // The client's message would have come before B's flush reply... through another
            // connection, so check once more after a round trip of its own.
            RawRegister probe(QStringLiteral("127.0.0.4"), home->port());
            flush(probe);
            EXPECT_EQ(clientMessages.size(), 0) << c.text.toStdString();
        }
    }
    // The register shows the relayed message in a box after its read handler returned.
    ASSERT_TRUE(waitUntil([&] { return !host.messages.isEmpty(); }));
    EXPECT_EQ(host.messages.first().first, QStringLiteral("一条信息来自PC-A:anna"));
    EXPECT_EQ(host.messages.first().second, QStringLiteral("信息：hello;x"));

    // The operator's broadcast goes to every connection, from this computer as "Server".
    a.frames().clear();
    b.frames().clear();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 3; }));
    EXPECT_EQ(service->broadcast(QStringLiteral("今天盘点")), 3);
    const QByteArray expected = gbk(QStringLiteral("4;ToAll;") + platform::computerName() + QStringLiteral(";Server;今天盘点"));
    ASSERT_TRUE(waitUntil([&] { return !a.frames().isEmpty() && !b.frames().isEmpty() && host.messages.size() == 2; }));
    EXPECT_EQ(a.frames().first(), expected);
    EXPECT_EQ(b.frames().first(), expected);
    EXPECT_EQ(host.messages.last().first, QStringLiteral("一条信息来自") + platform::computerName() + QStringLiteral(":Server"));
}

TEST_P(ServerLinkTest, ComputersLocksAndLoginsGoWithItsLastConnection)
{
    startServer();
    for (const char *address : { "127.0.0.2", "127.0.0.3" })
        concourse->execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values (:a, 1)"),
            { { QStringLiteral("a"), QString::fromLatin1(address) } });
    RawRegister first(QStringLiteral("127.0.0.2"), home->port());
    RawRegister second(QStringLiteral("127.0.0.2"), home->port());
    RawRegister other(QStringLiteral("127.0.0.3"), home->port());
    for (RawRegister *r : { &first, &other })
        r->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.2")) == 1 && activeLogins(QStringLiteral("127.0.0.3")) == 1; }));

    // Whatever its logout would write has been written once the worker has nothing left.
    auto settled = [&] { return service->databaseWorker().pending() == 0; };
    first.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 2 && settled(); }));
    EXPECT_EQ(lockRows(QStringLiteral("127.0.0.2")), 1);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 1);

    second.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 1 && settled(); }));
    EXPECT_EQ(lockRows(QStringLiteral("127.0.0.2")), 0);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 0);
    EXPECT_EQ(lockRows(QStringLiteral("127.0.0.3")), 1);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.3")), 1);
}

// A till leaves while the database work is busy with something else; before its logout is
// written, a register comes back on that address and takes its share lock. The late logout
// leaves that lock alone. Before, "nobody is there" was decided when the till left, and the
// logout deleted the returning register's lock row.
TEST_P(ServerLinkTest, ALateLogoutSparesTheLockOfARegisterBackOnTheAddress)
{
    startServer();
    const QString address = QStringLiteral("127.0.0.2");
    RawRegister leaving(address, home->port());
    leaving.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(address) == 1; }));
    auto gate = std::make_shared<QSemaphore>();
    const auto open = qScopeGuard([gate] { gate->release(); });
    service->databaseWorker().post(QStringLiteral("a long job"), [gate] { gate->acquire(); }, {});

    leaving.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 0; }));
    RawRegister back(address, home->port());
    ASSERT_TRUE(waitUntil([&] { return service->registers().connectionsFrom(address) == 1; }));
    concourse->execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values (:a, 1)"),
        { { QStringLiteral("a"), address } });
    gate->release();
    ASSERT_TRUE(waitUntil([&] { return service->databaseWorker().pending() == 0; }));
    EXPECT_EQ(lockRows(address), 1);

    // Its own last logout takes it.
    back.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 0 && service->databaseWorker().pending() == 0; }));
    EXPECT_EQ(lockRows(address), 0);
    EXPECT_EQ(activeLogins(address), 0);
}

// The server ends while a login's work is still under way and does not finish in time. The
// work goes on with what it holds and its login is written: nothing it uses was freed
// under it. Before, the command handling it used was destroyed with the service.
TEST_P(ServerLinkTest, ALoginStillUnderWayWhenTheServerEndsUsesNothingFreed)
{
    startServer();
    auto gate = std::make_shared<QSemaphore>();
    auto entered = std::make_shared<QSemaphore>();
    const auto open = qScopeGuard([gate] { gate->release(100); });
    QThread *loop = QThread::currentThread();
    // The login's work stops in the clock it stamps with, until the test lets it go on.
    service->commands().setClock([gate, entered, loop] {
        if (QThread::currentThread() != loop) {
            entered->release();
            gate->acquire();
        }
        return fixedServerTime();
    });
    RawRegister till(QStringLiteral("127.0.0.2"), home->port());
    till.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
    ASSERT_TRUE(waitUntil([&] { return entered->available() > 0; }));

    service.reset();
    gate->release(100);
    EXPECT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.2")) == 1; }));
}

// The database restarts while registers are connected (every session of the
// server's database ends): the next login and the next logout still reach it,
// so no register is left holding a share lock or an active login.
TEST_P(ServerLinkTest, LoginsAndLogoutsRightAfterADatabaseRestartStillCount)
{
    if (GetParam() == Engine::SQLite)
        GTEST_SKIP() << "an SQLite database has no connection to lose";
    startServer();
    concourse->execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values ('127.0.0.2', 1)"));
    RawRegister leaving(QStringLiteral("127.0.0.2"), home->port());
    leaving.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.2")) == 1; }));
    auto restartDatabase = [&] {
        const QString others = QStringLiteral("from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()");
        concourse->run(QStringLiteral("select pg_terminate_backend(pid) ") + others);
        ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("select count(*) ") + others) == 0; }));
    };

    restartDatabase();
    RawRegister arriving(QStringLiteral("127.0.0.3"), home->port());
    arriving.sendText(QStringLiteral("1;1;2024-01-02 08:05:00;bob;u;PC2;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.3")) == 1; }));

    restartDatabase();
    leaving.close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 1 && service->databaseWorker().pending() == 0; }));
    EXPECT_EQ(lockRows(QStringLiteral("127.0.0.2")), 0);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 0);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.3")), 1);
}

TEST_P(ServerLinkTest, APeerNotOnTheAllowedListIsClosedWithoutAnAnswer)
{
    home->setNetInfo(QStringLiteral("AllowedRegisters"), QStringLiteral("127.0.0.2"));
    startServer();
    QSignalSpy refused(&service->registers(), &server::RegisterServer::peerRefused);

    RawRegister stranger(QStringLiteral("127.0.0.3"), home->port());
    stranger.sendText(QStringLiteral("0;"));
    ASSERT_TRUE(waitUntil([&] { return !stranger.connected(); }));
    EXPECT_TRUE(stranger.frames().isEmpty());
    ASSERT_EQ(refused.size(), 1);
    EXPECT_EQ(refused.first().first().toString(), QStringLiteral("127.0.0.3"));

    // The real register on a computer that is not listed ends its wait off line.
    client = std::make_unique<posfront::ServerClient>(&host);
    client->openSocket();
    EXPECT_FALSE(posfront::WaitForServer(posfront::ServerClient::WaitTicks, client.get(), 10));
    EXPECT_TRUE(posdata::asServerMainDir.isEmpty());
    EXPECT_TRUE(corelink::asSQLLogin != QStringLiteral("posuser"));

    RawRegister listed(QStringLiteral("127.0.0.2"), home->port());
    flush(listed);
}

TEST_P(ServerLinkTest, MalformedMessagesAreDroppedAndTheConnectionStays)
{
    startServer();
    RawRegister reg(QStringLiteral("127.0.0.2"), home->port());
    QSignalSpy problems(&service->registers(), &server::RegisterServer::problem);
    const QList<QByteArray> bad = {
        "x;",
        "1;seven;2024-01-02 08:00:00;anna;u;PC;",
        "1;7;2024-01-02 08:00:00;" + QByteArray(41, 'n') + ";u;PC;",
        "2;7a",
        QByteArray(9000, 'A'),
        // A name ending in half of a GBK character: kept, it could never be named in an answer.
        "1;7;2024-01-02 08:00:00;\xd5\xc5\xc8;u;PC;",
        "1;7;2024-01-02 08:00:00;anna;u;PC\xd5",
    };
    for (const QByteArray &message : bad) {
        const int before = service->registers().droppedMessages();
        reg.sendBytes(message + '\0');
        ASSERT_TRUE(waitUntil([&] { return service->registers().droppedMessages() == before + 1; }))
            << message.left(40).toStdString();
        flush(reg);
        EXPECT_TRUE(reg.connected());
    }
    // One line for the address, however many of its messages were dropped within the minute.
    EXPECT_EQ(problems.size(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Login")), 0);
    EXPECT_TRUE(answerer.calls().isEmpty());
    // Who is logged in to the book is still answered.
    reg.sendText(QStringLiteral("2;7"));
    ASSERT_TRUE(waitUntil([&] { return reg.frames().size() == 1; }));
    EXPECT_EQ(reg.frames().at(0), QByteArray("3;0;|"));
}

// A name holding a separator of the "who is logged in" answer would make up an entry
// there (before, "eve\r\n10.9.9.9" added a till at 10.9.9.9): such a login is refused,
// answered with nothing as every login is, and logged; the answer lists the real ones alone.
TEST_P(ServerLinkTest, ALoginWhoseNameWouldSplitTheListOfWhoIsLoggedInIsRefused)
{
    startServer();
    RawRegister honest(QStringLiteral("127.0.0.2"), home->port());
    RawRegister forger(QStringLiteral("127.0.0.3"), home->port());
    honest.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;张三;u;PC1;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.2")) == 1; }));
    QSignalSpy problems(&service->registers(), &server::RegisterServer::problem);
    const QStringList forged = {
        QStringLiteral("1;1;2024-01-02 08:01:00;eve|PC9:mallory;u;PC2;"),
        QStringLiteral("1;1;2024-01-02 08:01:00;eve\r\n10.9.9.9;u;PC2;"),
        QStringLiteral("1;1;2024-01-02 08:01:00;eve\n;u;PC2;"),
        QStringLiteral("1;1;2024-01-02 08:01:00;eve;u;PC2:mallory;"),
        QStringLiteral("1;1;2024-01-02 08:01:00;eve;u;PC2|x;"),
        QStringLiteral("1;1;2024-01-02 08:01:00;eve;u;PC2\r;"),
    };
    for (const QString &login : forged) {
        const int before = service->registers().droppedMessages();
        forger.sendText(login);
        ASSERT_TRUE(waitUntil([&] { return service->registers().droppedMessages() == before + 1; })) << login.toStdString();
        flush(forger);
        EXPECT_TRUE(forger.frames().isEmpty()) << login.toStdString();
        EXPECT_TRUE(forger.connected());
    }
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.3")), 0);
    ASSERT_FALSE(problems.isEmpty());
    EXPECT_TRUE(problems.first().first().toString().startsWith(QStringLiteral("refused a login from 127.0.0.3:")))
        << problems.first().first().toString().toStdString();
    EXPECT_TRUE(problems.first().first().toString().contains(QStringLiteral("the cashier name \"eve|PC9:mallory\" holds '|'")))
        << problems.first().first().toString().toStdString();

    // A plain name from the same computer still logs in, and the answer names the two tills only.
    forger.sendText(QStringLiteral("1;1;2024-01-02 08:02:00;李四;u;PC2;"));
    ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.3")) == 1; }));
    honest.sendText(QStringLiteral("2;1"));
    ASSERT_TRUE(waitUntil([&] { return !honest.frames().isEmpty(); }));
    EXPECT_EQ(honest.frames().first(), gbk(QStringLiteral("3;2;127.0.0.2\r\n127.0.0.3\r\n|PC1:张三\r\nPC2:李四\r\n")));
}

// A hundred tills behind one address log in past its rate, one after the other: each login
// waits its turn and they are written in the order they came. Before, whichever waiting
// connection asked first when a login was earned had it, and tills that came later were
// written before others that had waited longer.
TEST_P(ServerLinkTest, LoginsWaitingOnOneAddressAreWrittenInTheOrderTheyCame)
{
    startServer();
    server::ConnectionLimits limits = service->registers().limits();
    limits.maxPerAddress = 128;
    limits.idleTimeoutMs = 10 * 60 * 1000;
    service->registers().setLimits(limits);
    // Time moves only where the test moves it, so the line is whole before any turn comes.
    const auto clockMs = std::make_shared<qint64>(0);
    server::LoginRateLimit &rate = service->commands().loginRate();
    rate.setRate(1, 50);
    rate.setClock([clockMs] { return *clockMs; });
    constexpr int Tills = 100;
    const auto written = [&] { return scalar(QStringLiteral("select count(*) from Login")); };
    std::vector<std::unique_ptr<RawRegister>> tills;
    for (int i = 0; i < Tills; ++i) {
        tills.push_back(std::make_unique<RawRegister>(QStringLiteral("127.0.0.2"), home->port()));
        tills.back()->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;收银%1;u;POS%1;").arg(i, 3, 10, QLatin1Char('0')));
        // Taken before the next one is sent: the first at once, the others into the line.
        ASSERT_TRUE(waitUntil([&] { return i == 0 ? written() == 1 : rate.waiting() == i; })) << i;
    }
    for (int done = 1; done < Tills; ++done) {
        ASSERT_TRUE(waitUntil([&] { return written() == done; })) << done;
        *clockMs += 50;
    }
    ASSERT_TRUE(waitUntil([&] { return written() == Tills; }));
    QStringList order, expected;
    QSqlQuery q = concourse->run(QStringLiteral("select ComputerNoName, AccountUser from Login order by LogID"));
    while (q.next())
        order << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString();
    for (int i = 0; i < Tills; ++i)
        expected << QStringLiteral("POS%1/收银%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(order, expected) << order.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 1) << "each login closes the address's one before";
}

TEST_P(ServerLinkTest, MessagesCutAndGluedAnyHowAreAllTaken)
{
    startServer();
    RawRegister reg(QStringLiteral("127.0.0.2"), home->port());
    // A bare keep-alive of an old register, a login and a hello in one write...
    reg.sendBytes(QByteArray("5;;1;7;2024-01-02 08:00:00;anna;u;PC;\0" "0;\0", 42));
    // ...then a request split over writes.
    reg.sendBytes("2;");
    reg.sendBytes(QByteArray("7\0", 2));
    ASSERT_TRUE(waitUntil([&] { return reg.frames().size() == 2; }));
    EXPECT_TRUE(reg.frames().at(0).startsWith("0;T;F;F;"));
    EXPECT_EQ(reg.frames().at(1), QByteArray("3;1;127.0.0.2\r\n|PC:anna\r\n"));
    reg.sendText(QStringLiteral("2;8"));
    ASSERT_TRUE(waitUntil([&] { return reg.frames().size() == 3; }));
    EXPECT_EQ(reg.frames().at(2), QByteArray("3;0;|"));
}

TEST_P(ServerLinkTest, AStoppedServerSendsTheRegisterOffLine)
{
    startServer();
    connectClient();
    service->RequestServiceState(false);
    EXPECT_FALSE(service->running());
    ASSERT_TRUE(waitUntil([&] { return !posdata::bOnline; }));
    EXPECT_EQ(host.statusTexts.last(), QStringLiteral("单机模式"));
    EXPECT_EQ(host.localSwitches, 1);
    EXPECT_FALSE(client->isConnected());
}

// Sets.ini as other programs save it: UTF-16 with its mark, either byte order, or UTF-8 with
// one. The server listens on the port the file names. A file that does not read as text stops
// the start with a message naming it, instead of a server on the default port.
TEST_P(ServerLinkTest, SettingsSavedByOtherProgramsGiveTheConfiguredPort)
{
    const QString path = QDir(home->path()).filePath(QStringLiteral("Sets.ini"));
    const QString text = QStringLiteral("; 服务器设置\r\n[NetInfo]\r\nServerPort=%1\r\nSQLServer=%2\r\n")
                             .arg(home->port())
                             .arg(home->serverName());
    const struct
    {
        const char *what;
        QByteArray bytes;
    } files[] = {
        { "UTF-16 LE", QByteArray("\xFF\xFE") + QStringEncoder(QStringConverter::Utf16LE).encode(text) },
        { "UTF-16 BE", QByteArray("\xFE\xFF") + QStringEncoder(QStringConverter::Utf16BE).encode(text) },
        { "UTF-8 with its mark", QByteArray("\xEF\xBB\xBF") + text.toUtf8() },
    };
    for (const auto &f : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(f.bytes);
        file.close();
        startServer();
        EXPECT_EQ(service->listeningPort(), home->port()) << f.what;
        // A change is written back in the file's own form.
        server::ServerSettings().setSqlServerName(home->serverName());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_TRUE(file.readAll().startsWith(f.bytes.left(2))) << f.what;
        file.close();
        EXPECT_EQ(server::ServerSettings().ReadServerPort(), home->port()) << f.what;
        service.reset();
        concourse.reset();
    }

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("[NetInfo]\0ServerPort=1\r\n", 24));
    file.close();
    answerer.answerButton(platform::IDOK);
    service = std::make_unique<server::ServerService>();
    service->accountBooks().setDatabasePrefix(home->prefix());
    service->RequestServiceState(true);
    EXPECT_FALSE(service->running());
    EXPECT_EQ(service->listeningPort(), 0);
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_TRUE(answerer.calls()[0].text.contains(path)) << answerer.calls()[0].text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, ServerLinkTest, testing::ValuesIn(dbtest::engines()), dbtest::engineName);

// The server's database on a PostgreSQL server of the test's own, which it stops and starts:
// the shared test server must not stop under other tests.
class LogoutWhileTheDatabaseIsDown : public ServerLinkTest
{
protected:
    void SetUp() override
    {
        if (!testsupport::ThrowawayCluster::installed())
            GTEST_SKIP() << "no PostgreSQL programs here to run a server of the test's own";
        cluster = std::make_unique<testsupport::ThrowawayCluster>();
        ASSERT_TRUE(cluster->isRunning()) << cluster->problem().toStdString();
        // The fixture, the home and its clean-up read the server from here.
        shared = qgetenv("TAVOR_TEST_PG");
        qputenv("TAVOR_TEST_PG", cluster->url().toUtf8());
        ServerLinkTest::SetUp();
    }
    void TearDown() override
    {
        ServerLinkTest::TearDown();
        concourse.reset();
        home.reset();
        if (cluster)
            qputenv("TAVOR_TEST_PG", shared);
        cluster.reset();
    }

    // A till at 127.0.0.2 logs in holding a lock row, the database stops, and the till leaves.
    void tillLeavesWhileTheDatabaseIsDown()
    {
        startServer();
        service->registers().setLogoutRetry(100, 120000);
        concourse->execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values ('127.0.0.2', 1)"));
        RawRegister till(QStringLiteral("127.0.0.2"), home->port());
        till.sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
        ASSERT_TRUE(waitUntil([&] { return activeLogins(QStringLiteral("127.0.0.2")) == 1; }));
        concourse.reset();
        ASSERT_TRUE(cluster->stop()) << cluster->problem().toStdString();
        till.close();
        ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 0; }));
        // The logout meets the database down on the worker, a moment later.
        ASSERT_TRUE(waitUntil([&] { return !service->registers().pendingLogouts().isEmpty(); }));
    }

    std::unique_ptr<testsupport::ThrowawayCluster> cluster;
    QByteArray shared;
};

// Before, a logout that met the database down was logged and forgotten: the till's lock rows
// held its book, and its login stayed active, until a register came from that address again.
TEST_P(LogoutWhileTheDatabaseIsDown, IsDoneOnceTheDatabaseIsBack)
{
    ASSERT_NO_FATAL_FAILURE(tillLeavesWhileTheDatabaseIsDown());
    EXPECT_EQ(service->registers().pendingLogouts(), QStringList { QStringLiteral("127.0.0.2") });

    ASSERT_TRUE(cluster->start()) << cluster->problem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts().isEmpty(); }, 60000));
    concourse = home->open(QStringLiteral("DataConcourse"));
    EXPECT_EQ(lockRows(QStringLiteral("127.0.0.2")), 0);
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 0);
}

// A register back on the address before the database is: its own login and last logout take
// over, and the old logout never clears what the new connection holds.
TEST_P(LogoutWhileTheDatabaseIsDown, GivesWayToARegisterBackOnTheAddress)
{
    ASSERT_NO_FATAL_FAILURE(tillLeavesWhileTheDatabaseIsDown());
    RawRegister back(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts().isEmpty(); }));

    ASSERT_TRUE(cluster->start()) << cluster->problem().toStdString();
    back.sendText(QStringLiteral("1;1;2024-01-02 08:10:00;bob;u;PC;"));
    concourse = home->open(QStringLiteral("DataConcourse"));
    ASSERT_TRUE(waitUntil([&] {
        return scalar(QStringLiteral("select count(*) from Login where AccountUser='bob' and IsActive='T'")) == 1;
    }));
    EXPECT_EQ(activeLogins(QStringLiteral("127.0.0.2")), 1);
}

// Three tills leave while the database refuses connections: the first a while before the
// other two. Each logout waits its own time: the first is given up at its end while the
// later two still wait, and those two are done once the database is back. Before, one try
// was counted for one till a round (the first in hash order) and the others never ran out.
TEST_P(LogoutWhileTheDatabaseIsDown, EachWaitingLogoutHasItsOwnTime)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const int windowMs = 20000;
    service->registers().setLogoutRetry(100, windowMs);
    service->databaseWorker().setProbeIntervalMs(100);
    const QStringList addresses = { QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4") };
    std::vector<std::unique_ptr<RawRegister>> tills;
    for (const QString &address : addresses) {
        tills.push_back(std::make_unique<RawRegister>(address, home->port()));
        tills.back()->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;anna;u;PC;"));
    }
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("select count(*) from Login where IsActive='T'")) == 3; }));
    concourse.reset();
    ASSERT_TRUE(cluster->stop()) << cluster->problem().toStdString();

    QElapsedTimer sinceFirst;
    sinceFirst.start();
    tills[0]->close();
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts() == QStringList { addresses[0] }; }));
    // Well into the first one's time, the other two leave.
    ASSERT_FALSE(waitUntil([] { return false; }, windowMs / 2));
    tills[1]->close();
    tills[2]->close();
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts().size() == 3; }));
    EXPECT_EQ(service->registers().pendingLogouts().first(), addresses[0]);

    ASSERT_TRUE(waitUntil([&] { return !service->registers().pendingLogouts().contains(addresses[0]); }, 2 * windowMs));
    EXPECT_GE(sinceFirst.elapsed(), windowMs);
    EXPECT_EQ(service->registers().pendingLogouts(), (QStringList { addresses[1], addresses[2] }));

    ASSERT_TRUE(cluster->start()) << cluster->problem().toStdString();
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts().isEmpty(); }, windowMs));
    concourse = home->open(QStringLiteral("DataConcourse"));
    EXPECT_EQ(activeLogins(addresses[0]), 1) << "given up";
    EXPECT_EQ(activeLogins(addresses[1]), 0);
    EXPECT_EQ(activeLogins(addresses[2]), 0);
}

// "Who is logged in" as the answer lists it, sorted: address, computer and cashier of each.
QStringList listedUsers(const QByteArray &answer)
{
    const QString text = wire::decodeFrame(answer);
    const QStringList fields = text.split(QLatin1Char(';'));
    if (fields.size() < 3 || fields[0] != QLatin1String("3"))
        return { QStringLiteral("not an answer: ") + text };
    const QString lists = fields.mid(2).join(QLatin1Char(';'));
    const QStringList addresses = lists.section(QLatin1Char('|'), 0, 0).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QStringList names = lists.section(QLatin1Char('|'), 1).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (addresses.size() != names.size() || fields[1].toInt() != addresses.size())
        return { QStringLiteral("lists that do not match: ") + text };
    QStringList users;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        users << addresses[i] + QLatin1Char(' ') + names[i];
    users.sort();
    return users;
}

// Two tills are logged in when the database stops; one of them leaves. Five more log in while
// it is down, and two of those leave. "Who is logged in" meanwhile is answered with why there
// is no list. As the database returns, with the writes still waiting their next try, it lists
// what the server knows: the till that stayed and the three that came and stayed. Once the
// writes are done, every login is in the log, in order with its logout. Before, a login that
// met the database down was lost and the question got no answer at all; then the list just
// after the outage still named the till that had left and none of the three.
TEST_P(LogoutWhileTheDatabaseIsDown, LoginsMadeMeanwhileAreWrittenInOrderWithTheirLogouts)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    service->registers().setLogoutRetry(100, 120000);
    service->databaseWorker().setProbeIntervalMs(100);
    QStringList addresses;
    std::vector<std::unique_ptr<RawRegister>> tills;
    auto logIn = [&](int i) {
        addresses << QStringLiteral("127.0.0.%1").arg(10 + i);
        tills.push_back(std::make_unique<RawRegister>(addresses.last(), home->port()));
        tills.back()->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;收银%1;u;PC%1;").arg(i));
    };
    logIn(0);
    logIn(1);
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("select count(*) from Login where IsActive='T'")) == 2; }));
    concourse.reset();
    ASSERT_TRUE(cluster->stop()) << cluster->problem().toStdString();
    tills[0]->close();
    for (int i = 2; i < 7; ++i)
        logIn(i);
    ASSERT_TRUE(waitUntil([&] { return service->registers().pendingLogouts().size() == 6; }));
    tills[2]->close();
    tills[3]->close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 4; }));
    tills[4]->sendText(QStringLiteral("2;1"));
    ASSERT_TRUE(waitUntil([&] { return !tills[4]->frames().isEmpty(); }));
    EXPECT_TRUE(tills[4]->frames().first().startsWith("3;-1;")) << tills[4]->frames().first().toStdString();
    tills[4]->frames().clear();

    const QStringList stayed = {
        QStringLiteral("127.0.0.11 PC1:收银1"),
        QStringLiteral("127.0.0.14 PC4:收银4"),
        QStringLiteral("127.0.0.15 PC5:收银5"),
        QStringLiteral("127.0.0.16 PC6:收银6"),
    };
    // The writes wait for their next try while the question is asked.
    service->registers().setLogoutRetry(10 * 60 * 1000, 120000);
    ASSERT_TRUE(cluster->start()) << cluster->problem().toStdString();
    QByteArray answer;
    ASSERT_TRUE(waitUntil([&] {
        tills[4]->sendText(QStringLiteral("2;1"));
        if (!waitUntil([&] { return !tills[4]->frames().isEmpty(); }))
            return false;
        answer = tills[4]->frames().takeFirst();
        return !answer.startsWith("3;-1;");
    }, 60000)) << answer.toStdString();
    EXPECT_EQ(service->registers().pendingLogouts().size(), 6) << "the writes were done before the question";
    EXPECT_EQ(listedUsers(answer), stayed);

    service->registers().setLogoutRetry(100, 120000);
    ASSERT_TRUE(waitUntil([&] {
        return service->registers().pendingLogouts().isEmpty() && service->databaseWorker().pending() == 0;
    }, 60000));
    concourse = home->open(QStringLiteral("DataConcourse"));
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from Login where ComputerNoIP=:a and AccountUser=:u"),
                      { { QStringLiteral("a"), addresses[i] }, { QStringLiteral("u"), QStringLiteral("收银%1").arg(i) } }),
            1)
            << addresses[i].toStdString();
        EXPECT_EQ(activeLogins(addresses[i]), i == 0 || i == 2 || i == 3 ? 0 : 1) << addresses[i].toStdString();
    }
    tills[4]->sendText(QStringLiteral("2;1"));
    ASSERT_TRUE(waitUntil([&] { return !tills[4]->frames().isEmpty(); }));
    EXPECT_EQ(listedUsers(tills[4]->frames().first()), stayed);
}

INSTANTIATE_TEST_SUITE_P(OwnServer, LogoutWhileTheDatabaseIsDown, testing::Values(Engine::PostgreSQL), dbtest::engineName);

// A database host that takes connections and never answers (a hung server, a host gone
// behind a firewall that still completes the handshake): every connect waits out its
// time-out. The port of the test's own server, stopped, taken by a listener that does so.
class SilentListener
{
public:
    explicit SilentListener(quint16 port)
    {
        m_server.setMaxPendingConnections(1000);
        m_listening = m_server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                m_taken.append(socket);
        });
    }
    bool listening() const { return m_listening; }
    // Connections it took, each left waiting for an answer.
    int taken() const { return int(m_taken.size()); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_taken;
    bool m_listening = false;
};

class DatabaseThatDoesNotAnswer : public LogoutWhileTheDatabaseIsDown
{
protected:
    void TearDown() override
    {
        // The home's databases are dropped on the test's server: it must answer again.
        if (silent) {
            silent.reset();
            EXPECT_TRUE(cluster->start()) << cluster->problem().toStdString();
        }
        LogoutWhileTheDatabaseIsDown::TearDown();
    }

    // Tills log in from 127.0.0.10 on, and the database stops answering.
    void tillsLogInAndTheDatabaseFallsSilent(int count)
    {
        ASSERT_NO_FATAL_FAILURE(startServer());
        for (int i = 0; i < count; ++i) {
            tills.push_back(std::make_unique<RawRegister>(QStringLiteral("127.0.0.%1").arg(10 + i), home->port()));
            tills.back()->sendText(QStringLiteral("1;1;2024-01-02 08:00:00;till%1;u;PC%1;").arg(i));
        }
        ASSERT_TRUE(waitUntil([&] {
            return scalar(QStringLiteral("select count(*) from Login where IsActive='T'")) == count;
        }));
        concourse.reset();
        ASSERT_TRUE(cluster->stop()) << cluster->problem().toStdString();
        silent = std::make_unique<SilentListener>(quint16(QUrl(cluster->url()).port()));
        ASSERT_TRUE(silent->listening());
    }

    std::vector<std::unique_ptr<RawRegister>> tills;
    std::unique_ptr<SilentListener> silent;
};

// Ten tills leave together while the database does not answer. Two others keep talking
// meanwhile: a hello is answered and a message relayed while the logouts still wait on the
// database. Before, each logout held the loop for the connect's 5 s, one after the other.
// Once the database answers again, every logout is done.
TEST_P(DatabaseThatDoesNotAnswer, TillsLeavingHoldUpNoOtherTill)
{
    ASSERT_NO_FATAL_FAILURE(tillsLogInAndTheDatabaseFallsSilent(10));
    service->registers().setLogoutRetry(100, 10 * 60 * 1000);
    RawRegister sender(QStringLiteral("127.0.0.2"), home->port());
    RawRegister receiver(QStringLiteral("127.0.0.3"), home->port());
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 12; }));

    for (auto &till : tills)
        till->close();
    ASSERT_TRUE(waitUntil([&] { return service->activeConnections() == 2; }, 30000));
    // Generous: ten connects waited out one after the other take 50 s.
    for (int round = 0; round < 3; ++round) {
        const QString text = QStringLiteral("4;127.0.0.3;PC-A;anna;round %1").arg(round);
        sender.sendText(text);
        sender.sendText(QStringLiteral("0;"));
        ASSERT_TRUE(waitUntil([&] { return receiver.frames().size() == round + 1 && sender.frames().size() == round + 1; }, 30000))
            << "round " << round;
        EXPECT_EQ(receiver.frames().last(), gbk(text));
        EXPECT_TRUE(sender.frames().last().startsWith("0;T;F;F;"));
        // The loop answered while the logouts' work still waited on the silent host.
        if (round == 0) {
            EXPECT_GT(service->databaseWorker().pending(), 0);
        }
    }
    EXPECT_GT(silent->taken(), 0);

    silent.reset();
    ASSERT_TRUE(cluster->start()) << cluster->problem().toStdString();
    ASSERT_TRUE(waitUntil([&] {
        return service->registers().pendingLogouts().isEmpty() && service->databaseWorker().pending() == 0;
    }, 60000));
    concourse = home->open(QStringLiteral("DataConcourse"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from Login where IsActive='T'")), 0);
}

// Stopping the server with twenty tills connected while the database does not answer ends
// within a bound: before, each till's logout waited out the connect in turn (100 s and more).
TEST_P(DatabaseThatDoesNotAnswer, StoppingWithTillsConnectedEnds)
{
    ASSERT_NO_FATAL_FAILURE(tillsLogInAndTheDatabaseFallsSilent(20));
    QElapsedTimer stopping;
    stopping.start();
    service->RequestServiceState(false);
    EXPECT_FALSE(service->running());
    service.reset();
    EXPECT_LT(stopping.elapsed(), 40000);
    EXPECT_TRUE(waitUntil([&] {
        return std::none_of(tills.begin(), tills.end(), [](const auto &till) { return till->connected(); });
    }));
}

INSTANTIATE_TEST_SUITE_P(OwnServer, DatabaseThatDoesNotAnswer, testing::Values(Engine::PostgreSQL), dbtest::engineName);

} // namespace
