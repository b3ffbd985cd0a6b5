/*
 * Runs the print engine over small in-memory datasets and compares the prepared pages with the
 * lines they should hold. LayoutBuilder describes the bands of a report, a run through Engine
 * fills them from a data source, and the result comes back as one string list per page, cells
 * joined by a bar. Where text is not enough, the page files are read back for colours, owner links
 * and line rectangles. The tests go from variables and sums through tables, groups and page breaks
 * to reports grouped by a master dataset. Those that set a filter or move the cursor also check
 * that the engine puts the dataset back as it was.
 */
#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "preparedpages.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace report;

namespace {

// Holds bare pointers, so the strings must live until SaleRows has copied them; literals do, and
// numberedRows keeps its own.
struct Row
{
    const char *group;
    const char *name;
    double qty;
    double price;
};

// A sale table like the register's, with a group column.
class SaleRows
{
public:
    // MoneySum is not given but computed as quantity times price, so the expected sums in the
    // tests follow from the two numbers of a row.
    explicit SaleRows(const QList<Row> &rows)
    {
        data.addField(QStringLiteral("GRP"), platform::ftString, 20);
        data.addField(QStringLiteral("NAME"), platform::ftString, 40);
        data.addField(QStringLiteral("UNITQTY"), platform::ftFloat);
        data.addField(QStringLiteral("UNITPRICE"), platform::ftFloat);
        data.addField(QStringLiteral("MoneySum"), platform::ftFloat);
        data.CreateDataSet();
        for (const Row &r : rows)
            data.AppendRecord({ QString::fromUtf8(r.group), QString::fromUtf8(r.name), r.qty, r.price, r.qty * r.price });
        data.First();
    }
    // Declared before source, which points to it, and so destroyed after it.
    platform::MemDataSet data;
    platform::DataSource source { &data };
};

using Engine = reporttest::PreparedJob;

// The default height of 2000 keeps a short report on one page; tests about page breaks pass a
// smaller one.
LayoutBuilder page(int height = 2000)
{
    return LayoutBuilder(600, height, 10, 0, 0);
}

TEST(ReportStyleTest, VariablesAndBuiltInNames)
{
    TVantrelReportStyle engine;
    engine.SetVarValue(QStringLiteral("VarBillNo"), QStringLiteral("7"));
    // Names are matched without regard to case, so the second SetVarValue replaces the first value
    // and does not add a variable.
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("varbillno")), QStringLiteral("7"));
    engine.SetVarValue(QStringLiteral("VARBILLNO"), QStringLiteral("8"));
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("VarBillNo")), QStringLiteral("8"));
    // An empty name stores nothing, and reading a name never set gives an empty string instead of
    // an error.
    engine.SetVarValue(QString(), QStringLiteral("x"));
    EXPECT_EQ(engine.GetVarValue(QString()), QString());
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("never set")), QString());
    const QString date = engine.GetVarValue(QStringLiteral("date"));
    EXPECT_TRUE(date.endsWith(u' '));
    // Ten characters of date and the trailing space.
    EXPECT_EQ(date.size(), 11);
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("PAGENUM")), QStringLiteral("第1页"));
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("ROWCOUNT")), QStringLiteral("0"));
    // A variable set by the caller wins over the built-in value of the same name.
    engine.SetVarValue(QStringLiteral("DATE"), QStringLiteral("今天"));
    EXPECT_EQ(engine.GetVarValue(QStringLiteral("Date")), QStringLiteral("今天"));
}

TEST(ReportStyleTest, ReceiptFillsRowsSumsAndVariables)
{
    SaleRows rows({ { "", "矿泉水", 2, 1.5 }, { "", "面包", 1, 3.25 }, { "", "牛奶", 3, 4 }, { "", "苹果", 1.40227272727273, 8.8 } });
    Engine e;
    e.engine.SetVarValue(QStringLiteral("VarBillNo"), QStringLiteral("0042"));
    const auto pages = e.run(makeReceiptLayout(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    const QStringList &lines = pages[0];
    EXPECT_EQ(lines[0], QStringLiteral("欢迎光临"));
    // The last cell is empty because its variable was never set; that leaves a blank and no
    // message.
    EXPECT_EQ(lines[1], QStringLiteral("单号:|0042|收银员:|"));
    EXPECT_EQ(lines[3], QStringLiteral("品名|数量|单价|金额"));
    // Price and amount with two decimals, like the line ticket; the quantity with at least two
    // and up to the four a stored quantity has.
    EXPECT_EQ(lines[4], QStringLiteral("矿泉水|2.00|1.50|3.00"));
    EXPECT_EQ(lines[5], QStringLiteral("面包|1.00|3.25|3.25"));
    EXPECT_EQ(lines[6], QStringLiteral("牛奶|3.00|4.00|12.00"));
    // The quantity 1.40227272727273 is cut to four decimals for display, while the amount comes
    // from the full value: 1.40227272727273 * 8.8 = 12.34.
    EXPECT_EQ(lines[7], QStringLiteral("苹果|1.4023|8.80|12.34"));
    // 3.00 + 3.25 + 12.00 + 12.34 = 30.59. The next line writes the same total in capital
    // numerals.
    EXPECT_EQ(lines[8], QStringLiteral("合计:||30.59"));
    EXPECT_EQ(lines[9], QStringLiteral("大写:|叁拾元零伍角玖分"));
    EXPECT_TRUE(e.messages.isEmpty()) << qPrintable(e.messages.join(u'\n'));
    // The path is taken before the files go, as the check is that the whole directory is removed
    // with them.
    const QString dir = QFileInfo(e.engine.tempFilePath(1)).path();
    e.engine.DeleteAllTempFiles();
    EXPECT_FALSE(QFileInfo::exists(dir));
}

TEST(ReportStyleTest, TableFooterSumsEachTablePartAndRestarts)
{
    SaleRows rows({ { "", "a", 1, 1 }, { "", "b", 1, 2 }, { "", "c", 1, 4 }, { "", "d", 1, 8 }, { "", "e", 1, 16 } });
    Engine e;
    LayoutBuilder b = page();
    // Two rows make a table part. The high number of tables per page keeps the parts from starting
    // new pages.
    b.dataLine(2).tablePerPage(100);
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("表尾"), { sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
    b.line(QStringLiteral("总结"), { sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    // The table footer starts again after each part: 1 + 2 = 3, 4 + 8 = 12, then 16 alone. The
    // summary uses the same expression but runs over all rows, 31.
    EXPECT_EQ(pages[0], QStringList({ "a", "b", "3.00", "c", "d", "12.00", "e", "16.00", "31.00" }));
    EXPECT_EQ(e.engine.groupTableCount(), 3);
}

// One amount column of the given type; a null QVariant is a NULL.
class AmountRows
{
public:
    AmountRows(platform::TFieldType type, const QVariantList &amounts)
    {
        data.addField(QStringLiteral("NAME"), platform::ftString, 20);
        // A string field needs a length; the numeric types get 0.
        data.addField(QStringLiteral("AMOUNT"), type, type == platform::ftString ? 20 : 0);
        data.CreateDataSet();
        for (qsizetype i = 0; i < amounts.size(); ++i)
            data.AppendRecord({ QStringLiteral("r%1").arg(i + 1), amounts[i] });
        data.First();
    }
    platform::MemDataSet data;
    platform::DataSource source { &data };
};

// A total adds every row as it stands, nothing rounded first, also beyond what
// a four-decimal amount holds.
TEST(ReportStyleTest, SumsAddEveryRowExactly)
{
    // Rounding each row first would show in the results. 57.123456 cut to two decimals would total
    // 57120.00 instead of 57123.46, and 0.00005 cannot be told from 0 or 0.0001 at four decimals,
    // where the sum of three is 0.00015.
    const struct
    {
        const char *name;
        QVariantList amounts;
        const char *format;
        const char *expected;
    } cases[] = {
        { "1,000 weighed lines", QVariantList(1000, 57.123456), "0.000", "57123.456" },
        { "the same in two decimals", QVariantList(1000, 57.123456), "", "57123.46" },
        { "half ten-thousandths and a NULL", { 0.00005, 0.00005, QVariant(), 0.00005 }, "0.00000", "0.00015" },
        { "tenths that cancel", { 0.1, 0.2, -0.3 }, "0.0000", "0.0000" },
        { "beyond the money type", { 465000000000000.0, 465000000000000.0 }, "", "930000000000000.00" },
    };
    for (const auto &c : cases) {
        AmountRows rows(platform::ftFloat, c.amounts);
        Engine e;
        LayoutBuilder b = page();
        CellSpec total = sumCell(QStringLiteral("求和(D.AMOUNT)"), 200);
        total.displayFormat = QString::fromLatin1(c.format);
        b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
        b.line(QStringLiteral("总结"), { total });
        const auto pages = e.run(b.take(), &rows.source);
        // Stops here when no page came out, since last() must not be called on an empty list.
        ASSERT_FALSE(pages.isEmpty()) << c.name;
        // A thousand rows run over several pages; the summary is the last line of the last one.
        EXPECT_EQ(pages.last().last(), QString::fromLatin1(c.expected)) << c.name;
    }
}

// A row whose value the total cannot read fails that total, naming the value,
// until the total restarts; the other totals go on.
TEST(ReportStyleTest, ASumOverAValueItCannotReadFailsNamingIt)
{
    AmountRows rows(platform::ftString,
        { QStringLiteral("1.00"), QStringLiteral("2.00"), QStringLiteral("1,234.50"), QStringLiteral("3.00"), QVariant(),
            QStringLiteral("4.00") });
    Engine e;
    LayoutBuilder b = page();
    // Three rows a part put the unreadable value in the first part and the NULL in the second.
    b.dataLine(3).tablePerPage(100);
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("表尾"), { sumCell(QStringLiteral("求和(D.AMOUNT)"), 300) });
    b.line(QStringLiteral("总结"), { sumCell(QStringLiteral("求和(D.AMOUNT)"), 300) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    const QString failed = QStringLiteral("D.AMOUNT 的值不是数字: '1,234.50'");
    // The first footer fails on '1,234.50'. The second starts afresh and gives 3.00 + 4.00 = 7.00,
    // the NULL adding nothing. The summary covers both parts and so fails as well.
    EXPECT_EQ(pages[0], QStringList({ "r1", "r2", "r3", failed, "r4", "r5", "r6", "7.00", failed }));
}

TEST(ReportStyleTest, NewTableFillsTheLastPartWithBlankRows)
{
    SaleRows rows({ { "", "a", 1, 1 }, { "", "b", 1, 1 }, { "", "c", 1, 1 }, { "", "d", 1, 1 }, { "", "e", 1, 1 } });
    Engine e;
    LayoutBuilder b = page();
    // The second argument asks for blank rows to fill up the last part. Five rows in parts of two
    // leave one open, so an empty line follows e before the footer.
    b.dataLine(2, true).tablePerPage(100);
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("表尾"), { textCell(QStringLiteral("--"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList({ "a", "b", "--", "c", "d", "--", "e", "", "--" }));

    SaleRows none({});
    Engine empty;
    LayoutBuilder b2 = page();
    b2.dataLine(3, true);
    b2.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    const auto blank = empty.run(b2.take(), &none.source);
    ASSERT_EQ(blank.size(), 1);
    // Even without records one table is printed, with all of its three rows blank.
    EXPECT_EQ(blank[0], QStringList({ "", "", "" }));
}

TEST(ReportStyleTest, DataLineZeroMeansOneRowPerTable)
{
    SaleRows rows({ { "", "a", 1, 1 }, { "", "b", 1, 1 } });
    Engine e;
    LayoutBuilder b = page();
    // Zero cannot be used as a part size; the result is the same as with one, a footer after every
    // row.
    b.dataLine(0).tablePerPage(100);
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("表尾"), { textCell(QStringLiteral("--"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList({ "a", "--", "b", "--" }));
}

TEST(ReportStyleTest, FormulaPerRowAndAlternatingRowColours)
{
    SaleRows rows({ { "", "a", 2, 1.25 }, { "", "b", 3, 0.5 }, { "", "c", 1, 10 } });
    Engine e;
    LayoutBuilder b = page();
    b.rowColours(Rgb(255, 255, 200), Rgb(200, 255, 255));
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100),
                                       sumCell(QStringLiteral("D.UNITQTY*D.UNITPRICE"), 100) });
    e.run(b.take(), &rows.source);
    // Colours are not in the page texts, so the page file itself is read.
    const ReportLayout p = readPageFile(readFileBytes(e.engine.tempFilePath(1)));
    ASSERT_EQ(p.lines.size(), 3u);
    EXPECT_EQ(p.lines[0]->Cells[1]->CellText, QStringLiteral("2.50"));
    EXPECT_EQ(p.lines[1]->Cells[1]->CellText, QStringLiteral("1.50"));
    EXPECT_EQ(p.lines[2]->Cells[1]->CellText, QStringLiteral("10.00"));
    // The two colours take turns from the first row on, so rows 1 and 3 share one.
    EXPECT_EQ(p.lines[0]->Cells[0]->BackGroundColor, Rgb(255, 255, 200));
    EXPECT_EQ(p.lines[1]->Cells[0]->BackGroundColor, Rgb(200, 255, 255));
    EXPECT_EQ(p.lines[2]->Cells[0]->BackGroundColor, Rgb(255, 255, 200));
}

// The layout has no content band, so the single record is never passed and the data does not reach
// its end. A plain summary then stays out, while the one marked Var is printed anyway.
TEST(ReportStyleTest, SummaryOnlyAtTheEndUnlessVar)
{
    SaleRows rows({ { "", "a", 1, 1 } });
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("头"), { textCell(QStringLiteral("head"), 100) });
    b.line(QStringLiteral("总结"), { textCell(QStringLiteral("end"), 100) });
    b.line(QStringLiteral("总结"), { textCell(QStringLiteral("always"), 100) }, QStringLiteral("Var"));
    auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList({ "head", "always" }));

    SaleRows none({});
    Engine atEnd;
    LayoutBuilder b2 = page();
    b2.line(QStringLiteral("头"), { textCell(QStringLiteral("head"), 100) });
    b2.line(QStringLiteral("总结"), { textCell(QStringLiteral("end"), 100) });
    // An empty dataset is at its end from the start, so here the plain summary does appear.
    pages = atEnd.run(b2.take(), &none.source);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList({ "head", "end" }));
}

TEST(ReportStyleTest, PagesTitleHeaderAndPageTotals)
{
    QList<Row> many;
    for (int i = 0; i < 60; ++i)
        many.append({ "", "row", 1, 1 });
    SaleRows rows(many);
    Engine e;
    LayoutBuilder b = page(600);
    b.line(QStringLiteral("标题"), { textCell(QStringLiteral("title"), 100) });
    b.line(QStringLiteral("页首"), { textCell(QStringLiteral("head"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGECOUNT"), 200) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_GE(pages.size(), 3);
    int dataRows = 0;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].contains(QStringLiteral("title")), p == 0) << p;
        // On the first page the title comes before the header, which moves the header to index 1.
        EXPECT_EQ(pages[p][p == 0 ? 1 : 0], QStringLiteral("head")) << p;
        // The footer on page 1 already gives the total number of pages, which is known only when
        // the last page has been made.
        EXPECT_EQ(pages[p].last(), QStringLiteral("第%1页 , 共 %2页").arg(p + 1).arg(pages.size())) << p;
        dataRows += int(pages[p].count(QStringLiteral("row")));
    }
    // Added up over all pages, so a row lost or repeated at a page break would change the count.
    EXPECT_EQ(dataRows, 60);
}

TEST(ReportStyleTest, GroupsByTheFirstGroupFieldAndRestoresTheFilter)
{
    SaleRows rows({ { "饮料", "a", 1, 1 }, { "食品", "b", 1, 2 }, { "饮料", "c", 1, 4 }, { "其它", "x", 1, 100 } });
    rows.data.setFilter(QStringLiteral("MoneySum < 50"));
    rows.data.setFiltered(true);
    // The cursor is moved off the first record so the bookmark check can tell whether the engine
    // returns to it.
    rows.data.Last();
    const platform::TBookmarkStr cursor = rows.data.Bookmark();
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("组尾"), { sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    QStringList all;
    for (const auto &p : pages)
        all += p;
    // Groups come in the order in which their values first appear. Row c joins a although b stands
    // between them, 1 + 4 = 5. The group of x is absent because its amount of 100 fails the
    // filter.
    EXPECT_EQ(all, QStringList({ "饮料", "a", "c", "5.00", "食品", "b", "2.00" }));
    EXPECT_EQ(rows.data.Filter(), QStringLiteral("MoneySum < 50"));
    EXPECT_TRUE(rows.data.Filtered());
    // Three of four rows pass the caller's filter; another count would mean a group filter was
    // left behind.
    EXPECT_EQ(rows.data.RecordCount(), 3);
    EXPECT_EQ(rows.data.Bookmark(), cursor);
    EXPECT_FALSE(rows.data.ControlsDisabled());
}

TEST(ReportStyleTest, AnInactiveFilterDoesNotRestrictTheGroups)
{
    SaleRows rows({ { "饮料", "a", 1, 1 }, { "饮料", "big", 1, 100 } });
    // The filter text is set but not switched on, so the row with 100 must still print, and both
    // text and switch must be found unchanged.
    rows.data.setFilter(QStringLiteral("MoneySum < 50"));
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0], QStringList({ "饮料", "a", "big" }));
    EXPECT_FALSE(rows.data.Filtered());
    EXPECT_EQ(rows.data.Filter(), QStringLiteral("MoneySum < 50"));
}

// Group values end up in a comparison, so the quote must not end the text early and the star must
// be taken literally. As a wildcard, O'Neil* would also have drawn in row b.
TEST(ReportStyleTest, GroupValueWithQuotesAndWildcards)
{
    SaleRows rows({ { "O'Neil*", "a", 1, 1 }, { "O'Neil", "b", 1, 2 } });
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    QStringList all;
    for (const auto &p : pages)
        all += p;
    EXPECT_EQ(all, QStringList({ "O'Neil*", "a", "O'Neil", "b" }));
}

TEST(ReportStyleTest, GroupsByANumericField)
{
    SaleRows rows({ { "", "a", 2, 1 }, { "", "b", 1.5, 1 }, { "", "c", 2, 1 } });
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.UNITQTY"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    const auto pages = e.run(b.take(), &rows.source);
    QStringList all;
    for (const auto &p : pages)
        all += p;
    // The numeric group value is shown without a display format, as 2 and not 2.00, and a and c
    // are brought together by it.
    EXPECT_EQ(all, QStringList({ "2", "a", "c", "1.5", "b" }));
}

// Grouping needs a dataset to look through. With none set, the job ends with a message and no page
// instead of failing on the group field.
TEST(ReportStyleTest, MissingDatasetIsReportedBeforeGrouping)
{
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    const auto pages = e.run(b.take(), nullptr);
    EXPECT_TRUE(pages.isEmpty());
    EXPECT_TRUE(e.messages.contains(QStringLiteral("数据集没有设置或没有打开！")));
}

TEST(ReportStyleTest, AJobWithoutADataSourceDoesNotReadTheDatasetOfAnEarlierJob)
{
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    e.engine.setLayout(b.take());
    {
        // The register's ticket: its rows live only as long as the ticket is printed.
        auto rows = std::make_unique<SaleRows>(QList<Row> { { "", "a", 1, 1 } });
        e.engine.SetDataSource(&rows->source);
        e.engine.prepareJob(false);
        EXPECT_EQ(reporttest::preparedPages(e.engine), QList<QStringList>({ { "a" } }));
        // Cleared before the block ends, because rows is destroyed there and the engine would be
        // left with a pointer to it.
        e.engine.SetDataSource(nullptr);
    }
    // The layout still names the field D.NAME, so this job must find out that the dataset is gone
    // and not use the one it read before.
    e.engine.prepareJob(false);
    EXPECT_EQ(e.engine.pageCounter(), 0);
    EXPECT_EQ(e.messages, QStringList({ QStringLiteral("数据集没有设置或没有打开！") })) << "once a job";
}

// The register names its Ticket.Rpt when its window is shown: whatever stands there, the
// start goes on with a message and the layout loaded before.
TEST(ReportStyleTest, ALayoutNameThatIsNoRegularFileKeepsTheLayoutWithAMessage)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("Ticket.Rpt"));
    // Opening a FIFO for reading waits until someone writes to it, so the engine has to notice the
    // kind of file before it blocks.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // /dev/zero can be opened but never ends, and a directory has no content to read; both must be
    // refused in the same way.
    for (const QString &path : { fifo, QStringLiteral("/dev/zero"), dir.path() }) {
        Engine e;
        e.engine.setLayout(makeReceiptLayout());
        const size_t lines = e.engine.layout().lines.size();
        e.engine.SetRptFileName(path);
        EXPECT_EQ(e.engine.layout().lines.size(), lines) << qPrintable(path);
        // One message for one attempt, made of the path and then the reason.
        ASSERT_EQ(e.messages.size(), 1) << qPrintable(path);
        EXPECT_TRUE(e.messages.first().startsWith(QStringLiteral("无法打开文件 %1: ").arg(path)))
            << qPrintable(e.messages.first());
    }
}

TEST(ReportStyleTest, UnknownFieldEndsThePreparationAndRestoresTheDataset)
{
    SaleRows rows({ { "g", "a", 1, 1 }, { "h", "b", 1, 1 } });
    rows.data.setFilter(QStringLiteral("NAME = 'a' or NAME = 'b'"));
    rows.data.setFiltered(true);
    Engine e;
    LayoutBuilder b = page();
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
    // The field does not exist, so the exception comes while the first group is being filled. By
    // then the engine has changed the filter and disabled the controls, and both must be undone on
    // the way out.
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NOSUCH"), 100) });
    EXPECT_THROW(e.run(b.take(), &rows.source), platform::Exception);
    EXPECT_EQ(rows.data.Filter(), QStringLiteral("NAME = 'a' or NAME = 'b'"));
    EXPECT_TRUE(rows.data.Filtered());
    EXPECT_FALSE(rows.data.ControlsDisabled());
}

TEST(ReportStyleTest, CaretVariableWaitsForTheEndOfData)
{
    SaleRows rows({ { "", "a", 1, 1 }, { "", "b", 1, 1 } });
    Engine e;
    e.engine.SetVarValue(QStringLiteral("Total"), QStringLiteral("T"));
    LayoutBuilder b = page();
    CellSpec caret = varCell(QStringLiteral("Total"), 100);
    // Turns an ordinary variable cell into one that stays blank until the data has ended.
    caret.kind = '^';
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100), caret });
    b.line(QString(), { caret });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    // In the two data rows the caret cell is empty, leaving the bare bar; the line after them is
    // filled once the last row is out.
    EXPECT_EQ(pages[0], QStringList({ "a|", "b|", "T" }));
}

TEST(ReportStyleTest, CapitalAndFormattedFields)
{
    SaleRows rows({ { "", "a", 1, 1005.5 } });
    Engine e;
    LayoutBuilder b = page();
    CellSpec upper = fieldCell(QStringLiteral("D.MoneySum"), 200);
    upper.upperMoney = true;
    CellSpec formatted = fieldCell(QStringLiteral("D.MoneySum"), 100);
    formatted.displayFormat = QStringLiteral("#,##0.000");
    b.line(QStringLiteral("内容"), { upper, formatted });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_EQ(pages.size(), 1);
    // The same 1005.5 in two forms: capital numerals, and the cell's own format with thousands
    // separator and three decimals.
    EXPECT_EQ(pages[0], QStringList({ "壹仟零伍元伍角整|1,005.500" }));
}

TEST(ReportStyleTest, MergedCellsFollowTheirOwner)
{
    SaleRows rows({ { "", "a", 1, 1 } });
    Engine e;
    LayoutBuilder b = page();
    b.line(QString(), { textCell(QStringLiteral("左"), 100), textCell(QStringLiteral("右上"), 100) });
    b.line(QString(), { textCell(QStringLiteral("x"), 100), textCell(QStringLiteral("右下"), 100) });
    b.merge(0, 0, 1, 0);
    e.run(b.take(), &rows.source);
    const ReportLayout p = readPageFile(readFileBytes(e.engine.tempFilePath(1)));
    ASSERT_EQ(p.lines.size(), 2u);
    EXPECT_EQ(p.lines[0]->Cells[0]->CellText, QStringLiteral("左x"));
    EXPECT_EQ(p.lines[1]->Cells[0]->OwnerCell, p.lines[0]->Cells[0]);
    // The owner's rectangle has to reach the bottom of the second line, or the merged area would
    // be drawn one line high.
    EXPECT_EQ(p.lines[0]->Cells[0]->CellRect.bottom, p.lines[1]->LineRect.bottom);
}

// Pages as read back from their page files, with their line geometry.
std::vector<ReportLayout> pageFiles(TVantrelReportStyle &engine)
{
    std::vector<ReportLayout> pages;
    // Pages are numbered from 1. The files must still exist, so this is called before the engine
    // deletes them.
    for (int p = 1; p <= engine.pageCounter(); ++p)
        pages.push_back(readPageFile(readFileBytes(engine.tempFilePath(p))));
    return pages;
}

// Makes rows r1, r2 and so on, each with quantity and price 1, so every printed row can be told
// from the others.
QList<Row> numberedRows(int count, const char *group = "")
{
    // Row stores bare pointers, so the names are kept here for the life of the program. The list
    // only grows: a longer request adds names and leaves the bytes of earlier ones in place.
    static QList<QByteArray> names;
    QList<Row> rows;
    for (int i = names.size(); i < count; ++i)
        names.append(QByteArray("r") + QByteArray::number(i + 1));
    for (int i = 0; i < count; ++i)
        rows.append({ group, names[i].constData(), 1, 1 });
    return rows;
}

TEST(ReportStyleTest, NoRowOrFooterIsPrintedBelowThePrintableArea)
{
    // A 400 px page with a 10 px margin: nothing may end below 390 px.
    struct Band
    {
        const char *band;
        CellSpec cell;
    };
    const CellSpec name = fieldCell(QStringLiteral("D.NAME"), 100);
    const CellSpec text = textCell(QStringLiteral("--"), 100);
    struct Case
    {
        const char *what;
        QList<Band> bands;
        // A row count near a page break for these bands. The test tries three fewer to three more,
        // so that 40 means 37 to 43 and the break falls differently each time.
        int rows;
    };
    const QList<Case> cases = {
        { "page header and footer", { { "页首", text }, { "内容", name }, { "页尾", varCell(QStringLiteral("PAGENUM"), 100) } }, 40 },
        { "table and page footer", { { "页首", text }, { "内容", name }, { "表尾", text }, { "页尾", text } }, 40 },
        { "carried and brought forward",
            { { "承上页", text }, { "内容", name }, { "启下页", sumCell(QStringLiteral("求和(D.MoneySum)"), 100) },
                { "页尾", text } },
            40 },
        { "group footer and summary", { { "组首", fieldCell(QStringLiteral("D.GRP"), 100) }, { "内容", name }, { "组尾", text },
                                          { "页尾", text }, { "总结", text }, { "总结", text } },
            33 },
        { "summary without footer", { { "内容", name }, { "总结", text }, { "总结", text }, { "总结", text } }, 16 },
        { "two-line rows", { { "页首", text }, { "内容", name }, { "内容", text }, { "页尾", text } }, 25 },
    };
    for (const Case &c : cases) {
        for (int count = c.rows - 3; count <= c.rows + 3; ++count) {
            SaleRows rows(numberedRows(count, "g"));
            Engine e;
            LayoutBuilder b = page(400);
            b.tablePerPage(100);
            for (const Band &band : c.bands)
                b.line(QString::fromUtf8(band.band), { band.cell });
            e.run(b.take(), &rows.source);
            const std::vector<ReportLayout> pages = pageFiles(e.engine);
            // With a single page no break would have been tested.
            ASSERT_GE(pages.size(), 2u) << c.what;
            int printed = 0;
            for (size_t p = 0; p < pages.size(); ++p) {
                for (const auto &line : pages[p].lines) {
                    // The page is 400 high with a margin of 10 at the bottom, which makes 390 the
                    // lowest line end allowed.
                    EXPECT_LE(line->LineRect.bottom, 390) << c.what << ", " << count << " rows, page " << p + 1;
                    // Data rows are recognised by the r of their names; none of the texts in the
                    // other bands begins with it.
                    if (line->Cells.first()->CellText.startsWith(u'r'))
                        ++printed;
                }
            }
            EXPECT_EQ(printed, count) << c.what << ": every row once";
            EXPECT_TRUE(e.messages.isEmpty()) << c.what;
        }
    }
}

// Goes further than a count: the rows of all pages, read in sequence, must be r1 to r40, so a row
// that does not fit appears next on the following page and nowhere else.
TEST(ReportStyleTest, EveryPageEndsWithItsFooterAndTheRowThatDoesNotFitMovesOn)
{
    SaleRows rows(numberedRows(40));
    Engine e;
    LayoutBuilder b = page(400);
    b.line(QStringLiteral("页首"), { textCell(QStringLiteral("head"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGECOUNT"), 200) });
    const auto pages = e.run(b.take(), &rows.source);
    ASSERT_GE(pages.size(), 2);
    QStringList data;
    for (int p = 0; p < pages.size(); ++p) {
        EXPECT_EQ(pages[p].first(), QStringLiteral("head")) << p;
        EXPECT_EQ(pages[p].last(), QStringLiteral("第%1页 , 共 %2页").arg(p + 1).arg(pages.size())) << p;
        for (const QString &l : pages[p])
            if (l.startsWith(u'r'))
                data.append(l);
    }
    QStringList expected;
    for (int i = 1; i <= 40; ++i)
        expected.append(QStringLiteral("r%1").arg(i));
    EXPECT_EQ(data, expected) << "in order, none lost or repeated";
}

// A master of three records and a detail of two.
class MasterRows
{
public:
    // The titles are the values that the group column of the detail rows is matched with.
    explicit MasterRows(const QStringList &titles)
    {
        data.addField(QStringLiteral("TITLE"), platform::ftString, 20);
        data.CreateDataSet();
        for (const QString &t : titles)
            data.AppendRecord({ t });
        data.Last(); // the engine starts from the first record whatever the cursor
    }
    platform::MemDataSet data;
    platform::DataSource source { &data };
};

// The group header reads the master dataset M and the content band the detail dataset D. The
// pieces around them, group footer, carried sum, page footer and summary, are what the master
// tests check for order and number.
ReportLayout masterLayout(int pageHeight = 2000)
{
    LayoutBuilder b = page(pageHeight);
    b.tablePerPage(100);
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("M.TITLE"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("组尾"), { textCell(QStringLiteral("小计"), 100) });
    b.line(QStringLiteral("启下页"), { sumCell(QStringLiteral("求和(D.MoneySum)"), 100) });
    b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGENUM"), 100) });
    b.line(QStringLiteral("总结"), { textCell(QStringLiteral("总结"), 100) });
    return b.take();
}

// Joins the pages into one list, for checks that do not care where a page ends.
QStringList allLines(const QList<QStringList> &pages)
{
    QStringList all;
    for (const auto &p : pages)
        all += p;
    return all;
}

// Readable in a failure message.
std::string joined(const QStringList &lines)
{
    return lines.join(u'|').toStdString();
}

TEST(ReportStyleTest, MasterGroupingPrintsEachMasterRecordWithItsDetailLines)
{
    // The detail rows below are deliberately out of this order, so the output can follow it only
    // if the master leads.
    const QStringList titles { QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙") };
    // Every group but the last carries its sum forward; the last ends the report instead.
    // The page footer closes the page, after the summary.
    const QStringList expected { "甲", "a", "b", "小计", "3.00", "乙", "a", "b", "小计", "3.00", "丙", "a",
        "b", "小计", "总结", "第1页" };
    // Each master record's own lines, linked by the group column.
    const QList<Row> lines { { "乙", "a", 1, 1 }, { "甲", "a", 1, 1 }, { "丙", "a", 1, 1 },
        { "乙", "b", 1, 2 }, { "丙", "b", 1, 2 }, { "甲", "b", 1, 2 } };
    {
        // Both passes of one job, from a fresh engine: the first knows no totals yet.
        MasterRows master(titles);
        SaleRows detail(lines);
        Engine e;
        // The detail field stands on the left and the master field on the right: rows whose GRP
        // equals the TITLE of the current master record belong to its group.
        e.engine.MasterFields = QStringLiteral("GRP=TITLE");
        e.engine.setLayout(masterLayout());
        e.engine.SetMasterSource(&master.source);
        e.engine.SetDataSource(&detail.source);
        // Registers the datasets under the prefixes that the layout uses in M.TITLE and D.NAME.
        e.engine.SetDataset(QStringLiteral("M"), &master.data);
        e.engine.SetDataset(QStringLiteral("D"), &detail.data);
        // Runs a single pass by itself. prepareJob below does the whole job on the same engine,
        // and both must give the same lines and number of pages.
        e.engine.PreparePrint(false);
        EXPECT_EQ(joined(allLines(reporttest::preparedPages(e.engine))), joined(expected)) << "first pass";
        const int firstPassPages = e.engine.pageCounter();
        e.engine.prepareJob(false);
        EXPECT_EQ(joined(allLines(reporttest::preparedPages(e.engine))), joined(expected)) << "second pass";
        EXPECT_EQ(e.engine.pageCounter(), firstPassPages);
        EXPECT_TRUE(e.messages.isEmpty()) << qPrintable(e.messages.join(u'\n'));
    }
    {
        // Small pages: the groups run over several, the summary still once at the very end.
        MasterRows master(titles);
        SaleRows detail(lines);
        Engine e;
        e.engine.MasterFields = QStringLiteral("GRP=TITLE");
        e.engine.SetMasterSource(&master.source);
        // At a height of 160 the footer and the carried sum come around more often, so the lines
        // are checked by count and order and not as a fixed list.
        const auto pages = e.run(masterLayout(160), &detail.source);
        ASSERT_GE(pages.size(), 2);
        const QStringList all = allLines(pages);
        EXPECT_EQ(all.count(QStringLiteral("总结")), 1) << joined(all);
        // The page footer is the very last line, so the summary stands just before it.
        EXPECT_EQ(all[all.size() - 2], QStringLiteral("总结"));
        EXPECT_EQ(all.count(QStringLiteral("a")), 3);
        EXPECT_EQ(all.count(QStringLiteral("b")), 3);
        QStringList heads;
        for (const QString &l : all)
            if (titles.contains(l))
                heads.append(l);
        // Each title is seen once and in master order: a group that runs on to a new page does not
        // print its header again.
        EXPECT_EQ(heads, titles);
        // Nothing is carried forward once the last group's rows are out.
        const QRegularExpression amount(QStringLiteral("^\\d+\\.\\d\\d$"));
        EXPECT_TRUE(all.filter(amount).size() >= 2) << joined(all);
        // The last b is the last detail row. A sum after it would carry an amount forward to a
        // group that does not exist.
        for (qsizetype i = all.lastIndexOf(QStringLiteral("b")); i < all.size(); ++i)
            EXPECT_FALSE(amount.match(all[i]).hasMatch()) << joined(all);
    }
}

// The master decides which groups there are. Without records no detail row is printed, though two
// exist, and the detail dataset is left unfiltered with its controls enabled.
TEST(ReportStyleTest, MasterGroupingWithoutMasterRecordsOutputsNoGroup)
{
    MasterRows master({});
    SaleRows detail({ { "", "a", 1, 1 }, { "", "b", 1, 2 } });
    Engine e;
    e.engine.MasterFields = QStringLiteral("GRP=TITLE");
    e.engine.SetMasterSource(&master.source);
    const auto pages = e.run(masterLayout(), &detail.source);
    const QStringList all = allLines(pages);
    EXPECT_FALSE(all.contains(QStringLiteral("a")));
    EXPECT_FALSE(all.contains(QStringLiteral("小计")));
    EXPECT_EQ(detail.data.RecordCount(), 2);
    EXPECT_FALSE(detail.data.ControlsDisabled());
}

} // namespace
