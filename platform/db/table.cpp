/*
 * Opens a table as an editable query: the given name is resolved against the database, the primary
 * key is read, and both are handed to Query before it opens.
 */
#include "platform/db/table.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlIndex>

namespace platform {

QString Table::resolvedName()
{
    Database &db = requireDatabase();
    const QString name = db.matchTableName(m_tableName);
    if (name.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(m_tableName));
    return name;
}

QString Table::selectStatement() const
{
    return QStringLiteral("select * from %1")
        .arg(requireDatabase().connection().driver()->escapeIdentifier(m_resolved, QSqlDriver::TableName));
}

void Table::doOpen()
{
    // Must come before Query::doOpen(), since selectStatement() builds its text from m_resolved.
    m_resolved = resolvedName();
    QStringList keys;
    const QSqlIndex pk = requireDatabase().connection().primaryIndex(m_resolved);
    for (int i = 0; i < pk.count(); ++i)
        keys << pk.fieldName(i);
    // A key over A and B becomes "A;B"; a table without a primary key gives an empty string.
    setUpdateTable(m_resolved, keys.join(QLatin1Char(';')));
    Query::doOpen();
}

void Table::EmptyTable()
{
    Database &db = requireDatabase();
    // Resolved afresh, because m_resolved is filled only by opening.
    const QString name = resolvedName();
    db.execSQL(QStringLiteral("delete from %1").arg(db.connection().driver()->escapeIdentifier(name, QSqlDriver::TableName)));
    if (Active())
        Refresh();
}

} // namespace platform
