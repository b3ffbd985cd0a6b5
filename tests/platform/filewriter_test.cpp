// A file is written whole or not at all; a node that is not a regular file is written in place
// or refused, never replaced.

#include "platform/filewriter.h"
#include "platform/pdffile.h"
#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <thread>

namespace {

// The marker keeps an unreadable file from passing for an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The file is closed when f goes out of scope, so its bytes are there for the next step. A failed
// ASSERT leaves only this helper, but the test is still marked as failed.
void putFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Follows links and returns the permission bits, or 0 if the file cannot be examined.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// Everything in the folder but the named files: a temporary left behind shows here.
QStringList strayFiles(const QTemporaryDir &dir, const QStringList &expected)
{
    // Hidden and System are needed to list dot files, dangling links and special files too. Only
    // the top folder is read, not the folders below it.
    QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : expected)
        names.removeAll(name);
    return names;
}

TEST(FileWriterTest, ReplacesAFileWholeAndOwnerOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rpt"));
    putFile(path, "old");
    ::chmod(QFile::encodeName(path).constData(), 0644);
    const QByteArray big(300000, 'x');
    // Without an access argument the new file is 0600, although the one it replaces was 0644.
    platform::writeFile(path, big);
    EXPECT_EQ(fileBytes(path), big);
    EXPECT_EQ(modeOf(path), mode_t(0600));
    EXPECT_EQ(strayFiles(dir, { QStringLiteral("r.rpt") }), QStringList());

    platform::writeFile(path, "again", platform::FileAccess::KeepMode);
    EXPECT_EQ(modeOf(path), mode_t(0600)) << "kept";
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // KeepMode takes over whatever the old file had, here 0640, so the 0600 above was kept and not
    // merely set again.
    platform::writeFile(path, "kept", platform::FileAccess::KeepMode);
    EXPECT_EQ(modeOf(path), mode_t(0640));
}

TEST(FileWriterTest, WritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("target.rpt"));
    const QString link = dir.filePath(QStringLiteral("link.rpt"));
    putFile(target, "old");
    ASSERT_TRUE(QFile::link(target, link));
    // Renaming a new file onto the link's own name would turn the link into a regular file and
    // leave the target with its old bytes.
    platform::writeFile(link, "new");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(fileBytes(target), QByteArray("new"));
}

// link -> sub/mid -> ../target (relative, read from mid's own folder): every link stays a link
// and the file at the end of the chain takes the bytes, whether it exists yet or not.
TEST(FileWriterTest, FollowsAChainOfLinksToItsEnd)
{
    for (const bool targetExists : { true, false }) {
        SCOPED_TRACE(targetExists ? "existing target" : "new target");
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
        const QString target = dir.filePath(QStringLiteral("target.rpt"));
        const QString mid = dir.filePath(QStringLiteral("sub/mid"));
        const QString link = dir.filePath(QStringLiteral("link"));
        if (targetExists)
            putFile(target, "old");
        // The text is stored as it stands and read from sub, where it leads to target.rpt in the
        // top folder. Read from the top folder, it would lead out of it.
        ASSERT_EQ(::symlink("../target.rpt", QFile::encodeName(mid).constData()), 0);
        ASSERT_EQ(::symlink("sub/mid", QFile::encodeName(link).constData()), 0);
        platform::writeFile(link, "new");
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_TRUE(QFileInfo(mid).isSymLink());
        EXPECT_EQ(fileBytes(target), QByteArray("new"));
        // mid lies in sub and so is not listed here.
        EXPECT_EQ(strayFiles(dir, { QStringLiteral("target.rpt"), QStringLiteral("link") }), QStringList());
    }
}

// Links that lead back to themselves name no file: refused, and the links stay.
TEST(FileWriterTest, RefusesALoopOfLinks)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    // a leads to b and b back to a. Neither target has to exist when a link is made, so the loop
    // can be built in either order.
    ASSERT_EQ(::symlink("b", QFile::encodeName(a).constData()), 0);
    ASSERT_EQ(::symlink("a", QFile::encodeName(b).constData()), 0);
    EXPECT_THROW(platform::writeFile(a, "new"), platform::EFileWriteError);
    EXPECT_TRUE(QFileInfo(a).isSymLink());
    EXPECT_TRUE(QFileInfo(b).isSymLink());
    EXPECT_EQ(strayFiles(dir, { QStringLiteral("a"), QStringLiteral("b") }), QStringList());
}

// The disk fills up part-way: the file keeps its old bytes and no temporary stays behind.
TEST(FileWriterTest, AFullDiskLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.rpt"));
    putFile(path, "old");
    try {
        // The limit lives inside the try block, so it is destroyed before the checks below. 5000
        // bytes against 2048 make the write fail after it has begun.
        testsupport::FileSizeLimit limit(2048);
        platform::writeFile(path, QByteArray(5000, 'x'));
        ADD_FAILURE() << "a write past the limit was taken for whole";
    } catch (const platform::EFileWriteError &e) {
        EXPECT_TRUE(e.message().contains(path)) << qPrintable(e.message());
        EXPECT_FALSE(e.reason().isEmpty());
    }
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
    EXPECT_EQ(strayFiles(dir, { QStringLiteral("r.rpt") }), QStringList());
}

TEST(FileWriterTest, WritesIntoADeviceInPlace)
{
    QTemporaryDir dir;
    // An empty path means that no usable device could be had, and the test is skipped.
    const QString null = testsupport::nullDevice(dir.path());
    if (null.isEmpty())
        GTEST_SKIP() << "no device node can be made or used safely here";
    platform::writeFile(null, QByteArray(100000, 'x'));
    // A writer that put a new file in the node's place would leave a regular file here.
    EXPECT_TRUE(testsupport::isCharacterDevice(null));
}

TEST(FileWriterTest, ADeviceThatIsAlwaysFullIsAFailure)
{
    QTemporaryDir dir;
    const QString full = testsupport::fullDevice(dir.path());
    if (full.isEmpty())
        GTEST_SKIP() << "no device node can be made or used safely here";
    // A few bytes can sit in a buffer and fail only when it is flushed, while 200000 fail during
    // the writing. Both must be reported.
    for (const qsizetype size : { qsizetype(10), qsizetype(200000) }) {
        EXPECT_THROW(platform::writeFile(full, QByteArray(size, 'x')), platform::EFileWriteError) << size;
        EXPECT_TRUE(testsupport::isCharacterDevice(full));
    }
}

TEST(FileWriterTest, APipeIsWrittenWhenReadAndRefusedWhenNot)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        // A plain open for writing would wait here for a reader; the writer must throw instead.
        platform::writeFile(fifo, "nobody reads");
        ADD_FAILURE() << "a pipe without a reader was written";
    } catch (const platform::EFileWriteError &e) {
        EXPECT_EQ(e.reason(), QStringLiteral("管道没有读取方"));
    }

    QByteArray received;
    // The open in this thread waits until a writer appears, and readAll then runs until the writer
    // closes the pipe.
    std::thread reader([&] {
        QFile in(fifo);
        if (in.open(QIODevice::ReadOnly))
            received = in.readAll();
    });
    // More than the 64 KiB a Linux pipe holds by default, so the writer has to carry on while the
    // reader drains it.
    const QByteArray sent(100000, 'p');
    // The reader opens the pipe in its own time; until then the writer is refused.
    bool written = false;
    // Up to 500 tries with 10 ms between them give the reader about five seconds to open the pipe.
    for (int attempt = 0; attempt < 500 && !written; ++attempt) {
        try {
            platform::writeFile(fifo, sent);
            written = true;
        } catch (const platform::EFileWriteError &) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The join comes before received is read, since the other thread fills it.
    reader.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(received, sent);
    struct stat st;
    // lstat looks at the node itself, which must still be the pipe and not a file put in its
    // place.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST(FileWriterTest, RefusesWhatCannotBeWritten)
{
    QTemporaryDir dir;
    const QString sub = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(sub));
    // The first path is a folder, the second lies in a folder that does not exist.
    for (const QString &path : { sub, dir.filePath(QStringLiteral("missing/x.rpt")) }) {
        EXPECT_THROW(platform::writeFile(path, "x"), platform::EFileWriteError) << qPrintable(path);
    }
    EXPECT_TRUE(QFileInfo(sub).isDir());
}

// What is not committed is not there.
TEST(FileWriterTest, AnUncommittedWriteLeavesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.pdf"));
    putFile(path, "old");
    {
        // start, then write, but no commit: the destructor must drop the half-written data and
        // leave the old file alone.
        platform::FileWriter file(path);
        file.start();
        file.write("half");
    }
    EXPECT_EQ(fileBytes(path), QByteArray("old"));
    EXPECT_EQ(strayFiles(dir, { QStringLiteral("a.pdf") }), QStringList());
}

TEST(FileWriterTest, APdfIsWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    // The PdfFile lives inside the lambda, so an exception destroys it uncommitted before the
    // folder is checked.
    auto paint = [&] {
        platform::PdfFile pdf(path);
        QPainter painter(&pdf.writer());
        painter.drawText(100, 100, QStringLiteral("合计 1234.50"));
        // Ending the painter finishes the document, so it has to come before commit.
        painter.end();
        pdf.commit();
    };
    paint();
    const QByteArray whole = fileBytes(path);
    EXPECT_TRUE(whole.startsWith("%PDF-")) << whole.left(20).constData();
    // A PDF ends with this marker; trimmed() drops the line break after it.
    EXPECT_TRUE(whole.trimmed().endsWith("%%EOF"));
    {
        // The first run gives the full size. Half of it makes the same drawing fail part-way, and
        // the first file must then still be there byte for byte.
        testsupport::FileSizeLimit limit(whole.size() / 2);
        EXPECT_THROW(paint(), platform::EFileWriteError);
    }
    EXPECT_EQ(fileBytes(path), whole);
    EXPECT_EQ(strayFiles(dir, { QStringLiteral("out.pdf") }), QStringList());
}

} // namespace
