#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QSqlRecord>
#include <QString>

// A cash movement's own identity: a random id (posdata::newRecordUid) given when the movement
// is made, written with it in the register's database and in the account book, never given
// to another movement (each side's key refuses a second row with it). A movement sent again
// (from a restored or copied register database, or after a lost answer) is known by it.
//
// A movement made before movements carried one has its identity from what it is: the cashier,
// the time to the millisecond and the amounts (the book keeps no till for a movement). Every
// copy of such a row gets the same identity, so a restored book cannot send it as a new one;
// and a movement the book holds without an identity (sent by an older register, or to a book
// that had no column yet) is known by the same values.

namespace posdata {

// What a movement is, as every copy of it has it.
struct CashMovement
{
    int operatorId = 0;
    QDateTime time;
    corelink::Currency in;
    corelink::Currency out;
    // The identity it was made with; empty when made before movements carried one.
    QString uid;
};

// The movement of a TurnoverCash row (columns InvoiceDate, incash, outcash, OperatorID and,
// where the database keeps it, CashUid).
CashMovement cashMovementOf(const QSqlRecord &row);

// The identity of a movement made without one; `occurrence` tells apart rows of one database
// that agree in every value (the second such row: 2).
QString identityFromValues(const CashMovement &movement, int occurrence = 1);

// Whether the database's cash movements carry an identity (a database made before gains the
// column when a program brings it up to date). Raises the database's error when it cannot be asked.
bool carriesCashUid(const platform::Database &db);

// Whether the server holds the movement made with `uid`. Raises the database's error when the
// server cannot be read.
bool cashMovementHeld(platform::Database &server, const QString &uid);

// What the server holds of a database's movements, asked one movement at a time: under its
// identity (stored, or from its values for a row made without one), or as a row without identity
// of the same cashier, time and amounts. Rows of one database that agree in every value count
// one by one against the server's rows without identity. Raises the database's error when the
// server cannot be read.
class ServerCash
{
public:
    explicit ServerCash(platform::Database &server);
    bool holds(const CashMovement &movement);

private:
    // The server's rows without identity that agree with the movement in every value.
    int withoutIdentity(const CashMovement &movement);

    platform::Database &m_server;
    bool m_serverUid = false;
    // By the values' identity: rows seen without an identity of their own, and rows matched so far.
    QHash<QString, int> m_made;
    QHash<QString, int> m_matched;
};

} // namespace posdata
