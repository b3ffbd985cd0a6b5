/*
 * Builds SQL text for SQLite or PostgreSQL, chosen by the engine given at construction. Nothing is
 * run here, and arguments are pasted in as they stand, without quoting.
 */
#include "platform/db/dialect.h"

namespace platform {

namespace {
bool sqlite(EDBEngineError::Engine e)
{
    return e == EDBEngineError::Engine::SQLite;
}
} // namespace

QString Dialect::currentDate() const
{
    return sqlite(m_engine) ? QStringLiteral("date('now','localtime')") : QStringLiteral("CURRENT_DATE");
}

// PostgreSQL keeps this value fixed from the start of the transaction, while on SQLite it moves on
// between statements.
QString Dialect::currentTimestamp() const
{
    // %f is seconds with milliseconds, so the text matches the bound form.
    return sqlite(m_engine) ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%f','now','localtime')")
                            : QStringLiteral("LOCALTIMESTAMP(3)");
}

// Table t with columns id, name and key id gives "insert into t (id,name) values (:id,:name) on
// conflict (id) do update set name = excluded.name". When every column is a key nothing is left to
// update, and it ends in "do nothing". The key columns need a unique index or constraint, or the
// engine rejects the clause.
QString Dialect::upsert(const QString &table, const QStringList &columns, const QStringList &keyColumns) const
{
    QStringList markers;
    QStringList updates;
    for (const QString &c : columns) {
        markers << QLatin1Char(':') + c;
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = excluded.%1").arg(c);
    }
    // Both engines read the same ON CONFLICT clause; kept here so a third engine changes one place.
    QString sql = QStringLiteral("insert into %1 (%2) values (%3) on conflict (%4) ")
                      .arg(table, columns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')),
                           keyColumns.join(QLatin1Char(',')));
    sql += updates.isEmpty() ? QStringLiteral("do nothing") : QStringLiteral("do update set ") + updates.join(QLatin1Char(','));
    return sql;
}

QString Dialect::stringAgg(const QString &expression, const QString &separatorLiteral) const
{
    // string_agg does not take numbers or dates, hence the cast; group_concat converts by itself.
    return sqlite(m_engine) ? QStringLiteral("group_concat(%1, %2)").arg(expression, separatorLiteral)
                            : QStringLiteral("string_agg(CAST(%1 AS text), %2)").arg(expression, separatorLiteral);
}

QString Dialect::addDays(const QString &dateExpression, const QString &daysExpression) const
{
    // For d and 7, SQLite gets date(d, (7) || ' days'). The inner brackets matter because || binds
    // tighter than +, so a sum such as n + 1 must be closed first.
    return sqlite(m_engine)
        ? QStringLiteral("date(%1, (%2) || ' days')").arg(dateExpression, daysExpression)
        : QStringLiteral("(CAST(%1 AS date) + CAST(%2 AS integer))").arg(dateExpression, daysExpression);
}

QString Dialect::addDaysToTimestamp(const QString &timestampExpression, const QString &daysExpression) const
{
    // arg() replaces only a % followed by a number, so the %Y to %f of strftime pass through
    // unchanged.
    return sqlite(m_engine)
        ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%f', %1, (%2) || ' days')").arg(timestampExpression, daysExpression)
        : QStringLiteral("(CAST(%1 AS timestamp(3)) + CAST(%2 AS integer) * interval '1 day')")
              .arg(timestampExpression, daysExpression);
}

QString Dialect::daysBetween(const QString &fromDate, const QString &toDate) const
{
    // %2 comes first because the result is to minus from: 1 March to 4 March gives 3, the reverse
    // -3. date() cuts off the time of day, so the difference is whole before the cast.
    return sqlite(m_engine)
        ? QStringLiteral("CAST(julianday(date(%2)) - julianday(date(%1)) AS integer)").arg(fromDate, toDate)
        : QStringLiteral("(CAST(%2 AS date) - CAST(%1 AS date))").arg(fromDate, toDate);
}

QString Dialect::substr(const QString &expression, const QString &start, const QString &length) const
{
    return sqlite(m_engine) ? QStringLiteral("substr(%1, %2, %3)").arg(expression, start, length)
                            : QStringLiteral("substr(CAST(%1 AS text), %2, %3)").arg(expression, start, length);
}

} // namespace platform
