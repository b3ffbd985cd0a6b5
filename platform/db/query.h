#pragma once

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/db/sqlparams.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform {

// Statements that write a query's changes back: `:Field` is the new value,
// `:OLD_Field` the value as loaded.
struct UpdateSQL
{
    QString ModifySQL;
    QString InsertSQL;
    QString DeleteSQL;
};

// A dataset over one SQL statement with `:name` parameters. Open fetches every
// row into memory; ExecSQL runs a statement that returns none. The rows are
// read-only unless the query is told how to write them back: a key over an
// update table, or update statements.
class Query : public DataSet
{
public:
    Query();
    explicit Query(Database *database);
    ~Query() override;

    // The database, directly or by its session name ("StartupDB").
    Database *database() const;
    void setDatabase(Database *database) { m_database = database; }
    const QString &DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString &name) { m_databaseName = name; }

    // The statement as lines, like the old string list; parameters follow the text.
    QStringList &SQL() { return m_sql; }
    const QStringList &SQL() const { return m_sql; }
    void setSQL(const QString &text);
    QString sqlText() const { return m_sql.join(QLatin1Char('\n')); }

    // Open sends the statement so that the engine accepts exactly one (for a
    // text that carries outside SQL; see singlestatement.h).
    void setSingleStatement(bool on) { m_singleStatement = on; }
    // Open reads a number beyond a double (an engine's infinity) as NULL instead
    // of refusing the value: for computed values out of range. A NaN is still
    // refused: the book holds it, and the refusal names its column.
    void setBeyondRangeAsNull(bool on) { m_beyondRangeAsNull = on; }

    TParams &Params();
    TParam &ParamByName(const QString &name) { return Params().ParamByName(name); }
    int ParamCount() { return Params().Count(); }

    // Runs a statement without a result set; returns (and keeps) the rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }

    // Write-back by key: `keyFields` ("A;B") identify a row of `table`.
    void setUpdateTable(const QString &table, const QString &keyFields);
    const QString &UpdateTableName() const { return m_updateTable; }
    const QString &KeyFields() const { return m_keyFields; }
    // Write-back by statements (takes precedence over the key).
    void setUpdateObject(const UpdateSQL &statements)
    {
        m_updateSql = statements;
        m_hasUpdateSql = true;
        m_boundUpdateSql = {};
    }
    void clearUpdateObject() { m_hasUpdateSql = false; }

    // Writes the cached changes. Outside a transaction it runs in its own and,
    // on success, forgets the written changes; inside the caller's transaction the
    // caller commits and then calls CommitUpdates(). On failure nothing is kept
    // in the database and every change stays pending.
    void ApplyUpdates();
    // Applies several datasets in one transaction, the old database-level form.
    static void ApplyUpdates(Database &database, const QList<Query *> &dataSets);

protected:
    void doOpen() override;
    void doClose() override;
    void doInsertRecord(Record &newValues) override;
    void doUpdateRecord(const Record &oldValues, const Record &newValues) override;
    void doDeleteRecord(const Record &oldValues) override;
    bool canModifyRows() const override;

    // The statement Open runs (a table builds its own).
    virtual QString selectStatement() const { return sqlText(); }
    BoundValues boundParams();
    Database &requireDatabase() const;
    // Field names of the update table, keyed upper-case, in the engine's spelling.
    void resolveUpdateColumns();

    QString m_updateTable;   // the engine's spelling once resolved
    QString m_keyFields;

private:
    // An update statement with its markers resolved to fields once, not per row.
    struct BoundStatement
    {
        QString sql;
        QVector<int> fieldIndex; // per marker
        QVector<bool> old;       // per marker: `:OLD_Field`
        bool resolved = false;
    };

    // Writes the pending changes; the values the engine filled into inserted rows are collected.
    void applyPending(QList<QPair<TBookmarkStr, QVector<QVariant>>> *filled);
    const BoundStatement &boundStatement(BoundStatement &slot, const QString &sql);
    QVariantList recordValues(BoundStatement &slot, const QString &sql, const Record *newValues,
                              const Record *oldValues);
    QString quoted(const QString &identifier) const;
    QString returningList() const;

    Database *m_database = nullptr;
    QString m_databaseName;
    QStringList m_sql;
    QString m_parsedSql;
    Engine m_parsedEngine = Engine::SQLite;
    TParams m_params;
    int m_rowsAffected = 0;
    bool m_singleStatement = false;
    bool m_beyondRangeAsNull = false;
    UpdateSQL m_updateSql;
    bool m_hasUpdateSql = false;

    // Resolved at open: data fields that map to update-table columns.
    struct ColumnMap
    {
        int fieldIndex;
        QString column;     // the engine's spelling
        bool autoValue;     // filled by the engine when left empty
        bool hasDefault;    // the engine fills something when the column is left out
        QString quoted;     // as it goes into statements
        QString marker;     // its parameter name in generated statements
    };
    QList<ColumnMap> m_columns;
    QList<int> m_keyColumns;  // indexes into m_columns
    QString m_quotedTable;
    QHash<quint64, QString> m_insertSql; // by the set of columns given
    QHash<quint64, QString> m_modifySql; // by the set of columns changed
    QString m_deleteSql;
    struct
    {
        BoundStatement modify, insert, remove;
    } m_boundUpdateSql;
};

} // namespace platform
