#pragma once

// Sales figures over ViewSaleDetail. Range figures take a bill-kind list
// (an all value counts every kind); cost figures take one kind, unsplit.

#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace userreport::business {

struct SaleRange
{
    QDateTime from;
    QDateTime to;
    QString kinds;
};

double SaleAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleQtyByCommodity(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleTaxAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleAmtByClient(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleQtyByClient(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleTaxAmtByClient(const platform::Database &db, const QString &code, const SaleRange &r);
// The salesman figures read "空值", "<空值>" and "NULL" as the rows without one.
double SaleAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r);
double SaleTaxAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r);
double SaleAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r);
double SaleTaxAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r);

// `r.kinds` is one kind here; each line's cost is rounded to cents before summing.
double SaleCostAmtByCommodity(const platform::Database &db, const QString &code, const SaleRange &r);
double SaleCostAmtBySalesman(const platform::Database &db, const QString &name, const SaleRange &r);
double SaleCostAmtByStore(const platform::Database &db, const QString &name, const SaleRange &r);

// A month outside 1 to 12 matches nothing.
double SaleAmtByMonth(const platform::Database &db, int year, int month);
double SaleTaxAmtByMonth(const platform::Database &db, int year, int month);
double SaleAmtByYear(const platform::Database &db, int year);
double SaleTaxAmtByYear(const platform::Database &db, int year);

} // namespace userreport::business
