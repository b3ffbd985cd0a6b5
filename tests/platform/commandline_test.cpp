// Command-line manners: help, unknown options, values, and what is left to the program.
#include "platform/commandline.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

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
    ProgramUsage u = usage;
    u.options.append({ QStringLiteral("--port"), QStringLiteral("N"), QStringLiteral("a port"), false, checkPort });
    u.options.append({ QStringLiteral("--start"), QStringLiteral("A|B"), QStringLiteral("a choice"), false,
        checkOneOf({ QStringLiteral("network"), QStringLiteral("standalone") }) });
    u.options.append(
        { QStringLiteral("--server"), QStringLiteral("HOST[:PORT]"), QStringLiteral("a server"), false, checkHostAndPort });
    u.checkArguments = [](const QStringList &arguments) {
        for (const QString &a : arguments)
            if (a.startsWith(QLatin1String("bad")))
                return QStringLiteral("FILE: %1 is bad").arg(a);
        return QString();
    };
    return u;
}();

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
        VerdictCase{"ArgumentsChecked", {"a.rpt", "bad.rpt"}, CommandLineVerdict::Misuse, "FILE: bad.rpt is bad"},
        VerdictCase{"ArgumentsAfterDoubleDashChecked", {"--", "bad"}, CommandLineVerdict::Misuse, "FILE: bad is bad"},
        VerdictCase{"HelpWinsOverABadValue", {"--port", "0", "-h"}, CommandLineVerdict::Help, ""}),
    [](const auto &info) { return std::string(info.param.name); });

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
    EXPECT_TRUE(text.contains(QStringLiteral("  --home DIR     the folder\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  --shots [DIR]  pictures\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("  -h, --help     show this text and end\n"))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("-platform")));
}

TEST(CommandLine, ValuesAreReadAsChecked)
{
    ProgramUsage withParam = usage;
    withParam.options.append({ QStringLiteral("--param"), QStringLiteral("NAME=VALUE"), QStringLiteral("repeatable") });
    const CommandLine line(withParam,
        { QStringLiteral("--param"), QStringLiteral("a=1"), QStringLiteral("file"), QStringLiteral("--param=b=2"),
            QStringLiteral("-5"), QStringLiteral("--shots"), QStringLiteral("--home=/tmp/h"), QStringLiteral("--"),
            QStringLiteral("--param"), QStringLiteral("c=3") });
    ASSERT_EQ(line.verdict().kind, CommandLineVerdict::Run) << qPrintable(line.verdict().fault);
    EXPECT_EQ(line.values(QStringLiteral("--param")), QStringList({ "a=1", "b=2" }));
    EXPECT_EQ(line.value(QStringLiteral("--param")), QStringLiteral("b=2"));
    EXPECT_EQ(line.value(QStringLiteral("--shots"), QStringLiteral("/tmp/d")), QStringLiteral("/tmp/d"));
    EXPECT_EQ(line.value(QStringLiteral("--home")), QStringLiteral("/tmp/h"));
    EXPECT_TRUE(line.isSet(QStringLiteral("--shots")));
    EXPECT_FALSE(line.isSet(QStringLiteral("--quiet")));
    EXPECT_EQ(line.arguments(), QStringList({ "file", "-5", "--param", "c=3" }));
}

} // namespace
