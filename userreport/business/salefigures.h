#pragma once

// Sales figures over ViewSaleDetail. Range figures take a bill-kind list
// (an all value counts every kind); cost figures take one kind, unsplit.

#include "userreport/business/detailfigures.h"

namespace userreport::business {

double SaleAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleQtyByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleTaxAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleAmtByClient(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleQtyByClient(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleTaxAmtByClient(const platform::Database &db, const QString &code, const FigureRange &r);
// The salesman figures read "空值", "<空值>" and "NULL" as the rows without one.
double SaleAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r);
double SaleTaxAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r);
double SaleAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r);
double SaleTaxAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r);

// `r.kinds` is one kind here; each line's cost is rounded to cents before summing.
double SaleCostAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double SaleCostAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r);
double SaleCostAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r);

// A month outside 1 to 12 matches nothing.
double SaleAmtByMonth(const platform::Database &db, int year, int month);
double SaleTaxAmtByMonth(const platform::Database &db, int year, int month);
double SaleAmtByYear(const platform::Database &db, int year);
double SaleTaxAmtByYear(const platform::Database &db, int year);

} // namespace userreport::business
