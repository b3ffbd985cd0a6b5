#include "userreport/business/salefigures.h"

#include "userreport/business/figurestatement.h"

namespace userreport::business {

namespace {

const QString Source = QStringLiteral("ViewSaleDetail");
const QString Amt = QStringLiteral("CommodityAmt");
const QString Qty = QStringLiteral("Base_Qty");
const QString Tax = QStringLiteral("TaxAmt");
const QString Cost = QStringLiteral("round(cast(Base_APrice * Base_Qty as numeric), 2)");

enum class Dim { Plain, Salesman };

double ranged(const platform::Database &db, const QString &measure, const QString &column, const QString &dimColumn,
    Dim dim, const QString &code, const SaleRange &r)
{
    FigureStatement s(measure, column, Source);
    s.betweenDays(dayOf(r.from), dayOf(r.to));
    if (dim == Dim::Salesman)
        s.salesman(dimColumn, code);
    else
        s.equalsUnlessAll(dimColumn, code);
    if (!isAllValue(r.kinds))
        s.inKinds(MakeQuotedInList(r.kinds));
    return s.sum(db);
}

double cost(const platform::Database &db, const QString &dimColumn, const QString &code, const SaleRange &r)
{
    FigureStatement s(Cost, QStringLiteral("CostAmt"), Source);
    s.betweenDays(dayOf(r.from), dayOf(r.to));
    s.equalsUnlessAll(dimColumn, code);
    s.equalsUnlessAll(QStringLiteral("BillSequenceName"), r.kinds);
    return s.sum(db);
}

double period(const platform::Database &db, const QString &measure, QDate first, QDate last)
{
    FigureStatement s(measure, QStringLiteral("s"), Source);
    s.betweenDays(first, last);
    return s.sum(db);
}

const QString CommodityCode = QStringLiteral("Commodity_Code");
const QString ClientCode = QStringLiteral("Client_Code");
const QString ExemanName = QStringLiteral("Exeman_Name");
const QString StoreName = QStringLiteral("Store_Name");
const QString S = QStringLiteral("s");

} // namespace

double SaleAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Amt, Amt, CommodityCode, Dim::Plain, code, r);
}
double SaleQtyByCommodity(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Qty, S, CommodityCode, Dim::Plain, code, r);
}
double SaleTaxAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Tax, S, CommodityCode, Dim::Plain, code, r);
}
double SaleAmtByClient(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Amt, S, ClientCode, Dim::Plain, code, r);
}
double SaleQtyByClient(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Qty, S, ClientCode, Dim::Plain, code, r);
}
double SaleTaxAmtByClient(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return ranged(db, Tax, S, ClientCode, Dim::Plain, code, r);
}
double SaleAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return ranged(db, Amt, Amt, ExemanName, Dim::Salesman, name, r);
}
double SaleTaxAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return ranged(db, Tax, Tax, ExemanName, Dim::Salesman, name, r);
}
double SaleAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return ranged(db, Amt, S, StoreName, Dim::Plain, name, r);
}
double SaleTaxAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return ranged(db, Tax, S, StoreName, Dim::Plain, name, r);
}

double SaleCostAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r)
{
    return cost(db, CommodityCode, code, r);
}
double SaleCostAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return cost(db, ExemanName, name, r);
}
double SaleCostAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r)
{
    return cost(db, StoreName, name, r);
}

namespace {

// The month's days, or none when the month does not exist.
bool monthDays(int year, int month, QDate &first, QDate &last)
{
    first = QDate(year, month, 1);
    if (!first.isValid())
        return false;
    last = first.addMonths(1).addDays(-1);
    return true;
}

} // namespace

double SaleAmtByMonth(const platform::Database &db, int year, int month)
{
    QDate first, last;
    return monthDays(year, month, first, last) ? period(db, Amt, first, last) : 0.0;
}
double SaleTaxAmtByMonth(const platform::Database &db, int year, int month)
{
    QDate first, last;
    return monthDays(year, month, first, last) ? period(db, Tax, first, last) : 0.0;
}
double SaleAmtByYear(const platform::Database &db, int year)
{
    QDate first, last;
    return monthDays(year, 1, first, last) ? period(db, Amt, first, QDate(year, 12, 31)) : 0.0;
}
double SaleTaxAmtByYear(const platform::Database &db, int year)
{
    QDate first, last;
    return monthDays(year, 1, first, last) ? period(db, Tax, first, QDate(year, 12, 31)) : 0.0;
}

} // namespace userreport::business
