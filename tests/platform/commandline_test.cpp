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
    const CommandLineVerdict verdict = checkCommandLine(usage, c.arguments);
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
        VerdictCase{"OptionWithEqualsIsNotSplit", {"--home=/tmp"}, CommandLineVerdict::Misuse,
            "unknown option --home=/tmp"}),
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
    const QStringList args { QStringLiteral("--param"), QStringLiteral("a=1"), QStringLiteral("file"),
        QStringLiteral("--param"), QStringLiteral("b=2"), QStringLiteral("--shots"), QStringLiteral("--"),
        QStringLiteral("--param"), QStringLiteral("c=3") };
    EXPECT_EQ(optionValues(args, QStringLiteral("--param")), QStringList({ "a=1", "b=2" }));
    EXPECT_EQ(optionValue(args, QStringLiteral("--param")), QStringLiteral("b=2"));
    EXPECT_EQ(optionValue(args, QStringLiteral("--shots"), QStringLiteral("/tmp/d")), QStringLiteral("/tmp/d"));
    EXPECT_TRUE(optionSet(args, QStringLiteral("--shots")));
    EXPECT_FALSE(optionSet(args, QStringLiteral("--home")));
}

} // namespace
