#pragma once

#include "platform/db/database.h"

#include <QString>

// A cash movement's own identity: a random id (posdata::newRecordUid) given when the movement
// is made, written with it in the register's database and in the account book, never given
// to another movement (each side's key refuses a second row with it). A movement sent again
// (from a restored or copied register database, or after a lost answer) is known by it.

namespace posdata {

// Whether the database's cash movements carry an identity (a database made before gains the
// column when a program brings it up to date). Raises the database's error when it cannot be asked.
bool carriesCashUid(const platform::Database &db);

// Whether the server holds the movement made with `uid`. Raises the database's error when the
// server cannot be read.
bool cashMovementHeld(platform::Database &server, const QString &uid);

} // namespace posdata
