/*
 * Reads and writes the server's settings, which live in two stores. Network, page and limit values
 * are in one section of Sets.ini: the object keeps only the file's path, each getter opens the
 * file through its own IniFile with a default for a missing key, and the setters go through
 * write(). The three database logins are static and go through Corelink's word functions instead,
 * so they do not depend on the folder.
 */
#include "server/serversettings.h"

#include "corelink/globals.h"
#include "corelink/regsettings.h"
#include "platform/settings/dataprotection.h"
#include "platform/settings/inifile.h"

#include <QDir>

namespace server {

namespace {

const QString kSection = QStringLiteral("NetInfo");

RegisterLogin readLogin(const QString &loginName, const QString &passwordName)
{
    return { corelink::ReadWordFromReg(loginName), corelink::ReadWordFromReg(passwordName) };
}

// WriteWordToReg takes the value first and the name second; swapped strings would still compile.
void writeLogin(const RegisterLogin &login, const QString &loginName, const QString &passwordName)
{
    corelink::WriteWordToReg(login.login, loginName);
    corelink::WriteWordToReg(login.password, passwordName);
}

} // namespace

// The path is fixed here: with an empty folder, asCurrDirectory must be set before the object is
// made, and a later change of it has no effect.
ServerSettings::ServerSettings(const QString &folder)
{
    const QString dir = folder.isEmpty() ? corelink::asCurrDirectory : folder;
    m_file = QDir(dir).filePath(QStringLiteral("Sets.ini"));
}

QString ServerSettings::readError() const
{
    return platform::IniFile(m_file).readError();
}

QString ServerSettings::multiServer() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("MultiServer"), QStringLiteral("false"));
}

QString ServerSettings::registrationName() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("Name"), QString());
}

QString ServerSettings::registrationPassword() const
{
    platform::IniFile ini(m_file);
    QString stored = ini.ReadString(kSection, QStringLiteral("Pws"), QString());
    // DefaultPws counts only while the Pws key is absent. A Pws that is present but empty stays
    // empty, so a cleared password does not bring the default back. Either value must be in the
    // form protectText() gives.
    if (stored.isEmpty() && !ini.ValueExists(kSection, QStringLiteral("Pws")))
        stored = ini.ReadString(kSection, QStringLiteral("DefaultPws"), QString());
    // A damaged value or one sealed for another user reads as no password.
    return platform::unprotectText(stored).value_or(QString());
}

// All changes to the file pass here, so that each one asks for owner-only access; the file holds
// the registration password.
void ServerSettings::write(const QString &key, const QString &value) const
{
    platform::IniFile::Options options;
    options.ownerOnly = true;
    platform::IniFile(m_file, options).WriteString(kSection, key, value);
}

void ServerSettings::setRegistrationAccount(const QString &name, const QString &password)
{
    write(QStringLiteral("Name"), name);
    write(QStringLiteral("Pws"), platform::protectText(password));
}

QUrl ServerSettings::addressPage() const
{
    return QUrl(platform::IniFile(m_file).ReadString(kSection, QStringLiteral("AddressPage"), QString()));
}

QUrl ServerSettings::accountPage() const
{
    return QUrl(platform::IniFile(m_file).ReadString(kSection, QStringLiteral("AccountPage"), QString()));
}

QString ServerSettings::sqlServerName() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("SQLServer"), QStringLiteral("."));
}

void ServerSettings::setSqlServerName(const QString &name)
{
    write(QStringLiteral("SQLServer"), name);
}

QString ServerSettings::allowedRegisters() const
{
    return platform::IniFile(m_file).ReadString(kSection, QStringLiteral("AllowedRegisters"), QString());
}

// Returned as stored; ServerService::start() fits it to the system. With a descriptor limit of
// 1024 it keeps 64 back, so the default 2000 becomes 960.
int ServerSettings::maxConnections() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("MaxConnections"), 2000);
}

int ServerSettings::maxConnectionsPerAddress() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("MaxConnectionsPerAddress"), 16);
}

// start() holds this to between 1 second and a day and turns it into milliseconds: 30 gives 30000,
// and 0 gives 1000.
int ServerSettings::deadPeerSeconds() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("DeadPeerSeconds"), 30);
}

int ServerSettings::loginsAtOncePerAddress() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("LoginsAtOncePerAddress"), 10);
}

// Zero is kept as a valid interval by start(), unlike the count above, which it raises to at least
// 1.
int ServerSettings::loginIntervalSeconds() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("LoginIntervalSeconds"), 6);
}

// Not checked for range: start() refuses a port outside 1 to 65535 with a message instead of
// falling back to the default.
int ServerSettings::ReadServerPort() const
{
    return platform::IniFile(m_file).ReadInteger(kSection, QStringLiteral("ServerPort"), DefaultPort);
}

void ServerSettings::WriteServerPort(int port)
{
    write(QStringLiteral("ServerPort"), QString::number(port));
}

// start() hands this pair to the registers in a ";"-separated reply and refuses to run if either
// part contains ";". Nothing checks that when the login is stored.
RegisterLogin ServerSettings::registerLogin()
{
    return readLogin(QStringLiteral("PosSQLLogin"), QStringLiteral("PosSQLPassword"));
}

void ServerSettings::setRegisterLogin(const RegisterLogin &login)
{
    writeLogin(login, QStringLiteral("PosSQLLogin"), QStringLiteral("PosSQLPassword"));
}

RegisterLogin ServerSettings::serverLogin()
{
    return readLogin(QStringLiteral("SQLLogin"), QStringLiteral("SQLPassword"));
}

void ServerSettings::setServerLogin(const RegisterLogin &login)
{
    writeLogin(login, QStringLiteral("SQLLogin"), QStringLiteral("SQLPassword"));
}

RegisterLogin ServerSettings::reportLogin()
{
    return readLogin(QStringLiteral("ReportSQLLogin"), QStringLiteral("ReportSQLPassword"));
}

void ServerSettings::setReportLogin(const RegisterLogin &login)
{
    writeLogin(login, QStringLiteral("ReportSQLLogin"), QStringLiteral("ReportSQLPassword"));
}

} // namespace server
