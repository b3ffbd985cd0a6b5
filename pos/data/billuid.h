#pragma once

#include "platform/db/database.h"

#include <QString>

// A bill's own identity: a random id given when the bill is made, written with its header in
// the register's database and in the account book, never given to another bill (each side's
// key refuses a second row with it). After a lost answer the bill is known by it, not by values
// each engine rounds its own way nor by a transaction id a crashed server hands out again.

namespace posdata {

// A new identity for a bill or a cash movement, never made before.
QString newRecordUid();

// Whether the database's bills carry an identity (a database made before gains the column when
// a program brings it up to date). Raises the database's error when it cannot be asked.
bool carriesBillUid(const platform::Database &db);

} // namespace posdata
