/*
 * Turns a program's argument list into one of three verdicts, run, help or misuse, and prints the
 * answer for the last two. answerCommandLine hands the words on to a CommandLine, whose
 * constructor looks for a help request first, then lets sortWords settle which words are options,
 * values and arguments, and only then gives the rewritten list to QCommandLineParser. The values
 * read back go through the checks the usage names, and the first fault ends the work. A check
 * answers with an empty string when all is well and with the fault's text otherwise.
 */
#include "platform/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace platform {

namespace {

struct QtOption
{
    const char *name;
    // Decides whether sortWords takes the following word along: after "-platform" it is the value,
    // after "-sync" an argument.
    bool value;
};

// What QGuiApplication and QApplication take from the command line themselves.
constexpr QtOption qtOptionTable[] = {
    { "platform", true }, { "platformpluginpath", true }, { "platformtheme", true }, { "plugin", true },
    { "qwindowgeometry", true }, { "geometry", true }, { "qwindowtitle", true }, { "title", true },
    { "qwindowicon", true }, { "icon", true }, { "session", true }, { "display", true }, { "name", true },
    { "style", true }, { "stylesheet", true }, { "reverse", false }, { "widgetcount", false },
    { "nograb", false }, { "dograb", false }, { "sync", false },
};

bool isHelp(const QString &argument)
{
    return argument == QLatin1String("--help") || argument == QLatin1String("-h");
}

// The second character decides: "-x" and "--" count as options, "-5" and a lone "-" do not. "-.5"
// is an option too, since only a digit marks a number.
bool looksLikeOption(const QString &argument)
{
    if (argument.size() < 2 || !argument.startsWith(u'-'))
        return false;
    // A negative number is an argument.
    return !argument.at(1).isDigit();
}

// "--home" -> "home", "-platform" -> "platform": the name the parser knows.
QString bareName(const QString &word)
{
    return word.mid(word.startsWith(QLatin1String("--")) ? 2 : 1);
}

struct KnownOption
{
    bool takesValue = false;
    bool valueOptional = false;
};

// The usage's options are asked first and must match with their dashes, so "-home" does not find
// "--home". Qt's names are compared bare, which lets "-style" and "--style" through alike.
std::optional<KnownOption> lookUp(const ProgramUsage &usage, const QString &word)
{
    for (const ProgramOption &option : usage.options) {
        if (option.name == word)
            return KnownOption { !option.valueName.isEmpty(), option.valueOptional };
    }
    if (usage.qtOptions) {
        const QString bare = bareName(word);
        for (const QtOption &option : qtOptionTable) {
            if (bare == QLatin1String(option.name))
                return KnownOption { option.value, false };
        }
    }
    return std::nullopt;
}

// Our rules before the parser sees the words: an option is never another's
// value, a negative number is an argument, a value may be left out where the
// usage says so. What the parser gets is unambiguous: every option as
// "--name" or "--name=value", then "--" and the arguments.
struct Words
{
    QStringList options;
    QStringList arguments;
    QString fault;
};

// Walks the words once and stops at the first fault. The lists gathered up to then come back with
// it, so the caller must look at fault first.
Words sortWords(const ProgramUsage &usage, const QStringList &arguments)
{
    Words words;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--")) {
            words.arguments += arguments.mid(i + 1);
            break;
        }
        if (!looksLikeOption(argument)) {
            words.arguments.append(argument);
            continue;
        }
        const qsizetype equals = argument.indexOf(u'=');
        const QString word = equals < 0 ? argument : argument.left(equals);
        const auto known = lookUp(usage, word);
        if (!known) {
            words.fault = QStringLiteral("unknown option %1").arg(word);
            return words;
        }
        const QString name = QStringLiteral("--") + bareName(word);
        if (!known->takesValue) {
            if (equals >= 0) {
                words.fault = QStringLiteral("option %1 takes no value").arg(word);
                return words;
            }
            words.options.append(name);
            continue;
        }
        QString value;
        // A value after "=" is taken as it stands, even in "--home=-x". The next word is taken
        // only when it does not look like an option, and ++i keeps it from being read again as an
        // argument. Where the value is optional, a plain word behind the option still becomes its
        // value unless "--" stands between.
        if (equals >= 0)
            value = argument.mid(equals + 1);
        else if (i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1)))
            value = arguments.at(++i);
        if (value.isEmpty() && !known->valueOptional) {
            words.fault = QStringLiteral("option %1 needs a value").arg(word);
            return words;
        }
        // The "=" is written even for an empty value: given a bare "--name", the parser would take
        // the next word as the value or report one missing.
        words.options.append(name + u'=' + value);
    }
    return words;
}

void print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

CommandLine::CommandLine(const ProgramUsage &usage, const QStringList &arguments)
{
    // Asking for help wins over any fault.
    for (const QString &argument : arguments) {
        // Behind "--" a "-h" is an ordinary argument. Before it, help is found even where a value
        // was due: "--home -h" asks for help.
        if (argument == QLatin1String("--"))
            break;
        if (isHelp(argument)) {
            m_verdict = { CommandLineVerdict::Help, {} };
            return;
        }
    }
    const Words words = sortWords(usage, arguments);
    if (!words.fault.isEmpty()) {
        m_verdict = { CommandLineVerdict::Misuse, words.fault };
        return;
    }

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const ProgramOption &option : usage.options)
        parser.addOption(QCommandLineOption(bareName(option.name), option.help, option.valueName));
    if (usage.qtOptions) {
        for (const QtOption &option : qtOptionTable)
            parser.addOption(QCommandLineOption(QString::fromLatin1(option.name), QString(),
                option.value ? QStringLiteral("value") : QString()));
    }
    // The first entry stands for the program's name, which parse skips. The "--" is added every
    // time, so that an argument such as "-5" is not read as an option.
    if (!parser.parse(QStringList { usage.program } + words.options + QStringList { QStringLiteral("--") } + words.arguments)) {
        m_verdict = { CommandLineVerdict::Misuse, parser.errorText() };
        return;
    }
    m_arguments = parser.positionalArguments();
    for (const ProgramOption &option : usage.options) {
        const QString bare = bareName(option.name);
        if (!parser.isSet(bare))
            continue;
        const QStringList values = parser.values(bare);
        m_values.insert(option.name, values);
        if (!option.check)
            continue;
        for (const QString &value : values) {
            // An empty value gets this far only when it may be left out, so it is not shown to the
            // check.
            const QString fault = value.isEmpty() ? QString() : option.check(value);
            if (!fault.isEmpty()) {
                m_verdict = { CommandLineVerdict::Misuse, QStringLiteral("option %1: %2").arg(option.name, fault) };
                return;
            }
        }
    }
    if (usage.checkArguments) {
        if (const QString fault = usage.checkArguments(m_arguments); !fault.isEmpty())
            m_verdict = { CommandLineVerdict::Misuse, fault };
    }
}

bool CommandLine::isSet(const QString &name) const
{
    return m_values.contains(name);
}

QStringList CommandLine::values(const QString &name) const
{
    return m_values.value(name);
}

QString CommandLine::value(const QString &name, const QString &fallback) const
{
    const QStringList given = values(name);
    // A repeated option is decided by its last mention: "--port 1 --port 2" gives "2", while a
    // last value left empty gives the fallback, not the earlier value.
    return given.isEmpty() || given.last().isEmpty() ? fallback : given.last();
}

CommandLineVerdict checkCommandLine(const ProgramUsage &usage, const QStringList &arguments)
{
    return CommandLine(usage, arguments).verdict();
}

QString checkWholeNumber(const QString &value)
{
    bool ok = false;
    value.toLongLong(&ok);
    return ok ? QString() : QStringLiteral("%1 is not a number").arg(value);
}

QString checkPort(const QString &value)
{
    bool ok = false;
    const int port = value.toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? QString() : QStringLiteral("%1 is not a port (1-65535)").arg(value);
}

QString checkHostAndPort(const QString &value)
{
    const qsizetype colon = value.indexOf(u':');
    const QString host = colon < 0 ? value : value.left(colon);
    // Stored as given for every program of the settings root: a blank is no name's.
    for (const QChar c : host) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return QStringLiteral("\"%1\" is no host name: a name holds no blank or control character").arg(value);
    }
    if (colon < 0)
        return {};
    // The host needs at least one character, and everything after the first colon must be a port:
    // "db:5432" passes, while ":80", "db:" and "::1" do not.
    if (colon > 0 && checkPort(value.mid(colon + 1)).isEmpty())
        return {};
    return QStringLiteral("%1 is not HOST[:PORT] with a port of 1-65535").arg(value);
}

QString checkFolder(const QString &value)
{
    const QFileInfo info(value);
    if (!info.exists())
        return QStringLiteral("%1 does not exist").arg(value);
    return info.isDir() ? QString() : QStringLiteral("%1 is no folder").arg(value);
}

QString checkFolderToMake(const QString &value)
{
    const QFileInfo info(value);
    if (info.exists() || info.isSymLink()) // a link that leads nowhere is in the way too
        return info.isDir() ? QString() : QStringLiteral("%1 is no folder").arg(value);
    // The nearest part that exists must be a folder for the rest to be made in it.
    QString above = QDir::cleanPath(info.absoluteFilePath());
    // Climbs one folder at a time: for "/srv/a/b" with only "/srv" there, it stops at "/srv".
    // Should "/srv/a" be a file, it stops there and the fault names it. The test for "/" ends the
    // climb at the root, which is its own parent.
    while (!QFileInfo::exists(above) && above != QLatin1String("/"))
        above = QFileInfo(above).absolutePath();
    return QFileInfo(above).isDir() ? QString()
                                    : QStringLiteral("%1 cannot be made: %2 is no folder").arg(value, above);
}

ValueCheck checkOneOf(const QStringList &choices)
{
    return [choices](const QString &value) {
        return choices.contains(value) ? QString()
                                       : QStringLiteral("%1 is not one of %2").arg(value, choices.join(QStringLiteral(", ")));
    };
}

ValueCheck checkPair(const QString &shape)
{
    return [shape](const QString &value) {
        // Above 0, not just found: the name before "=" must not be empty but the value may be, so
        // "A=" passes and "=b" does not.
        return value.indexOf(u'=') > 0 ? QString() : QStringLiteral("%1 is not %2").arg(value, shape);
    };
}

QString usageText(const ProgramUsage &usage)
{
    QString text;
    const QString lead = QStringLiteral("usage: ");
    for (qsizetype i = 0; i < usage.synopsis.size(); ++i) {
        // Later synopsis lines are padded by the seven characters of "usage: ", which puts the
        // program's name in one column.
        text += (i == 0 ? lead : QString(lead.size(), u' ')) + usage.program;
        if (!usage.synopsis.at(i).isEmpty())
            text += u' ' + usage.synopsis.at(i);
        text += u'\n';
    }
    if (usage.synopsis.isEmpty())
        text += lead + usage.program + u'\n';
    if (!usage.summary.isEmpty())
        text += u'\n' + usage.summary + u'\n';

    QList<ProgramOption> shown = usage.options;
    shown.append({ QStringLiteral("-h, --help"), {}, QStringLiteral("show this text and end") });
    // The longest head must be known before the first line is written, hence two passes over the
    // options.
    qsizetype width = 0;
    QStringList heads;
    for (const ProgramOption &option : shown) {
        QString head = option.name;
        if (!option.valueName.isEmpty())
            head += option.valueOptional ? QStringLiteral(" [%1]").arg(option.valueName) : u' ' + option.valueName;
        width = qMax(width, head.size());
        heads.append(head);
    }
    text += QStringLiteral("\noptions:\n");
    for (qsizetype i = 0; i < shown.size(); ++i)
        text += QStringLiteral("  %1  %2\n").arg(heads.at(i).leftJustified(width), shown.at(i).help);
    if (usage.qtOptions)
        text += QStringLiteral("Qt's own options (-platform NAME, -style NAME, ...) are taken as well.\n");
    return text;
}

std::optional<int> answerCommandLine(const ProgramUsage &usage, int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLineVerdict verdict = checkCommandLine(usage, arguments);
    switch (verdict.kind) {
    case CommandLineVerdict::Run:
        return std::nullopt;
    case CommandLineVerdict::Help:
        print(stdout, usageText(usage));
        return 0;
    case CommandLineVerdict::Misuse:
        return refuseCommandLine(usage, verdict.fault);
    }
    return std::nullopt;
}

int refuseCommandLine(const ProgramUsage &usage, const QString &fault)
{
    // Name and fault go in with one arg call, so a "%1" typed by the user and quoted in the fault
    // is not replaced in turn.
    print(stderr, QStringLiteral("%1: %2\n").arg(usage.program, fault) + usageText(usage));
    return 2;
}

} // namespace platform
