#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class Field;
class TF1Book;
} // namespace platform

namespace widgets {
class TFlatDBGrid;
class TTSDBMoneyGrid;
class TTsCustomDBGrid;
} // namespace widgets

// Exports the rows of a data grid as a printable workbook: a title, a
// subtitle, a header row, the data with the fields' number formats, thin
// borders and a line with the operator and the print date. The workbook is
// written as a new .xlsx file and handed to the desktop's default program.

namespace corelink {

// The number format a column's cells get: a float or currency field's display
// format without a trailing ",", kept only when it has a "." followed by "0";
// "@" for a text field; empty (General) otherwise.
QString ExportNumberFormat(const platform::Field *field);

// Fills the book's current sheet from the grid. False, with "数据网格中的列数为零，
// 不能导出Excel！" shown, when no column is visible. checkBoxes: columns shown as
// check boxes give "是"/"否".
bool FillGridSheet(platform::TF1Book &book, widgets::TTsCustomDBGrid &grid, const QString &title,
    const QString &subTitle, const QStringList *headers, bool checkBoxes);

// Where exports are written (the user's cache directory by default) and what opens
// them (the desktop's default program when there is a display; tests record).
void SetExportDirectory(const QString &directory);
QString ExportDirectory();
using ExportOpener = std::function<void(const QString &path)>;
void SetExportOpener(ExportOpener opener);
// The path of the last file written, empty before the first.
QString LastExportFile();

bool OutToExcelFun(widgets::TTSDBMoneyGrid &grid, const QString &title, const QString &subTitle,
    const QStringList *headers);
bool OutToExcelFun_FlatDBGrid(widgets::TFlatDBGrid &grid, const QString &title, const QString &subTitle,
    const QStringList *headers);

} // namespace corelink
