// Command-line manners: help, unknown options, values, and what is left to the program.
#include "platform/commandline.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

namespace {

// An option without a value name, such as --quiet, is a plain switch. The true after --shots makes
// its value optional, and the true at the end turns on qtOptions, which lets Qt's own options
// through.
const ProgramUsage usage {
    QStringLiteral("demo"),
    { QStringLiteral("[--home DIR] [--quiet] [FILE]...") },
    QStringLiteral("A program for the test."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("the folder") },
        { QStringLiteral("--quiet"), {}, QStringLiteral("says less") },
        { QStringLiteral("--shots"), QStringLiteral("DIR"), QStringLiteral("pictures"), true },
    },
    true,
};

// The same with values and arguments the program checks.
const ProgramUsage checkedUsage = [] {
    // Works on a copy, so the tests of the help text still see the three plain options. usage is
    // defined earlier in the same file and is therefore already initialized here.
    ProgramUsage u = usage;
    // The false says that the value is required; the function after it checks the value and
    // supplies the text of the fault.
    u.options.append({ QStringLiteral("--port"), QStringLiteral("N"), QStringLiteral("a port"), false, checkPort });
    u.options.append({ QStringLiteral("--start"), QStringLiteral("A|B"), QStringLiteral("a choice"), false,
        checkOneOf({ QStringLiteral("network"), QStringLiteral("standalone") }) });
    u.options.append(
        { QStringLiteral("--server"), QStringLiteral("HOST[:PORT]"), QStringLiteral("a server"), false, checkHostAndPort });
    // Gets what is left after the options. An empty string means no fault; otherwise the first
    // argument that starts with "bad" is named and the rest are not looked at.
    u.checkArguments = [](const QStringList &arguments) {
        for (const QString &a : arguments)
            if (a.startsWith(QLatin1String("bad")))
                return QStringLiteral("FILE: %1 is bad").arg(a);
        return QString();
    };
    return u;
}();

// One command line and what should come of it. The fault is empty for Run and Help and holds the
// exact message for Misuse.
struct VerdictCase
{
    const char *name;
    QStringList arguments;
    CommandLineVerdict::Kind kind;
    const char *fault;
};

class CommandLineVerdictTest : public ::testing::TestWithParam<VerdictCase>
{
};

TEST_P(CommandLineVerdictTest, SaysWhatTheArgumentsAskFor)
{
    const VerdictCase &c = GetParam();
    const CommandLineVerdict verdict = checkCommandLine(checkedUsage, c.arguments);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.fault, QString::fromUtf8(c.fault));
}

// The cases fix the order of precedence. Help beats a fault wherever it stands, so "--bogus
// --help" is Help; after "--" it is a mere argument, so "-- --bogus --help" runs. A word that
// looks like an option is not taken as the next value, so "--home --quiet" lacks one, while
// "--home=--quiet" is accepted. A single dash may be a value and "-5" is an argument. Ports run
// from 1 to 65535, and a repeated option has every value checked: "--port 80 --port x" fails on x.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineVerdictTest,
    ::testing::Values(VerdictCase{"Nothing", {}, CommandLineVerdict::Run, ""},
        VerdictCase{"KnownOptionsAndFiles", {"--home", "/tmp/h", "--quiet", "a.rpt", "b.rpt"}, CommandLineVerdict::Run, ""},
        VerdictCase{"Help", {"--help"}, CommandLineVerdict::Help, ""},
        VerdictCase{"ShortHelp", {"a.rpt", "-h"}, CommandLineVerdict::Help, ""},
        VerdictCase{"HelpWinsOverAFault", {"--bogus", "--help"}, CommandLineVerdict::Help, ""},
        VerdictCase{"UnknownOption", {"--quiet", "--bogus"}, CommandLineVerdict::Misuse, "unknown option --bogus"},
        VerdictCase{"UnknownShortOption", {"-x"}, CommandLineVerdict::Misuse, "unknown option -x"},
        VerdictCase{"MissingValue", {"--home"}, CommandLineVerdict::Misuse, "option --home needs a value"},
        VerdictCase{"AnOptionIsNoValue", {"--home", "--quiet"}, CommandLineVerdict::Misuse, "option --home needs a value"},
        VerdictCase{"ValueLooksLikeHelpButIsAFile", {"--home", "-"}, CommandLineVerdict::Run, ""},
        VerdictCase{"OptionalValueLeftOut", {"--shots"}, CommandLineVerdict::Run, ""},
        VerdictCase{"OptionalValueGiven", {"--shots", "/tmp/s", "--quiet"}, CommandLineVerdict::Run, ""},
        VerdictCase{"NegativeNumberIsAnArgument", {"-5"}, CommandLineVerdict::Run, ""},
        VerdictCase{"DoubleDashEndsOptions", {"--", "--bogus", "--help"}, CommandLineVerdict::Run, ""},
        VerdictCase{"QtOptionsOneDashOrTwo", {"-platform", "offscreen", "--style", "Fusion", "-reverse"},
            CommandLineVerdict::Run, ""},
        VerdictCase{"QtOptionNeedsItsValue", {"-platform"}, CommandLineVerdict::Misuse,
            "option -platform needs a value"},
        VerdictCase{"ValueAfterEquals", {"--home=/tmp", "--quiet"}, CommandLineVerdict::Run, ""},
        VerdictCase{"ValueAfterEqualsMayLookLikeAnOption", {"--home=--quiet"}, CommandLineVerdict::Run, ""},
        VerdictCase{"EmptyValueAfterEquals", {"--home="}, CommandLineVerdict::Misuse, "option --home needs a value"},
        VerdictCase{"SwitchWithAValue", {"--quiet=yes"}, CommandLineVerdict::Misuse, "option --quiet takes no value"},
        VerdictCase{"UnknownOptionWithAValue", {"--bogus=1"}, CommandLineVerdict::Misuse, "unknown option --bogus"},
        VerdictCase{"QtOptionWithEquals", {"--platform=offscreen"}, CommandLineVerdict::Run, ""},
        VerdictCase{"Port", {"--port", "65535"}, CommandLineVerdict::Run, ""},
        VerdictCase{"PortZero", {"--port", "0"}, CommandLineVerdict::Misuse, "option --port: 0 is not a port (1-65535)"},
        VerdictCase{"PortTooHigh", {"--port=65536"}, CommandLineVerdict::Misuse,
            "option --port: 65536 is not a port (1-65535)"},
        VerdictCase{"PortNoNumber", {"--port", "http"}, CommandLineVerdict::Misuse,
            "option --port: http is not a port (1-65535)"},
        VerdictCase{"EveryValueIsChecked", {"--port", "80", "--port", "x"}, CommandLineVerdict::Misuse,
            "option --port: x is not a port (1-65535)"},
        VerdictCase{"Choice", {"--start", "standalone"}, CommandLineVerdict::Run, ""},
        VerdictCase{"NoChoice", {"--start", "bogus"}, CommandLineVerdict::Misuse,
            "option --start: bogus is not one of network, standalone"},
        VerdictCase{"HostAlone", {"--server", "tills.shop.lan"}, CommandLineVerdict::Run, ""},
        VerdictCase{"HostAndPort", {"--server", "10.0.0.5:9191"}, CommandLineVerdict::Run, ""},
        VerdictCase{"HostAndBadPort", {"--server", "10.0.0.5:99999"}, CommandLineVerdict::Misuse,
            "option --server: 10.0.0.5:99999 is not HOST[:PORT] with a port of 1-65535"},
        VerdictCase{"PortWithoutHost", {"--server", ":9191"}, CommandLineVerdict::Misuse,
            "option --server: :9191 is not HOST[:PORT] with a port of 1-65535"},
        VerdictCase{"HostWithABlank", {"--server", "bad host"}, CommandLineVerdict::Misuse,
            "option --server: \"bad host\" is no host name: a name holds no blank or control character"},
        VerdictCase{"HostEndingInABlankBeforeThePort", {"--server", "tills :9191"}, CommandLineVerdict::Misuse,
            "option --server: \"tills :9191\" is no host name: a name holds no blank or control character"},
        VerdictCase{"HostWithANewline", {"--server", "tills\nx"}, CommandLineVerdict::Misuse,
            "option --server: \"tills\nx\" is no host name: a name holds no blank or control character"},
        VerdictCase{"ArgumentsChecked", {"a.rpt", "bad.rpt"}, CommandLineVerdict::Misuse, "FILE: bad.rpt is bad"},
        VerdictCase{"ArgumentsAfterDoubleDashChecked", {"--", "bad"}, CommandLineVerdict::Misuse, "FILE: bad is bad"},
        VerdictCase{"HelpWinsOverABadValue", {"--port", "0", "-h"}, CommandLineVerdict::Help, ""}),
    [](const auto &info) { return std::string(info.param.name); });

// The same two words pass when qtOptions is on; with it off, -platform is an unknown option like
// others.
TEST(CommandLine, QtOptionsOnlyForProgramsWithWindows)
{
    ProgramUsage plain = usage;
    plain.qtOptions = false;
    EXPECT_EQ(checkCommandLine(plain, { QStringLiteral("-platform"), QStringLiteral("offscreen") }).kind,
        CommandLineVerdict::Misuse);
}

TEST(CommandLine, UsageNamesTheProgramEveryOptionAndHelp)
{
    const QString text = usageText(usage);
    EXPECT_TRUE(text.startsWith(QStringLiteral("usage: demo [--home DIR] [--quiet] [FILE]...\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("A program for the test.")));
    // The descriptions line up two blanks after the longest entry. "--shots [DIR]" has 13
    // characters and gets 2 blanks; "--home DIR" has 10 and gets 5.
    EXPECT_TRUE(text.contains(QStringLiteral("  --home DIR     the folder\n"))) << qPrintable(text);
    // The brackets are not in the option's definition; they come from its flag for an optional
    // value.
    EXPECT_TRUE(text.contains(QStringLiteral("  --shots [DIR]  pictures\n"))) << qPrintable(text);
    // The help option is not in the list of options either; the text adds it by itself.
    EXPECT_TRUE(text.contains(QStringLiteral("  -h, --help     show this text and end\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("-platform")));
}

TEST(CommandLine, ValuesAreReadAsChecked)
{
    ProgramUsage withParam = usage;
    // This option has no check function, so whatever value it is given passes.
    withParam.options.append({ QStringLiteral("--param"), QStringLiteral("NAME=VALUE"), QStringLiteral("repeatable") });
    // Mixes both ways of giving a value with plain arguments. "--param=b=2" splits at its first
    // equals sign, so the value is "b=2". "--shots" is followed by another option and stays
    // without a value. After "--" even "--param" is an argument.
    const CommandLine line(withParam,
        { QStringLiteral("--param"), QStringLiteral("a=1"), QStringLiteral("file"), QStringLiteral("--param=b=2"),
            QStringLiteral("-5"), QStringLiteral("--shots"), QStringLiteral("--home=/tmp/h"), QStringLiteral("--"),
            QStringLiteral("--param"), QStringLiteral("c=3") });
    // Fatal on purpose: the values below mean something only when the line was accepted.
    ASSERT_EQ(line.verdict().kind, CommandLineVerdict::Run) << qPrintable(line.verdict().fault);
    EXPECT_EQ(line.values(QStringLiteral("--param")), QStringList({ "a=1", "b=2" }));
    // Of a repeated option, value gives the last one, while values keeps them all in order.
    EXPECT_EQ(line.value(QStringLiteral("--param")), QStringLiteral("b=2"));
    // The option is set but has no value of its own, so the caller's default is returned; isSet
    // below still reports it.
    EXPECT_EQ(line.value(QStringLiteral("--shots"), QStringLiteral("/tmp/d")), QStringLiteral("/tmp/d"));
    EXPECT_EQ(line.value(QStringLiteral("--home")), QStringLiteral("/tmp/h"));
    EXPECT_TRUE(line.isSet(QStringLiteral("--shots")));
    EXPECT_FALSE(line.isSet(QStringLiteral("--quiet")));
    // Arguments from before and after "--" come in one list in their original order, without the
    // "--" itself.
    EXPECT_EQ(line.arguments(), QStringList({ "file", "-5", "--param", "c=3" }));
}

// A home that holds data must be there; one the program makes needs folders on its way.
TEST(CommandLine, FoldersAreCheckedForWhatTheProgramDoesWithThem)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("file"));
    // An empty plain file, used both as a wrong kind of path and as an obstacle in the middle of
    // one.
    QFile made(file);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    made.close();
    const QString nowhere = dir.filePath(QStringLiteral("link"));
    // The link's target does not exist. Qt follows links when it asks whether a path exists, so
    // the link counts as missing, yet its name is taken and no folder can be made there.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), nowhere));
    const QString missing = dir.filePath(QStringLiteral("a/b"));
    // One path with the fault that each of the two checks should report; an empty string means
    // that the path is accepted. The missing "a/b" separates them: it is a fault for a folder that
    // must exist and fine for one still to be made. For "file/till/x" the second message also
    // names the plain file that stands in the way.
    const struct
    {
        QString path;
        QString existing; // checkFolder's fault
        QString toMake; // checkFolderToMake's
    } cases[] = {
        { dir.path(), {}, {} },
        { missing, missing + QStringLiteral(" does not exist"), {} },
        { file, file + QStringLiteral(" is no folder"), file + QStringLiteral(" is no folder") },
        { file + QStringLiteral("/till/x"), file + QStringLiteral("/till/x does not exist"),
            file + QStringLiteral("/till/x cannot be made: ") + file + QStringLiteral(" is no folder") },
        { nowhere, nowhere + QStringLiteral(" does not exist"), nowhere + QStringLiteral(" is no folder") },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(checkFolder(c.path), c.existing);
        EXPECT_EQ(checkFolderToMake(c.path), c.toMake);
    }
    // Looks at the path that checkFolderToMake accepted, since that is the one it might have been
    // tempted to create.
    EXPECT_FALSE(QFileInfo::exists(missing)) << "a check makes nothing";
}

} // namespace
