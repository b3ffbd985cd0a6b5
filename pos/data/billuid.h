#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QSqlRecord>
#include <QString>

// A bill's own identity: a random id given when the bill is made, written with its header in
// the register's database and in the account book, never given to another bill (each side's
// key refuses a second row with it). After a lost answer the bill is known by it, not by values
// each engine rounds its own way nor by a transaction id a crashed server hands out again.
//
// A bill made before bills carried one has its identity from what it is: its till, the code it
// was made under, its time to the millisecond and its amount. Every copy of the register's book
// gives it the same; the upload sends such a bill with it, and writes it into the bill before it
// gives the bill another code, so that a copy still holding the bill under its first code knows
// it under the new one.

namespace posdata {

// A new identity for a bill or a cash movement, never made before.
QString newRecordUid();

// Whether the database's bills carry an identity (a database made before gains the column when
// a program brings it up to date). Raises the database's error when it cannot be asked.
bool carriesBillUid(const platform::Database &db);

// The identity a bill made without one has from its values: its till, its code, its time (to
// the millisecond) and its amount (at four decimals).
QString billIdentityFromValues(qint64 till, const QString &code, const QDateTime &time, corelink::Currency amount);
// The same of a bill header (columns bilLevelCode, ComputerNoid, billtime, amount), under its code now.
QString billIdentityFromValues(const QSqlRecord &bill);

// The identity a bill header is known by: its own (column BillUid), or the one its values give.
QString billIdentityOf(const QSqlRecord &bill);

} // namespace posdata
