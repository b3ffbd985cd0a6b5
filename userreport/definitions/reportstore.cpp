/*
 * Reads and writes the report rows of MAKEREPORTSQL. Schemes are stored as blobs, converted by
 * LoadSchemeBlob() and SaveSchemeBlob(), and a new or changed name has to pass checkName(). A
 * first save() and importReport() both end in insertRow(), which takes the name as a callback so
 * that it is checked inside the inserting transaction. Import tests the blob, the catalogue and
 * the definition before it writes. Refusals are thrown as EReportRefused or, for a file's content,
 * as EKvrFormat.
 */
#include "userreport/definitions/reportstore.h"

#include "platform/db/database.h"
#include "platform/db/engineerror.h"
#include "platform/text/gbk.h"
#include "platform/text/wallclock.h"
#include "userreport/definitions/schemeblob.h"
#include "userreport/definitions/storedtext.h"
#include "userreport/wizard/definitioncheck.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace userreport {

using platform::BoundValues;

namespace {

// Stored dates come back as date-times (PostgreSQL) or as text (SQLite).
QDateTime storedDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return platform::wallClock(value.toDate());
    const QString text = value.toString();
    // A format must match the whole text: "2024-03-05" fails the first two and becomes midnight of
    // that day under the third. Text that fits none gives an invalid date-time, just as NULL does.
    for (const char *format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(text, QString::fromLatin1(format));
        if (dt.isValid())
            return dt;
    }
    return {};
}

// No value becomes a NULL that still carries its type, so the column holds NULL and not an empty
// value.
QVariant nullableBytes(const std::optional<QByteArray> &bytes)
{
    return bytes ? QVariant(*bytes) : QVariant(QMetaType(QMetaType::QByteArray));
}

QVariant nullableText(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant(QMetaType(QMetaType::QString));
}

// Rolls back an open transaction when the work inside it fails.
class Transaction
{
public:
    explicit Transaction(platform::Database &db) : m_db(db) { m_db.StartTransaction(); }
    ~Transaction()
    {
        if (!m_done && m_db.InTransaction()) {
            // An exception leaving a destructor during unwinding would end the program. A failed
            // rollback is therefore swallowed, and the caller sees the error that started it.
            try {
                m_db.Rollback();
            } catch (...) {
            }
        }
    }
    void commit()
    {
        m_db.Commit();
        // Set only once Commit() has returned; if that throws, the destructor still tries to roll
        // back.
        m_done = true;
    }

private:
    platform::Database &m_db;
    bool m_done = false;
};

} // namespace

ReportStore::ReportStore(platform::Database &db) : m_db(db) {}

QList<ReportRow> ReportStore::list() const
{
    QList<ReportRow> rows;
    QSqlQuery q = m_db.run(QStringLiteral("select Query_Id, Query_Name, Owner, Create_Date from MAKEREPORTSQL order by Query_Id"));
    while (q.next())
        rows.append({ q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), storedDateTime(q.value(3)) });
    return rows;
}

bool ReportStore::exists(int id) const
{
    QSqlQuery q = m_db.run(QStringLiteral("select count(*) from MAKEREPORTSQL where Query_Id = :id"), { { QStringLiteral("id"), id } });
    return q.next() && q.value(0).toInt() > 0;
}

// The tests run from cheap to costly, and the table is asked last. The row with id `except` does
// not count as a duplicate.
NameCheck ReportStore::checkName(const QString &name, int except) const
{
    const QString trimmed = name.trimmed();
    // The reserved name counts as empty: save() takes it for a report not yet saved, so a stored
    // row by that name would be inserted again and never updated.
    if (trimmed.isEmpty() || trimmed == UnnamedReport)
        return NameCheck::Empty;
    if (!unstorableCharacter(trimmed).isEmpty())
        return NameCheck::Unstorable;
    // The limit is in GBK bytes, not characters. By the 80 bytes the message gives, 40 Chinese
    // characters just fit, while 41 make 82 and are refused.
    if (platform::toGbk(trimmed).size() > QueryNameBytes)
        return NameCheck::TooLong;
    QSqlQuery q = m_db.run(QStringLiteral("select count(*) from MAKEREPORTSQL where Query_Name = :name and Query_Id <> :id"),
        { { QStringLiteral("name"), trimmed }, { QStringLiteral("id"), except } });
    return q.next() && q.value(0).toInt() > 0 ? NameCheck::Taken : NameCheck::Ok;
}

QString ReportStore::nameCheckText(NameCheck check, const QString &name)
{
    switch (check) {
    case NameCheck::Ok:
        return {};
    case NameCheck::Empty:
        return QStringLiteral("请输入新报表名称!");
    case NameCheck::TooLong:
        return QStringLiteral("报表名称太长，最多80个字节(40个汉字)!");
    case NameCheck::Taken:
        return QStringLiteral("报表名称已存在!");
    case NameCheck::Unstorable:
        return unstorableText(QStringLiteral("报表名称"), unstorableCharacter(name.trimmed()));
    }
    return {};
}

ReportStore::Load ReportStore::load(int id, TRepQuery &query) const
{
    QSqlQuery q = m_db.run(QStringLiteral("select Query_Name, Owner, Create_Date, PrintStyleData from MAKEREPORTSQL where Query_Id = :id"),
        { { QStringLiteral("id"), id } });
    if (!q.next())
        return Load::NoRow;
    // Filled on the side and moved over only when complete, so the caller's query is unchanged
    // after NoRow or Damaged.
    TRepQuery loaded;
    loaded.Name = q.value(0).toString();
    loaded.Owner = q.value(1).toString();
    loaded.CreateDate = platform::wallClockToDays(storedDateTime(q.value(2)));
    if (LoadSchemeBlob(q.value(3).toByteArray(), loaded) != SchemeRead::Loaded)
        return Load::Damaged;
    query = std::move(loaded);
    return Load::Loaded;
}

// Returns the id of the new row. An empty table, or one whose highest id is below FirstQueryId,
// gives FirstQueryId; otherwise it is the highest id plus one. The name is a callback because it
// is worked out afresh at each attempt.
int ReportStore::insertRow(const std::function<QString()> &name, const QString &owner, const QDate &today,
    const QByteArray &scheme, const std::optional<QString> &layout, const std::optional<QByteArray> &workbook)
{
    // The id is computed inside the insert; a concurrent insert that took the
    // same one makes this one fail on the key, and it is simply tried again.
    const QString sql = QStringLiteral(
        "insert into MAKEREPORTSQL (Query_Id, Query_Name, Create_Date, Owner, PrintStyleData, ReportFile, PrintStyleFormat) "
        "values ((select case when coalesce(max(Query_Id), 0) < %1 then %1 else max(Query_Id) + 1 end from MAKEREPORTSQL), "
        ":name, :created, :owner, :data, :file, :format) returning Query_Id").arg(FirstQueryId);
    // At most five attempts, and only a key violation or a deadlock leads to another. The
    // transaction object dies before the handler runs, so the failed attempt is rolled back and
    // the next one starts clean.
    for (int attempt = 1;; ++attempt) {
        try {
            Transaction tx(m_db);
            // The name is checked in the transaction that inserts it; on PostgreSQL
            // inserts of reports wait for each other, so two never take one name.
            if (m_db.engine() == platform::Engine::PostgreSQL)
                m_db.run(QStringLiteral("select pg_advisory_xact_lock(hashtext('MAKEREPORTSQL'))"), {});
            // name() is called only now, with the lock already held on PostgreSQL; the lock lasts
            // until the transaction ends. An exception from it leaves the table unchanged.
            const BoundValues values { { QStringLiteral("name"), name() }, { QStringLiteral("created"), platform::wallClock(today) },
                { QStringLiteral("owner"), owner }, { QStringLiteral("data"), scheme },
                { QStringLiteral("file"), nullableBytes(workbook) }, { QStringLiteral("format"), nullableText(layout) } };
            QSqlQuery q = m_db.run(sql, values);
            if (!q.next())
                throw platform::Exception(QStringLiteral("新报表没有得到编号"));
            const int id = q.value(0).toInt();
            // The result of the returning clause is still open. It is closed before the commit,
            // which SQLite refuses while a writing statement is unfinished.
            q.finish();
            tx.commit();
            return id;
        } catch (const platform::EDBEngineError &e) {
            if (attempt >= 5 || (e.errorCode() != platform::DBIERR_KEYVIOL && e.errorCode() != platform::DBIERR_DEADLOCK))
                throw;
        }
    }
}

int ReportStore::save(TRepQuery &query, int id, const QString &newName, const QString &owner, const QDate &today)
{
    // The name, not the id, decides between insert and update. For a new report the id passed in
    // is replaced by the one it gets; for a saved one newName is ignored.
    const bool isNew = query.Name == UnnamedReport;
    const QString name = isNew ? newName.trimmed() : query.Name;
    // Used twice for a new report: first to refuse a bad name before the scheme is encoded, then
    // inside the insert, since the name may have been taken in between.
    const auto checked = [&] {
        const NameCheck check = checkName(name);
        if (check != NameCheck::Ok)
            throw EReportRefused(nameCheckText(check, name));
        return name;
    };
    if (isNew)
        checked();
    const QByteArray blob = SaveSchemeBlob(query);
    if (isNew) {
        id = insertRow(checked, owner, today, blob, std::nullopt, std::nullopt);
    } else {
        // ReportFile and PrintStyleFormat are not in the update, so saving a changed scheme keeps
        // the print layout.
        const int rows = m_db.execSQL(QStringLiteral("update MAKEREPORTSQL set Query_Name = :name, Create_Date = :created, "
                                                     "Owner = :owner, PrintStyleData = :data where Query_Id = :id"),
            { { QStringLiteral("name"), name }, { QStringLiteral("created"), platform::wallClock(today) },
                { QStringLiteral("owner"), owner }, { QStringLiteral("data"), blob }, { QStringLiteral("id"), id } });
        // No row matched: the report was deleted after it was loaded. Without this the user would
        // believe it saved.
        if (rows != 1)
            throw EReportRefused(QStringLiteral("报表已被其他用户删除，不能保存!"));
    }
    // The caller's query changes only after the write went through. Its name is then no longer the
    // reserved one, so the next save() with the returned id updates this row.
    query.Name = name;
    query.Owner = owner;
    query.CreateDate = platform::wallClockToDays(platform::wallClock(today));
    return id;
}

void ReportStore::remove(int id)
{
    // The row count is not looked at, so a report that is already gone counts as removed.
    m_db.execSQL(QStringLiteral("delete from MAKEREPORTSQL where Query_Id = :id"), { { QStringLiteral("id"), id } });
}

void ReportStore::rename(int id, const QString &newName)
{
    // The report's own row is left out of the duplicate test, so its present name is accepted
    // again.
    const NameCheck check = checkName(newName, id);
    if (check != NameCheck::Ok)
        throw EReportRefused(nameCheckText(check, newName));
    m_db.execSQL(QStringLiteral("update MAKEREPORTSQL set Query_Name = :name where Query_Id = :id"),
        { { QStringLiteral("name"), newName.trimmed() }, { QStringLiteral("id"), id } });
}

KvrReport ReportStore::exportReport(int id) const
{
    QSqlQuery q = m_db.run(QStringLiteral("select Query_Name, PrintStyleData, PrintStyleFormat, ReportFile from MAKEREPORTSQL where Query_Id = :id"),
        { { QStringLiteral("id"), id } });
    if (!q.next())
        throw EReportRefused(QStringLiteral("报表不存在!"));
    KvrReport r;
    r.name = q.value(0).toString();
    // Copied as stored, without decoding; a damaged scheme is noticed only when the file is
    // imported.
    r.scheme = q.value(1).toByteArray();
    r.layout = q.value(2).toString();
    // NULL and empty both become no workbook, the same as ReadKvr() gives for length 0.
    if (!q.value(3).isNull() && !q.value(3).toByteArray().isEmpty())
        r.workbook = q.value(3).toByteArray();
    return r;
}

qsizetype ReportStore::workbookBytes(int id) const
{
    // Asks for the length only, so the image itself is not fetched. A missing row and a NULL
    // column both give 0.
    QSqlQuery q = m_db.run(QStringLiteral("select length(ReportFile) from MAKEREPORTSQL where Query_Id = :id"),
        { { QStringLiteral("id"), id } });
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Returns a text for the first thing this book lacks, ready to be put into the import message, or
// an empty one when all is there. Views are tested first, then output fields, then sort keys.
QString ReportStore::missingFromCatalogue(const TRepQuery &query) const
{
    auto count = [this](const QString &sql, const BoundValues &values) {
        QSqlQuery q = m_db.run(sql, values);
        return q.next() ? q.value(0).toInt() : 0;
    };
    auto viewOf = [&query](const QString &alias) -> const TRepView * {
        for (int i = 0; i < query.Views.count(); ++i)
            if (query.Views[i]->Alias == alias)
                return query.Views[i];
        return nullptr;
    };
    for (int i = 0; i < query.Views.count(); ++i)
        if (count(QStringLiteral("select count(*) from MAKEREPORTDATAVIEW where View_Id = :id"),
                { { QStringLiteral("id"), query.Views[i]->View_Id } }) == 0)
            return QStringLiteral("数据视图 %1").arg(query.Views[i]->View_Id);
    // A field names its view by alias, while the catalogue goes by View_Id, so the alias is first
    // resolved through the query's views. An alias that no view has is reported as a missing view;
    // fields under UserFieldAlias are not looked up.
    auto missingColumn = [&](const QString &alias, const QString &ename) -> QString {
        if (alias == UserFieldAlias)
            return {};
        const TRepView *view = viewOf(alias);
        if (!view)
            return QStringLiteral("数据视图 %1").arg(alias);
        if (count(QStringLiteral("select count(*) from MAKEREPORTSELECTFIELD where View_Id = :id and EName = :ename"),
                { { QStringLiteral("id"), view->View_Id }, { QStringLiteral("ename"), ename } }) > 0)
            return {};
        return QStringLiteral("数据视图 %1 的字段 %2").arg(view->View_Id, ename);
    };
    for (int i = 0; i < query.Fields.count(); ++i) {
        const QString missing = missingColumn(query.Fields[i]->View_Alias, query.Fields[i]->EName);
        if (!missing.isEmpty())
            return missing;
    }
    // A sort key sorts by the output field its CName names (the wizard leaves
    // EName empty); only a key naming none reads its EName as a view column.
    auto namesOutput = [&query](const QString &name) {
        for (int i = 0; i < query.Fields.count(); ++i)
            if (query.Fields[i]->OutputName == name)
                return true;
        return false;
    };
    for (int i = 0; i < query.OrderFields.count(); ++i) {
        const TRePurchaseOrderField &key = *query.OrderFields[i];
        if (namesOutput(key.CName))
            continue;
        const QString missing = missingColumn(key.View_Alias, key.EName);
        if (!missing.isEmpty())
            return missing;
    }
    return {};
}

QString ReportStore::uniqueName(const QString &name) const
{
    QString base = name.trimmed();
    if (base.isEmpty())
        base = QStringLiteral("导入的报表");
    // Tries the plain name first, then numbers from 2: if X and "X (2)" are taken, the result is
    // "X (3)".
    for (int n = 1;; ++n) {
        const QString suffix = n == 1 ? QString() : QStringLiteral(" (%1)").arg(n);
        QString candidate = base;
        // The base is shortened, never the suffix. With a limit of 80 bytes, 40 Chinese characters
        // plus " (2)" make 84, so two are cut and 38 remain: 76 + 4 = 80.
        while (!candidate.isEmpty() && platform::toGbk(candidate + suffix).size() > QueryNameBytes)
            candidate.chop(1);
        candidate += suffix;
        const NameCheck check = checkName(candidate);
        if (check == NameCheck::Ok)
            return candidate;
        // Only a taken name leads to the next number. An unstorable character would still be there
        // under any number, so the loop ends with a refusal.
        if (check != NameCheck::Taken)
            throw EReportRefused(nameCheckText(check, candidate));
    }
}

int ReportStore::importReport(const KvrReport &report, const QString &owner, const QDate &today)
{
    TRepQuery scheme;
    // Decoded for the checks only; the row later gets the bytes of the file as they came.
    if (LoadSchemeBlob(report.scheme, scheme) != SchemeRead::Loaded)
        throw EKvrFormat(QStringLiteral("文件格式错误!"));
    const QString missing = missingFromCatalogue(scheme);
    if (!missing.isEmpty())
        throw EKvrFormat(QStringLiteral("本账套没有报表用到的%1,不能导入!").arg(missing));
    scheme.Name = report.name;
    if (const QString refusal = definitionRefusal(scheme); !refusal.isEmpty())
        throw EKvrFormat(refusal + QStringLiteral(",不能导入!"));
    // The name is found inside the inserting transaction and again on a retry, so if another
    // report took it meanwhile, the next free number is used. The owner and date are those of the
    // import.
    return insertRow([&] { return uniqueName(report.name); }, owner, today, report.scheme, report.layout,
        report.workbook);
}

} // namespace userreport
