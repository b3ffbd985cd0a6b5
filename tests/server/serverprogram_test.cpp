// The server program itself, started as a service manager would, driven by
// the register's client: hello, login row, and the orderly stop on SIGTERM.

#include "serverfixture.h"

#include "corelink/globals.h"
#include "platform/settings/paths.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"
#include "server/serversettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>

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

TEST(ServerProgram, ServesRegistersAndStopsInOrderOnSigterm)
{
    corelink::UnitScope units;
    ClockRecorder clock;
    ServerHome home(platform::Engine::SQLite);
    home.setNetInfo(QStringLiteral("MultiServer"), QStringLiteral("true"));
    server::ServerSettings::setRegisterLogin({ QStringLiteral("posuser"), QStringLiteral("s3cret") });

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVOR_SETTINGS_ROOT"), platform::settingsRoot());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // "abc" is no delay: the program starts at once.
    program.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("TSCorvantaServer")),
        { QStringLiteral("abc"), QStringLiteral("--home"), home.path() });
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
}

} // namespace
