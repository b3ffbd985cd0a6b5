#pragma once

// Every program's command-line manners in one place: each program describes
// its usage and options, and calls answerCommandLine first thing in main.
// "--help" (or "-h") prints the usage and ends the program with 0; an option
// the program does not know, or one without its value, prints the fault and
// the usage to stderr and ends it with 2. Anything else is left to the
// program, which then reads its arguments as before.
//
// Options are separate words ("--home DIR"); "--" ends the options, "-" and
// negative numbers are arguments. Programs with windows also take Qt's own
// options (-platform, -style, ...), with one dash or two.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct ProgramOption
{
    QString name;      // "--home"
    QString valueName; // "DIR"; empty for a switch
    QString help;      // one line
    // The value may be left out (the option is then last, or followed by another option).
    bool valueOptional = false;
};

struct ProgramUsage
{
    QString program;
    // One line each, after "usage: <program> ".
    QStringList synopsis;
    // What the program does, a line or two.
    QString summary;
    QList<ProgramOption> options;
    // The program makes a QGuiApplication, which reads Qt's options.
    bool qtOptions = false;
};

struct CommandLineVerdict
{
    enum Kind { Run, Help, Misuse };
    Kind kind = Run;
    QString fault; // for Misuse
};

// The verdict on the arguments (without the program's own name).
CommandLineVerdict checkCommandLine(const ProgramUsage &usage, const QStringList &arguments);
// The text --help prints.
QString usageText(const ProgramUsage &usage);
// Reading the arguments once checked: the value after the last `name`
// (`fallback` when it is not given), every value given with `name` in order,
// and whether `name` is given at all. Nothing after "--" counts.
QString optionValue(const QStringList &arguments, const QString &name, const QString &fallback = {});
QStringList optionValues(const QStringList &arguments, const QString &name);
bool optionSet(const QStringList &arguments, const QString &name);

// Prints what the verdict asks for; the exit code when the program should end
// here (0 for --help, 2 for a misuse), none when it goes on.
std::optional<int> answerCommandLine(const ProgramUsage &usage, int argc, char **argv);
// A misuse the program finds itself: the fault and the usage go to stderr;
// returns 2, the exit code of a misuse.
int refuseCommandLine(const ProgramUsage &usage, const QString &fault);

} // namespace platform
