/*
 * Builds and runs one summing SQL statement, and holds the small helpers that read the figures'
 * text arguments. A caller constructs a FigureStatement, adds conditions in any order, then calls
 * sum, which renders the text for the engine and runs it with the gathered values. Condition texts
 * grow in m_conditions and their values in m_values; the marker names tie each value to its place
 * in the text.
 */
#include "userreport/business/figurestatement.h"

#include "platform/text/wallclock.h"
#include "userreport/sql/reportfunctions.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QVariant>

namespace userreport::business {

// The code is not trimmed first, so ' 全部 ' with blanks around it is an ordinary code.
bool isAllValue(const QString &code)
{
    return code.isEmpty() || code == QStringLiteral("全部") || code == QStringLiteral("<全部>");
}

// An empty text is no empty value: salesman takes it as an all value and adds no condition.
bool isEmptyValue(const QString &name)
{
    return name == QStringLiteral("空值") || name == QStringLiteral("<空值>")
        || name.toUpper() == QStringLiteral("NULL");
}

QStringList MakeQuotedInList(const QString &kinds)
{
    QStringList list;
    QString rest = kinds;
    // The full-width comma of a Chinese input method separates as well.
    static const QRegularExpression Comma(QStringLiteral("[,\uFF0C]"));
    qsizetype comma;
    // Blanks on either side of a comma are no part of a kind: ' 零售单 , 零售退货单 ' names both.
    while ((comma = rest.indexOf(Comma)) >= 0) {
        list << rest.left(comma).trimmed();
        rest = rest.mid(comma + 1);
    }
    rest = rest.trimmed();
    if (!rest.isEmpty())
        list << rest;
    return list;
}

QDate dayOf(const QDateTime &date)
{
    return date.date();
}

QString lineCents(const QString &quantity, const QString &price)
{
    return QStringLiteral("LineCents(%1, %2)").arg(quantity, price);
}

FigureStatement::FigureStatement(
    const QString &sumExpression, const QString &column, const QString &source, const QString &dateColumn)
    : m_sumExpression(sumExpression)
    , m_column(column)
    , m_source(source)
    , m_dateColumn(dateColumn)
{
}

// The name comes from the count of values so far: p0, then p1. A value must be appended before the
// next call, or two markers share one name.
QString FigureStatement::marker()
{
    return QStringLiteral("p%1").arg(m_values.size());
}

// Conditions are later joined by a bare 'and', so one that holds an 'or' must bring its own
// brackets.
void FigureStatement::addCondition(const QString &sqlWithMarkers, const platform::BoundValues &values)
{
    m_conditions << sqlWithMarkers;
    m_values += values;
}

void FigureStatement::before(QDate day)
{
    const QString m = marker();
    addCondition(QStringLiteral("%1 < :%2").arg(m_dateColumn, m), { { m, QVariant(day) } });
}

void FigureStatement::from(QDate day)
{
    const QString m = marker();
    addCondition(QStringLiteral("%1 >= :%2").arg(m_dateColumn, m), { { m, QVariant(day) } });
}

void FigureStatement::equals(const QString &column, const QString &value)
{
    const QString m = marker();
    addCondition(QStringLiteral("%1 = :%2").arg(column, m), { { m, value } });
}

// For 5 March to 5 March the bounds are 5 March 00:00 and 6 March 00:00. If first lies after last,
// no row can match and the sum is 0.
void FigureStatement::days(QDate first, QDate last)
{
    // Before the next day's start, so rows later on the last day count.
    const QString a = marker();
    m_values.append({ a, QVariant(platform::wallClock(first)) });
    const QString b = marker();
    m_values.append({ b, QVariant(platform::wallClock(last.addDays(1))) });
    m_conditions << QStringLiteral("%1 >= :%2 and %1 < :%3").arg(m_dateColumn, a, b);
}

void FigureStatement::equalsUnlessAll(const QString &column, const QString &code)
{
    if (!isAllValue(code))
        equals(column, code);
}

// An empty list adds no condition, so every kind counts; PostgreSQL would reject 'in ()'. On a
// statement that holds just a days range, two kinds become BillSequenceName in (:p2, :p3).
void FigureStatement::inKinds(const QStringList &kinds)
{
    if (kinds.isEmpty())
        return;
    QStringList markers;
    for (const QString &kind : kinds) {
        const QString m = marker();
        markers << QLatin1Char(':') + m;
        m_values.append({ m, kind });
    }
    m_conditions << QStringLiteral("BillSequenceName in (%1)").arg(markers.join(QStringLiteral(", ")));
}

void FigureStatement::salesman(const QString &column, const QString &name)
{
    if (isEmptyValue(name))
        m_conditions << QStringLiteral("%1 is null").arg(column);
    else
        equalsUnlessAll(column, name);
}

QString FigureStatement::sql(platform::Engine engine) const
{
    // The exact sum's decimal text: PostgreSQL adds numerics (a double taken
    // at 15 digits), SQLite the report's exact aggregate.
    const QString total = engine == platform::Engine::PostgreSQL
        ? QStringLiteral("CAST(sum(CAST((%1) AS numeric)) AS text)")
        : QStringLiteral("ExactSumText(%1)");
    QString sql = QStringLiteral("select %1 as %2 from %3").arg(total.arg(m_sumExpression), m_column, m_source);
    if (!m_conditions.isEmpty())
        sql += QStringLiteral(" where ") + m_conditions.join(QStringLiteral(" and "));
    return sql;
}

corelink::Currency FigureStatement::sum(const platform::Database &db) const
{
    // The SQLite text names ExactSumText, which SQLite does not have built in, so the functions
    // are registered before the run.
    registerReportFunctions();
    QSqlQuery q = db.run(sql(db.engine()), m_values);
    // An aggregate without grouping gives one row even when nothing matches, with a null in it;
    // that null becomes 0.
    if (!q.next() || q.value(0).isNull())
        return {};
    // Read as text, never through a double of the whole sum.
    const QString text = q.value(0).toString();
    if (const std::optional<corelink::Currency> c = corelink::Currency::tryFromDecimal(text))
        return *c;
    throw platform::EConvertError(QStringLiteral("金额超出范围: %1").arg(text));
}

} // namespace userreport::business
