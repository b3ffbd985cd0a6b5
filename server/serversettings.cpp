#include "server/serversettings.h"

#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/settings/inifile.h"

#include <QDir>

namespace server {

namespace {

const QString kSection = QStringLiteral("NetInfo");

} // namespace

ServerSettings::ServerSettings(const QString &folder)
{
    const QString dir = folder.isEmpty() ? corelink::asCurrDirectory : folder;
    m_file = QDir(dir).filePath(QStringLiteral("Sets.ini"));
}

QString ServerSettings::multiServer() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("MultiServer"), QStringLiteral("false"));
}

QString ServerSettings::registrationName() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("Name"), QString());
}

QString ServerSettings::sqlServerName() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("SQLServer"), QStringLiteral("."));
}

QString ServerSettings::allowedRegisters() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("AllowedRegisters"), QString());
}

int ServerSettings::maxConnections() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("MaxConnections"), 2000);
}

int ServerSettings::maxConnectionsPerAddress() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("MaxConnectionsPerAddress"), 16);
}

int ServerSettings::ReadServerPort() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("ServerPort"), DefaultPort);
}

void ServerSettings::WriteServerPort(int port)
{
    platform::IniFile(m_file).WriteString(kSection, QStringLiteral("ServerPort"), QString::number(port));
}

RegisterLogin ServerSettings::registerLogin()
{
    return { corelink::ReadWordFromReg(QStringLiteral("PosSQLLogin")),
        corelink::ReadWordFromReg(QStringLiteral("PosSQLPassword")) };
}

void ServerSettings::setRegisterLogin(const RegisterLogin &login)
{
    corelink::WriteWordToReg(login.login, QStringLiteral("PosSQLLogin"));
    corelink::WriteWordToReg(login.password, QStringLiteral("PosSQLPassword"));
}

} // namespace server
