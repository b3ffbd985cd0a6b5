#pragma once

#include "platform/db/engineerror.h"

#include <QMap>
#include <QString>

namespace platform {

using Engine = EDBEngineError::Engine;

// Where a server name leads: a directory of SQLite files, or a PostgreSQL server.
struct Endpoint
{
    Engine engine = Engine::SQLite;
    QString directory; // SQLite: one file per database
    QString host;      // PostgreSQL
    int port = 5432;
    QString user;      // PostgreSQL role; the caller's login overrides it
    QString password;

    bool isSQLite() const { return engine == Engine::SQLite; }
    // Text for logs and messages; never contains the password.
    QString describe() const;
};

// Resolves a server name like a client alias. The `[Servers]` section of the
// settings is handed in by the caller, so this layer reads no settings itself.
//   "." / "(local)" / "" / this computer's name, unlisted -> SQLite in <home>/Data
//   "sqlite:<dir>" or an absolute directory              -> SQLite in <dir>
//   "postgresql://user:pw@host:port", "host[:port]"     -> PostgreSQL
class ServerResolver
{
public:
    explicit ServerResolver(const QMap<QString, QString> &servers = {}, const QString &home = {});

    // Throws EDBEngineError (server unreachable) for a malformed target.
    Endpoint resolve(const QString &serverName) const;

    // The program home used for the default data directory: the given one,
    // else $TAVOR_HOME, else the executable's directory.
    QString home() const;

    static bool isLocalName(const QString &name);

private:
    Endpoint parseTarget(const QString &target) const;

    QMap<QString, QString> m_servers;
    QString m_home;
};

} // namespace platform
