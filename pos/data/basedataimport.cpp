/*
 * Refills the register's base tables from a directory of CSV files. TImportSource loads the files
 * into a scratch SQLite database whose tables have the names and columns that the copy plan reads,
 * so TBaseDataDownload can run its usual selects on them as on any source. TBaseDataImport gets
 * the directory, builds that source, and starts the download with the server-only parts switched
 * off. The files are read and checked completely before the local database is touched, so a bad
 * file leaves local data as it was.
 */
#include "pos/data/basedataimport.h"

#include "pos/data/csvtable.h"
#include "pos/data/forms/importbaseinfofrm.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"

#include "corelink/edition.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace posdata {

EImportError::~EImportError() = default;

namespace {

QString sqlType(CopyType type)
{
    // SQLite takes these types as a preference and does not enforce them strictly, so the real
    // check of each value is the conversion in loadTable.
    switch (type) {
    case CopyType::Integer:
        return QStringLiteral("INTEGER");
    case CopyType::Float:
        return QStringLiteral("REAL");
    case CopyType::DateTime:
        return QStringLiteral("TIMESTAMP");
    case CopyType::Blob:
        return QStringLiteral("BLOB");
    case CopyType::Text:
        break;
    }
    return QStringLiteral("TEXT");
}

// Binary columns travel as hexadecimal text, with or without a leading "0x".
QByteArray blobFromHex(const QString &text, bool *ok)
{
    // "0x1F" and "1f" both give the single byte 1F. "ABC" is refused for its odd length, and "0x"
    // alone gives an empty but valid value.
    QString hex = text.trimmed();
    if (hex.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        hex = hex.mid(2);
    *ok = hex.size() % 2 == 0;
    // The digits are checked by hand because QByteArray::fromHex skips characters it does not
    // know, so a damaged field would otherwise turn into shorter data without an error.
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')))
            *ok = false;
    }
    return *ok ? QByteArray::fromHex(hex.toLatin1()) : QByteArray();
}

} // namespace

TImportSource::TImportSource(const QString &directory, bool withBatches)
{
    if (!QFileInfo(directory).isDir())
        throw EImportError(QStringLiteral("导入目录不存在: %1").arg(directory));
    if (!m_dir.isValid())
        throw EImportError(QStringLiteral("不能建立临时目录: %1").arg(m_dir.errorString()));
    platform::Endpoint scratch;
    scratch.engine = platform::Engine::SQLite;
    scratch.directory = m_dir.path();
    const QString name = QStringLiteral("Import");
    platform::Database::createDatabase(scratch, name);
    m_db = std::make_unique<platform::Database>();
    m_db->setEndpoint(scratch);
    m_db->Params().setValue(QStringLiteral("DATABASE NAME"), name);
    m_db->Open();

    // A table is created once even if several steps read it. Names are stored in upper case
    // because SQLite treats names that differ only in case as the same table, and a second create
    // would fail.
    QSet<QString> loaded;
    // One transaction for all files: SQLite would otherwise commit each inserted row separately,
    // which is slow for a large catalogue.
    m_db->StartTransaction();
    try {
        for (const CopyStep &step : baseDataCopyPlan()) {
            // Without batches the DetailBillFluxion file is not required, so a directory that
            // lacks it still loads.
            if (step.batchesOnly && !withBatches)
                continue;
            if (loaded.contains(step.sourceTable.toUpper()))
                continue;
            loaded.insert(step.sourceTable.toUpper());
            loadTable(directory, step.sourceTable, step.requiredSourceColumns());
        }
        m_db->Commit();
    } catch (...) {
        m_db->Rollback();
        throw;
    }
}

TImportSource::~TImportSource()
{
    // Closed before the members are destroyed, so no open database file is left in the scratch
    // directory when m_dir goes.
    m_db->Close();
}

QString TImportSource::tableFile(const QString &directory, const QString &table)
{
    const QString wanted = table + QStringLiteral(".csv");
    const QStringList files = QDir(directory).entryList(QDir::Files);
    // The names are compared by hand so that "vip.CSV" is found for VIP on a case-sensitive file
    // system too. If several files match, the first one listed is taken; an empty result means
    // there is none.
    for (const QString &file : files) {
        if (file.compare(wanted, Qt::CaseInsensitive) == 0)
            return QDir(directory).filePath(file);
    }
    return QString();
}

void TImportSource::loadTable(const QString &directory, const QString &table, const QList<CopyColumn> &columns)
{
    const QString path = tableFile(directory, table);
    if (path.isEmpty())
        throw EImportError(QStringLiteral("导入目录中缺少文件: %1.csv").arg(table));
    const CsvTable csv = readCsvFile(path);
    const QString fileName = QFileInfo(path).fileName();

    // Records where each planned column stands in the file, so the file may order its columns
    // freely and carry extra ones. If a file starts with Name,ID, the planned order ID,Name gives
    // positions 1 and 0.
    QList<int> positions;
    QStringList definitions;
    QStringList markers;
    for (const CopyColumn &c : columns) {
        const int at = csv.column(c.name);
        if (at < 0)
            throw EImportError(QStringLiteral("%1 缺少列: %2").arg(fileName, c.name));
        positions << at;
        definitions << c.name + QLatin1Char(' ') + sqlType(c.type);
        markers << QLatin1Char(':') + c.name;
    }
    // Names come from the copy plan, never from the file.
    m_db->execSQL(QStringLiteral("create table %1 (%2)").arg(table, definitions.join(QStringLiteral(", "))));
    // No columns are named here, so the values rely on the table having just been created in this
    // same order.
    const QString insert = QStringLiteral("insert into %1 values (%2)").arg(table, markers.join(QLatin1Char(',')));

    platform::BoundValues values;
    for (const CopyColumn &c : columns)
        values << qMakePair(c.name, QVariant());
    for (int r = 0; r < csv.rows.size(); ++r) {
        const QStringList &row = csv.rows.at(r);
        for (int i = 0; i < columns.size(); ++i) {
            const CopyColumn &c = columns.at(i);
            const QString text = row.at(positions.at(i));
            // Stays null unless the field has text, and is set anew for each field so that nothing
            // carries over from the row before.
            QVariant value;
            // An empty field is a missing value: a file cannot tell it from an empty text.
            if (!text.isEmpty()) {
                if (c.type == CopyType::Blob) {
                    bool ok = false;
                    value = blobFromHex(text, &ok);
                    if (!ok)
                        throw EImportError(QStringLiteral("%1 第%2行 %3: 不是十六进制数据")
                                               .arg(fileName).arg(csv.lines.at(r)).arg(c.name));
                } else {
                    try {
                        // The same conversion the download uses later, applied early so that "abc"
                        // in an Integer column is reported with its file, line and column. The
                        // line comes from csv.lines because r counts data rows from 0.
                        value = copyValue(c.type, text);
                    } catch (const platform::EConvertError &e) {
                        throw EImportError(QStringLiteral("%1 第%2行 %3: %4")
                                               .arg(fileName).arg(csv.lines.at(r)).arg(c.name, e.message()));
                    }
                }
            }
            values[i].second = value;
        }
        m_db->execSQL(insert, values);
    }
    m_rows += csv.rows.size();
}

TBaseDataImport::TBaseDataImport(platform::Database &local, TransferProgress &progress)
    : m_local(local)
    , m_progress(progress)
{
}

bool TBaseDataImport::ImportBaseData()
{
    // A caller can supply its own way to choose; otherwise the dialog is shown. An empty path
    // counts as cancelled and ends without a message.
    const QString directory = ChooseDirectory ? ChooseDirectory() : chooseImportDirectory();
    if (directory.isEmpty())
        return false;
    return ImportDirectory(directory);
}

bool TBaseDataImport::ImportDirectory(const QString &directory)
{
    m_lastError.clear();
    std::unique_ptr<TImportSource> source;
    try {
        // The batch choice must agree with the AccType given to the download below: if the batch
        // step ran without its file loaded, its select would find no table.
        source = std::make_unique<TImportSource>(directory, AccType == 1);
    } catch (const platform::Exception &e) {
        m_lastError = e.message();
        PosMessageBox(QStringLiteral("数据下载未成功！") + QStringLiteral("\n") + m_lastError, 2);
        return false;
    }
    // Only the network edition copies imported tables; the others have nothing to fill.
    if (!corelink::IsNetWork()) {
        // The files have already been read at this point, so a missing or faulty one is reported
        // in the other editions as well.
        m_lastError = QStringLiteral("没有找到可导入的数据，本地资料没有改变！");
        PosMessageBox(m_lastError, 1);
        return false;
    }
    // The download keeps a reference to the scratch database, so source must live until the run is
    // over.
    TBaseDataDownload download(source->database(), m_local, m_progress);
    download.AccType = AccType;
    download.StoreID = StoreID;
    // False leaves out the check on the computer and the server marks, and makes an import without
    // rows fail. DownloadBaseData shows its own messages, so only the error text is passed on
    // here.
    const bool ok = download.DownloadBaseData(false);
    m_lastError = download.lastError();
    return ok;
}

QString chooseImportDirectory()
{
    TImportBaseInfoFrm form;
    if (posHost().execDialog(form) != QDialog::Accepted)
        return QString();
    return form.directory();
}

} // namespace posdata
