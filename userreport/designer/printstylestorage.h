#pragma once

// Where a print style is kept: the report's own row (workbook image and band
// text, read by the report engine) and the file pair users exchange (a
// workbook ".vts" and its band text ".txt"). The workbook travels to and from
// the row in memory; files go to the folder the user chose, owner-only.
// Every load reads and checks everything before it replaces anything, so a
// failed load or save leaves the layout, and the row, as they were.

#include <QByteArray>
#include <QString>

namespace platform {
class TF1Book;
}

namespace userreport {

class BandLayout;
class TdmPrintStyle;

// The workbook file type the report row holds (the engine reads it) and the one of ".vts" files.
constexpr int RowWorkbookType = 5;
constexpr int FileWorkbookType = 1;

// Messages of the storage commands.
inline const QString WriteRefusedText = QStringLiteral("别的用户正在写此表，稍后在存盘！");
inline const QString BadFilePairText = QStringLiteral("报表的格式非法!");
QString missingCompanionText(const QString &companionPath);

// The band file of a workbook file: the file name cut before its first "."
// with ".txt" appended (…/a.b.vts → …/a.txt); a name without "." gets ".txt" whole.
QString companionBandFile(const QString &workbookPath);
// The name Save As writes for a chosen name: its file name cut before the first
// "." plus ".vts". A name without a stem (".vts", "") takes the report's name.
QString saveAsFileName(const QString &chosenPath, const QString &reportName);

class PrintStyleStorage
{
public:
    PrintStyleStorage(BandLayout &layout, platform::TF1Book &book);

    // Stores the sheet and the bands into the positioned report row and clears
    // Modified. Returns false (nothing written, Modified kept) when the sheet
    // could not be written; a database error is raised with the row unchanged.
    bool saveToRow(TdmPrintStyle &dm);
    // Loads the report row's workbook and band text as read from it; raises
    // when either does not read.
    void loadFromRow(const QByteArray &workbook, const QString &bandText);

    enum class OpenOutcome { Opened, CompanionMissing, Unreadable };
    // Reads the pair whole before it replaces the layout; on any failure the
    // layout and Modified stay as they were.
    struct PairContent;
    OpenOutcome readFilePair(const QString &workbookPath, PairContent &content, QString *why = nullptr) const;
    void applyFilePair(PairContent &&content);

    // Refused: the band text holds a character GBK cannot hold (why names it); nothing written.
    enum class SaveAsOutcome { Saved, WriteFailed, Refused };
    // Writes `fileName` (".vts") and its ".txt" into `folder` (absolute).
    SaveAsOutcome saveFilePair(const QString &folder, const QString &fileName, QString *why = nullptr) const;

    // Band text as the ".txt" file holds it: CR LF after the last line too, GBK.
    // Raises EReportRefused naming a character GBK cannot hold.
    static QByteArray bandFileBytes(const QString &bandText);

private:
    BandLayout &m_layout;
    platform::TF1Book &m_book;
};

struct PrintStyleStorage::PairContent
{
    QString bandText;
    QByteArray workbook;
};

} // namespace userreport
