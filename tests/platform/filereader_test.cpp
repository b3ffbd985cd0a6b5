// A file handed to us is read only when it is a regular file of bounded size; anything else
// is refused at once with its reason, never waited on or read without end.

#include "platform/filereader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(FileReaderTest, ReadsARegularFileWholeAndThroughALink)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("layout.rpt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the literal starts with a zero byte. The 200004 bytes catch a
    // reader that stops at a zero or after its first buffer.
    const QByteArray bytes = QByteArray(200000, 'x') + QByteArray("\0end", 4);
    f.write(bytes);
    f.close();
    // The limit equals the size: a file of exactly that many bytes is still read.
    EXPECT_EQ(platform::readRegularFile(path, bytes.size()), bytes);
    const QString link = dir.filePath(QStringLiteral("link.rpt"));
    ASSERT_TRUE(QFile::link(path, link));
    EXPECT_EQ(platform::readRegularFile(link, bytes.size()), bytes);
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QFile e(empty);
    ASSERT_TRUE(e.open(QIODevice::WriteOnly));
    e.close();
    // An empty file gives empty bytes and no exception.
    EXPECT_EQ(platform::readRegularFile(empty, 10), QByteArray());
}

TEST(FileReaderTest, RefusesWhatIsNoRegularFileOfBoundedSize)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    // A plain open of a pipe for reading waits for a writer. None ever comes here, so a reader
    // that did not check first would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString big = dir.filePath(QStringLiteral("big"));
    QFile f(big);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // One byte over the limit of 1000 used below.
    f.write(QByteArray(1001, 'x'));
    f.close();
    const QString linkToZero = dir.filePath(QStringLiteral("zero.rpt"));
    // A link is judged by what it leads to: a regular file is read in the test above, a device is
    // refused here.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), linkToZero));
    using Kind = platform::EFileReadError::Kind;
    struct Case
    {
        QString path;
        const char *reason;
        Kind kind;
    };
    const QList<Case> cases = {
        { fifo, "不是普通文件", Kind::NotRegular }, // a named pipe without a writer: no wait
        { QStringLiteral("/dev/zero"), "不是普通文件", Kind::NotRegular }, // a device without end
        { linkToZero, "不是普通文件", Kind::NotRegular },
        { dir.path(), "是一个目录", Kind::NotRegular },
        { big, "文件太大", Kind::TooLarge },
        { dir.filePath(QStringLiteral("missing")), "No such file", Kind::Missing },
    };
    // Each refusal is checked three ways: a part of its reason, its kind, and a message that
    // begins with the path exactly as the caller gave it.
    for (const Case &c : cases) {
        try {
            platform::readRegularFile(c.path, 1000);
            ADD_FAILURE() << qPrintable(c.path) << " was read";
        } catch (const platform::EFileReadError &e) {
            EXPECT_TRUE(e.reason().contains(QString::fromUtf8(c.reason))) << qPrintable(e.message());
            EXPECT_EQ(e.kind(), c.kind) << qPrintable(e.message());
            EXPECT_TRUE(e.message().startsWith(c.path + QStringLiteral(": "))) << qPrintable(e.message());
        }
    }
}

} // namespace
