// rptprint writes its layout and its PDF whole or not at all: a full disk or a full device is
// a failure with a message, the old file stays, and a device node stays a device node.

#include "support/specialfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

struct PrintRun
{
    int exitCode = -1;
    QString err;
};

// rptprint with these arguments, under a file-size limit (a plain ulimit -f) when one is given,
// with its temporary folder in `tempDir` when one is given.
PrintRun rptprint(const QStringList &args, long long limitBytes = 0, const QString &tempDir = {})
{
    QProcess process;
    if (limitBytes > 0)
        testsupport::limitFileSize(process, limitBytes);
    if (!tempDir.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), tempDir);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(RPTPRINT_PATH), args);
    PrintRun run;
    // Only a guard against a hang: the sanitizer build of a large table on a machine
    // running the whole suite can take most of a minute.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "rptprint did not finish: " << args.join(u' ').toStdString();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class RptPrintFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        layout = dir.filePath(QStringLiteral("Ticket.Rpt"));
        const PrintRun made = rptprint({ QStringLiteral("--write-receipt"), layout });
        ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    }

    // The folder holds these files and nothing else: no temporary was left behind.
    void expectOnly(const QStringList &names)
    {
        QStringList found = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        found.sort();
        QStringList expected = names;
        expected.sort();
        EXPECT_EQ(found, expected);
    }

    QStringList receiptTo(const QString &path) const { return { QStringLiteral("--write-receipt"), path }; }
    QStringList pdfTo(const QString &path) const { return { layout, QStringLiteral("--pdf"), path }; }

    QTemporaryDir dir;
    QString layout;
};

// A disk that fills up part-way at 8 KiB: the page file of the receipt (about 7 KiB) fits, the layout
// (about 9 KiB) and the PDF (about 12 KiB) do not; at 4 KiB the page file does not fit either. The
// limit comes without SIGXFSZ ignored, as a shell's ulimit -f sets it: rptprint ignores it itself,
// so it reports the failed write and removes its temporaries (beside the file and in its temporary folder).
TEST_F(RptPrintFilesTest, AFullDiskFailsAndKeepsTheOldFile)
{
    const QString rpt = dir.filePath(QStringLiteral("r.rpt"));
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    QTemporaryDir tempDir;
    ASSERT_TRUE(tempDir.isValid());
    const struct
    {
        const char *what;
        QStringList args;
        QString target;
        long long limit;
    } cases[] = {
        { "layout", receiptTo(rpt), rpt, 8192 },
        { "pdf", pdfTo(pdf), pdf, 8192 },
        { "page file", pdfTo(pdf), pdf, 4096 },
    };
    for (const auto &c : cases) {
        QFile old(c.target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
        old.close();
        const PrintRun run = rptprint(c.args, c.limit, tempDir.path());
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("无法写入文件 "))) << c.what << ": " << run.err.toStdString();
        EXPECT_EQ(contentOf(c.target), QByteArray("old")) << c.what;
        // The print job's folder of page files (Qt may keep a runtime folder of its own there).
        EXPECT_EQ(QDir(tempDir.path()).entryList({ QStringLiteral("tavor-report-*") }, QDir::AllEntries | QDir::Hidden),
            QStringList())
            << c.what;
    }
    expectOnly({ QStringLiteral("Ticket.Rpt"), QStringLiteral("r.rpt"), QStringLiteral("r.pdf") });
}

// --pdf through link -> mid -> the old PDF: the chain stays and its end takes the PDF.
TEST_F(RptPrintFilesTest, WritesThroughAChainOfLinks)
{
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const QString mid = dir.filePath(QStringLiteral("mid"));
    const QString link = dir.filePath(QStringLiteral("link"));
    QFile old(pdf);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(::symlink("r.pdf", QFile::encodeName(mid).constData()), 0);
    ASSERT_EQ(::symlink("mid", QFile::encodeName(link).constData()), 0);
    const PrintRun run = rptprint(pdfTo(link));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(mid).isSymLink());
    EXPECT_TRUE(contentOf(pdf).startsWith("%PDF")) << contentOf(pdf).left(16).toStdString();
    expectOnly({ QStringLiteral("Ticket.Rpt"), QStringLiteral("r.pdf"), QStringLiteral("mid"), QStringLiteral("link") });
}

TEST_F(RptPrintFilesTest, WritesIntoADeviceAndFailsOnAFullOne)
{
    const QString null = testsupport::nullDevice(dir.path());
    const QString full = testsupport::fullDevice(dir.path());
    if (null.isEmpty() || full.isEmpty())
        GTEST_SKIP() << "no device node can be made or used safely here";
    const struct
    {
        const char *what;
        QStringList args;
        QString node;
        int exitCode;
    } cases[] = {
        { "layout to null", receiptTo(null), null, 0 },
        { "pdf to null", pdfTo(null), null, 0 },
        { "layout to full", receiptTo(full), full, 1 },
        { "pdf to full", pdfTo(full), full, 1 },
    };
    for (const auto &c : cases) {
        const PrintRun run = rptprint(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.what << ": " << run.err.toStdString();
        if (c.exitCode != 0) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("无法写入文件 ") + c.node)) << c.what << ": " << run.err.toStdString();
        }
        EXPECT_TRUE(testsupport::isCharacterDevice(c.node)) << c.what << ": the node was replaced";
    }
}

// Nobody reads the pipe: refused at once instead of waiting, and the pipe stays.
TEST_F(RptPrintFilesTest, RefusesAPipeWithoutAReader)
{
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QStringList &args : { receiptTo(fifo), pdfTo(fifo) }) {
        const PrintRun run = rptprint(args);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("管道没有读取方"))) << run.err.toStdString();
        struct stat st;
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

// A layout or data file that is no regular file is refused at once: a pipe without a writer is
// not waited on, a device is not read without end.
TEST_F(RptPrintFilesTest, ReadsOnlyRegularFilesAsLayoutAndData)
{
    const QString fifo = dir.filePath(QStringLiteral("rows.tsv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const QString zero = QStringLiteral("/dev/zero");
    const struct
    {
        const char *what;
        QStringList args;
        QString refused;
    } cases[] = {
        { "data from a pipe", pdfTo(pdf) + QStringList { QStringLiteral("--data"), fifo }, fifo },
        { "layout from a pipe", { fifo, QStringLiteral("--pdf"), pdf }, fifo },
        { "data from a device", pdfTo(pdf) + QStringList { QStringLiteral("--data"), zero }, zero },
        { "layout from a device", { zero, QStringLiteral("--pdf"), pdf }, zero },
        { "layout from a folder", { dir.path(), QStringLiteral("--pdf"), pdf }, dir.path() },
    };
    for (const auto &c : cases) {
        const PrintRun run = rptprint(c.args);
        EXPECT_EQ(run.exitCode, 1) << c.what << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("无法打开文件 %1: ").arg(c.refused)))
            << c.what << ": " << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf)) << c.what;
    }
}

// A data file makes a table of bounded size, whatever its bytes: few bytes of tabs would
// otherwise make millions of values (a 50 KB file took 1.3 GB). Within the bounds it prints.
TEST_F(RptPrintFilesTest, ADataFileMakesATableOfBoundedSize)
{
    const QString tsv = dir.filePath(QStringLiteral("rows.tsv"));
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    const struct
    {
        const char *what;
        int fields;
        int rows;
        bool printed;
    } cases[] = {
        { "257 fields", 257, 1, false },
        { "200 fields of 1001 rows", 200, 1001, false },
        { "200 fields of 1000 rows", 200, 1000, true },
        { "4 fields of 10 rows", 4, 10, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(pdf);
        {
            QFile f(tsv);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The receipt's fields first, then as many more as the case has.
            QByteArrayList names { "NAME", "UNITQTY", "UNITPRICE", "MoneySum" };
            for (int i = 4; i < c.fields; ++i)
                names << "F" + QByteArray::number(i);
            f.write(names.join('\t') + "\n");
            for (int i = 0; i < c.rows; ++i)
                f.write("矿泉水\t2\t1.50\t3.00\n");
        }
        const PrintRun run = rptprint(pdfTo(pdf) + QStringList { QStringLiteral("--data"), tsv });
        if (c.printed) {
            EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
            EXPECT_TRUE(QFile::exists(pdf));
        } else {
            EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("数据文件的表太大("))) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(tsv)) << run.err.toStdString();
            EXPECT_FALSE(QFile::exists(pdf));
        }
    }
}

} // namespace
