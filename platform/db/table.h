#pragma once

#include "platform/db/query.h"

namespace platform {

// A dataset over one table: opens all rows and writes Append/Edit/Delete back by
// the table's primary key. The name is checked against the database's own list
// of tables before it reaches any statement.
class Table : public Query
{
public:
    Table() = default;
    explicit Table(Database *database)
        : Query(database)
    {
    }

    const QString &TableName() const { return m_tableName; }
    void setTableName(const QString &name) { m_tableName = name; }
    // Kept for callers that ask for it; the engines lock rows, not whole tables.
    bool Exclusive = false;

    // Deletes every row of the table (the dataset stays open, now empty).
    void EmptyTable();

protected:
    void doOpen() override;
    QString selectStatement() const override;

private:
    QString resolvedName();

    QString m_tableName;
    QString m_resolved;
};

} // namespace platform
