#pragma once

#include "pos/data/billuid.h"

#include "platform/db/database.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// What the account book holds of a bill a register sent, by a sale or by the upload: every
// question of that kind, each asked one way. A bill made with an identity is known by it
// alone; a bill made before bills carried one, by the older rule below. Each function raises
// the database's error when the server cannot be read.

namespace posdata {

// What the server's bills say of a bill made with `uid` (empty: made before bills carried one)
// and saved under `code`.
enum class BillOnServer {
    Found, // a bill with this identity, under whatever code
    Absent, // none; the code is free or another bill's
    ByOldRule, // the book keeps no identities, or the code's bill was saved without one: only
               // the older rule can tell
};
BillOnServer findBillByUid(platform::Database &server, const QString &code, const QString &uid);

// The older rule: the server's bill under `code` is `bill` when till, amount (within 0.0001),
// time (to the millisecond) and lines (line number, commodity, quantity and price at four
// decimals, a fifth-decimal tie counting either way) agree. Another till's bill may agree in
// code, amount and time: the till and the lines tell them apart.
bool sameBillUnderCode(platform::Database &server, const QString &code, const SentBill &bill);

// The server's bill that is `bill`, a bill made without a random identity of its own, under
// whatever code and with whatever identity from values (billUidForm) any release's upload gave
// it, or none: a bill to upload (returntag above 0) of the same till at the same millisecond,
// found through the book's till-and-time index, with the amount within 0.0001 and the lines,
// compared as sameBillUnderCode does. A bill with a random identity is never it. Its code;
// empty when there is none.
QString codeOfBillByValues(platform::Database &server, const SentBill &bill);

// Whether the server holds the bill `sent` whose header `bill` (its column BillUid) is saved
// under `code`: a bill with a random identity by it, under any code (or, where only the older
// rule can tell, by that rule under its code); any other by the identity its values give
// (billuid.h) or the one it carries, by the older rule under its code, or by its values under
// any code (codeOfBillByValues). The one rule of the upload, the day report and the bill list.
bool serverHoldsBill(platform::Database &server, const QString &code, const QSqlRecord &bill, const SentBill &sent);
// The same for the bill `local` holds under `code`, with its header `bill`.
bool serverHoldsLocalBill(platform::Database &server, platform::Database &local, const QString &code, const QSqlRecord &bill);
// The same with the header read from `local`; false when `local` has no bill under `code`.
bool serverHoldsLocalBill(platform::Database &server, platform::Database &local, const QString &code);

// Whether the server holds a bill under `code`, whichever till saved it.
bool serverHoldsCode(platform::Database &server, const QString &code);

// Whether the server's bill with this code was written by that transaction (an id from
// platform::currentTransaction, which the bill's header is stamped with, PostgreSQL). A
// committed id alone may be another bill's after a server crash.
bool billWrittenBy(platform::Database &server, const QString &billCode, const QString &transaction);

} // namespace posdata
