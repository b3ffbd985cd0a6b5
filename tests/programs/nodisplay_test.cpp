// Both programs as a service manager starts them: no display and no platform
// named. They run on the offscreen platform: the server serves registers, and
// the register, given its login and basket, sells unattended.
#include "platform/db/database.h"
#include "platform/db/schemarunner.h"
#include "platform/settings/inifile.h"
#include "platform/settings/paths.h"
#include "platform/settings/registry.h"
#include "platform/text/gbk.h"
#include "tests/programs/programrun.h"
#include "tests/support/freeport.h"
#include "tests/support/scratchbook.h"

#include <QDate>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>
#include <utility>
#include <vector>

namespace {

using programrun::binary;
using programrun::cashierLogin;
using programrun::serviceEnvironment;
using programrun::writeOwnerOnly;

// Whether the process has its handler for `signal` in place (its caught signals, from /proc),
// waiting for it a while.
bool waitUntilCaught(qint64 pid, int signal)
{
    const QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("SigCgt:") && (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1)
                return true;
        }
        QThread::msleep(5);
    }
    return false;
}

// A program started as a shell starts a pipeline's first command: in a process group of its
// own, every signal at its default and none blocked, stdout and stderr into one pipe.
struct GroupRun
{
    pid_t pid = -1;
    int output = -1; // the pipe's read end; -1 once closed
    QByteArray said; // what was read of it
    qsizetype filler = 0; // bytes of the test's own at the pipe's head, not yet read
};

// With `pipeSize`, the pipe holds that many bytes, of which `filled` are taken before the program
// starts: it then waits in a write once it has written the rest (those bytes are read as nothing).
GroupRun startInGroup(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
    int pipeSize = 0, int filled = 0)
{
    GroupRun run;
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return run;
    if (pipeSize > 0 && ::fcntl(pipe[0], F_SETPIPE_SZ, pipeSize) != pipeSize) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return run;
    }
    const QByteArray filler(filled, '#');
    if (::write(pipe[1], filler.constData(), filler.size()) != filler.size()) {
        ::close(pipe[0]);
        ::close(pipe[1]);
        return run;
    }
    run.filler = filled;
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipe[1], 1);
    posix_spawn_file_actions_adddup2(&files, pipe[1], 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    QList<QByteArray> words { QFile::encodeName(program) };
    for (const QString &argument : arguments)
        words << argument.toLocal8Bit();
    QList<QByteArray> variables;
    for (const QString &variable : environment.toStringList())
        variables << variable.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    if (::posix_spawn(&run.pid, argv[0], &files, &attributes, argv.data(), envp.data()) != 0)
        run.pid = -1;
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    ::close(pipe[1]);
    run.output = pipe[0];
    return run;
}

// Reads what the program wrote that is there now into run.said, waiting up to `waitMs` for the first of it.
void readOutput(GroupRun &run, int waitMs)
{
    if (run.output < 0)
        return;
    pollfd ready { run.output, POLLIN, 0 };
    if (::poll(&ready, 1, waitMs) <= 0)
        return;
    char buffer[4096];
    const ssize_t n = ::read(run.output, buffer, sizeof buffer);
    if (n <= 0)
        return;
    const qsizetype skipped = std::min<qsizetype>(run.filler, n);
    run.filler -= skipped;
    run.said.append(buffer + skipped, n - skipped);
}

// The reader of the pipe goes away, as `head` does after its lines or `tee` killed with the group.
void closeOutput(GroupRun &run)
{
    if (run.output >= 0)
        ::close(run.output);
    run.output = -1;
}

// The wait status of the ended program; -1 when it did not end in time (it is then killed).
// `meanwhile` is done while it runs.
int waitForEnd(GroupRun &run, const std::function<void()> &meanwhile = {}, int waitMs = 300000)
{
    const QDeadlineTimer deadline(waitMs);
    int status = 0;
    while (::waitpid(run.pid, &status, WNOHANG) == 0) {
        if (deadline.hasExpired()) {
            ::kill(-run.pid, SIGKILL);
            ::waitpid(run.pid, &status, 0);
            closeOutput(run);
            return -1;
        }
        if (meanwhile)
            meanwhile();
        // Drained, so the program never waits on a full pipe.
        readOutput(run, 50);
    }
    closeOutput(run);
    return status;
}

// Whether the program's main thread waits in a write (its syscall, from /proc), waiting for it a while.
bool waitingInAWrite(pid_t pid)
{
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        QFile call(QStringLiteral("/proc/%1/syscall").arg(pid));
        if (call.open(QIODevice::ReadOnly) && call.readAll().startsWith("1 "))
            return true;
        QThread::msleep(5);
    }
    return false;
}

// "exit 0", "exit 4", "killed by signal 13".
QString describeEnd(int status)
{
    if (status == -1)
        return QStringLiteral("did not end");
    if (WIFEXITED(status))
        return QStringLiteral("exit %1").arg(WEXITSTATUS(status));
    return QStringLiteral("killed by signal %1").arg(WTERMSIG(status));
}

// A database of the demo: its schema and its rows, as scripts/demo makes it (copied
// from one made so once per program).
void seedDemoBook(const platform::Endpoint &data, const QString &name, const QString &schema)
{
    const QString root = platform::SchemaRunner::defaultRoot();
    QStringList seeds;
    for (const QString &demo : { schema + QStringLiteral(".sql"), schema + QStringLiteral("-sqlite.sql") })
        if (const QString file = QDir(root).filePath(QStringLiteral("demo/") + demo); QFile::exists(file))
            seeds << file;
    testsupport::createSeeded(data, name, root, schema, seeds);
}

// A shop on SQLite files: the server's home with the demo book, the machine's
// settings root and till 001's home, as scripts/demo lays them out.
class ProgramsWithoutADisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString &dir : { data, settings, till })
            ASSERT_TRUE(QDir().mkpath(dir));
        books.engine = platform::Engine::SQLite;
        books.directory = data;
        seedDemoBook(books, QStringLiteral("TS8112_1_DataConcourse"), QStringLiteral("dataconcourse"));
        seedDemoBook(books, QStringLiteral("TS8112_1_Sample1"), QStringLiteral("accountbook"));
        writeServerPort();
        writeOwnerOnly(settings + QStringLiteral("/Servers.ini"), "[Servers]\n127.0.0.1=sqlite:" + QFile::encodeName(data) + "\n");
        writeOwnerOnly(settings + QStringLiteral("/Devices.ini"), "[Ports]\nLPT1=" + QFile::encodeName(till) + "/printer.out\n");
        writeOwnerOnly(till + QStringLiteral("/Set.ini"), "[set]\nComputerNoID=1\nFilialeID=1\nStoreID=1\nComputerNoCode=001\n");
    }

    void writeServerPort()
    {
        writeOwnerOnly(home + QStringLiteral("/Sets.ini"), "[NetInfo]\nServerPort=" + QByteArray::number(port) + "\n");
    }

    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning)
            stopServer();
    }

    // With `display`, DISPLAY names that display (one nobody answers on, say).
    void startServer(const QString &display = {})
    {
        QProcessEnvironment env = serviceEnvironment(runtime.path());
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        server.setProcessEnvironment(env);
        // Another test may bind the port between its choosing and the server's start.
        for (int attempt = 0; attempt < 5; ++attempt) {
            server.start(binary("TSCorvantaServer"), { QStringLiteral("--home"), home, QStringLiteral("--settings-root"), settings });
            ASSERT_TRUE(server.waitForStarted());
            serverSaid.clear();
            const QDeadlineTimer listening(180000);
            while (!serverSaid.contains(QStringLiteral("listening on port %1").arg(port)) && server.state() == QProcess::Running
                && !listening.hasExpired()) {
                server.waitForReadyRead(200);
                serverSaid += QString::fromLocal8Bit(server.readAllStandardError());
            }
            if (server.state() == QProcess::Running || !serverSaid.contains(QStringLiteral("already in use")))
                break;
            server.waitForFinished();
            port = testsupport::freePort();
            writeServerPort();
        }
        // Before, it aborted here: "could not connect to display", exit 134.
        ASSERT_EQ(server.state(), QProcess::Running) << qPrintable(serverSaid);
        ASSERT_TRUE(serverSaid.contains(QStringLiteral("listening on port %1").arg(port))) << qPrintable(serverSaid);
    }

    void stopServer()
    {
        server.terminate();
        ASSERT_TRUE(server.waitForFinished(60000));
        EXPECT_EQ(server.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(server.exitCode(), 0) << qPrintable(serverSaid + QString::fromLocal8Bit(server.readAllStandardError()));
    }

    // Till 001 against this shop's server, logged in as cashier 001, ending
    // once its picture is saved; its exit code, what it said on stderr.
    std::pair<int, QString> runRegister(const QStringList &options)
    {
        return runTill(cashierLogin + QStringList { QStringLiteral("--screenshot"), picture } + options);
    }

    // Till 001 against this shop's server with only these options; -1 when it did not end in time.
    std::pair<int, QString> runTill(const QStringList &options, int waitMs = 300000, const QString &folder = {},
        const QString &display = {})
    {
        QProcess pos;
        QProcessEnvironment env = serviceEnvironment(runtime.path());
        if (!display.isEmpty())
            env.insert(QStringLiteral("DISPLAY"), display);
        pos.setProcessEnvironment(env);
        if (!folder.isEmpty())
            pos.setWorkingDirectory(folder);
        pos.start(binary("TavorPos"),
            QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(port) }
                + options);
        if (!pos.waitForStarted())
            return { -1, QStringLiteral("did not start") };
        const bool ended = pos.waitForFinished(waitMs);
        const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
        if (!ended || pos.exitStatus() != QProcess::NormalExit) {
            pos.kill();
            pos.waitForFinished();
            return { -1, said };
        }
        return { pos.exitCode(), said };
    }

    // Till 001 against this shop's server with these options, started and left running.
    void startTill(QProcess &pos, const QStringList &options)
    {
        pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
        pos.start(binary("TavorPos"),
            QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(port) }
                + options);
    }

    // Till 001 against this shop's server with these options, started as the first command of a
    // shell pipeline (`TavorPos ... 2>&1 | tee log`).
    GroupRun startTillInGroup(const QStringList &options, int pipeSize = 0, int filled = 0)
    {
        return startInGroup(binary("TavorPos"),
            QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(port) }
                + options,
            serviceEnvironment(runtime.path()), pipeSize, filled);
    }

    // What a running program says until `words` come, it ends, or a while passes.
    static QString readUntil(QProcess &program, const QString &words)
    {
        QString said;
        const QDeadlineTimer up(180000);
        while (!said.contains(words) && program.state() == QProcess::Running && !up.hasExpired()) {
            program.waitForReadyRead(200);
            said += QString::fromLocal8Bit(program.readAllStandardError());
        }
        return said;
    }

    int billsOnServer() { return onServer(QStringLiteral("select count(*) from PosComputerBill")).toInt(); }

    // The first value of a query on the server's account book (the back office's work too).
    QString onServer(const QString &sql)
    {
        platform::Database book;
        book.setEndpoint(books);
        book.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_Sample1"));
        book.Open();
        QSqlQuery q = book.run(sql);
        const QString value = q.isSelect() && q.next() ? q.value(0).toString() : QString();
        q.finish();
        book.Close();
        return value;
    }

    // The register's own database (SQLite, in its home), opened on `book`.
    void openRegisterBook(platform::Database &book) const
    {
        platform::Endpoint registerData;
        registerData.engine = platform::Engine::SQLite;
        registerData.directory = till + QStringLiteral("/Data");
        book.setEndpoint(registerData);
        book.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TavorPos"));
        book.Open();
    }
    QString registerBookFile() const { return till + QStringLiteral("/Data/TavorPos.db"); }
    QString registerBackup() const { return shop.filePath(QStringLiteral("TavorPos-backup.db")); }
    bool backUpRegisterBook() const { return QFile::copy(registerBookFile(), registerBackup()); }
    // The backup put back in place of the register's database, as a shop restores one.
    bool putBackRegisterBook() const
    {
        const QString file = registerBookFile();
        for (const char *beside : { "-wal", "-shm", "-journal" })
            QFile::remove(file + QLatin1String(beside));
        return QFile::remove(file) && QFile::copy(registerBackup(), file);
    }

    QString tillSetting(const QString &key)
    {
        return platform::IniFile(till + QStringLiteral("/Set.ini")).ReadString(QStringLiteral("set"), key, QString());
    }

    QTemporaryDir shop;
    QTemporaryDir runtime;
    const QString home = shop.filePath(QStringLiteral("server"));
    const QString settings = shop.filePath(QStringLiteral("settings"));
    const QString till = shop.filePath(QStringLiteral("register"));
    const QString data = home + QStringLiteral("/Data");
    const QString picture = shop.filePath(QStringLiteral("sale.png"));
    quint16 port = testsupport::freePort();
    platform::Endpoint books;
    QProcess server;
    QString serverSaid;
};

TEST_F(ProgramsWithoutADisplay, TheServerServesAndTheRegisterSellsOffscreen)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
        QStringLiteral("6973112000104*3,6973112000302;50") });
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(QFile::exists(picture)) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 1);
}

// Started with stdout and stderr closed (a service manager's or a script's `>&- 2>&-`): before,
// the stop-signal socket pair took descriptors 1 and 2, each program read its own log lines back
// as signals and stopped, the register before selling (1), the server within seconds (0).
TEST_F(ProgramsWithoutADisplay, BothProgramsServeAndSellWithTheirStandardStreamsClosed)
{
    const auto closeStreams = [] {
        ::close(1);
        ::close(2);
    };
    QProcess closedServer;
    closedServer.setProcessEnvironment(serviceEnvironment(runtime.path()));
    closedServer.setChildProcessModifier(closeStreams);
    closedServer.start(binary("TSCorvantaServer"), { QStringLiteral("--home"), home, QStringLiteral("--settings-root"), settings });
    ASSERT_TRUE(closedServer.waitForStarted());
    const QString serverLog = home + QStringLiteral("/Log/TSCorvantaServer.log");
    const QDeadlineTimer listening(180000);
    const auto logSays = [&](const QString &text) {
        QFile log(serverLog);
        return log.open(QIODevice::ReadOnly) && QString::fromUtf8(log.readAll()).contains(text);
    };
    while (!logSays(QStringLiteral("listening on port %1").arg(port)) && closedServer.state() == QProcess::Running
        && !listening.hasExpired())
        QThread::msleep(100);
    ASSERT_EQ(closedServer.state(), QProcess::Running);

    QProcess pos;
    pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
    pos.setChildProcessModifier(closeStreams);
    pos.start(binary("TavorPos"),
        QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
            QStringLiteral("127.0.0.1:%1").arg(port) }
            + cashierLogin + QStringList { QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_TRUE(pos.waitForStarted());
    ASSERT_TRUE(pos.waitForFinished(300000));
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pos.exitCode(), 0);
    EXPECT_EQ(billsOnServer(), 1);

    EXPECT_EQ(closedServer.state(), QProcess::Running) << "the server stopped by itself";
    EXPECT_FALSE(logSays(QStringLiteral("stopping on"))) << "the server took a log line for a signal";
    closedServer.terminate();
    ASSERT_TRUE(closedServer.waitForFinished(60000));
    EXPECT_EQ(closedServer.exitCode(), 0);
}

// A basket step the register refuses (a quantity that is none, a code it sells nothing for)
// ends the run with the reason and a status that is not 0: nothing is sold in its place,
// on the server or kept locally for a later upload.
TEST_F(ProgramsWithoutADisplay, ARefusedBasketStepSellsNothingAndEndsWithItsReason)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const struct
    {
        const char *basket;
        QStringList said;
        int code;
    } cases[] = {
        // What the quantity key refuses is refused at the start, before the login.
        { "6973112000104*-3;50", { QStringLiteral("the quantity of 6973112000104*-3 is no quantity the register sells") }, 2 },
        { "6973112000104*0;50", { QStringLiteral("the quantity of 6973112000104*0 is no quantity the register sells") }, 2 },
        { "6973112000104*abc;50", { QStringLiteral("the quantity of 6973112000104*abc is no quantity the register sells") }, 2 },
        // Too little to cost a cent; before, its line of 0.00 left a question box at the cash (3).
        { "6973112000104*0.001;50", { QStringLiteral("refused 6973112000104*0.001: 请在输入框内正确的数量，然后按数量键!"),
            QStringLiteral("ending with 4") }, 4 },
        { "6973112000302,6973112000104*-1;50", { QStringLiteral("the quantity of 6973112000104*-1 is no quantity the register sells") }, 2 },
        // A label of nothing is refused by a box that needs a person: the run ends there. A code
        // the catalogue lacks is named, its notice logged.
        { "6973112000302,2810001000005;50", { QStringLiteral("称重标签2810001000005的金额为0，不能销售！") }, 3 },
        { "6973112000302,0000000000000;50",
            { QStringLiteral("货品信息: 货品不存在按ESC继续"), QStringLiteral("refused 0000000000000: no line was added"),
                QStringLiteral("ending with 4") }, 4 },
        // No cash is refused like too little or too much; before, its error box ended the run with 3.
        { "6973112000302;0", { QStringLiteral("refused cash 0: 收款金额不能为0!"), QStringLiteral("ending with 4") }, 4 },
        { "6973112000302;0.00", { QStringLiteral("refused cash 0.00: 收款金额不能为0!"), QStringLiteral("ending with 4") }, 4 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basket);
        const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
            QString::fromUtf8(c.basket) });
        EXPECT_EQ(code, c.code) << qPrintable(said);
        for (const QString &reason : c.said)
            EXPECT_TRUE(said.contains(reason)) << qPrintable(reason) << "\n" << qPrintable(said);
        // The log line of a saved bill; a refused command line's usage names "the saved bill" too.
        EXPECT_FALSE(said.contains(QRegularExpression(QStringLiteral("saved bill \\S+ \\((local|server)\\)")))) << qPrintable(said);
        EXPECT_EQ(billsOnServer(), 0);
        EXPECT_EQ(onServer(QStringLiteral("select count(*) from PosComputerBillDetail")), QStringLiteral("0"));
    }
    const auto [uploaded, uploadSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--upload") });
    EXPECT_EQ(uploaded, 0) << qPrintable(uploadSaid);
    EXPECT_TRUE(uploadSaid.contains(QStringLiteral("本地没有数据！"))) << qPrintable(uploadSaid);
    EXPECT_EQ(billsOnServer(), 0);
}

// A second till the back office made (002, free) is registered by a run without a display
// given its number, whether the register's Set.ini names the till by hand, as a first till's
// does, or holds nothing; the till then sells. Named by hand but never registered, the till
// is not "taken back": the run says what it lacks and how to register it.
TEST_F(ProgramsWithoutADisplay, ASecondTillIsRegisteredWithoutADisplayAndSells)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QByteArray byHand = "[set]\nComputerNoID=2\nFilialeID=1\nStoreID=1\nComputerNoCode=002\n";
    writeOwnerOnly(till + QStringLiteral("/Set.ini"), byHand);
    const auto [unregistered, unregisteredSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network") });
    EXPECT_NE(unregistered, 0) << qPrintable(unregisteredSaid);
    EXPECT_TRUE(unregisteredSaid.contains(QStringLiteral("机器编号002还没有在服务器上注册"))) << qPrintable(unregisteredSaid);
    EXPECT_FALSE(unregisteredSaid.contains(QStringLiteral("收回"))) << qPrintable(unregisteredSaid);
    EXPECT_TRUE(unregisteredSaid.contains(QStringLiteral("--till NUMBER"))) << qPrintable(unregisteredSaid);
    EXPECT_EQ(onServer(QStringLiteral("select MaxLogID from ComputerNo where ComputerNoID=2")), QStringLiteral("0"));

    for (const QByteArray &setIni : { byHand, QByteArray() }) {
        SCOPED_TRACE(setIni.isEmpty() ? "no Set.ini" : "Set.ini by hand");
        ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(till + QStringLiteral("/Set.ini"), setIni));
        onServer(QStringLiteral("update ComputerNo set MaxLogID=0 where ComputerNoID=2"));
        onServer(QStringLiteral("delete from PosComputerBill"));

        const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--till"),
            QStringLiteral("002"), QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
        EXPECT_EQ(code, 0) << qPrintable(said);
        EXPECT_EQ(onServer(QStringLiteral("select MaxLogID from ComputerNo where ComputerNoID=2")), QStringLiteral("1"));
        EXPECT_EQ(onServer(QStringLiteral("select ComputerNoid from PosComputerBill")), QStringLiteral("2"));
        EXPECT_EQ(tillSetting(QStringLiteral("ComputerNoCode")), QStringLiteral("002"));
        EXPECT_EQ(tillSetting(QStringLiteral("ComputerNoName")), QStringLiteral("二号收银台"));
    }

    // Taken back by the back office now: this register had it, and is told so.
    onServer(QStringLiteral("update ComputerNo set MaxLogID=0 where ComputerNoID=2"));
    const auto [takenBack, takenBackSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network") });
    EXPECT_NE(takenBack, 0) << qPrintable(takenBackSaid);
    EXPECT_TRUE(takenBackSaid.contains(QStringLiteral("原机器代号被系统管理员收回,请重新注册!"))) << qPrintable(takenBackSaid);
    EXPECT_TRUE(tillSetting(QStringLiteral("ComputerNoID")).isEmpty());
}

// A register that is a till already is never made another one by --till.
TEST_F(ProgramsWithoutADisplay, TheTillOfARegisteredRegisterIsNotChangedByTill)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--till"),
        QStringLiteral("002") });
    EXPECT_NE(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("本机已注册为机器编号001,不能再注册为002"))) << qPrintable(said);
    EXPECT_EQ(onServer(QStringLiteral("select MaxLogID from ComputerNo where ComputerNoID=2")), QStringLiteral("0"));
    EXPECT_EQ(tillSetting(QStringLiteral("ComputerNoCode")), QStringLiteral("001"));
}

// --login takes only a shift the book has: one it lacks is refused as the login window
// refuses a shift box with no choice, and nothing is sold; a one-digit code is the shift "0N".
TEST_F(ProgramsWithoutADisplay, TheLoginTakesOnlyAShiftTheBookHas)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    struct Case
    {
        const char *shift;
        bool known;
        const char *classId;
        const char *refusal;
    };
    for (const Case &c : { Case { "09", false, "", "班次“09”不存在" }, Case { "", false, "", "班次不能为空" },
             Case { "2", true, "2", "" } }) {
        SCOPED_TRACE(c.shift);
        QProcess pos;
        pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
        pos.start(binary("TavorPos"),
            { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--start"), QStringLiteral("network"),
                QStringLiteral("--login"), QStringLiteral("001:") + QLatin1String(c.shift), QStringLiteral("--password-env"),
                QStringLiteral("TAVOR_TEST_CASHIER_PASSWORD"), QStringLiteral("--sell"),
                QStringLiteral("6973112000302;50"), QStringLiteral("--screenshot"), picture });
        ASSERT_TRUE(pos.waitForFinished(300000));
        const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
        if (c.known) {
            EXPECT_EQ(pos.exitCode(), 0) << qPrintable(said);
            EXPECT_EQ(onServer(QStringLiteral("select classid from PosComputerBill")), QLatin1String(c.classId));
        } else {
            EXPECT_NE(pos.exitCode(), 0) << qPrintable(said);
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.refusal))) << qPrintable(said);
            EXPECT_EQ(billsOnServer(), 0);
        }
    }
}

// Another till registered with this till's number sold first under the code this run draws:
// the run saves its bill under the next free code, logs and reprints that one (not the other
// till's bill), and ends with 0.
TEST_F(ProgramsWithoutADisplay, ASellRunNamesTheCodeItsBillWasSavedUnder)
{
    const QString prefix = QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("0100101001");
    {
        platform::Database book;
        book.setEndpoint(books);
        book.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_Sample1"));
        book.Open();
        book.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                                    "OperatorID, classid, returntag, amount) values (:c, 0, 99, 1, 1, :t, 1, 1, 1, 7.25)"),
            { { QStringLiteral("c"), prefix + QStringLiteral("0001") }, { QStringLiteral("t"), QDateTime::currentDateTime() } });
        book.Close();
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
        QStringLiteral("6973112000104*3,6973112000302;50") });
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("saved bill %1 (server)").arg(prefix + QStringLiteral("0002")))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("billevelcode=%1").arg(prefix + QStringLiteral("0002")), Qt::CaseInsensitive))
        << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("computernoid=99"), Qt::CaseInsensitive)) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 2);
}

// Off line the register sells from the base data it downloaded, keeps the
// bill, and hands it to the server at a later start on line.
TEST_F(ProgramsWithoutADisplay, AStandaloneStartSellsWithTheServerStoppedAndALaterStartUploads)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [downloaded, downloadSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);
    EXPECT_TRUE(downloadSaid.contains(QStringLiteral("base data downloaded"))) << qPrintable(downloadSaid);
    ASSERT_NO_FATAL_FAILURE(stopServer());

    // Before, it ended with 3 on "服务器没有启动，或者端口号不正确！".
    const auto [sold, soldSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("standalone"), QStringLiteral("--sell"),
        QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
    EXPECT_TRUE(soldSaid.contains(QStringLiteral("服务器没有启动，或者端口号不正确！"))) << qPrintable(soldSaid);
    EXPECT_EQ(billsOnServer(), 0);

    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [uploaded, uploadSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload") });
    ASSERT_EQ(uploaded, 0) << qPrintable(uploadSaid);
    EXPECT_TRUE(uploadSaid.contains(QStringLiteral("bills saved off line uploaded"))) << qPrintable(uploadSaid);
    EXPECT_EQ(billsOnServer(), 1);

    // Again, with nothing left to send: it says only that.
    const auto [again, againSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload") });
    ASSERT_EQ(again, 0) << qPrintable(againSaid);
    EXPECT_TRUE(againSaid.contains(QStringLiteral("本地没有数据！"))) << qPrintable(againSaid);
    EXPECT_FALSE(againSaid.contains(QStringLiteral("uploaded"))) << qPrintable(againSaid);
    EXPECT_EQ(billsOnServer(), 1);
}

// The unattended sale charges a timed reduction given by its rate as the window does: the list
// price times the rate as the row holds it, rounded once at the fourth decimal, halves up, whether
// the register reads the server's book or, off line, the copy it downloaded.
TEST_F(ProgramsWithoutADisplay, AnUnattendedSaleChargesAReductionByRateExactlyOnLineAndOff)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const struct
    {
        const char *price;
        qint64 priceUnits; // ten-thousandths
        const char *rate;
        qint64 rateDigits; // the rate is rateDigits / 10^rateDecimals
        int rateDecimals;
    } cases[] = {
        { "1.41", 14100, "0.875", 875, 3 },  // 1.23375 (old: 123.37 for 100)
        { "3.19", 31900, "0.875", 875, 3 },  // 2.79125 (old: 279.12)
        { "1.2345", 12345, "0.9", 9, 1 },    // 1.11105 (old: 111.10)
    };
    const auto halfUp = [](qint64 numerator, qint64 divisor) { return (2 * numerator + divisor) / (2 * divisor); };
    // The bill the run saved on the server: its price per bottle and its amount match the case.
    const auto checkBill = [&](const auto &c) {
        qint64 scale = 1;
        for (int i = 0; i < c.rateDecimals; ++i)
            scale *= 10;
        const qint64 unit = halfUp(c.priceUnits * c.rateDigits, scale);
        EXPECT_EQ(billsOnServer(), 1);
        EXPECT_EQ(qRound64(onServer(QStringLiteral("select UnitPrice from PosComputerBillDetail")).toDouble() * 10000), unit);
        EXPECT_EQ(qRound64(onServer(QStringLiteral("select amount from PosComputerBill")).toDouble() * 100), halfUp(100 * unit, 100));
    };
    const auto reduce = [&](const auto &c) {
        onServer(QStringLiteral("update CommodityUnit set SPrice = %1 where UnitID = 3").arg(QLatin1String(c.price)));
        onServer(QStringLiteral("delete from CommodityDiscountountDetail where CommodityID = 2"));
        onServer(QStringLiteral("insert into CommodityDiscountountDetail (CommodityDiscountOuntID, ITEMNO, CommodityID, UnitID, "
                                "UnitPrice, Rate, UseFlag, SPRice) values (1, 90, 2, 3, 0, %1, 1, %2)")
                     .arg(QLatin1String(c.rate), QLatin1String(c.price)));
        onServer(QStringLiteral("delete from PosComputerBillDetail"));
        onServer(QStringLiteral("delete from MoneyDetail"));
        onServer(QStringLiteral("delete from PosComputerBill"));
    };
    const QStringList sell { QStringLiteral("--sell"), QStringLiteral("6973112000203*100;300") };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("on line: ") + c.price + " at " + c.rate);
        reduce(c);
        const auto [code, said] = runRegister(QStringList { QStringLiteral("--start"), QStringLiteral("network") } + sell);
        ASSERT_EQ(code, 0) << qPrintable(said);
        checkBill(c);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("off line: ") + c.price + " at " + c.rate);
        reduce(c);
        const auto [downloaded, downloadSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--download") });
        ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);
        ASSERT_NO_FATAL_FAILURE(stopServer());
        const auto [sold, soldSaid] = runRegister(QStringList { QStringLiteral("--start"), QStringLiteral("standalone") } + sell);
        ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
        ASSERT_NO_FATAL_FAILURE(startServer());
        const auto [uploaded, uploadSaid] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--upload") });
        ASSERT_EQ(uploaded, 0) << qPrintable(uploadSaid);
        checkBill(c);
    }
}

// Asked to start on line, a register without a display whose server does not
// answer still ends with the reason: nobody chose to work off line.
TEST_F(ProgramsWithoutADisplay, ANetworkStartWithTheServerStoppedEndsWithTheReason)
{
    const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network") });
    EXPECT_EQ(code, 3) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("服务器没有启动，或者端口号不正确！"))) << qPrintable(said);
}

// A DISPLAY left over from a session that ended does not abort the server (before: "could not
// connect to display", exit 134): it serves without windows and says why.
TEST_F(ProgramsWithoutADisplay, AStaleDisplayDoesNotAbortTheServer)
{
    ASSERT_NO_FATAL_FAILURE(startServer(QStringLiteral(":87")));
    EXPECT_TRUE(serverSaid.contains(QStringLiteral("the display :87 does not answer"))) << qPrintable(serverSaid);
}

// Each unattended option does its own job and the run ends once they are done: a sale
// without a picture saves its bill and ends with 0, leaving no picture anywhere. Before,
// it sold nothing and never ended.
TEST_F(ProgramsWithoutADisplay, ASaleWithoutAScreenshotEndsWithTheBillSaved)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") }, 120000);
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("saved bill "))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 1);
    EXPECT_TRUE(QDir(till).entryList({ QStringLiteral("*.png"), QStringLiteral("*.pdf") }).isEmpty());
}

// A basket the cash does not cover is not sold: the run says why and ends non-zero, though
// its picture was saved (before: "could not save FILE").
TEST_F(ProgramsWithoutADisplay, ABasketNotSoldSaysWhy)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runRegister({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
        QStringLiteral("6973112000104*3,6973112000302;1") });
    EXPECT_NE(code, 0) << qPrintable(said);
    EXPECT_NE(code, -1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("the basket was not sold: the cash paid, 1.00, does not cover the amount due")))
        << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("could not save"))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 0);
}

// A relative --screenshot lies in the folder the register was started from, with the
// files it names beside it; the register's home gets none of them.
TEST_F(ProgramsWithoutADisplay, ARelativeScreenshotLandsInTheCurrentFolder)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString here = shop.filePath(QStringLiteral("here.d"));
    ASSERT_TRUE(QDir().mkpath(here));
    // The password from an owner-only file, as a service manager's credentials give it.
    const QString secret = shop.filePath(QStringLiteral("cashier.pw"));
    ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(secret, "1111\n"));
    const auto [code, said] = runTill(QStringList { QStringLiteral("--login"), QStringLiteral("001:01"), QStringLiteral("--password-file"),
        secret, QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50"), QStringLiteral("--screenshot"),
        QStringLiteral("sale.png") }, 300000, here);
    EXPECT_EQ(code, 0) << qPrintable(said);
    for (const char *name : { "sale.png", "sale-cash.png", "sale-ticket.txt", "sale-ticket.pdf" }) {
        EXPECT_TRUE(QFile::exists(here + QLatin1Char('/') + QLatin1String(name))) << name << qPrintable(said);
        EXPECT_FALSE(QFile::exists(till + QLatin1Char('/') + QLatin1String(name))) << name;
    }
    EXPECT_TRUE(said.contains(QStringLiteral("screenshot: %1/sale.png").arg(here))) << qPrintable(said);
}

// Given no job, a logged-in register stays up and says so; meanwhile no other user can read
// the cashier's password in its process list (the command line), which the README's recipe
// for a service manager put there before.
TEST_F(ProgramsWithoutADisplay, ALoginAloneStaysUpWithoutItsPasswordOnTheCommandLine)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    QProcess pos;
    pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
    pos.start(binary("TavorPos"),
        QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
            QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--start"), QStringLiteral("network") }
            + cashierLogin);
    ASSERT_TRUE(pos.waitForStarted());
    QString said;
    const QDeadlineTimer up(180000);
    while (!said.contains(QStringLiteral("stays up")) && pos.state() == QProcess::Running && !up.hasExpired()) {
        pos.waitForReadyRead(200);
        said += QString::fromLocal8Bit(pos.readAllStandardError());
    }
    EXPECT_TRUE(said.contains(QStringLiteral("the register stays up until it is stopped"))) << qPrintable(said);
    EXPECT_EQ(pos.state(), QProcess::Running) << qPrintable(said);
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pos.processId()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray args = cmdline.readAll();
    EXPECT_TRUE(args.contains("001:01")) << args.constData();
    EXPECT_FALSE(args.contains("1111")) << args.constData();
    // The environment, which holds it, is the owner's alone.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/environ").arg(pos.processId())).permissions()
            & (QFile::ReadGroup | QFile::ReadOther),
        QFile::Permissions());
    // Nor in the environment the process was started with (the kernel's copy of it).
    QFile environ(QStringLiteral("/proc/%1/environ").arg(pos.processId()));
    ASSERT_TRUE(environ.open(QIODevice::ReadOnly));
    const QByteArray startEnvironment = environ.readAll();
    EXPECT_FALSE(startEnvironment.contains("=1111")) << "the password is still in /proc/PID/environ";
    // A service manager's stop ends it in order, and its log says so.
    pos.terminate();
    ASSERT_TRUE(pos.waitForFinished(60000));
    said += QString::fromLocal8Bit(pos.readAllStandardError());
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit) << qPrintable(said);
    EXPECT_EQ(pos.exitCode(), 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("TavorPos: ending on SIGTERM"))) << qPrintable(said);
}

// Each unattended job given alone ends the run with its own status, whatever else is given
// or not: a job before the login (--download, --till) does not wait at the login box, and a
// job after it without --login is refused before anything is done. Before, --download and
// --till alone ended with 3 at the login box.
TEST_F(ProgramsWithoutADisplay, EachUnattendedJobAloneEndsWithItsOwnStatus)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QStringList network { QStringLiteral("--start"), QStringLiteral("network") };
    const QStringList download { QStringLiteral("--download") };
    const QStringList tillOne { QStringLiteral("--till"), QStringLiteral("001") };
    const QStringList sell { QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") };
    const QStringList upload { QStringLiteral("--upload") };
    const QStringList screenshot { QStringLiteral("--screenshot"), picture };
    struct Case
    {
        const char *name;
        QStringList options;
        int code;
        QStringList said;
        int bills;
    };
    const QList<Case> cases {
        { "none", network, 3, { QStringLiteral("--login CODE:SHIFT with --password-env VAR") }, 0 },
        { "download", network + download, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("unattended run done before the login, ending with 0") }, 0 },
        { "till", network + tillOne, 0,
            { QStringLiteral("this register is till 001 (一号收银台)"), QStringLiteral("before the login, ending with 0") }, 0 },
        { "download and till", network + download + tillOne, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("this register is till 001") }, 0 },
        { "upload without login", network + upload, 2, { QStringLiteral("--upload works after the login") }, 0 },
        { "sell without login", network + download + sell, 2, { QStringLiteral("--sell works after the login") }, 0 },
        { "screenshot without login", network + tillOne + screenshot, 2,
            { QStringLiteral("--screenshot works after the login") }, 0 },
        { "login and download", network + cashierLogin + download, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("unattended run done, ending with 0") }, 0 },
        { "login, till, upload", network + cashierLogin + tillOne + upload, 0,
            { QStringLiteral("本地没有数据！"), QStringLiteral("ending with 0") }, 0 },
        { "login, download, sell, upload", network + cashierLogin + download + sell + upload, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("saved bill"), QStringLiteral("ending with 0") }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        onServer(QStringLiteral("delete from PosComputerBill"));
        const auto [code, said] = runTill(c.options, 300000);
        EXPECT_EQ(code, c.code) << qPrintable(said);
        for (const QString &line : c.said)
            EXPECT_TRUE(said.contains(line)) << qPrintable(line) << "\n" << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("no display for the dialog")) && c.code != 3) << qPrintable(said);
        EXPECT_EQ(billsOnServer(), c.bills);
    }
}

// A DISPLAY left over from a session that ended does not abort the register either: it runs
// offscreen, says why, and does its job.
TEST_F(ProgramsWithoutADisplay, AStaleDisplayDoesNotAbortTheRegister)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runTill({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--download") },
        300000, {}, QStringLiteral(":87"));
    EXPECT_EQ(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("TavorPos: the display :87 does not answer: running without windows")))
        << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("base data downloaded"))) << qPrintable(said);
}

// The password is refused on the command line, as is a password without --login, a variable
// that is not set and a password file other users can read; nothing starts.
TEST(RegisterLoginOptions, APasswordIsTakenOnlyFromAVariableOrAnOwnerOnlyFile)
{
    QTemporaryDir shop;
    QTemporaryDir runtime;
    const QString open = shop.filePath(QStringLiteral("open.txt"));
    ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(open, "1111\n"));
    QFile(open).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    struct Case
    {
        QStringList options;
        const char *fault;
    };
    const QList<Case> cases {
        { { QStringLiteral("--login"), QStringLiteral("001:1111:01") }, "the password does not go on the command line" },
        { { QStringLiteral("--login"), QStringLiteral("001:01") }, "option --login needs the cashier's password" },
        { { QStringLiteral("--password-env"), QStringLiteral("TAVOR_TEST_CASHIER_PASSWORD") }, "without --login" },
        { { QStringLiteral("--login"), QStringLiteral("001:01"), QStringLiteral("--password-env"), QStringLiteral("TAVOR_UNSET_VARIABLE") },
            "the environment variable TAVOR_UNSET_VARIABLE is not set" },
        { { QStringLiteral("--login"), QStringLiteral("001:01"), QStringLiteral("--password-file"), open }, "other users can read" },
        { { QStringLiteral("--login"), QStringLiteral("001:01"), QStringLiteral("--password-file"), QStringLiteral("/dev/zero") },
            "is not a file" },
        { { QStringLiteral("--sell"), QStringLiteral("6973112000302") }, "is not CODE[*QTY],...;CASH" },
        { { QStringLiteral("--sell"), QStringLiteral("6973112000302;abc") }, "the cash paid, abc, is no amount" },
        { { QStringLiteral("--sell"), QStringLiteral("6973112000302;-5") }, "the cash paid, -5, is no amount" },
        { { QStringLiteral("--sell"), QStringLiteral("6973112000302;5,0") }, "the cash paid, 5,0, is no amount" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options.join(u' ').toStdString());
        QProcess pos;
        pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
        pos.start(binary("TavorPos"), QStringList { QStringLiteral("--home"), shop.path() } + c.options);
        ASSERT_TRUE(pos.waitForFinished(60000));
        const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
        EXPECT_EQ(pos.exitCode(), 2) << qPrintable(said);
        EXPECT_TRUE(said.contains(QLatin1String(c.fault))) << qPrintable(said);
    }
}

// A --home that does not exist yet is made, owner-only, as the server makes its own; one that
// is a file is said so, not taken for a server that does not answer, and left as it was.
TEST(RegisterHome, AMissingHomeIsMadeAndAFileIsNamed)
{
    QTemporaryDir shop;
    QTemporaryDir runtime;
    const QString missing = shop.filePath(QStringLiteral("no-such/register"));
    const QString file = shop.filePath(QStringLiteral("register.txt"));
    ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(file, "not a folder\n"));
    const auto run = [&](const QString &home) {
        QProcess pos;
        pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
        // A till number ends the run before the login: the server here does not answer anyway.
        pos.start(binary("TavorPos"), { QStringLiteral("--home"), home, QStringLiteral("--settings-root"),
                                          shop.filePath(QStringLiteral("settings")), QStringLiteral("--server"),
                                          QStringLiteral("127.0.0.1:9"), QStringLiteral("--till"), QStringLiteral("001") });
        EXPECT_TRUE(pos.waitForFinished(120000));
        return std::pair { pos.exitCode(), QString::fromLocal8Bit(pos.readAllStandardError()) };
    };

    const QString madeSaid = run(missing).second;
    EXPECT_TRUE(madeSaid.contains(QStringLiteral("made the register's home %1").arg(missing))) << qPrintable(madeSaid);
    EXPECT_FALSE(madeSaid.contains(QStringLiteral("is no folder"))) << qPrintable(madeSaid);
    ASSERT_TRUE(QFileInfo(missing).isDir()) << qPrintable(madeSaid);
    EXPECT_EQ(QFileInfo(missing).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    // It went on to the server (which does not answer here).
    EXPECT_TRUE(madeSaid.contains(QStringLiteral("服务器没有启动，或者端口号不正确！"))) << qPrintable(madeSaid);

    // A misuse of the command line, refused before anything starts.
    const auto [fileCode, fileSaid] = run(file);
    EXPECT_EQ(fileCode, 2) << qPrintable(fileSaid);
    EXPECT_TRUE(fileSaid.startsWith(QStringLiteral("TavorPos: option --home: %1 is no folder\n").arg(file))) << qPrintable(fileSaid);
    EXPECT_FALSE(fileSaid.contains(QStringLiteral("服务器"))) << qPrintable(fileSaid);
    EXPECT_TRUE(QFileInfo(file).isFile());
}

// The register as installed (bin/, lib/, share/tavor/schema) inside `base`, read-only for
// everyone else, for a user who cannot reach the build folder (a clone in an owner-only
// folder, root's home say), copied. The leak suppressions a sanitizer build reads come along.
// Empty when done, else what failed.
QString placeRegister(const QString &base, QProcessEnvironment &env)
{
    const QDir build(QStringLiteral(TAVOR_BIN_DIR "/.."));
    const QDir to(base);
    for (const char *dir : { "bin", "lib", "share/tavor/schema" })
        if (!to.mkpath(QLatin1String(dir)))
            return QStringLiteral("cannot make ") + to.filePath(QLatin1String(dir));
    QStringList files { QStringLiteral("bin/TavorPos") };
    for (const char *dir : { "bin", "lib" })
        for (const QString &name : QDir(build.filePath(QLatin1String(dir))).entryList({ QStringLiteral("*.so*") }, QDir::Files))
            files << QLatin1String(dir) + u'/' + name;
    for (const QString &file : files)
        if (!QFile::copy(build.filePath(file), to.filePath(file)))
            return QStringLiteral("cannot place ") + build.filePath(file);
    const QDir schema(QStringLiteral(TAVOR_SOURCE_DIR "/schema"));
    QDirIterator it(schema.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to.filePath(QStringLiteral("share/tavor/schema/") + schema.relativeFilePath(file));
        if (!to.mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return QStringLiteral("cannot place ") + file;
    }
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
    if (const QRegularExpressionMatch m = suppressions.match(lsan); m.hasMatch()) {
        if (!QFile::copy(m.captured(1), to.filePath(QStringLiteral("lsan.supp"))))
            return QStringLiteral("cannot copy ") + m.captured(1);
        env.insert(QStringLiteral("LSAN_OPTIONS"), lsan.replace(m.captured(1), to.filePath(QStringLiteral("lsan.supp"))));
    }
    // The build tree's libraries are found through their own absolute path, which that user may not reach.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"), to.filePath(QStringLiteral("lib")));
    env.remove(QStringLiteral("TAVOR_SCHEMA_DIR"));
    QDirIterator all(base, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (all.hasNext()) {
        const QString path = all.next();
        ::chmod(QFile::encodeName(path).constData(), QFileInfo(path).isDir() || QFileInfo(path).isExecutable() ? 0755 : 0644);
    }
    ::chmod(QFile::encodeName(base).constData(), 0755);
    return {};
}

// Without --home, a register installed where its user may not write keeps its files in that
// user's data folder instead of failing on the program's folder; the program's folder gets
// nothing. Where that folder cannot be had, the log names it as the fallback it is, not as a
// --home given. Run as another user than the folder's owner, so it needs root here, and from
// a copy that user can reach wherever the build folder lies.
TEST(RegisterHome, WithoutHomeARegisterItsUserCannotWriteBesideKeepsItsFilesInTheUserDataFolder)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "runs the register as user nobody, which takes root";
    QTemporaryDir installed;
    QTemporaryDir shop;
    ASSERT_TRUE(installed.isValid() && shop.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(shop.path()).constData(), 0777), 0);
    QProcessEnvironment base = serviceEnvironment(shop.path());
    const QString placed = placeRegister(installed.path(), base);
    ASSERT_TRUE(placed.isEmpty()) << qPrintable(placed);
    const QString program = installed.filePath(QStringLiteral("bin/TavorPos"));
    const auto startAsNobody = [&](QProcess &pos, const QString &data, const QStringList &arguments) {
        QProcessEnvironment env = base;
        env.remove(QStringLiteral("TAVOR_HOME"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), data);
        env.insert(QStringLiteral("HOME"), shop.path());
        pos.setProcessEnvironment(env);
        pos.setWorkingDirectory(shop.path());
        pos.setChildProcessModifier([] {
            const gid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                ::_exit(99);
        });
        pos.start(program, arguments);
    };
    {
        // The temporary folder itself may be out of that user's reach (an owner-only TMPDIR, a
        // noexec mount): then there is no place to run it from here, which is no fault of the register.
        QProcess help;
        startAsNobody(help, shop.filePath(QStringLiteral("data")), { QStringLiteral("--help") });
        const bool ran = help.waitForFinished(60000) && help.exitStatus() == QProcess::NormalExit && help.exitCode() == 0;
        if (!ran) {
            GTEST_SKIP() << "user nobody cannot run a program from " << qPrintable(installed.path()) << " (TMPDIR): "
                         << qPrintable(help.errorString()) << ", exit " << help.exitCode() << " "
                         << qPrintable(QString::fromLocal8Bit(help.readAllStandardError()).left(300));
        }
    }
    const auto runAsNobody = [&](const QString &data) {
        QProcess pos;
        startAsNobody(pos, data,
            { QStringLiteral("--settings-root"), shop.filePath(QStringLiteral("settings")), QStringLiteral("--server"),
                QStringLiteral("127.0.0.1:9"), QStringLiteral("--till"), QStringLiteral("001") });
        EXPECT_TRUE(pos.waitForFinished(120000));
        return std::pair { pos.exitCode(), QString::fromLocal8Bit(pos.readAllStandardError()) };
    };
    const QString data = shop.filePath(QStringLiteral("data"));
    const auto [code, said] = runAsNobody(data);
    ASSERT_NE(code, 99) << "could not become nobody";
    const QString own = data + QStringLiteral("/Vantrel/TavorPos");
    EXPECT_TRUE(said.contains(QStringLiteral("the register keeps its files in %1").arg(own))) << qPrintable(said);
    EXPECT_TRUE(QFileInfo(own).isDir()) << qPrintable(said);
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("/TavorPos.lock"))) << qPrintable(said);
    EXPECT_EQ(QFileInfo(own).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
        QFile::Permissions());
    // It went on to the server (which does not answer here).
    EXPECT_TRUE(said.contains(QStringLiteral("服务器没有启动，或者端口号不正确！"))) << qPrintable(said);

    // The fallback folder is a file.
    const QString other = shop.filePath(QStringLiteral("other"));
    ASSERT_TRUE(QDir().mkpath(other + QStringLiteral("/Vantrel")));
    ASSERT_EQ(::chmod(QFile::encodeName(other + QStringLiteral("/Vantrel")).constData(), 0777), 0);
    ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(other + QStringLiteral("/Vantrel/TavorPos"), "not a folder\n"));
    const auto [fileCode, fileSaid] = runAsNobody(other);
    EXPECT_NE(fileCode, 0) << qPrintable(fileSaid);
    EXPECT_TRUE(fileSaid.contains(QStringLiteral("the register's home %1/Vantrel/TavorPos (the user's data folder, taken as "
                                                 "the program's folder is not writable; --home DIR names another) is no folder")
                                      .arg(other)))
        << qPrintable(fileSaid);
    EXPECT_FALSE(fileSaid.contains(QStringLiteral("(--home)"))) << qPrintable(fileSaid);
}

// A register program already runs on this home (here: the test holds its lock): a second one
// ends at once, before it connects or opens anything, and says why.
TEST(RegisterHomeLock, ASecondRegisterOnOneHomeIsRefusedAtStart)
{
    QTemporaryDir shop;
    QTemporaryDir runtime;
    const QString till = shop.filePath(QStringLiteral("register"));
    const QString settings = shop.filePath(QStringLiteral("settings"));
    for (const QString &dir : { till, settings })
        ASSERT_TRUE(QDir().mkpath(dir));
    writeOwnerOnly(till + QStringLiteral("/Set.ini"), "[set]\nComputerNoID=1\nFilialeID=1\nStoreID=1\nComputerNoCode=001\n");
    const QByteArray lockPath = QFile::encodeName(till + QStringLiteral("/TavorPos.lock"));
    const int held = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);

    QProcess pos;
    pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
    pos.start(binary("TavorPos"),
        QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
            QStringLiteral("127.0.0.1:%1").arg(testsupport::freePort()) }
            + cashierLogin);
    ASSERT_TRUE(pos.waitForStarted());
    const bool ended = pos.waitForFinished(120000);
    const QString posSaid = QString::fromLocal8Bit(pos.readAllStandardError());
    ::close(held);
    ASSERT_TRUE(ended) << qPrintable(posSaid);
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit) << qPrintable(posSaid);
    EXPECT_NE(pos.exitCode(), 0) << qPrintable(posSaid);
    EXPECT_TRUE(posSaid.contains(QStringLiteral("本收款机的收款程序已在运行，不能再启动一个！"))) << qPrintable(posSaid);
    // It left nothing behind: no local database, no settings written.
    EXPECT_EQ(QDir(till).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2) << qPrintable(posSaid);
}

// The code an unattended sale logs, and where it says the bill went, are the book's: with the
// server up the server's account book holds that code; with the server stopped and a standalone
// start the register's own book does, and the server's none.
TEST_F(ProgramsWithoutADisplay, ASellRunLogsWhereItsBillWasSaved)
{
    const QRegularExpression savedLine(QStringLiteral("saved bill (\\d{20}) \\((server|local)\\)"));
    const auto savedIn = [&](const QString &said) {
        const QRegularExpressionMatch m = savedLine.match(said);
        return m.hasMatch() ? std::pair { m.captured(1), m.captured(2) } : std::pair<QString, QString> {};
    };
    const auto heldBy = [](const platform::Endpoint &where, const QString &name, const QString &code) {
        platform::Database book;
        book.setEndpoint(where);
        book.Params().setValue(QStringLiteral("DATABASE NAME"), name);
        book.Open();
        QSqlQuery q = book.run(QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = :c"),
                               { { QStringLiteral("c"), code } });
        const int n = q.next() ? q.value(0).toInt() : -1;
        q.finish();
        book.Close();
        return n;
    };
    platform::Endpoint local;
    local.engine = platform::Engine::SQLite;
    local.directory = till + QStringLiteral("/Data");

    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [sold, soldSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--download"), QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
    const auto [onServer, server] = savedIn(soldSaid);
    ASSERT_EQ(server, QStringLiteral("server")) << qPrintable(soldSaid);
    EXPECT_EQ(heldBy(books, QStringLiteral("TS8112_1_Sample1"), onServer), 1);
    EXPECT_EQ(heldBy(local, QStringLiteral("TavorPos"), onServer), 0);
    ASSERT_NO_FATAL_FAILURE(stopServer());

    const auto [kept, keptSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("standalone"),
        QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_EQ(kept, 0) << qPrintable(keptSaid);
    const auto [here, where] = savedIn(keptSaid);
    ASSERT_EQ(where, QStringLiteral("local")) << qPrintable(keptSaid);
    EXPECT_NE(here, onServer);
    EXPECT_EQ(heldBy(local, QStringLiteral("TavorPos"), here), 1);
    EXPECT_EQ(heldBy(books, QStringLiteral("TS8112_1_Sample1"), here), 0);
}

// A service manager's stop that comes in the middle of an unattended sale (here while the sale's
// picture is being written: a pipe the test reads only when the stop is sent) lets the sale end
// whole, then ends the run with 0: the basket was sold, and a script that retries a failed run
// must not sell it again.
TEST_F(ProgramsWithoutADisplay, AStopDuringAnUnattendedSaleEndsWithZeroOnceTheBillIsSaved)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString pipe = shop.filePath(QStringLiteral("slow.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const int reader = ::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    QProcess pos;
    pos.setProcessEnvironment(serviceEnvironment(runtime.path()));
    pos.start(binary("TavorPos"),
        QStringList { QStringLiteral("--home"), till, QStringLiteral("--settings-root"), settings, QStringLiteral("--server"),
            QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
            QStringLiteral("6973112000104*3,6973112000302;50"), QStringLiteral("--screenshot"), pipe }
            + cashierLogin);
    ASSERT_TRUE(pos.waitForStarted());
    // The first bytes of the picture: the sale has its lines and waits to be paid.
    pollfd wait { reader, POLLIN, 0 };
    const QDeadlineTimer writing(180000);
    while (::poll(&wait, 1, 200) == 0 && pos.state() == QProcess::Running && !writing.hasExpired()) {
    }
    ASSERT_TRUE(wait.revents & POLLIN) << qPrintable(QString::fromLocal8Bit(pos.readAllStandardError()));
    pos.terminate();
    // Then the rest of the picture, until the register closes its end.
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(reader, buffer, sizeof buffer);
        if (n == 0 || pos.state() != QProcess::Running)
            break;
        if (n < 0)
            ::poll(&wait, 1, 200);
    }
    ::close(reader);
    ASSERT_TRUE(pos.waitForFinished(180000));
    const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit) << qPrintable(said);
    // What happens, in its order: the stop waits for the sale, which saves its bill. Before, the
    // log said "ending on SIGTERM" and the sale went on.
    const qsizetype stop = said.indexOf(QStringLiteral("TavorPos: SIGTERM: ending after the sale"));
    EXPECT_GE(stop, 0) << qPrintable(said);
    EXPECT_GT(said.indexOf(QStringLiteral("saved bill ")), stop) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("ending on SIGTERM"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("unattended run done, ending with 0"))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 1);
    EXPECT_TRUE(said.contains(QStringLiteral("stopped after the sale: saved bill "))) << qPrintable(said);
    // Before, 1: the status of a run stopped before it sold anything.
    EXPECT_EQ(pos.exitCode(), 0) << qPrintable(said);
}

// A stop that comes before the sale begins (here as soon as the register catches it) sells
// nothing and ends with the status of a stopped run.
TEST_F(ProgramsWithoutADisplay, AStopBeforeTheSaleSellsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    QProcess pos;
    startTill(pos, cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--sell"),
        QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_TRUE(pos.waitForStarted());
    ASSERT_TRUE(waitUntilCaught(pos.processId(), SIGTERM)) << qPrintable(QString::fromLocal8Bit(pos.readAllStandardError()));
    pos.terminate();
    ASSERT_TRUE(pos.waitForFinished(180000));
    const QString said = QString::fromLocal8Bit(pos.readAllStandardError());
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit) << qPrintable(said);
    EXPECT_EQ(pos.exitCode(), 1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("TavorPos: ending on SIGTERM"))) << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("saved bill"))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 0);
}

// A --screenshot that cannot be saved is refused before anything is sold, as a command line
// fault; before, the bill was saved and the run ended 4, the status of a basket not sold.
TEST_F(ProgramsWithoutADisplay, AScreenshotThatCannotBeSavedIsRefusedBeforeTheSale)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString folder = shop.filePath(QStringLiteral("pictures"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/taken-cash.png")));
    const struct
    {
        QString picture;
        QString fault;
    } cases[] = {
        { shop.filePath(QStringLiteral("no-such-folder/sale.png")), QStringLiteral("does not exist") },
        { folder, QStringLiteral("extension names no picture format") },
        { folder + QStringLiteral("/sale.nopicture"), QStringLiteral("extension names no picture format") },
        // The cash window's picture beside it would land on a folder.
        { folder + QStringLiteral("/taken.png"), QStringLiteral("taken-cash.png is a folder") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture.toStdString());
        const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
            QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50"), QStringLiteral("--screenshot"),
            c.picture });
        EXPECT_EQ(code, 2) << qPrintable(said);
        EXPECT_TRUE(said.contains(c.fault)) << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("TavorPos: saved bill"))) << qPrintable(said);
        EXPECT_EQ(billsOnServer(), 0);
    }
}

// A line-printing register whose unattended basket ends at a question nobody answers (a label of
// nothing) closes the basket before it ends: the printed fragment says the bill was cleared,
// and the next sale draws another code. Before, the run ended with the basket open on paper
// and the next sale printed and saved under the same code.
TEST_F(ProgramsWithoutADisplay, ABasketEndingAtAQuestionIsClosedOnPaperFirst)
{
    const QString settingsBefore = platform::settingsRoot();
    platform::setSettingsRoot(settings);
    {
        platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
        reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), true);
        reg.WriteString(QStringLiteral("打印方式"), QStringLiteral("1"));
        reg.WriteString(QStringLiteral("PrintLinkPort"), QStringLiteral("LPT1"));
    }
    platform::setSettingsRoot(settingsBefore);
    // The printer: a port that is there.
    ASSERT_NO_FATAL_FAILURE(writeOwnerOnly(till + QStringLiteral("/printer.out"), QByteArray()));
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--sell"), QStringLiteral("6973112000302,2810001000005;50") });
    EXPECT_EQ(code, 3) << qPrintable(said);
    const QRegularExpressionMatch cleared = QRegularExpression(QStringLiteral("the bill (\\d{20}) was cleared")).match(said);
    ASSERT_TRUE(cleared.hasMatch()) << qPrintable(said);
    QFile printer(till + QStringLiteral("/printer.out"));
    ASSERT_TRUE(printer.open(QIODevice::ReadOnly)) << qPrintable(said) << qPrintable(QDir(settings).entryList().join(u' '));
    const QString printed = platform::fromGbk(printer.readAll());
    printer.close();
    EXPECT_TRUE(printed.contains(QStringLiteral(" 单号:") + cleared.captured(1).right(4))) << qPrintable(printed);
    EXPECT_TRUE(printed.contains(QStringLiteral("此单已清空"))) << qPrintable(printed);
    EXPECT_EQ(billsOnServer(), 0);

    const auto [next, nextSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--sell"), QStringLiteral("6973112000302;50") });
    EXPECT_EQ(next, 0) << qPrintable(nextSaid);
    EXPECT_FALSE(nextSaid.contains(QStringLiteral("saved bill %1").arg(cleared.captured(1)))) << qPrintable(nextSaid);
    EXPECT_EQ(billsOnServer(), 1);
    EXPECT_EQ(onServer(QStringLiteral("select count(*) from PosComputerBill where bilLevelCode = '%1'").arg(cleared.captured(1))),
        QStringLiteral("0"));
}

// A closed terminal or session (SIGHUP) ends both programs in order, and each log says so;
// before, they died without a line.
TEST_F(ProgramsWithoutADisplay, AHangUpEndsBothProgramsInOrderAndSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    QProcess pos;
    startTill(pos, cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network") });
    ASSERT_TRUE(pos.waitForStarted());
    QString said = readUntil(pos, QStringLiteral("stays up"));
    ASSERT_EQ(pos.state(), QProcess::Running) << qPrintable(said);
    ASSERT_EQ(::kill(pid_t(pos.processId()), SIGHUP), 0);
    ASSERT_TRUE(pos.waitForFinished(60000));
    said += QString::fromLocal8Bit(pos.readAllStandardError());
    EXPECT_EQ(pos.exitStatus(), QProcess::NormalExit) << qPrintable(said);
    EXPECT_EQ(pos.exitCode(), 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("TavorPos: ending on SIGHUP"))) << qPrintable(said);

    ASSERT_EQ(::kill(pid_t(server.processId()), SIGHUP), 0);
    ASSERT_TRUE(server.waitForFinished(60000));
    serverSaid += QString::fromLocal8Bit(server.readAllStandardError());
    EXPECT_EQ(server.exitStatus(), QProcess::NormalExit) << qPrintable(serverSaid);
    EXPECT_EQ(server.exitCode(), 0) << qPrintable(serverSaid);
    EXPECT_TRUE(serverSaid.contains(QStringLiteral("stopping on SIGHUP"))) << qPrintable(serverSaid);
}

// An upload the account book's lock stops says why in its last line, with what still waits
// here; before, it said only "not all uploaded".
TEST_F(ProgramsWithoutADisplay, AnUploadThatStopsSaysWhyAndWhatWaits)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [downloaded, downloadSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"),
        QStringLiteral("network"), QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);
    ASSERT_NO_FATAL_FAILURE(stopServer());
    const auto [sold, soldSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("standalone"),
        QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
    ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
    ASSERT_NO_FATAL_FAILURE(startServer());

    // The back office holds the book exclusively (after the server's start, which clears the table).
    platform::Database concourse;
    concourse.setEndpoint(books);
    concourse.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_DataConcourse"));
    concourse.Open();
    concourse.execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID, ACCSHARE, ACCLOCK) "
                                     "values ('BACKOFFICE', 1, 'False', 'True')"));
    concourse.Close();
    const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload") });
    EXPECT_EQ(code, 1) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("the bills saved off line were not all uploaded: 帐套已被锁定，请稍后再试!; "
                                             "1 bill and 0 cash movements wait on this register")))
        << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 0);
}

// A sale refused because another writer holds the book list's lock (a busy SQLite book) says
// so, to the cashier and in the log; before, the lock's failure was silent.
TEST_F(ProgramsWithoutADisplay, ASaleRefusedOnABusyBookSaysTheLockIsHeld)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    platform::Database concourse;
    concourse.setEndpoint(books);
    concourse.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_DataConcourse"));
    concourse.Open();
    // A writer that holds on: another till's save or the back office, stalled.
    concourse.StartTransaction();
    concourse.execSQL(QStringLiteral("insert into ExclusiveLock (COMPUTERNOIP, AccountbooksID) values ('10.0.0.99', 1)"));
    const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
    concourse.Rollback();
    concourse.Close();
    EXPECT_NE(code, 0) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("账套正忙（其他收款机或后台正在使用账套锁），请稍后再试！"))) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("database is locked"))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 0);
}

// A register database put back from a backup after its cash movement went up (a movement an
// older register left unsent, without an identity): each --upload books it once, however the
// release that sent it named the book's copy (by its values as this one does, at random as the
// previous one did while sending, or with none), and the day report a sale logs counts it once
// while both books hold it.
TEST_F(ProgramsWithoutADisplay, ARestoredRegisterDatabaseBooksItsCashOnceAndTheDayReportCountsItOnce)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QStringList network { QStringLiteral("--start"), QStringLiteral("network") };
    const auto [downloaded, downloadSaid] = runRegister(network + QStringList { QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);

    {
        platform::Database book;
        openRegisterBook(book);
        book.execSQL(QStringLiteral("insert into TurnoverCash (id, InvoiceDate, incash, OperatorID, Operator) values (0, :t, 43.21, 1, '张丽')"),
            { { QStringLiteral("t"), QDateTime(QDate::currentDate(), QTime(0, 0, 1, 234)) } });
        book.Close();
    }
    ASSERT_TRUE(backUpRegisterBook());
    const auto booked = [&] { return onServer(QStringLiteral("select count(*) from TurnoverCash where incash = 43.21")).toInt(); };

    // The book's copy renamed as a release that sent it would have named it; empty: as sent here.
    const QString atRandom = QStringLiteral("'%1'").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto nameCopy = [&](const QString &uid) {
        onServer(QStringLiteral("update TurnoverCash set CashUid = %1 where incash = 43.21").arg(uid));
    };
    const QString named[] = { QString(), QString(), atRandom, QStringLiteral("null") };
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        if (!named[run].isEmpty())
            nameCopy(named[run]);
        if (run > 0) {
            ASSERT_TRUE(putBackRegisterBook());
        }
        const auto [uploaded, uploadSaid] = runRegister(network + QStringList { QStringLiteral("--upload") });
        ASSERT_EQ(uploaded, 0) << qPrintable(uploadSaid);
        EXPECT_TRUE(uploadSaid.contains(QStringLiteral("bills saved off line uploaded"))) << qPrintable(uploadSaid);
        EXPECT_EQ(booked(), 1);
    }

    nameCopy(atRandom);
    ASSERT_TRUE(putBackRegisterBook());
    const auto [sold, soldSaid] = runRegister(network + QStringList { QStringLiteral("--sell"), QStringLiteral("6973112000104;50") });
    ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
    EXPECT_TRUE(soldSaid.contains(QStringLiteral("当日入款金额: 43.21"))) << qPrintable(soldSaid);
    EXPECT_EQ(booked(), 1);
}

// A bill an older register kept off line without an identity, whose code the book holds for
// another register's bill: --upload gives it another code, and the register database put back
// from a backup taken before that upload, three times, books it no more; the day report a sale
// logs while both books hold it counts it once.
TEST_F(ProgramsWithoutADisplay, ARenumberedBillWithoutIdentityIsBookedOnceFromARestoredRegisterDatabase)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QStringList network { QStringLiteral("--start"), QStringLiteral("network") };
    const auto [downloaded, downloadSaid] = runRegister(network + QStringList { QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);

    const QString code = QStringLiteral("24011501001010010007");
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    {
        platform::Database book;
        openRegisterBook(book);
        const platform::BoundValues bill { { QStringLiteral("c"), code } };
        book.execSQL(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, filialeid, StoreID, billtime, "
                                    "OperatorID, classid, returntag, Discountount, amount, VIPID, BillUid) "
                                    "values (:c, 0, 1, 1, 1, :t, 1, 1, 1, 1, 12.34, 0, null)"),
            { bill.first(), { QStringLiteral("t"), QDateTime(QDate::currentDate(), QTime(0, 0, 2, 345)) } });
        book.execSQL(QStringLiteral("insert into PosComputerBillDetail (billid, bilLevelCode, itemno, Commodityid, UnitID, UnitQty, "
                                    "UnitPrice, amount, price, Discountount, BatchCode) values (0, :c, 1, 1, 1, 2, 6.17, 2, 6.17, 1, null)"),
            bill);
        book.execSQL(QStringLiteral("insert into MoneyDetail (billid, bilLevelCode, ItemNO, amount, Paytypeid, card) "
                                    "values (0, :c, 1, 12.34, 1, '')"),
            bill);
        book.Close();
    }
    // Another register with this till number sold under the code.
    onServer(QStringLiteral("insert into PosComputerBill (bilLevelCode, billid, ComputerNoid, billtime, OperatorID, classid, returntag, "
                            "amount) values ('%1', 0, 1, '%2 00:00:01', 1, 1, 1, 55.5)")
                 .arg(code, today));
    ASSERT_TRUE(backUpRegisterBook());
    const auto booked = [&] { return onServer(QStringLiteral("select count(*) from PosComputerBill where amount = 12.34")).toInt(); };

    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        if (run > 0) {
            ASSERT_TRUE(putBackRegisterBook());
        }
        const auto [uploaded, uploadSaid] = runRegister(network + QStringList { QStringLiteral("--upload") });
        ASSERT_EQ(uploaded, 0) << qPrintable(uploadSaid);
        EXPECT_EQ(uploadSaid.contains(QStringLiteral("单号 %1 在服务器上已被其他单据使用").arg(code)), run == 0) << qPrintable(uploadSaid);
        EXPECT_EQ(booked(), 1);
        EXPECT_EQ(onServer(QStringLiteral("select amount from PosComputerBill where bilLevelCode = '%1'").arg(code)).toDouble(), 55.5);
    }

    ASSERT_TRUE(putBackRegisterBook());
    const auto [sold, soldSaid] = runRegister(network + QStringList { QStringLiteral("--sell"), QStringLiteral("6973112000104;50") });
    ASSERT_EQ(sold, 0) << qPrintable(soldSaid);
    EXPECT_EQ(booked(), 1);
    // The server's bills of the cashier today, the new sale's among them, each once.
    const double onTheBook = onServer(QStringLiteral("select sum(amount) from PosComputerBill where OperatorID = 1 and returntag = 1 "
                                                     "and billtime >= '%1'")
                                          .arg(today))
                                 .toDouble();
    EXPECT_TRUE(soldSaid.contains(QStringLiteral("当日销售总金额: %1").arg(onTheBook, 0, 'f', 2))) << onTheBook << qPrintable(soldSaid);
}

// The last status a run's log says ("ending with N").
int statusSaid(const QString &said)
{
    static const QRegularExpression ending(QStringLiteral("ending with (\\d+)"));
    int status = -1;
    for (auto m = ending.globalMatch(said); m.hasNext();)
        status = m.next().captured(1).toInt();
    return status;
}

// A sale with the jobs beside it, on line and off line, each job done or skipped, ends with the
// status --help gives: 0 once the basket is sold, whatever was skipped beside it (the skip is
// logged), and the status the log says. Before, a job skipped off line made a sold basket end 1,
// and a script that retries a failed run sold it again.
TEST_F(ProgramsWithoutADisplay, EverySaleWithItsJobsEndsWithTheStatusHelpGives)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QStringList network { QStringLiteral("--start"), QStringLiteral("network") };
    const QStringList standalone { QStringLiteral("--start"), QStringLiteral("standalone") };
    const QStringList download { QStringLiteral("--download") };
    const QStringList upload { QStringLiteral("--upload") };
    const QStringList sell { QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") };
    const QStringList shortCash { QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;1") };
    const QString offLineReport = QStringLiteral("单机模式：只统计本机的单据，服务器上的单据未包括在内");
    const QString downloadSkipped = QStringLiteral("--download was skipped off line: run it again on line");
    const QString uploadSkipped = QStringLiteral("--upload was skipped off line: run it again on line");
    struct Case
    {
        const char *name;
        QStringList options;
        int code;
        QStringList said;
        QStringList notSaid;
    };
    // In this order: the first run downloads the base data that the runs off line sell from.
    const QList<Case> cases {
        { "on line: download done, sold", network + cashierLogin + download + sell, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("(server)") }, { offLineReport, QStringLiteral("skipped") } },
        { "on line: upload done, sold", network + cashierLogin + upload + sell, 0, { QStringLiteral("(server)") },
            { offLineReport, QStringLiteral("skipped") } },
        { "on line: both done, sold", network + cashierLogin + download + upload + sell, 0,
            { QStringLiteral("base data downloaded"), QStringLiteral("(server)") }, { offLineReport, QStringLiteral("skipped") } },
        { "off line: download skipped, sold", standalone + cashierLogin + download + sell, 0,
            { QStringLiteral("the base data were not downloaded"), QStringLiteral("(local)"), downloadSkipped, offLineReport },
            { uploadSkipped } },
        { "off line: upload skipped, sold", standalone + cashierLogin + upload + sell, 0,
            { QStringLiteral("off line: nothing uploaded"), QStringLiteral("(local)"), uploadSkipped, offLineReport },
            { downloadSkipped } },
        { "off line: both skipped, sold", standalone + cashierLogin + download + upload + sell, 0,
            { QStringLiteral("(local)"), downloadSkipped, uploadSkipped, offLineReport }, {} },
        { "off line: upload skipped, not paid", standalone + cashierLogin + upload + shortCash, 4,
            { QStringLiteral("the basket was not sold"), uploadSkipped }, { QStringLiteral("saved bill") } },
        { "off line: upload skipped, no sale", standalone + cashierLogin + upload, 1, { QStringLiteral("off line: nothing uploaded") },
            { QStringLiteral("saved bill") } },
        { "off line: download skipped, no login", standalone + download, 1,
            { QStringLiteral("unattended run done before the login, ending with 1") }, {} },
        // The bills kept off line go up now, beside this run's sale.
        { "on line again: upload done, sold", network + cashierLogin + upload + sell, 0,
            { QStringLiteral("bills saved off line uploaded"), QStringLiteral("(server)") }, { QStringLiteral("skipped") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, said] = runTill(c.options);
        EXPECT_EQ(code, c.code) << qPrintable(said);
        EXPECT_EQ(statusSaid(said), code) << qPrintable(said);
        for (const QString &line : c.said)
            EXPECT_TRUE(said.contains(line)) << qPrintable(line) << "\n" << qPrintable(said);
        for (const QString &line : c.notSaid)
            EXPECT_FALSE(said.contains(line)) << qPrintable(line) << "\n" << qPrintable(said);
    }
    // The three sales on line, the three off line uploaded by the last run, and its own.
    EXPECT_EQ(billsOnServer(), 7);
}

// A run whose shut-down meets a fault of the book (the exit date cannot be written: a server
// restarting) ends with the status it said before; before, a refused sale said 4 and ended 3.
TEST_F(ProgramsWithoutADisplay, AFaultWhileClosingLeavesTheStatusTheRunSaid)
{
    {
        platform::Database book;
        book.setEndpoint(books);
        book.Params().setValue(QStringLiteral("DATABASE NAME"), QStringLiteral("TS8112_1_Sample1"));
        book.Open();
        book.execSQL(QStringLiteral("create trigger restarting before update of exitdate on ComputerNo "
                                    "begin select raise(abort, 'the database system is shutting down'); end"));
        book.Close();
    }
    ASSERT_NO_FATAL_FAILURE(startServer());
    const struct
    {
        const char *basket;
        int code;
    } cases[] = { { "6973112000104*3,6973112000302;1", 4 }, { "6973112000302;0", 4 }, { "6973112000302;50", 0 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.basket);
        const auto [code, said] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
            QStringLiteral("--sell"), QString::fromUtf8(c.basket) });
        EXPECT_EQ(code, c.code) << qPrintable(said);
        EXPECT_TRUE(said.contains(QStringLiteral("unattended run done, ending with %1").arg(c.code))) << qPrintable(said);
        EXPECT_TRUE(said.contains(QStringLiteral("网络故障，请询问系统管理员。"))) << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("no display to answer this"))) << qPrintable(said);
    }
}


// A sold run's status does not hang on who reads its log: with the reader of its output gone
// after the first lines (`TavorPos ... 2>&1 | head -n 2`), the bill is saved and the run ends 0,
// off line and on line. Before, off line with the server down, the log written after the save
// met the closed pipe and the run ended on SIGPIPE (141), and a script retrying a failed run sold
// the basket again.
TEST_F(ProgramsWithoutADisplay, ASoldRunEndsZeroWhenTheReaderOfItsOutputGoesAway)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    // The base data the register sells from off line.
    const auto [downloaded, downloadSaid] = runTill({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);
    // Off line with the server stopped: no link to it has made a closed pipe harmless on the way.
    ASSERT_NO_FATAL_FAILURE(stopServer());
    for (const char *start : { "standalone", "network" }) {
        SCOPED_TRACE(start);
        if (QLatin1String(start) == QLatin1String("network")) {
            ASSERT_NO_FATAL_FAILURE(startServer());
        }
        GroupRun run = startTillInGroup(cashierLogin + QStringList { QStringLiteral("--start"), QString::fromLatin1(start),
            QStringLiteral("--sell"), QStringLiteral("6973112000104*3,6973112000302;50") });
        ASSERT_GT(run.pid, 0);
        const QDeadlineTimer twoLines(180000);
        while (run.said.count('\n') < 2 && !twoLines.hasExpired())
            readOutput(run, 200);
        ASSERT_GE(run.said.count('\n'), 2) << run.said.constData();
        closeOutput(run);
        EXPECT_EQ(describeEnd(waitForEnd(run)), QStringLiteral("exit 0")) << run.said.constData();
    }
    // The bill kept off line goes up beside the one sold on line: each sold once.
    const auto [uploaded, uploadSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload") });
    EXPECT_EQ(uploaded, 0) << qPrintable(uploadSaid);
    EXPECT_EQ(billsOnServer(), 2);
}

// A signal to the whole process group after the bill is saved (Ctrl-C at the terminal, a
// service manager's stop, a dropped session, or any other signal that ends a process by
// default), with the pipe's reader killed by it as `tee` is, leaves the status of the sale: 0.
// The point: the sale's log, written once the bill is saved, fills a pipe its reader has not
// read yet, so the register waits in the middle of it. Before, the run ended on the signal
// itself or on SIGPIPE at its next log line (141), off line and on line.
TEST_F(ProgramsWithoutADisplay, ASignalToTheGroupAfterTheSaveLeavesTheSaleItsStatus)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const auto [downloaded, downloadSaid] = runTill({ QStringLiteral("--start"), QStringLiteral("network"), QStringLiteral("--download") });
    ASSERT_EQ(downloaded, 0) << qPrintable(downloadSaid);
    const auto sale = [this](bool onLine, int pipeSize = 0, int filled = 0) {
        return startTillInGroup(cashierLogin + QStringList { QStringLiteral("--start"),
            onLine ? QStringLiteral("network") : QStringLiteral("standalone"), QStringLiteral("--sell"),
            QStringLiteral("6973112000104*3,6973112000302;50") }, pipeSize, filled);
    };
    // A sale read whole: where its log after the save begins says how much of the pipe to fill
    // beforehand, so that the pipe is full only once the register is past the save, with half of
    // the log after the save written and the rest waiting. The pipe is one page: what is written
    // into it fills it byte by byte.
    const int pipeSize = 4096;
    const auto measure = [&sale](bool onLine, int *filled, qsizetype *savedAt) {
        GroupRun whole = sale(onLine);
        ASSERT_GT(whole.pid, 0);
        ASSERT_EQ(describeEnd(waitForEnd(whole)), QStringLiteral("exit 0")) << whole.said.constData();
        const qsizetype saved = whole.said.indexOf("TavorPos: basket: ");
        ASSERT_GE(saved, 0) << whole.said.constData();
        ASSERT_GT(whole.said.indexOf("TavorPos: saved bill ", saved), saved) << whole.said.constData();
        *savedAt = saved;
        const qsizetype afterSave = whole.said.size() - saved;
        ASSERT_GT(afterSave, 200) << whole.said.constData();
        *filled = int(pipeSize - saved - afterSave / 2);
        ASSERT_GT(*filled, 0) << "the sale's log is longer than a page";
    };
    int filledOnLine = 0;
    int filledOffLine = 0;
    qsizetype savedOnLine = 0;
    qsizetype savedOffLine = 0;
    ASSERT_NO_FATAL_FAILURE(measure(true, &filledOnLine, &savedOnLine));
    // Off line first, with the server stopped as when a shop's link is down; then on line.
    ASSERT_NO_FATAL_FAILURE(stopServer());
    ASSERT_NO_FATAL_FAILURE(measure(false, &filledOffLine, &savedOffLine));
    int sold = 2;

    struct Case
    {
        int signal;
        // The pipe's reader stays and reads the rest of the log, where the stop is named.
        bool readerStays;
        bool onLine;
        QString name = {};
    };
    QList<Case> cases;
    for (const int signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
             SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT, SIGTRAP, SIGRTMIN, SIGRTMIN + 5, SIGRTMAX })
        cases << Case { signal, false, false };
    cases << Case { SIGTERM, true, false, QStringLiteral("SIGTERM") } << Case { SIGUSR1, true, false, QStringLiteral("SIGUSR1") }
          << Case { SIGRTMAX, true, false, QStringLiteral("SIGRTMIN+%1").arg(SIGRTMAX - SIGRTMIN) }
          << Case { SIGINT, false, true } << Case { SIGHUP, true, true, QStringLiteral("SIGHUP") } << Case { SIGUSR2, false, true };
    for (const Case &c : cases) {
        if (c.onLine && server.state() == QProcess::NotRunning) {
            ASSERT_NO_FATAL_FAILURE(startServer());
        }
        SCOPED_TRACE(QStringLiteral("signal %1 (%2), the reader %3, %4")
                         .arg(c.signal)
                         .arg(QString::fromLocal8Bit(::strsignal(c.signal)))
                         .arg(c.readerStays ? QStringLiteral("stays") : QStringLiteral("goes"))
                         .arg(c.onLine ? QStringLiteral("on line") : QStringLiteral("off line"))
                         .toStdString());
        GroupRun run = sale(c.onLine, pipeSize, c.onLine ? filledOnLine : filledOffLine);
        ASSERT_GT(run.pid, 0);
        // Nothing read: the register writes its log after the save until the pipe is full, then
        // waits in a write.
        const int filled = c.onLine ? filledOnLine : filledOffLine;
        const qsizetype savedAt = c.onLine ? savedOnLine : savedOffLine;
        const QDeadlineTimer saving(180000);
        int inPipe = 0;
        int early = 0;
        pid_t gone = 0;
        while (::ioctl(run.output, FIONREAD, &inPipe) == 0 && inPipe - filled <= savedAt
            && (gone = ::waitpid(run.pid, &early, WNOHANG)) == 0 && !saving.hasExpired())
            QThread::msleep(5);
        if (inPipe - filled <= savedAt) {
            if (gone == 0) {
                ::kill(-run.pid, SIGKILL);
                ::waitpid(run.pid, &early, 0);
            }
            readOutput(run, 0);
            FAIL() << "the sale's log was not written: " << qPrintable(describeEnd(early)) << "\n" << run.said.constData();
        }
        EXPECT_TRUE(waitingInAWrite(run.pid)) << "the register did not wait for the pipe";
        ASSERT_EQ(::kill(-run.pid, c.signal), 0);
        if (!c.readerStays)
            closeOutput(run);
        const int status = waitForEnd(run);
        ++sold;
        EXPECT_EQ(describeEnd(status), QStringLiteral("exit 0")) << run.said.constData();
        if (c.readerStays) {
            const QString log = QString::fromLocal8Bit(run.said);
            EXPECT_TRUE(log.contains(QStringLiteral("unattended run done, ending with 0"))) << qPrintable(log);
            // Taken as a stop, by its name, after the bill: during the sale's last steps or once they are done.
            const qsizetype stop = std::max(log.indexOf(QStringLiteral("%1: ending after the sale").arg(c.name)),
                log.indexOf(QStringLiteral("ending on %1").arg(c.name)));
            EXPECT_GT(stop, log.indexOf(QStringLiteral("saved bill "))) << qPrintable(log);
            EXPECT_GT(log.indexOf(QStringLiteral("stopped after the sale: saved bill ")), stop) << qPrintable(log);
        }
    }
    // Each sale once, those kept off line uploaded now.
    const auto [uploaded, uploadSaid] = runTill(cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload") });
    EXPECT_EQ(uploaded, 0) << qPrintable(uploadSaid);
    EXPECT_EQ(billsOnServer(), sold);
}

// A stop that comes after --upload is done and before the sale begins (the register waits in
// its "sale window ready" line, its log's pipe full) sells nothing, and the log says what was
// done. Before, it said "stopped before the unattended jobs began".
TEST_F(ProgramsWithoutADisplay, AStopAfterTheUploadSaysTheUploadWasDone)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QStringList options = cashierLogin + QStringList { QStringLiteral("--start"), QStringLiteral("network"),
        QStringLiteral("--upload"), QStringLiteral("--sell"), QStringLiteral("6973112000302;50") };
    // Where the line stands in a run left alone; that run sells.
    GroupRun whole = startTillInGroup(options);
    ASSERT_GT(whole.pid, 0);
    ASSERT_EQ(describeEnd(waitForEnd(whole)), QStringLiteral("exit 0")) << whole.said.constData();
    const qsizetype ready = whole.said.indexOf("TavorPos: sale window ready");
    ASSERT_GT(ready, 0) << whole.said.constData();
    ASSERT_LT(ready, whole.said.indexOf("saved bill")) << whole.said.constData();
    const int pipeSize = 4096;
    // Room for all before the line and for half of it: the line waits whole (a short write to a
    // pipe is never split).
    const int filled = int(pipeSize - ready - 10);
    GroupRun run = startTillInGroup(options, pipeSize, filled);
    ASSERT_GT(run.pid, 0);
    const QDeadlineTimer starting(180000);
    int inPipe = 0;
    while (::ioctl(run.output, FIONREAD, &inPipe) == 0 && inPipe - filled < ready && !starting.hasExpired()
        && ::kill(run.pid, 0) == 0)
        QThread::msleep(5);
    ASSERT_EQ(inPipe - filled, ready);
    ASSERT_TRUE(waitingInAWrite(run.pid));
    ASSERT_EQ(::kill(-run.pid, SIGTERM), 0);
    const int status = waitForEnd(run);
    const QString said = QString::fromLocal8Bit(run.said);
    EXPECT_EQ(describeEnd(status), QStringLiteral("exit 1")) << qPrintable(said);
    EXPECT_TRUE(said.contains(QStringLiteral("stopped after --upload was done, before --sell began, ending with 1")))
        << qPrintable(said);
    EXPECT_FALSE(said.contains(QStringLiteral("saved bill"))) << qPrintable(said);
    EXPECT_EQ(billsOnServer(), 1);
}

// A login the book refuses (a shift it does not have, a cashier it does not know, a wrong
// password) ends with 2, the status --help gives a refused login, with the login window's own
// words, and sells nothing. Before, the first two ended 3 as if a question had gone unanswered.
TEST_F(ProgramsWithoutADisplay, ALoginTheBookRefusesEndsWithTwo)
{
    ASSERT_NO_FATAL_FAILURE(startServer());
    const QString wrongPassword = shop.filePath(QStringLiteral("wrong-password"));
    writeOwnerOnly(wrongPassword, "2222\n");
    const struct
    {
        const char *login;
        QString passwordFile;
        const char *refusal;
    } cases[] = {
        { "001:09", {}, "班次“09”不存在" },
        { "009:01", {}, "对不起，你不是收银员。" },
        { "001:01", wrongPassword, "输入密码错误！" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.login);
        const QStringList password = c.passwordFile.isEmpty()
            ? QStringList { QStringLiteral("--password-env"), QStringLiteral("TAVOR_TEST_CASHIER_PASSWORD") }
            : QStringList { QStringLiteral("--password-file"), c.passwordFile };
        const auto [code, said] = runTill(QStringList { QStringLiteral("--start"), QStringLiteral("network"),
                                              QStringLiteral("--login"), QString::fromLatin1(c.login) }
            + password + QStringList { QStringLiteral("--sell"), QStringLiteral("6973112000302;20") });
        EXPECT_EQ(code, 2) << qPrintable(said);
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.refusal))) << qPrintable(said);
        EXPECT_TRUE(said.contains(QStringLiteral("login as given by --login failed, ending with 2"))) << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("no display"))) << qPrintable(said);
    }
    EXPECT_EQ(billsOnServer(), 0);
}

} // namespace
