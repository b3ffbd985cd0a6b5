/*
 * Copies the visible columns of a database grid into a workbook, saves it as a new .xlsx file and
 * opens it. Both entry functions run exportGrid, which fills the sheet, reserves a file name,
 * writes the book and opens the result. FillGridSheet puts the title in row 1, the subtitle in row
 * 2, headings in row 3 and records from row 4, then an optional total row and a line with operator
 * and date. Export directory, opener and last file name are shared by the whole process.
 */
#include "corelinkforms/gridexport.h"

#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "corelink/globals.h"
#include "platform/db/controlsdisabled.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/sheet/cellstyle.h"
#include "platform/sheet/f1book.h"
#include "platform/text/datetimeformat.h"
#include "platform/ui/formhelpers.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modalrun.h"

#include <QCursor>
#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <QUrl>
#include <cmath>

namespace corelink {

using namespace platform;
using namespace widgets;

namespace {

Q_LOGGING_CATEGORY(lcExport, "corelink.export")

QString g_directory;
ExportOpener g_opener;
QString g_lastFile;

// One data cell: numbers as numbers (amounts rounded to four decimals as they
// come from the database), everything else as text, so no shown value is ever
// read as a formula.
void putCell(TF1Book &book, int row, int col, const Field *field, const QString &shown, bool asShown)
{
    // A null number leaves the cell empty instead of writing 0. Rounding works on ten-thousandths:
    // 12.34567 becomes 123456.7, then 123457, then 12.3457.
    if (!asShown && field && field->isNumeric()) {
        if (!field->IsNull())
            book.SetNumberRC(row, col, std::round(field->AsFloat() * 10000.0) / 10000.0);
        return;
    }
    if (!shown.isEmpty())
        book.SetTextRC(row, col, shown);
}

// The font calls act on the book's current selection, which stays on this block afterwards.
void setFont(TF1Book &book, int r1, int c1, int r2, int c2, bool bold, int size)
{
    book.SetSelection(r1, c1, r2, c2);
    book.SetFontBold(bold);
    book.SetFontSize(size);
}

// A new file in the export directory named after the title; an existing name
// gets a number, never overwritten. The name is taken by creating the file.
QString reserveFile(const QString &title)
{
    QString base = title.trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    for (QChar &c : base) {
        // Replaces path separators, wildcards and control characters, so "Sales 1/2: May" becomes
        // "Sales 1_2_ May" and stays one file name.
        if (c.unicode() < 0x20 || forbidden.contains(c))
            c = u'_';
    }
    // Gives an empty title a name, and keeps a title with a leading dot from becoming a hidden
    // file.
    if (base.isEmpty() || base.startsWith(u'.'))
        base.prepend(QStringLiteral("导出"));
    base = base.left(80);
    const QDir dir(ExportDirectory());
    if (!dir.exists()) {
        if (!QDir().mkpath(dir.path()))
            return QString();
        // Only a directory made here is narrowed to its owner; one that exists already keeps its
        // permissions.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // Tries "title.xlsx", then "title (2).xlsx" up to "title (999).xlsx". NewOnly makes open fail
    // on an existing file, so testing and taking the name are one step and two exports cannot get
    // the same one. An empty result means no name could be taken.
    for (int n = 1; n < 1000; ++n) {
        const QString name = n == 1 ? base + QStringLiteral(".xlsx") : QStringLiteral("%1 (%2).xlsx").arg(base).arg(n);
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return f.fileName();
    }
    return QString();
}

void openFile(const QString &path)
{
    if (g_opener) {
        g_opener(path);
        return;
    }
    if (!hasDisplay()) {
        qCInfo(lcExport) << "exported to" << path;
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        qCWarning(lcExport) << "no program opens" << path;
}

bool exportGrid(TTsCustomDBGrid &grid, const QString &title, const QString &subTitle, const QStringList *headers,
    bool checkBoxes)
{
    platform::WaitCursor hourglass;
    TF1Book book;
    // Comes before the file is reserved, so a grid without visible columns leaves no empty file
    // behind.
    if (!FillGridSheet(book, grid, title, subTitle, headers, checkBoxes))
        return false;
    const QString path = reserveFile(title);
    try {
        // Thrown inside the try so that a missing name and a failed write end in the same message.
        if (path.isEmpty())
            throw Exception(QStringLiteral("no free file name in ") + ExportDirectory());
        book.WriteEx(path, F1FileExcel);
    } catch (const Exception &e) {
        qCWarning(lcExport) << e.message();
        // The reserved file is empty or partly written by now; removing it also frees its name.
        if (!path.isEmpty())
            QFile::remove(path);
        MessageBox(QStringLiteral("创建Excel实例出错!"), QString(), MB_ICONSTOP | MB_OK);
        return false;
    }
    g_lastFile = path;
    openFile(path);
    return true;
}

} // namespace

QString ExportNumberFormat(const Field *field)
{
    if (!field)
        return QString();
    const TFieldType type = field->DataType();
    // The @ format marks cells as text in a spreadsheet, so a code such as 00123 keeps its zeros.
    if (type == ftString)
        return QStringLiteral("@");
    if (type != ftFloat && type != ftCurrency)
        return QString();
    QString format = field->DisplayFormat();
    // One trailing comma is dropped, then the format passes only if a 0 follows its first point:
    // "0.00," gives "0.00", while "0.##" and "#,##0" give an empty format.
    if (format.endsWith(u','))
        format.chop(1);
    const int point = int(format.indexOf(u'.'));
    if (point >= 0 && point + 1 < format.size() && format.at(point + 1) == u'0')
        return format;
    return QString();
}

bool FillGridSheet(TF1Book &book, TTsCustomDBGrid &grid, const QString &title, const QString &subTitle,
    const QStringList *headers, bool checkBoxes)
{
    QList<TGXColumn *> columns;
    for (int i = 0; i < grid.Columns().Count(); ++i) {
        if (grid.Columns()[i]->Visible())
            columns.append(grid.Columns()[i]);
    }
    if (columns.isEmpty()) {
        ShowMessage(QStringLiteral("数据网格中的列数为零，不能导出Excel！"));
        return false;
    }
    const int width = int(columns.size());
    const int allColumns = grid.Columns().Count();

    // The middle is taken over all grid columns, hidden ones included: 7 columns put the title in
    // column 4, a single one in column 1.
    book.SetTextRC(1, allColumns < 2 ? 1 : allColumns / 2 + 1, title);
    setFont(book, 1, allColumns < 2 ? 1 : allColumns / 2 + 1, 1, allColumns < 2 ? 1 : allColumns / 2 + 1, true, 12);
    book.SetTextRC(2, 1, subTitle);
    setFont(book, 2, 1, 2, 1, false, 9);

    int headerEnd = width;
    if (headers) {
        // Given headings are written as they come, so their number may differ from that of the
        // exported columns; the bold range follows the headings, with at least one cell.
        for (int k = 0; k < headers->size(); ++k)
            book.SetTextRC(3, k + 1, headers->at(k));
        headerEnd = std::max(1, int(headers->size()));
    } else {
        for (int k = 0; k < width; ++k)
            book.SetTextRC(3, k + 1, columns[k]->Title()->Caption());
    }
    setFont(book, 3, 1, 3, headerEnd, true, 9);

    DataSet *dataSet = grid.DataSource() ? grid.DataSource()->dataSet() : nullptr;
    // Lives until the function returns, so it covers the whole walk through the records.
    ControlsDisabled disabled(dataSet);
    const int records = dataSet ? dataSet->RecordCount() : 0;
    const int lastRow = 3 + records;
    if (records > 0) {
        for (int k = 0; k < width; ++k) {
            // Formats a column's data block in one go: with 5 records lastRow is 8 and the block
            // is rows 4 to 8.
            book.SetSelection(4, k + 1, lastRow, k + 1);
            book.SetNumberFormat(ExportNumberFormat(columns[k]->GetField()));
            book.SetFontSize(9);
        }
        dataSet->First();
        // The record count fixed the formatted block, so rows stop there; Eof ends the loop sooner
        // if fewer records come.
        for (int row = 4; row <= lastRow && !dataSet->Eof(); ++row) {
            for (int k = 0; k < width; ++k) {
                const Field *field = columns[k]->GetField();
                if (!field)
                    continue;
                if (field->IsBlob()) {
                    putCell(book, row, k + 1, field, field->AsString(), true);
                } else if (checkBoxes && columns[k]->DisplayStyle() == dsCheckBoxes) {
                    // A check box field may be numeric, so the last argument forces the word to be
                    // written as text. Anything but "1", a null included, gives the word for no.
                    putCell(book, row, k + 1, field,
                        field->DisplayText() == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"), true);
                } else {
                    putCell(book, row, k + 1, field, field->DisplayText(), false);
                }
            }
            dataSet->Next();
        }
    }

    // The grid's calculation row, when it shows one, follows the data.
    int tableEnd = lastRow;
    bool footer = false;
    // One visible column with a shown calculation is enough for the row; the other columns stay
    // blank in it.
    for (TGXColumn *column : columns)
        footer = footer || (column->CalcType != ctNone && column->ShowCalcValue());
    if (footer && grid.FooterRowCount() > 0) {
        tableEnd = lastRow + 1;
        for (int k = 0; k < width; ++k) {
            if (columns[k]->CalcType == ctNone || !columns[k]->ShowCalcValue())
                continue;
            const std::optional<corelink::Currency> total = columns[k]->CalcValue();
            // A total without a value gets the grid's own text for it, so the cell is not mistaken
            // for zero or blank.
            if (!total) {
                book.SetTextRC(tableEnd, k + 1, widgets::FooterTooLargeText);
                continue;
            }
            book.SetNumberRC(tableEnd, k + 1, total->toDouble());
            book.SetSelection(tableEnd, k + 1, tableEnd, k + 1);
            book.SetNumberFormat(ExportNumberFormat(columns[k]->GetField()));
        }
        setFont(book, tableEnd, 1, tableEnd, width, true, 9);
    }

    // The border runs from the headings to the last table row, which leaves the title, the
    // subtitle and the operator line outside.
    book.SetSelection(3, 1, tableEnd, width);
    book.SetBorder(-1, F1BorderThin, F1BorderThin, F1BorderThin, F1BorderThin, 0, 0, 0, 0, 0, 0);

    book.SetTextRC(tableEnd + 1, 1, QStringLiteral("操作员:") + asUserName);
    book.SetTextRC(tableEnd + 1, 3, QStringLiteral("打印日期:") + DateToStr(QDate::currentDate()));
    // Leaves the first cell selected instead of the whole table.
    book.SetSelection(1, 1, 1, 1);
    return true;
}

void SetExportDirectory(const QString &directory)
{
    g_directory = directory;
}

QString ExportDirectory()
{
    if (!g_directory.isEmpty())
        return g_directory;
    // Per user, not a shared temporary directory: the sheets hold the shop's figures.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("exports"));
}

void SetExportOpener(ExportOpener opener)
{
    g_opener = std::move(opener);
}

QString LastExportFile()
{
    return g_lastFile;
}

bool OutToExcelFun(TTSDBMoneyGrid &grid, const QString &title, const QString &subTitle, const QStringList *headers)
{
    // The last argument is the difference between the two exports: here check box columns become
    // words, in the flat grid they keep their display text or number.
    return exportGrid(grid, title, subTitle, headers, true);
}

bool OutToExcelFun_FlatDBGrid(TFlatDBGrid &grid, const QString &title, const QString &subTitle,
    const QStringList *headers)
{
    return exportGrid(grid, title, subTitle, headers, false);
}

} // namespace corelink
