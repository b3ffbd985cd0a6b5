/*
 * Finds the schema script for an engine and runs it, on a database the caller holds or on one
 * created for it. createDatabase is the outer path: it makes the database, opens it and calls
 * runScriptFile, which reads the text and hands it to runScript to be split and executed. Failures
 * travel as exceptions, and each level undoes only what it began: runScript its own transaction,
 * createDatabase the database it made.
 */
#include "platform/db/schemarunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace platform {

QString SchemaRunner::defaultRoot()
{
    const QString env = qEnvironmentVariable("TAVOR_SCHEMA_DIR");
    // Returned without checking that the folder exists, so a mistyped path surfaces only when a
    // script is looked for.
    if (!env.isEmpty())
        return env;
    const QDir programDir(QCoreApplication::applicationDirPath());
    // Where the build tree and an installation keep the scripts, then beside the program.
    const QString shared = programDir.filePath(QStringLiteral("../share/tavor/schema"));
    // With the program in /opt/t/bin this tests /opt/t/bin/../share/tavor/schema and returns
    // /opt/t/share/tavor/schema.
    if (QFileInfo(shared).isDir())
        return QDir::cleanPath(shared);
    const QString beside = programDir.filePath(QStringLiteral("schema"));
    if (QFileInfo(beside).isDir())
        return beside;
    const QString source = qEnvironmentVariable("TAVOR_SOURCE_DIR");
    return source.isEmpty() ? beside : QDir(source).filePath(QStringLiteral("schema"));
}

QString SchemaRunner::scriptFile(const QString &root, const QString &schemaName, Engine engine)
{
    // The schema name picks a folder; it must not climb out of the root.
    if (schemaName.isEmpty() || schemaName.contains(QLatin1Char('/')) || schemaName.contains(QLatin1Char('\\'))
        || schemaName.startsWith(QLatin1Char('.')))
        throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                             QStringLiteral("Invalid schema name '%1'").arg(schemaName));
    const QDir dir(QDir(root).filePath(schemaName));
    const QString own = dir.filePath(engine == Engine::SQLite ? QStringLiteral("sqlite.sql")
                                                              : QStringLiteral("postgresql.sql"));
    if (QFileInfo::exists(own))
        return own;
    return dir.filePath(QStringLiteral("schema.sql"));
}

void SchemaRunner::runScript(Database &database, const QString &script)
{
    const QStringList statements = Database::splitScript(script, database.engine());
    // Inside a caller's transaction nothing is committed or rolled back here; after an exception
    // the caller must roll back itself.
    const bool own = !database.InTransaction();
    if (own)
        database.StartTransaction();
    try {
        for (const QString &s : statements)
            database.execSQL(s);
        if (own)
            database.Commit();
    } catch (...) {
        if (own)
            database.Rollback();
        throw;
    }
}

void SchemaRunner::runScriptFile(Database &database, const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                             QStringLiteral("Cannot read schema script %1: %2").arg(file, f.errorString()));
    runScript(database, QString::fromUtf8(f.readAll()));
}

void SchemaRunner::createDatabase(const Endpoint &endpoint, const QString &databaseName, const QString &scriptFile)
{
    // Checked before anything is created, so a missing script leaves no database behind.
    if (!QFileInfo::exists(scriptFile))
        throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                             QStringLiteral("Schema script %1 not found").arg(scriptFile));
    Database::createDatabase(endpoint, databaseName);
    try {
        // Local to the try block, so it is destroyed before the handler drops the database;
        // PostgreSQL refuses to drop one that still has connections.
        Database db;
        db.setEndpoint(endpoint);
        db.Params().setValue(QStringLiteral("DATABASE NAME"), databaseName);
        db.Open();
        runScriptFile(db, scriptFile);
        db.Close();
    } catch (...) {
        try {
            Database::dropDatabase(endpoint, databaseName);
        } catch (...) {
            // The original failure is the one worth reporting.
        }
        // The inner handler has ended by now, so this rethrows the first exception and not one
        // from the drop.
        throw;
    }
}

} // namespace platform
