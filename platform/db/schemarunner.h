#pragma once

#include "platform/db/database.h"

#include <QString>

namespace platform {

// Creates a database from `schema/<db>/`: `sqlite.sql` or `postgresql.sql`
// where the engines differ, otherwise `schema.sql` for both.
class SchemaRunner
{
public:
    // The schema root: $TAVOR_SCHEMA_DIR, else `../share/tavor/schema` from the
    // executable's folder (build tree and installation), else `schema/` beside
    // it, else the source tree's `schema/` ($TAVOR_SOURCE_DIR).
    static QString defaultRoot();
    static QString scriptFile(const QString &root, const QString &schemaName, Engine engine);

    // Runs every statement of a script in one transaction: all or nothing.
    static void runScript(Database &database, const QString &script);
    static void runScriptFile(Database &database, const QString &file);

    // Creates database `databaseName` on the endpoint and fills it from the
    // script; on failure the half-made database is dropped again.
    static void createDatabase(const Endpoint &endpoint, const QString &databaseName, const QString &scriptFile);
    static void createDatabase(const Endpoint &endpoint, const QString &databaseName, const QString &root,
                               const QString &schemaName)
    {
        createDatabase(endpoint, databaseName, scriptFile(root, schemaName, endpoint.engine));
    }
};

} // namespace platform
