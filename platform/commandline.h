#pragma once

// Every program's command-line manners in one place: each program describes
// its usage and options, and calls answerCommandLine first thing in main.
// "--help" (or "-h") prints the usage and ends the program with 0; an option
// the program does not know, one without its value, or a value its check
// refuses, prints the fault and the usage to stderr and ends it with 2. The
// program then reads its arguments through CommandLine.
//
// An option's value follows it as the next word or after "=" ("--home DIR",
// "--home=DIR"); "--" ends the options, "-" and negative numbers are
// arguments, and an option is never taken as another's value. Programs with
// windows also take Qt's own options (-platform, -style, ...), with one dash
// or two.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace platform {

// What is wrong with a value, empty when it is fine ("70000 is not a port (1-65535)").
using ValueCheck = std::function<QString(const QString &value)>;

struct ProgramOption
{
    QString name;      // "--home"
    QString valueName; // "DIR"; empty for a switch
    QString help;      // one line
    // The value may be left out (the option is then last, or followed by another option).
    bool valueOptional = false;
    ValueCheck check = {};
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
    // What is wrong with the arguments that are no options (the whole fault,
    // naming the argument), empty when nothing.
    std::function<QString(const QStringList &arguments)> checkArguments = {};
};

struct CommandLineVerdict
{
    enum Kind { Run, Help, Misuse };
    Kind kind = Run;
    QString fault; // for Misuse
};

// The arguments (without the program's own name) read as the usage describes them.
class CommandLine
{
public:
    CommandLine(const ProgramUsage &usage, const QStringList &arguments);

    const CommandLineVerdict &verdict() const { return m_verdict; }
    // Options by their name in the usage ("--home"): given at all; every
    // value in order; the last value, `fallback` when none or an empty one.
    bool isSet(const QString &name) const;
    QStringList values(const QString &name) const;
    QString value(const QString &name, const QString &fallback = {}) const;
    // The arguments that are no options, in order (those after "--" too).
    const QStringList &arguments() const { return m_arguments; }

private:
    CommandLineVerdict m_verdict;
    QHash<QString, QStringList> m_values;
    QStringList m_arguments;
};

// The verdict on the arguments (without the program's own name).
CommandLineVerdict checkCommandLine(const ProgramUsage &usage, const QStringList &arguments);
// The text --help prints.
QString usageText(const ProgramUsage &usage);

// Checks for ProgramOption::check.
QString checkPort(const QString &value);
// "HOST" or "HOST:PORT"; a host holds no blank or control character.
QString checkHostAndPort(const QString &value);
// A folder that exists (a program's home that holds its data).
QString checkFolder(const QString &value);
// A folder, or a path where one can be made: nothing but folders on its way.
QString checkFolderToMake(const QString &value);
QString checkWholeNumber(const QString &value);
ValueCheck checkOneOf(const QStringList &choices);
// A name, "=" and a value; `shape` is how the fault spells it ("NAME=TARGET").
ValueCheck checkPair(const QString &shape);

// Prints what the verdict asks for; the exit code when the program should end
// here (0 for --help, 2 for a misuse), none when it goes on.
std::optional<int> answerCommandLine(const ProgramUsage &usage, int argc, char **argv);
// A misuse the program finds itself: the fault and the usage go to stderr;
// returns 2, the exit code of a misuse.
int refuseCommandLine(const ProgramUsage &usage, const QString &fault);

} // namespace platform
