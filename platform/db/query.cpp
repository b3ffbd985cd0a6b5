/*
 * Runs a statement with named parameters, loads all its rows into typed fields, and writes edited
 * rows back to one table or through statements supplied for the purpose. doOpen settles the column
 * types, reads and converts the rows, and then lets resolveUpdateColumns match fields to table
 * columns. That mapping feeds the insert, update and delete texts, which are cached until the
 * query closes. ApplyUpdates sends the pending changes of several queries in one transaction;
 * values the engine filled in reach the rows only after every write has succeeded.
 */
#include "platform/db/query.h"

#include "platform/db/singlestatement.h"
#include "platform/text/wallclock.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlRecord>
#include <QSqlResult>

#include <cmath>

#include <sqlite3.h>

namespace platform {

namespace {

// Field type and size from a declared SQLite column type ("varchar(20)", "date").
TFieldType typeFromDeclared(const QString &declared, int *size)
{
    // Only the first number in parentheses counts: "varchar(20)" is a string of size 20,
    // "numeric(10,2)" a float with size 10. An unlisted name is taken as a string, and a missing
    // size is 0.
    const QString d = declared.trimmed().toLower();
    static const QRegularExpression sizeRe(QStringLiteral(R"(\(\s*(\d+))"));
    const auto m = sizeRe.match(d);
    *size = m.hasMatch() ? m.captured(1).toInt() : 0;
    const QString base = d.section(QLatin1Char('('), 0, 0).trimmed();
    if (base == QLatin1String("integer") || base == QLatin1String("int"))
        return ftInteger;
    if (base == QLatin1String("smallint") || base == QLatin1String("tinyint"))
        return ftSmallint;
    if (base == QLatin1String("bigint"))
        return ftLargeint;
    if (base == QLatin1String("real") || base == QLatin1String("double") || base == QLatin1String("float")
        || base == QLatin1String("numeric") || base == QLatin1String("decimal")
        || base == QLatin1String("double precision") || base == QLatin1String("money"))
        return ftFloat;
    if (base == QLatin1String("boolean") || base == QLatin1String("bool"))
        return ftBoolean;
    if (base == QLatin1String("date"))
        return ftDate;
    if (base == QLatin1String("time"))
        return ftTime;
    if (base == QLatin1String("timestamp") || base == QLatin1String("datetime"))
        return ftDateTime;
    if (base == QLatin1String("blob") || base == QLatin1String("bytea") || base == QLatin1String("image"))
        return ftBlob;
    if (base == QLatin1String("text") || base == QLatin1String("memo"))
        return ftMemo;
    return ftString;
}

// Used for columns without a declared type, from the type the driver reports.
TFieldType typeFromMeta(int typeId)
{
    switch (typeId) {
    case QMetaType::Short:
    case QMetaType::UShort:
        return ftSmallint;
    case QMetaType::Int:
    case QMetaType::UInt:
        return ftInteger;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float:
        return ftFloat;
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::QDate:
        return ftDate;
    case QMetaType::QTime:
        return ftTime;
    case QMetaType::QDateTime:
        return ftDateTime;
    case QMetaType::QByteArray:
        return ftBlob;
    default:
        return ftString;
    }
}

// The QVariant type a field holds its values in; values already of it are kept as they are.
int canonicalType(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftMemo:
        return QMetaType::QString;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
        return QMetaType::Int;
    case ftLargeint:
        return QMetaType::LongLong;
    case ftBoolean:
        return QMetaType::Bool;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
        return QMetaType::Double;
    case ftDate:
        return QMetaType::QDate;
    case ftTime:
        return QMetaType::QTime;
    case ftDateTime:
        return QMetaType::QDateTime;
    case ftBlob:
        return QMetaType::QByteArray;
    // No value has this type, so doOpen sends every value of such a field through loadedValue.
    default:
        return QMetaType::UnknownType;
    }
}

// Clears `*ok` at a character other than 0 to 9 but never sets it, so several calls can share one
// flag that starts out true. The caller makes sure that the range lies inside the string.
int digits(const QString &s, int from, int count, bool *ok)
{
    int v = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') {
            *ok = false;
            return 0;
        }
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored text forms ('yyyy-MM-dd', 'yyyy-MM-dd HH:mm:ss.zzz') read without a
// general parser: opening 100,000 rows must cost little more than fetching them.
bool parseStoredDate(const QString &s, QDate *date)
{
    // Longer text is accepted too: only the first ten characters are read, which lets
    // parseStoredDateTime use this for its date part.
    if (s.size() < 10 || s.at(4) != QLatin1Char('-') || s.at(7) != QLatin1Char('-'))
        return false;
    bool ok = true;
    *date = QDate(digits(s, 0, 4, &ok), digits(s, 5, 2, &ok), digits(s, 8, 2, &ok));
    return ok && date->isValid();
}

bool parseStoredDateTime(const QString &s, QDateTime *dt)
{
    QDate d;
    if (!parseStoredDate(s, &d))
        return false;
    if (s.size() == 10) {
        *dt = wallClock(d);
        return true;
    }
    if (s.size() < 19 || (s.at(10) != QLatin1Char(' ') && s.at(10) != QLatin1Char('T')) || s.at(13) != QLatin1Char(':'))
        return false;
    bool ok = true;
    int ms = 0;
    // "10:20:30" and "10:20:30.123" are read here. A shorter fraction such as ".5" returns false,
    // and loadedValue then leaves the text to Field::convertValue.
    if (s.size() >= 23 && s.at(19) == QLatin1Char('.'))
        ms = digits(s, 20, 3, &ok);
    else if (s.size() != 19)
        return false;
    const QTime t(digits(s, 11, 2, &ok), digits(s, 14, 2, &ok), digits(s, 17, 2, &ok), ms);
    if (!ok || !t.isValid())
        return false;
    *dt = wallClock(d, t);
    return true;
}

// Handles the common pairs of stored and wanted type directly. All others, and text the quick
// parsers refuse, go to Field::convertValue, whose EConvertError doOpen catches.
QVariant loadedValue(TFieldType type, int canonical, const QVariant &v, const QString &fieldName)
{
    const int have = v.typeId();
    switch (canonical) {
    case QMetaType::Int:
        if (have == QMetaType::LongLong || have == QMetaType::Int)
            return QVariant(int(v.toLongLong()));
        break;
    case QMetaType::LongLong:
        if (have == QMetaType::Int || have == QMetaType::LongLong)
            return QVariant(v.toLongLong());
        break;
    case QMetaType::Double:
        if (have == QMetaType::Int || have == QMetaType::LongLong)
            return QVariant(v.toDouble());
        break;
    case QMetaType::QDate:
        if (have == QMetaType::QString) {
            QDate d;
            if (parseStoredDate(v.toString(), &d))
                return QVariant(d);
        }
        break;
    case QMetaType::QDateTime:
        if (have == QMetaType::QString) {
            QDateTime dt;
            if (parseStoredDateTime(v.toString(), &dt))
                return QVariant(dt);
        }
        // The driver's local time for a reading the local zone skips: invalid, but it holds the reading.
        if (have == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            if (!dt.isValid() && dt.date().isValid() && dt.time().isValid())
                return QVariant(wallClock(dt.date(), dt.time()));
        }
        break;
    default:
        break;
    }
    return Field::convertValue(type, v, fieldName);
}

// PostgreSQL folds unquoted names to lower case; the statement still has the spelling the programs use.
QString spellingFromStatement(const QString &name, const QString &sql)
{
    // A name with a capital letter was not folded, so it stands as it is.
    if (name != name.toLower())
        return name;
    // The name is escaped because a computed column may be called `?column?`. The first match in
    // the statement decides: for "unitprice" and `select UnitPrice from ...` the field becomes
    // UnitPrice.
    const QRegularExpression re(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(sql);
    return m.hasMatch() ? m.captured(0) : name;
}

// For an update or delete that touched no row: since it was read, the row has been removed or its
// key has changed.
EDBEngineError recordGone(const QString &table)
{
    return EDBEngineError(DBIERR_KEYDELETED, EDBEngineError::standardText(DBIERR_KEYDELETED),
                          QStringLiteral("No row of %1 has the record's key any more").arg(table));
}

} // namespace

Query::Query() = default;

Query::Query(Database *database)
    : m_database(database)
{
}

Query::~Query() = default;

Database *Query::database() const
{
    // A database given directly wins over the name. The name is looked up at each call, so a
    // database registered later is found, and the answer may be null.
    if (m_database)
        return m_database;
    return m_databaseName.isEmpty() ? nullptr : Database::find(m_databaseName);
}

Database &Query::requireDatabase() const
{
    Database *db = database();
    if (!db)
        throw EDatabaseError(QStringLiteral("%1: no database (%2)").arg(Name, m_databaseName));
    return *db;
}

void Query::setSQL(const QString &text)
{
    m_sql = text.split(QLatin1Char('\n'));
}

TParams &Query::Params()
{
    const QString text = sqlText();
    // Before a database is given, read as SQLite reads; giving one reads again.
    const Database *db = database();
    const Engine engine = db ? db->engine() : Engine::SQLite;
    // Parsing again only when the text or the engine has changed leaves the values already set
    // alone between calls.
    if (text != m_parsedSql || engine != m_parsedEngine) {
        m_params.ParseSQL(text, engine);
        m_parsedSql = text;
        m_parsedEngine = engine;
    }
    return m_params;
}

BoundValues Query::boundParams()
{
    BoundValues values;
    TParams &params = Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TParam &p = params.Items(i);
        // A parameter that was never given a value stops the statement here, before anything is
        // sent.
        if (!p.Bound())
            throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.Name()));
        values.append({p.Name(), p.bindValue()});
    }
    return values;
}

int Query::ExecSQL()
{
    m_rowsAffected = requireDatabase().execSQL(sqlText(), boundParams());
    return m_rowsAffected;
}

void Query::setUpdateTable(const QString &table, const QString &keyFields)
{
    // Only stores the names. resolveUpdateColumns checks them against the database when the query
    // opens, so a wrong table or key shows up there.
    m_updateTable = table;
    m_keyFields = keyFields;
}

// Works in three passes: column names and types first, then all rows as the driver gives them,
// then the conversion to the field types. The passes cannot be merged, because a later row may
// still change the type of a computed column.
void Query::doOpen()
{
    Database &db = requireDatabase();
    const QString sql = selectStatement();
    QSqlQuery q = m_singleStatement ? runSingleStatement(db, sql, boundParams()) : db.run(sql, boundParams());
    if (!q.isSelect())
        throw EDatabaseError(QStringLiteral("%1: the statement returns no rows; use ExecSQL").arg(Name));

    const QSqlRecord rec = q.record();
    const int n = rec.count();
    const bool sqlite = db.engine() == Engine::SQLite;
    sqlite3_stmt *stmt = nullptr;
    if (sqlite) {
        // The driver lends its prepared statement, the only source of a column's declared type.
        // The pointer belongs to `q` and must not be used once the query is finished.
        const QVariant h = q.result()->handle();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0)
            stmt = *static_cast<sqlite3_stmt *const *>(h.constData());
    }

    QVector<TFieldType> types(n);
    QVector<int> canonical(n);
    QVector<int> sizes(n);
    QStringList used;
    // SQLite declares no type for a computed column, and the driver names one
    // after the first row's value. Its numbers are kept as SQLite holds them:
    // whole numbers of 64 bits, and the column a real one when any row holds a
    // fraction, so that no value is cut to what the first one was.
    QVector<bool> undeclaredNumber(n, false);
    for (int i = 0; i < n; ++i) {
        const QSqlField f = rec.field(i);
        int size = 0;
        TFieldType type = ftString;
        const char *declared = stmt ? sqlite3_column_decltype(stmt, i) : nullptr;
        if (declared) {
            type = typeFromDeclared(QString::fromUtf8(declared), &size);
        } else {
            type = typeFromMeta(f.metaType().id());
            if (type == ftString && f.length() > 0)
                size = f.length();
            // Whatever number the driver guessed from the first row, the column starts as a 64-bit
            // integer and is marked, so that the row loop can still make it a real one.
            if (sqlite && (type == ftInteger || type == ftLargeint || type == ftFloat)) {
                type = ftLargeint;
                undeclaredNumber[i] = true;
            }
        }
        QString name = sqlite ? f.name() : spellingFromStatement(f.name(), sql);
        // Two columns of one name ("a.ID, b.ID") get the old engine's suffixes.
        QString unique = name;
        // Three columns named ID become ID, ID_1 and ID_2. Each candidate is checked against all
        // names given so far, so a suffix never collides with an earlier column.
        for (int k = 1; used.contains(unique, Qt::CaseInsensitive); ++k)
            unique = QStringLiteral("%1_%2").arg(name).arg(k);
        used << unique;
        types[i] = type;
        sizes[i] = size;
    }

    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            QVariant v = q.value(i);
            // The row was created with invalid variants, so skipping a cell leaves it NULL.
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::Double && m_beyondRangeAsNull && std::isinf(v.toDouble()))
                continue;
            // With the rows 1 and 2.5 the column turns into ftFloat at the second row, and the 1
            // read before becomes 1.0 in the last pass.
            if (undeclaredNumber[i] && v.typeId() == QMetaType::Double)
                types[i] = ftFloat;
            row[i] = std::move(v);
        }
        rows.append(std::move(row));
    }
    // next() returns false at the end and on an error alike; without this check, a failure halfway
    // would pass for a short result.
    if (q.lastError().isValid())
        throw EDBEngineError::fromSqlError(db.engine(), q.lastError(), sql);
    q.finish();
    // Fields are defined only now that the types are final, and before any row is appended.
    for (int i = 0; i < n; ++i) {
        defineField(used.at(i), types[i], sizes[i]);
        canonical[i] = canonicalType(types[i]);
    }

    for (QVector<QVariant> &row : rows) {
        for (int i = 0; i < n; ++i) {
            QVariant &v = row[i];
            if (v.isNull())
                continue;
            // Such a value already has the right type, so the type test alone would let it through
            // as an invalid date and time. loadedValue rebuilds it from the date and time it still
            // holds.
            const bool skippedReading = canonical[i] == QMetaType::QDateTime && v.typeId() == QMetaType::QDateTime
                && !v.toDateTime().isValid();
            if (v.typeId() != canonical[i] || skippedReading) {
                try {
                    v = loadedValue(types[i], canonical[i], v, rec.fieldName(i));
                } catch (const EConvertError &e) {
                    // `v` is assigned only when the conversion succeeds, so a value that its field
                    // may keep unreadable stays as it was read. Any other one ends the open with
                    // an error naming the field.
                    if (!Field::keepsUnreadable(types[i], v))
                        throw EFieldValueError(used.at(i), types[i], v.toString(), e.message());
                }
            }
        }
        appendLoadedRow(std::move(row));
    }
    // Comes last because it looks up the fields defined above.
    resolveUpdateColumns();
}

void Query::doClose()
{
    // These all depend on the fields of this opening. The names of the update table and its key
    // fields stay for the next one.
    m_columns.clear();
    m_keyColumns.clear();
    m_insertSql.clear();
    m_modifySql.clear();
    m_deleteSql.clear();
    // Field indexes may differ at the next open.
    m_boundUpdateSql = {};
}

void Query::resolveUpdateColumns()
{
    // Pairs each data field with the table column of the same name. A field without such a column
    // gets no entry, so the generated statements leave it out, and without an update table there
    // are no generated statements at all.
    m_columns.clear();
    m_keyColumns.clear();
    m_insertSql.clear();
    m_modifySql.clear();
    m_deleteSql.clear();
    if (m_updateTable.isEmpty())
        return;
    Database &db = requireDatabase();
    const QString table = db.matchTableName(m_updateTable);
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(m_updateTable));
    m_updateTable = table;
    m_quotedTable = quoted(table);
    const QSqlRecord tr = db.connection().record(table);
    for (Field *f : fieldList()) {
        if (f->FieldKind() != fkData)
            continue;
        for (int j = 0; j < tr.count(); ++j) {
            const QSqlField col = tr.field(j);
            if (col.name().compare(f->FieldName(), Qt::CaseInsensitive) != 0)
                continue;
            const QString def = col.defaultValue().toString();
            // A default that starts with nextval( is PostgreSQL's sign of a column numbered from a
            // sequence, which the driver may not report as automatic.
            const bool autoValue = col.isAutoValue() || def.startsWith(QLatin1String("nextval("));
            // The engine fills defaults; only a column it cannot fill must be given.
            if (col.requiredStatus() == QSqlField::Required && def.isEmpty() && !autoValue)
                f->setRequired(true);
            // Markers are c0, c1 and so on by position, so a column name with blanks or other odd
            // characters never has to serve as a marker.
            m_columns.append({f->Index(), col.name(), autoValue, autoValue || !def.isEmpty(), quoted(col.name()),
                              QStringLiteral("c%1").arg(m_columns.size())});
            break;
        }
    }
    for (const QString &key : m_keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        int found = -1;
        for (int c = 0; c < m_columns.size(); ++c) {
            if (m_columns.at(c).column.compare(key.trimmed(), Qt::CaseInsensitive) == 0)
                found = c;
        }
        if (found < 0)
            throw EDatabaseError(QStringLiteral("Key field '%1' is not a column of %2").arg(key, table));
        // Keys are kept as positions in m_columns, not as field indexes; reading a key value
        // therefore takes two steps, through the column to its field.
        m_keyColumns.append(found);
    }
}

bool Query::canModifyRows() const
{
    // Generated statements need a key: without one, the where clause of an update or delete would
    // be empty.
    return m_hasUpdateSql || (!m_columns.isEmpty() && !m_keyColumns.isEmpty());
}

QString Query::quoted(const QString &identifier) const
{
    return requireDatabase().connection().driver()->escapeIdentifier(identifier, QSqlDriver::FieldName);
}

// Lists the columns in the order of m_columns; doInsertRecord relies on it when it reads the
// returned row by position.
QString Query::returningList() const
{
    QStringList columns;
    for (const ColumnMap &c : m_columns)
        columns << c.quoted;
    return columns.join(QLatin1Char(','));
}

const Query::BoundStatement &Query::boundStatement(BoundStatement &slot, const QString &sql)
{
    // The markers are resolved once per text and slot, until doClose resets the slots because the
    // field indexes may change.
    if (slot.resolved && slot.sql == sql)
        return slot;
    BoundStatement bound;
    bound.sql = sql;
    QStringList names;
    Database::parseStatement(sql, requireDatabase().engine(), &names);
    for (const QString &name : std::as_const(names)) {
        // `:OLD_ID` means the field ID as it was before the change, `:ID` its new value.
        const bool old = name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive);
        bound.fieldIndex.append(FieldByName(old ? name.mid(4) : name)->Index());
        bound.old.append(old);
    }
    bound.resolved = true;
    // The slot is replaced only when every marker has been resolved, so an exception on the way
    // leaves the former entry intact.
    slot = std::move(bound);
    return slot;
}

QVariantList Query::recordValues(BoundStatement &slot, const QString &sql, const Record *newValues,
                                 const Record *oldValues)
{
    const BoundStatement &bound = boundStatement(slot, sql);
    QVariantList values;
    values.reserve(bound.fieldIndex.size());
    for (int m = 0; m < bound.fieldIndex.size(); ++m) {
        // An insert has no old record and a delete no new one; both kinds of marker then read the
        // one there is. At least one record must be given.
        const Record &rec = bound.old.at(m) ? (oldValues ? *oldValues : *newValues)
                                            : (newValues ? *newValues : *oldValues);
        const int idx = bound.fieldIndex.at(m);
        values.append(idx < rec.values.size() ? rec.values.at(idx) : QVariant());
    }
    return values;
}

// `newValues` is changed too: when the engine fills columns of a generated insert, the stored row
// is written back into it.
void Query::doInsertRecord(Record &newValues)
{
    Database &db = requireDatabase();
    if (m_hasUpdateSql) {
        if (m_updateSql.InsertSQL.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: no insert statement").arg(Name));
        db.execPrepared(m_updateSql.InsertSQL,
                        recordValues(m_boundUpdateSql.insert, m_updateSql.InsertSQL, &newValues, nullptr));
        return;
    }
    QVariantList values;
    values.reserve(m_columns.size());
    bool engineFills = false;
    quint64 given = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnMap &c = m_columns.at(i);
        const QVariant &v = newValues.values.at(c.fieldIndex);
        // Empty columns are left out so the table's defaults and generated keys apply.
        if (v.isNull()) {
            engineFills = engineFills || c.hasDefault;
            continue;
        }
        // One bit per column that has a value: with three columns and the first empty, `given` is
        // 6. The remainder keeps the shift below 64.
        given |= quint64(1) << (i % 64);
        values.append(v);
    }
    // Rows of one table mostly give the same columns: the text is built once per set.
    const bool cacheable = m_columns.size() <= 64;
    // Beyond 64 columns two of them would share a bit and different sets the same key, so the text
    // is then built anew each time.
    QString sql = cacheable ? m_insertSql.value(given) : QString();
    if (sql.isEmpty()) {
        QStringList columns;
        QStringList markers;
        // Skips the same empty columns in the same order as the loop above, so the markers line up
        // with `values`.
        for (const ColumnMap &c : std::as_const(m_columns)) {
            if (newValues.values.at(c.fieldIndex).isNull())
                continue;
            columns << c.quoted;
            markers << QLatin1Char(':') + c.marker;
        }
        // With no value at all, an empty column list would be a syntax error, hence `default
        // values`.
        sql = columns.isEmpty() ? QStringLiteral("insert into %1 default values").arg(m_quotedTable)
                                : QStringLiteral("insert into %1 (%2) values (%3)")
                                      .arg(m_quotedTable, columns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));
        // The row comes back as stored when the engine fills something (a generated key,
        // defaults), so the dataset can find it again and shows what the table holds.
        if (engineFills)
            sql += QStringLiteral(" returning %1").arg(returningList());
        if (cacheable)
            m_insertSql.insert(given, sql);
    }
    if (!engineFills) {
        db.execPrepared(sql, values);
        return;
    }
    QVariantList stored;
    db.execPrepared(sql, values, &stored);
    // Without a complete row to read back, the record keeps the values it was given.
    if (stored.size() != m_columns.size())
        return;
    for (int c = 0; c < m_columns.size(); ++c) {
        const int idx = m_columns.at(c).fieldIndex;
        const QVariant &v = stored.at(c);
        // Converted as at loading, so a returned key has the same type as the keys of rows read
        // from the table.
        newValues.values[idx] = v.isNull() ? QVariant()
                                           : Field::convertValue(Fields(idx)->DataType(), v, Fields(idx)->FieldName());
    }
}

// Without supplied statements, only the changed columns are written, and the row is found by its
// old key.
void Query::doUpdateRecord(const Record &oldValues, const Record &newValues)
{
    Database &db = requireDatabase();
    if (m_hasUpdateSql) {
        if (m_updateSql.ModifySQL.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: no modify statement").arg(Name));
        const QVariantList values
            = recordValues(m_boundUpdateSql.modify, m_updateSql.ModifySQL, &newValues, &oldValues);
        // No affected row counts as a failure, not as success, so that a change cannot get lost
        // unnoticed.
        if (db.execPrepared(m_updateSql.ModifySQL, values) == 0)
            throw recordGone(Name);
        return;
    }
    QVariantList values;
    quint64 changed = 0;
    QList<int> changedColumns;
    for (int i = 0; i < m_columns.size(); ++i) {
        const ColumnMap &c = m_columns.at(i);
        const QVariant &o = oldValues.values.at(c.fieldIndex);
        const QVariant &v = newValues.values.at(c.fieldIndex);
        // Comparing isNull as well makes a change between NULL and a value count even where the
        // two variants compare equal, such as a null integer and 0.
        if (o.isNull() == v.isNull() && o == v)
            continue;
        changed |= quint64(1) << (i % 64);
        changedColumns << i;
        values.append(v);
    }
    // Nothing differs, so nothing is sent; `set` without a column would be no valid statement.
    if (values.isEmpty())
        return;
    // The key values follow the changed ones and come from the old record, since the key itself
    // may have changed. Turning ID 5 into 7 gives `set "ID" = :c0 where "ID" = :k0` with the
    // values 7 and 5.
    for (int k : std::as_const(m_keyColumns))
        values.append(oldValues.values.at(m_columns.at(k).fieldIndex));
    const bool cacheable = m_columns.size() <= 64;
    QString sql = cacheable ? m_modifySql.value(changed) : QString();
    if (sql.isEmpty()) {
        QStringList sets;
        for (int i : std::as_const(changedColumns))
            sets << QStringLiteral("%1 = :%2").arg(m_columns.at(i).quoted, m_columns.at(i).marker);
        QStringList where;
        // The size of `where` numbers the key markers: k0 for the first, k1 for the second.
        for (int k : std::as_const(m_keyColumns))
            where << QStringLiteral("%1 = :k%2").arg(m_columns.at(k).quoted).arg(where.size());
        sql = QStringLiteral("update %1 set %2 where %3")
                  .arg(m_quotedTable, sets.join(QLatin1Char(',')), where.join(QLatin1String(" and ")));
        // The set of changed columns is key enough, as table and key columns stay the same while
        // the query is open.
        if (cacheable)
            m_modifySql.insert(changed, sql);
    }
    if (db.execPrepared(sql, values) == 0)
        throw recordGone(m_updateTable);
}

void Query::doDeleteRecord(const Record &oldValues)
{
    Database &db = requireDatabase();
    if (m_hasUpdateSql) {
        if (m_updateSql.DeleteSQL.isEmpty())
            throw EDatabaseError(QStringLiteral("%1: no delete statement").arg(Name));
        const QVariantList values
            = recordValues(m_boundUpdateSql.remove, m_updateSql.DeleteSQL, nullptr, &oldValues);
        if (db.execPrepared(m_updateSql.DeleteSQL, values) == 0)
            throw recordGone(Name);
        return;
    }
    QVariantList values;
    for (int k : std::as_const(m_keyColumns))
        values.append(oldValues.values.at(m_columns.at(k).fieldIndex));
    // Unlike an insert or update, this text is the same for every row, so a single one is kept.
    if (m_deleteSql.isEmpty()) {
        QStringList where;
        for (int k : std::as_const(m_keyColumns))
            where << QStringLiteral("%1 = :k%2").arg(m_columns.at(k).quoted).arg(where.size());
        m_deleteSql = QStringLiteral("delete from %1 where %2").arg(m_quotedTable, where.join(QLatin1String(" and ")));
    }
    if (db.execPrepared(m_deleteSql, values) == 0)
        throw recordGone(m_updateTable);
}

void Query::applyPending(QList<QPair<TBookmarkStr, QVector<QVariant>>> *filled)
{
    for (const PendingUpdate &u : pendingUpdates()) {
        switch (u.kind) {
        case ukInsert: {
            // The insert works on a copy. What the engine filled in goes to `filled` under the
            // row's bookmark, and the dataset itself stays untouched in case a later write fails.
            Record r = u.newValues;
            doInsertRecord(r);
            filled->append({u.bookmark, r.values});
            break;
        }
        case ukModify:
            doUpdateRecord(u.oldValues, u.newValues);
            break;
        case ukDelete:
            doDeleteRecord(u.oldValues);
            break;
        }
    }
}

void Query::ApplyUpdates()
{
    ApplyUpdates(requireDatabase(), {this});
}

void Query::ApplyUpdates(Database &database, const QList<Query *> &dataSets)
{
    // A row still being edited is posted first, so what was typed is written too.
    for (Query *q : dataSets) {
        // A closed query has no row being edited, so it is passed over here.
        if (q->Active())
            q->CheckBrowseMode();
    }
    // A transaction already running belongs to the caller, who alone commits it or rolls it back.
    const bool own = !database.InTransaction();
    if (own)
        database.StartTransaction();
    QList<QList<QPair<TBookmarkStr, QVector<QVariant>>>> filled(dataSets.size());
    try {
        // Queries are written in the order of the list, which matters where one table's rows refer
        // to another's.
        for (int i = 0; i < dataSets.size(); ++i)
            dataSets.at(i)->applyPending(&filled[i]);
        // Committing inside the try block means that a failing commit leads to the rollback as
        // well.
        if (own)
            database.Commit();
    } catch (...) {
        if (own) {
            try {
                database.Rollback();
            } catch (...) {
                // The write's own failure is the one to report.
            }
        }
        // Leaves before any filled value is applied or CommitUpdates is called, so the changes
        // stay pending and can be applied again.
        throw;
    }
    // Generated keys reach the rows at once: a caller inside its own transaction may
    // need a master's key for the details it writes next.
    for (int i = 0; i < dataSets.size(); ++i)
        dataSets.at(i)->applyFilledValues(filled.at(i));
    // Inside the caller's transaction the changes are not final until it commits.
    if (own) {
        for (Query *q : dataSets)
            q->CommitUpdates();
    }
}

} // namespace platform
