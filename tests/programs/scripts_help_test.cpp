// Every script of scripts/ answers --help with its head comment and 0, before it installs,
// builds or starts anything.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Scripts, EveryScriptAnswersHelpWithItsHeadComment)
{
    const QDir scripts(QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts"));
    const QStringList names = scripts.entryList(QDir::Files);
    ASSERT_FALSE(names.isEmpty());
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        QFile file(scripts.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray shebang = file.readLine();
        const QString interpreter = shebang.contains("python") ? QStringLiteral("python3") : QStringLiteral("bash");
        QProcess script;
        script.start(interpreter, { file.fileName(), QStringLiteral("--help") });
        // A script that took --help for work of its own would not end this soon.
        const bool ended = script.waitForFinished(20000);
        if (!ended) {
            script.kill();
            script.waitForFinished();
        }
        ASSERT_TRUE(ended);
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        EXPECT_EQ(script.exitCode(), 0) << qPrintable(script.readAllStandardError());
        // The head comment's first line, less its comment marks (a shell's "# ", Python's quotes).
        QByteArray first = file.readLine().trimmed();
        for (const QByteArray &mark : { QByteArray("# "), QByteArray("\"\"\"") })
            if (first.startsWith(mark))
                first = first.mid(mark.size());
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(first))) << qPrintable(out);
    }
}

namespace {

struct CheckSchemaOutcome
{
    int code = -1;
    QString out;
};

CheckSchemaOutcome runCheckSchema(const QStringList &arguments)
{
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), QStringList { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/check-schema") } + arguments);
    if (!script.waitForFinished(60000)) {
        script.kill();
        script.waitForFinished();
        return {};
    }
    return { script.exitCode(), QString::fromUtf8(script.readAll()) };
}

void writeSqlite(const QString &file, const QString &sql)
{
    QProcess cli;
    cli.start(QStringLiteral("sqlite3"), { file, sql });
    ASSERT_TRUE(cli.waitForFinished(30000));
    ASSERT_EQ(cli.exitCode(), 0) << qPrintable(cli.readAllStandardError());
}

} // namespace

// An argument check-schema does not know is refused (before, it reported success having
// skipped the comparison of the engines).
TEST(CheckSchema, AnUnknownArgumentIsRefused)
{
    for (const QStringList &arguments : { QStringList { QStringLiteral("sqlit") }, QStringList { QStringLiteral("--engine=sqlite") },
             QStringList { QStringLiteral("sqlite"), QStringLiteral("postgresql") } }) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        const CheckSchemaOutcome outcome = runCheckSchema(arguments);
        EXPECT_EQ(outcome.code, 2) << qPrintable(outcome.out);
        EXPECT_TRUE(outcome.out.contains(QStringLiteral("argument"))) << qPrintable(outcome.out);
    }
}

// `check-schema data` of a healthy book's two files passes, though only one of them holds
// bills (before, the other failed); a name's control characters never reach the terminal raw.
TEST(CheckSchema, TheDataOfABookAreCheckedAsAWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP() << "no sqlite3";
    QTemporaryDir dir;
    const QString index = dir.filePath(QStringLiteral("index.db"));
    const QString book = dir.filePath(QStringLiteral("book\x1b[31m.db"));
    ASSERT_NO_FATAL_FAILURE(writeSqlite(index, QStringLiteral("create table Accountbooks (AccountBooksName text)")));
    ASSERT_NO_FATAL_FAILURE(writeSqlite(book, QStringLiteral("create table PosComputerBill (bilLevelCode text, billtime text); "
                                                         "insert into PosComputerBill values ('A1', '2026-05-01 09:00:00.000')")));
    const CheckSchemaOutcome healthy = runCheckSchema({ QStringLiteral("data"), index, book });
    EXPECT_EQ(healthy.code, 0) << qPrintable(healthy.out);
    EXPECT_FALSE(healthy.out.contains(QChar(0x1b))) << qPrintable(healthy.out);

    const CheckSchemaOutcome billless = runCheckSchema({ QStringLiteral("data"), index });
    EXPECT_NE(billless.code, 0) << qPrintable(billless.out);
    EXPECT_TRUE(billless.out.contains(QStringLiteral("no file holds a bill table"))) << qPrintable(billless.out);

    writeSqlite(book, QStringLiteral("insert into PosComputerBill values ('A2', '2026-5-1 9:00')"));
    const CheckSchemaOutcome bad = runCheckSchema({ QStringLiteral("data"), index, book });
    EXPECT_NE(bad.code, 0) << qPrintable(bad.out);
    EXPECT_FALSE(bad.out.contains(QChar(0x1b))) << qPrintable(bad.out);
    EXPECT_TRUE(bad.out.contains(QStringLiteral("book\\E[31m.db"))) << qPrintable(bad.out);
}

} // namespace
