/*
 * Moves values and results between Qt and libpq on a connection the Qt driver opened. On the way
 * out, PostgresValues turns variants into the parallel arrays libpq takes, with a type oid for
 * each value. On the way back, checkPostgresResult comes first: it throws for a failed result and
 * frees it, while a good one goes to postgresRows. There PostgresRows owns the result, decodes its
 * text cell by cell and describes its columns, with metaTypeOf deciding the Qt type for both.
 */
#include "platform/db/postgreswire.h"

#include "platform/db/database.h"
#include "platform/text/wallclock.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>
#include <cmath>
#include <cstdlib>

namespace platform {

namespace {

// A timestamp without a zone is a wall-clock reading, kept as read even where the local
// zone skips it; one with a zone is an instant, shown in local time.
QDateTime postgresTimestamp(const QString &text)
{
    // Past the seconds only a zone has a sign or a 'Z'.
    for (qsizetype i = 19; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'+' || c == u'-' || c == u'Z')
            return QDateTime::fromString(text, Qt::ISODateWithMs).toLocalTime();
    }
    // No zone was found, so date and time are read apart: "2024-03-31 02:30:00" splits at index
    // 10, and a bare date gets midnight. Text that is no date, such as "infinity", gives an
    // invalid QDateTime.
    const QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    const QTime time = text.size() > 11 ? QTime::fromString(text.mid(11), Qt::ISODateWithMs) : QTime(0, 0);
    if (!date.isValid() || !time.isValid())
        return {};
    return wallClock(date, time);
}

// Type oids of the server's catalogue that the driver tells apart.
enum : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    RegprocOid = 24,
    OidOid = 26,
    XidOid = 28,
    CidOid = 29,
    TextOid = 25,
    Float4Oid = 700,
    Float8Oid = 701,
    AbstimeOid = 702,
    ReltimeOid = 703,
    DateOid = 1082,
    TimeOid = 1083,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    TimeTzOid = 1266,
    BitOid = 1560,
    VarbitOid = 1562,
    NumericOid = 1700,
};
// PostgreSQL adds these four bytes to the type modifier of varchar, char and numeric columns;
// record() takes them off again.
constexpr int VarHeaderSize = 4;

// data() and record() both ask here, so a value and its column's field agree on the type. A type
// not listed, bit strings among them, is read as text.
QMetaType metaTypeOf(Oid type)
{
    switch (type) {
    case BoolOid:
        return QMetaType(QMetaType::Bool);
    case Int8Oid:
        return QMetaType(QMetaType::LongLong);
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType(QMetaType::Int);
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType(QMetaType::Double);
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType(QMetaType::QDate);
    case TimeOid:
    case TimeTzOid:
        return QMetaType(QMetaType::QTime);
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType(QMetaType::QDateTime);
    case ByteaOid:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// The rows of one PGresult, read as the Qt driver reads its own (text format,
// numerics as doubles, the driver's date and time parsing).
class PostgresRows : public QSqlResult
{
public:
    // Owns `result` from here on; the destructor clears it. The state is set by hand because
    // nothing is executed through this object: active and before the first row, so the query can
    // step through it at once.
    PostgresRows(const QSqlDriver *driver, PGresult *result)
        : QSqlResult(driver)
        , m_result(result)
        , m_rows(PQntuples(result))
    {
        setSelect(PQresultStatus(result) == PGRES_TUPLES_OK);
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }
    ~PostgresRows() override { PQclear(m_result); }

protected:
    QVariant data(int column) override;
    bool isNull(int column) override { return PQgetisnull(m_result, at(), column) != 0; }
    bool reset(const QString &) override { return false; } // runs nothing of its own
    bool fetch(int row) override
    {
        // All rows are in memory already, so fetching only moves the position; a row out of range
        // leaves it where it was.
        if (row < 0 || row >= m_rows)
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    // With no rows this asks for row -1, which fetch refuses.
    bool fetchLast() override { return fetch(m_rows - 1); }
    int size() override { return isSelect() ? m_rows : -1; }
    int numRowsAffected() override
    {
        // PQcmdTuples gives an empty string for a command that counts no rows, such as CREATE
        // TABLE; that becomes -1, Qt's value for an unknown count.
        const char *n = PQcmdTuples(m_result);
        return n && *n ? std::atoi(n) : -1;
    }
    QSqlRecord record() const override;

private:
    PGresult *m_result;
    int m_rows;
};

QVariant PostgresRows::data(int column)
{
    // at() is negative until a row has been fetched, so the position is checked as well as the
    // column before libpq is asked.
    if (column < 0 || column >= PQnfields(m_result) || at() < 0 || at() >= m_rows)
        return QVariant();
    const Oid type = PQftype(m_result, column);
    const QMetaType meta = metaTypeOf(type);
    // A NULL keeps its column's type: a NULL in a date column is a null QDate variant, not an
    // untyped one.
    if (PQgetisnull(m_result, at(), column))
        return QVariant(meta, nullptr);
    const char *value = PQgetvalue(m_result, at(), column);
    switch (meta.id()) {
    case QMetaType::Bool:
        return QVariant(value[0] == 't');
    case QMetaType::QString:
        return QString::fromUtf8(value);
    case QMetaType::LongLong: {
        // fromRawData borrows libpq's buffer without copying it, which is enough because the
        // number is read at once.
        const QByteArray text = QByteArray::fromRawData(value, qstrlen(value));
        return value[0] == '-' ? QVariant(text.toLongLong()) : QVariant(qlonglong(text.toULongLong()));
    }
    case QMetaType::Int:
        return std::atoi(value);
    case QMetaType::Double: {
        bool ok = false;
        double d = QByteArray::fromRawData(value, qstrlen(value)).toDouble(&ok);
        if (!ok) {
            if (qstricmp(value, "NaN") == 0)
                d = qQNaN();
            else if (qstricmp(value, "Infinity") == 0)
                d = qInf();
            else if (qstricmp(value, "-Infinity") == 0)
                d = -qInf();
            else
                return QVariant();
        }
        return d;
    }
    case QMetaType::QDate:
        return QDate::fromString(QString::fromLatin1(value), Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(QString::fromLatin1(value), Qt::ISODate);
    case QMetaType::QDateTime:
        return postgresTimestamp(QString::fromLatin1(value));
    case QMetaType::QByteArray: {
        size_t length = 0;
        // libpq allocates the decoded bytes, so they are copied and then released with PQfreemem.
        // The explicit length keeps zero bytes inside the data.
        unsigned char *bytes = PQunescapeBytea(reinterpret_cast<const unsigned char *>(value), &length);
        const QByteArray out(reinterpret_cast<const char *>(bytes), qsizetype(length));
        PQfreemem(bytes);
        return out;
    }
    default:
        return QVariant();
    }
}

// libpq reports -1 as the size of a variable-length type and -1 as the modifier of a column
// declared without one. Both pass into the field unchanged unless a case below reads them
// otherwise.
QSqlRecord PostgresRows::record() const
{
    QSqlRecord record;
    if (!isSelect())
        return record;
    const int count = PQnfields(m_result);
    for (int i = 0; i < count; ++i) {
        const Oid type = PQftype(m_result, i);
        QSqlField field(QString::fromUtf8(PQfname(m_result, i)), metaTypeOf(type));
        int length = PQfsize(m_result, i);
        int precision = PQfmod(m_result, i);
        switch (type) {
        case TimestampOid:
        case TimestampTzOid:
            // QDateTime resolves milliseconds, so three digits are reported whatever the column
            // declares.
            precision = 3;
            break;
        case NumericOid:
            if (precision != -1) {
                // numeric(10,2) arrives as ((10 << 16) | 2) + 4 = 655366: the upper half gives
                // length 10, the lower half without the header gives precision 2. The length must
                // be taken first, as the next line overwrites the modifier.
                length = precision >> 16;
                precision = (precision - VarHeaderSize) & 0xffff;
            }
            break;
        case BitOid:
        case VarbitOid:
            // A bit type's modifier is the plain number of bits, without the header: bit(8) gives
            // 8.
            length = precision;
            precision = -1;
            break;
        default:
            // varchar(n) and char(n) carry their size in the modifier.
            if (length == -1 && precision >= VarHeaderSize) {
                // varchar(20) has the modifier 24, which gives length 20.
                length = precision - VarHeaderSize;
                precision = -1;
            }
        }
        field.setLength(length);
        field.setPrecision(precision);
        field.setSqlType(int(type));
        record.append(field);
    }
    return record;
}

// A null QString or QByteArray is NULL, an empty one is '': the rule Qt's SQLite driver
// binds by, so a value missing on one engine is missing on the other too.
bool isNullText(const QVariant &v)
{
    // A QVariant holding a null QString or QByteArray does not count as null itself, so the held
    // value is asked.
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().isNull();
    case QMetaType::QByteArray:
        return v.toByteArray().isNull();
    default:
        return false;
    }
}

} // namespace

PGconn *postgresHandle(const QSqlDatabase &connection)
{
    // The driver's handle names the type as the compiler spells it.
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid()
        || (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0))
        return nullptr;
    // The variant holds the pointer itself, hence the double indirection. The connection still
    // belongs to the driver, so callers must not close it.
    return *static_cast<PGconn *const *>(handle.constData());
}

PGconn *requirePostgresHandle(const QSqlDatabase &connection)
{
    PGconn *conn = postgresHandle(connection);
    if (!conn)
        throw EDBEngineError(DBIERR_UNKNOWNSQL, EDBEngineError::standardText(DBIERR_UNKNOWNSQL),
                             QStringLiteral("The connection has no PostgreSQL handle"));
    return conn;
}

Oid postgresTypeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return BoolOid;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return Int4Oid;
    // A UInt can reach 4294967295, beyond int4, so it takes int8 like the wider signed types.
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return Int8Oid;
    // Unsigned 64-bit values reach 18446744073709551615, beyond int8; numeric holds them exactly.
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return NumericOid;
    case QMetaType::Double:
    case QMetaType::Float:
        // Money travels as double: decimal keeps 2.2550 exact, and round(:p, 2) finds its function.
        return std::isfinite(value.toDouble()) ? NumericOid : Float8Oid;
    case QMetaType::QDate:
        return DateOid;
    case QMetaType::QTime:
        return TimeOid;
    case QMetaType::QDateTime:
        return TimestampOid;
    case QMetaType::QByteArray:
        return ByteaOid;
    default:
        // Text fits any column, as a quoted literal does: '5' may be compared with a number.
        return 0;
    }
}

// Fills five arrays in step, one entry per value. They get their full size first, because m_data
// points into the strings of m_bytes, which must neither move nor change afterwards. A fresh entry
// means NULL in text format, so a missing value needs no more than its type.
PostgresValues::PostgresValues(const QVariantList &values)
{
    const size_t n = size_t(values.size());
    m_bytes.resize(n);
    m_types.resize(n);
    m_data.resize(n);
    m_lengths.resize(n);
    m_formats.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const QVariant &value = values.at(qsizetype(i));
        // The type comes from the value as given, before bindableValue converts it, so a typed
        // NULL still tells the server what it is.
        m_types[i] = postgresTypeOf(value);
        const QVariant v = Database::bindableValue(Engine::PostgreSQL, value);
        if (!v.isValid() || v.isNull() || isNullText(v))
            continue; // data stays null
        QByteArray &bytes = m_bytes[i];
        switch (v.typeId()) {
        case QMetaType::Bool:
            bytes = v.toBool() ? "true" : "false";
            break;
        case QMetaType::QByteArray:
            bytes = v.toByteArray();
            // Format 1 is binary: the bytes go unescaped, and libpq needs m_lengths to know where
            // they end.
            m_formats[i] = 1;
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            const double d = v.toDouble();
            if (std::isnan(d))
                bytes = "NaN";
            else if (std::isinf(d))
                bytes = d > 0 ? "Infinity" : "-Infinity";
            else
                bytes = QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
            break;
        }
        default:
            bytes = v.toString().toUtf8();
        }
        // An empty text is no NULL: point at the array's terminator.
        m_data[i] = bytes.constData();
        m_lengths[i] = int(bytes.size());
    }
}

QSqlQuery postgresRows(const QSqlDatabase &connection, PGresult *result)
{
    // The query owns the PostgresRows object and deletes it with its last copy, which clears the
    // PGresult too.
    return QSqlQuery(new PostgresRows(connection.driver(), result));
}

void throwPostgresError(PGconn *conn, PGresult *result, const QString &sql)
{
    // A result's own message: in pipeline mode the connection's may be a later one's by now.
    const char *own = result ? PQresultErrorMessage(result) : nullptr;
    QString text = QString::fromUtf8(own && *own ? own : PQerrorMessage(conn));
    QString state;
    if (result) {
        // The SQLSTATE, for example 23505 for a duplicate key, is passed on by itself and also
        // appended to the message in parentheses. Without a result it stays empty.
        state = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        text += QStringLiteral("(%1)").arg(state);
        // `text` and `state` are copies by now, so the result can be freed before the throw.
        PQclear(result);
    }
    throw EDBEngineError::fromPostgres(state, text.trimmed(), sql);
}

void checkPostgresResult(PGconn *conn, PGresult *result, const QString &sql)
{
    // libpq may return no result at all, for instance when the connection is lost; that counts as
    // a failure. After a success the result still belongs to the caller.
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        throwPostgresError(conn, result, sql);
}

} // namespace platform
