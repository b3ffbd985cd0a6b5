#pragma once

// Columns and indexes a database gained after it was first made. The schema
// script a database is made from (schema/<name>/<engine>.sql) is their one
// source: a database made before gets each index the script makes and each
// later column, as the script writes them, where missing.

#include "corelink/corelink_export.h"
#include "platform/db/serverresolver.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace corelink {

// The schemas of the account book and of a register's own database.
CORELINK_EXPORT extern const QString kAccountBookSchema;
CORELINK_EXPORT extern const QString kRegisterSchema;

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

struct CORELINK_EXPORT BookColumn
{
    QString table;
    QString name;
    // As the schema declares it on the database's engine.
    QString type;

    QString addStatement() const;
};

// Every index the schema makes, in its order, as written for `engine`. Raises
// platform::Exception when the schema cannot be read.
CORELINK_EXPORT const QList<BookIndex> &laterBookIndexes(platform::Engine engine,
                                                         const QString &schema = kAccountBookSchema);
// One of them by name (case aside); raises platform::Exception when the schema makes none.
CORELINK_EXPORT BookIndex schemaIndex(platform::Engine engine, const QString &schema, const QString &name);
// A column as the schema declares it; raises platform::Exception when the schema has none.
CORELINK_EXPORT BookColumn schemaColumn(platform::Engine engine, const QString &schema, const QString &table,
                                        const QString &name);

// Columns added to tables after databases were first made, as "Table.Column": made where
// missing, before the indexes (which may be on them). The list is the schema folder's
// later-columns.txt, which scripts/setup-postgres reads too; raises platform::Exception
// when it cannot be read.
CORELINK_EXPORT QStringList laterColumnNames();

// The cash upload's key: numbered movements (id other than 0) are unique.
CORELINK_EXPORT extern const QString kCashKeyIndex;

CORELINK_EXPORT bool hasIndex(const platform::Database &db, const QString &name);
CORELINK_EXPORT bool hasColumn(const platform::Database &db, const QString &table, const QString &column);

// Numbered cash movements sharing an id, as "id 7 (2 行)", lowest ids first, at most five.
CORELINK_EXPORT QStringList duplicateNumberedCash(const platform::Database &db);

// What stops the cash key from being made: duplicate numbered movements (named)
// or the database's refusal. Empty when the key is there, made now if it was missing.
CORELINK_EXPORT QString ensureCashKey(platform::Database &db);

struct BookUpgrade
{
    QStringList created;
    // One text per column or index that could not be made, saying why.
    QStringList failed;
    // Indexes that waited on another connection's lock past the lock time-out: try again later.
    QStringList waiting;
    // The database server's own functions the shop's logins may still call here, which
    // only its administrator may revoke (stillCallableWarning names every database).
    QStringList stillCallable;
};

// Makes every later column and every schema index the database lacks; a table the
// database does not have is skipped. It waits on another connection's lock no longer
// than the database's lock time-out (the index is then listed as waiting). Never
// throws: a login without the right to make indexes (a register on PostgreSQL) keeps
// working on the database as it is. On PostgreSQL the schema's functions and views
// too, with the rights on the functions for the logins given (bookdefinitions.h).
CORELINK_EXPORT BookUpgrade bringBookUpToDate(platform::Database &db, const QString &schema = kAccountBookSchema,
                                              const QString &reportsLogin = {}, const QString &registersLogin = {});

} // namespace corelink
