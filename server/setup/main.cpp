// TSCorvantaSetup: writes the settings a shop on a database server needs on
// the server's machine, for scripts/setup-postgres. Passwords come from the
// environment only, never from the command line, and are never printed.
//
//   TSCorvantaSetup --home DIR [--settings-root DIR] configure
//                   [--sql-server NAME] [--alias NAME=TARGET] [--port N]
//                   [--database-prefix TEXT] [--replace] [--dry-run]
//       environment: TAVOR_SERVER_DB_LOGIN/TAVOR_SERVER_DB_PASSWORD,
//       TAVOR_REGISTER_DB_LOGIN/TAVOR_REGISTER_DB_PASSWORD and
//       TAVOR_REPORT_DB_LOGIN/TAVOR_REPORT_DB_PASSWORD (a pair is stored when
//       its login is set). The settings root serves one shop: a run that
//       would replace its database prefix, a login of another name or an
//       alias leading elsewhere writes nothing and ends with 4, unless
//       --replace. --dry-run only checks that.
//   TSCorvantaSetup --home DIR [--settings-root DIR] check server|register|report...
//       opens the served databases with each stored login (the reports' the
//       account book only) and says where it led ("register login
//       postgresql://tavor_pos@host:port: works", "...: fails: <the server's
//       words>", "...: could not check: <the server's words>"); exit 3 when
//       the server refused one, else 4 when one could not be checked
//   TSCorvantaSetup --home DIR [--settings-root DIR] upgrade
//       brings every account book the index lists to this release's schema
//       with the stored server login (none on SQLite), as the server's start
//       does (columns, indexes, functions, views, the rights on the functions)
//       and says what it changed ("TS8112_1_Sample1: changed 函数 dbo...",
//       "...: up to date");
//       exit 1 when a book refused a change (named), 5 when one waited on
//       another connection's lock (run it again)
//   TSCorvantaSetup [--settings-root DIR] databases
//       the names of the served databases, one a line (with the machine's
//       database prefix)
//
// Each value is written only when it differs, so a second run changes no file.

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/commandline.h"
#include "platform/filewriter.h"
#include "platform/exception.h"
#include "platform/settings/paths.h"
#include "server/serverpublic.h"
#include "server/shopsetup.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <sys/stat.h>

namespace {

void say(const QString &text)
{
    std::fprintf(stdout, "%s\n", qPrintable(text));
    std::fflush(stdout);
}

const QStringList logins { QStringLiteral("server"), QStringLiteral("register"), QStringLiteral("report") };

// The command and what follows it; the options are checked on their own.
QString checkCommand(const QStringList &arguments)
{
    if (arguments.isEmpty())
        return QStringLiteral("no command: configure, check, upgrade or databases");
    const QString &command = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("check")) {
        if (rest.isEmpty())
            return QStringLiteral("check needs server, register or report");
        for (const QString &login : rest) {
            if (!logins.contains(login))
                return QStringLiteral("check: unknown login %1 (server, register or report)").arg(login);
        }
        return {};
    }
    if (command != QLatin1String("configure") && command != QLatin1String("databases")
        && command != QLatin1String("upgrade"))
        return QStringLiteral("unknown command %1").arg(command);
    if (!rest.isEmpty())
        return QStringLiteral("%1 takes no further arguments: %2").arg(command, rest.join(u' '));
    return {};
}

// NAME=TARGET with a name a register can be given as its server and a target the resolver
// takes, every alias of the command before any is written.
QString checkAlias(const QString &value)
{
    if (const QString fault = platform::checkPair(QStringLiteral("NAME=TARGET"))(value); !fault.isEmpty())
        return fault;
    const QString name = value.left(value.indexOf(u'='));
    if (const QString fault = server::ShopSetup::aliasNameProblem(name); !fault.isEmpty())
        return fault;
    return server::ShopSetup::aliasTargetProblem(value.mid(value.indexOf(u'=') + 1));
}

const platform::ProgramUsage programUsage {
    QStringLiteral("TSCorvantaSetup"),
    {
        QStringLiteral("--home DIR [--settings-root DIR] configure [--sql-server NAME] [--alias NAME=TARGET] [--port N] [--database-prefix TEXT] [--replace] [--dry-run]"),
        QStringLiteral("--home DIR [--settings-root DIR] check server|register|report..."),
        QStringLiteral("--home DIR [--settings-root DIR] upgrade"),
        QStringLiteral("[--settings-root DIR] databases"),
    },
    QStringLiteral("Writes the settings a shop on a database server needs (configure; logins from "
                   "TAVOR_SERVER_DB_LOGIN/_PASSWORD, TAVOR_REGISTER_DB_LOGIN/_PASSWORD and TAVOR_REPORT_DB_LOGIN/_PASSWORD), checks the stored "
                   "logins (check), brings the account books to this release's schema with the stored server login (upgrade) "
                   "or lists the served databases.\n"
                   "Exit status: 0 done; 1 a failure (a settings file that cannot be written, say); 2 a misuse of the "
                   "command line, nothing written; 3 check: a login is not stored or the database server refused it; 4 configure: the "
                   "settings serve another shop and this would replace them, nothing written (--replace to allow it), "
                   "or check: a login could not be checked; 5 upgrade: a change waited on another connection's lock, run it again."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("the server's folder"), false,
            platform::checkFolderToMake },
        { QStringLiteral("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings"), false,
            platform::checkFolderToMake },
        { QStringLiteral("--sql-server"), QStringLiteral("NAME"), QStringLiteral("configure: the database server's name"),
            false, platform::checkHostAndPort },
        { QStringLiteral("--alias"), QStringLiteral("NAME=TARGET"), QStringLiteral("configure: where a server name leads (repeatable)"),
            false, checkAlias },
        { QStringLiteral("--port"), QStringLiteral("N"), QStringLiteral("configure: the port registers connect to"), false,
            platform::checkPort },
        { QStringLiteral("--database-prefix"), QStringLiteral("TEXT"), QStringLiteral("configure: put before the databases' names (a demo beside a shop; empty for none)"),
            true, server::ShopSetup::databasePrefixProblem },
        { QStringLiteral("--replace"), QString(), QStringLiteral("configure: may replace the prefix, logins and aliases another shop's settings hold") },
        { QStringLiteral("--dry-run"), QString(), QStringLiteral("configure: only check what it would replace; write nothing") },
    },
    false,
    checkCommand,
};

void report(const QString &what, bool written)
{
    say(QStringLiteral("%1: %2").arg(what, written ? QStringLiteral("stored") : QStringLiteral("unchanged")));
}

// A login pair from the environment; false when its login is not set.
bool loginFromEnvironment(const char *loginVar, const char *passwordVar, server::RegisterLogin *login)
{
    login->login = qEnvironmentVariable(loginVar);
    login->password = qEnvironmentVariable(passwordVar);
    return !login->login.isEmpty();
}

// What the run would store, as far as another shop's settings could hold it.
server::SettingsPlan planOf(const platform::CommandLine &line)
{
    server::SettingsPlan plan;
    if (line.isSet(QStringLiteral("--database-prefix")))
        plan.databasePrefix = line.value(QStringLiteral("--database-prefix"));
    for (const QString &alias : line.values(QStringLiteral("--alias"))) {
        const qsizetype eq = alias.indexOf(u'=');
        plan.aliases.append({ alias.left(eq), alias.mid(eq + 1) });
    }
    plan.serverLogin = qEnvironmentVariable("TAVOR_SERVER_DB_LOGIN");
    plan.registerLogin = qEnvironmentVariable("TAVOR_REGISTER_DB_LOGIN");
    plan.reportLogin = qEnvironmentVariable("TAVOR_REPORT_DB_LOGIN");
    return plan;
}

int configure(server::ShopSetup &setup, const platform::CommandLine &line)
{
    const QStringList replaced = server::ShopSetup::replacedSettings(planOf(line));
    if (!replaced.isEmpty() && !line.isSet(QStringLiteral("--replace"))) {
        std::fprintf(stderr, "TSCorvantaSetup: the settings in %s serve another shop; this would replace:\n",
            qPrintable(platform::settingsRoot()));
        for (const QString &what : replaced)
            std::fprintf(stderr, "  %s\n", qPrintable(what));
        std::fprintf(stderr, "Nothing changed. Give the new shop a settings root of its own (--settings-root DIR, "
                             "for its server too), or --replace to point these settings at it.\n");
        return 4;
    }
    if (line.isSet(QStringLiteral("--dry-run")))
        return 0;
    if (line.isSet(QStringLiteral("--sql-server")))
        report(QStringLiteral("database server name"), setup.setSqlServer(line.value(QStringLiteral("--sql-server"))));
    for (const QString &alias : line.values(QStringLiteral("--alias"))) {
        const qsizetype eq = alias.indexOf(u'=');
        report(QStringLiteral("alias ") + alias.left(eq), setup.setAlias(alias.left(eq), alias.mid(eq + 1)));
    }
    if (line.isSet(QStringLiteral("--database-prefix")))
        report(QStringLiteral("database prefix"), server::ShopSetup::setDatabasePrefix(line.value(QStringLiteral("--database-prefix"))));
    if (line.isSet(QStringLiteral("--port")))
        report(QStringLiteral("server port"), setup.setPort(line.value(QStringLiteral("--port")).toInt()));
    server::RegisterLogin login;
    if (loginFromEnvironment("TAVOR_SERVER_DB_LOGIN", "TAVOR_SERVER_DB_PASSWORD", &login))
        report(QStringLiteral("server login"), server::ShopSetup::setServerLogin(login));
    if (loginFromEnvironment("TAVOR_REGISTER_DB_LOGIN", "TAVOR_REGISTER_DB_PASSWORD", &login))
        report(QStringLiteral("registers' login"), server::ShopSetup::setRegisterLogin(login));
    if (loginFromEnvironment("TAVOR_REPORT_DB_LOGIN", "TAVOR_REPORT_DB_PASSWORD", &login))
        report(QStringLiteral("reports' login"), server::ShopSetup::setReportLogin(login));
    return 0;
}

int check(const server::ShopSetup &setup, const QStringList &which)
{
    int result = 0;
    for (const QString &w : which) {
        server::RegisterLogin login;
        QStringList databases = server::ShopSetup::databaseNames();
        if (w == QLatin1String("server")) {
            login = server::ServerSettings::serverLogin();
        } else if (w == QLatin1String("register")) {
            login = server::ServerSettings::registerLogin();
        } else {
            login = server::ServerSettings::reportLogin();
            databases = { server::sampleBookName() };
        }
        if (login.login.isEmpty()) {
            say(QStringLiteral("%1 login: none stored").arg(w));
            result = 3;
            continue;
        }
        const server::LoginCheck checked = setup.tryLogin(login, databases);
        QString verdict = QStringLiteral("works");
        if (checked.outcome == server::LoginCheck::Outcome::Refused) {
            verdict = QStringLiteral("fails: ") + checked.why;
            result = 3;
        } else if (checked.outcome == server::LoginCheck::Outcome::NotChecked) {
            verdict = QStringLiteral("could not check: ") + checked.why;
            if (result == 0)
                result = 4;
        }
        say(QStringLiteral("%1 login %2: %3").arg(w, setup.loginTarget(login), verdict));
    }
    return result;
}

int upgrade(const server::ShopSetup &setup)
{
    int result = 0;
    const server::ShopSetup::BooksUpToDate done = setup.bringBooksUpToDate();
    for (const server::ShopSetup::BookUpToDate &book : done.books) {
        if (book.done.created.isEmpty() && book.done.failed.isEmpty() && book.done.waiting.isEmpty())
            say(QStringLiteral("%1: up to date").arg(book.database));
        for (const QString &what : book.done.created)
            say(QStringLiteral("%1: changed %2").arg(book.database, what));
        for (const QString &why : book.done.failed) {
            std::fprintf(stderr, "TSCorvantaSetup: %s: not changed: %s\n", qPrintable(book.database), qPrintable(why));
            result = 1;
        }
        if (!book.done.waiting.isEmpty()) {
            std::fprintf(stderr, "TSCorvantaSetup: %s: waited on another connection's lock (a register's open transaction): "
                                 "%s; run this again\n",
                         qPrintable(book.database), qPrintable(book.done.waiting.join(QStringLiteral(", "))));
            if (result == 0)
                result = 5;
        }
    }
    if (!done.warning.isEmpty())
        std::fprintf(stderr, "TSCorvantaSetup: warning: %s\n", qPrintable(done.warning));
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    platform::ignoreFileSizeSignal();
    if (const auto exitCode = platform::answerCommandLine(programUsage, argc, argv))
        return *exitCode;
    {
        QStringList raw;
        for (int i = 1; i < argc; ++i)
            raw << QString::fromLocal8Bit(argv[i]);
        // Before the settings root is made or read.
        const platform::CommandLine given(programUsage, raw);
        const QString command = given.arguments().first();
        if (command != QLatin1String("databases") && given.value(QStringLiteral("--home")).isEmpty())
            return platform::refuseCommandLine(programUsage, QStringLiteral("%1 needs --home DIR").arg(command));
    }
    // It writes the server's settings, which name its logins: owner-only, like the server's own files.
    ::umask(077);
    QCoreApplication app(argc, argv);
    corelink::UnitScope units;
    const platform::CommandLine line(programUsage, app.arguments().mid(1));
    if (line.isSet(QStringLiteral("--settings-root")))
        platform::setSettingsRoot(QDir(line.value(QStringLiteral("--settings-root"))).absolutePath());
    const QString command = line.arguments().first();
    const QString home = line.value(QStringLiteral("--home"));
    try {
        if (command == QLatin1String("databases")) {
            for (const QString &name : server::ShopSetup::databaseNames())
                say(name);
            return 0;
        }
        platform::setProgramHome(QDir(home).absolutePath());
        corelink::asCurrDirectory = platform::programHome();
        server::ShopSetup setup(platform::programHome());
        if (command == QLatin1String("configure"))
            return configure(setup, line);
        if (command == QLatin1String("upgrade"))
            return upgrade(setup);
        return check(setup, line.arguments().mid(1));
    } catch (const platform::Exception &e) {
        std::fprintf(stderr, "TSCorvantaSetup: %s\n", qPrintable(e.message()));
        return 1;
    }
}
