#pragma once

#include <QString>
#include <QUrl>

namespace server {

// The database login handed to registers in the information reply: the
// registers' own login with the rights a register needs, never the server's
// administrative one.
struct RegisterLogin
{
    QString login;
    QString password;
};

// Section "NetInfo" of "Sets.ini" in the server's folder (asCurrDirectory),
// and the machine-wide values the server keeps beside it. Every write leaves
// "Sets.ini" owner-only (0600): it names the shop's database server and may
// hold the registration account's password.
class ServerSettings
{
public:
    // The "Sets.ini" of the given folder; the default is asCurrDirectory.
    explicit ServerSettings(const QString &folder = QString());

    QString fileName() const { return m_file; }
    // Why "Sets.ini" cannot be read (naming it); empty when it can, or is missing.
    QString readError() const;

    // "MultiServer", default "false"; only exactly "false" keeps one instance.
    QString multiServer() const;
    // "Name": the registration account; empty when none.
    QString registrationName() const;
    // "Pws": the account's password, kept protected (platform::protectText); a
    // plain value from an older installation is used as it is. Missing: the
    // installation's default account password "DefaultPws" (empty when unset).
    QString registrationPassword() const;
    // Writes "Name" and "Pws" (protected).
    void setRegistrationAccount(const QString &name, const QString &password);
    // "AddressPage": the page that answers with the caller's public address
    // (e.g. "http://host/GetLocalIP.asp"); "AccountPage": where operators
    // apply for an account. Installation settings, empty when unset.
    QUrl addressPage() const;
    QUrl accountPage() const;
    // "SQLServer": the database server the server works on, default "." (this computer).
    QString sqlServerName() const;
    void setSqlServerName(const QString &name);
    // "AllowedRegisters": addresses and subnets of the registers served;
    // empty means this computer only.
    QString allowedRegisters() const;
    // "MaxConnections" (default 2000) and "MaxConnectionsPerAddress" (default 16).
    int maxConnections() const;
    int maxConnectionsPerAddress() const;
    // "DeadPeerSeconds" (default 30): a connection that sent nothing this long is closed.
    int deadPeerSeconds() const;
    // "LoginsAtOncePerAddress" (default 10) and "LoginIntervalSeconds" (default 6): one address
    // logs in that many times at once and earns one more login each interval.
    int loginsAtOncePerAddress() const;
    int loginIntervalSeconds() const;

    // "ServerPort", 9191 when missing or not an integer.
    int ReadServerPort() const;
    void WriteServerPort(int port);

    // Kept scrambled like the server's own login ("PosSQLLogin" and
    // "PosSQLPassword" under the machine's vendor key).
    static RegisterLogin registerLogin();
    static void setRegisterLogin(const RegisterLogin &login);
    // The server's own login ("SQLLogin", "SQLPassword"), scrambled the same way.
    static RegisterLogin serverLogin();
    static void setServerLogin(const RegisterLogin &login);
    // The login reports run under, which may only read ("ReportSQLLogin",
    // "ReportSQLPassword"), scrambled the same way; the report plug-in reads it.
    static RegisterLogin reportLogin();
    static void setReportLogin(const RegisterLogin &login);

    static constexpr int DefaultPort = 9191;

private:
    void write(const QString &key, const QString &value) const;

    QString m_file;
};

} // namespace server
