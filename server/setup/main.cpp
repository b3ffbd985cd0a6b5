// TSCorvantaSetup: writes the settings a shop on a database server needs on
// the server's machine, for scripts/setup-postgres. Passwords come from the
// environment only, never from the command line, and are never printed.
//
//   TSCorvantaSetup --home DIR [--settings-root DIR] configure
//                   [--sql-server NAME] [--alias NAME=TARGET] [--port N]
//                   [--database-prefix TEXT]
//       environment: TAVOR_SERVER_DB_LOGIN/TAVOR_SERVER_DB_PASSWORD,
//       TAVOR_REGISTER_DB_LOGIN/TAVOR_REGISTER_DB_PASSWORD and
//       TAVOR_REPORT_DB_LOGIN/TAVOR_REPORT_DB_PASSWORD (a pair is stored when
//       its login is set)
//   TSCorvantaSetup --home DIR [--settings-root DIR] check server|register|report...
//       opens the served databases with each stored login (the reports' the
//       account book only) and says where it led ("register login
//       postgresql://tavor_pos@host:port: works"); exit 3 when one fails
//   TSCorvantaSetup [--settings-root DIR] databases
//       the names of the served databases, one a line (with the machine's
//       database prefix)
//
// Each value is written only when it differs, so a second run changes no file.

#include "corelink/globals.h"
#include "corelink/units.h"
#include "platform/commandline.h"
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

const platform::ProgramUsage programUsage {
    QStringLiteral("TSCorvantaSetup"),
    {
        QStringLiteral("--home DIR [--settings-root DIR] configure [--sql-server NAME] [--alias NAME=TARGET] [--port N] [--database-prefix TEXT]"),
        QStringLiteral("--home DIR [--settings-root DIR] check server|register|report..."),
        QStringLiteral("[--settings-root DIR] databases"),
    },
    QStringLiteral("Writes the settings a shop on a database server needs (configure; logins from "
                   "TAVOR_SERVER_DB_LOGIN/_PASSWORD, TAVOR_REGISTER_DB_LOGIN/_PASSWORD and TAVOR_REPORT_DB_LOGIN/_PASSWORD), checks the stored "
                   "logins (check; exit 3 when one fails) or lists the served databases."),
    {
        { QStringLiteral("--home"), QStringLiteral("DIR"), QStringLiteral("the server's folder") },
        { QStringLiteral("--settings-root"), QStringLiteral("DIR"), QStringLiteral("the machine's settings") },
        { QStringLiteral("--sql-server"), QStringLiteral("NAME"), QStringLiteral("configure: the database server's name") },
        { QStringLiteral("--alias"), QStringLiteral("NAME=TARGET"), QStringLiteral("configure: where a server name leads") },
        { QStringLiteral("--port"), QStringLiteral("N"), QStringLiteral("configure: the port registers connect to") },
        { QStringLiteral("--database-prefix"), QStringLiteral("TEXT"), QStringLiteral("configure: put before the databases' names (a demo beside a shop)") },
    },
};

int usage()
{
    std::fputs(qPrintable(platform::usageText(programUsage)), stderr);
    return 2;
}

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

int configure(server::ShopSetup &setup, const QStringList &args)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args.at(i);
        if (i + 1 >= args.size())
            return usage();
        const QString value = args.at(++i);
        if (a == QLatin1String("--sql-server")) {
            report(QStringLiteral("database server name"), setup.setSqlServer(value));
        } else if (a == QLatin1String("--alias")) {
            const int eq = value.indexOf(QLatin1Char('='));
            if (eq <= 0)
                return usage();
            report(QStringLiteral("alias ") + value.left(eq), setup.setAlias(value.left(eq), value.mid(eq + 1)));
        } else if (a == QLatin1String("--database-prefix")) {
            report(QStringLiteral("database prefix"), server::ShopSetup::setDatabasePrefix(value));
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            const int port = value.toInt(&ok);
            if (!ok || port < 1 || port > 65535) {
                std::fprintf(stderr, "TSCorvantaSetup: %s is no port\n", qPrintable(value));
                return 2;
            }
            report(QStringLiteral("server port"), setup.setPort(port));
        } else {
            return usage();
        }
    }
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
    if (which.isEmpty())
        return usage();
    int result = 0;
    for (const QString &w : which) {
        server::RegisterLogin login;
        QStringList databases = server::ShopSetup::databaseNames();
        if (w == QLatin1String("server")) {
            login = server::ServerSettings::serverLogin();
        } else if (w == QLatin1String("register")) {
            login = server::ServerSettings::registerLogin();
        } else if (w == QLatin1String("report")) {
            login = server::ServerSettings::reportLogin();
            databases = { server::sampleBookName() };
        } else {
            return usage();
        }
        if (login.login.isEmpty()) {
            say(QStringLiteral("%1 login: none stored").arg(w));
            result = 3;
            continue;
        }
        const QString why = setup.tryLogin(login, databases);
        say(QStringLiteral("%1 login %2: %3")
                .arg(w, setup.loginTarget(login), why.isEmpty() ? QStringLiteral("works") : QStringLiteral("fails: ") + why));
        if (!why.isEmpty())
            result = 3;
    }
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    if (const auto exitCode = platform::answerCommandLine(programUsage, argc, argv))
        return *exitCode;
    // It writes the server's settings, which name its logins: owner-only, like the server's own files.
    ::umask(077);
    QCoreApplication app(argc, argv);
    corelink::UnitScope units;
    QStringList args = app.arguments().mid(1);
    QString home;
    while (args.size() >= 2 && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        const QString value = args.takeFirst();
        if (option == QLatin1String("--home"))
            home = QDir(value).absolutePath();
        else if (option == QLatin1String("--settings-root"))
            platform::setSettingsRoot(QDir(value).absolutePath());
        else
            return usage();
    }
    if (args.isEmpty())
        return usage();
    const QString command = args.takeFirst();
    try {
        if (command == QLatin1String("databases")) {
            for (const QString &name : server::ShopSetup::databaseNames())
                say(name);
            return 0;
        }
        if (home.isEmpty())
            return usage();
        platform::setProgramHome(home);
        corelink::asCurrDirectory = home;
        server::ShopSetup setup(home);
        if (command == QLatin1String("configure"))
            return configure(setup, args);
        if (command == QLatin1String("check"))
            return check(setup, args);
        return usage();
    } catch (const platform::Exception &e) {
        std::fprintf(stderr, "TSCorvantaSetup: %s\n", qPrintable(e.message()));
        return 1;
    }
}
