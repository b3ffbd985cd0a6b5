/*
 * Answers each purchase figure by passing a measure and, where needed, a grouping to the shared
 * sums of detailfigures.h. Range figures go through purchaseRanged, which fixes the source; month
 * and year figures call monthSum and yearSum with the source themselves. Nothing is computed or
 * kept here, so a change to how rows are picked or added belongs in the shared code.
 */
#include "userreport/business/purchasefigures.h"

namespace userreport::business {

using namespace detail;

namespace {

// Must match the view's name in the database letter for letter; a corrected spelling would name
// another view.
const QString PurchaseSource = QStringLiteral("PurchaseDeatilView");
const QString VendorCode = QStringLiteral("Vendor_Code");

// Four of the arguments are plain QString, so a measure and a column that change places still
// compile.
double purchaseRanged(const platform::Database &db, const QString &measure, const QString &column,
    const QString &dimColumn, Dimension dim, const QString &code, const FigureRange &r)
{
    return rangedSum(db, PurchaseSource, measure, column, dimColumn, dim, code, r);
}

} // namespace

double PurchaseAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return purchaseRanged(db, Amt, Amt, CommodityCode, Dimension::Plain, code, r);
}
double PurchaseQtyByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return purchaseRanged(db, Qty, S, CommodityCode, Dimension::Plain, code, r);
}
double PurchaseTaxAmtByCommodity(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return purchaseRanged(db, Tax, S, CommodityCode, Dimension::Plain, code, r);
}
double PurchaseAmtByVendor(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return purchaseRanged(db, Amt, Amt, VendorCode, Dimension::Plain, code, r);
}
double PurchaseTaxAmtByVendor(const platform::Database &db, const QString &code, const FigureRange &r)
{
    return purchaseRanged(db, Tax, S, VendorCode, Dimension::Plain, code, r);
}
// ExemanName goes together with Dimension::Salesman here and in the tax twin; the other range
// figures are Plain.
double PurchaseAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return purchaseRanged(db, Amt, Amt, ExemanName, Dimension::Salesman, name, r);
}
double PurchaseTaxAmtBySalesman(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return purchaseRanged(db, Tax, Amt, ExemanName, Dimension::Salesman, name, r);
}
// Stores are picked by name, while commodities and vendors are picked by code.
double PurchaseAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return purchaseRanged(db, Amt, S, StoreName, Dimension::Plain, name, r);
}
double PurchaseTaxAmtByStore(const platform::Database &db, const QString &name, const FigureRange &r)
{
    return purchaseRanged(db, Tax, S, StoreName, Dimension::Plain, name, r);
}

// Takes no code and no bill kinds. A month outside 1 to 12 matches nothing, as for the sales
// figures, which call the same monthSum.
double PurchaseAmtByMonth(const platform::Database &db, int year, int month)
{
    return monthSum(db, PurchaseSource, Amt, year, month);
}
double PurchaseTaxAmtByMonth(const platform::Database &db, int year, int month)
{
    return monthSum(db, PurchaseSource, Tax, year, month);
}
double PurchaseAmtByYear(const platform::Database &db, int year)
{
    return yearSum(db, PurchaseSource, Amt, year);
}
double PurchaseTaxAmtByYear(const platform::Database &db, int year)
{
    return yearSum(db, PurchaseSource, Tax, year);
}

} // namespace userreport::business
