#pragma once

#include "pos/data/transferprogress.h"

#include "platform/db/database.h"
#include "platform/db/table.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Base-data download: empties each local copy of the account book's base
// tables and refills it from a source database, all in one local transaction.
// From the server it also marks the copied server rows as transferred, in one
// server transaction committed with the local one.

namespace posdata {

// How a column travels from the source row to the local insert.
enum class CopyType { Integer, Text, Float, DateTime, Blob };

struct CopyColumn
{
    QString name;
    CopyType type;
};

// One step of the copy plan.
struct CopyStep
{
    QString progressText;      // empty: the previous text stays
    QStringList localDeletes;  // run on the local database before the copy
    bool emptyWholeTable = false; // the local table is emptied as a table, not by a statement
    QString localTable;        // the local table the rows go to
    QString sourceTable;       // the table the select reads (an exported file of that name on import)
    QString select;            // run on the source
    QList<CopyColumn> columns; // the select's columns, in its order, as the insert takes them
    QString insert;            // the local insert, one `:name` per column
    QStringList serverMarks;   // run on the server after the copy (download from the server only)
    bool batchesOnly = false;  // only when the account book keeps batches (ACCTYPE 1)
    // Columns an exported source table must have, when they differ from `columns`.
    QList<CopyColumn> sourceColumns;

    const QList<CopyColumn> &requiredSourceColumns() const
    {
        return sourceColumns.isEmpty() ? columns : sourceColumns;
    }
};

// The fourteen steps, in the order they run.
const QList<CopyStep> &baseDataCopyPlan();

// The download. The caller owns both databases; a transaction already open on
// either is joined and ends with the download.
class TBaseDataDownload
{
public:
    TBaseDataDownload(platform::Database &source, platform::Database &local,
                      TransferProgress &progress = noTransferProgress());

    // Settings of the register the copy depends on.
    int AccType = 1;  // ACCTYPE option: batches are copied only when it is 1
    int StoreID = -1; // the register's store: the batches of this store are copied
    // Whether the server still lets this register work; asked before a
    // download from the server. Unset counts as refused.
    std::function<bool()> IsComputerEnabled;

    // Copies everything and tells the user how it went. fromServer: the source
    // is the account book on the server (enabled check, server marks); false:
    // any other source, such as an import directory, where a copy that found
    // no rows at all is refused and changes nothing.
    bool DownloadBaseData(bool fromServer);
    // Step 14 alone, inside the running download's transaction; raises on failure.
    void DownloadAccountSetup();
    // Step 14 on its own, as the bill search runs it while on line: in a local
    // transaction (an open one is joined), so a failure raises and leaves the
    // local options as they were.
    void RefreshAccountSetup();

    // Rows copied by the last run (also when it was rolled back).
    qint64 rowsCopied() const { return m_rows; }
    // Why the last run failed; empty after a success.
    const QString &lastError() const { return m_lastError; }

private:
    void runStep(const CopyStep &step, bool fromServer);
    void copyRows(const CopyStep &step, const platform::BoundValues &params);
    // Raises when two copied cashier or shift codes would fill to the same part of a bill code.
    void checkBillCodeParts(const CopyStep &step);
    void rollBack(bool fromServer);
    // Fresh statistics for the local tables of the steps that ran; a failure is only logged.
    void analyseLocalTables(const QList<const CopyStep *> &steps);

    platform::Database &m_source;
    platform::Database &m_local;
    TransferProgress &m_progress;
    platform::Table m_tbLcAccountSetup;
    qint64 m_rows = 0;
    QString m_lastError;
};

// Converts a value read from a source to the type the local insert takes.
// Raises platform::EConvertError for a value that is not of that type.
QVariant copyValue(CopyType type, const QVariant &value);

} // namespace posdata
