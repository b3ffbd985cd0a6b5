#pragma once

#include "platform/db/database.h"
#include "platform/exception.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>

namespace platform {
class Query;
}

// The register's exported SQL and string helpers. Database names are the data
// module's session names ("DbServer", "DBLocal"), matched without regard to case.

namespace posdata {

// An id could not be allocated.
class EIdAllocation : public platform::Exception
{
public:
    using Exception::Exception;
    ~EIdAllocation() override;
};

// Every row a statement selects, read whole; raises the database's error.
QList<QSqlRecord> readAllRows(platform::Database &db, const QString &sql, const platform::BoundValues &params = {});

// "m/d/yyyy" and "m/d/yyyy hh:nn:ss", as the old statements wrote dates.
QString DateToSQLStr(const QDateTime &value);
QString DateTimeToSQLStr(const QDateTime &value);

// Brings a top-level window of exactly that title forward when reuse is asked
// and one exists; otherwise opens the file with the desktop's handler.
void ShowHelpFile(const QString &fileName, const QString &windowTitle, bool reuse);

// Replaces every occurrence of oldText by newText, left to right, without
// overlap, case-sensitively. Each piece up to an occurrence is trimmed first;
// a piece that had blanks before it keeps one, so no two words run together.
void UpdateString(QString &text, const QString &oldText, const QString &newText);

QString RightInsStr(const QString &text, int count, const QString &pad);
QString LeftInsStr(const QString &text, int count, const QString &pad);
// Pads to length (at the end, or with left at the place of pad's length), then cuts to length.
QString SetLengthStr(const QString &text, int length, const QString &pad, bool left);

// EmployeeID of an employed salesperson with that code; -8888 when none or on failure.
int GetEmployeeIDByEmpCode(const QString &empCode);
// EmpCode of an employed salesperson; empty when none or on failure.
QString GetEmpCodeByEmployeeID(int employeeId);

// Runs a statement that returns no rows; false on any error.
bool ExecuteSQLQuery(platform::Query &query, const QString &statement);
bool ExecuteSQL(const QString &statement, const QString &databaseName);
// The same with bound values, for statements that carry outside input.
bool ExecuteSQL(const QString &statement, const platform::BoundValues &params, const QString &databaseName);

// The next id of a table, for a statement "select max(<id column>) from <table>":
// taken from the table's counter in KeyValues (FetchKeyValue), which is first
// raised to the largest id present, so two registers never get the same id and
// ids already written are never given again. Raises EIdAllocation on failure.
int GetMaxIDSQL(const QString &statement, const QString &databaseName);

} // namespace posdata
