#pragma once

// What every statement sent to PostgreSQL through libpq shares: the Qt driver's own connection
// handle, values that go with their types, rows read as the driver reads its own, and the
// server's errors as EDBEngineError.

#include "platform/db/engineerror.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <libpq-fe.h>
#include <vector>

namespace platform {

// The connection's libpq handle, or null when it is no PostgreSQL connection.
PGconn *postgresHandle(const QSqlDatabase &connection);
// The same for a statement about to run: no handle raises the database error.
PGconn *requirePostgresHandle(const QSqlDatabase &connection);

// Type oid a value is sent with: integers as int4/int8, reals and money as numeric (exact;
// float8 for NaN and infinities), bool, date, time, timestamp, bytea; 0 for text and for a
// NULL without a type, which the server then reads as it would a quoted literal there.
Oid postgresTypeOf(const QVariant &value);

// Values in the form libpq sends them: text, bytes binary, each with its type.
class PostgresValues
{
public:
    explicit PostgresValues(const QVariantList &values);

    int count() const { return int(m_types.size()); }
    const Oid *types() const { return m_types.data(); }
    const char *const *data() const { return m_data.data(); }
    const int *lengths() const { return m_lengths.data(); }
    const int *formats() const { return m_formats.data(); }
    bool isNull(int i) const { return m_data.at(size_t(i)) == nullptr; }

private:
    std::vector<QByteArray> m_bytes;
    std::vector<Oid> m_types;
    std::vector<const char *> m_data;
    std::vector<int> m_lengths;
    std::vector<int> m_formats;
};

// The rows (or the count) of a result, read as the Qt driver reads its own: names, types,
// sizes, numerics as doubles, the driver's date and time parsing. Takes the result.
QSqlQuery postgresRows(const QSqlDatabase &connection, PGresult *result);

// Throws the server's error for a result that failed (null: the connection's error); frees it.
[[noreturn]] void throwPostgresError(PGconn *conn, PGresult *result, const QString &sql);

// Returns when the result holds rows or a finished command; otherwise throws as above.
void checkPostgresResult(PGconn *conn, PGresult *result, const QString &sql);

} // namespace platform
