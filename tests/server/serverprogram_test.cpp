// The server program itself, started as a service manager would, driven by
// the register's client: hello, login row, and the orderly stop on SIGTERM;
// and how it ends without a display when it cannot start, is signalled while
// starting, or is given local commands.

#include "serverfixture.h"

#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "pos/data/accountbooklock.h"
#include "pos/data/localprocedures.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"
#include "pos/frontend/sale/billsaving.h"
#include "platform/db/schemarunner.h"
#include "server/serversettings.h"
#include "tests/support/freeport.h"
#include "tests/support/scratchbook.h"
#include "tests/support/throwawaycluster.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

#include <thread>

using namespace servertest;

namespace {

class QuietHost : public posfront::ClientHost
{
public:
    void showWarning(const QString &) override {}
    void showInformation(const QString &) override {}
    void showSocketError(const QString &) override {}
    void setStatusText(const QString &text) override { status = text; }
    QString status;
};

// Everything under the folder, hidden entries too, as paths relative to it.
QStringList entriesUnder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        found << QDir(folder).relativeFilePath(it.next());
    return found;
}

TEST(ServerProgram, ServesRegistersAndStopsInOrderOnSigterm)
{
    corelink::UnitScope units;
    ClockRecorder clock;
    ServerHome home(platform::Engine::SQLite);
    home.setNetInfo(QStringLiteral("MultiServer"), QStringLiteral("true"));
    server::ServerSettings::setRegisterLogin({ QStringLiteral("posuser"), QStringLiteral("s3cret") });

    QProcess program;
    QTemporaryDir runtime;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVOR_SETTINGS_ROOT"), platform::settingsRoot());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    const QStringList madeByTheTest = entriesUnder(home.path());
    // A delay of 0 is none: the program starts at once. The home given as "--home=DIR".
    program.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaServer")),
        { QStringLiteral("0"), QStringLiteral("--home=") + home.path() });
    ASSERT_TRUE(program.waitForStarted());

    posdata::resetPosGlobals();
    posdata::asServerName = QStringLiteral("127.0.0.1");
    posdata::iServerPort = home.port();
    QuietHost host;
    posfront::ServerClient client(&host);
    // The program needs a moment to create its databases; the register simply tries again.
    bool online = false;
    // A refused connection ends a wait at once, so the budget is time, not attempts: a busy
    // machine may need seconds before the program listens.
    const QDeadlineTimer deadline(60000);
    while (!online && !deadline.hasExpired() && program.state() == QProcess::Running) {
        client.openSocket();
        online = posfront::WaitForServer(posfront::ServerClient::WaitTicks, &client, 10);
    }
    ASSERT_TRUE(online);
    EXPECT_EQ(posdata::asServerMainDir, QDir(home.path()).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(corelink::asSQLLogin, QStringLiteral("posuser"));

    client.SendLoginMessage(QStringLiteral("anna"));
    auto db = home.open(QStringLiteral("DataConcourse"));
    auto activeRows = [&db] {
        QSqlQuery q = db->run(QStringLiteral("select count(*) from Login where IsActive='T' and AccountUser='anna'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return activeRows() == 1; }));

    program.terminate(); // SIGTERM
    ASSERT_TRUE(waitUntil([&] { return program.state() == QProcess::NotRunning; }));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(activeRows(), 0);
    ASSERT_TRUE(waitUntil([&] { return !posdata::bOnline; }));
    EXPECT_EQ(host.status, QStringLiteral("单机模式"));

    // What the program wrote in its home (databases, log, folders) is its user's alone.
    QStringList made;
    for (const QString &entry : entriesUnder(home.path())) {
        if (madeByTheTest.contains(entry))
            continue;
        made << entry;
        const QFileInfo info(QDir(home.path()).filePath(entry));
        const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::WriteOther | QFile::ExeOther;
        EXPECT_EQ(info.permissions() & others, 0) << entry.toStdString();
    }
    for (const char *expected : { "Data", "Log/TSCorvantaServer.log", "Temp", "BackUp" })
        EXPECT_TRUE(made.contains(QString::fromLatin1(expected))) << expected;
}

// The program without a display, in a home of its own, with its own runtime directory.
class Program
{
public:
    explicit Program(ServerHome &home)
        : m_home(home)
    {
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("TAVOR_SETTINGS_ROOT"), platform::settingsRoot());
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    }
    ~Program()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcessEnvironment &env() { return m_env; }
    QProcess &process() { return m_process; }
    QString binary() const { return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaServer")); }

    void start(QStringList args = {}, const QStringList &wrapper = {})
    {
        args << QStringLiteral("--home") << m_home.path();
        m_process.setProcessEnvironment(m_env);
        if (wrapper.isEmpty())
            m_process.start(binary(), args);
        else
            m_process.start(wrapper.first(), wrapper.mid(1) + QStringList { binary() } + args);
        ASSERT_TRUE(m_process.waitForStarted());
    }
    bool ended(int capMs = 60000)
    {
        return waitUntil([&] { return m_process.state() == QProcess::NotRunning; }, capMs);
    }
    QString log() const
    {
        QFile file(QDir(m_home.path()).filePath(QStringLiteral("Log/TSCorvantaServer.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString instanceSocket() const { return m_runtime.filePath(QStringLiteral("Vantrel/TSCorvantaServer.socket")); }
    // The program answers a hello on its port (a busy machine may need a minute
    // before it listens: creating its databases under the sanitizers is slow).
    bool serving(const QString &from = QStringLiteral("127.0.0.9"))
    {
        return waitUntil(
                   [&] {
                       if (m_process.state() != QProcess::Running)
                           return true;
                       RawRegister reg(from, m_home.port());
                       reg.sendText(QStringLiteral("0;"));
                       return waitUntil([&] { return !reg.frames().isEmpty(); }, 5000);
                   },
                   120000)
            && m_process.state() == QProcess::Running;
    }
    void command(const QByteArray &line)
    {
        QLocalSocket socket;
        socket.connectToServer(instanceSocket());
        ASSERT_TRUE(socket.waitForConnected(5000)) << socket.errorString().toStdString();
        socket.write(line + '\n');
        ASSERT_TRUE(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
    }

private:
    ServerHome &m_home;
    QTemporaryDir m_runtime;
    QProcessEnvironment m_env;
    QProcess m_process;
};

// The real server program on a home of its own, and the register's client on line with it.
class RegisterOnTheProgram : public testing::Test
{
protected:
    // Starts the program with these NetInfo settings, then connects the client.
    void serve(const QList<QPair<QString, QString>> &netInfo, int keepAliveMs = posfront::ServerClient::KeepAliveMs)
    {
        home = std::make_unique<ServerHome>(platform::Engine::SQLite);
        for (const auto &[key, value] : netInfo)
            home->setNetInfo(key, value);
        server::ServerSettings::setRegisterLogin({ QStringLiteral("posuser"), QStringLiteral("s3cret") });
        program = std::make_unique<Program>(*home);
        program->start({ QStringLiteral("0") });
        ASSERT_TRUE(program->serving());
        posdata::resetPosGlobals();
        posdata::asServerName = QStringLiteral("127.0.0.1");
        posdata::iServerPort = home->port();
        posdata::iAccountBooksID = 1;
        client = std::make_unique<posfront::ServerClient>(&host);
        client->setKeepAliveInterval(keepAliveMs);
        client->openSocket();
        ASSERT_TRUE(posfront::WaitForServer(posfront::ServerClient::WaitTicks, client.get(), 10));
    }

    corelink::UnitScope units;
    ClockRecorder clock;
    std::unique_ptr<ServerHome> home;
    std::unique_ptr<Program> program;
    QuietHost host;
    std::unique_ptr<posfront::ServerClient> client;
};

// The register's window thread stops (a long statement, a start on a busy
// machine) for three times the server's bound on dead peers: its keep-alive
// thread keeps the link, and the next sale goes to the server's book.
TEST_F(RegisterOnTheProgram, ARegisterWhoseWindowThreadIsBusyStaysOnLineAndSavesOnTheServer)
{
    ASSERT_NO_FATAL_FAILURE(serve({ { QStringLiteral("DeadPeerSeconds"), QStringLiteral("1") } }, 200));
    posfront::ServerClient &client = *this->client;
    QSignalSpy lost(&client, &posfront::ServerClient::linkLost);
    client.SendLoginMessage(QStringLiteral("anna"));
    auto concourse = home->open(QStringLiteral("DataConcourse"));
    auto activeLogins = [&] {
        QSqlQuery q = concourse->run(QStringLiteral("select count(*) from Login where IsActive='T'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    ASSERT_TRUE(waitUntil([&] { return activeLogins() == 1; }));
    // A peer that says nothing shows the bound is in force.
    RawRegister silent(QStringLiteral("127.0.0.2"), home->port());
    ASSERT_TRUE(waitUntil([&] { return silent.connected(); }));

    std::this_thread::sleep_for(std::chrono::milliseconds(3000));

    EXPECT_TRUE(waitUntil([&] { return !silent.connected(); }));
    EXPECT_TRUE(client.isConnected());
    EXPECT_GE(client.keepAlivesSent(), 10);
    EXPECT_EQ(lost.count(), 0);
    ASSERT_TRUE(posdata::bOnline);
    EXPECT_EQ(activeLogins(), 1);

    // The next sale, as the register saves it on line: the share lock, then the bill.
    posdata::registerLocalProcedures();
    testsupport::ScratchBook local(platform::Engine::SQLite, QStringLiteral("TavorPos"),
        platform::SchemaRunner::defaultRoot(), QStringLiteral("tavorpos"));
    auto book = home->open(QStringLiteral("Sample1"));
    posdata::setComputerNoIPSource([&client] { return client.localAddress(); });
    posfront::BillStore store;
    store.server = book.get();
    store.local = &local.db();
    store.lockAccountBook = [&] { return posdata::LockAccountBook(*concourse, QStringLiteral("ACCSHARE"), true, false); };
    posfront::OpenBill bill;
    bill.dtBillTime = QDateTime(QDate(2026, 12, 16), QTime(9, 30, 15, 250));
    posfront::SaleLine line;
    line.SEQU = 1;
    line.COMMODITYID = 7;
    line.UNITID = 7;
    line.UNITQTY = 3;
    line.UNITPRICE = 2.5;
    line.QUANTITY = 3;
    line.SPRICE = 2.5;
    bill.lines.push_back(line);
    bill.dAmountDue = line.MoneySum();
    bill.payments.push_back({ 1, posfront::ptCash, QString(), bill.dAmountDue, 0 });
    const posfront::BillIdentity who { QStringLiteral("26121600101010010001"), 1, 1, 1, 1, 1, 1 };
    EXPECT_EQ(posfront::SaveBill(bill, who, store, false), posfront::SaveResult::Saved);
    posdata::setComputerNoIPSource({});
    QSqlQuery saved = book->run(QStringLiteral("select amount, billtime from PosComputerBill where bilLevelCode = :c"),
        { { QStringLiteral("c"), who.billCode } });
    ASSERT_TRUE(saved.next());
    EXPECT_EQ(qRound64(saved.value(0).toDouble() * 10000), 75000);
    QSqlQuery lockRow = concourse->run(QStringLiteral("select count(*) from ExclusiveLock where COMPUTERNOIP = :c and ACCSHARE = 'True'"),
        { { QStringLiteral("c"), client.localAddress() } });
    ASSERT_TRUE(lockRow.next());
    EXPECT_EQ(lockRow.value(0).toInt(), 1);
    QSqlQuery localBills = local.db().run(QStringLiteral("select count(*) from PosComputerBill"));
    ASSERT_TRUE(localBills.next());
    EXPECT_EQ(localBills.value(0).toInt(), 0);
    book.reset();
    concourse.reset();
}

// A register whose link the server closes says so in its log: a headless run has no status bar.
TEST_F(RegisterOnTheProgram, ARegisterThatLosesItsLinkSaysSoInItsLog)
{
    ASSERT_NO_FATAL_FAILURE(serve({}));

    static QStringList logged;
    logged.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
        logged << text;
    });
    program->process().kill();
    const bool offLine = waitUntil([&] { return !posdata::bOnline; });
    qInstallMessageHandler(previous);
    ASSERT_TRUE(offLine);
    EXPECT_EQ(host.status, QStringLiteral("单机模式"));
    const QString expected = QStringLiteral("lost the link to the server 127.0.0.1:%1").arg(home->port());
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const QString &line) {
        return line.startsWith(expected) && line.contains(QStringLiteral("selling off line"));
    })) << logged.join(u'\n').toStdString();
}

TEST(ServerProgram, AFailedStartWithoutADisplayIsLoggedAndEndsNonZero)
{
    corelink::UnitScope units;
    for (const QByteArray &name : { QByteArray("port taken"), QByteArray("schema missing"), QByteArray("database down") }) {
        const char *c = name.constData();
        ServerHome home(platform::Engine::SQLite);
        Program program(home);
        QTcpServer taken;
        QTemporaryDir noSchema;
        // A port nothing listens on: a database server that is down.
        const quint16 downPort = testsupport::freePort();
        const QString down = QStringLiteral("postgresql://tavor@127.0.0.1:%1").arg(downPort);
        if (name == "port taken")
            ASSERT_TRUE(taken.listen(QHostAddress::Any, home.port()));
        else if (name == "schema missing")
            program.env().insert(QStringLiteral("TAVOR_SCHEMA_DIR"), noSchema.path());
        else
            home.setNetInfo(QStringLiteral("SQLServer"), down);
        program.start();
        // Before, the program sat in a box no one could see, for ever.
        ASSERT_TRUE(program.ended()) << c;
        EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit) << c;
        EXPECT_EQ(program.process().exitCode(), 1) << c;
        // What the box would have said is in the log.
        const QString log = program.log();
        EXPECT_TRUE(log.contains(QStringLiteral("critical tavor.server: 错误: "))) << c << "\n" << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("the service did not start"))) << c;
        if (name == "database down") {
            // Before, only the guess to restart the machine: now where it tried, and the server's words.
            // (under the login the server holds, whichever the address names)
            EXPECT_TRUE(log.contains(QRegularExpression(
                QStringLiteral("数据库服务器：postgresql://[^@\\s]*@127\\.0\\.0\\.1:%1\n").arg(downPort))))
                << log.toStdString();
            const qsizetype why = log.indexOf(QStringLiteral("原因："));
            ASSERT_GE(why, 0) << log.toStdString();
            EXPECT_TRUE(log.mid(why).contains(QStringLiteral("refused"), Qt::CaseInsensitive)) << log.toStdString();
            // It does not try again, and the old words after it (not installed, no login) are
            // said not to be the cause.
            EXPECT_TRUE(log.mid(why).contains(QStringLiteral("does not try again: start it once the database server answers")))
                << log.toStdString();
            const qsizetype guess = log.indexOf(QStringLiteral("SQLSERVER未安装或未设置好登陆账号和密码!"));
            ASSERT_GT(guess, why) << log.toStdString();
            EXPECT_TRUE(log.mid(guess).contains(QStringLiteral("the database server did not answer"))) << log.toStdString();
        }
    }
}

// The stored login that the database server refuses: before, the log said only that the
// login was refused. Now it names the login, the server and the set-up command that stores
// the right one, and never the password. The set-up's repair is printed with every option the
// shop was set up with: before, a shop with an alias, run as printed, had its server pointed at
// this computer's name.
TEST(ServerProgram, AStoredLoginTheDatabaseRefusesIsNamedWithTheWayToMendIt)
{
    if (!testsupport::ThrowawayCluster::installed())
        GTEST_SKIP() << "no PostgreSQL programs here to run a server of the test's own";
    corelink::UnitScope units;
    testsupport::ThrowawayCluster cluster;
    ASSERT_TRUE(cluster.isRunning()) << cluster.problem().toStdString();
    const QUrl url(cluster.url());
    struct Case
    {
        const char *name;
        QString serverName; // NetInfo's SQLServer
        QString alias;      // led by Servers.ini to the cluster; empty: none
        QString prefix;
        QString registerRole;
        QString reportRole;
        QString options; // what the repair command holds between --settings-root and --repair-logins
    };
    const Case cases[] = {
        { "by its address", QStringLiteral("postgresql://%1@127.0.0.1:%2").arg(url.userName()).arg(url.port()), {}, {}, {}, {},
            QStringLiteral(" --server-role %1").arg(url.userName()) },
        { "by an alias, with a prefix and roles of its own", QStringLiteral("tills.shop.test"), QStringLiteral("tills.shop.test"),
            QStringLiteral("shop2_"), QStringLiteral("shop2_pos"), QStringLiteral("shop2_report"),
            QStringLiteral(" --alias tills.shop.test --database-prefix shop2_ --server-role %1 --register-role shop2_pos "
                           "--report-role shop2_report")
                .arg(url.userName()) },
    };
    const QString wrongPassword = QStringLiteral("Not-%1-its-password").arg(url.password());
    platform::IniFile servers(QStringLiteral("Servers.ini"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ServerHome home(platform::Engine::SQLite);
        home.setNetInfo(QStringLiteral("SQLServer"), c.serverName);
        if (!c.alias.isEmpty())
            servers.WriteString(QStringLiteral("Servers"), c.alias, QStringLiteral("postgresql://127.0.0.1:%1").arg(url.port()));
        corelink::SetDatabasePrefix(c.prefix);
        server::ServerSettings::setServerLogin({ url.userName(), wrongPassword });
        server::ServerSettings::setRegisterLogin({ c.registerRole, c.registerRole.isEmpty() ? QString() : QStringLiteral("pw") });
        server::ServerSettings::setReportLogin({ c.reportRole, c.reportRole.isEmpty() ? QString() : QStringLiteral("pw") });
        Program program(home);
        program.start();
        const bool ended = program.ended();
        for (const auto set : { &server::ServerSettings::setServerLogin, &server::ServerSettings::setRegisterLogin,
                 &server::ServerSettings::setReportLogin })
            set({});
        corelink::SetDatabasePrefix(QString());
        if (!c.alias.isEmpty())
            servers.DeleteKey(QStringLiteral("Servers"), c.alias);
        ASSERT_TRUE(ended);
        EXPECT_EQ(program.process().exitCode(), 1);
        const QString log = program.log();
        const QString where = QStringLiteral("postgresql://%1@127.0.0.1:%2").arg(url.userName()).arg(url.port());
        EXPECT_TRUE(log.contains(QStringLiteral("the database server at %1 refused the server's stored login \"%2\"")
                                     .arg(where, url.userName())))
            << log.toStdString();
        // The tool by its folder: the operator's PATH rarely holds it.
        const QString tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaSetup"));
        EXPECT_TRUE(log.contains(QStringLiteral("TAVOR_SERVER_DB_LOGIN=%1 TAVOR_SERVER_DB_PASSWORD=<its password> "
                                                "%4 --home %2 --settings-root %3 configure")
                                     .arg(url.userName(), QDir::cleanPath(home.path()), platform::settingsRoot(), tool)))
            << log.toStdString();
        // A password the set-up made up is known to no one: the way out is the set-up's repair.
        EXPECT_TRUE(log.contains(QStringLiteral("bash scripts/setup-postgres --postgres postgresql://ADMIN@127.0.0.1:%1 --home %2 "
                                                "--settings-root %3%4 --repair-logins, then start this server again")
                                     .arg(url.port())
                                     .arg(QDir::cleanPath(home.path()), platform::settingsRoot(), c.options)))
            << log.toStdString();
        EXPECT_FALSE(log.contains(wrongPassword)) << log.toStdString();
    }
}

// A shop on SQLite is upgraded by hand as the server's start upgrades it, without a login:
// a book that lacks an index gets it, a second run finds it up to date, and a home whose
// databases were never made is told in one line what makes them.
TEST(SetupProgram, UpgradeBringsAShopOnSQLiteUpToDateWithoutALogin)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    auto upgrade = [&home](QString *out, QString *err) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TAVOR_SETTINGS_ROOT"), platform::settingsRoot());
        tool.setProcessEnvironment(env);
        tool.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaSetup")),
            { QStringLiteral("--home"), home.path(), QStringLiteral("upgrade") });
        EXPECT_TRUE(tool.waitForFinished(120000));
        *out = QString::fromUtf8(tool.readAllStandardOutput());
        *err = QString::fromUtf8(tool.readAllStandardError());
        return tool.exitCode();
    };
    QString out, err;
    EXPECT_EQ(upgrade(&out, &err), 1) << out.toStdString();
    EXPECT_EQ(err, QStringLiteral("TSCorvantaSetup: no database TS8112_1_DataConcourse in %1: the server's first start makes "
                                  "the shop's databases (TSCorvantaServer --home %2)\n")
                       .arg(QDir(home.path()).filePath(QStringLiteral("Data")), home.path()));
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Data/TS8112_1_DataConcourse.db"))));

    {
        Program program(home);
        program.start();
        ASSERT_TRUE(program.serving()) << program.log().toStdString();
        program.process().terminate();
        ASSERT_TRUE(program.ended());
    }
    home.open(QStringLiteral("Sample1"))->execSQL(QStringLiteral("drop index PosComputerBill_Serial"));
    ASSERT_EQ(upgrade(&out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("TS8112_1_Sample1: changed PosComputerBill_Serial\n")) << err.toStdString();
    QSqlQuery q = home.open(QStringLiteral("Sample1"))->run(
        QStringLiteral("select count(*) from sqlite_master where type = 'index' and name = 'PosComputerBill_Serial'"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
    ASSERT_EQ(upgrade(&out, &err), 0) << err.toStdString();
    EXPECT_EQ(out, QStringLiteral("TS8112_1_Sample1: up to date\n"));
    EXPECT_EQ(err, QString());
}

// Started by hand on a fresh home, with no variable naming the database scripts and
// no source tree: the program finds them from its own folder and creates its databases.
TEST(ServerProgram, OnAFreshHomeItFindsItsDatabaseScriptsFromItsOwnFolder)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    Program program(home);
    program.env().remove(QStringLiteral("TAVOR_SCHEMA_DIR"));
    program.env().remove(QStringLiteral("TAVOR_SOURCE_DIR"));
    program.start();
    ASSERT_TRUE(program.serving()) << program.log().toStdString();
    EXPECT_TRUE(QFile::exists(QDir(home.path()).filePath(QStringLiteral("Data/TS8112_1_Sample1.db"))));
    program.process().terminate();
    ASSERT_TRUE(program.ended());
    EXPECT_EQ(program.process().exitCode(), 0);
}

TEST(ServerProgram, ASignalWhileItWaitsToStartEndsItAtOnceNonZero)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    Program program(home);
    program.start({ QStringLiteral("600") });
    // The instance socket is taken before the delay: from then on it waits.
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(program.instanceSocket()); }, 60000));
    program.process().terminate();
    ASSERT_TRUE(program.ended(30000));
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 1);
}

TEST(ServerProgram, LocalCommandsASecondStartAndThenSigtermEndItCleanly)
{
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    Program program(home);
    program.start();
    ASSERT_TRUE(program.serving());
    // Each opens a box while the service runs; answered into the log, no one waits.
    program.command("maintenance");
    program.command("restore");
    ASSERT_TRUE(program.serving());

    // A second start, of another home, hands over to the first and ends; without a display no
    // window shows that, so it says why, naming the server that runs, and ends non-zero.
    QTemporaryDir otherHome;
    QProcess second;
    second.setProcessEnvironment(program.process().processEnvironment());
    second.start(program.binary(), { QStringLiteral("--home"), otherHome.path() });
    ASSERT_TRUE(second.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return second.state() == QProcess::NotRunning; }, 60000));
    EXPECT_EQ(second.exitCode(), 1);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains(QStringLiteral("another server already runs on this computer (pid %1, home %2, port %3); this one ends")
                                  .arg(program.process().processId())
                                  .arg(QDir(home.path()).absolutePath())
                                  .arg(home.port())))
        << said.toStdString();
    QFile secondLog(QDir(otherHome.path()).filePath(QStringLiteral("Log/TSCorvantaServer.log")));
    ASSERT_TRUE(secondLog.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(secondLog.readAll()).contains(QStringLiteral("another server already runs on this computer (pid ")));
    EXPECT_TRUE(program.serving());

    program.command("stop");
    ASSERT_TRUE(waitUntil([&] { return program.log().contains(QStringLiteral("service stopped")); }));
    program.process().terminate();
    ASSERT_TRUE(program.ended());
    EXPECT_EQ(program.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.process().exitCode(), 0);
    EXPECT_TRUE(program.log().contains(QStringLiteral("服务器已启动,请暂停服务器！")));
}

TEST(ServerProgram, TwoHundredIdleSocketsFromOnePeerDoNotLockOutTheRegisters)
{
    const QString prlimit = QStandardPaths::findExecutable(QStringLiteral("prlimit"));
    if (prlimit.isEmpty())
        GTEST_SKIP() << "prlimit (util-linux) is not installed";
    corelink::UnitScope units;
    ServerHome home(platform::Engine::SQLite);
    Program program(home);
    // A file limit of 128, as on the computer where it was seen.
    program.start({}, { prlimit, QStringLiteral("--nofile=128:128") });
    ASSERT_TRUE(program.serving(QStringLiteral("127.0.0.3")));

    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 200; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->bind(QHostAddress(QStringLiteral("127.0.0.2")), 0);
        idle.back()->connectToHost(QHostAddress(QStringLiteral("127.0.0.1")), home.port());
    }
    waitUntil([&] {
        return std::all_of(idle.begin(), idle.end(), [](const auto &s) { return s->state() != QAbstractSocket::ConnectingState; });
    });
    // Another register still gets in and is answered.
    EXPECT_TRUE(program.serving(QStringLiteral("127.0.0.4")));
    // The refusals make one line, not one per connect.
    ASSERT_TRUE(waitUntil([&] { return program.log().contains(QStringLiteral("refused 127.0.0.2:")); }));
    EXPECT_EQ(program.log().count(QStringLiteral("refused 127.0.0.2:")), 1);
    program.process().terminate();
    ASSERT_TRUE(program.ended());
    EXPECT_EQ(program.process().exitCode(), 0);
}

} // namespace
