// The install rules of cmake/TavorInstall.cmake on a build folder that made only some of
// the programs, as scripts/demo leaves one: what was built is installed, the rest left out.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// What one CMake run left behind. The exit code stays -1 for a run that never started, ran out of
// time or crashed, so a check against 0 fails for those too.
struct CMakeRun
{
    int exitCode = -1;
    QString output;
};

CMakeRun cmake(const QStringList &arguments)
{
    QProcess process;
    // Errors and progress come in one stream, so a failed check can print both in their order.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral(TAVOR_CMAKE_COMMAND), arguments);
    CMakeRun run;
    // False after five minutes, but also at once when CMake could not be started; the output stays
    // empty either way.
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    // A process that crashed has no meaningful exit code of its own, hence the -1.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

// Makes the missing parent folders first. A failed ASSERT leaves only this function: the test is
// marked failed but its caller goes on. The file is closed on return, so CMake reads it whole.
void writeFile(const QString &path, const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(bytes);
}

TEST(InstallRules, AFolderThatBuiltSomeProgramsInstallsThose)
{
    QTemporaryDir work;
    const QString source = work.filePath(QStringLiteral("source"));
    const QString build = work.filePath(QStringLiteral("build"));
    const QString prefix = work.filePath(QStringLiteral("installed"));
    writeFile(source + QStringLiteral("/main.c"), "int main(void) { return 0; }\n");
    writeFile(source + QStringLiteral("/schema/accountbook/sqlite.sql"), "-- a schema\n");
    // A small project with two programs from one source. The path of the rules under test is
    // joined into the include line when this test is compiled.
    writeFile(source + QStringLiteral("/CMakeLists.txt"),
        "cmake_minimum_required(VERSION 3.25)\n"
        "project(InstallRules LANGUAGES C)\n"
        "set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)\n"
        "add_executable(TavorPos main.c)\n"
        "add_executable(quillonhost main.c)\n"
        "include(\"" TAVOR_INSTALL_RULES "\")\n");

    const CMakeRun configured = cmake({ QStringLiteral("-S"), source, QStringLiteral("-B"), build });
    ASSERT_EQ(configured.exitCode, 0) << qPrintable(configured.output);
    // Only one of the two targets is built, so the install meets a program that is declared but
    // has no file.
    const CMakeRun built = cmake({ QStringLiteral("--build"), build, QStringLiteral("--target"), QStringLiteral("TavorPos") });
    ASSERT_EQ(built.exitCode, 0) << qPrintable(built.output);
    // Without this the later check that quillonhost is left out would prove nothing.
    ASSERT_FALSE(QFile::exists(build + QStringLiteral("/bin/quillonhost")));

    const CMakeRun installed = cmake({ QStringLiteral("--install"), build, QStringLiteral("--prefix"), prefix });
    EXPECT_EQ(installed.exitCode, 0) << qPrintable(installed.output);
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/bin/TavorPos")));
    EXPECT_FALSE(QFile::exists(prefix + QStringLiteral("/bin/quillonhost")));
    EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/tavor/schema/accountbook/sqlite.sql")));
}

// This build folder installed into a prefix of its own: every program the
// README tells a user to run (build/<dir>/bin/NAME) is there, and starts there.
TEST(InstallRules, TheBuildInstallsEveryProgramTheReadmeRuns)
{
    QFile readme(QStringLiteral(TAVOR_README));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    QStringList programs;
    // Captures the name alone: build/<dir>/bin/rptprint gives rptprint. The name ends at the first
    // character that is neither a letter nor an underscore.
    const QRegularExpression run(QStringLiteral("build/<dir>/bin/([A-Za-z_]+)"));
    for (auto it = run.globalMatch(QString::fromUtf8(readme.readAll())); it.hasNext();)
        programs << it.next().captured(1);
    programs.removeDuplicates();
    // One name known to be there guards against an empty list, with which the loop below would
    // pass without checking a program.
    ASSERT_TRUE(programs.contains(QStringLiteral("rptprint"))) << qPrintable(programs.join(u' '));

    QTemporaryDir work;
    const QString prefix = work.filePath(QStringLiteral("installed"));
    const CMakeRun installed = cmake({ QStringLiteral("--install"), QStringLiteral(TAVOR_BUILD_DIR), QStringLiteral("--prefix"), prefix });
    ASSERT_EQ(installed.exitCode, 0) << qPrintable(installed.output);
    for (const QString &program : programs) {
        const QString path = prefix + QStringLiteral("/bin/") + program;
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(program);
        QProcess help;
        help.start(path, { QStringLiteral("--help") });
        // Also false when the program cannot be started, so a copy that does not run from the
        // prefix ends the test here.
        ASSERT_TRUE(help.waitForFinished(60000)) << qPrintable(program);
        EXPECT_EQ(help.exitStatus(), QProcess::NormalExit) << qPrintable(program);
        EXPECT_EQ(help.exitCode(), 0) << qPrintable(program) << ": " << help.readAllStandardError().constData();
    }
}

} // namespace
