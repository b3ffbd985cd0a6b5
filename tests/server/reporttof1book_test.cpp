// A dataset exported to a sheet as a printable report: heads over one or two
// rows, text kept as text, the parts placed one after another, and the sheet
// read back from .xlsx.

#include "components/widgets/grid/gxcolumn.h"
#include "components/widgets/pickers/doubledbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/sheetdata.h"
#include "server/components/reporttof1book.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using server::SheetArea;
using server::TNestedColumn;

// A head with sub-heads stands over them and has no column of its own, so the caller passes an
// empty field for it; the records are read through the leaves.
TNestedColumn head(const QString &field, const QString &caption, QList<TNestedColumn> subs = {})
{
    TNestedColumn h;
    h.FieldName = field;
    h.Caption = caption;
    h.NestedColumns = std::move(subs);
    return h;
}

// The parts are chained by plain pointers: data feeds source, report reads source and writes into
// book. The member order matters: source takes the address of data, and report, declared last, is
// destroyed before the objects it points to.
class ExportTest : public ::testing::Test
{
protected:
    ExportTest()
    {
        data.addField(QStringLiteral("Code"), platform::ftString, 10);
        data.addField(QStringLiteral("Name"), platform::ftString, 20);
        data.addField(QStringLiteral("Qty"), platform::ftInteger);
        data.addField(QStringLiteral("Price"), platform::ftFloat);
        data.CreateDataSet();
        // The values serve later checks: "007" would lose its zeros as a number, the null name
        // must give an empty cell, and 12.5 is exact in binary, so it can be compared with plain
        // equality.
        data.AppendRecord({ QStringLiteral("007"), QStringLiteral("阿司匹林"), 3, 12.5 });
        data.AppendRecord({ QStringLiteral("008"), QVariant(), 10, 2.25 });
        report.DataSource = &source;
        report.DestF1Book = &book;
    }

    QString at(int row, int col) const { return book.TextRC(row, col); }
    platform::CellKind kind(int row, int col) const { return platform::CellKind(book.TypeRC(row, col)); }

    platform::MemDataSet data;
    platform::DataSource source{ &data };
    platform::TF1Book book;
    server::TReportToF1Book report;
};

TEST_F(ExportTest, AReportWithNestedHeadsIsLaidOutAndSurvivesXlsx)
{
    report.Title = QStringList{ QStringLiteral("商品清单") };
    report.Subtitle = QStringList{ QStringLiteral("门店:\t一店") };
    // A tab moves two columns on from the text before it, so 一店 lands in column 1 + 2 = 3.
    report.SetTab_Cell(2);
    // The title and subtitle take rows 1 and 2, so the heads start at row 3. The leaves in order,
    // Code, Name, Qty, Price, give columns 1 to 4; the group takes none of its own.
    report.TableHeads = { head(QStringLiteral("Code"), QStringLiteral("编码")),
        head(QString(), QStringLiteral("商品"),
            { head(QStringLiteral("Name"), QStringLiteral("名称")), head(QStringLiteral("Qty"), QStringLiteral("数量")) }),
        head(QStringLiteral("Price"), QStringLiteral("单价")) };
    report.Summary = QStringList{ QStringLiteral("合计") };
    report.Conversion();

    EXPECT_EQ(at(1, 1), QStringLiteral("商品清单"));
    EXPECT_EQ(at(2, 1), QStringLiteral("门店:"));
    EXPECT_EQ(at(2, 3), QStringLiteral("一店"));
    // Heads over rows 3 and 4; plain heads framed over both.
    EXPECT_EQ(at(3, 1), QStringLiteral("编码"));
    EXPECT_EQ(at(3, 2), QStringLiteral("商品"));
    EXPECT_EQ(at(4, 2), QStringLiteral("名称"));
    EXPECT_EQ(at(4, 3), QStringLiteral("数量"));
    EXPECT_EQ(at(3, 4), QStringLiteral("单价"));
    // An area reads top row, left column, bottom row, right column.
    EXPECT_EQ(report.headArea(), (SheetArea{ 3, 1, 4, 4 }));
    // Records under their leaf heads; "007" stays text, numbers are numbers, null stays empty.
    EXPECT_EQ(at(5, 1), QStringLiteral("007"));
    EXPECT_EQ(kind(5, 1), platform::CellKind::Text);
    EXPECT_EQ(at(5, 2), QStringLiteral("阿司匹林"));
    EXPECT_EQ(kind(5, 3), platform::CellKind::Number);
    EXPECT_EQ(book.NumberRC(5, 4), 12.5);
    EXPECT_EQ(kind(6, 2), platform::CellKind::Empty);
    EXPECT_EQ(book.NumberRC(6, 3), 10);
    EXPECT_EQ(report.bodyArea(), (SheetArea{ 5, 1, 6, 4 }));
    EXPECT_EQ(at(7, 1), QStringLiteral("合计"));
    EXPECT_EQ(book.PrintHeader(), QStringLiteral("&A"));
    EXPECT_EQ(book.PrintFooter(), QStringLiteral("第&P页"));
    EXPECT_FALSE(book.PrintGridLines());
    // The print area runs to the summary in row 7 and to the last leaf in column D; the two head
    // rows are set as print titles.
    EXPECT_EQ(book.PrintArea(), QStringLiteral("$A$1:$D$7"));
    EXPECT_EQ(book.PrintTitles(), QStringLiteral("$3:$4"));
    // 64 pixels at 96 per inch.
    EXPECT_EQ(book.ColWidth(1), 960);

    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("report.xlsx"));
    book.WriteEx(file, platform::F1FileExcel);
    // Reading into a fresh book makes sure that what is compared came from the file and not from
    // cells still in memory.
    platform::TF1Book back;
    back.ReadEx(file);
    for (int r = 1; r <= 7; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(back.TextRC(r, c), book.TextRC(r, c)) << r << "," << c;
    // Equal text does not prove an equal kind: a number formatted to show 007 would pass the loop
    // above.
    EXPECT_EQ(platform::CellKind(back.TypeRC(5, 1)), platform::CellKind::Text);
    EXPECT_EQ(back.NumberRC(5, 4), 12.5);
}

TEST_F(ExportTest, TabsAdvanceByTabCellColumns)
{
    struct Case
    {
        int tabCell;
        QString line;
        QStringList cells; // columns 1..6
        int last;
    };
    // At step 2, A, B and C go to columns 1, 3 and 5, and the call returns 5, the last column
    // filled. Step 0 leaves the tab inside the cell. A leading tab at step 3 puts B in column 3,
    // not 4. A trailing tab does not move the result, and an empty line still returns the start
    // column, 1.
    const Case cases[] = {
        { 2, QStringLiteral("A\tB\tC"), { "A", "", "B", "", "C", "" }, 5 },
        { 0, QStringLiteral("A\tB"), { "A\tB", "", "", "", "", "" }, 1 },
        { 2, QStringLiteral("A"), { "A", "", "", "", "", "" }, 1 },
        { 3, QStringLiteral("\tB"), { "", "", "B", "", "", "" }, 3 },
        { 2, QStringLiteral("A\t"), { "A", "", "", "", "", "" }, 1 },
        { 2, QStringLiteral("\t"), { "", "", "", "", "", "" }, 1 },
        { 2, QString(), { "", "", "", "", "", "" }, 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line.toStdString() + " / " + std::to_string(c.tabCell));
        // The cases share row 1: B and C left over from the first line would fail the second.
        book.ClearRange(-1, -1, -1, -1, platform::F1ClearAll);
        report.SetTab_Cell(c.tabCell);
        EXPECT_EQ(report.InsertLine(1, 1, c.line), c.last);
        for (int col = 1; col <= 6; ++col)
            EXPECT_EQ(at(1, col), c.cells.at(col - 1)) << col;
    }
    // A negative step is stored as 0, which means tabs are not split.
    report.SetTab_Cell(-3);
    EXPECT_EQ(report.Tab_Cell(), 0);
}

TEST_F(ExportTest, WithoutAnOpenDatasetTheSheetIsLeftAlone)
{
    book.SetEntryRC(1, 1, QStringLiteral("keep"));
    // The title would go to the very cell that holds "keep", so a run that wrote anything before
    // checking the dataset would show here.
    report.Title = QStringList{ QStringLiteral("T") };
    data.Close();
    report.Conversion();
    EXPECT_EQ(at(1, 1), QStringLiteral("keep"));
    report.DataSource = nullptr;
    report.Conversion();
    EXPECT_EQ(at(1, 1), QStringLiteral("keep"));
}

TEST_F(ExportTest, ASkippedPartKeepsItsAreaAndAnEmptyDatasetLeavesNoRows)
{
    report.Title = QStringList{ QStringLiteral("T1"), QStringLiteral("T2") };
    report.Subtitle = QStringList{ QStringLiteral("S") };
    report.TableHeads = { head(QStringLiteral("Code"), QStringLiteral("编码")) };
    report.Conversion();
    // Two title lines give rows 1 to 2; the second run below depends on this area being
    // remembered.
    EXPECT_EQ(report.titleArea(), (SheetArea{ 1, 1, 2, 1 }));

    // The title is skipped: the last run's area stands and the subtitle follows it.
    report.Title = QStringList{ QStringLiteral("new") };
    // Clearing goOn in the hook skips the part. The one-line title is then not measured: the old
    // area still ends at row 2, so the subtitle goes to row 3 and the head to row 4.
    report.InsertTitleBefore = [](server::TReportToF1Book &, QStringList &, bool &goOn) { goOn = false; };
    data.EmptyDataSet();
    report.Summary = QStringList{ QStringLiteral("Σ") };
    report.Conversion();
    // Neither "new" nor the T1 of the first run is there: a run clears old cells even where it
    // skips a part.
    EXPECT_EQ(at(1, 1), QString());
    EXPECT_EQ(at(3, 1), QStringLiteral("S"));
    EXPECT_EQ(at(4, 1), QStringLiteral("编码"));
    // No records: the summary takes the row of the first record.
    EXPECT_EQ(at(5, 1), QStringLiteral("Σ"));
}

TEST(NestedColumns, TheDoubleGridsGroupsBecomeHeadsWithSubHeads)
{
    widgets::TTSDoubleDBGrid grid;
    const char *fields[] = { "A", "B", "C", "D" };
    for (const char *f : fields) {
        widgets::TGXColumn *column = grid.Columns().Add();
        column->SetFieldName(QLatin1String(f));
        column->Title()->SetCaption(QLatin1String(f) + QStringLiteral("列"));
        column->SetWidth(50);
    }
    // Without upper titles each column becomes a head of its own.
    EXPECT_EQ(server::nestedColumnsFromDoubleGrid(grid).size(), 4);
    // The number is the zero-based index of the last column under the title: 0 covers A, 2 covers
    // B and C, 3 covers D.
    grid.UpTitles().Add() = { 0, QStringLiteral("甲") };
    grid.UpTitles().Add() = { 2, QStringLiteral("乙") };
    grid.UpTitles().Add() = { 3, QStringLiteral("丙") };
    const server::TNestedColumns heads = server::nestedColumnsFromDoubleGrid(grid);
    // Asserted, not expected, because the lines below index into the list.
    ASSERT_EQ(heads.size(), 3);
    EXPECT_EQ(heads[0].FieldName, QStringLiteral("A"));
    // A group of one column collapses into a plain head that keeps the column's field but takes
    // the group's caption, 甲 instead of A列.
    EXPECT_EQ(heads[0].Caption, QStringLiteral("甲"));
    EXPECT_TRUE(heads[0].NestedColumns.isEmpty());
    ASSERT_EQ(heads[1].NestedColumns.size(), 2);
    EXPECT_EQ(heads[1].Caption, QStringLiteral("乙"));
    EXPECT_EQ(heads[1].NestedColumns[0].FieldName, QStringLiteral("B"));
    EXPECT_EQ(heads[1].NestedColumns[1].Caption, QStringLiteral("C列"));
    // The group's width is 50, not the 100 of its two columns together.
    EXPECT_EQ(heads[1].Width, 50);
    EXPECT_EQ(heads[2].FieldName, QStringLiteral("D"));
}

} // namespace
