#pragma once

#include "corelink/currency.h"
#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlRecord>
#include <QString>

// A cash movement's own identity: a random id (posdata::newRecordUid) given when the movement
// is made, written with it in the register's database and in the account book, never given
// to another movement (each side's key refuses a second row with it). A movement sent again
// (from a restored or copied register database, or after a lost answer) is known by it.
//
// A movement made before movements carried one has its identity from what it is: the cashier,
// the time to the millisecond and the amounts (the book keeps no till for a movement). Every
// copy of such a row gets the same identity; and since the book may hold it under none or
// another (older registers sent it without one, or numbered it at random as they sent it), it is
// known there by the same values, in whatever form a book keeps its time.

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

// Whether `db` holds the movement made with `uid`. Raises the database's error when it cannot be read.
bool cashMovementHeld(platform::Database &db, const QString &uid);

// What the server holds of a register book's movements, asked one movement at a time.
// A movement made with an identity is the server's row with it, or (sent to a book that had no
// column yet) a row without identity of the same values. A movement without one, or with the
// identity its values give, is any server row of the same cashier, time to the millisecond and
// amounts, whatever identity that row carries (older registers sent such rows with none, or
// numbered them at random as they sent them), unless the register's book holds that identity
// for another movement. Alike rows count one by one: n alike here against m alike there.
// Raises the database's error when either book cannot be read.
class ServerCash
{
public:
    ServerCash(platform::Database &server, platform::Database &local);
    bool holds(const CashMovement &movement);

private:
    struct ServerRow
    {
        QString uid; // empty: none
        bool taken = false;
    };
    // The server's rows of one cashier, time and amounts, and what was asked of them so far.
    struct Alike
    {
        QList<ServerRow> rows;
        int asked = 0;
        QSet<QString> fromValues;
    };

    // Null when the server holds no row alike (not kept: most movements are new). `ownThere`:
    // the server holds the row under the movement's own identity.
    Alike *alike(const CashMovement &movement, bool *ownThere);
    QList<ServerRow> readAlike(const CashMovement &movement, bool *ownThere);
    bool madeFromValues(const CashMovement &movement, Alike &group);
    bool heldHere(const QString &uid);

    platform::Database &m_server;
    platform::Database &m_local;
    bool m_serverUid = false;
    bool m_localUid = false;
    QHash<QString, Alike> m_alike;
    QHash<QString, bool> m_heldHere;
};

} // namespace posdata
