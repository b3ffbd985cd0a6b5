/*
 * Compares database rows with expected ones as text. An expected value is stored as the text to
 * show, the value read is put into text by the rules of the expected kind, and the two strings
 * must be equal. This lets one expectation serve whether a column arrives as a double or as a
 * string. rowsDiffer walks result and expectation in step, tablesDiffer repeats that table by
 * table, and both stop at the first difference.
 */
#include "bench/support/rowcheck.h"

#include "corelink/currency.h"

#include <QSqlQuery>
#include <QSqlRecord>

#include <cmath>

namespace benchsupport {

namespace {

const QString TimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");

// For a value that does not fit the expected kind: the angle brackets match no expected text, so
// it counts as a difference and the message shows its type.
QString raw(const QVariant &read)
{
    return QStringLiteral("<%1 %2>").arg(QString::fromLatin1(read.typeName()), read.toString());
}

} // namespace

QString fourDecimals(qint64 tenThousandths)
{
    // The sign is written separately because -50 / 10000 is 0 and would lose it; -50 gives
    // "-0.0050".
    const qint64 a = tenThousandths < 0 ? -tenThousandths : tenThousandths;
    return QStringLiteral("%1%2.%3")
        .arg(tenThousandths < 0 ? QStringLiteral("-") : QString())
        .arg(a / 10000)
        .arg(a % 10000, 4, 10, QLatin1Char('0'));
}

Expected Expected::decimal(qint64 tenThousandths)
{
    return Expected(Kind::Decimal, fourDecimals(tenThousandths));
}

Expected Expected::dateTime(const QDateTime &t)
{
    return Expected(Kind::DateTime, t.toString(TimeFormat));
}

QString Expected::shownAsThis(const QVariant &read) const
{
    // Comes before the kinds, so a null agrees with Expected::null() alone; a text reading NULL is
    // quoted and stays distinct.
    if (read.isNull())
        return QStringLiteral("NULL");
    const int type = read.typeId();
    const bool floating = type == QMetaType::Double || type == QMetaType::Float;
    switch (m_kind) {
    case Kind::Null:
        return raw(read);
    case Kind::Text:
        return QStringLiteral("'%1'").arg(read.toString());
    case Kind::Integer: {
        if (floating) {
            const double d = read.toDouble();
            // Only whole doubles pass: 3.0 shows as 3, 2.5 stays raw. 9e15 lies just under 2^53,
            // up to which a double holds every whole number exactly.
            return d == std::floor(d) && std::abs(d) < 9e15 ? QString::number(qint64(d)) : raw(read);
        }
        bool ok = false;
        const qint64 v = read.toString().toLongLong(&ok);
        return ok ? QString::number(v) : raw(read);
    }
    case Kind::Decimal: {
        // Read as the programs read money: rounded to four decimals.
        const std::optional<corelink::Currency> v = floating ? corelink::Currency::tryFromDouble(read.toDouble())
                                                             : corelink::Currency::tryFromDecimal(read.toString().trimmed());
        return v ? fourDecimals(v->raw) : raw(read);
    }
    case Kind::DateTime: {
        if (type == QMetaType::QDateTime)
            return read.toDateTime().toString(TimeFormat);
        const QString text = read.toString();
        // The first format that fits wins, and the result is written in TimeFormat, so a time
        // without milliseconds shows ".000" and equals an expectation on the full second.
        for (const QString &format : { TimeFormat, QStringLiteral("yyyy-MM-dd HH:mm:ss"),
                                       QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"), QStringLiteral("yyyy-MM-ddTHH:mm:ss") }) {
            const QDateTime t = QDateTime::fromString(text, format);
            if (t.isValid())
                return t.toString(TimeFormat);
        }
        return raw(read);
    }
    }
    return raw(read);
}

// Rows are matched by position, so the select must fix their order itself.
QString rowsDiffer(const platform::Database &db, const QString &select, const std::vector<ExpectedRow> &rows,
                   const platform::BoundValues &params)
{
    QSqlQuery q = db.run(select, params);
    const QSqlRecord record = q.record();
    size_t row = 0;
    for (; q.next(); ++row) {
        if (row >= rows.size())
            return QStringLiteral("row %1 is one more than the %2 expected").arg(row + 1).arg(rows.size());
        const ExpectedRow &want = rows[row];
        // Checked before want is indexed by column. With no rows read it never runs, so an empty
        // result agrees with an empty expectation whatever its columns.
        if (int(want.size()) != record.count())
            return QStringLiteral("the statement gives %1 columns, %2 expected").arg(record.count()).arg(want.size());
        for (int c = 0; c < record.count(); ++c) {
            const QString shown = want[size_t(c)].shownAsThis(q.value(c));
            if (shown != want[size_t(c)].shown())
                return QStringLiteral("row %1 (of %2, first column %3) column %4 %5: %6, not %7")
                    .arg(row + 1)
                    .arg(rows.size())
                    .arg(want.empty() ? QString() : want.front().shown())
                    .arg(c + 1)
                    .arg(record.fieldName(c), shown, want[size_t(c)].shown());
        }
    }
    // A surplus row has already returned above, so a difference here means too few rows.
    if (row != rows.size())
        return QStringLiteral("%1 rows, %2 expected").arg(row).arg(rows.size());
    return {};
}

QString tablesDiffer(const platform::Database &db, std::initializer_list<ExpectedTable> tables,
                     const platform::BoundValues &params)
{
    for (const ExpectedTable &t : tables) {
        const QString wrong = rowsDiffer(db, QLatin1String(t.select), t.rows, params);
        if (!wrong.isEmpty())
            return QLatin1String(t.table) + QStringLiteral(": ") + wrong;
    }
    return {};
}

} // namespace benchsupport
