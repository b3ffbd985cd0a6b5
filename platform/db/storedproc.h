#pragma once

#include "platform/db/database.h"
#include "platform/db/sqlparams.h"

#include <QString>
#include <functional>
#include <optional>

namespace platform {

// A procedure the programs call by name. It is either a C++ function registered
// here (works on every engine) or an SQL function the schema created; for the
// latter the input parameters are passed in order and the columns of the row it
// returns fill the output parameters of the same name (the "Result" parameter
// takes the value of a function that returns a single value).
class StoredProc
{
public:
    using Procedure = std::function<void(Database &database, TParams &params)>;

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
    static bool isRegistered(const QString &name);
    // The bare name a procedure is registered and called under.
    static QString normalizedName(const QString &name);

private:
    void execSqlFunction(Database &db, const QString &name);

    Database *m_database = nullptr;
    QString m_databaseName;
    QString m_name;
    TParams m_params;
};

} // namespace platform
