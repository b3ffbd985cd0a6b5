#pragma once

// The query result window's preview command in one call: the report's stored
// print style is filled from the window's rows by the report engine (with the
// account book's business functions) into its own viewer window, which is
// shown modally and destroyed with the engine when it closes. A report with
// no name or no designed print style is refused with a message. Without a
// display nothing waits: the failure is logged and the call returns false.

#include <QList>
#include <QPair>
#include <QString>

namespace platform {
class DataSet;
}

namespace userreport {

class QueryResultRun;
class TdmPrintStyle;
class TRepQuery;

// The report's print style as the report table holds it (workbook image and band lines).
struct ReportTemplate;

// Refusal texts of the preview command.
inline const QString SaveSchemeFirstText = QStringLiteral("请先保存查询方案!");
inline const QString DesignFirstText = QStringLiteral("请先设计报表格式!");

// Runs the preview on the data module `dmPrintStyle` and the rows the window holds.
// True when the report was generated and shown.
bool PreviewReport(TRepQuery &definition, QueryResultRun &result);
// The same on a given data module and open rows.
bool PreviewReport(TdmPrintStyle &dm, TRepQuery &definition, platform::DataSet &rows);

// Prints the stored report of that name to a PDF file without a window: its
// scheme runs with the given parameter values (by name; the others keep their
// stored values) and its print style is filled from the rows, as the preview
// fills it. Shows nothing: a missing report or parameter, a refused value, a
// failed run, a report without print style or a failed fill raises
// platform::Exception with the reason. Returns the number of pages printed.
// `sheetRows` is the sheet's limit (lowered by tests to show a report too large for it).
int PrintReportToPdf(TdmPrintStyle &dm, const QString &reportName, const QList<QPair<QString, QString>> &values,
    const QString &pdfFile, int sheetRows = 0);

} // namespace userreport
