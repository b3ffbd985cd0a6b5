#pragma once

#include "corelink/corelink_export.h"
#include "platform/db/batchmove.h"
#include "platform/db/query.h"
#include "platform/db/sqlparams.h"
#include "platform/exception.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <optional>

class QWidget;

namespace platform {
class Database;
class DataSet;
class Field;
} // namespace platform

// Small database helpers every module can call. Database failures propagate as
// platform::EDBEngineError (shown by the caller with EDBEngineErrorHandler).

namespace corelink {

// The session name of the host's start-up database.
CORELINK_EXPORT extern const QString kStartupDB; // "StartupDB"

// Runs a stored procedure on "StartupDB" with the caller's parameters and
// copies every parameter value (outputs included) back into them.
CORELINK_EXPORT void CreateStoredProc(const QString &procedureName, platform::TParams &params);
// The database server's current date and time ("dbo.FetchSystemTime").
CORELINK_EXPORT QDateTime FetchSystemTime();
// The next key of a table ("dbo.FetchKeyValue" with the name upper-cased in ASCII).
CORELINK_EXPORT int GeTUpgKeyValue(const QString &tableName);

// The C++ forms of FetchSystemTime and FetchKeyValue for SQLite, which holds no
// procedures, and CriterionTruncateCurrency as a scalar SQL function there
// (TruncateCurrency; NULL for what money cannot hold). Registered when the
// library loads; calling again does no harm.
CORELINK_EXPORT void RegisterCorelinkProcedures();

// The host's start-up database, asked through "GETSTARTUPDB". Raises
// "调用未知的接口:GETSTARTUPDB" without a host and "无效的参数:STARTUPDB"
// when the host left no database.
CORELINK_EXPORT platform::Database *FindStartupDB();

// A query on gDefaultDatabaseName, opened when asked.
CORELINK_EXPORT std::unique_ptr<platform::Query> CreateQuery(const QString &sql, bool open);
// A query on "StartupDB", opened when asked.
CORELINK_EXPORT std::unique_ptr<platform::Query> CreateAutoQuery(const QString &sql, bool open);
// The first row's values in field order (a QVariantList), or an empty variant when
// the statement gives no row.
CORELINK_EXPORT QVariant GetValuesOfSql(const QString &sql);

// Runs a statement on the named database (gDefaultDatabaseName when empty); the
// first and second parameters, by position, get the values as text when not empty.
CORELINK_EXPORT void QryExecute(
    const QString &sql, const QString &first, const QString &second, const QString &databaseName);
// Gives the query the statement and parameters as QryExecute does, and opens it.
CORELINK_EXPORT void QryCreate(platform::Query &query, const QString &sql, const QString &first,
    const QString &second, const QString &unused = {});
// Appends one destination record per source record, copying every field of
// the same name as it is (false, 0 and empty dates included).
CORELINK_EXPORT void QryInsert(platform::DataSet &destination, platform::DataSet &source);

// A temporary table file outside asTempDirectory, or one that cannot be replaced.
class CORELINK_EXPORT ETempTableError : public platform::Exception
{
public:
    using Exception::Exception;
    ~ETempTableError() override;
};

// The file a table name stands for: a bare name lies in asTempDirectory; any
// path must lie inside it too, else ETempTableError.
CORELINK_EXPORT QString TempTablePath(const QString &tableName);
// Deletes the table's file: true when it is gone or never existed, false when it
// could not be deleted or lies outside asTempDirectory.
CORELINK_EXPORT bool DropTable(const QString &tableName);
// Drops the table's file and runs the creating statement on the named database
// without parameters. Raises ETempTableError for a file outside asTempDirectory
// or one that cannot be deleted; the statement is not run then.
CORELINK_EXPORT void TableCreate(
    const QString &tableName, const QString &createSql, const QString &databaseName);

// What a copy into a dataset did. Rows a key violation or a problem kept out are
// listed, never dropped silently.
struct CORELINK_EXPORT CopyReport
{
    int moved = 0;
    QList<platform::BatchMove::Rejected> keyViolations;
    QList<platform::BatchMove::Rejected> problems;
    QStringList columns; // of the rejected rows' values

    bool complete() const { return keyViolations.isEmpty() && problems.isEmpty(); }
};

// Runs the statement (on the named database, gDefaultDatabaseName when empty)
// with the two values as its first and second parameters, and appends its rows
// to the destination: a table by batch move, any other dataset by QryInsert.
// A year-first date value is bound as a date.
CORELINK_EXPORT CopyReport CalListDataSetSQLEx(platform::DataSet &destination, const QString &sql,
    const QString &first, const QString &second, const QString &databaseName);
// The same, always copying with QryInsert.
CORELINK_EXPORT CopyReport OldCalListDataSetSQL(platform::DataSet &destination, const QString &sql,
    const QString &first, const QString &second, const QString &databaseName);

// Cancels pending cached updates, then deletes every record, with the wait cursor when asked.
CORELINK_EXPORT void DeleteItems(platform::DataSet &dataSet, bool showWait);

// False, after telling the user "数据字段:'caption'必须有数据!" and focusing the
// control, when the field is null; true otherwise.
CORELINK_EXPORT bool NotNullCheck(const platform::Field &field, QWidget *control, const QString &caption);

// Points a database at a server name and database, with a login; the name
// resolves through the machine's aliases (platform::serverAliases) and the
// program home. Closes it first when open; does not open it.
CORELINK_EXPORT void setDatabaseTarget(platform::Database &database, const QString &serverName,
    const QString &databaseName, const QString &user, const QString &password);

} // namespace corelink
