// Parts of the server that need no socket: the allowed-register list, the
// port dialog's rule and the call into the maintenance package.

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/db/sqlparams.h"
#include "server/allowedpeers.h"
#include "server/forms/setserverportform.h"
#include "server/maintenance.h"
#include "server/serverpublic.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using server::AllowedPeers;

// Each row builds its own AllowedPeers from the list text, so no row depends on another. A failing
// row prints its list and peer.
TEST(AllowedPeers, AllowsListedAddressesAndSubnetsOnly)
{
    struct Case
    {
        const char *list;
        const char *peer;
        bool allowed;
    };
    const Case cases[] = {
        { "", "127.0.0.1", true }, // this computer only by default
        { "", "::ffff:127.0.0.1", true },
        { "", "192.0.2.10", false },
        { "10.0.0.5", "10.0.0.5", true },
        { "10.0.0.5", "::ffff:10.0.0.5", true }, // a dual-stack socket reports IPv4 peers mapped
        { "10.0.0.5", "10.0.0.6", false },
        { "10.0.0.5", "127.0.0.1", false }, // a list replaces the default, loopback included
        { "192.168.1.0/24; 10.0.0.5", "192.168.1.77", true },
        { "192.168.1.0/24,10.0.0.5", "192.168.2.1", false },
        { "fd00::/8", "fd00::1", true },
        { "not-an-address 192.168.1.300", "192.168.1.30", false },
    };
    for (const Case &c : cases) {
        const AllowedPeers peers(QString::fromLatin1(c.list));
        EXPECT_EQ(peers.allows(QHostAddress(QString::fromLatin1(c.peer))), c.allowed) << c.list << " / " << c.peer;
    }
    EXPECT_EQ(AllowedPeers(QStringLiteral("not-an-address 10.0.0.1 192.168.1.300")).problems(),
        QStringList({ QStringLiteral("not-an-address"), QStringLiteral("192.168.1.300") }));
    EXPECT_EQ(AllowedPeers::addressText(QHostAddress(QStringLiteral("::ffff:10.1.2.3"))), QStringLiteral("10.1.2.3"));
}

TEST(ServerPort, OnlyWholeNumbersFromOneTo65535)
{
    // -1 stands for "no port", which works because it can never be a valid one. Surrounding space,
    // trailing letters and the hex form are refused, not trimmed or converted.
    const QList<QPair<QString, int>> cases = {
        { QStringLiteral("9191"), 9191 }, { QStringLiteral("1"), 1 }, { QStringLiteral("65535"), 65535 },
        { QStringLiteral("0"), -1 }, { QStringLiteral("65536"), -1 }, { QStringLiteral("80a"), -1 },
        { QStringLiteral(" 80"), -1 }, { QStringLiteral("-5"), -1 }, { QStringLiteral("0x50"), -1 },
    };
    for (const auto &[text, port] : cases)
        EXPECT_EQ(server::parseServerPort(text).value_or(-1), port) << text.toStdString();
}

TEST(Maintenance, HandsThePackageTheNineteenParametersInOrder)
{
    corelink::UnitScope units;
    QTemporaryDir dir;
    server::SetServerDirectories(dir.path());
    corelink::asSQLLogin = QStringLiteral("sa");
    const QString report = dir.filePath(QStringLiteral("report.txt"));
    // The report path travels in the environment, so it has to be set before the call below.
    qputenv("LEDGERKEEP_STUB_REPORT", report.toLocal8Bit());
    QString error;
    ASSERT_TRUE(server::RunAccountBookMaintenance(0, &error,
        { QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Ledgerkeep")) }))
        << error.toStdString();
    qunsetenv("LEDGERKEEP_STUB_REPORT");
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Skipping empty parts drops the piece after a final newline. A parameter with an empty value
    // still counts, since its line holds the name and "=".
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The mode line plus nineteen parameters make 20, so an index is also the parameter's
    // position. ASSERT stops here on a short report, before at(19) would read past the end.
    ASSERT_EQ(lines.size(), 20);
    EXPECT_EQ(lines.at(0), QStringLiteral("mode=0"));
    EXPECT_EQ(lines.at(1), QStringLiteral("asAccountBooksDBName="));
    EXPECT_EQ(lines.at(3), QStringLiteral("asMainDBDir=") + corelink::asMainDBDir);
    EXPECT_EQ(lines.at(9), QStringLiteral("asSQLLogin=sa"));
    EXPECT_EQ(lines.at(11), QStringLiteral("asAppVersion=1-8112"));
    // A null parameter is reported as <null>, unlike the empty string at position 1.
    EXPECT_EQ(lines.at(17), QStringLiteral("IBServerDirectory=<null>"));
    EXPECT_EQ(lines.at(19), QStringLiteral("Result:out=<null>"));
}

TEST(ServerCaptions, TheEditionIsNamedOnce)
{
    // The product name is a global shared with other tests, so it is put back at the end. The loop
    // uses EXPECT, which lets a mismatch carry on to that restore.
    const QString saved = corelink::asProductionName;
    struct Case
    {
        const char *product;
        const char *caption;
    };
    const Case cases[] = { { "衡川医药零售网络版", "衡川医药零售网络版" }, { "衡川医药零售", "衡川医药零售网络版" } };
    for (const Case &c : cases) {
        corelink::asProductionName = QString::fromUtf8(c.product);
        EXPECT_EQ(server::infoCaption(), QString::fromUtf8(c.caption)) << c.product;
    }
    corelink::asProductionName = saved;
}

// The only candidate path does not exist, so the call must return false and fill in the error
// text.
TEST(Maintenance, AMissingPackageIsReportedNotCalled)
{
    QString error;
    EXPECT_FALSE(server::RunAccountBookMaintenance(0, &error, { QStringLiteral("/nonexistent/Ledgerkeep") }));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
