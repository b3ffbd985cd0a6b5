// The register's side of the link without a server: the wait's tick rule,
// the stored server setting and the start-up choices when no server answers.

#include "corelink/units.h"
#include "platform/settings/registry.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/connectionwait.h"
#include "pos/frontend/client/serverclient.h"

#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

using posfront::ConnectionWait;
using posfront::ServerClient;

const QString kKey = QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet");

QString stored(const QString &name)
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kKey, true);
    return reg.ReadString(name);
}

class ClientTest : public testing::Test
{
protected:
    void SetUp() override
    {
        posdata::resetPosGlobals();
        platform::Registry(platform::HKEY_LOCAL_MACHINE).DeleteKey(kKey);
    }
    corelink::UnitScope units;
};

TEST_F(ClientTest, WaitTicksEndOnLineOffLineOrCountDown)
{
    struct Case
    {
        int ticks;
        const char *mainDir;
        ConnectionWait::Outcome outcome;
        int ticksAfter;
        bool online;
    };
    const Case cases[] = {
        { 0, "/srv/", ConnectionWait::Outcome::Offline, 0, false }, // out of ticks wins over a late reply
        { 3, "/srv/", ConnectionWait::Outcome::Online, 3, true },
        { 3, "", ConnectionWait::Outcome::Waiting, 2, false },
        { 1, "", ConnectionWait::Outcome::Waiting, 0, false },
    };
    for (const Case &c : cases) {
        posdata::resetPosGlobals();
        posdata::asServerName = QStringLiteral("shop-server");
        posdata::iServerPort = 9300;
        posdata::iWaitTicks = c.ticks;
        posdata::asServerMainDir = QString::fromLatin1(c.mainDir);
        EXPECT_EQ(ConnectionWait().tick(), c.outcome) << c.ticks << c.mainDir;
        EXPECT_EQ(posdata::iWaitTicks, c.ticksAfter) << c.ticks << c.mainDir;
        EXPECT_EQ(posdata::bOnline, c.online) << c.ticks << c.mainDir;
        if (c.outcome == ConnectionWait::Outcome::Offline)
            EXPECT_TRUE(posdata::asServerMainDir.isEmpty());
    }
    // Going on line stored the server that answered.
    EXPECT_EQ(stored(QStringLiteral("VTServer")), QStringLiteral("shop-server"));
    EXPECT_EQ(stored(QStringLiteral("ServerPort")), QStringLiteral("9300"));
}

TEST_F(ClientTest, APortThatIsNoNumberGives9191AndIsWrittenBack)
{
    const QList<QPair<QString, int>> cases = { { QStringLiteral("abc"), 9191 }, { QString(), 9191 },
        { QStringLiteral("9300"), 9300 } };
    for (const auto &[text, port] : cases) {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(kKey, true);
        reg.WriteString(QStringLiteral("ServerPort"), text);
        ServerClient::readServerSetting();
        EXPECT_EQ(posdata::iServerPort, port) << text.toStdString();
        EXPECT_EQ(stored(QStringLiteral("ServerPort")), QString::number(port)) << text.toStdString();
    }
}

// Answers the start-up dialogs from a script.
class ScriptHost : public posfront::ClientHost
{
public:
    QStringList shown;
    bool tryAnother = false;
    int choices = 0;
    void ShowSelectServer() override { ++choices; }
    bool askOtherServer() override
    {
        shown << QStringLiteral("ask");
        return std::exchange(tryAnother, false);
    }
    void showWarning(const QString &text) override { shown << QStringLiteral("warning:") + text; }
    void showInformation(const QString &text) override { shown << QStringLiteral("information:") + text; }
    void showSocketError(const QString &text) override { shown << QStringLiteral("error:") + text; }
};

TEST_F(ClientTest, StartUpWithoutAServerNameWorksOffLine)
{
    ScriptHost host;
    ServerClient client(&host);
    EXPECT_FALSE(client.ConnectToServer());
    EXPECT_FALSE(posdata::bOnline);
    EXPECT_EQ(host.shown, QStringList { QStringLiteral("warning:系统将工作在单机模式下！") });
}

TEST_F(ClientTest, AServerThatNeverAnswersEndsInTheQuestionAndOffLine)
{
    // Accepts the connection, never replies.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kKey, true);
    reg.WriteString(QStringLiteral("VTServer"), QStringLiteral(" 127.0.0.1 "));
    reg.WriteString(QStringLiteral("ServerPort"), QString::number(silent.serverPort()));

    ScriptHost host;
    host.tryAnother = true; // yes once, then no
    ServerClient client(&host);
    client.setWaitInterval(1);
    EXPECT_FALSE(client.ConnectToServer());
    EXPECT_EQ(host.choices, 2);
    EXPECT_EQ(host.shown, QStringList({ QStringLiteral("ask"), QStringLiteral("ask"),
                              QStringLiteral("information:系统将工作在单机模式下！") }));
    EXPECT_FALSE(posdata::bOnline);
}

TEST_F(ClientTest, ARefusedConnectionEndsTheWaitWithTheErrorText)
{
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        closedPort = probe.serverPort();
    }
    posdata::asServerName = QStringLiteral("127.0.0.1");
    posdata::iServerPort = closedPort;
    ScriptHost host;
    ServerClient client(&host);
    client.openSocket();
    // 1000 ticks would be far too long for a refused port: the error cuts the wait short.
    EXPECT_FALSE(posfront::WaitForServer(1000, &client, 5));
    EXPECT_GE(posdata::iWaitTicks, 0);
    EXPECT_LE(posdata::iWaitTicks, 1);
    EXPECT_EQ(host.shown, QStringList { QStringLiteral("error:服务器没有启动，或者端口号不正确！") });
}

} // namespace
