/*
 * Builds and runs the sums behind the detail figures. A ranged sum filters a view by days, one
 * dimension value and bill kinds, while month and year sums only work out their first and last day
 * and share period. Impossible dates give 0 without a query.
 */
#include "userreport/business/detailfigures.h"

#include "userreport/business/figurestatement.h"

namespace userreport::business {

double rangedSum(const platform::Database &db, const QString &view, const QString &measure, const QString &column,
    const QString &dimColumn, Dimension dim, const QString &code, const FigureRange &r)
{
    FigureStatement s(measure, column, view);
    s.days(dayOf(r.from), dayOf(r.to));
    if (dim == Dimension::Salesman)
        s.salesman(dimColumn, code);
    else
        s.equalsUnlessAll(dimColumn, code);
    // An all value adds no condition, so bills of every kind count.
    if (!isAllValue(r.kinds))
        s.inKinds(MakeQuotedInList(r.kinds));
    return s.sum(db).toDouble();
}

namespace {

double period(const platform::Database &db, const QString &view, const QString &measure, QDate first, QDate last)
{
    FigureStatement s(measure, QStringLiteral("s"), view);
    s.days(first, last);
    return s.sum(db).toDouble();
}

} // namespace

double monthSum(const platform::Database &db, const QString &view, const QString &measure, int year, int month)
{
    const QDate first(year, month, 1);
    if (month < 1 || month > 12 || !first.isValid())
        return 0.0;
    // Going back a day from the next month's first finds the length: February 2008 ends on 1 March
    // less one day, the 29th.
    return period(db, view, measure, first, first.addMonths(1).addDays(-1));
}

double yearSum(const platform::Database &db, const QString &view, const QString &measure, int year)
{
    const QDate first(year, 1, 1);
    // QDate has no year 0, so that year ends here.
    if (!first.isValid())
        return 0.0;
    return period(db, view, measure, first, QDate(year, 12, 31));
}

} // namespace userreport::business
