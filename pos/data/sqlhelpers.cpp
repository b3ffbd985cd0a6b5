/*
 * Runs small SQL statements and formats text for the register. The helpers differ in how they
 * fail: readAllRows and GetMaxIDSQL raise, while the ExecuteSQL functions and the employee
 * look-ups swallow the exception and return false, -8888 or an empty text, so their callers cannot
 * tell a missing row from a lost connection. In GetMaxIDSQL the order matters: check the
 * statement, raise the counter, then fetch from it.
 */
#include "pos/data/sqlhelpers.h"

#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "platform/db/query.h"
#include "platform/db/storedproc.h"
#include "platform/text/datetimeformat.h"

#include <QApplication>
#include <QDesktopServices>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QWidget>

namespace posdata {

EIdAllocation::~EIdAllocation() = default;

namespace {

bool isBlankOrControl(QChar c)
{
    // Control characters such as NUL count as blanks too, which isSpace alone would not catch.
    return c.isSpace() || c.category() == QChar::Other_Control;
}

QString trimBlanks(const QString &s)
{
    int start = 0;
    int end = s.size();
    while (start < end && isBlankOrControl(s.at(start)))
        ++start;
    while (end > start && isBlankOrControl(s.at(end - 1)))
        --end;
    return s.mid(start, end - start);
}

// Salesperson look-ups read the server while on line in the network edition.
QString employeeDatabase()
{
    // The stand-alone edition gets the server alias whatever bOnline says; only the network
    // edition falls back to the local one.
    return corelink::IsNetWork() && !bOnline ? dbLocalAlias() : dbServerAlias();
}

platform::Database &databaseNamed(const QString &name)
{
    platform::Database *db = platform::Database::find(name);
    if (!db)
        throw EIdAllocation(QStringLiteral("数据库 %1 不存在").arg(name));
    return *db;
}

} // namespace

QList<QSqlRecord> readAllRows(platform::Database &db, const QString &sql, const platform::BoundValues &params)
{
    QList<QSqlRecord> rows;
    QSqlQuery q = db.run(sql, params);
    while (q.next())
        rows << q.record();
    // next() returns false both at the end and on a failed fetch; without this check a broken read
    // would pass for a short result.
    if (q.lastError().isValid())
        throw platform::EDBEngineError::fromSqlError(db.engine(), q.lastError(), sql);
    return rows;
}

QString DateToSQLStr(const QDateTime &value)
{
    return platform::FormatDateTime(QStringLiteral("m'/'d'/'yyyy"), value);
}

QString DateTimeToSQLStr(const QDateTime &value)
{
    return platform::FormatDateTime(QStringLiteral("m'/'d'/'yyyy' 'hh':'nn':'ss"), value);
}

void ShowHelpFile(const QString &fileName, const QString &windowTitle, bool reuse)
{
    if (reuse) {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isWindow() && w->windowTitle() == windowTitle) {
                w->showNormal();
                w->raise();
                w->activateWindow();
                return;
            }
        }
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void UpdateString(QString &text, const QString &oldText, const QString &newText)
{
    // An empty search text matches at every position without moving forward, so the loop below
    // would never end.
    if (oldText.isEmpty())
        return;
    QString result;
    int from = 0;
    bool first = true;
    // The search runs over the original text and resumes after each match, so a newText that
    // contains oldText is not replaced again. With "+" replaced by "-", "  a+  b+c" gives the
    // pieces "  a+" and "  b+", which become "a-" and " b-", and the result is "a- b-c".
    for (int at = text.indexOf(oldText, from, Qt::CaseSensitive); at >= 0;
         at = text.indexOf(oldText, from, Qt::CaseSensitive)) {
        const QString piece = text.mid(from, at + oldText.size() - from);
        QString trimmed = trimBlanks(piece);
        trimmed.chop(qMin(oldText.size(), trimmed.size()));
        // A blank that separated this piece from the one before stays one blank.
        if (!first && !piece.isEmpty() && isBlankOrControl(piece.at(0)))
            result += QLatin1Char(' ');
        result += trimmed + newText;
        from = at + oldText.size();
        first = false;
    }
    // The tail after the last match is copied untrimmed; with no match at all, that is the whole
    // text unchanged.
    result += text.mid(from);
    text = result;
}

// The count is in copies of pad, not characters: 2 with "ab" adds four.
QString RightInsStr(const QString &text, int count, const QString &pad)
{
    return count < 1 ? text : text + pad.repeated(count);
}

QString LeftInsStr(const QString &text, int count, const QString &pad)
{
    return count < 1 ? text : pad.repeated(count) + text;
}

QString SetLengthStr(const QString &text, int length, const QString &pad, bool left)
{
    QString s = text;
    // An empty pad would never lengthen the text, so padding is skipped and only the cut applies.
    if (!pad.isEmpty()) {
        while (s.size() < length) {
            // With left, each pad goes in at index pad.size() - 1, which is the front only for a
            // single character: "7" to length 3 with "0" gives "007", but to length 4 with "ab" it
            // grows to "7ab", then "7abab", and is cut to "7aba".
            if (left)
                s.insert(qMin<qsizetype>(pad.size() - 1, s.size()), pad);
            else
                s += pad;
        }
    }
    // QString::left returns the whole string for a negative count, so a negative length is raised
    // to 0 and gives an empty text.
    return s.left(qMax(length, 0));
}

int GetEmployeeIDByEmpCode(const QString &empCode)
{
    try {
        platform::Query query;
        query.setDatabaseName(employeeDatabase());
        query.setSQL(QStringLiteral("select EmployeeID from Employee where EmpCode=:EmpCode and upper(sign)='T'"));
        query.ParamByName(QStringLiteral("EmpCode")).setAsString(empCode);
        query.Open();
        if (query.IsEmpty() || query.Fields(0)->IsNull())
            return -8888;
        return query.Fields(0)->AsInteger();
    } catch (const std::exception &) {
        return -8888;
    }
}

QString GetEmpCodeByEmployeeID(int employeeId)
{
    try {
        platform::Query query;
        query.setDatabaseName(employeeDatabase());
        query.setSQL(QStringLiteral(
            "select EmployeeID,EmpCode from Employee where upper(sign)='T' and EmployeeID=:EmployeeID"));
        query.ParamByName(QStringLiteral("EmployeeID")).setAsInteger(employeeId);
        query.Open();
        return query.IsEmpty() ? QString() : query.FieldByName(QStringLiteral("EmpCode"))->AsString();
    } catch (const std::exception &) {
        return QString();
    }
}

// The query is the caller's: its old result is closed before the statement is replaced, and it is
// closed again on both success and failure.
bool ExecuteSQLQuery(platform::Query &query, const QString &statement)
{
    try {
        query.Close();
        query.setSQL(statement);
        query.ExecSQL();
        query.Close();
        return true;
    } catch (const std::exception &) {
        query.Close();
        return false;
    }
}

bool ExecuteSQL(const QString &statement, const QString &databaseName)
{
    return ExecuteSQL(statement, {}, databaseName);
}

bool ExecuteSQL(const QString &statement, const platform::BoundValues &params, const QString &databaseName)
{
    try {
        platform::Database *db = platform::Database::find(databaseName);
        // An unknown session name counts as a plain failure here, whereas databaseNamed raises for
        // it.
        if (!db)
            return false;
        db->execSQL(statement, params);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

int GetMaxIDSQL(const QString &statement, const QString &databaseName)
{
    // Anchored at both ends, so a where clause or a second statement is refused. "select
    // max(BillID) from dbo.Bill;" captures BillID and Bill.
    static const QRegularExpression maxOf(
        QStringLiteral("^\\s*select\\s+max\\s*\\(\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)\\s+from\\s+(?:dbo\\.)?"
                       "([A-Za-z_][A-Za-z0-9_]*)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = maxOf.match(statement);
    if (!m.hasMatch())
        throw EIdAllocation(QStringLiteral("不能分配编号: %1").arg(statement));
    // The table name is also the key in KeyValues; in upper case, every spelling of it shares one
    // counter.
    const QString table = m.captured(2).toUpper();
    try {
        platform::Database &db = databaseNamed(databaseName);
        if (db.matchTableName(table).isEmpty())
            throw EIdAllocation(QStringLiteral("不能分配编号: 表 %1 不存在").arg(table));
        // The table and column were checked as plain identifiers above.
        QSqlQuery q = db.run(QStringLiteral("select max(%1) from %2").arg(m.captured(1), table));
        // max() over an empty table yields one NULL row, read as 0. The counter is then created at
        // 0 or left as it is. With 57 as the largest id, a counter at 40 becomes 57 and one at 60
        // stays 60.
        const qlonglong largest = q.next() && !q.value(0).isNull() ? q.value(0).toLongLong() : 0;
        q.finish();
        // Raise the counter to the largest id present; it never goes down.
        db.execSQL(QStringLiteral("INSERT INTO KeyValues (TableName, KeyValue) VALUES (:t, :v) "
                                  "ON CONFLICT (TableName) DO UPDATE SET KeyValue = CASE "
                                  "WHEN KeyValues.KeyValue < excluded.KeyValue THEN excluded.KeyValue "
                                  "ELSE KeyValues.KeyValue END"),
                   {{QStringLiteral("t"), table}, {QStringLiteral("v"), largest}});
        // Fetched only after the raise, and on the same database, so the counter already covers
        // ids that were written without it.
        platform::StoredProc proc(&db);
        proc.setStoredProcName(QStringLiteral("dbo.FetchKeyValue"));
        proc.Params().CreateParam(platform::ftString, QStringLiteral("@TableName"), platform::ptInput).setAsString(table);
        proc.Params().CreateParam(platform::ftInteger, QStringLiteral("@R_KeyValue"), platform::ptOutput);
        proc.ExecProc();
        const platform::TParam &out = proc.ParamByName(QStringLiteral("@R_KeyValue"));
        if (out.IsNull() || out.AsInteger() <= 0)
            throw EIdAllocation(QStringLiteral("不能分配编号: %1").arg(table));
        return out.AsInteger();
    } catch (const EIdAllocation &) {
        // Passed on as it is and caught before the base class; the handler below would otherwise
        // wrap its message in the same prefix again.
        throw;
    } catch (const platform::Exception &e) {
        throw EIdAllocation(QStringLiteral("不能分配编号: %1").arg(e.message()));
    }
}

} // namespace posdata
