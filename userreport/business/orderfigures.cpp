/*
 * Sums the cent-rounded line amounts of sales and purchase orders by commodity, client, vendor or
 * salesman. Apart from two that return 0, the public functions choose a join, a code and, where it
 * varies, a quantity column, and hand them to a helper. In filtered an all value drops the code
 * condition; ordered, openAtStart and openAtEnd go through grouped, which compares the code
 * whatever it is. The sources name the order o and its line d, and each join names its table c;
 * the column texts rely on that.
 */
#include "userreport/business/orderfigures.h"

#include "userreport/business/figurestatement.h"

namespace userreport::business {

namespace {

// Each line's amount is taken to cents before it is added.
QString cents(const QString &qty)
{
    return lineCents(QStringLiteral("d.") + qty, QStringLiteral("d.Price"));
}

const QString Sales = QStringLiteral("SalesOrder o join SalesOrderDetail d on d.SalesOrderID = o.SalesOrderID");
const QString Purchases = QStringLiteral("PurchaseOrder o join PurchaseOrderDetail d on d.OrderID = o.OrderID");
// An inner join: a line whose commodity is missing from the table drops out, even when the code is
// an all value.
const QString ByCommodity = QStringLiteral(" join Commodity c on c.CommodityID = d.CommodityID");
const QString ByClient = QStringLiteral(" join Client c on c.ClientID = o.ClientID");
const QString ByVendor = QStringLiteral(" join Vendor c on c.VendorID = o.VendorID");
// A left join keeps the orders without a salesman, which the all values and the empty values both
// have to count.
const QString BySalesman = QStringLiteral(" left join Employee c on c.EmployeeID = o.SellManID");
const QString Date = QStringLiteral("o.InvoiceDate");

// Decides which column of c is compared and whether the empty values apply: under Code, 'NULL' is
// an ordinary code.
enum class Filter { Code, Salesman };

double filtered(const platform::Database &db, const QString &orders, const QString &dimJoin, Filter filter,
    const QString &qty, const QString &code, const QDateTime &from, const QDateTime &to)
{
    FigureStatement s(cents(qty), QStringLiteral("Amt"), orders + dimJoin, Date);
    s.days(dayOf(from), dayOf(to));
    // Tests the order's own column and not c.Name, because after the left join c.Name is null as
    // well for an id that no employee has.
    if (filter == Filter::Salesman && isEmptyValue(code))
        s.addCondition(QStringLiteral("o.SellManID is null"));
    else
        s.equalsUnlessAll(filter == Filter::Salesman ? QStringLiteral("c.Name") : QStringLiteral("c.Code"), code);
    return s.sum(db).toDouble();
}

// A dimension of the sales figures that take their code literally: its join
// and the column compared with the code. Every row holding the code counts,
// as in the other figures, also where migrated catalogues hold a code twice.
struct Grouped
{
    QString join;
    QString codeColumn;
};

// These copy the join texts while the program starts, so ByCommodity and ByClient must be defined
// above them in this file.
const Grouped Commodities { ByCommodity, QStringLiteral("c.Code") };
const Grouped Clients { ByClient, QStringLiteral("c.Code") };
// An inner join is enough here: the name is compared by '=', which an order without an employee
// could not meet.
const Grouped Salesmen { QStringLiteral(" join Employee c on c.EmployeeID = o.SellManID"), QStringLiteral("c.Name") };

// Leaves the statement without a date bound; the caller adds one before sum, or orders of every
// date count. The code takes p0, so a date that follows is p1.
FigureStatement grouped(const Grouped &g, const QString &measure, const QString &column, const QString &code)
{
    FigureStatement s(measure, column, Sales + g.join, Date);
    s.equals(g.codeColumn, code);
    return s;
}

// The open quantity is taken first and the amount rounded once. With 2 ordered, 1 taken and a
// price of 0.004 the line gives 0.00, while rounding both amounts apart would give 0.01 less 0.00.
const QString Open = lineCents(QStringLiteral("d.Quantity - d.TakeQty"), QStringLiteral("d.Price"));

QDate firstOfMonth(const QDateTime &date)
{
    const QDate d = dayOf(date);
    return QDate(d.year(), d.month(), 1);
}

// Open at a month's start: every order dated before its first day, so the
// start of a month is the end of the month before.
double openAtStart(const platform::Database &db, const Grouped &g, const QString &code, const QDateTime &date)
{
    FigureStatement s = grouped(g, Open, QStringLiteral("QCOrderEnAmt"), code);
    // For 17 March this asks for orders before 1 March, so none of March itself counts.
    s.before(firstOfMonth(date));
    return s.sum(db).toDouble();
}

// For 17 December 2024 the bound is 1 January 2025, as addMonths carries the year. It limits the
// order date alone; TakeQty is read as it stands when the query runs.
double openAtEnd(const platform::Database &db, const Grouped &g, const QString &code, const QDateTime &date)
{
    FigureStatement s = grouped(g, Open, QStringLiteral("QMOrderEnAmt"), code);
    s.before(firstOfMonth(date).addMonths(1));
    return s.sum(db).toDouble();
}

double ordered(const platform::Database &db, const QString &qty, const QString &column, const QString &code,
    const QDateTime &from, const QDateTime &to)
{
    FigureStatement s = grouped(Commodities, cents(qty), column, code);
    s.days(dayOf(from), dayOf(to));
    return s.sum(db).toDouble();
}

const QString OrderedQty = QStringLiteral("Quantity");
const QString Taken = QStringLiteral("TakeQty");
const QString Received = QStringLiteral("RCVDQty");

} // namespace

double PurchaseOrderAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, ByCommodity, Filter::Code, OrderedQty, code, from, to);
}
double PurchaseOrderReceivedAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, ByCommodity, Filter::Code, Received, code, from, to);
}
double PurchaseOrderAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, ByVendor, Filter::Code, OrderedQty, code, from, to);
}
double PurchaseOrderReceivedAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, ByVendor, Filter::Code, Received, code, from, to);
}
// Employees who share a name are added together, since the name is what is compared.
double PurchaseOrderAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, BySalesman, Filter::Salesman, OrderedQty, name, from, to);
}
double PurchaseOrderReceivedAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Purchases, BySalesman, Filter::Salesman, Received, name, from, to);
}
// Leaves its arguments unread but keeps the full signature, so it still fits an OrderDayFigure.
double PurchaseOrderOpenAmtStartByCommodity(const platform::Database &, const QString &, const QDateTime &)
{
    return 0.0;
}
double PurchaseOrderOpenAmtEndByCommodity(const platform::Database &, const QString &, const QDateTime &)
{
    return 0.0;
}

// This and the taken figure go through ordered, so '全部' is looked up as a code. The client and
// salesman figures below use filtered and accept the all values.
double SaleOrderAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return ordered(db, OrderedQty, QStringLiteral("OrderAmt"), code, from, to);
}
double SaleOrderTakenAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return ordered(db, Taken, QStringLiteral("OrderExAmt"), code, from, to);
}
double SaleOrderAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Sales, ByClient, Filter::Code, OrderedQty, code, from, to);
}
double SaleOrderTakenAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Sales, ByClient, Filter::Code, Taken, code, from, to);
}
double SaleOrderAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Sales, BySalesman, Filter::Salesman, OrderedQty, name, from, to);
}
double SaleOrderTakenAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to)
{
    return filtered(db, Sales, BySalesman, Filter::Salesman, Taken, name, from, to);
}

double SaleOrderOpenAmtStartByCommodity(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return openAtStart(db, Commodities, code, date);
}
double SaleOrderOpenAmtEndByCommodity(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return openAtEnd(db, Commodities, code, date);
}
double SaleOrderOpenAmtStartByClient(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return openAtStart(db, Clients, code, date);
}
double SaleOrderOpenAmtEndByClient(const platform::Database &db, const QString &code, const QDateTime &date)
{
    return openAtEnd(db, Clients, code, date);
}
// The open figures by salesman compare the name as it stands, so an empty value does not ask for
// the orders without a salesman, as it does in SaleOrderAmtBySalesman.
double SaleOrderOpenAmtStartBySalesman(const platform::Database &db, const QString &name, const QDateTime &date)
{
    return openAtStart(db, Salesmen, name, date);
}
double SaleOrderOpenAmtEndBySalesman(const platform::Database &db, const QString &name, const QDateTime &date)
{
    return openAtEnd(db, Salesmen, name, date);
}

} // namespace userreport::business
