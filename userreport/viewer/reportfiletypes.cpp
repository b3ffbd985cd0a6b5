/*
 * Turns "text|pattern" filter texts into the dialogs' name filters and suffixes, and a chosen file
 * and filter entry into the path and write code of Save As. Entries count from 1 in the order of
 * the filter text, so SaveAsFilter and the cases of SaveAsTypeOf must change together. SaveAsPath
 * takes its extension from SaveAsTypeOf, which keeps file name and written format in step.
 */
#include "userreport/viewer/reportfiletypes.h"

#include "platform/sheet/f1book.h"

#include <QDir>
#include <QFileInfo>

namespace userreport {

const QString SaveExcelFilter = QStringLiteral("Excel文件|*.xlsx|所有文件|*.*");
const QString OpenReportFilter = QStringLiteral(
    "自定义报表 (*.vts)|*.vts|Excel 5 or Excel 7 (*.xlsx)|*.xlsx|Tabbed Text (*.txt)|*.txt|"
    "Tabbed Text Values Only (*.txt)|*.txt");
const QString SaveAsFilter = QStringLiteral(
    "自定义报表 (*.vts)|*.vts|Excel 5 or 7 (*.xlsx)|*.xlsx|Tabbed Text (*.txt)|*.txt|"
    "Tabbed Text Values Only (*.txt)|*.txt|HTML  (*.htm)|*.htm|HTML Data Only (*.htm)|*.htm|Excel 4 (*.xls)|*.xls");

QStringList nameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Steps over text and pattern in pairs; a last text without a pattern is dropped.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts[i + 1];
        // As a wildcard "*.*" asks for a dot in the name, so "*" is needed to list every file.
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
        out << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + pattern + QLatin1Char(')'));
    }
    return out;
}

QString filterSuffix(const QString &filter, int entry)
{
    // Entry 2 of OpenReportFilter reads part 2 * 2 - 1 = 3, "*.xlsx", and gives "xlsx"; an entry
    // out of range reads an empty string and gives no suffix.
    const QString pattern = filter.split(QLatin1Char('|')).value(entry * 2 - 1);
    return pattern.startsWith(QLatin1String("*.")) && pattern != QLatin1String("*.*") ? pattern.mid(2) : QString();
}

SaveAsType SaveAsTypeOf(int filterEntry)
{
    switch (filterEntry) {
    case 1:
        return { QStringLiteral(".vts"), platform::F1FileFormulaOne5 };
    case 2:
        return { QStringLiteral(".xlsx"), platform::F1FileExcel };
    case 3:
        return { QStringLiteral(".txt"), platform::F1FileTabbedText };
    case 4:
        return { QStringLiteral(".txt"), platform::F1FileTabbedTextValuesOnly };
    case 5:
        return { QStringLiteral(".htm"), platform::F1FileHTML };
    case 6:
        return { QStringLiteral(".htm"), platform::F1FileHTMLDataOnly };
    default:
        // Entry 7 ("Excel 4") among them: the sheet's own workbook.
        return { QStringLiteral(".xts"), platform::F1FileFormulaOne5 };
    }
}

QString SaveAsPath(const QString &chosenFile, int filterEntry)
{
    const QFileInfo info(chosenFile);
    QString stem = info.fileName();
    // A name such as ".report.txt" keeps what follows its leading dots.
    while (stem.startsWith(QLatin1Char('.')))
        stem.remove(0, 1);
    // "a.b.txt" saved as entry 2 becomes "a.xlsx".
    stem = stem.section(QLatin1Char('.'), 0, 0).trimmed();
    if (stem.isEmpty())
        stem = DefaultSaveAsStem;
    return QDir(info.absolutePath()).filePath(stem + SaveAsTypeOf(filterEntry).extension);
}

} // namespace userreport
