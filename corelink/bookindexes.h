#pragma once

// Indexes and columns the account book gained after books were first made. A
// book made before one of them gets it when a program opens the book: the same
// list on both engines, each made only where it is missing.

#include "corelink/corelink_export.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace corelink {

struct CORELINK_EXPORT BookIndex
{
    QString name;
    QString table;
    // `create index ... on <table> <definition>`: the columns and any `where`.
    QString definition;
    bool unique = false;

    // CONCURRENTLY (PostgreSQL only) does not keep the table's writers waiting.
    QString createStatement(bool concurrently = false) const;
};

// The cash upload's key: numbered movements (id other than 0) are unique.
CORELINK_EXPORT const BookIndex &cashKeyIndex();
// Every later index, the cash key first.
CORELINK_EXPORT const QList<BookIndex> &laterBookIndexes();

CORELINK_EXPORT bool hasIndex(const platform::Database &db, const QString &name);

struct CORELINK_EXPORT BookColumn
{
    QString table;
    QString name;
    // Its type on each engine.
    QString sqliteType;
    QString postgresType;

    QString addStatement(const platform::Database &db) const;
};

// The bills' own identity, given when a bill is made (PosComputerBill.BillUid), and its key:
// in the account book and in a register's own database alike.
CORELINK_EXPORT const BookColumn &billUidColumn();
CORELINK_EXPORT const BookIndex &billUidIndex();

CORELINK_EXPORT bool hasColumn(const platform::Database &db, const BookColumn &column);

// Makes the bills' identity column and its key where missing (a register's own
// database made before them). Never throws: empty when both are there, else why not.
CORELINK_EXPORT QString ensureBillUid(platform::Database &db);

// Numbered cash movements sharing an id, as "id 7 (2 行)", lowest ids first, at most five.
CORELINK_EXPORT QStringList duplicateNumberedCash(const platform::Database &db);

// What stops the cash key from being made: duplicate numbered movements (named)
// or the database's refusal. Empty when the key is there, made now if it was missing.
CORELINK_EXPORT QString ensureCashKey(platform::Database &db);

struct BookUpgrade
{
    QStringList created;
    // One text per index that could not be made, saying why.
    QStringList failed;
    // Indexes that waited on another connection's lock past the lock time-out: try again later.
    QStringList waiting;
};

// Makes every later column and index the book lacks; a table the book does not
// have is skipped. It waits on another connection's lock no longer than the
// database's lock time-out (the index is then listed as waiting). Never throws: a
// login without the right to make indexes (a register
// on PostgreSQL) keeps working on the book as it is.
CORELINK_EXPORT BookUpgrade bringBookUpToDate(platform::Database &db);

} // namespace corelink
