/*
 * Sums sold amounts, quantities, tax and cost from one view of sales lines. Amount, quantity and
 * tax figures pass their measure to the shared rangedSum, monthSum or yearSum, while the cost
 * figures build a FigureStatement of their own in cost. Both range paths take the same
 * FigureRange, so an amount and a cost can be asked for with the same days and kinds. No state is
 * kept between calls.
 */
#include "userreport/business/salefigures.h"

#include "userreport/business/figurestatement.h"

namespace userreport::business {

using namespace detail;

namespace {

const QString SaleSource = QStringLiteral("ViewSaleDetail");
// Three lines of 1 at 0.333 cost 0.33 each and add up to 0.99, not 1.00. lineCents reads no
// global, so calling it while the program starts does not depend on the order in which files are
// initialised.
const QString Cost = lineCents(QStringLiteral("Base_Qty"), QStringLiteral("Base_APrice"));

double saleRanged(const platform::Database &db, const QString &measure, const QString &column,
    const QString &dimColumn, Dimension dim, const QString &code, const FigureRange &r)
{
    return rangedSum(db, SaleSource, measure, column, dimColumn, dim, code, r);
}

// With a code and two kinds, days takes p0 and p1, the code p2 and the kinds p3 and p4. The kinds
// are tested for an all value before the split, since inKinds would look up '全部' as a kind. A text
// of blanks alone splits into no kinds, and so every kind counts.
double cost(const platform::Database &db, const QString &dimColumn, const QString &code, const FigureRange &r)
{
    FigureStatement s(Cost, QStringLiteral("CostAmt"), SaleSource);
    // Whole days like the amount, so a margin over the range matches.
    s.days(dayOf(r.from), dayOf(r.to));
    s.equalsUnlessAll(dimColumn, code);
    // A list of kinds, as the amounts take it, so a margin compares like with like.
    if (!isAllValue(r.kinds))
        s.inKinds(MakeQuotedInList(r.kinds));
    return s.sum(db).toDouble();
}

const QString ClientCode = QStringLiteral("Client_Code");

} // namespace

double SaleAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Amt, Amt, CommodityCode, Dimension::Plain, code, r);
}
double SaleQtyByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Qty, S, CommodityCode, Dimension::Plain, code, r);
}
double SaleTaxAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Tax, S, CommodityCode, Dimension::Plain, code, r);
}
double SaleAmtByClient(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Amt, S, ClientCode, Dimension::Plain, code, r);
}
double SaleQtyByClient(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Qty, S, ClientCode, Dimension::Plain, code, r);
}
double SaleTaxAmtByClient(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return saleRanged(db, Tax, S, ClientCode, Dimension::Plain, code, r);
}
// Dimension::Salesman is passed by this figure and its tax twin alone; the other range figures are
// Plain.
double SaleAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return saleRanged(db, Amt, Amt, ExemanName, Dimension::Salesman, name, r);
}
double SaleTaxAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return saleRanged(db, Tax, Tax, ExemanName, Dimension::Salesman, name, r);
}
double SaleAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return saleRanged(db, Amt, S, StoreName, Dimension::Plain, name, r);
}
double SaleTaxAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return saleRanged(db, Tax, S, StoreName, Dimension::Plain, name, r);
}

double SaleCostAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return cost(db, CommodityCode, code, r);
}
double SaleCostAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return cost(db, ExemanName, name, r);
}
// An empty store name or '全部' gives the cost over all stores.
double SaleCostAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return cost(db, StoreName, name, r);
}

// The month and year figures take no FigureRange, so neither a code nor bill kinds narrow them.
double SaleAmtByMonth(const platform::Database &db, int year, int month)
{
    return monthSum(db, SaleSource, Amt, year, month);
}
double SaleTaxAmtByMonth(const platform::Database &db, int year, int month)
{
    return monthSum(db, SaleSource, Tax, year, month);
}
double SaleAmtByYear(const platform::Database &db, int year)
{
    return yearSum(db, SaleSource, Amt, year);
}
double SaleTaxAmtByYear(const platform::Database &db, int year)
{
    return yearSum(db, SaleSource, Tax, year);
}

} // namespace userreport::business
