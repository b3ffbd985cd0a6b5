#pragma once

// The report viewer's files: the filters of its three file dialogs and what
// each Save As entry writes. "Excel" entries write .xlsx (nothing here writes
// the old binary format). A Save As file goes to the folder the user chose,
// under the chosen name up to its first "." and the entry's extension.

#include <QString>
#include <QStringList>

namespace userreport {

// Filters as "text|pattern|text|pattern...".
extern const QString SaveExcelFilter;
extern const QString OpenReportFilter;
extern const QString SaveAsFilter;

// The dialog's name filters for such a text: "text (pattern)" unless the text shows its pattern.
QStringList nameFilters(const QString &filter);
// The pattern's extension without "*.": the dialog's default suffix.
QString filterSuffix(const QString &filter, int entry);

struct SaveAsType
{
    QString extension; // with its "."
    int fileType;      // the sheet's WriteEx code
};
// By the chosen filter entry, counted from 1.
SaveAsType SaveAsTypeOf(int filterEntry);

// The stem used when the chosen name has none of its own.
inline const QString DefaultSaveAsStem = QStringLiteral("报表");

// The absolute path Save As writes for the chosen file and filter entry.
QString SaveAsPath(const QString &chosenFile, int filterEntry);

} // namespace userreport
