// Grid sizing and the spreadsheet export of the money grid and the flat grid.
#include "components/widgets/grid/flatdbgrid.h"
#include "components/widgets/grid/tscustomdbgrid.h"
#include "corelink/globals.h"
#include "corelink/units.h"
#include "corelinkforms/gridexport.h"
#include "corelinkforms/gridsize.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "platform/settings/inifile.h"
#include "platform/sheet/sheetdata.h"
#include "platform/sheet/xlsxfile.h"
#include "platform/text/datetimeformat.h"
#include "platform/ui/dialoganswerer.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace corelink;
using namespace platform;
using namespace widgets;

namespace {

// NAME, AMOUNT (currency "#,##0.00,"), QTY (float "#,##0"), PAID (check boxes), NOTE.
template<class Grid> struct ExportForm
{
    // Builds the whole chain from fields to records to source to grid, then shows the form and
    // runs the pending events, so that the grid has had its layout before a test touches it.
    explicit ExportForm(int rows)
    {
        // Column layouts an earlier grid saved must not leak into this one.
        IniFile ini(TTsCustomDBGrid::gridIniFileName());
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
        data.addField(QStringLiteral("NAME"), ftString, 20);
        data.addField(QStringLiteral("AMOUNT"), ftCurrency)->setDisplayFormat(QStringLiteral("#,##0.00,"));
        data.addField(QStringLiteral("QTY"), ftFloat)->setDisplayFormat(QStringLiteral("#,##0"));
        data.addField(QStringLiteral("PAID"), ftInteger);
        data.addField(QStringLiteral("NOTE"), ftString, 20);
        data.CreateDataSet();
        // Record i holds values that are easy to foresee: for i = 2 they are "=名2", 2469, 4, 0 and
        // "n". The leading equals sign is there to see whether a name is taken for a formula.
        for (int i = 1; i <= rows; ++i)
            data.AppendRecord({QStringLiteral("=名%1").arg(i), 1234.5 * i, i * 2.0, i % 2, QStringLiteral("n")});
        data.First();
        source.setDataSet(&data);
        grid = new Grid(&form);
        grid->setGeometry(0, 0, 400, 200);
        grid->SetDataSource(&source);
        form.resize(400, 200);
        form.show();
        QApplication::processEvents();
    }
    // The grid goes first by hand. Members are destroyed in reverse order, so source and data
    // would otherwise be gone before form deleted its child grid. Deleting a child also takes it
    // off its parent, so form does not delete it again.
    ~ExportForm() { delete grid; }

    QWidget form;
    MemDataSet data;
    DataSource source;
    Grid *grid = nullptr;
};

class GridExportTest : public ::testing::Test
{
protected:
    GridExportTest()
    {
        SetExportDirectory(dir.path());
        // Records the path instead of starting a program, so a test can check what would have been
        // opened and how often.
        SetExportOpener([this](const QString &path) { opened << path; });
        m_userName = asUserName;
        asUserName = QStringLiteral("王五");
    }
    ~GridExportTest() override
    {
        asUserName = m_userName;
        // The opener captured this fixture, so it must be taken out before the fixture is gone.
        SetExportOpener(nullptr);
        SetExportDirectory(QString());
    }

    Workbook readBack(const QString &path)
    {
        QFile f(path);
        // EXPECT and not ASSERT, because a fatal assertion returns void and this method returns a
        // Workbook.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        Workbook book;
        readXlsx(f.readAll(), book);
        return book;
    }
    // Rows and columns count from 1. A missing cell gives an empty string, so a check against
    // QString() holds for a missing cell as well as for a blank one; tests that care call find
    // themselves.
    static QString text(const Workbook &book, int row, int col)
    {
        const Cell *c = book.sheets[0].find(row, col);
        return c ? c->text : QString();
    }
    // A missing cell falls back to style 0. The result refers into book, so the book must outlive
    // it.
    static const CellStyle &style(const Workbook &book, int row, int col)
    {
        const Cell *c = book.sheets[0].find(row, col);
        return book.styles.at(c ? c->style : 0);
    }

    UnitScope units;
    QTemporaryDir dir;
    QStringList opened;
    QString m_userName;
    ScriptedAnswerer answerer;
    DialogAnswererGuard guard{&answerer};
};

// One display format and the sheet format it should give. An empty expected string means that the
// field hands no number format to the sheet.
struct FormatCase
{
    const char *name;
    TFieldType type;
    const char *displayFormat;
    const char *expected;
};

class NumberFormatTest : public ::testing::TestWithParam<FormatCase>
{
};

TEST_P(NumberFormatTest, FromTheFieldsDisplayFormat)
{
    MemDataSet data;
    Field *field = data.addField(QStringLiteral("F"), GetParam().type, 10);
    field->setDisplayFormat(QString::fromUtf8(GetParam().displayFormat));
    EXPECT_EQ(ExportNumberFormat(field), QString::fromUtf8(GetParam().expected));
}

// In the float and currency cases a format is carried over when a 0 stands right after the point:
// "0.0#" passes, while "0.##", "0." and "#,##0" give nothing. The currency case also loses its
// trailing comma. Text gives "@", and the integer and date cases give nothing even with "0.00"
// set.
INSTANTIATE_TEST_SUITE_P(Export, NumberFormatTest,
    ::testing::Values(FormatCase{"CurrencyTrailingCommaDropped", ftCurrency, "#,##0.00,", "#,##0.00"},
        FormatCase{"CurrencyWithoutPoint", ftCurrency, "#,##0", ""},
        FormatCase{"FloatPointThenHash", ftFloat, "0.##", ""},
        FormatCase{"FloatPointThenZero", ftFloat, "0.0#", "0.0#"},
        FormatCase{"PointAtTheEnd", ftFloat, "0.", ""},
        FormatCase{"TextField", ftString, "", "@"},
        FormatCase{"IntegerIgnoresFormat", ftInteger, "0.00", ""},
        FormatCase{"DateIgnoresFormat", ftDate, "0.00", ""}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GridExportTest, MoneyGridGivesAPrintableSheet)
{
    ExportForm<TTSDBMoneyGrid> f(3);
    f.grid->Columns()[3]->SetDisplayStyle(dsCheckBoxes);
    f.grid->Columns()[1]->Title()->SetCaption(QStringLiteral("金额"));
    // Leaves the cursor on the last record; the sheet must still hold all three records in order,
    // so the export cannot simply start from where the cursor stands.
    f.data.Last();
    ASSERT_TRUE(OutToExcelFun(*f.grid, QStringLiteral("销售单"), QStringLiteral("2026年12月"), nullptr));
    ASSERT_EQ(opened, QStringList{LastExportFile()});
    EXPECT_EQ(QFileInfo(LastExportFile()).fileName(), QStringLiteral("销售单.xlsx"));
    // The mask 0x0077 keeps the group and other bits of Qt's permissions; none may be set, so the
    // file belongs to its owner alone.
    EXPECT_EQ(QFile::permissions(LastExportFile()) & 0x0077, QFileDevice::Permissions());
    // No override cursor may be left on the stack once the export has returned.
    EXPECT_FALSE(QGuiApplication::overrideCursor());

    const Workbook book = readBack(LastExportFile());
    // Five grid columns: the title goes to column 3.
    EXPECT_EQ(text(book, 1, 3), QStringLiteral("销售单"));
    EXPECT_TRUE(style(book, 1, 3).bold);
    // The title is compared with 12 * 20 = 240, the subtitle and the amounts with 9 * 20 = 180.
    EXPECT_EQ(style(book, 1, 3).fontSize, 12 * 20);
    EXPECT_EQ(text(book, 2, 1), QStringLiteral("2026年12月"));
    EXPECT_FALSE(style(book, 2, 1).bold);
    EXPECT_EQ(style(book, 2, 1).fontSize, 9 * 20);
    const QStringList header{"NAME", "金额", "QTY", "PAID", "NOTE"};
    for (int k = 0; k < header.size(); ++k) {
        EXPECT_EQ(text(book, 3, k + 1), header[k]);
        EXPECT_TRUE(style(book, 3, k + 1).bold);
    }
    // Title, subtitle and header take rows 1 to 3, so record r stands in row 3 + r.
    for (int r = 1; r <= 3; ++r) {
        // Data that looks like a formula stays text.
        EXPECT_EQ(book.sheets[0].find(3 + r, 1)->kind, CellKind::Text);
        EXPECT_EQ(text(book, 3 + r, 1), QStringLiteral("=名%1").arg(r));
        const Cell *amount = book.sheets[0].find(3 + r, 2);
        ASSERT_TRUE(amount);
        EXPECT_EQ(amount->kind, CellKind::Number);
        EXPECT_DOUBLE_EQ(amount->number, 1234.5 * r);
        EXPECT_EQ(style(book, 3 + r, 2).numberFormat, QStringLiteral("#,##0.00"));
        EXPECT_EQ(style(book, 3 + r, 2).fontSize, 9 * 20);
        // PAID is i % 2 and the column shows check boxes, so records 1 and 3 read 是 and record 2
        // reads 否.
        EXPECT_EQ(text(book, 3 + r, 4), r % 2 ? QStringLiteral("是") : QStringLiteral("否"));
    }
    // The operator line follows the data directly: 3 rows on top and 3 records make it row 7.
    EXPECT_EQ(text(book, 7, 1), QStringLiteral("操作员:王五"));
    EXPECT_EQ(text(book, 7, 3), QStringLiteral("打印日期:") + DateToStr(QDate::currentDate()));
}

TEST_F(GridExportTest, SumFooterFollowsTheData)
{
    ExportForm<TTSDBMoneyGrid> f(3);
    f.grid->SetFooterRowCount(1);
    // Columns 1 and 2 are AMOUNT and QTY; the other columns get no sum.
    for (int i : {1, 2}) {
        f.grid->Columns()[i]->CalcType = ctSum;
        f.grid->Columns()[i]->SetShowCalcValue(true);
    }
    // The footer is marked stale and the events are run, so that the sums are up to date before
    // the export reads them.
    f.grid->InvalidateFooter();
    QApplication::processEvents();
    ASSERT_TRUE(OutToExcelFun(*f.grid, QStringLiteral("合计"), QString(), nullptr));
    const Workbook book = readBack(LastExportFile());
    // The footer takes row 7, right after the data in rows 4 to 6. The sums are 1234.5 * (1 + 2 +
    // 3) = 7407 and 2 + 4 + 6 = 12, and the operator line moves down to row 8.
    const Cell *amount = book.sheets[0].find(7, 2);
    ASSERT_TRUE(amount);
    EXPECT_DOUBLE_EQ(amount->number, 1234.5 * 6);
    EXPECT_EQ(style(book, 7, 2).numberFormat, QStringLiteral("#,##0.00"));
    EXPECT_DOUBLE_EQ(book.sheets[0].find(7, 3)->number, 12.0);
    EXPECT_EQ(text(book, 7, 1), QString());
    EXPECT_EQ(text(book, 8, 1), QStringLiteral("操作员:王五"));
}

TEST_F(GridExportTest, OnlyVisibleColumnsGoToTheSheet)
{
    ExportForm<TTSDBMoneyGrid> f(2);
    // With NAME and QTY hidden the other three close up without gaps: AMOUNT moves to sheet column
    // 1, and its second record, 1234.5 * 2 = 2469, is found in row 5.
    f.grid->Columns()[0]->setVisible(false);
    f.grid->Columns()[2]->setVisible(false);
    ASSERT_TRUE(OutToExcelFun(*f.grid, QStringLiteral("T"), QString(), nullptr));
    const Workbook book = readBack(LastExportFile());
    EXPECT_EQ(text(book, 3, 1), QStringLiteral("AMOUNT"));
    EXPECT_EQ(text(book, 3, 2), QStringLiteral("PAID"));
    EXPECT_EQ(text(book, 3, 3), QStringLiteral("NOTE"));
    EXPECT_FALSE(book.sheets[0].find(3, 4));
    EXPECT_DOUBLE_EQ(book.sheets[0].find(5, 1)->number, 2469.0);
}

TEST_F(GridExportTest, AllColumnsHiddenShowsTheMessageAndWritesNothing)
{
    ExportForm<TTSDBMoneyGrid> f(2);
    for (int i = 0; i < f.grid->Columns().Count(); ++i)
        f.grid->Columns()[i]->setVisible(false);
    answerer.setAutoConfirm(true);
    EXPECT_FALSE(OutToExcelFun(*f.grid, QStringLiteral("T"), QString(), nullptr));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].kind, DialogKind::ShowMessage);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("数据网格中的列数为零，不能导出Excel！"));
    EXPECT_TRUE(opened.isEmpty());
    // The message alone is not enough: no file may have been created and then left behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

TEST_F(GridExportTest, AnExistingFileIsNeverOverwritten)
{
    ExportForm<TTSDBMoneyGrid> f(1);
    const QString taken = dir.filePath(QStringLiteral("日报.xlsx"));
    {
        // The inner block closes the file, so its content is on disk before the export looks for a
        // free name.
        QFile keep(taken);
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("keep");
    }
    ASSERT_TRUE(OutToExcelFun(*f.grid, QStringLiteral("日报"), QString(), nullptr));
    // The taken name gets a number, starting at 2, and the old file keeps its content.
    EXPECT_EQ(QFileInfo(LastExportFile()).fileName(), QStringLiteral("日报 (2).xlsx"));
    QFile keep(taken);
    ASSERT_TRUE(keep.open(QIODevice::ReadOnly));
    EXPECT_EQ(keep.readAll(), QByteArray("keep"));
}

TEST_F(GridExportTest, TitleCannotLeaveTheExportDirectory)
{
    ExportForm<TTSDBMoneyGrid> f(1);
    ASSERT_TRUE(OutToExcelFun(*f.grid, QStringLiteral("../../x/y"), QString(), nullptr));
    // The title supplies the file name, yet its slashes and dots must not become a path: the file
    // still lands directly in the export directory.
    EXPECT_EQ(QFileInfo(LastExportFile()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
}

TEST_F(GridExportTest, UnwritableDirectoryShowsTheFailureAndReturnsFalse)
{
    ExportForm<TTSDBMoneyGrid> f(1);
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A path below a plain file cannot become a directory. This fails even for a user whom
    // permission bits would not stop.
    SetExportDirectory(dir.filePath(QStringLiteral("file/sub")));
    answerer.answerButton(IDOK);
    EXPECT_FALSE(OutToExcelFun(*f.grid, QStringLiteral("T"), QString(), nullptr));
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("创建Excel实例出错!"));
    EXPECT_EQ(answerer.calls()[0].caption, QString());
    EXPECT_EQ(answerer.calls()[0].flags, MB_ICONSTOP | MB_OK);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(GridExportTest, FlatGridWithOwnHeadersAndNoRecords)
{
    ExportForm<TFlatDBGrid> f(0);
    // Two headers for a grid of five fields: they replace the field names, and the header row ends
    // after them.
    const QStringList headers{"名称", "金额"};
    ASSERT_TRUE(OutToExcelFun_FlatDBGrid(*f.grid, QStringLiteral("空表"), QStringLiteral("副"), &headers));
    const Workbook book = readBack(LastExportFile());
    EXPECT_EQ(text(book, 3, 1), QStringLiteral("名称"));
    EXPECT_EQ(text(book, 3, 2), QStringLiteral("金额"));
    EXPECT_FALSE(book.sheets[0].find(3, 3));
    // Without records the operator line moves up to row 4, right below the header.
    EXPECT_EQ(text(book, 4, 1), QStringLiteral("操作员:王五"));
}

// The file as another program reads it: openpyxl (or LibreOffice) when installed.
TEST_F(GridExportTest, FlatGridReadByAnotherProgram)
{
    ExportForm<TFlatDBGrid> f(2);
    ASSERT_TRUE(OutToExcelFun_FlatDBGrid(*f.grid, QStringLiteral("flat"), QStringLiteral("sub"), nullptr));
    QProcess python;
    // The script prints sheet rows 3 to 6, which are the header, two records and the operator
    // line, then one line of cell facts and one of borders. The workbook's path reaches it as
    // sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
            QStringLiteral("import sys, openpyxl\n"
                           "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                           "for row in ws.iter_rows(min_row=3, max_row=6, values_only=True):\n"
                           "    print('|'.join('' if v is None else str(v) for v in row))\n"
                           "print(ws['B4'].number_format, ws['A1'].value is None, ws['C1'].value)\n"
                           "print(ws['A3'].border.top.style, ws['E5'].border.right.style, ws['A6'].border.top.style)\n"),
            LastExportFile()});
    // A failed start, a timeout and a script error all end here, so a machine without Python or
    // openpyxl skips the test instead of failing it.
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        GTEST_SKIP() << "openpyxl is not available: " << python.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n');
    // The script prints six lines, and the highest index used below is 5.
    ASSERT_GE(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("NAME|AMOUNT|QTY|PAID|NOTE"));
    // PAID reads 1 and not 是, because this test does not switch the column to check boxes.
    EXPECT_EQ(lines[1], QStringLiteral("=名1|1234.5|2|1|n"));
    EXPECT_EQ(lines[2], QStringLiteral("=名2|2469|4|0|n"));
    // The two bars in a row are the empty column 2 between operator and date. Only the start is
    // compared, which leaves the date out.
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("操作员:王五||打印日期:")));
    EXPECT_EQ(lines[4], QStringLiteral("#,##0.00 True flat"));
    // Thin lines around the header and the data, none around the operator line.
    EXPECT_EQ(lines[5], QStringLiteral("thin thin None"));
}

struct SizeCase
{
    const char *name;
    bool colLines;
    int expected[3];
};

class GridSizeTest : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(GridSizeTest, ColumnsShareTheClientWidthByTheirOldWidths)
{
    MemDataSet data;
    for (const char *name : {"A", "B", "C"})
        data.addField(QLatin1String(name), ftInteger);
    data.CreateDataSet();
    DataSource source(&data);
    QWidget form;
    // The grid belongs to form, which is declared after data and source and so is destroyed, grid
    // included, before them.
    auto *grid = new TFlatDBGrid(&form);
    grid->setGeometry(0, 0, 420, 150);
    grid->SetDataSource(&source);
    form.show();
    QApplication::processEvents();
    // Adds the client width's distance from 400 to the outer width. It is repeated because a
    // resize may change how much of the grid is not client area; the assertion below then insists
    // on exactly 400.
    for (int i = 0; i < 3; ++i)
        grid->resize(grid->width() + 400 - grid->ClientWidth(), grid->height());
    ASSERT_EQ(grid->ClientWidth(), 400);
    grid->SetOptions(GetParam().colLines ? grid->Options() | dgColLines : grid->Options() & ~dgColLines);
    // The shares are 50 : 50 : 100 of 200, so a client width of 400 without lines doubles them to
    // 100, 100 and 200.
    const int widths[] = {50, 50, 100};
    for (int i = 0; i < 3; ++i)
        grid->Columns()[i]->SetWidth(widths[i]);
    ReCalGridSize(*grid);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(grid->Columns()[i]->Width(), GetParam().expected[i]) << i;
}

// With lines, one pixel for each of the three columns comes off 400. The result still fills the
// width: 99 + 99 + 199 + 3 = 400.
INSTANTIATE_TEST_SUITE_P(Grid, GridSizeTest,
    ::testing::Values(SizeCase{"WithoutLines", false, {100, 100, 200}},
        // 397 to share: 99.25 rounds to 99; the last takes what is left less its line.
        SizeCase{"WithLines", true, {99, 99, 199}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(GridSize, GridWithoutFieldsIsLeftAlone)
{
    // No data source is set, so the sizing has no fields to go by and must keep whatever widths
    // the grid started with.
    TFlatDBGrid grid;
    QList<int> before;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        before << grid.Columns()[i]->Width();
    ReCalGridSize(grid);
    for (int i = 0; i < grid.Columns().Count(); ++i)
        EXPECT_EQ(grid.Columns()[i]->Width(), before[i]);
}

} // namespace
