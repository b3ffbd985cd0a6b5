#include "platform/commandline.h"

#include <cstdio>

namespace platform {

namespace {

struct QtOption
{
    const char *name;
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

bool looksLikeOption(const QString &argument)
{
    if (argument.size() < 2 || !argument.startsWith(u'-'))
        return false;
    // A negative number is an argument.
    return !argument.at(1).isDigit();
}

const ProgramOption *findOption(const ProgramUsage &usage, const QString &argument)
{
    for (const ProgramOption &option : usage.options) {
        if (option.name == argument)
            return &option;
    }
    return nullptr;
}

std::optional<bool> qtOptionTakesValue(const QString &argument)
{
    QString bare = argument.mid(1);
    if (bare.startsWith(u'-'))
        bare.remove(0, 1);
    for (const QtOption &option : qtOptionTable) {
        if (bare == QLatin1String(option.name))
            return option.value;
    }
    return std::nullopt;
}

void print(FILE *to, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fflush(to);
}

} // namespace

CommandLineVerdict checkCommandLine(const ProgramUsage &usage, const QStringList &arguments)
{
    // Asking for help wins over any fault.
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            break;
        if (isHelp(argument))
            return { CommandLineVerdict::Help, {} };
    }
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--"))
            break;
        if (!looksLikeOption(argument))
            continue;
        bool takesValue = false;
        bool valueOptional = false;
        if (const ProgramOption *option = findOption(usage, argument)) {
            takesValue = !option->valueName.isEmpty();
            valueOptional = option->valueOptional;
        } else if (const auto qt = usage.qtOptions ? qtOptionTakesValue(argument) : std::nullopt) {
            takesValue = *qt;
        } else {
            return { CommandLineVerdict::Misuse, QStringLiteral("unknown option %1").arg(argument) };
        }
        if (!takesValue)
            continue;
        const bool hasValue = i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1));
        if (hasValue)
            ++i;
        else if (!valueOptional)
            return { CommandLineVerdict::Misuse, QStringLiteral("option %1 needs a value").arg(argument) };
    }
    return {};
}

QStringList optionValues(const QStringList &arguments, const QString &name)
{
    QStringList values;
    for (qsizetype i = 0; i < arguments.size() && arguments.at(i) != QLatin1String("--"); ++i) {
        if (arguments.at(i) == name && i + 1 < arguments.size() && !looksLikeOption(arguments.at(i + 1)))
            values.append(arguments.at(++i));
    }
    return values;
}

QString optionValue(const QStringList &arguments, const QString &name, const QString &fallback)
{
    const QStringList values = optionValues(arguments, name);
    return values.isEmpty() ? fallback : values.last();
}

bool optionSet(const QStringList &arguments, const QString &name)
{
    for (const QString &argument : arguments) {
        if (argument == QLatin1String("--"))
            return false;
        if (argument == name)
            return true;
    }
    return false;
}

QString usageText(const ProgramUsage &usage)
{
    QString text;
    const QString lead = QStringLiteral("usage: ");
    for (qsizetype i = 0; i < usage.synopsis.size(); ++i) {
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
    print(stderr, QStringLiteral("%1: %2\n").arg(usage.program, fault) + usageText(usage));
    return 2;
}

} // namespace platform
