#pragma once

// The .rpt layout file and the page file of a prepared page. Both are pure
// functions of bytes: a reader builds a new layout and either returns it whole
// or refuses the file as damaged; it never half-fills a layout in use.

#include "components/report/reportline.h"
#include "platform/exception.h"
#include "platform/filewriter.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

namespace report {

constexpr quint16 RptVersionFirst = 0xAA55;
constexpr quint16 RptVersionLast = 0xAA5D;
constexpr quint16 PageFileVersion = 0xAA5C;
constexpr int MaxTextBytes = 5000;

// A layout file that is not one, or is damaged. The message is the print
// engine's; the sheet words the version faults its own way.
class ELayoutFileError : public platform::Exception
{
public:
    enum class Fault {
        Damaged,
        NoVersion, // shorter than its version word
        WrongVersion,
    };
    explicit ELayoutFileError(const QString &message, Fault fault = Fault::Damaged)
        : Exception(message)
        , m_fault(fault)
    {
    }
    Fault fault() const { return m_fault; }

private:
    Fault m_fault;
};

// An entry of the design-time field and variable lists kept at the end of a layout file.
struct TFieldVarItem
{
    QString DisplayText;
    QString Name;
    bool ValueOrText = false;
    friend bool operator==(const TFieldVarItem &, const TFieldVarItem &) = default;
};

struct ReportLayout
{
    ReportLayout() = default;
    ReportLayout(ReportLayout &&) = default;
    ReportLayout &operator=(ReportLayout &&) = default;

    quint16 version = RptVersionLast;
    qint32 scale = 100;
    qint32 paperSize = 0;
    qint32 paperWidth = 0; // 0.1 mm
    qint32 paperLength = 0; // 0.1 mm
    qint32 orientation = 1; // 1 portrait, 2 landscape
    qint32 pageWidth = 0; // screen pixels
    qint32 pageHeight = 0;
    qint32 leftMargin = 0, topMargin = 0, rightMargin = 0, bottomMargin = 0; // pixels
    qint32 leftMarginMm = 0, topMarginMm = 0, rightMarginMm = 0, bottomMarginMm = 0;
    bool NewTable = false;
    qint32 DataLine = 0;
    ColorRef colour1 = White;
    ColorRef colour2 = White;
    qint32 TablePerPage = 0;
    std::vector<std::unique_ptr<TReportLine>> lines;
    QList<TFieldVarItem> fields;
    QList<TFieldVarItem> vars;
};

// .rpt reading. previousOrientation is kept when the version has no orientation.
ReportLayout readRptFile(const QByteArray &bytes, qint32 previousOrientation = 1);
// Writes the given version's form (0xAA55..0xAA5D); fields the version lacks are left out.
QByteArray writeRptFile(const ReportLayout &layout, quint16 version = RptVersionLast);

// Page files: page size, margins, table values and the filled lines only.
ReportLayout readPageFile(const QByteArray &bytes);
QByteArray writePageFile(const ReportLayout &layout);

// File helpers: reading takes only a regular file of at most MaxFileBytes and raises
// ELayoutFileError for anything else (a pipe, a device, a directory, a missing file);
// writing (platform::writeFile, owner-only) raises it when the file could not be
// written whole, and the old file stays.
constexpr qint64 MaxFileBytes = 64 * 1024 * 1024;
QByteArray readFileBytes(const QString &path);
void writeFileAtomically(const QString &path, const QByteArray &bytes,
    platform::FileDurability durability = platform::FileDurability::Synced);

} // namespace report
