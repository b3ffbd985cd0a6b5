// The server's own log: one line per misbehaving peer and minute, and a log
// file in its home that is rotated by size and readable by its owner only.

#include "server/logthrottle.h"
#include "server/serverlogfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using server::LogThrottle;

TEST(LogThrottle, OneLinePerKeyAndWindowWithTheCountOfTheRest)
{
    QStringList lines;
    LogThrottle throttle([&](const QString &line) { lines << line; }, 60000);
    // 2,000 refusals of one address in 0.1 s, and one of another.
    for (int i = 0; i < 2000; ++i)
        throttle.log(QStringLiteral("refused 10.0.0.9"), QStringLiteral("refused 10.0.0.9:%1").arg(40000 + i), i / 20);
    throttle.log(QStringLiteral("refused 10.0.0.8"), QStringLiteral("refused 10.0.0.8:1"), 100);
    EXPECT_EQ(lines, QStringList({ QStringLiteral("refused 10.0.0.9:40000"), QStringLiteral("refused 10.0.0.8:1") }));

    // Within the window nothing is told; once it passed the held lines are counted.
    throttle.flush(59999);
    EXPECT_EQ(lines.size(), 2);
    throttle.flush(60000);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.last(), QStringLiteral("1999 more like: refused 10.0.0.9:41999"));
    EXPECT_EQ(throttle.keys(), 1); // 10.0.0.8 is still within its window
    throttle.flush(60100);
    EXPECT_EQ(lines.size(), 3); // nothing was held for 10.0.0.8
    EXPECT_EQ(throttle.keys(), 0);

    // The next line of a key after its window carries the count held since.
    throttle.log(QStringLiteral("k"), QStringLiteral("a"), 100000);
    throttle.log(QStringLiteral("k"), QStringLiteral("b"), 100001);
    throttle.log(QStringLiteral("k"), QStringLiteral("c"), 160000);
    EXPECT_EQ(lines.last(), QStringLiteral("c (1 more like it in the last minute)"));
}

TEST(LogThrottle, ManyAddressesShareOneEntryPastTheLimit)
{
    int written = 0;
    LogThrottle throttle([&](const QString &) { ++written; });
    for (int i = 0; i < LogThrottle::MaxKeys * 4; ++i)
        throttle.log(QStringLiteral("refused fd00::%1").arg(i, 0, 16), QStringLiteral("x"), 0);
    EXPECT_EQ(throttle.keys(), LogThrottle::MaxKeys + 1);
    EXPECT_EQ(written, LogThrottle::MaxKeys + 1);
}

Q_LOGGING_CATEGORY(lcLogTest, "tavor.server.test")

TEST(ServerLogFile, LinesGoToTheHomeAndTheFileIsRotatedBySize)
{
    QTemporaryDir home;
    {
        server::ServerLogFile log(home.path(), 4096, 2);
        ASSERT_TRUE(log.error().isEmpty()) << log.error().toStdString();
        EXPECT_EQ(log.fileName(), QDir(home.path()).filePath(QStringLiteral("Log/TSCorvantaServer.log")));
        for (int i = 0; i < 400; ++i)
            qCWarning(lcLogTest).noquote() << QStringLiteral("line %1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(40, QLatin1Char('x'));
    }
    const QString file = server::ServerLogFile::fileIn(home.path());
    // Two old files and the current one; nothing older is kept, none passes the size.
    for (const QString &name : { file, file + QStringLiteral(".1"), file + QStringLiteral(".2") }) {
        const QFileInfo info(name);
        ASSERT_TRUE(info.exists()) << name.toStdString();
        EXPECT_LE(info.size(), 4096) << name.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".3")));
    QFile current(file);
    ASSERT_TRUE(current.open(QIODevice::ReadOnly));
    const QByteArray text = current.readAll();
    EXPECT_TRUE(text.contains("warning tavor.server.test: line 0399 ")) << text.right(200).toStdString();
    EXPECT_FALSE(text.contains("line 0000 "));
}

} // namespace
