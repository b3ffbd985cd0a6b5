#pragma once

// Order figures: ordered, taken (sales) or received (purchase) amounts of
// the orders dated within a range of days, and the open amount of a month's
// sales orders. The filtered figures know the all values (and, for the
// salesman, the empty values); the per-commodity, -client and -salesman
// sales figures compare the code literally and read the lowest id's sum.

#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace userreport::business {

using OrderRangeFigure = double (*)(const platform::Database &, const QString &, const QDateTime &, const QDateTime &);
using OrderDayFigure = double (*)(const platform::Database &, const QString &, const QDateTime &);

double PurchaseOrderAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PurchaseOrderReceivedAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PurchaseOrderAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PurchaseOrderReceivedAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PurchaseOrderAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to);
double PurchaseOrderReceivedAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to);
// No purchase counterpart of the open amounts: always 0, no database read.
double PurchaseOrderOpenAmtStartByCommodity(const platform::Database &db, const QString &code, const QDateTime &date);
double PurchaseOrderOpenAmtEndByCommodity(const platform::Database &db, const QString &code, const QDateTime &date);

double SaleOrderAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double SaleOrderTakenAmtByCommodity(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double SaleOrderAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double SaleOrderTakenAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double SaleOrderAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to);
double SaleOrderTakenAmtBySalesman(const platform::Database &db, const QString &name, const QDateTime &from, const QDateTime &to);

// Start: orders dated exactly at the first day of the date's month.
// End: orders dated up to and including the last day of the date's month.
double SaleOrderOpenAmtStartByCommodity(const platform::Database &db, const QString &code, const QDateTime &date);
double SaleOrderOpenAmtEndByCommodity(const platform::Database &db, const QString &code, const QDateTime &date);
double SaleOrderOpenAmtStartByClient(const platform::Database &db, const QString &code, const QDateTime &date);
double SaleOrderOpenAmtEndByClient(const platform::Database &db, const QString &code, const QDateTime &date);
double SaleOrderOpenAmtStartBySalesman(const platform::Database &db, const QString &name, const QDateTime &date);
double SaleOrderOpenAmtEndBySalesman(const platform::Database &db, const QString &name, const QDateTime &date);

} // namespace userreport::business
