#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

// A bill's own identity: a random id given when the bill is made, written with its header in
// the register's database and in the account book, never given to another bill (each side's
// key refuses a second row with it). After a lost answer the bill is known by it, not by values
// each engine rounds its own way nor by a transaction id a crashed server hands out again.
//
// A bill made before bills carried one is known by what no upload changes: its till, its time
// to the millisecond, its amount and its lines. Not by its code: an upload (of this release or
// an older one) gives a bill another code when another till's bill holds its own, and a copy of
// the book from before that upload still holds it under the first. Every copy gives it the same
// identity; the upload sends such a bill with it.

namespace posdata {

// A new identity for a bill or a cash movement, never made before.
QString newRecordUid();

// Whether the database's bills carry an identity (a database made before gains the column when
// a program brings it up to date). Raises the database's error when it cannot be asked.
bool carriesBillUid(const platform::Database &db);

// A bill as it was sent, by what no upload changes: its till, amount, time and lines.
struct SentBillLine
{
    qint64 item = 0;
    qint64 commodity = 0;
    double quantity = 0;
    double price = 0;
};
struct SentBill
{
    QVariant till;
    double amount = 0;
    QDateTime time;
    QList<SentBillLine> lines;
};

// A bill header (columns ComputerNoid, billtime, amount) with its line rows (itemno,
// Commodityid, UnitQty, UnitPrice).
SentBill sentBillOf(const QSqlRecord &bill, const QList<QSqlRecord> &lines);
// The same with the lines of the bill under `code` read from `db`.
SentBill sentBillOf(platform::Database &db, const QString &code, const QSqlRecord &bill);

// The identity a bill made without one has from its values: its till, its time (to the
// millisecond), its amount and its lines (line number, commodity, quantity and price), each
// amount at four decimals. Never its code.
QString billIdentityFromValues(const SentBill &bill);

// What an identity says of its making, by its form: made at random with its bill (version 4,
// and any text of another form, which nothing but its own bill may claim), made from values by
// an upload (version 5: this release's, without the code, and the one before's, with it), or none.
enum class BillUidForm { None, Random, FromValues };
BillUidForm billUidForm(const QString &uid);

// The identity a bill header is known by: its own (column BillUid), or the one its values give
// with these lines.
QString billIdentityOf(const QSqlRecord &bill, const QList<QSqlRecord> &lines);

} // namespace posdata
