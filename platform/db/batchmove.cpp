/*
 * Copies rows from a source data set into a database table, one insert per row inside one
 * transaction. Names are settled first: the table and its columns are matched against the database
 * and paired with source fields, so a wrong mapping throws before a row is touched. Each insert
 * then has its own savepoint, which lets a refused row be recorded while the rest go on, unless
 * the abort flags stop the move.
 */
#include "platform/db/batchmove.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QScopeGuard>
#include <QSqlRecord>

namespace platform {

void BatchMove::Execute()
{
    m_moved = 0;
    m_keyViolations.clear();
    m_problems.clear();
    m_columns.clear();
    if (!Source || !Destination)
        throw EDatabaseError(QStringLiteral("Batch move needs a source and a destination"));
    Database *dbp = Destination->database();
    if (!dbp)
        throw EDatabaseError(QStringLiteral("Batch move: the destination has no database"));
    Database &db = *dbp;

    const QString table = db.matchTableName(Destination->TableName());
    if (table.isEmpty())
        throw EDatabaseError(QStringLiteral("Table '%1' does not exist").arg(Destination->TableName()));
    const QSqlRecord columns = db.connection().record(table);
    QSqlDriver *driver = db.connection().driver();

    // Pair each destination column with a source field; names come from the table itself.
    QList<Field *> sources;
    // sources, m_columns and quotedColumns grow in step: entry 0 of each belongs to the marker
    // :v0, entry 1 to :v1.
    QStringList quotedColumns;
    auto addPair = [&](const QString &dest, const QString &src) {
        int col = -1;
        for (int j = 0; j < columns.count(); ++j) {
            if (columns.fieldName(j).compare(dest.trimmed(), Qt::CaseInsensitive) == 0)
                col = j;
        }
        if (col < 0)
            throw EDatabaseError(QStringLiteral("Field '%1' is not a column of %2").arg(dest, table));
        sources << Source->FieldByName(src.trimmed());
        m_columns << columns.fieldName(col);
        quotedColumns << driver->escapeIdentifier(columns.fieldName(col), QSqlDriver::FieldName);
    };
    if (Mappings.isEmpty()) {
        for (Field *f : Source->fieldList()) {
            if (f->FieldKind() != fkData)
                continue;
            for (int j = 0; j < columns.count(); ++j) {
                if (columns.fieldName(j).compare(f->FieldName(), Qt::CaseInsensitive) == 0)
                    addPair(columns.fieldName(j), f->FieldName());
            }
        }
    } else {
        // The destination stands first: "ID=CODE" fills ID from CODE, and "ID" alone uses one name
        // for both sides.
        for (const QString &line : Mappings) {
            const int eq = line.indexOf(QLatin1Char('='));
            addPair(eq < 0 ? line : line.left(eq), eq < 0 ? line : line.mid(eq + 1));
        }
    }
    if (m_columns.isEmpty())
        throw EDatabaseError(QStringLiteral("Batch move: no source field matches a column of %1").arg(table));

    QStringList markers;
    for (int i = 0; i < m_columns.size(); ++i)
        markers << QStringLiteral(":v%1").arg(i);
    const QString tableName = driver->escapeIdentifier(table, QSqlDriver::TableName);
    const QString insert = QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(tableName, quotedColumns.join(QLatin1Char(',')), markers.join(QLatin1Char(',')));

    // A transaction the caller already opened stays the caller's: it is neither committed nor
    // rolled back here.
    const bool own = !db.InTransaction();
    if (own)
        db.StartTransaction();
    try {
        // Emptied inside the transaction, so when that is our own, a failed copy gets the old rows
        // back with the rollback.
        if (Mode == batCopy)
            db.execSQL(QStringLiteral("delete from %1").arg(tableName));
        Source->DisableControls();
        // The guard turns the controls back on when a row throws, too.
        const auto restoreControls = qScopeGuard([&] { Source->EnableControls(); });
        Source->First();
        int recNo = 0;
        // The limit counts rows read, not rows moved: with RecordCount 10 and two refused rows,
        // eight are inserted. Zero or less sets no limit.
        while (!Source->Eof() && (RecordCount <= 0 || recNo < RecordCount)) {
            ++recNo;
            BoundValues values;
            QVariantList offered;
            for (int i = 0; i < sources.size(); ++i) {
                const QVariant v = sources.at(i)->AsVariant();
                values.append({QStringLiteral("v%1").arg(i), v});
                offered << v;
            }
            // A savepoint per row: a refused row must not spoil the transaction (PostgreSQL aborts it otherwise).
            db.execSQL(QStringLiteral("SAVEPOINT batchrow"));
            try {
                db.execSQL(insert, values);
                db.execSQL(QStringLiteral("RELEASE SAVEPOINT batchrow"));
                ++m_moved;
            } catch (const EDBEngineError &e) {
                db.execSQL(QStringLiteral("ROLLBACK TO SAVEPOINT batchrow"));
                db.execSQL(QStringLiteral("RELEASE SAVEPOINT batchrow"));
                const bool keyViol = e.errorCode() == DBIERR_KEYVIOL;
                Rejected r{recNo, offered, e.message(), e.errorCode()};
                if (keyViol)
                    m_keyViolations << r;
                else
                    m_problems << r;
                // The row is already on its list when the error goes on to the outer handler.
                if ((keyViol && AbortOnKeyViol) || (!keyViol && AbortOnProblem))
                    throw;
            }
            Source->Next();
        }
        if (own)
            db.Commit();
    } catch (...) {
        if (own) {
            try {
                db.Rollback();
            } catch (...) {
            }
            // Only our own rollback has surely been asked to undo the rows, so a caller's
            // transaction keeps the count.
            m_moved = 0;
        }
        throw;
    }
    if (Destination->Active())
        Destination->Refresh();
}

} // namespace platform
