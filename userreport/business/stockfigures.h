#pragma once

// Stock figures over ViewInvInout for one store and one commodity, or all of
// them (the all values). The store comes first, then the commodity.

#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace userreport::business {

// On hand: movements before the day (start) or through the whole day (end).
double StockQtyAtStart(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date);
double StockQtyAtEnd(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date);
double StockAmtAtStart(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date);
double StockAmtAtEnd(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &date);

// Moved from the first through the last day; an empty kind list counts every kind.
double StockInQty(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds);
double StockOutQty(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds);
double StockInAmt(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds);
double StockOutAmt(const platform::Database &db, const QString &store, const QString &commodity, const QDateTime &from,
    const QDateTime &to, const QString &kinds);

} // namespace userreport::business
