// The server window headless: it starts the service, shows the log and its
// operator command disconnects exactly the chosen register.

#include "serverfixture.h"

#include "corelink/regsettings.h"
#include "corelink/units.h"
#include "components/widgets/grid/flatdbgrid.h"
#include "platform/db/dbtest_engines.h"
#include "tests/support/scratchbook.h"
#include "server/forms/loginlogdataset.h"
#include "server/forms/sessionend.h"
#include "server/forms/vtserverform.h"
#include "server/accountbooksdb.h"
#include "server/databaseworker.h"
#include "server/registerserver.h"
#include "server/serverpublic.h"
#include "server/servercommands.h"
#include "server/serverservice.h"

#include "wire/wirecodec.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <csignal>
#include <optional>

using namespace servertest;

namespace {

TEST(VTServerForm, StartsServingAndDisconnectsTheChosenRegisterOnly)
{
    ServerWindowHome window;

    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    EXPECT_FALSE(form.MIStart->isEnabled());
    EXPECT_TRUE(form.MIPause->isEnabled());

    RawRegister first(QStringLiteral("127.0.0.2"), window.home.port());
    RawRegister second(QStringLiteral("127.0.0.2"), window.home.port());
    first.sendText(QStringLiteral("1;1;2099-01-02 08:00:00;anna;u;POS01;"));
    second.sendText(QStringLiteral("1;1;2099-01-02 08:00:05;bert;u;POS02;"));
    ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() == 2; }));

    // The newer row belongs to the second connection; only it is closed.
    form.logData().setRecNo(2);
    ASSERT_TRUE(form.selectedRow().has_value());
    EXPECT_EQ(form.selectedRow()->connectPort, second.localPort());
    window.answerer.answerButton(platform::IDOK);
    form.DisconnectUserClick();
    ASSERT_TRUE(waitUntil([&] { return !second.connected(); }));
    EXPECT_TRUE(first.connected());
    ASSERT_EQ(window.answerer.calls().size(), 1);
    EXPECT_TRUE(window.answerer.calls().first().text.contains(QStringLiteral("POS02")));

    form.show();
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty())
        form.grab().save(QDir(dir).filePath(QStringLiteral("tscorvantaserver.png")));

    // The caption button only hides the window; the service goes on.
    form.close();
    EXPECT_TRUE(form.service().running());
    EXPECT_TRUE(form.isHidden() || form.isMinimized());
}

// Answers the confirmation box only after more registers logged in and the
// window took their rows, as an operator who waits a moment would.
class SlowOperator : public platform::DialogAnswerer
{
public:
    std::function<void()> whileOpen;
    QList<platform::DialogRequest> calls;

    platform::DialogReply answer(const platform::DialogRequest &request) override
    {
        calls << request;
        if (whileOpen)
            whileOpen();
        return { platform::IDOK, QString() };
    }
};

TEST(VTServerForm, LoginsArrivingWhileTheDisconnectBoxIsOpenDoNotChangeWhomItCloses)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    server::SetServerDirectories(home.path());
    SlowOperator slow;
    platform::DialogAnswererGuard guard(&slow);
    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());

    RawRegister chosen(QStringLiteral("127.0.0.2"), home.port());
    chosen.sendText(QStringLiteral("1;1;2099-01-02 08:00:00;anna;u;POS01;"));
    ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() == 1; }));
    std::vector<std::unique_ptr<RawRegister>> others;
    slow.whileOpen = [&] {
        // New logins, and the chosen computer's own row closed by a second login of its address.
        for (int i = 0; i < 40; ++i) {
            others.push_back(std::make_unique<RawRegister>(QStringLiteral("127.0.1.%1").arg(i + 1), home.port()));
            others.back()->sendText(QStringLiteral("1;1;2099-01-02 08:01:00;u%1;u;PC%1;").arg(i));
        }
        RawRegister(QStringLiteral("127.0.0.2"), home.port()).sendText(QStringLiteral("1;1;2099-01-02 08:02:00;bert;u;POS01;"));
        ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() == 42; }));
    };
    form.logData().First();
    form.DisconnectUserClick();
    ASSERT_EQ(slow.calls.size(), 1);
    EXPECT_TRUE(slow.calls.first().text.contains(QStringLiteral("anna")));
    // The confirmed register, by its address and port, and no other.
    ASSERT_TRUE(waitUntil([&] { return !chosen.connected(); }));
    for (const auto &other : others)
        EXPECT_TRUE(other->connected());
}

TEST(VTServerForm, ABurstOfLoginsIsTakenInTurnsAndTheLogRefreshedAFewTimes)
{
    ServerWindowHome window;
    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    QSignalSpy grew(&form.service(), &server::ServerService::logGrew);

    constexpr int Logins = 600;
    // Each is taken here, however far past what one address may make in a minute.
    form.service().commands().loginRate().setRate(Logins, 60000);
    RawRegister burst(QStringLiteral("127.0.0.2"), window.home.port());
    RawRegister other(QStringLiteral("127.0.0.3"), window.home.port());
    QByteArray logins;
    for (int i = 0; i < Logins; ++i)
        logins += wire::encodeMessage(QStringLiteral("1;1;2099-01-02 08:00:00;c%1;u;POS01;").arg(i));
    QElapsedTimer burstTime;
    burstTime.start();
    burst.sendBytes(logins);
    other.sendText(QStringLiteral("0;"));
    ASSERT_TRUE(waitUntil([&] { return !other.frames().isEmpty(); }));
    // The other register's hello was answered long before the burst was through.
    auto db = window.home.open(QStringLiteral("DataConcourse"));
    auto rows = [&db] {
        QSqlQuery q = db->run(QStringLiteral("select count(*) from Login"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    EXPECT_LT(rows(), Logins / 2);

    ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() == Logins; }, 120000));
    // At most one refresh per period, however fast the logins came.
    EXPECT_LE(grew.size(), burstTime.elapsed() / server::ServerService::LogRefreshMs + 2);
    // The rows taken bit by bit are those a full reload gives: one active, the rest closed.
    const QList<server::LoginRow> full = form.service().logRows();
    ASSERT_EQ(form.logData().rows().size(), full.size());
    for (int i = 0; i < full.size(); ++i) {
        EXPECT_EQ(form.logData().rows().at(i).isActive, full.at(i).isActive) << i;
        EXPECT_EQ(form.logData().rows().at(i).logoutTime, full.at(i).logoutTime) << i;
    }
    EXPECT_EQ(std::count_if(full.begin(), full.end(), [](const server::LoginRow &r) { return r.active(); }), 1);
    // And the grid's records say so too.
    int shownActive = 0;
    for (form.logData().First(); !form.logData().Eof(); form.logData().Next())
        shownActive += form.logData().FieldByName(QStringLiteral("IsActive"))->AsString() == QStringLiteral("是");
    EXPECT_EQ(shownActive, 1);
}

// The window's view of the log reads on a session of its own; that session freezes (its
// backend process stopped, as a host that no longer schedules it). Registers are still
// answered and their logins still written, and the window goes away within its bound.
// Before, the view was read on the loop after every login: the server answered nothing
// until the session woke, and a stop waited on it as long.
TEST(VTServerForm, AFrozenReadOfTheLogHoldsUpNeitherRegistersNorTheEnd)
{
    if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
        GTEST_SKIP() << "a session to freeze needs PostgreSQL (TAVOR_TEST_PG)";
    corelink::UnitScope units;
    ServerHome home(platform::Engine::PostgreSQL);
    const platform::Endpoint pg = dbtest::postgresEndpoint();
    corelink::WriteWordToReg(pg.user, QStringLiteral("SQLLogin"));
    corelink::WriteWordToReg(pg.password, QStringLiteral("SQLPassword"));
    // The window's server takes its databases' names from the machine's prefix.
    corelink::SetDatabasePrefix(home.prefix());
    QStringList made;
    const auto dropMade = qScopeGuard([&made] {
        corelink::SetDatabasePrefix(QString());
        for (const QString &name : std::as_const(made))
            testsupport::dropIfExists(testsupport::testServer(), name);
    });
    server::SetServerDirectories(home.path());
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);

    auto form = std::make_unique<server::TVTServerForm>();
    server::AccountBooksDB &books = form->service().accountBooks();
    made << books.dataConcourseName() << books.sampleBookName();
    ASSERT_TRUE(form->service().running());
    QSignalSpy read(&form->service(), &server::ServerService::logRead);
    ASSERT_TRUE(waitUntil([&] { return !read.isEmpty(); }));
    auto db = std::make_unique<platform::Database>();
    db->setEndpoint(testsupport::testServer());
    db->Params().setValue(QStringLiteral("DATABASE NAME"), books.dataConcourseName());
    db->Open();
    auto scalar = [&db](const QString &sql) {
        QSqlQuery q = db->run(sql);
        return q.next() ? q.value(0).toLongLong() : -1;
    };
    const qint64 viewSession = scalar(QStringLiteral(
        "select pid from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid() "
        "and query like '%left join Accountbooks%'"));
    ASSERT_GT(viewSession, 0);
    // Woken again whatever becomes of the test: other tests share this server.
    QProcess::startDetached(QStringLiteral("sh"), { QStringLiteral("-c"), QStringLiteral("sleep 120; kill -CONT %1 2>/dev/null").arg(viewSession) });
    if (::kill(pid_t(viewSession), SIGSTOP) != 0)
        GTEST_SKIP() << "the database server's processes are another user's: its session cannot be frozen";
    const auto wake = qScopeGuard([viewSession] { ::kill(pid_t(viewSession), SIGCONT); });

    const qsizetype reads = read.size();
    RawRegister first(QStringLiteral("127.0.0.2"), home.port());
    first.sendText(QStringLiteral("1;1;2099-01-02 08:00:00;anna;u;POS01;"));
    // The login is written, and the window's read of it goes to the frozen session.
    QSignalSpy grew(&form->service(), &server::ServerService::logGrew);
    ASSERT_TRUE(waitUntil([&] { return !grew.isEmpty(); }));
    RawRegister second(QStringLiteral("127.0.0.3"), home.port());
    second.sendText(QStringLiteral("0;"));
    second.sendText(QStringLiteral("1;1;2099-01-02 08:00:05;bert;u;POS02;"));
    ASSERT_TRUE(waitUntil([&] { return !second.frames().isEmpty(); }));
    EXPECT_TRUE(second.frames().first().startsWith("0;"));
    ASSERT_TRUE(waitUntil([&] { return scalar(QStringLiteral("select count(*) from Login where IsActive='T'")) == 2; }));
    EXPECT_EQ(read.size(), reads) << "no read came back from the frozen session";

    QElapsedTimer ending;
    ending.start();
    form.reset();
    EXPECT_LT(ending.elapsed(), server::DatabaseWorker::ShutdownWaitMs);
}

// The operator's list shows the registers logged in since the service started, whatever their
// own clocks say: a register whose clock is behind the server's (a minute and a half, or the
// eight hours of a clock on UTC) is listed and can be disconnected; a login of an earlier run
// whose register clock was ahead is not.
TEST(VTServerForm, TheActiveListShowsRegistersWhoseClockIsBehind)
{
    ServerWindowHome window;
    ServerHome &home = window.home;
    platform::ScriptedAnswerer &answerer = window.answerer;
    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    {
        // An entry the database stamped long before this start.
        auto db = home.open(QStringLiteral("DataConcourse"));
        db->execSQL(QStringLiteral("insert into Login (ComputerNoUser,AccountUser,ComputerNoName,AccountID,LoginTime,IsActive,"
                                   "ComputerNoIP,ConnectPort,DTime) values ('u','old','POS09',1,'2099-01-02 08:00:00','T','127.0.0.9',1,"
                                   "'2000-01-02 08:00:00')"));
    }
    const QString fmt = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const QDateTime now = QDateTime::currentDateTime();
    const struct
    {
        const char *address;
        QString loginTime;
    } registers[] = {
        { "127.0.0.2", now.addSecs(-90).toString(fmt) },
        { "127.0.0.3", now.addSecs(-8 * 3600).toString(fmt) },
        { "127.0.0.4", now.toString(fmt) },
    };
    std::vector<std::unique_ptr<RawRegister>> connected;
    for (const auto &r : registers) {
        connected.push_back(std::make_unique<RawRegister>(QString::fromLatin1(r.address), home.port()));
        connected.back()->sendText(QStringLiteral("1;1;%1;anna;u;POS%2;").arg(r.loginTime).arg(connected.size()));
    }
    ASSERT_TRUE(waitUntil([&] { return form.logData().RecordCount() >= 3; }));
    QStringList shown;
    for (const server::LoginRow &r : form.logData().rows())
        shown << r.computerNoIP;
    EXPECT_EQ(shown, (QStringList { QStringLiteral("127.0.0.2"), QStringLiteral("127.0.0.3"), QStringLiteral("127.0.0.4") }));
    EXPECT_EQ(form.service().logRows().size(), 3);

    // The register eight hours behind is the operator's to disconnect.
    form.logData().setRecNo(2);
    ASSERT_TRUE(form.selectedRow().has_value());
    EXPECT_EQ(form.selectedRow()->computerNoIP, QStringLiteral("127.0.0.3"));
    answerer.answerButton(platform::IDOK);
    form.DisconnectUserClick();
    ASSERT_TRUE(waitUntil([&] { return !connected.at(1)->connected(); }));
    EXPECT_TRUE(connected.at(0)->connected());
    EXPECT_TRUE(connected.at(2)->connected());
}

// The desktop's question at a logoff or shutdown, as the session manager puts it.
class DesktopAsks : public server::SessionEndQuestion
{
public:
    bool interaction = true;
    bool cancelled = false;
    bool allowsInteraction() override { return interaction; }
    void cancel() override { cancelled = true; }
};

struct SessionEndCase
{
    const char *name;
    bool registerConnected;
    bool interaction;
    int operatorAnswer; // to "是否断开所有连接？"; 0: no box expected
    bool refused;
};

class SessionEndTest : public ::testing::TestWithParam<SessionEndCase>
{
};

TEST_P(SessionEndTest, StopsInOrderOrRefusesTheLogoff)
{
    const SessionEndCase &c = GetParam();
    ServerWindowHome window;
    server::TVTServerForm form;
    ASSERT_TRUE(form.service().running());
    // The application's question reaches this window.
    EXPECT_TRUE(QObject::disconnect(qGuiApp, &QGuiApplication::commitDataRequest, &form, nullptr));
    QSignalSpy quit(&form, &server::TVTServerForm::quitRequested);

    std::optional<RawRegister> till;
    if (c.registerConnected) {
        till.emplace(QStringLiteral("127.0.0.2"), window.home.port());
        till->sendText(QStringLiteral("1;1;2099-01-02 08:00:00;anna;u;POS01;"));
        ASSERT_TRUE(waitUntil([&] { return form.service().activeConnections() == 1; }));
    }
    if (c.operatorAnswer)
        window.answerer.answerButton(c.operatorAnswer);
    DesktopAsks desktop;
    desktop.interaction = c.interaction;
    form.answerSessionEnd(desktop);

    ASSERT_EQ(window.answerer.calls().size(), c.operatorAnswer ? 1 : 0);
    if (c.operatorAnswer) {
        EXPECT_EQ(window.answerer.calls().first().text, QStringLiteral("当前服务器共有1活动连接。\n是否断开所有连接？"));
    }
    EXPECT_EQ(desktop.cancelled, c.refused);
    EXPECT_EQ(form.service().running(), c.refused);
    EXPECT_EQ(quit.size(), c.refused ? 0 : 1);
    EXPECT_EQ(form.MIStart->isEnabled(), !c.refused);
    EXPECT_EQ(form.MIPause->isEnabled(), c.refused);
    if (till && c.refused) {
        EXPECT_TRUE(till->connected());
    } else if (till) {
        EXPECT_TRUE(waitUntil([&] { return !till->connected(); }));
    }
    // A stop that the desktop forced leaves the operator's question as it was.
    if (!c.interaction && c.registerConnected) {
        form.service().RequestServiceState(true);
        ASSERT_TRUE(form.service().running());
        RawRegister again(QStringLiteral("127.0.0.2"), window.home.port());
        again.sendText(QStringLiteral("1;1;2099-01-02 08:05:00;anna;u;POS01;"));
        ASSERT_TRUE(waitUntil([&] { return form.service().activeConnections() == 1; }));
        window.answerer.answerButton(platform::IDNO);
        form.PauseServiceClick();
        EXPECT_EQ(window.answerer.calls().size(), 1);
        EXPECT_TRUE(form.service().running());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionEndTest,
    ::testing::Values(SessionEndCase { "NoRegisters", false, true, 0, false },
        SessionEndCase { "OperatorLetsItEnd", true, true, platform::IDYES, false },
        SessionEndCase { "OperatorKeepsTheServerRunning", true, true, platform::IDNO, true },
        SessionEndCase { "NoOneMayBeAsked", true, false, 0, false }),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
