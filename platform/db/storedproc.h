#pragma once

#include "platform/db/database.h"
#include "platform/db/sqlparams.h"

#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <functional>
#include <optional>

namespace platform {

struct ProcedureCall;

// A procedure the programs call by name. It is either a C++ function registered
// here (works on every engine) or an SQL function the schema created; for the
// latter the input parameters are passed in order and the columns of the row it
// returns fill the output parameters of the same name (the "Result" parameter
// takes the value of a function that returns a single value).
//
// Statements call procedures too: "EXEC Name 1, :p" (the old server's form) and
// "select * from dbo.Name(1, :p)". Where the engine holds the procedure in SQL the
// first becomes the second; where a C++ procedure is registered for the engine,
// the statement calls it, with the arguments as input parameters named as at
// registration. A row procedure (a table-valued one) hands back an executed
// select, so a Query over such a statement opens its rows.
class StoredProc
{
public:
    using Procedure = std::function<void(Database &database, TParams &params)>;
    // Returns an executed select (usually database.run(...)) whose rows are the procedure's result.
    using RowProcedure = std::function<QSqlQuery(Database &database, TParams &params)>;

    StoredProc() = default;
    explicit StoredProc(Database *database)
        : m_database(database)
    {
    }

    Database *database() const;
    void setDatabase(Database *database) { m_database = database; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }

    // "dbo.FetchKeyValue" and "FetchKeyValue" name the same procedure.
    const QString &StoredProcName() const { return m_name; }
    void setStoredProcName(const QString &name) { m_name = name; }

    // "@TableName" and "TableName" name the same parameter.
    TParams &Params() { return m_params; }
    TParam &ParamByName(const QString &name);
    void Prepare() {}
    void ExecProc();

    // `onlyOn` limits the C++ form to one engine, when the other holds the procedure in SQL.
    static void registerProcedure(const QString &name, const Procedure &procedure,
                                  std::optional<Engine> onlyOn = std::nullopt);
    // `inputNames` name the arguments of a statement call, in order ("@TableName");
    // without them they are "@1", "@2", ...
    static void registerProcedure(const QString &name, const QStringList &inputNames, const Procedure &procedure,
                                  std::optional<Engine> onlyOn = std::nullopt);
    static void registerRowProcedure(const QString &name, const QStringList &inputNames,
                                     const RowProcedure &procedure, std::optional<Engine> onlyOn = std::nullopt);
    static bool isRegistered(const QString &name);
    // The bare name a procedure is registered and called under.
    static QString normalizedName(const QString &name);
    // Runs a statement call through the C++ procedure registered for the database's
    // engine; false when there is none. A row procedure's select goes to `rows`.
    static bool callRegistered(Database &database, const ProcedureCall &call, const BoundValues &params,
                               QSqlQuery *rows);

private:
    void execSqlFunction(Database &db, const QString &name);

    Database *m_database = nullptr;
    QString m_databaseName;
    QString m_name;
    TParams m_params;
};

} // namespace platform
