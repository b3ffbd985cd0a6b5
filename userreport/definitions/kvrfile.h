#pragma once

// The report-scheme exchange file (.kvr): one report's name, scheme blob, band
// layout and workbook image. Reading is a pure function of the file's bytes:
// every length is checked against what is left, and anything short, long or
// malformed is refused as a whole.

#include "platform/exception.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace userreport {

struct KvrReport
{
    QString name;
    QByteArray scheme;                 // PRINTSTYLEDATA as stored
    QString layout;                    // PRINTSTYLEFORMAT
    std::optional<QByteArray> workbook; // ReportFile; none when NULL or empty
};

class EKvrFormat : public platform::Exception
{
public:
    using Exception::Exception;
};

// The file named is not there ("文件不存在!").
class EKvrFileMissing : public EKvrFormat
{
public:
    EKvrFileMissing();
};

// Version-2 file of one report.
QByteArray WriteKvr(const KvrReport &report);
// Reads a version-1 or version-2 file; a version-1 scheme comes back as a
// headerless blob. Throws EKvrFormat for a damaged file.
KvrReport ReadKvr(const QByteArray &file);

// Largest exchange file read; anything bigger is refused before it is read.
constexpr qint64 MaxKvrFileBytes = 64 * 1024 * 1024;
// The bytes of the regular file at `path`; throws EKvrFileMissing when there is none,
// EKvrFormat saying why when it cannot be read (a directory, a device) or is too big.
QByteArray LoadKvrFile(const QString &path);
// Writes the file whole or not at all (a device is written in place), readable
// by its owner only; throws platform::EFileWriteError, the old file kept.
void SaveKvrFile(const QString &path, const QByteArray &bytes);

// A file name made from a report name: no path separators, no characters file
// systems refuse, never empty or hidden.
QString KvrFileName(const QString &reportName);

} // namespace userreport
