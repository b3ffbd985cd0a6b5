#pragma once

// The sums the sales and purchase detail figures share: a range of days for
// one dimension value and a bill-kind list, or a calendar month or year.

#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace userreport::business {

struct FigureRange
{
    QDateTime from;
    QDateTime to;
    QString kinds; // a comma-separated list, or one kind for the cost figures
};

enum class Dimension { Plain, Salesman };

// Columns the sales and purchase detail views share.
namespace detail {
inline const QString Amt = QStringLiteral("CommodityAmt");
inline const QString Qty = QStringLiteral("Base_Qty");
inline const QString Tax = QStringLiteral("TaxAmt");
inline const QString S = QStringLiteral("s");
inline const QString CommodityCode = QStringLiteral("Commodity_Code");
inline const QString ExemanName = QStringLiteral("Exeman_Name");
inline const QString StoreName = QStringLiteral("Store_Name");
} // namespace detail

// `measure` summed as `column` over `view`; the all values drop the
// dimension and the kinds, the salesman reads the empty values as "none".
double rangedSum(const platform::Database &db, const QString &view, const QString &measure, const QString &column,
    const QString &dimColumn, Dimension dim, const QString &code, const FigureRange &r);
// A month outside 1 to 12 matches nothing.
double monthSum(const platform::Database &db, const QString &view, const QString &measure, int year, int month);
double yearSum(const platform::Database &db, const QString &view, const QString &measure, int year);

} // namespace userreport::business
