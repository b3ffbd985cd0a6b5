// An unattended sale on a shop whose server and book are on PostgreSQL, with the links
// between the register and both of them dropping right after the bill is saved there.
#include "platform/db/database.h"
#include "platform/db/schemarunner.h"
#include "tests/programs/programrun.h"
#include "tests/support/cutproxy.h"
#include "tests/support/freeport.h"
#include "tests/support/scratchbook.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>
#include <tuple>
#include <gtest/gtest.h>

namespace linkdroptest {
namespace {

using programrun::binary;
using programrun::cashierLogin;
using programrun::serviceEnvironment;
using programrun::writeOwnerOnly;

// The demo's shop on the server of TAVOR_TEST_PG, its databases under a prefix of their own:
// the server reaches PostgreSQL directly, the register through relays to PostgreSQL and to
// the server, each of which a test can cut.
class LinkDropShop : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("TAVOR_TEST_PG"))
            GTEST_SKIP() << "TAVOR_TEST_PG not set";
        for (const QString &dir : { home, settings, till, tillSettings })
            ASSERT_TRUE(QDir().mkpath(dir));
        pg = testsupport::testServer();
        const QString root = platform::SchemaRunner::defaultRoot();
        for (const auto &[name, schema] : { std::pair { "DataConcourse", "dataconcourse" }, { "Sample1", "accountbook" } }) {
            QStringList seeds;
            for (const QString &suffix : { QStringLiteral(".sql"), QStringLiteral("-postgresql.sql") })
                if (const QString f = QDir(root).filePath(QStringLiteral("demo/%1%2").arg(QString::fromLatin1(schema), suffix)); QFile::exists(f))
                    seeds << f;
            const QString database = prefix + QStringLiteral("TS8112_1_") + QString::fromLatin1(name);
            testsupport::createSeeded(pg, database, root, QString::fromLatin1(schema), seeds);
            made << database;
        }
        pgRelay = std::make_unique<testsupport::CutProxy>(pg.host, pg.port);
        configure(home, settings, pg.port, port);
        configure(shop.filePath(QStringLiteral("till-home")), tillSettings, pgRelay->port(), port);
        writeOwnerOnly(tillSettings + QStringLiteral("/Devices.ini"), "[Ports]\nLPT1=" + QFile::encodeName(till) + "/printer.out\n");
        writeOwnerOnly(till + QStringLiteral("/Set.ini"), "[set]\nComputerNoID=1\nFilialeID=1\nStoreID=1\nComputerNoCode=001\n");
        startServer();
        serverRelay = std::make_unique<testsupport::CutProxy>(QStringLiteral("127.0.0.1"), port);
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.terminate();
            server.waitForFinished(60000);
        }
        serverRelay.reset();
        pgRelay.reset();
        for (const QString &database : made) {
            try {
                testsupport::dropIfExists(pg, database);
            } catch (const std::exception &e) {
                ADD_FAILURE() << "dropping a test database failed: " << e.what();
            }
        }
    }

    // A settings root whose server name 127.0.0.1 leads to PostgreSQL on `pgPort`, the test's
    // login for the server and the registers.
    void configure(const QString &serverHome, const QString &root, int pgPort, quint16 serverPort)
    {
        QUrl target;
        target.setScheme(QStringLiteral("postgresql"));
        target.setHost(pg.host);
        target.setPort(pgPort);
        QProcess setup;
        QProcessEnvironment env = serviceEnvironment(runtime.path());
        for (const char *who : { "SERVER", "REGISTER" }) {
            env.insert(QStringLiteral("TAVOR_%1_DB_LOGIN").arg(QString::fromLatin1(who)), pg.user);
            env.insert(QStringLiteral("TAVOR_%1_DB_PASSWORD").arg(QString::fromLatin1(who)), pg.password);
        }
        setup.setProcessEnvironment(env);
        setup.start(binary("TSCorvantaSetup"),
            { QStringLiteral("--home"), serverHome, QStringLiteral("--settings-root"), root, QStringLiteral("configure"),
                QStringLiteral("--port"), QString::number(serverPort), QStringLiteral("--sql-server"), QStringLiteral("127.0.0.1"),
                QStringLiteral("--alias"), QStringLiteral("127.0.0.1=") + target.toString(), QStringLiteral("--database-prefix"),
                prefix });
        ASSERT_TRUE(setup.waitForFinished(60000));
        ASSERT_EQ(setup.exitCode(), 0) << setup.readAllStandardError().constData();
    }

    void startServer()
    {
        server.setProcessEnvironment(serviceEnvironment(runtime.path()));
        server.start(binary("TSCorvantaServer"), { QStringLiteral("--home"), home, QStringLiteral("--settings-root"), settings });
        ASSERT_TRUE(server.waitForStarted());
        const QDeadlineTimer listening(180000);
        while (!serverSaid.contains(QStringLiteral("listening on port %1").arg(port)) && server.state() == QProcess::Running
            && !listening.hasExpired()) {
            server.waitForReadyRead(200);
            serverSaid += QString::fromLocal8Bit(server.readAllStandardError());
        }
        ASSERT_TRUE(serverSaid.contains(QStringLiteral("listening on port %1").arg(port))) << qPrintable(serverSaid);
    }

    // Till 001 through the relays, cashier 001 selling `basket`; its exit code and what it said.
    std::pair<int, QString> sell(const QString &basket)
    {
        QProcess pos;
        pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
        pos.start(binary("TavorPos"),
            QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), tillSettings, QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(serverRelay->port()), QStringLiteral("--start"), QStringLiteral("network") }
                + cashierLogin + QStringList { QStringLiteral("--sell"), basket });
        if (!pos.waitForStarted())
            return { -1, QStringLiteral("did not start") };
        const bool ended = pos.waitForFinished(300000);
        const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
        if (!ended) {
            pos.kill();
            pos.waitForFinished();
            return { -1, said };
        }
        return { pos.exitStatus() == QProcess::NormalExit ? pos.exitCode() : -1, said };
    }

    QTemporaryDir shop;
    QTemporaryDir runtime;
    const QString home = shop.filePath(QStringLiteral("server"));
    const QString settings = shop.filePath(QStringLiteral("settings"));
    const QString till = shop.filePath(QStringLiteral("register"));
    const QString tillSettings = shop.filePath(QStringLiteral("register-settings"));
    const QString prefix = QStringLiteral("ld%1_").arg(QUuid::createUuid().toString(QUuid::Id128).left(10));
    quint16 port = testsupport::freePort();
    platform::Endpoint pg;
    QStringList made;
    QProcess server;
    QString serverSaid;
    std::unique_ptr<testsupport::CutProxy> pgRelay;
    std::unique_ptr<testsupport::CutProxy> serverRelay;
};

// Both links drop as soon as the bill's save is answered: the register connects again before it
// reads the bill and the day's figures, says so, and counts the sale it made. Before, it went off
// line, the rows of its bill were "not connected" and the day report read none of the server's book.
// With the server gone for good the run still ends 0 (the bill stands), and the figures it can
// give say what they leave out.
TEST_F(LinkDropShop, LinksLostAfterTheSaveAreMadeAgainBeforeTheDayReport)
{
    const QString basket = QStringLiteral("6973112000104*3,6973112000302;50");
    pgRelay->onCut = [this] { serverRelay->dropAll(); };
    pgRelay->cutOnceAnsweredAfter("INSERT INTO POSCOMPUTERBILL(");
    auto [code, said] = sell(basket);
    ASSERT_TRUE(pgRelay->hasCut()) << qPrintable(said);
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("(server)\n"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("connecting again\nTavorPos: on line again\n"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("PosComputerBill: "))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("当日销售总金额: 9.50\n"))) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("not connected"))) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("error:"))) << qPrintable(said);

    // The next sale, and the server does not come back.
    pgRelay->onCut = [this] {
        serverRelay->refuse(true);
        serverRelay->dropAll();
    };
    pgRelay->cutOnceAnsweredAfter("INSERT INTO POSCOMPUTERBILL(");
    std::tie(code, said) = sell(basket);
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("(server)\n"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("connecting again\nTavorPos: still off line"))) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("not connected"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("error: off line: bill "))) << qPrintable(said);
}

} // namespace
} // namespace linkdroptest
