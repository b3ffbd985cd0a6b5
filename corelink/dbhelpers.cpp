#include "corelink/dbhelpers.h"
#include "corelink/waitcursor.h"

#include "corelink/globals.h"
#include "corelink/interfaceregistry.h"
#include "corelink/paramname.h"
#include "corelink/storedmoney.h"
#include "corelink/texthelpers.h"
#include "corelink/tsparams.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "platform/db/storedproc.h"
#include "platform/db/table.h"
#include "platform/settings/paths.h"
#include "platform/settings/serveraliases.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSqlQuery>
#include <QWidget>

namespace corelink {

using namespace platform;

Q_LOGGING_CATEGORY(lcDbHelpers, "corelink.dbhelpers")

const QString kStartupDB = QStringLiteral("StartupDB");

// Defined here rather than inline so that the class's virtual table and type information live in
// this library, which lets a handler in another module match the exception.
ETempTableError::~ETempTableError() = default;

namespace {

// The default name is read at each call, so a change to gDefaultDatabaseName applies from the next
// statement on.
QString orDefaultDatabase(const QString &name)
{
    return name.isEmpty() ? gDefaultDatabaseName : name;
}

// The old year-first date texts reach the database as dates, never as
// month-first texts the engines would compare as plain text.
std::optional<QDate> yearFirstDate(const QString &value)
{
    // Text that ConvertDateString hands back unchanged is not taken for a date and stays text.
    if (ConvertDateString(value) == value)
        return std::nullopt;
    const QString normal = QString(value).replace(QLatin1Char('/'), QLatin1Char('-'));
    // Single-digit months and days are accepted: "2024/3/5" becomes "2024-3-5" and then 5 March
    // 2024. An impossible day such as "2024/2/30" gives no date, so the caller binds the original
    // text.
    const QDate date = QDate::fromString(normal, QStringLiteral("yyyy-M-d"));
    return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
}

// The first and second parameters by position, each only when its value is not empty.
void bindPositional(Query &query, const QString &first, const QString &second, bool datesAsDates)
{
    TParams &params = query.Params();
    const QString values[] = { first, second };
    for (int i = 0; i < 2; ++i) {
        // An empty value leaves its parameter untouched but keeps its position: with only the
        // second value given, it still goes to index 1. Empty text can therefore not be bound
        // through this function.
        if (values[i].isEmpty())
            continue;
        // Checked only for a value that is to be bound, so a statement without parameters is fine
        // as long as both values are empty.
        if (params.Count() <= i)
            throw EDatabaseError(QStringLiteral("The statement has no parameter %1 for the value '%2'")
                                     .arg(i + 1)
                                     .arg(values[i]));
        TParam &p = params.Items(i);
        const std::optional<QDate> date = datesAsDates ? yearFirstDate(values[i]) : std::nullopt;
        if (date)
            p.setAsDate(*date);
        else
            p.setAsString(values[i]);
    }
}

void fetchSystemTimeSqlite(Database &db, TParams &params)
{
    // A select without a from clause gives exactly one row. The text is local time with
    // milliseconds, and FetchSystemTime reads it back through AsDateTime.
    QSqlQuery q = db.run(QStringLiteral("select strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime')"));
    q.next();
    params.ParamByName(QStringLiteral("@SYSTEMTIME")).setValue(q.value(0));
}

// The first request for a table inserts its row with 1 and returns 1; each later one adds 1 and
// returns the new value. The conflict clause needs a unique index on KeyValues.TableName.
void fetchKeyValueSqlite(Database &db, TParams &params)
{
    const QString table = params.ParamByName(QStringLiteral("@TableName")).AsString();
    // One statement, so two callers can never read the same value.
    QSqlQuery q = db.run(QStringLiteral("insert into KeyValues (TableName, KeyValue) values (upper(:t), 1) "
                                        "on conflict (TableName) do update set KeyValue = KeyValue + 1 "
                                        "returning KeyValue"),
        { { QStringLiteral("t"), table } });
    if (!q.next())
        throw EDatabaseError(QStringLiteral("FetchKeyValue gave no value for '%1'").arg(table));
    // Read the value before finish(), which discards the row. Finishing matters because SQLite
    // keeps the insert's implicit transaction open until the statement is reset.
    const QVariant value = q.value(0);
    q.finish();
    params.ParamByName(QStringLiteral("@R_KeyValue")).setValue(value);
}

QVariant criterionTruncateCurrency(const QVariantList &args)
{
    // Null and text that is not a number both come out as NULL instead of an error, so one bad
    // value does not stop the whole query.
    if (args.isEmpty() || args.first().isNull())
        return QVariant();
    bool ok = false;
    const double value = args.first().toDouble(&ok);
    // A value money cannot hold has no amount, like NULL in the server's function.
    const std::optional<Currency> money = ok ? storedMoney(value) : std::nullopt;
    if (!money)
        return QVariant();
    return TruncateCurrency(*money).toDouble();
}

// The comma operator runs the registration during static initialisation and leaves true as the
// value; CreateStoredProc refers to the variable.
const bool g_registered = (RegisterCorelinkProcedures(), true);

} // namespace

void RegisterCorelinkProcedures()
{
    // These names carry no "dbo.", while FetchSystemTime and GeTUpgKeyValue ask for them with it.
    // The parameter names the two functions look up must stay the same as those the callers
    // create.
    StoredProc::registerProcedure(QStringLiteral("FetchSystemTime"), &fetchSystemTimeSqlite, Engine::SQLite);
    StoredProc::registerProcedure(QStringLiteral("FetchKeyValue"), &fetchKeyValueSqlite, Engine::SQLite);
    Database::registerFunction(QStringLiteral("CriterionTruncateCurrency"), 1, &criterionTruncateCurrency);
}

void CreateStoredProc(const QString &procedureName, TParams &params)
{
    (void)g_registered;
    StoredProc proc;
    proc.setDatabaseName(kStartupDB);
    proc.setStoredProcName(procedureName);
    // The parameters go in before Prepare and the whole list comes back only after ExecProc
    // returns. If either call throws, the copy back is skipped and the caller gets no outputs.
    proc.Params() = params;
    proc.Prepare();
    proc.ExecProc();
    params = proc.Params();
}

QDateTime FetchSystemTime()
{
    TParams params;
    params.CreateParam(ftInteger, QStringLiteral("Result"), ptResult);
    params.CreateParam(ftDateTime, QStringLiteral("@SYSTEMTIME"), ptOutput);
    CreateStoredProc(QStringLiteral("dbo.FetchSystemTime"), params);
    return params.ParamByName(QStringLiteral("@SYSTEMTIME")).AsDateTime();
}

// Every successful call uses up a key, so call it once per new record and keep the result; a key
// that is not used leaves a gap.
int GeTUpgKeyValue(const QString &tableName)
{
    TParams params;
    params.CreateParam(ftInteger, QStringLiteral("Result"), ptResult);
    params.CreateParam(ftString, QStringLiteral("@TableName"), ptInput).setAsString(upperAscii(tableName));
    params.CreateParam(ftInteger, QStringLiteral("@R_KeyValue"), ptOutput);
    CreateStoredProc(QStringLiteral("dbo.FetchKeyValue"), params);
    const TParam &key = params.ParamByName(QStringLiteral("@R_KeyValue"));
    // A null output raises an error here, so that it can't be read as an ordinary number and used
    // as a key.
    if (key.IsNull())
        throw EDatabaseError(QStringLiteral("FetchKeyValue gave no value for '%1'").arg(tableName));
    return key.AsInteger();
}

Database *FindStartupDB()
{
    TSParams bag;
    GlobalCall(QStringLiteral("GETSTARTUPDB"), QString(), &bag);
    // A missing value and an object that is not a Database both end in the same exception. The
    // pointer is only passed on; this function takes no ownership.
    auto *db = variantToObject<Database>(bag.GetValue(QStringLiteral("STARTUPDB")));
    if (!db)
        throw Exception(QStringLiteral("无效的参数:STARTUPDB"));
    return db;
}

// Pass false for open when parameters still have to be set. If Open throws, the unique_ptr frees
// the query on the way out.
std::unique_ptr<Query> CreateQuery(const QString &sql, bool open)
{
    auto query = std::make_unique<Query>();
    query->setDatabaseName(gDefaultDatabaseName);
    query->setSQL(sql);
    if (open)
        query->Open();
    return query;
}

std::unique_ptr<Query> CreateAutoQuery(const QString &sql, bool open)
{
    auto query = std::make_unique<Query>();
    query->setDatabaseName(kStartupDB);
    query->setSQL(sql);
    if (open)
        query->Open();
    return query;
}

QVariant GetValuesOfSql(const QString &sql)
{
    const std::unique_ptr<Query> query = CreateAutoQuery(sql, true);
    // An invalid variant means no row at all. A row with one null column still returns a list,
    // with one null element, so callers can tell the two apart.
    if (query->IsEmpty())
        return QVariant();
    QVariantList values;
    for (int i = 0; i < query->FieldCount(); ++i)
        values << query->Fields(i)->AsVariant();
    return values;
}

void QryExecute(const QString &sql, const QString &first, const QString &second, const QString &databaseName)
{
    Query query;
    query.setDatabaseName(orDefaultDatabase(databaseName));
    query.setSQL(sql);
    // The SQL must be set first, because bindPositional only fills parameters that already exist.
    // Passing false keeps date-like values as text.
    bindPositional(query, first, second, false);
    query.ExecSQL();
}

// The query keeps the database name it already has, so the caller must set that beforehand. An
// earlier result is closed before the statement is replaced.
void QryCreate(
    Query &query, const QString &sql, const QString &first, const QString &second, const QString &unused)
{
    (void)unused;
    query.Close();
    query.SQL().clear();
    query.setSQL(sql);
    bindPositional(query, first, second, false);
    query.Open();
}

void QryInsert(DataSet &destination, DataSet &source)
{
    // The source must already be open and is left at its end; only the destination is opened on
    // demand.
    source.First();
    if (!destination.Active())
        destination.Open();
    while (!source.Eof()) {
        destination.Append();
        try {
            for (Field *from : source.fieldList()) {
                Field *to = destination.FindField(from->FieldName());
                // Fields that the destination lacks, or that are not stored data there, are
                // skipped and keep whatever Append gave them.
                if (!to || to->FieldKind() != fkData)
                    continue;
                // A null is cleared explicitly, so a value that Append may have preset does not
                // survive in its place.
                if (from->IsNull())
                    to->Clear();
                else
                    to->setAsVariant(from->AsVariant());
            }
            destination.Post();
        } catch (...) {
            // The half-filled record must not stay behind for the next post.
            if (destination.State() == dsInsert)
                destination.Cancel();
            // Rows posted before the failure stay in the destination; only the current one is
            // cancelled. A caller that needs all or nothing must wrap the copy in a transaction.
            throw;
        }
        source.Next();
    }
}

QString TempTablePath(const QString &tableName)
{
    if (asTempDirectory.isEmpty())
        throw ETempTableError(
            QStringLiteral("No temporary directory is set for the table '%1'").arg(tableName));
    const QString tempDir = QDir::cleanPath(QFileInfo(asTempDirectory).absoluteFilePath());
    QString name = tableName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name with a slash is taken as a path of its own, so a relative one such as "sub/a.db"
    // resolves against the working directory, not the temporary one. Cleaning removes ".." steps
    // before the folders are compared: with /tmp/ts as the directory, "/tmp/ts/../a.db" becomes
    // "/tmp/a.db" and is refused.
    const QString path = QDir::cleanPath(
        QFileInfo(name.contains(QLatin1Char('/')) ? name : tempDir + QLatin1Char('/') + name)
            .absoluteFilePath());
    const QFileInfo info(path);
    // Compare real folders, so a link inside the folder cannot lead out of it.
    const QString canonTemp
        = QFileInfo(tempDir).canonicalFilePath().isEmpty() ? tempDir : QFileInfo(tempDir).canonicalFilePath();
    const QString parent = QFileInfo(info.absolutePath()).canonicalFilePath().isEmpty()
        ? info.absolutePath()
        : QFileInfo(info.absolutePath()).canonicalFilePath();
    // The added slash makes the match stop at a folder boundary; without it "/tmp/ts2" would count
    // as lying inside "/tmp/ts".
    const bool inside = parent == canonTemp || parent.startsWith(canonTemp + QLatin1Char('/'));
    // The trimmed test catches a name made only of spaces, which would otherwise pass as a file
    // name.
    if (!inside || info.fileName().isEmpty() || name.trimmed().isEmpty())
        throw ETempTableError(
            QStringLiteral("The table '%1' is not inside the temporary directory").arg(tableName));
    return path;
}

bool DropTable(const QString &tableName)
{
    QString path;
    try {
        path = TempTablePath(tableName);
    } catch (const ETempTableError &e) {
        // A refused path is logged and reported as false here, so callers that need the reason
        // must call TempTablePath themselves, as TableCreate does.
        qCWarning(lcDbHelpers).noquote() << e.message();
        return false;
    }
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone, yet that link still
    // occupies the name. Removing a link deletes the link, not its target.
    if (!info.exists() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

void TableCreate(const QString &tableName, const QString &createSql, const QString &databaseName)
{
    // Called only for its exception: DropTable would turn a path outside the directory into false,
    // and the user would read that the file could not be deleted.
    TempTablePath(tableName);
    if (!DropTable(tableName))
        throw ETempTableError(QStringLiteral("The table '%1' could not be deleted").arg(tableName));
    QryExecute(createSql, QString(), QString(), databaseName);
}

namespace {

CopyReport copyRows(DataSet &destination, const QString &sql, const QString &first, const QString &second,
    const QString &databaseName, bool batchIntoTables)
{
    Query query;
    query.setDatabaseName(orDefaultDatabase(databaseName));
    query.setSQL(sql);
    bindPositional(query, first, second, true);
    query.Open();

    CopyReport report;
    // A destination that is not a Table gives null here and falls back to record-by-record
    // copying, even when a batch was asked for.
    auto *table = batchIntoTables ? dynamic_cast<Table *>(&destination) : nullptr;
    if (!table) {
        QryInsert(destination, query);
        // Reached only if every row was posted, since QryInsert throws at the first failure; the
        // rejection lists therefore stay empty on this path.
        report.moved = query.RecordCount();
        return report;
    }
    BatchMove move;
    move.Source = &query;
    move.Destination = table;
    move.Mode = batAppend;
    // With both switches off, a bad row does not stop the move; it is collected and reported
    // below.
    move.AbortOnKeyViol = false;
    move.AbortOnProblem = false;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const QString name = query.Fields(i)->FieldName();
        move.Mappings << name + QLatin1Char('=') + name;
    }
    table->Close();
    table->Open();
    move.Execute();
    report.moved = move.MovedCount();
    report.keyViolations = move.keyViolations();
    report.problems = move.problems();
    report.columns = move.destinationColumns();
    // Rejected rows are logged and returned but raise nothing, so the caller has to test
    // complete() to notice them.
    if (!report.complete())
        qCWarning(lcDbHelpers).noquote()
            << QStringLiteral("%1 rows kept out of %2 (%3 key violations, %4 problems)")
                   .arg(report.keyViolations.size() + report.problems.size())
                   .arg(table->TableName())
                   .arg(report.keyViolations.size())
                   .arg(report.problems.size());
    return report;
}

} // namespace

CopyReport CalListDataSetSQLEx(DataSet &destination, const QString &sql, const QString &first,
    const QString &second, const QString &databaseName)
{
    return copyRows(destination, sql, first, second, databaseName, true);
}

// Unlike the batch path, a row that can't be posted throws and ends the copy, leaving the earlier
// rows in place.
CopyReport OldCalListDataSetSQL(DataSet &destination, const QString &sql, const QString &first,
    const QString &second, const QString &databaseName)
{
    return copyRows(destination, sql, first, second, databaseName, false);
}

void DeleteItems(DataSet &dataSet, bool showWait)
{
    // A program without a QGuiApplication has no cursor to override. The flag is fixed once so
    // that every set is matched by one restore, as override cursors stack.
    const bool cursor = showWait && qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (cursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Unsaved edits are dropped first, so the loop deletes the records as they stand without them.
    if (dataSet.CachedUpdates() && dataSet.UpdatesPending())
        dataSet.CancelUpdates();
    dataSet.DisableControls();
    try {
        dataSet.First();
        while (!dataSet.IsEmpty()) {
            const int before = dataSet.RecordCount();
            if (cursor)
                WinkWaitCursor();
            dataSet.Delete();
            // Each Delete must lower the count, for instance from 3 to 2. Without this check a
            // record that silently stays would keep the loop running forever.
            if (dataSet.RecordCount() >= before)
                throw EDatabaseError(QStringLiteral("A record of %1 could not be deleted").arg(dataSet.Name));
        }
    } catch (...) {
        // The same clean-up as on the normal path; skipping it would leave the bound controls
        // disabled and the wait cursor showing.
        dataSet.EnableControls();
        if (cursor)
            QGuiApplication::restoreOverrideCursor();
        throw;
    }
    dataSet.EnableControls();
    if (cursor)
        QGuiApplication::restoreOverrideCursor();
}

bool NotNullCheck(const Field &field, QWidget *control, const QString &caption)
{
    if (!field.IsNull())
        return true;
    MessageBox(QStringLiteral("数据字段:'") + caption + QStringLiteral("'必须有数据!"),
        QStringLiteral("保存数据失败"), MB_OK | MB_ICONINFORMATION);
    // Focus moves after the box has returned, and the control may be null when there is nothing to
    // focus.
    if (control)
        control->setFocus();
    return false;
}

void setDatabaseTarget(platform::Database &database, const QString &serverName, const QString &databaseName,
    const QString &user, const QString &password)
{
    // Connection parameters are used when connecting, so an open connection is ended before they
    // change; the caller must open the database again.
    if (database.Connected())
        database.Close();
    database.setServers(platform::serverAliases());
    database.setHome(platform::programHome());
    auto &params = database.Params();
    params.setValue(QStringLiteral("SERVER NAME"), serverName);
    params.setValue(QStringLiteral("DATABASE NAME"), databaseName);
    params.setValue(QStringLiteral("USER NAME"), user);
    params.setValue(QStringLiteral("PASSWORD"), password);
}

} // namespace corelink
