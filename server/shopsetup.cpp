#include "server/shopsetup.h"

#include "corelink/regsettings.h"
#include "platform/db/database.h"
#include "platform/db/serverresolver.h"
#include "platform/exception.h"
#include "platform/settings/inifile.h"
#include "platform/settings/serveraliases.h"
#include "server/serverpublic.h"

#include <QRegularExpression>
#include <QUrl>

namespace server {

namespace {

const QString kServers = QStringLiteral("Servers");

// Written only when it differs, so a second run changes no file.
bool storeLogin(RegisterLogin (*stored)(), void (*store)(const RegisterLogin &), const RegisterLogin &login)
{
    const RegisterLogin now = stored();
    if (now.login == login.login && now.password == login.password)
        return false;
    store(login);
    return true;
}

} // namespace

ShopSetup::ShopSetup(const QString &home)
    : m_home(home)
    , m_settings(home)
{
}

bool ShopSetup::setSqlServer(const QString &name)
{
    if (m_settings.sqlServerName() == name)
        return false;
    m_settings.setSqlServerName(name);
    return true;
}

bool ShopSetup::setAlias(const QString &name, const QString &target)
{
    if (target.contains(QLatin1String("://")) && !QUrl(target).password().isEmpty())
        throw platform::Exception(
            QStringLiteral("The alias of %1 must not carry a password; the server hands the registers their login.")
                .arg(name));
    if (platform::serverAliases().value(name) == target)
        return false;
    platform::IniFile::Options options;
    options.ownerOnly = true;
    platform::IniFile(QStringLiteral("Servers.ini"), options).WriteString(kServers, name, target);
    return true;
}

bool ShopSetup::setPort(int port)
{
    if (m_settings.ReadServerPort() == port)
        return false;
    m_settings.WriteServerPort(port);
    return true;
}

bool ShopSetup::setDatabasePrefix(const QString &prefix)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_]{0,20}$"));
    if (!form.match(prefix).hasMatch())
        throw platform::Exception(
            QStringLiteral("A database prefix is at most 20 letters, digits and _, not \"%1\".").arg(prefix));
    return corelink::SetDatabasePrefix(prefix);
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

QString ShopSetup::tryLogin(const RegisterLogin &login, const QStringList &databases) const
{
    for (const QString &name : databases) {
        try {
            platform::Database db(QStringLiteral("ShopSetupCheck"));
            db.LoginPrompt = false;
            db.setServers(platform::serverAliases());
            db.setHome(m_home);
            db.Params().setValue(QStringLiteral("SERVER NAME"), m_settings.sqlServerName());
            db.Params().setValue(QStringLiteral("DATABASE NAME"), name);
            db.Params().setValue(QStringLiteral("USER NAME"), login.login);
            db.Params().setValue(QStringLiteral("PASSWORD"), login.password);
            db.Open();
            db.Close();
        } catch (const platform::Exception &e) {
            return name + QStringLiteral(": ") + e.message();
        }
    }
    return QString();
}

QString ShopSetup::loginTarget(const RegisterLogin &login) const
{
    try {
        platform::Endpoint ep = platform::ServerResolver(platform::serverAliases(), m_home).resolve(m_settings.sqlServerName());
        ep.user = login.login;
        return ep.describe();
    } catch (const platform::Exception &) {
        return m_settings.sqlServerName();
    }
}

QStringList ShopSetup::databaseNames()
{
    return { dataConcourseName(), sampleBookName() };
}

} // namespace server
