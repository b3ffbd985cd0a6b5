// Each program of bin/ answers --help with its usage and exit code 0, and an
// unknown option with the usage on stderr and exit code 2, before it opens a
// window, a database or a connection.
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

QStringList programs()
{
    return QString::fromUtf8(TAVOR_PROGRAMS).split(u',');
}

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    // No display of any kind: the answers must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    process.setProcessEnvironment(env);
    process.start(QDir(QStringLiteral(TAVOR_BIN_DIR)).filePath(program), arguments);
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    Outcome result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

class ProgramTest : public ::testing::TestWithParam<QString>
{
};

TEST_P(ProgramTest, HelpShowsTheUsageAndEndsWithZero)
{
    const QString program = GetParam();
    const Outcome r = run(program, { QStringLiteral("--help") });
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + program + u' ')) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains(QStringLiteral("-h, --help"))) << qPrintable(r.out);
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
}

TEST_P(ProgramTest, UnknownOptionShowsTheUsageAndEndsWithTwo)
{
    const QString program = GetParam();
    const Outcome r = run(program, { QStringLiteral("--bogus") });
    EXPECT_EQ(r.exitCode, 2) << qPrintable(r.err);
    EXPECT_TRUE(r.err.startsWith(program + QStringLiteral(": unknown option --bogus\nusage: ") + program))
        << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
}

const std::vector<QString> table = [] {
    const QStringList names = programs();
    return std::vector<QString>(names.begin(), names.end());
}();

INSTANTIATE_TEST_SUITE_P(Bin, ProgramTest, ::testing::ValuesIn(table),
    [](const auto &info) { return info.param.toStdString(); });

// A new program in bin/ joins the table above: only tests, benchmarks, the
// fuzzer and loadable modules are not programs.
TEST(Programs, EveryProgramInBinIsInTheTable)
{
    const QDir bin(QStringLiteral(TAVOR_BIN_DIR));
    QStringList missing;
    for (const QFileInfo &file : bin.entryInfoList(QDir::Files | QDir::Executable)) {
        const QString name = file.fileName();
        const bool notAProgram = name.startsWith(QStringLiteral("tests_")) || name.startsWith(QStringLiteral("test_"))
            || name.startsWith(QStringLiteral("bench_")) || name.endsWith(QStringLiteral("_fuzzer"))
            || name.endsWith(QStringLiteral(".so"));
        if (!notAProgram && !programs().contains(name))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(u' '));
}

} // namespace
