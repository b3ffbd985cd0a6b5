#pragma once

#include "server/serversettings.h"

#include <QString>

namespace server {

// The settings a shop on a database server needs on the server's machine:
// the server's database server name, the alias that leads it (and the
// registers' server name) to the database server, the listening port and
// the two logins. Each setter writes only what differs, so a set-up run
// twice leaves every file as the first run left it.
class ShopSetup
{
public:
    // The server's home (its "Sets.ini"); the aliases and logins live in the settings root.
    explicit ShopSetup(const QString &home);

    // Each answers whether it wrote anything.
    bool setSqlServer(const QString &name);
    // Throws platform::Exception for a target that carries a password: the
    // alias file is readable by every program of the machine.
    bool setAlias(const QString &name, const QString &target);
    bool setPort(int port);
    // The machine's database prefix, put before the served databases' names
    // (empty: none). Throws platform::Exception for anything but letters, digits and _.
    static bool setDatabasePrefix(const QString &prefix);
    static bool setServerLogin(const RegisterLogin &login);
    static bool setRegisterLogin(const RegisterLogin &login);
    static bool setReportLogin(const RegisterLogin &login);

    // Opens the databases (default: the two served ones) with the login on the
    // server's database server; empty when all open, else why not (never the
    // password).
    QString tryLogin(const RegisterLogin &login, const QStringList &databases = databaseNames()) const;

    // Where the login leads on the server's database server, for messages
    // ("postgresql://login@host:port"); never the password.
    QString loginTarget(const RegisterLogin &login) const;

    // The two databases the server serves: the index first, then the sample book.
    static QStringList databaseNames();

private:
    QString m_home;
    ServerSettings m_settings;
};

} // namespace server
