/*
 * Moves a print style, which is a band text plus a workbook, between the live layout and book and
 * either a stored row or a pair of files. Loading first reads both halves into throwaway objects
 * and touches the live ones only if neither failed. For files this is split in two: readFilePair
 * fetches and checks, and applyFilePair puts the content in place afterwards. File operations
 * report an outcome and an optional text, while loadFromRow lets exceptions through to its caller.
 */
#include "userreport/designer/printstylestorage.h"

#include "platform/exception.h"
#include "platform/sheet/f1book.h"
#include "platform/text/gbk.h"
#include "userreport/definitions/kvrfile.h"
#include "userreport/definitions/printstyledm.h"
#include "userreport/definitions/printstyleworkbook.h"
#include "userreport/definitions/reportstore.h"
#include "userreport/definitions/storedtext.h"
#include "userreport/designer/bandlayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace userreport {

namespace {

// Band files are a few lines; anything larger is not one.
constexpr qint64 MaxBandFile = 1024 * 1024;
// The sheet control's own bound on workbook files.
constexpr qint64 MaxWorkbookFile = 512LL * 1024 * 1024;

QByteArray readBounded(const QString &path, qint64 limit)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("文件 %1 无法打开: %2").arg(path, f.errorString()));
    // Checked before reading, so an oversized file is turned away without being loaded. A file of
    // exactly the limit is accepted.
    if (f.size() > limit)
        throw platform::Exception(QStringLiteral("文件 %1 太大").arg(path));
    // The read is capped as well, in case the file holds more than the size reported above.
    return f.read(limit + 1);
}

// Validates a band text by reading it into a scratch model.
void checkBandText(const QString &text)
{
    BandLayout scratch;
    scratch.ReadBandText(text);
}

// The scratch book is dropped on return, so the only thing a caller can notice is an exception
// from the load.
void checkWorkbook(const QByteArray &bytes)
{
    platform::TF1Book scratch;
    loadPrintStyleWorkbook(scratch, bytes);
}

} // namespace

QString missingCompanionText(const QString &companionPath)
{
    return QStringLiteral("报表的格式文件(") + companionPath + QStringLiteral(")不存在!");
}

// Cuts the name at its first dot, not the last: "sales.2024.vts" gives "sales.txt" in the same
// folder. Workbooks whose names differ only after the first dot share one companion.
QString companionBandFile(const QString &workbookPath)
{
    const QFileInfo info(workbookPath);
    QString name = info.fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    return info.dir().filePath(name + QStringLiteral(".txt"));
}

// Returns a bare name without the folder: "sales.old.xls" becomes "sales.vts". A choice such as
// ".vts" leaves nothing before the dot, so the name comes from the report, less the last four
// characters of KvrFileName, which must be at least that long.
QString saveAsFileName(const QString &chosenPath, const QString &reportName)
{
    QString name = QFileInfo(chosenPath).fileName();
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    if (name.trimmed().isEmpty())
        name = KvrFileName(reportName).chopped(4);
    return name + QStringLiteral(".vts");
}

PrintStyleStorage::PrintStyleStorage(BandLayout &layout, platform::TF1Book &book)
    : m_layout(layout)
    , m_book(book)
{
}

// The workbook is turned into bytes first, so a failure there returns false with the row
// untouched. Exceptions from StorePrintStyle are not caught here, and the modified flag is cleared
// only once storing has returned.
bool PrintStyleStorage::saveToRow(TdmPrintStyle &dm)
{
    QByteArray workbook;
    try {
        workbook = m_book.SaveToBytes(RowWorkbookType);
    } catch (const platform::Exception &) {
        return false;
    }
    dm.StorePrintStyle(workbook, m_layout.BandText());
    m_book.SetModified(false);
    return true;
}

void PrintStyleStorage::loadFromRow(const QByteArray &workbook, const QString &bandText)
{
    // Both halves are checked before either is applied. Otherwise a bad workbook would leave the
    // new bands next to the old sheet.
    checkBandText(bandText);
    checkWorkbook(workbook);
    m_layout.ReadBandText(bandText);
    m_book.LoadFromBytes(workbook);
    if (!m_book.ShowEditBar())
        m_book.SetShowEditBar(true);
    m_book.SetViewScale(100);
}

// On CompanionMissing, why receives the companion's path, on Unreadable the error message, and on
// Opened it is not touched. It may be null. Content can be partly filled after Unreadable, so it
// is meant for use only after Opened.
PrintStyleStorage::OpenOutcome PrintStyleStorage::readFilePair(
    const QString &workbookPath, PairContent &content, QString *why) const
{
    const QString companion = companionBandFile(workbookPath);
    if (!QFileInfo(companion).isFile()) {
        if (why)
            *why = companion;
        return OpenOutcome::CompanionMissing;
    }
    try {
        const QByteArray text = readBounded(companion, MaxBandFile);
        // A UTF-8 byte order mark selects UTF-8 and its three bytes are skipped. Without the mark
        // the text is taken as GBK.
        content.bandText = text.startsWith("\xEF\xBB\xBF") ? QString::fromUtf8(text.mid(3)) : platform::fromGbk(text);
        checkBandText(content.bandText);
        content.workbook = readBounded(workbookPath, MaxWorkbookFile);
        checkWorkbook(content.workbook);
    } catch (const platform::Exception &e) {
        if (why)
            *why = e.message();
        return OpenOutcome::Unreadable;
    }
    return OpenOutcome::Opened;
}

// Makes no checks of its own, so it relies on content for which readFilePair returned Opened.
void PrintStyleStorage::applyFilePair(PairContent &&content)
{
    m_layout.ReadBandText(content.bandText);
    m_book.LoadFromBytes(content.workbook);
    m_book.SetModified(false);
}

// The closing line break belongs to the file form only, as saveToRow stores the band text without
// it.
QByteArray PrintStyleStorage::bandFileBytes(const QString &bandText)
{
    return storedGbk(bandText + QStringLiteral("\r\n"), QStringLiteral("报表的格式文件"));
}

// The companion's name is derived by the same function that readFilePair uses, so a saved pair is
// found again on opening. EReportRefused has its own handler ahead of the general one, which keeps
// a refusal distinct from a failed write.
PrintStyleStorage::SaveAsOutcome PrintStyleStorage::saveFilePair(
    const QString &folder, const QString &fileName, QString *why) const
{
    const QDir dir(folder);
    const QString workbookPath = dir.absoluteFilePath(fileName);
    try {
        // Refused before anything is written, so neither file of the pair changes.
        const QByteArray bandBytes = bandFileBytes(m_layout.BandText());
        m_book.WriteEx(workbookPath, FileWorkbookType);
        SaveKvrFile(companionBandFile(workbookPath), bandBytes);
    } catch (const EReportRefused &e) {
        if (why)
            *why = e.message();
        return SaveAsOutcome::Refused;
    } catch (const platform::Exception &e) {
        if (why)
            *why = e.message();
        return SaveAsOutcome::WriteFailed;
    }
    return SaveAsOutcome::Saved;
}

} // namespace userreport
