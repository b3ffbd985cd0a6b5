// The register's side of the link without a server: the stored server
// setting and the start-up choices when no server answers.

#include "corelink/units.h"
#include "platform/settings/registry.h"
#include "platform/settings/paths.h"
#include "pos/data/forms/frmconnectwaiting.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"
#include "pos/frontend/client/serverclient.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using posfront::ServerClient;

// The key under the local machine root that holds the server's name and port. The tests write it,
// the client reads it, and SetUp deletes it.
const QString kKey = QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet");

// Reads through a Registry object of its own, so a test sees what was stored and not what the
// client holds in memory.
QString stored(const QString &name)
{
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kKey, true);
    return reg.ReadString(name);
}

class ClientTest : public testing::Test
{
protected:
    // The globals and the stored key both outlive a single test, so both are cleared here. Without
    // this, a name or port left by one test would decide how the next one starts up.
    void SetUp() override
    {
        posdata::resetPosGlobals();
        platform::Registry(platform::HKEY_LOCAL_MACHINE).DeleteKey(kKey);
    }
    corelink::UnitScope units;
};

TEST_F(ClientTest, APortThatIsNoNumberGives9191AndIsWrittenBack)
{
    // Text that is no number, or none at all, gives 9191, and the stored text becomes "9191" too.
    // The text "9300" is a number, so it is used and stays as it was.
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
    // Each dialog adds its kind and text in the order of the calls, so one comparison checks which
    // boxes came, what they said and in what order.
    QStringList shown;
    bool tryAnother = false;
    // Counted apart from the list above, so the list does not tell where a server selection falls
    // between the questions.
    int choices = 0;
    void ShowSelectServer() override { ++choices; }
    bool askOtherServer() override
    {
        shown << QStringLiteral("ask");
        // Gives the prepared answer once and leaves false behind. A yes can therefore come only
        // once, and the client's retries come to an end.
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
    // Listening is enough for a client to connect, even though nothing here takes the connection
    // up. The system picks a free port, which is why the port is read back for the setting.
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(kKey, true);
    reg.WriteString(QStringLiteral("VTServer"), QStringLiteral(" 127.0.0.1 "));
    reg.WriteString(QStringLiteral("ServerPort"), QString::number(silent.serverPort()));

    ScriptHost host;
    host.tryAnother = true; // yes once, then no
    ServerClient client(&host);
    // The shortest tick, since this test sits through the full wait twice.
    client.setWaitInterval(1);
    EXPECT_FALSE(client.ConnectToServer());
    EXPECT_EQ(host.choices, 2);
    // The first question gets yes and the second no, so there are two questions and then the
    // off-line notice. That notice is an information box here, while a missing server name brings
    // the same text as a warning.
    EXPECT_EQ(host.shown, QStringList({ QStringLiteral("ask"), QStringLiteral("ask"),
                              QStringLiteral("information:系统将工作在单机模式下！") }));
    EXPECT_FALSE(posdata::bOnline);
}

TEST_F(ClientTest, ARefusedConnectionEndsTheWaitWithTheErrorText)
{
    quint16 closedPort;
    {
        // The probe finds a port that is free and gives it up when the block ends. The block is
        // needed: while the probe still listened, the connection would be accepted instead of
        // refused.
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
    // The refusal may arrive before the first tick or just after it, so both 0 and 1 are accepted.
    EXPECT_GE(posdata::iWaitTicks, 0);
    EXPECT_LE(posdata::iWaitTicks, 1);
    EXPECT_EQ(host.shown, QStringList { QStringLiteral("error:服务器没有启动，或者端口号不正确！") });
}

// Runs the wait window's ticks itself instead of showing it.
class TickingPosHost : public posdata::PosHost
{
public:
    int shownInterval = 0;
    int execDialog(QDialog &dialog) override
    {
        // The cast is to a reference, so any other dialog throws std::bad_cast here instead of
        // being ticked as if it were the wait window.
        auto &window = dynamic_cast<posdata::TFrmConnectWaiting &>(dialog);
        shownInterval = window.Timer1->interval();
        // Calls the tick directly for as long as the window keeps its timer running. The limit of
        // 100 ends the loop if no tick ever stops the timer.
        for (int i = 0; i < 100 && window.Timer1->isActive(); ++i)
            window.Timer1Timer();
        return dialog.result();
    }
};

TEST_F(ClientTest, TheRegistersWaitIsTheWaitWindowAndAFailedTickClosesTheSocket)
{
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    posdata::asServerName = QStringLiteral("127.0.0.1");
    posdata::iServerPort = silent.serverPort();
    ScriptHost host;
    ServerClient client(&host);
    client.setWaitInterval(7);
    client.openSocket();
    const QDeadlineTimer deadline(5000);
    // The connection completes through the event loop, so the loop has to run here. The test needs
    // a live socket before the wait begins, otherwise finding it closed at the end would prove
    // nothing.
    while (!client.isConnected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(client.isConnected());

    // The reply is in, but the server cannot be remembered: the machine hive is unreadable.
    QFile hive(QDir(platform::settingsRoot()).filePath(QStringLiteral("machine.reg")));
    // Remembered before the file is overwritten, because it decides whether the end of the test
    // writes the old content back or removes the file.
    const bool hadHive = hive.exists();
    QByteArray saved;
    if (hadHive && hive.open(QIODevice::ReadOnly)) {
        saved = hive.readAll();
        hive.close();
    }
    ASSERT_TRUE(hive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    hive.write("this is no hive line\n");
    hive.close();
    // Set by hand, since the silent server sends nothing that could fill it.
    posdata::asServerMainDir = QStringLiteral("/srv/tavor/");
    posdata::bOnline = false;

    TickingPosHost ticking;
    posdata::PosHost *previous = posdata::setPosHost(&ticking);
    // ScriptHost does not override waitForServer, so this runs the wait that ClientHost itself
    // provides, which opens its window through the PosHost set just above.
    const bool online = host.waitForServer(ServerClient::WaitTicks, &client);
    // The ticking host is a local object, so the previous one goes back at once, ahead of the
    // ASSERT below that could leave the test early.
    posdata::setPosHost(previous);
    if (hadHive) {
        ASSERT_TRUE(hive.open(QIODevice::WriteOnly | QIODevice::Truncate));
        hive.write(saved);
        hive.close();
    } else {
        hive.remove();
    }

    // The 7 given to setWaitInterval reached the window's timer.
    EXPECT_EQ(ticking.shownInterval, 7);
    EXPECT_FALSE(online);
    EXPECT_FALSE(client.isConnected());
}

} // namespace
