#pragma once

#include "platform/exception.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Exported tables as CSV files: one file per table, a header row of column
// names, then one record per row (RFC 4180 quoting: fields with a comma, a
// quote or a line break are quoted, quotes inside doubled). The text is UTF-8
// (a BOM is allowed) or GBK; a file that is not valid UTF-8 is read as GBK.

namespace posdata {

// A file that cannot be read as such a table; the text names the file and line.
class ECsvError : public platform::Exception
{
public:
    using Exception::Exception;
    ~ECsvError() override;
};

struct CsvTable
{
    QStringList header;
    QList<QStringList> rows;
    QList<int> lines; // the line each row starts on, for messages

    // Position of a column by name, ignoring letter case; -1 when absent.
    int column(const QString &name) const;
};

// UTF-8 when the bytes are valid UTF-8, GBK otherwise.
QString decodeCsvText(const QByteArray &bytes);
// Parses a whole file's text; `name` goes into error messages.
CsvTable parseCsv(const QString &text, const QString &name);
CsvTable readCsvFile(const QString &path);

} // namespace posdata
