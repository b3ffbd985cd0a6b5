/*
 * Opens a scratch database on the engine that a benchmark's first argument picks, and makes test
 * values for rows. Those values depend on the number passed in alone, so a check can compute them
 * again instead of keeping them.
 */
#include "bench/support/temporarybook.h"

#include "platform/db/schemarunner.h"

#include <QCoreApplication>
#include <QSqlQuery>

#include <iterator>

namespace benchsupport {

platform::Engine engineOf(const benchmark::State &state)
{
    return state.range(0) == 0 ? platform::Engine::SQLite : platform::Engine::PostgreSQL;
}

namespace {

// The process id keeps two programs running at once on one server from using the same name.
QString nameOn(platform::Engine engine, const QString &name)
{
    return engine == platform::Engine::SQLite ? name
                                              : QStringLiteral("%1_%2").arg(name).arg(QCoreApplication::applicationPid());
}

} // namespace

TemporaryBook::TemporaryBook(platform::Engine engine, const QString &name, const QString &schema,
                             const QString &sessionName)
    : ScratchBook(engine, nameOn(engine, name), schema.isEmpty() ? QString() : platform::SchemaRunner::defaultRoot(),
                  schema, sessionName)
{
}

QTime lineTime(int n)
{
    static const QTime times[] = { QTime(0, 0), QTime(23, 59, 59, 999), QTime(8, 0), QTime(0, 0, 59, 999), QTime(12, 34, 56, 789),
        QTime(19, 59, 59), QTime(20, 0), QTime(23, 59) };
    // n must not be negative; the times repeat after eight.
    return times[n % int(std::size(times))];
}

// From 9 on the time is computed: 9 gives 19:12:00.153. The product needs 64 bits, as it outgrows
// an int at n = 125.
QTime ownTime(int n)
{
    // 17280017 has no factor in common with a day's milliseconds: no two n below that share a time.
    return n <= 8 ? lineTime(n) : QTime(0, 0).addMSecs(int(qint64(n) * 17280017 % 86400000));
}

// Complements movementOut: m = 1 gives 501001 here and 0 there, m = 2 gives 0 here and 202002
// there.
qint64 movementIn(int m)
{
    return m % 2 ? 500000 + m * 1001 : 0;
}

qint64 movementOut(int m)
{
    return m % 2 ? 0 : 200000 + m * 1001;
}

QVariant movementUid(int m)
{
    return m % 3 == 0 ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("cash-%1").arg(m));
}

double tenThousandths(qint64 v)
{
    return double(v) / 10000;
}

qint64 sumCents(const platform::Database &db, const QString &expression, const QString &fromWhere,
                const platform::BoundValues &params)
{
    // Each row is rounded to cents before summing, so the total is a whole number. No matching
    // rows give 0, which leaves -1 for a query that returned nothing.
    QSqlQuery q = db.run(QStringLiteral("select coalesce(sum(cast(round((%1) * 100) as bigint)), 0) from %2")
                             .arg(expression, fromWhere),
                         params);
    return q.next() ? q.value(0).toLongLong() : -1;
}

} // namespace benchsupport
