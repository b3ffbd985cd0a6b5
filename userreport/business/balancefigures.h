#pragma once

// Receivables of clients and payables to vendors between two days, and a
// client's or vendor's net balance (Balance less PrepayAmount) at the start
// or the end of a day, rolled back from today over the later movements.
// The amounts know the all values; the balances always need the code.

#include <QDateTime>
#include <QString>

namespace platform {
class Database;
}

namespace userreport::business {

double ReceivableAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double ReceivableOpenAmtByClient(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PayableAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);
double PayableOpenAmtByVendor(const platform::Database &db, const QString &code, const QDateTime &from, const QDateTime &to);

double ClientBalanceAtStart(const platform::Database &db, const QString &code, const QDateTime &date);
double ClientBalanceAtEnd(const platform::Database &db, const QString &code, const QDateTime &date);
double VendorBalanceAtStart(const platform::Database &db, const QString &code, const QDateTime &date);
double VendorBalanceAtEnd(const platform::Database &db, const QString &code, const QDateTime &date);

} // namespace userreport::business
