#pragma once

#include "pos/data/basedatadownload.h"
#include "pos/data/transferprogress.h"

#include "platform/db/database.h"
#include "platform/exception.h"

#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// Base-data import: the account book's base tables exported to a directory,
// one CSV file per table (csvtable.h), copied into the local database by the
// same download as from the server. The server database is not touched.

namespace posdata {

// The directory does not hold the tables the download needs, or a value in
// them is not of its column's type; the text names the file, line and column.
class EImportError : public platform::Exception
{
public:
    using Exception::Exception;
    ~EImportError() override;
};

// The exported tables of a directory, loaded into a scratch database that the
// download reads like a server. Lives as long as the object.
class TImportSource
{
public:
    // withBatches: the stock movements (batches) are needed too.
    TImportSource(const QString &directory, bool withBatches);
    ~TImportSource();

    platform::Database &database() { return *m_db; }
    // Data rows over all files.
    qint64 rowCount() const { return m_rows; }

    // The file of a table in the directory ("Commodity.csv", any letter case); empty when none.
    static QString tableFile(const QString &directory, const QString &table);

private:
    void loadTable(const QString &directory, const QString &table, const QList<CopyColumn> &columns);

    QTemporaryDir m_dir;
    std::unique_ptr<platform::Database> m_db;
    qint64 m_rows = 0;
};

class TBaseDataImport
{
public:
    TBaseDataImport(platform::Database &local, TransferProgress &progress = noTransferProgress());

    int AccType = 1;
    int StoreID = -1;
    // Asks for the directory; empty when the user gave up. The default shows
    // TImportBaseInfoFrm through the front end.
    std::function<QString()> ChooseDirectory;

    // Asks for a directory and imports it; false when cancelled or failed.
    bool ImportBaseData();
    // Imports the directory's tables into the local database and tells the
    // user how it went. Nothing changes locally unless everything was copied.
    bool ImportDirectory(const QString &directory);

    const QString &lastError() const { return m_lastError; }

private:
    platform::Database &m_local;
    TransferProgress &m_progress;
    QString m_lastError;
};

// Shows TImportBaseInfoFrm; the chosen directory, or empty when cancelled.
QString chooseImportDirectory();

} // namespace posdata
