#pragma once

// Purchase figures over PurchaseDeatilView (the view's own spelling): the
// twins of the sales figures with the vendor for the client, no cost figures.

#include "userreport/business/detailfigures.h"

namespace userreport::business {

double PurchaseAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double PurchaseQtyByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double PurchaseTaxAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r);
double PurchaseAmtByVendor(const platform::Database &db, const QString &code, const FigureRange &r);
double PurchaseTaxAmtByVendor(const platform::Database &db, const QString &code, const FigureRange &r);
// The salesman figures read "空值", "<空值>" and "NULL" as the rows without one.
double PurchaseAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r);
double PurchaseTaxAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r);
double PurchaseAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r);
double PurchaseTaxAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r);

double PurchaseAmtByMonth(const platform::Database &db, int year, int month);
double PurchaseTaxAmtByMonth(const platform::Database &db, int year, int month);
double PurchaseAmtByYear(const platform::Database &db, int year);
double PurchaseTaxAmtByYear(const platform::Database &db, int year);

} // namespace userreport::business
