// scripts/demo's set-up of the demo home (--setup-only, with this build's programs), cut short
// by Ctrl-C at chosen moments: the demo ends with a non-zero status, and the next set-up makes
// a home the register and the server can use, or names the command that mends it.
#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct ScriptRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// The set-up in a session of its own, so that an interruption reaches the script and what it
// runs, as Ctrl-C reaches a terminal's foreground group, and nothing else.
ScriptRun setUpDemoHome(const QString &home, const QString &interruptAt = {})
{
    QProcess demo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVOR_DEMO_BUILD_DIR"), QStringLiteral(TAVOR_BUILD_DIR));
    env.insert(QStringLiteral("TAVOR_DEMO_HOME"), home);
    env.remove(QStringLiteral("TAVOR_DEMO_INTERRUPT_AT"));
    if (!interruptAt.isEmpty())
        env.insert(QStringLiteral("TAVOR_DEMO_INTERRUPT_AT"), interruptAt);
    demo.setProcessEnvironment(env);
    demo.setChildProcessModifier([] { ::setsid(); });
    demo.start(QStringLiteral("bash"),
        { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/demo"), QStringLiteral("--setup-only") });
    ScriptRun run;
    if (!demo.waitForFinished(180000)) {
        demo.kill();
        demo.waitForFinished();
        return run;
    }
    run.exitCode = demo.exitStatus() == QProcess::NormalExit ? demo.exitCode() : -1;
    run.out = QString::fromLocal8Bit(demo.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(demo.readAllStandardError());
    return run;
}

QString bookFile(const QString &home, const char *name)
{
    return home + QStringLiteral("/Data/TS8112_1_") + QLatin1String(name) + QStringLiteral(".db");
}

// The first value a query on one of the home's books gives; empty when it fails.
QString firstValue(const QString &home, const char *book, const QString &sql)
{
    platform::Endpoint data;
    data.engine = platform::Engine::SQLite;
    data.directory = home + QStringLiteral("/Data");
    platform::Database db;
    db.setEndpoint(data);
    db.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_") + QLatin1String(book));
    try {
        db.Open();
        QSqlQuery q = db.run(sql);
        const QString value = q.next() ? q.value(0).toString() : QString();
        q.finish();
        db.Close();
        return value;
    } catch (const std::exception &) {
        return {};
    }
}

QByteArray fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the server and the register need of the home: the book enabled for the registers, its
// cashiers with their rights, the register's till and the alias to the books.
void expectAWholeHome(const QString &home)
{
    EXPECT_EQ(firstValue(home, "DataConcourse",
                  QStringLiteral("select AccountBooksName from Accountbooks where POTransferFlag='T' and DELFLAG='F'")),
        QStringLiteral("Sample1"));
    EXPECT_EQ(firstValue(home, "Sample1", QStringLiteral("select Status from AccountState")), QStringLiteral("1"));
    EXPECT_EQ(firstValue(home, "Sample1",
                  QStringLiteral("select count(*) from OperatorGroupType where Privilege is not null")),
        QStringLiteral("2"));
    EXPECT_EQ(fileText(home + QStringLiteral("/register/Set.ini")),
        "[set]\nComputerNoID=1\nFilialeID=1\nStoreID=1\nComputerNoCode=001\n");
    EXPECT_EQ(fileText(home + QStringLiteral("/settings/Servers.ini")),
        "[Servers]\n127.0.0.1=sqlite:" + QFile::encodeName(home) + "/Data\n");
    const QStringList left = QDir(home).entryList({ QStringLiteral("*.part") }, QDir::Files)
        + QDir(home + QStringLiteral("/Data")).entryList({ QStringLiteral("*.part") }, QDir::Files);
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(u' '));
}

struct Moment
{
    const char *name;
    const char *point;
    // The books the cut set-up had finished.
    QStringList created;
};

class DemoSetUpInterrupted : public ::testing::TestWithParam<Moment>
{
};

TEST_P(DemoSetUpInterrupted, EndsNonZeroAndTheNextSetUpMakesAWholeHome)
{
    const Moment &m = GetParam();
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("demo-home"));

    const ScriptRun cut = setUpDemoHome(home, QString::fromLatin1(m.point));
    EXPECT_NE(cut.exitCode, 0) << qPrintable(cut.out + cut.err);
    EXPECT_TRUE(cut.err.contains(QStringLiteral("demo: interrupted"))) << qPrintable(cut.err);
    EXPECT_FALSE(cut.out.contains(QStringLiteral("the demo home is ready"))) << qPrintable(cut.out);
    for (const char *book : { "DataConcourse", "Sample1" }) {
        const bool made = m.created.contains(QLatin1String(book));
        EXPECT_EQ(cut.out.contains(QStringLiteral("created ") + bookFile(home, book)), made) << book << qPrintable(cut.out);
        EXPECT_EQ(QFile::exists(bookFile(home, book)), made) << book;
    }

    const ScriptRun next = setUpDemoHome(home);
    ASSERT_EQ(next.exitCode, 0) << qPrintable(next.out + next.err);
    EXPECT_TRUE(next.out.contains(QStringLiteral("the demo home is ready"))) << qPrintable(next.out);
    expectAWholeHome(home);
}

INSTANTIATE_TEST_SUITE_P(Moments, DemoSetUpInterrupted,
    ::testing::Values(Moment { "WhileTheFirstBookTakesItsRows", "rows of DataConcourse", {} },
        Moment { "WhenTheSecondBookIsMadeButNotInPlace", "made Sample1", { QStringLiteral("DataConcourse") } },
        Moment { "WhileTheSettingsAreWritten", "settings", { QStringLiteral("DataConcourse"), QStringLiteral("Sample1") } }),
    [](const auto &info) { return std::string(info.param.name); });

// A book an older set-up left half-made (its tables, none of the demo's rows) is not used:
// the set-up names it and the command that mends the home, and leaves it as it is.
TEST(DemoSetUp, AHalfMadeBookIsNamedWithTheCommandThatMendsTheHome)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("demo-home"));
    ASSERT_EQ(setUpDemoHome(home).exitCode, 0);
    const QString book = bookFile(home, "Sample1");
    ASSERT_TRUE(QFile::remove(book));
    {
        QProcess shell;
        shell.setStandardInputFile(QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/schema/accountbook/sqlite.sql"));
        shell.start(QStringLiteral("sqlite3"), { book });
        ASSERT_TRUE(shell.waitForFinished(60000));
        ASSERT_EQ(shell.exitCode(), 0);
    }
    const QByteArray before = fileText(book);

    const ScriptRun run = setUpDemoHome(home);
    EXPECT_EQ(run.exitCode, 1) << qPrintable(run.out + run.err);
    EXPECT_TRUE(run.err.contains(book + QStringLiteral(" is not a whole demo book (no rows in "))) << qPrintable(run.err);
    EXPECT_TRUE(run.err.contains(QStringLiteral("scripts/demo --fresh"))) << qPrintable(run.err);
    EXPECT_EQ(fileText(book), before);
}

} // namespace
