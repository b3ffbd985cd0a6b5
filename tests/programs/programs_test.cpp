// Each program of bin/ answers --help with its usage and exit code 0, and an
// unknown option with the usage on stderr and exit code 2, before it opens a
// window, a database or a connection.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs the programs named in TAVOR_PROGRAMS as child processes and compares their exit code,
// standard output and standard error with what a caller on the command line must see. The run()
// helper starts a program from TAVOR_BIN_DIR without display variables and returns an Outcome,
// which the tests then judge. Two parameterized suites are fed by tables: one by the program
// names, the other by MisuseCase rows whose HOME and AFILE marks become temporary paths of the
// running test. Single tests after them look at the setup program's help and its --name=VALUE
// form, and hold the list of names against the contents of the folder. The programs must be built
// into that folder before the tests run.
QStringList programs()
{
    // One comma-separated text holds the names, so "TavorPos,quillonhost" gives two. The split
    // neither trims nor drops empty parts: a blank after a comma becomes part of the name, and a
    // comma at the end adds an empty name.
    return QString::fromUtf8(TAVOR_PROGRAMS).split(u',');
}

// What a child process left behind. A default-constructed Outcome means the run did not finish;
// the tests expect 0 or 2, so its -1 fails them without a separate flag.
struct Outcome
{
    // Stays -1 for a program that did not start, ran out of time or crashed. On Unix a normal exit
    // status lies between 0 and 255, so -1 cannot be mistaken for one.
    int exitCode = -1;
    QString out;
    QString err;
};

// Blocks until the program ends or its time is up. The arguments go to the child as a list, with
// no shell between: "bad host", "*3;20" or a text with a line break arrives as one unchanged
// argument and needs no quoting in the tables. After a timeout the output gathered so far is
// dropped, so a failure message with an empty text and exit code -1 points to a program that hung
// or never started.
Outcome run(const QString &program, const QStringList &arguments)
{
    // By default QProcess keeps the two output channels apart. The tests depend on it: help must
    // leave stderr empty, and a misuse must leave stdout empty.
    QProcess process;
    // No display of any kind: the answers must not need one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the copy in env changes; the test process keeps its own variables, and everything else,
    // such as PATH, still reaches the child.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Removed as well, because a value like "offscreen" set for the test run would let a program
    // start its graphical part without a display and so hide that it needs one.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Has to come before start(): the child receives its environment when it is started, and later
    // changes do not reach it.
    process.setProcessEnvironment(env);
    // Returns without waiting for the program, so a missing or unstartable file is noticed only by
    // the wait below, which then returns false.
    process.start(QDir(QStringLiteral(TAVOR_BIN_DIR)).filePath(program), arguments);
    // The limit is in milliseconds, one minute. A program that opens a window or waits for a
    // connection instead of answering would otherwise hold up the whole test run; here it becomes
    // an ordinary failed expectation.
    if (!process.waitForFinished(60000)) {
        process.kill();
        // kill() only requests the end. This second wait lets the child really finish before the
        // QProcess is destroyed at the return; for a program that never started there is nothing
        // to wait for.
        process.waitForFinished();
        return {};
    }
    Outcome result;
    // exitCode() means something only after a normal end. A crash is mapped to -1, so a number
    // left by a crash cannot pass for the expected 0 or 2.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // QProcess collects the output while it waits, so a long usage text does not block the child
    // on a full pipe and can be read in one go afterwards. Both channels are decoded with the
    // local encoding; the Chinese messages in the misuse table compare equal only if the child
    // writes in that same encoding.
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

// Carries no state of its own; the parameter is one program name, and each TEST_P of this suite
// runs once for every name in the table.
class ProgramTest : public ::testing::TestWithParam<QString>
{
};

// A program passes only with a quiet stderr: a warning printed on the way to the help, for
// instance about a display, fails the test even when the exit code is 0.
TEST_P(ProgramTest, HelpShowsTheUsageAndEndsWithZero)
{
    const QString program = GetParam();
    const Outcome r = run(program, { QStringLiteral("--help") });
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // The blank after the name makes the match exact: for TavorPos the output must begin "usage:
    // TavorPos ", and a longer name starting with the same letters would not pass.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("usage: ") + program + u' ')) << qPrintable(r.out);
    // The help must list its own option, in the short and the long spelling together.
    EXPECT_TRUE(r.out.contains(QStringLiteral("-h, --help"))) << qPrintable(r.out);
    EXPECT_TRUE(r.err.isEmpty()) << qPrintable(r.err);
}

// The mirror image of the help test: here the usage belongs on stderr and stdout stays empty, so a
// script that reads the program's output does not take the usage for a result.
TEST_P(ProgramTest, UnknownOptionShowsTheUsageAndEndsWithTwo)
{
    const QString program = GetParam();
    const Outcome r = run(program, { QStringLiteral("--bogus") });
    EXPECT_EQ(r.exitCode, 2) << qPrintable(r.err);
    // Fixes the complaint as the very first line and the usage as the next, for example
    // "quillonhost: unknown option --bogus" and then "usage: quillonhost". Only the beginning is
    // compared, so the rest of the usage can change without touching this test.
    EXPECT_TRUE(r.err.startsWith(program + QStringLiteral(": unknown option --bogus\nusage: ") + program))
        << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
}

// The list is held in a local variable because begin() and end() must come from the same object;
// two calls of programs() would give iterators of two separate temporaries.
const std::vector<QString> table = [] {
    const QStringList names = programs();
    return std::vector<QString>(names.begin(), names.end());
}();

// The program name becomes the end of the test name, as in
// Bin/ProgramTest.HelpShowsTheUsageAndEndsWithZero/TavorPos. GoogleTest accepts only letters,
// digits and underscores there and wants each name once, so a program with a dash in its name
// would need a conversion in this lambda.
INSTANTIATE_TEST_SUITE_P(Bin, ProgramTest, ::testing::ValuesIn(table),
    [](const auto &info) { return info.param.toStdString(); });

// Values a program cannot use are refused like an unknown option, naming the
// option (or argument) at fault, before any window, database or file.
struct MisuseCase
{
    // Ends the test's name, so it must be unique within the table and made of letters, digits and
    // underscores.
    const char *name;
    const char *program;
    // Given to the program in this order. HOME and AFILE are replaced wherever they occur in an
    // argument, also in the middle as in "HOME/till" or "--home=HOME", so an argument must not
    // hold these capitals for another purpose.
    QStringList arguments;
    // The complete message between "program: " and the line break before the usage, not just a
    // part of it. It may hold HOME and AFILE too, and is read as UTF-8 because some messages are
    // Chinese.
    const char *fault;
};

// Like ProgramTest without state; the temporary folders are made in the test body, so no row sees
// what another one left.
class MisuseTest : public ::testing::TestWithParam<MisuseCase>
{
};

// Takes one row through a real run. For SetupPortZero the program gets --home, the temporary
// folder, configure, --port and 0; stderr must then begin "TSCorvantaSetup: option --port: 0 is
// not a port (1-65535)", with "usage: " opening the next line, and the home must still be empty.
TEST_P(MisuseTest, NamesWhatIsWrongAndEndsWithTwo)
{
    const MisuseCase &c = GetParam();
    QTemporaryDir home;
    // AFILE: a file where a folder belongs.
    QTemporaryDir elsewhere;
    // Lies in a second temporary folder, since a file inside the home would defeat the check at
    // the end that nothing was written there.
    const QString aFile = elsewhere.filePath(QStringLiteral("notafolder"));
    QFile made(aFile);
    // Opening for writing is what creates the file; its content does not matter, only that a file
    // sits at this path. If it could not be made, the AFILE rows would test something else, so the
    // test stops here.
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    // Works on its own copy of the text, so the shared table row keeps its marks. The replacement
    // is case-sensitive: "--home" stays as it is while "HOME/till" becomes the temporary folder's
    // path followed by "/till". That folder itself exists, but "till" within it does not, which is
    // how a row names a home still to be made.
    const auto placed = [&](QString text) {
        return text.replace(QStringLiteral("AFILE"), aFile).replace(QStringLiteral("HOME"), home.path());
    };
    QStringList arguments;
    // Each argument is replaced separately and stays one argument, even when it contains blanks.
    for (const QString &a : c.arguments)
        arguments << placed(a);
    const QString program = QString::fromLatin1(c.program);
    const Outcome r = run(program, arguments);
    EXPECT_EQ(r.exitCode, 2) << qPrintable(r.err);
    // The expected message passes through the same replacement as the arguments, because the
    // program repeats the path it was given. The line break and "usage: " directly after it ensure
    // that the message ends where the row says.
    EXPECT_TRUE(r.err.startsWith(program + QStringLiteral(": ") + placed(QString::fromUtf8(c.fault)) + QStringLiteral("\nusage: ")))
        << qPrintable(r.err);
    EXPECT_TRUE(r.out.isEmpty()) << qPrintable(r.out);
    // A folder counts as much as a file: a home made at HOME/till or settings begun at
    // HOME/settings before the refusal fails the row, even if the message and exit code are right.
    EXPECT_TRUE(QDir(home.path()).isEmpty()) << "nothing written";
}

// A row must be faultless except for the one thing it tests, or another complaint may come first.
// So several login rows name PATH as the password variable, one that is normally set, while
// TAVOR_UNSET_PASSWORD_VARIABLE has to stay unset in the environment of the test run, which the
// child inherits. Numeric rows sit close to their limits: port 0 lies just below 1-65535, quantity
// 10000.0001 just above 10000, 1.00001 has one decimal too many, and 0.0000 has an allowed number
// of decimals but is not above 0.
INSTANTIATE_TEST_SUITE_P(Values, MisuseTest,
    ::testing::Values(
        MisuseCase { "RegisterServerPortTooHigh", "TavorPos", { "--home", "HOME", "--server", "tills:70000" },
            "option --server: tills:70000 is not HOST[:PORT] with a port of 1-65535" },
        MisuseCase { "RegisterServerPortNoNumber", "TavorPos", { "--server=tills:x" },
            "option --server: tills:x is not HOST[:PORT] with a port of 1-65535" },
        MisuseCase { "RegisterStartChoice", "TavorPos", { "--start", "bogus", "--home", "HOME" },
            "option --start: bogus is not one of network, standalone" },
        MisuseCase { "ServerDelayNoNumber", "TSCorvantaServer", { "abc", "--home", "HOME" },
            "delay-seconds: abc is not a number of seconds up to 86400" },
        MisuseCase { "SetupPortZero", "TSCorvantaSetup", { "--home", "HOME", "configure", "--port", "0" },
            "option --port: 0 is not a port (1-65535)" },
        MisuseCase { "SetupPortNoNumber", "TSCorvantaSetup", { "--home=HOME", "configure", "--port=ninety" },
            "option --port: ninety is not a port (1-65535)" },
        MisuseCase { "SetupWithoutHome", "TSCorvantaSetup", { "configure", "--port", "9300" },
            "configure needs --home DIR" },
        MisuseCase { "SetupUnknownCommand", "TSCorvantaSetup", { "--home", "HOME", "frobnicate" },
            "unknown command frobnicate" },
        MisuseCase { "SetupUpgradeWithoutHome", "TSCorvantaSetup", { "upgrade" }, "upgrade needs --home DIR" },
        MisuseCase { "SetupUpgradeWithMore", "TSCorvantaSetup", { "--home", "HOME", "upgrade", "now" },
            "upgrade takes no further arguments: now" },
        // Checked before anything is written: the server name given first stays unwritten too.
        MisuseCase { "SetupPrefixOutOfTheDataFolder", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--sql-server", "tills",
                "--database-prefix", "../x" },
            "option --database-prefix: ../x is not at most 20 letters, digits and _" },
        MisuseCase { "SetupAliasWithAQuery", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--sql-server", "tills",
                "--alias", "tills=postgresql://db:5432?prefix=c_" },
            "option --alias: a server address takes no query: postgresql://db:5432?prefix=c_" },
        // An alias names the server for the registers: a name their host check refuses is refused
        // here, every alias of the command before any is written (before, "bad host" was stored
        // with 0, and a name the settings file refused ended 1 after the aliases before it).
        MisuseCase { "SetupAliasNameWithABlank", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--alias", "bad host=postgresql://db:5432" },
            "option --alias: \"bad host\" is no host name: a name holds no blank or control character" },
        MisuseCase { "SetupAliasNameTheFileTakesNot", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--alias", "tills=postgresql://db:5432",
                "--alias", ";tills=postgresql://db:5432" },
            "option --alias: ;tills is no host name: a name starts with a letter or digit" },
        MisuseCase { "SetupAliasNameIPv6", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--alias", "127.0.0.1=postgresql://db:5432",
                "--alias", "::1=postgresql://[::1]:5432" },
            "option --alias: ::1: an IPv6 address cannot be a register's server name; give this computer's name or an IPv4 address" },
        MisuseCase { "SetupAliasNameWithABadPort", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--alias", "tills:0=postgresql://db:5432" },
            "option --alias: tills:0 is not HOST[:PORT] with a port of 1-65535" },
        // Never the password of PGPASSWORD instead, unasked.
        MisuseCase { "ReportHostPasswordVariableUnset", "quillonhost",
            { "--home", "HOME", "--server", "db.shop.lan", "--user", "tavor_report", "--password-env",
                "TAVOR_UNSET_PASSWORD_VARIABLE" },
            "option --password-env: the environment variable TAVOR_UNSET_PASSWORD_VARIABLE is not set or empty" },
        // Before, taken as no right at all.
        MisuseCase { "ReportHostUnknownRight", "quillonhost", { "--home", "HOME", "--rights", "browse,admin" },
            "option --rights: admin is no right (browse, add, edit, delete)" },
        MisuseCase { "RegisterPasswordOnTheCommandLine", "TavorPos", { "--home", "HOME", "--login", "001:1111:01" },
            "option --login: the password does not go on the command line, where other users can read it: give "
            "--login CODE:SHIFT and the password through --password-env VAR or --password-file FILE" },
        MisuseCase { "RegisterBasketWithoutCash", "TavorPos", { "--home", "HOME", "--sell", "6973112000302*2" },
            "option --sell: 6973112000302*2 is not CODE[*QTY],...;CASH (the codes, then ';' and the cash paid)" },
        // Stored for every register of the settings root, before: refused like a bad port.
        MisuseCase { "RegisterServerWithABlank", "TavorPos", { "--home", "HOME", "--server", "bad host" },
            "option --server: \"bad host\" is no host name: a name holds no blank or control character" },
        MisuseCase { "RegisterServerWithABlankAndAPort", "TavorPos", { "--home", "HOME", "--server", "bad\thost:9191" },
            "option --server: \"bad\thost:9191\" is no host name: a name holds no blank or control character" },
        // A home that is a file, or lies inside one, is a misuse, not a fault to call a person for
        // (the register ended 3) nor one of the database (quillonhost) or of a settings file.
        MisuseCase { "RegisterHomeIsAFile", "TavorPos", { "--home", "AFILE" }, "option --home: AFILE is no folder" },
        MisuseCase { "RegisterHomeInsideAFile", "TavorPos", { "--home", "AFILE/till" },
            "option --home: AFILE/till cannot be made: AFILE is no folder" },
        MisuseCase { "RegisterSettingsRootIsAFile", "TavorPos", { "--home", "HOME", "--settings-root", "AFILE" },
            "option --settings-root: AFILE is no folder" },
        MisuseCase { "ServerHomeIsAFile", "TSCorvantaServer", { "--home", "AFILE" }, "option --home: AFILE is no folder" },
        MisuseCase { "ServerHomeInsideAFile", "TSCorvantaServer", { "--home", "AFILE/server" },
            "option --home: AFILE/server cannot be made: AFILE is no folder" },
        MisuseCase { "SetupHomeIsAFile", "TSCorvantaSetup", { "--home", "AFILE", "configure", "--port", "9300" },
            "option --home: AFILE is no folder" },
        MisuseCase { "ReportHostHomeIsAFile", "quillonhost", { "--home", "AFILE" }, "option --home: AFILE is no folder" },
        MisuseCase { "ReportHostHomeMissing", "quillonhost", { "--home", "HOME/missing" },
            "option --home: HOME/missing does not exist" },
        // The register checks its whole command line before its home is made: a home that
        // does not exist yet stays unmade (before, --till abc made it, then was refused).
        MisuseCase { "RegisterTillNotANumber", "TavorPos", { "--home", "HOME/till", "--till", "abc" },
            "option --till: abc is not a till number: 1 to 3 digits, as 002" },
        MisuseCase { "RegisterTillTooLong", "TavorPos", { "--home", "HOME/till", "--till=0002" },
            "option --till: 0002 is not a till number: 1 to 3 digits, as 002" },
        MisuseCase { "RegisterTillEmpty", "TavorPos", { "--home", "HOME/till", "--till=" }, "option --till needs a value" },
        MisuseCase { "RegisterLoginWithoutShift", "TavorPos", { "--home", "HOME/till", "--login", "001" },
            "option --login: 001 is not CODE:SHIFT" },
        MisuseCase { "RegisterLoginWithoutPassword", "TavorPos", { "--home", "HOME/till", "--login", "001:01" },
            "option --login needs the cashier's password: --password-env VAR or --password-file FILE" },
        MisuseCase { "RegisterPasswordVariableUnset", "TavorPos",
            { "--home", "HOME/till", "--login", "001:01", "--password-env", "TAVOR_UNSET_PASSWORD_VARIABLE" },
            "option --password-env: the environment variable TAVOR_UNSET_PASSWORD_VARIABLE is not set" },
        MisuseCase { "RegisterPasswordFileMissing", "TavorPos",
            { "--home", "HOME/till", "--login", "001:01", "--password-file", "HOME/password" },
            "option --password-file: HOME/password is not a file" },
        MisuseCase { "RegisterPasswordWithoutLogin", "TavorPos", { "--home", "HOME/till", "--password-env", "PATH" },
            "a password is given without --login CODE:SHIFT" },
        MisuseCase { "RegisterSellNegativeCash", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000302;-5" },
            "option --sell: the cash paid, -5, is no amount (digits with a decimal point, as 50 or 12.50)" },
        // Refused before the login and before the home is made; before, a basket of two quantities
        // sold one and ended 0, the others were refused after the login (4) or made the home first.
        MisuseCase { "RegisterSellTwoQuantities", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000104*2*3;20" },
            "option --sell: '6973112000104*2*3' in 6973112000104*2*3;20 is not CODE[*QTY] (a code, then '*' and one "
            "quantity or nothing)" },
        MisuseCase { "RegisterSellEmptyQuantityBeforeAnother", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000104**5;20" },
            "option --sell: '6973112000104**5' in 6973112000104**5;20 is not CODE[*QTY] (a code, then '*' and one quantity "
            "or nothing)" },
        MisuseCase { "RegisterSellStarWithoutQuantity", "TavorPos",
            { "--home", "HOME/till", "--sell", "6973112000302, 6973112000104* ;20" },
            "option --sell: '6973112000104*' in 6973112000302, 6973112000104* ;20 is not CODE[*QTY] (a code, then '*' and "
            "one quantity or nothing)" },
        MisuseCase { "RegisterSellEmptyCode", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000302,,6973112000104;20" },
            "option --sell: '' in 6973112000302,,6973112000104;20 is not CODE[*QTY] (a code, then '*' and one quantity or "
            "nothing)" },
        MisuseCase { "RegisterSellQuantityWithoutCode", "TavorPos", { "--home", "HOME/till", "--sell", "*3;20" },
            "option --sell: '*3' in *3;20 is not CODE[*QTY] (a code, then '*' and one quantity or nothing)" },
        MisuseCase { "RegisterSellQuantityWithFiveDecimals", "TavorPos",
            { "--home", "HOME/till", "--sell", "6973112000104*1.00001;20" },
            "option --sell: the quantity of 6973112000104*1.00001 has more than four decimals" },
        // Before, the home was made and the sale refused them after the login (3 or 4).
        MisuseCase { "RegisterSellQuantityNoNumber", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000104*abc;20" },
            "option --sell: the quantity of 6973112000104*abc is no quantity the register sells (a number above 0 and at "
            "most 10000, as 3 or 0.25)" },
        MisuseCase { "RegisterSellQuantityNegative", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000302,6973112000104*-1;20" },
            "option --sell: the quantity of 6973112000104*-1 is no quantity the register sells (a number above 0 and at "
            "most 10000, as 3 or 0.25)" },
        MisuseCase { "RegisterSellQuantityZero", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000104*0.0000;20" },
            "option --sell: the quantity of 6973112000104*0.0000 is no quantity the register sells (a number above 0 and at "
            "most 10000, as 3 or 0.25)" },
        MisuseCase { "RegisterSellQuantityAboveTheKeysLimit", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000104*10000.0001;20" },
            "option --sell: the quantity of 6973112000104*10000.0001 is no quantity the register sells (a number above 0 "
            "and at most 10000, as 3 or 0.25)" },
        MisuseCase { "RegisterSellCashWithThreeDecimals", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000302;5.999" },
            "option --sell: the cash paid, 5.999, has more than two decimals" },
        MisuseCase { "RegisterSellCashWithFourDecimals", "TavorPos", { "--home", "HOME/till", "--sell", "6973112000302;20.0000" },
            "option --sell: the cash paid, 20.0000, has more than two decimals" },
        MisuseCase { "RegisterLoginEmptyCashier", "TavorPos",
            { "--home", "HOME/till", "--login", ":01", "--password-env", "PATH" },
            "option --login: :01 is not CODE:SHIFT: 收银员编号不能为空" },
        MisuseCase { "RegisterLoginEmptyShift", "TavorPos",
            { "--home", "HOME/till", "--login", "001:", "--password-env", "PATH" },
            "option --login: 001: is not CODE:SHIFT: 班次不能为空" },
        MisuseCase { "RegisterLoginBlankShift", "TavorPos",
            { "--home", "HOME/till", "--login", "001: ", "--password-env", "PATH" },
            "option --login: 001:  is not CODE:SHIFT: 班次不能为空" },
        // Before, passed and refused by the login after the home was made.
        MisuseCase { "RegisterLoginBlankBeforeTheCashier", "TavorPos",
            { "--home", "HOME/till", "--login", " 001:01", "--password-env", "PATH" },
            "option --login: ' 001:01' is not CODE:SHIFT: blanks around the cashier's code or the shift" },
        MisuseCase { "RegisterLoginBlankAfterTheShift", "TavorPos",
            { "--home", "HOME/till", "--login", "001:01 ", "--password-env", "PATH" },
            "option --login: '001:01 ' is not CODE:SHIFT: blanks around the cashier's code or the shift" },
        MisuseCase { "RegisterBareWord", "TavorPos", { "--home", "HOME/till", "--upload", "sell" },
            "sell is no option: TavorPos takes options only" },
        MisuseCase { "RegisterTillStandalone", "TavorPos",
            { "--home", "HOME/till", "--start", "standalone", "--till", "002" },
            "--till 002 registers this register with the server: it does not go with --start standalone" },
        MisuseCase { "RegisterUploadWithAValue", "TavorPos", { "--home", "HOME/till", "--upload=yes" },
            "option --upload takes no value" },
        MisuseCase { "RegisterDownloadWithAValue", "TavorPos", { "--home", "HOME/till", "--download=yes" },
            "option --download takes no value" },
        MisuseCase { "RegisterUploadWithoutLogin", "TavorPos", { "--home", "HOME/till", "--upload" },
            "--upload works after the login, and without a display nobody answers the login box: give --login "
            "CODE:SHIFT with --password-env VAR or --password-file FILE" },
        MisuseCase { "RegisterScreenshotNoPictureFormat", "TavorPos",
            { "--home", "HOME/till", "--login", "001:01", "--password-env", "PATH", "--screenshot", "HOME/sale.nopicture" },
            "--screenshot HOME/sale.nopicture: the picture's extension names no picture format this program writes (as .png)" },
        MisuseCase { "RegisterScreenshotInAMissingFolder", "TavorPos",
            { "--home", "HOME/till", "--login", "001:01", "--password-env", "PATH", "--screenshot", "HOME/pictures/sale.png" },
            "--screenshot HOME/pictures/sale.png cannot be saved: the folder HOME/pictures does not exist" },
        MisuseCase { "RegisterStartChoiceIntoAMissingHome", "TavorPos", { "--home", "HOME/till", "--start", "offline" },
            "option --start: offline is not one of network, standalone" },
        MisuseCase { "RegisterServerIntoAMissingHome", "TavorPos", { "--home", "HOME/till", "--server", "tills:0" },
            "option --server: tills:0 is not HOST[:PORT] with a port of 1-65535" },
        MisuseCase { "RegisterSettingsRootInsideAFile", "TavorPos", { "--home", "HOME/till", "--settings-root", "AFILE/settings" },
            "option --settings-root: AFILE/settings cannot be made: AFILE is no folder" },
        // A server name is checked the same way by every program, before anything is made or reached.
        // Before, quillonhost ended 1 trying to reach it, and TSCorvantaSetup stored it and ended 0.
        MisuseCase { "ReportHostServerWithABlank", "quillonhost", { "--home", "HOME", "--server", "bad host" },
            "option --server: \"bad host\" is no host name: a name holds no blank or control character" },
        MisuseCase { "SetupSqlServerWithABlank", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--sql-server", "bad host" },
            "option --sql-server: \"bad host\" is no host name: a name holds no blank or control character" },
        MisuseCase { "SetupSqlServerWithALineBreak", "TSCorvantaSetup",
            { "--home", "HOME", "--settings-root", "HOME/settings", "configure", "--sql-server", "tills\nSQLServer=db" },
            "option --sql-server: \"tills\nSQLServer=db\" is no host name: a name holds no blank or control character" },
        MisuseCase { "SetupWithoutHomeMakesNoSettingsRoot", "TSCorvantaSetup",
            { "--settings-root", "HOME/settings", "configure", "--port", "9300" }, "configure needs --home DIR" },
        MisuseCase { "ReportHostPdfWithoutReport", "quillonhost",
            { "--home", "HOME", "--settings-root", "HOME/settings", "--pdf", "HOME/report.pdf" },
            "option --pdf needs --report NAME" }),
    [](const auto &info) { return std::string(info.param.name); });

// A script that calls the setup program reads its exit status from --help: each one it ends with is there.
TEST(Programs, TheSetupProgramsHelpNamesEveryExitStatus)
{
    const Outcome r = run(QStringLiteral("TSCorvantaSetup"), { QStringLiteral("--help") });
    // Stops here if the help itself failed; otherwise each status below would be reported missing
    // for the same reason.
    ASSERT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Number and meaning are searched as one text, so a status that changes its number fails as
    // well as one that is left out. The loop knows only the texts listed, so a new exit status
    // needs its own entry here.
    for (const char *status : { "0 done", "1 a failure", "2 a misuse of the command line",
             "3 check: a login is not stored or the database server refused it",
             "4 configure: the settings serve another shop and this would replace them" })
        EXPECT_TRUE(r.out.contains(QString::fromUtf8(status))) << status << "\n" << qPrintable(r.out);
}

// "--name=VALUE" is "--name VALUE": the settings land in the folder given so.
TEST(Programs, AnOptionsValueMayFollowAnEqualsSign)
{
    QTemporaryDir home;
    // Kept apart from the home and given explicitly, so the run works with a temporary settings
    // root that disappears with the test.
    QTemporaryDir settings;
    // Each option and its value are joined into a single argument, before the command word as well
    // as after it, so both places are covered by one run.
    const Outcome r = run(QStringLiteral("TSCorvantaSetup"),
        { QStringLiteral("--home=") + home.path(), QStringLiteral("--settings-root=") + settings.path(),
            QStringLiteral("configure"), QStringLiteral("--port=9300") });
    EXPECT_EQ(r.exitCode, 0) << qPrintable(r.err);
    // Compares the whole output, not a part: storing the port must report exactly this one line,
    // and a further line about another setting would fail.
    EXPECT_EQ(r.out, QStringLiteral("server port: stored\n"));
    // The port is looked for below the folder given to --home, not below the settings root, so a
    // value stored in the wrong one of the two is noticed.
    QFile sets(QDir(home.path()).filePath(QStringLiteral("Sets.ini")));
    // If the file is missing, the message lists what the home does contain, which shows whether
    // nothing was written or it went under another name.
    ASSERT_TRUE(sets.open(QIODevice::ReadOnly)) << qPrintable(QDir(home.path()).entryList().join(u' '));
    // Searches the raw bytes for the key with its value, so the test does not depend on the
    // section or on what else the file holds.
    EXPECT_TRUE(sets.readAll().contains("ServerPort=9300"));
}

// A new program in bin/ joins the table above: only tests, benchmarks, the
// fuzzer and loadable modules are not programs.
TEST(Programs, EveryProgramInBinIsInTheTable)
{
    // Looks in one direction only, from the folder to the list. The opposite case, a listed name
    // without a file, shows up in ProgramTest, where the program cannot start and the exit code is
    // -1.
    const QDir bin(QStringLiteral(TAVOR_BIN_DIR));
    // Gathers the names instead of failing at the first, so one run reports every program still to
    // be added to TAVOR_PROGRAMS.
    QStringList missing;
    // Subfolders and files without execute permission are passed over, so data lying beside the
    // programs needs no exception.
    for (const QFileInfo &file : bin.entryInfoList(QDir::Files | QDir::Executable)) {
        const QString name = file.fileName();
        // Goes by the name alone: a file starting with "bench_" or ending in ".so" is skipped,
        // while one like "quillonhost" matches none of the patterns and must be listed. A new kind
        // of helper that is built into this folder needs its pattern here, or it is reported as
        // missing.
        const bool notAProgram = name.startsWith(QStringLiteral("tests_")) || name.startsWith(QStringLiteral("test_"))
            || name.startsWith(QStringLiteral("bench_")) || name.endsWith(QStringLiteral("_fuzzer"))
            || name.endsWith(QStringLiteral(".so"));
        if (!notAProgram && !programs().contains(name))
            missing << name;
    }
    EXPECT_TRUE(missing.isEmpty()) << qPrintable(missing.join(u' '));
}

} // namespace
