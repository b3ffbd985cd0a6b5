/*
 * Stores, compares and tries out the settings that tie a shop's server to its database server. The
 * setters compare with what is stored and tell whether they wrote, while replacedSettings only
 * reads and is meant to be asked before them. tryLogin and bringBooksUpToDate both connect through
 * open, which takes the server name from the home folder's settings and the aliases from the
 * machine's, so they reach the database server a stored name leads to at that moment. Invalid
 * input and failed connections arrive as platform exceptions, except where a method turns them
 * into a text or a LoginCheck.
 */
#include "server/shopsetup.h"

#include "corelink/bookdefinitions.h"
#include "corelink/regsettings.h"
#include "platform/commandline.h"
#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/db/serverresolver.h"
#include "platform/exception.h"
#include "platform/settings/inifile.h"
#include "platform/settings/serveraliases.h"
#include "server/accountbooksdb.h"
#include "server/serverpublic.h"

#include <QRegularExpression>
#include <QUrl>

namespace server {

namespace {

const QString kServers = QStringLiteral("Servers");

// Written only when it differs, so a second run changes no file.
bool storeLogin(RegisterLogin (*stored)(), void (*store)(const RegisterLogin &), const RegisterLogin &login)
{
    // Login and password are both compared, so a new password under the same name is stored too.
    const RegisterLogin now = stored();
    if (now.login == login.login && now.password == login.password)
        return false;
    store(login);
    return true;
}

// The server's own words where it gave any, else the engine's text.
QString lastWords(const platform::EDBEngineError &e)
{
    // The last entry is used only when there are at least two; a single entry falls back to the
    // exception's own message. Either way simplified() folds line breaks, so the text fits on one
    // output line.
    const QString server = e.errorCount() > 1 ? e.errors(e.errorCount() - 1).message.simplified() : QString();
    return server.isEmpty() ? e.message().simplified() : server;
}

// An alias a hand may have written with a password, as a message may show it.
QString withoutPassword(const QString &target)
{
    return target.contains(QLatin1String("://")) ? QUrl(target).toString(QUrl::RemovePassword) : target;
}

} // namespace

ShopSetup::ShopSetup(const QString &home)
    : m_home(home)
    , m_settings(home)
{
}

bool ShopSetup::setSqlServer(const QString &name)
{
    // A missing entry reads as ".", so giving "." to a fresh folder counts as unchanged and writes
    // nothing.
    if (m_settings.sqlServerName() == name)
        return false;
    m_settings.setSqlServerName(name);
    return true;
}

bool ShopSetup::setAlias(const QString &name, const QString &target)
{
    // Both checks come before the write, so a caller that skipped the command line's own checks
    // gets an exception and the file stays as it was.
    if (const QString problem = aliasNameProblem(name); !problem.isEmpty())
        throw platform::Exception(QStringLiteral("An alias: %1").arg(problem));
    if (const QString problem = aliasTargetProblem(target); !problem.isEmpty())
        throw platform::Exception(QStringLiteral("The alias of %1: %2").arg(name, problem));
    if (platform::serverAliases().value(name) == target)
        return false;
    platform::IniFile::Options options;
    options.ownerOnly = true;
    platform::IniFile(QStringLiteral("Servers.ini"), options).WriteString(kServers, name, target);
    return true;
}

bool ShopSetup::setPort(int port)
{
    // Without a stored port the setting reads as 9191, so 9191 is then reported as unchanged.
    if (m_settings.ReadServerPort() == port)
        return false;
    m_settings.WriteServerPort(port);
    return true;
}

bool ShopSetup::setDatabasePrefix(const QString &prefix)
{
    if (const QString problem = databasePrefixProblem(prefix); !problem.isEmpty())
        throw platform::Exception(QStringLiteral("A database prefix: %1.").arg(problem));
    return corelink::SetDatabasePrefix(prefix);
}

QString ShopSetup::databasePrefixProblem(const QString &prefix)
{
    // Zero characters are allowed because an empty prefix means none. "Demo_1" passes, "my-shop"
    // fails on its hyphen.
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]{0,20}$"));
    if (form.match(prefix).hasMatch())
        return {};
    return QStringLiteral("%1 is not at most 20 letters, digits and _").arg(prefix);
}

QString ShopSetup::aliasNameProblem(const QString &name)
{
    // One colon may introduce a port, as in "shop-pc:5433"; two or more, as in "fe80::1", mean an
    // IPv6 address. Tested ahead of the general host check so that the operator reads this
    // specific advice.
    if (name.count(u':') > 1)
        return QStringLiteral("%1: an IPv6 address cannot be a register's server name; give this computer's name "
                              "or an IPv4 address")
            .arg(name);
    if (const QString fault = platform::checkHostAndPort(name); !fault.isEmpty())
        return fault;
    // The settings file would take no other as a key.
    if (!name.front().isLetterOrNumber())
        return QStringLiteral("%1 is no host name: a name starts with a letter or digit").arg(name);
    return {};
}

QString ShopSetup::aliasTargetProblem(const QString &target)
{
    if (target.contains(QLatin1String("://")) && !QUrl(target).password().isEmpty())
        return QStringLiteral("the address must not carry a password; the server hands the registers their login");
    try {
        // The resolved endpoint is dropped; only whether resolving throws matters. The alias map
        // is empty, so the verdict does not depend on aliases already stored on this machine.
        platform::ServerResolver({}, QStringLiteral("/")).resolve(target);
    } catch (const platform::EDBEngineError &e) {
        return lastWords(e);
    }
    return {};
}

QStringList ShopSetup::replacedSettings(const SettingsPlan &plan)
{
    // Each entry is a phrase for the operator, and an empty list means the plan may go ahead
    // without --replace. Settings that are merely added are not listed.
    QStringList replaced;
    const struct
    {
        QString which;
        // Only names are held here, so a run that renews the password of the same login is not
        // taken for another shop's.
        QString stored;
        QString planned;
    } logins[] = {
        { QStringLiteral("server"), ServerSettings::serverLogin().login, plan.serverLogin },
        { QStringLiteral("registers'"), ServerSettings::registerLogin().login, plan.registerLogin },
        { QStringLiteral("reports'"), ServerSettings::reportLogin().login, plan.reportLogin },
    };
    // Set by any stored login, whether or not the plan touches it; the prefix test below needs to
    // know if these settings are in use at all.
    bool servesLogins = false;
    for (const auto &l : logins) {
        servesLogins = servesLogins || !l.stored.isEmpty();
        if (!l.stored.isEmpty() && !l.planned.isEmpty() && l.planned != l.stored)
            replaced << QStringLiteral("the %1 login %2 (by %3)").arg(l.which, l.stored, l.planned);
    }
    // The prefix names the databases the stored logins are for.
    const QString prefix = corelink::GetDatabasePrefix();
    // An unset plan prefix leaves the stored one alone, while a set but empty one asks to clear
    // it. With nothing stored, "Demo_" is a first set-up and passes; once a login is stored, the
    // same change from an empty prefix is listed, since it would lead that login to other
    // databases.
    if (plan.databasePrefix && *plan.databasePrefix != prefix && (servesLogins || !prefix.isEmpty()))
        replaced << QStringLiteral("the database prefix \"%1\" of the databases %2 (by \"%3\")")
                        .arg(prefix, databaseNames().join(QStringLiteral(", ")), *plan.databasePrefix);
    const QMap<QString, QString> aliases = platform::serverAliases();
    for (const auto &[name, target] : plan.aliases) {
        // Walks all stored aliases instead of looking the name up, because the keys may differ in
        // case or spaces: a stored "Shop=db1" is found for a planned "SHOP=db2". A blank stored
        // target replaces nothing and is passed over.
        for (auto it = aliases.cbegin(); it != aliases.cend(); ++it) {
            // Names are matched as the resolver matches them.
            if (it.key().trimmed().compare(name.trimmed(), Qt::CaseInsensitive) == 0 && !it.value().trimmed().isEmpty()
                && it.value().trimmed() != target.trimmed())
                replaced << QStringLiteral("the alias %1=%2 (by %3)").arg(it.key(), withoutPassword(it.value()), target);
        }
    }
    return replaced;
}

bool ShopSetup::setServerLogin(const RegisterLogin &login)
{
    return storeLogin(&ServerSettings::serverLogin, &ServerSettings::setServerLogin, login);
}

bool ShopSetup::setRegisterLogin(const RegisterLogin &login)
{
    return storeLogin(&ServerSettings::registerLogin, &ServerSettings::setRegisterLogin, login);
}

bool ShopSetup::setReportLogin(const RegisterLogin &login)
{
    return storeLogin(&ServerSettings::reportLogin, &ServerSettings::setReportLogin, login);
}

LoginCheck ShopSetup::tryLogin(const RegisterLogin &login, const QStringList &databases) const
{
    // Stops at the first database that fails, so the answer names that one and the later ones are
    // not tried.
    for (const QString &name : databases) {
        try {
            platform::Database db(QStringLiteral("ShopSetupCheck"));
            open(db, login, name);
            db.Close();
        } catch (const platform::EDBEngineError &e) {
            // The distinction reaches the exit status of the check command: a refusal gives 3,
            // anything else that kept the database from opening gives 4.
            const auto outcome = e.isLoginRefused() ? LoginCheck::Outcome::Refused : LoginCheck::Outcome::NotChecked;
            return { outcome, name + QStringLiteral(": ") + lastWords(e) };
        } catch (const platform::Exception &e) {
            return { LoginCheck::Outcome::NotChecked, name + QStringLiteral(": ") + e.message() };
        }
    }
    return {};
}

void ShopSetup::open(platform::Database &db, const RegisterLogin &login, const QString &name) const
{
    // The set-up is run from a script, where nobody could answer a login dialog.
    db.LoginPrompt = false;
    db.setServers(platform::serverAliases());
    db.setHome(m_home);
    db.Params().setValue(QStringLiteral("SERVER NAME"), m_settings.sqlServerName());
    db.Params().setValue(QStringLiteral("DATABASE NAME"), name);
    db.Params().setValue(QStringLiteral("USER NAME"), login.login);
    db.Params().setValue(QStringLiteral("PASSWORD"), login.password);
    db.Open();
}

ShopSetup::BooksUpToDate ShopSetup::bringBooksUpToDate() const
{
    // Resolved first because the engine decides which login is used and which checks apply.
    const platform::Endpoint endpoint
        = platform::ServerResolver(platform::serverAliases(), m_home).resolve(m_settings.sqlServerName());
    // A shop on SQLite keeps its books in files the server opens without a login.
    const RegisterLogin owner = endpoint.isSQLite() ? RegisterLogin {} : ServerSettings::serverLogin();
    if (!endpoint.isSQLite() && owner.login.isEmpty())
        throw platform::Exception(QStringLiteral("no server login stored: run scripts/setup-postgres first"));
    if (endpoint.isSQLite() && !platform::Database::databaseExists(endpoint, dataConcourseName()))
        throw platform::Exception(QStringLiteral("no database %1 in %2: the server's first start makes the shop's databases "
                                                 "(TSCorvantaServer --home %3)")
                                      .arg(dataConcourseName(), endpoint.directory, m_home));
    // Only the names are needed: the connections below use the server's login, or none on SQLite.
    const corelink::BookLogins logins { ServerSettings::registerLogin().login, ServerSettings::reportLogin().login };
    QStringList books;
    QList<std::pair<QString, QStringList>> callable;
    {
        // This connection lives only inside the block, so it is closed before the first book is
        // opened.
        platform::Database index(QStringLiteral("ShopSetupIndex"));
        open(index, owner, dataConcourseName());
        books = AccountBooksDB::listedBooks(index, DatabasePrefix());
        callable.append({ dataConcourseName(), corelink::functionsStillCallable(index, logins) });
    }
    BooksUpToDate done;
    for (const QString &name : std::as_const(books)) {
        // A listed book whose file is gone is not made here (the server skips it too).
        if (endpoint.isSQLite() && !platform::Database::databaseExists(endpoint, name))
            continue;
        platform::Database book(QStringLiteral("ShopSetupBook"));
        open(book, owner, name);
        // Changes the book refused, or that waited on a lock, come back in its entry, so the loop
        // goes on to the next book; the upgrade command turns them into exit status 1 or 5.
        done.books.append({ name, corelink::bringBookUpToDate(book, corelink::kAccountBookSchema, logins.reports, logins.registers) });
        callable.append({ name, done.books.last().done.stillCallable });
    }
    // One warning covers the index and the books together, each listed under its database name.
    done.warning = corelink::stillCallableWarning(callable);
    return done;
}

QString ShopSetup::loginTarget(const RegisterLogin &login) const
{
    try {
        platform::Endpoint ep = platform::ServerResolver(platform::serverAliases(), m_home).resolve(m_settings.sqlServerName());
        // Only the user name is filled in, so the stored password does not get into the printed
        // address.
        ep.user = login.login;
        return ep.describe();
    } catch (const platform::Exception &) {
        // An unresolvable name is shown as it is stored, so the check command can still print its
        // verdict line.
        return m_settings.sqlServerName();
    }
}

QStringList ShopSetup::databaseNames()
{
    // The index comes first, so tryLogin reports a failure there before it gets to the sample
    // book.
    return { dataConcourseName(), sampleBookName() };
}

} // namespace server
