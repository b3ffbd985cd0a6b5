// Every script of scripts/ answers --help with its head comment and 0, before it installs,
// builds or starts anything.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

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
        file.readLine(); // the shebang
        // As the README runs them: `bash scripts/NAME`, whatever the first line names.
        QProcess script;
        script.start(QStringLiteral("bash"), { file.fileName(), QStringLiteral("--help") });
        // A script that took --help for work of its own would not end this soon.
        const bool ended = script.waitForFinished(120000);
        if (!ended) {
            script.kill();
            script.waitForFinished();
        }
        ASSERT_TRUE(ended);
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        EXPECT_EQ(script.exitCode(), 0) << qPrintable(script.readAllStandardError());
        // The head comment's first line, less its "# ".
        QByteArray first = file.readLine().trimmed();
        if (first.startsWith("# "))
            first = first.mid(2);
        EXPECT_TRUE(out.startsWith(QString::fromUtf8(first))) << qPrintable(out);
    }
}

void writeExecutable(const QString &path, const QByteArray &text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << qPrintable(path);
    file.write(text);
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Until another process holds `lock` (it can no longer be had whole), at most 10 s.
bool waitUntilLocked(const QString &lock)
{
    for (int i = 0; i < 100; ++i) {
        if (QProcess::execute(QStringLiteral("flock"), { QStringLiteral("-n"), QStringLiteral("-x"), lock, QStringLiteral("true") }) != 0)
            return true;
        QThread::msleep(100);
    }
    return false;
}

// Stand-ins for the tools a script runs, each noting its command line in `ran`.
void writeStandIns(const QString &folder, const QString &ran, std::initializer_list<const char *> tools)
{
    for (const char *tool : tools) {
        ASSERT_NO_FATAL_FAILURE(writeExecutable(QDir(folder).filePath(QString::fromLatin1(tool)),
            QStringLiteral("#!/bin/sh\necho \"%1 $*\" >> '%2'\n").arg(QString::fromLatin1(tool), ran).toUtf8()));
    }
}

// The environment a script runs in here: the stand-ins first on the PATH, every folder it
// builds in or fills under `work`, and no job count but the case's own.
QProcessEnvironment scriptEnvironment(const QString &tools, const QTemporaryDir &work)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PATH"), tools + u':' + env.value(QStringLiteral("PATH")));
    env.remove(QStringLiteral("TAVOR_JOBS"));
    env.insert(QStringLiteral("TAVOR_BUILD_DIR"), work.filePath(QStringLiteral("test")));
    env.insert(QStringLiteral("TAVOR_OPT_BUILD_DIR"), work.filePath(QStringLiteral("release")));
    env.insert(QStringLiteral("TAVOR_DEMO_BUILD_DIR"), work.filePath(QStringLiteral("demo")));
    env.insert(QStringLiteral("TAVOR_DEMO_HOME"), work.filePath(QStringLiteral("demo-home")));
    return env;
}

// A script's misuse is refused with 2 before it installs, configures or builds anything:
// every tool those steps would run is a stand-in here that notes being run.
struct ScriptMisuseCase
{
    const char *name;
    const char *script;
    QStringList arguments;
    QStringList environment; // NAME=VALUE
    int status;
    const char *says; // the start of its stderr
};

class ScriptMisuseTest : public ::testing::TestWithParam<ScriptMisuseCase>
{
};

TEST_P(ScriptMisuseTest, IsRefusedBeforeAnythingRuns)
{
    const ScriptMisuseCase &c = GetParam();
    QTemporaryDir tools;
    QTemporaryDir work;
    const QString ran = tools.filePath(QStringLiteral("ran"));
    ASSERT_NO_FATAL_FAILURE(writeStandIns(tools.path(), ran, { "cmake", "ctest", "dpkg-query", "apt-get", "sudo", "psql", "flock", "ninja" }));
    QProcessEnvironment env = scriptEnvironment(tools.path(), work);
    for (const QString &pair : c.environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    QStringList arguments { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/") + QString::fromLatin1(c.script) };
    for (QString a : c.arguments)
        arguments << a.replace(QStringLiteral("WORK"), work.path());
    QProcess script;
    script.setProcessEnvironment(env);
    // A signal the script sends its whole group reaches no test runner.
    script.setChildProcessModifier([] { ::setsid(); });
    script.start(QStringLiteral("bash"), arguments);
    ASSERT_TRUE(script.waitForFinished(60000));
    const QString err = QString::fromUtf8(script.readAllStandardError());
    EXPECT_EQ(script.exitCode(), c.status) << qPrintable(err);
    EXPECT_TRUE(err.startsWith(QString::fromUtf8(c.says))) << qPrintable(err);
    QFile noted(ran);
    EXPECT_FALSE(noted.exists()) << (noted.open(QIODevice::ReadOnly) ? noted.readAll().toStdString() : std::string());
    EXPECT_EQ(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList()) << "nothing made";
}

INSTANTIATE_TEST_SUITE_P(Values, ScriptMisuseTest,
    ::testing::Values(
        // Before, both together started the whole build.
        ScriptMisuseCase { "TestConfigureAndBuildOnly", "test", { "--configure-only", "--build-only" }, {}, 2,
            "test: --configure-only and --build-only exclude each other" },
        ScriptMisuseCase { "TestUnknownOption", "test", { "--bogus-option" }, {}, 2, "test: unknown option --bogus-option" },
        ScriptMisuseCase { "TestUnknownOptionAfterACtestOne", "test", { "-R", "pos:", "--bogus-option" }, {}, 2,
            "test: unknown option --bogus-option" },
        ScriptMisuseCase { "TestBareWord", "test", { "pos" }, {}, 2, "test: unexpected argument pos" },
        ScriptMisuseCase { "TestCtestOptionWithoutItsValue", "test", { "-R" }, {}, 2, "test: -R needs a value" },
        ScriptMisuseCase { "TestCtestOptionWithAnEmptyValueAfterEquals", "test", { "--tests-regex=" }, {}, 2,
            "test: --tests-regex needs a value" },
        ScriptMisuseCase { "TestRepeatWithAnEmptyValueAfterEquals", "test", { "-N", "--repeat=" }, {}, 2,
            "test: --repeat needs a value" },
        // ctest took "-R=pos:" as a pattern of its own and selected other tests.
        ScriptMisuseCase { "TestShortCtestOptionWithEquals", "test", { "-R=pos:" }, {}, 2,
            "test: -R takes its value after a blank: -R pos:" },
        ScriptMisuseCase { "TestLabelExcludeEqualsWithConfigureOnly", "test", { "--configure-only", "--label-exclude=slow" }, {},
            2, "test: --configure-only runs no test" },
        ScriptMisuseCase { "TestCtestArgumentWithConfigureOnly", "test", { "--configure-only", "--", "--repeat-until-fail", "2" },
            {}, 2, "test: --configure-only runs no test" },
        ScriptMisuseCase { "TestJobsZero", "test", { "--jobs", "0" }, {}, 2, "test: --jobs: \"0\" is not a number of jobs" },
        ScriptMisuseCase { "TestJobsFromTheEnvironment", "test", { "--configure-only" }, { "TAVOR_JOBS=all" }, 2,
            "test: TAVOR_JOBS: \"all\" is not a number of jobs" },
        ScriptMisuseCase { "DemoJobs", "demo", { "--jobs", "many" }, {}, 2, "demo: --jobs: \"many\" is not a number of jobs" },
        // Before, refused by setup-postgres only once everything was built.
        ScriptMisuseCase { "DemoMalformedAddress", "demo", { "--postgres", "postgresql://tavor@local host" }, {}, 2,
            "demo: bad --postgres address: local host is no host name or address" },
        ScriptMisuseCase { "DemoAddressWithAPassword", "demo", { "--fresh", "--postgres", "postgresql://tavor:secret@127.0.0.1" }, {}, 2,
            "demo: bad --postgres address: it carries a password" },
        // Before, the roles and databases were made, then the settings tool refused the name.
        ScriptMisuseCase { "SetupPostgresAliasIPv6", "setup-postgres",
            { "--postgres", "postgresql://postgres@127.0.0.1", "--home", "WORK/shop", "--alias", "::1" }, { "PGPASSWORD=x" }, 1,
            "setup-postgres: --alias ::1: an IPv6 address cannot be a register's server name" },
        ScriptMisuseCase { "SetupPostgresAliasWithABadPort", "setup-postgres",
            { "--postgres", "postgresql://postgres@127.0.0.1", "--home", "WORK/shop", "--alias", "tills:0" }, { "PGPASSWORD=x" }, 1,
            "setup-postgres: --alias tills:0: a host name or IPv4 address" },
        ScriptMisuseCase { "SetupPostgresJobs", "setup-postgres",
            { "--postgres", "postgresql://postgres@127.0.0.1", "--home", "WORK/shop", "--jobs", "-1" }, {}, 2,
            "setup-postgres: --jobs: \"-1\" is not a number of jobs" },
        ScriptMisuseCase { "SetupPostgresJobsFromTheEnvironment", "setup-postgres",
            { "--postgres", "postgresql://postgres@127.0.0.1", "--home", "WORK/shop" }, { "TAVOR_JOBS=0" }, 2,
            "setup-postgres: TAVOR_JOBS: \"0\" is not a number of jobs" },
        // Before, it ended 1 with psql's cancel message alone.
        ScriptMisuseCase { "SetupPostgresInterrupted", "setup-postgres",
            { "--postgres", "postgresql://postgres@127.0.0.1", "--home", "WORK/shop" },
            { "TAVOR_SETUP_INTERRUPT_AT=checked", "PGPASSWORD=x" }, 130,
            "setup-postgres: interrupted; run the same command again to complete the set-up" }),
    [](const auto &info) { return std::string(info.param.name); });

// The refusals above are no refusal of everything: the options the help names are taken.
TEST(Scripts, TestTakesItsOwnOptionsAndCtestsBeforeConfiguring)
{
    QTemporaryDir tools;
    QTemporaryDir work;
    const QString ran = tools.filePath(QStringLiteral("ran"));
    ASSERT_NO_FATAL_FAILURE(writeStandIns(tools.path(), ran, { "cmake", "dpkg-query", "apt-get", "sudo" }));
    const QProcessEnvironment env = scriptEnvironment(tools.path(), work);
    QProcess script;
    script.setProcessEnvironment(env);
    script.start(QStringLiteral("bash"), { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/test"),
                                             QStringLiteral("--jobs=3"), QStringLiteral("--configure-only") });
    ASSERT_TRUE(script.waitForFinished(60000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    QFile noted(ran);
    ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
    EXPECT_TRUE(noted.readAll().contains("cmake -S . -B " + work.filePath(QStringLiteral("release")).toUtf8()));
}

// The ctest options reach the real ctest as it reads them. ctest drops "--option=value"
// without a word: before, `--tests-regex=^pos:` ran the whole suite and `--repeat=until-pass:3`
// ran a failing test once.
TEST(Scripts, TestHandsEachCtestOptionToCtestAsItReadsIt)
{
    // Three tests, one of them failing on its first run in each folder.
    QTemporaryDir project;
    QTemporaryDir tools;
    QTemporaryDir work;
    QFile lists(project.filePath(QStringLiteral("CMakeLists.txt")));
    ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    lists.write("cmake_minimum_required(VERSION 3.16)\nproject(tiny NONE)\nenable_testing()\n"
                "add_test(NAME pos:sale COMMAND true)\nset_tests_properties(pos:sale PROPERTIES LABELS fast)\n"
                "add_test(NAME pos:flaky COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/flaky.sh)\n"
                "add_test(NAME wire:parse COMMAND true)\n");
    lists.close();
    ASSERT_NO_FATAL_FAILURE(writeExecutable(project.filePath(QStringLiteral("flaky.sh")), "test -e tried && exit 0\ntouch tried\nexit 1\n"));
    for (const char *folder : { "test", "release" }) {
        QProcess configure;
        configure.start(QStringLiteral(TAVOR_CMAKE_COMMAND),
            { QStringLiteral("-S"), project.path(), QStringLiteral("-B"), work.filePath(QString::fromLatin1(folder)) });
        ASSERT_TRUE(configure.waitForFinished(60000));
        ASSERT_EQ(configure.exitCode(), 0) << configure.readAllStandardError().toStdString();
    }
    // The real ctest; cmake (configure and build) is a stand-in, the folders above are what it "built".
    const QString ran = tools.filePath(QStringLiteral("ran"));
    ASSERT_NO_FATAL_FAILURE(writeStandIns(tools.path(), ran, { "cmake", "dpkg-query", "apt-get", "sudo" }));
    QProcessEnvironment env = scriptEnvironment(tools.path(), work);
    for (const char *skipped : { "TAVOR_SKIP_PG", "TAVOR_SKIP_FUZZ", "TAVOR_SKIP_SETUP_CHECK" })
        env.insert(QString::fromLatin1(skipped), QStringLiteral("1"));

    struct Case
    {
        QStringList arguments;
        QStringList selected; // listed (-N) in each folder, or run and passed
    };
    const QString sale = QStringLiteral("pos:sale"), flaky = QStringLiteral("pos:flaky"), parse = QStringLiteral("wire:parse");
    const Case cases[] = {
        { { QStringLiteral("-N"), QStringLiteral("--tests-regex"), QStringLiteral("^pos:") }, { sale, flaky } },
        { { QStringLiteral("-N"), QStringLiteral("--tests-regex=^pos:") }, { sale, flaky } },
        { { QStringLiteral("-N"), QStringLiteral("--exclude-regex=^pos:") }, { parse } },
        { { QStringLiteral("-N"), QStringLiteral("--label-regex=fast") }, { sale } },
        { { QStringLiteral("-N"), QStringLiteral("--label-exclude=fast") }, { flaky, parse } },
        { { QStringLiteral("-N"), QStringLiteral("--"), QStringLiteral("--tests-regex=^wire:") }, { parse } },
        // Run, not listed: the flaky test passes on its second try in each folder.
        { { QStringLiteral("-R"), QStringLiteral("flaky"), QStringLiteral("--repeat=until-pass:3") }, { flaky } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        QProcess script;
        script.setProcessEnvironment(env);
        script.setChildProcessModifier([] { ::setsid(); });
        script.start(QStringLiteral("bash"), QStringList { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/test") } + c.arguments);
        ASSERT_TRUE(script.waitForFinished(120000));
        const QString out = QString::fromUtf8(script.readAllStandardOutput());
        EXPECT_EQ(script.exitCode(), 0) << qPrintable(out) << qPrintable(script.readAllStandardError());
        for (const QString &name : { sale, flaky, parse }) {
            const QRegularExpression line(QStringLiteral("Test +#\\d+: %1(\\n| \\.+ +Passed)").arg(QRegularExpression::escape(name)));
            EXPECT_EQ(int(out.count(line)), c.selected.contains(name) ? 2 : 0) << qPrintable(name) << "\n" << qPrintable(out);
        }
    }
}

// The job count given reaches every build a script starts, and builds side by side keep
// within it together: before, the fuzzers' and the settings tool's builds took every core,
// and an odd count gave one job more than asked.
TEST(Scripts, BuildsUseTheJobCountGiven)
{
    struct Case
    {
        const char *script;
        QStringList arguments;
        QStringList environment; // NAME=VALUE
        int limit; // the most compile jobs at once
        QList<QByteArray> builds; // what the builds' command lines hold
    };
    const QString shop = QStringLiteral("postgresql://postgres@127.0.0.1");
    const Case cases[] = {
        { "test", { QStringLiteral("--build-only") }, { QStringLiteral("TAVOR_JOBS=4") }, 4,
            { "cmake --build WORK/test -j 2", "cmake --build WORK/release -j 2" } },
        { "test", { QStringLiteral("--build-only"), QStringLiteral("--jobs"), QStringLiteral("3") }, {}, 3,
            { "cmake --build WORK/test -j 2", "cmake --build WORK/release -j 1" } },
        { "test", { QStringLiteral("--build-only"), QStringLiteral("--jobs=1") }, {}, 1,
            { "cmake --build WORK/test -j 1", "cmake --build WORK/release -j 1" } },
        // The whole run: its fuzzers build in a clang folder of their own.
        { "test", { QStringLiteral("--jobs"), QStringLiteral("2") },
            { QStringLiteral("TAVOR_SKIP_PG=1"), QStringLiteral("TAVOR_SKIP_SETUP_CHECK=1"), QStringLiteral("TAVOR_FUZZ_SECONDS=1") }, 2,
            { "cmake --build WORK/test -j 1", "cmake --build WORK/release -j 1", "cmake --build WORK/fuzz -j 2 --target wire_fuzzer",
                "cmake --build WORK/fuzz -j 2 --target expr_fuzzer" } },
        { "fuzz-expr", { QStringLiteral("1") }, { QStringLiteral("TAVOR_JOBS=3") }, 3,
            { "cmake --build WORK/fuzz -j 3 --target expr_fuzzer" } },
        { "demo", { QStringLiteral("--jobs"), QStringLiteral("3") }, {}, 3, { "cmake --build WORK/demo -j 3" } },
        { "demo", {}, { QStringLiteral("TAVOR_JOBS=5") }, 5, { "cmake --build WORK/demo -j 5" } },
        { "demo", { QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--postgres"), shop }, { QStringLiteral("PGPASSWORD=x") }, 2,
            { "cmake --build WORK/demo -j 2 --target TSCorvantaServer", "cmake --build WORK/demo -j 2 --target TSCorvantaSetup" } },
        // A folder it makes is the optimised one the demo makes (before, RelWithDebInfo).
        { "setup-postgres",
            { QStringLiteral("--postgres"), shop, QStringLiteral("--home"), QStringLiteral("WORK/shop"), QStringLiteral("--settings-root"),
                QStringLiteral("WORK/settings"), QStringLiteral("--jobs"), QStringLiteral("2") },
            { QStringLiteral("PGPASSWORD=x") }, 2,
            { "-B WORK/demo -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVOR_SANITIZE=OFF -DTAVOR_UNITY=ON",
                "cmake --build WORK/demo -j 2 --target TSCorvantaSetup" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + c.arguments.join(u' ').toStdString() + " " + c.environment.join(u' ').toStdString());
        QTemporaryDir tools;
        QTemporaryDir work;
        const QString ran = tools.filePath(QStringLiteral("ran"));
        ASSERT_NO_FATAL_FAILURE(writeStandIns(tools.path(), ran, { "dpkg-query", "apt-get", "sudo", "ctest" }));
        // The set-up logs in before it builds: a superuser here.
        ASSERT_NO_FATAL_FAILURE(writeExecutable(tools.filePath(QStringLiteral("psql")),
            QStringLiteral("#!/bin/sh\necho \"psql $*\" >> '%1'\necho t\n").arg(ran).toUtf8()));
        // A build takes a moment, so builds side by side overlap in the notes.
        ASSERT_NO_FATAL_FAILURE(writeExecutable(tools.filePath(QStringLiteral("cmake")),
            QStringLiteral("#!/bin/sh\necho \"cmake $*\" >> '%1'\n"
                           "if [ \"$1\" = --build ]; then sleep 0.3; echo \"built $2\" >> '%1'; fi\n")
                .arg(ran)
                .toUtf8()));
        // flock runs what it is given, as the real one does once it holds the lock; a lock on a
        // descriptor alone ("flock -s 8") is taken at once.
        ASSERT_NO_FATAL_FAILURE(writeExecutable(tools.filePath(QStringLiteral("flock")),
            "#!/bin/sh\nwhile [ \"${1#-}\" != \"$1\" ]; do shift; done\nshift\n[ $# -eq 0 ] || exec \"$@\"\n"));
        for (const char *folder : { "test", "release" })
            QDir(work.path()).mkdir(QString::fromLatin1(folder));
        QProcessEnvironment env = scriptEnvironment(tools.path(), work);
        env.insert(QStringLiteral("TAVOR_FUZZ_BUILD_DIR"), work.filePath(QStringLiteral("fuzz")));
        for (const QString &pair : c.environment)
            env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        QStringList arguments { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/") + QString::fromLatin1(c.script) };
        for (QString a : c.arguments)
            arguments << a.replace(QStringLiteral("WORK"), work.path());
        QProcess script;
        script.setProcessEnvironment(env);
        script.setChildProcessModifier([] { ::setsid(); });
        script.start(QStringLiteral("bash"), arguments);
        // Each goes on to programs the stand-in never built, and ends there: the builds are what count.
        ASSERT_TRUE(script.waitForFinished(60000));
        QFile noted(ran);
        ASSERT_TRUE(noted.open(QIODevice::ReadOnly)) << script.readAllStandardError().toStdString();
        const QByteArray lines = noted.readAll();
        for (const QByteArray &build : c.builds)
            EXPECT_TRUE(lines.contains(QByteArray(build).replace("WORK", work.path().toUtf8()))) << build.toStdString() << "\n"
                                                                                                  << lines.toStdString();
        // The jobs of the builds running at once, at most.
        QMap<QByteArray, int> running;
        int most = 0;
        for (const QByteArray &line : lines.split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() > 4 && words.at(1) == "--build" && words.at(3) == "-j")
                running[words.at(2)] = words.at(4).toInt();
            else if (words.size() == 2 && words.at(0) == "built")
                running.remove(words.at(1));
            int now = 0;
            for (const int jobs : running)
                now += jobs;
            most = qMax(most, now);
        }
        EXPECT_GT(most, 0) << lines.toStdString();
        EXPECT_LE(most, c.limit) << lines.toStdString();
    }
}

// Two demos at once: while one runs its programs, the other builds none of them. Before, the
// demo let go of its build lock first, and a second demo relinked TavorPos as the first one
// started it ("TavorPos: Permission denied", status 126). And a demo waits for no other demo's
// programs to end: before, it took the lock whole even with nothing to build, and waited,
// silent, until the other demo's register closed.
TEST(Scripts, DemoKeepsItsProgramsFromBeingRebuiltWhileTheyRun)
{
    struct Case
    {
        const char *name;
        bool somethingToBuild;
        bool anotherDemoRuns; // holding the lock shared, as a running demo does
        bool builds;
        bool saysItRunsThemAsTheyAre;
    };
    const Case cases[] = {
        { "alone, with something to build", true, false, true, false },
        { "alone, with nothing to build", false, false, false, false },
        { "beside a running demo, with nothing to build", false, true, false, false },
        { "beside a running demo, with something to build", true, true, false, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir tools;
        QTemporaryDir work;
        const QString ran = tools.filePath(QStringLiteral("ran"));
        ASSERT_NO_FATAL_FAILURE(writeStandIns(tools.path(), ran, { "dpkg-query", "apt-get", "sudo", "cmake" }));
        // Ninja's dry run says whether there is something to build.
        ASSERT_NO_FATAL_FAILURE(writeExecutable(tools.filePath(QStringLiteral("ninja")),
            QStringLiteral("#!/bin/sh\necho \"ninja $*\" >> '%1'\n%2\n")
                .arg(ran, c.somethingToBuild ? QStringLiteral("echo '[1/2] Linking CXX executable bin/TavorPos'")
                                             : QStringLiteral("echo 'ninja: no work to do.'"))
                .toUtf8()));
        // Programs that were built: the register notes whether a build could take the lock now.
        const QString build = work.filePath(QStringLiteral("demo"));
        ASSERT_TRUE(QDir().mkpath(build + QStringLiteral("/bin")));
        for (const char *made : { "/CMakeCache.txt", "/build.ninja" }) {
            QFile file(build + QLatin1String(made));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        ASSERT_NO_FATAL_FAILURE(writeExecutable(build + QStringLiteral("/bin/TSCorvantaSetup"), "#!/bin/sh\nexit 0\n"));
        ASSERT_NO_FATAL_FAILURE(writeExecutable(build + QStringLiteral("/bin/TSCorvantaServer"),
            "#!/bin/sh\necho 'listening on port 9191' >&2\nexec sleep 60\n"));
        ASSERT_NO_FATAL_FAILURE(writeExecutable(build + QStringLiteral("/bin/TavorPos"),
            QStringLiteral("#!/bin/sh\nif flock -n -x '%1/.demo.lock' true; then echo 'build free' >> '%2'; "
                           "else echo 'build held' >> '%2'; fi\n"
                           "if flock -n -s '%1/.demo.lock' true; then echo 'run free' >> '%2'; fi\n")
                .arg(build, ran)
                .toUtf8()));
        QProcess other;
        if (c.anotherDemoRuns) {
            other.start(QStringLiteral("flock"), { QStringLiteral("-s"), build + QStringLiteral("/.demo.lock"), QStringLiteral("sleep"),
                                                       QStringLiteral("60") });
            ASSERT_TRUE(other.waitForStarted());
            ASSERT_TRUE(waitUntilLocked(build + QStringLiteral("/.demo.lock")));
        }
        QProcessEnvironment env = scriptEnvironment(tools.path(), work);
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        QProcess script;
        script.setProcessEnvironment(env);
        script.setChildProcessModifier([] { ::setsid(); });
        script.start(QStringLiteral("bash"), { QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/scripts/demo"), QStringLiteral("--port"),
                                                 QStringLiteral("9191"), QStringLiteral("--jobs"), QStringLiteral("1") });
        const bool finished = script.waitForFinished(30000);
        if (!finished) {
            ::kill(-static_cast<pid_t>(script.processId()), SIGKILL);
            script.waitForFinished();
        }
        other.kill();
        other.waitForFinished();
        const QString err = QString::fromUtf8(script.readAllStandardError());
        ASSERT_TRUE(finished) << "the demo waited: " << err.toStdString();
        EXPECT_EQ(script.exitCode(), 0) << err.toStdString();
        QFile noted(ran);
        ASSERT_TRUE(noted.open(QIODevice::ReadOnly));
        const QByteArray lines = noted.readAll();
        EXPECT_TRUE(lines.contains("ninja -C " + build.toUtf8() + " -f .demo-check.ninja -n TSCorvantaServer")) << lines.toStdString();
        EXPECT_EQ(lines.contains("cmake --build " + build.toUtf8() + " -j 1 --target"), c.builds) << lines.toStdString();
        EXPECT_EQ(err.contains(QStringLiteral("demo: another demo runs the programs of %1, so this one runs them as they are").arg(build)),
            c.saysItRunsThemAsTheyAre)
            << err.toStdString();
        // While the register runs no build may take the lock, and another demo's programs may run.
        EXPECT_TRUE(lines.contains("build held")) << lines.toStdString();
        EXPECT_FALSE(lines.contains("build free")) << lines.toStdString();
        EXPECT_TRUE(lines.contains("run free")) << lines.toStdString();
    }
}

// A build command the documents show names its job count: copied onto a shared machine, one
// without -j takes every core.
TEST(Scripts, EveryBuildCommandOfTheDocumentsNamesItsJobs)
{
    QStringList files { QStringLiteral(TAVOR_README) };
    const QDir docs(QStringLiteral(TAVOR_SOURCE_DIR) + QStringLiteral("/docs"));
    for (const QString &name : docs.entryList({ QStringLiteral("*.md") }, QDir::Files))
        files << docs.filePath(name);
    const QRegularExpression build(QStringLiteral("cmake --build[^`\\n]*"));
    int commands = 0;
    for (const QString &path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = build.globalMatch(text); match.hasNext();) {
            const QString command = match.next().captured();
            EXPECT_TRUE(command.contains(QStringLiteral(" -j "))) << qPrintable(path) << ": " << qPrintable(command);
            ++commands;
        }
    }
    EXPECT_GT(commands, 0);
}

// The moc step of a target is one job of the build: it starts no moc beside the build's own -j.
TEST(Scripts, MocRunsOneAtATimeInEachBuildStep)
{
    QDirIterator found(QStringLiteral(TAVOR_BUILD_DIR), { QStringLiteral("AutogenInfo.json") }, QDir::Files, QDirIterator::Subdirectories);
    int targets = 0;
    while (found.hasNext()) {
        QFile info(found.next());
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QJsonValue parallel = QJsonDocument::fromJson(info.readAll()).object().value(QStringLiteral("PARALLEL"));
        EXPECT_EQ(parallel.toInt(), 1) << qPrintable(info.fileName());
        ++targets;
    }
    EXPECT_GT(targets, 0);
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
