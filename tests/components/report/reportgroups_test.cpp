// Groups, pages and blocks of the print engine over data as a shop has it: NULLs,
// empty texts, times with milliseconds, amounts that are no exact decimal.

#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "preparedpages.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace report;

namespace {

// Rows of (group value, amount); the group column has the given type.
class GroupedAmounts
{
public:
    // Names are numbered in input order, so r3 is the third pair whatever its group. Only a text
    // column needs a size. First() puts the cursor back at the start after appending.
    GroupedAmounts(platform::TFieldType groupType, const QList<QPair<QVariant, double>> &rows)
    {
        data.addField(QStringLiteral("GRP"), groupType, groupType == platform::ftString ? 20 : 0);
        data.addField(QStringLiteral("NAME"), platform::ftString, 20);
        data.addField(QStringLiteral("AMOUNT"), platform::ftFloat);
        data.CreateDataSet();
        int n = 0;
        for (const auto &row : rows)
            data.AppendRecord({ row.first, QStringLiteral("r%1").arg(++n), row.second });
        data.First();
    }
    // Declared before the data source, which takes its address and must be destroyed first.
    platform::MemDataSet data;
    platform::DataSource source { &data };
};

// Drops the page borders, for tests that care about the order of lines but not about where a page
// ends.
QStringList flat(const QList<QStringList> &pages)
{
    QStringList all;
    for (const auto &p : pages)
        all += p;
    return all;
}

std::string shown(const QStringList &lines)
{
    return lines.join(QStringLiteral(" / ")).toStdString();
}

using GroupJob = reporttest::PreparedJob;

// Group header, rows, group sum, summary sum.
ReportLayout groupSumLayout(int pageHeight = 2000)
{
    // The group footer and the summary hold the same sum expression; the kind of line decides
    // whether it covers one group or all rows. Printed lines come back with their cells joined by
    // a bar, such as 总计|17.00, and the tests take them apart again at that bar.
    LayoutBuilder b(600, pageHeight, 10, 0, 0);
    b.tablePerPage(100);
    b.line(QStringLiteral("组首"),
        { textCell(QStringLiteral("组"), 60), fieldCell(QStringLiteral("D.GRP"), 200) });
    b.line(QStringLiteral("内容"),
        { fieldCell(QStringLiteral("D.NAME"), 100), fieldCell(QStringLiteral("D.AMOUNT"), 100) });
    b.line(QStringLiteral("组尾"),
        { textCell(QStringLiteral("小计"), 100), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
    b.line(QStringLiteral("总结"),
        { textCell(QStringLiteral("总计"), 100), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
    return b.take();
}

TEST(ReportGroupsTest, EveryRowPrintsInTheGroupOfItsOwnValue)
{
    // Both times lie in the same second, so comparing them as text without milliseconds would put
    // all three rows in one group.
    const QDateTime t0 = QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0, 123));
    const QDateTime t1 = QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0, 456));
    struct Case
    {
        const char *what;
        platform::TFieldType type;
        QList<QPair<QVariant, double>> rows;
        QStringList groups; // the rows of each group, in order of first appearance
        const char *total;
    };
    // Equal values are not always neighbours, so grouping has to go by value and not by a change
    // from one row to the next. In the text case, O'Neil* must not also match O'Neil, and 1=1 must
    // not match every row. In the last case 0.1 + 0.2 differs from 0.3 as a double, so r2 stands
    // alone. The totals cover all rows: 1 + 2 + 3 + 5 + 6 = 17, and 3.7501 prints as 3.75.
    const QList<Case> cases = {
        { "NULL and the empty text are groups of their own", platform::ftString,
            { { QStringLiteral("x"), 1 }, { QVariant(), 2 }, { QStringLiteral("x"), 3 }, { QString(""), 5 },
                { QVariant(), 6 } },
            { "r1 r3", "r2 r5", "r4" }, "17.00" },
        { "texts that are filter syntax", platform::ftString,
            { { QStringLiteral("O'Neil*"), 1 }, { QStringLiteral("a = 'b' or 1=1"), 2 },
                { QStringLiteral("O'Neil"), 4 } },
            { "r1", "r2", "r3" }, "7.00" },
        { "times that differ in their milliseconds", platform::ftDateTime,
            { { t0, 1.25 }, { t1, 2.5 }, { t0, 0.0001 } }, { "r1 r3", "r2" }, "3.75" },
        { "amounts that are no exact decimal", platform::ftFloat,
            { { 0.1 + 0.2, 1 }, { 0.3, 2 }, { 0.1 + 0.2, 4 }, { QVariant(), 8 } }, { "r1 r3", "r2", "r4" },
            "15.00" },
    };
    for (const Case &c : cases) {
        GroupedAmounts rows(c.type, c.rows);
        GroupJob job;
        const QStringList all = flat(job.run(groupSumLayout(), &rows.source));
        // Rows per group: between two group headers.
        QStringList groups;
        int printedRows = 0;
        // A header line opens a new entry and each row line adds its name to the latest one: 组|x,
        // r1|1, r3|3 becomes "r1 r3".
        for (const QString &line : all) {
            if (line.startsWith(QStringLiteral("组|")))
                groups.append(QString());
            else if (line.startsWith(u'r')) {
                ++printedRows;
                // Stops here if a row comes before the first header, since last() needs a list
                // that is not empty.
                ASSERT_FALSE(groups.isEmpty()) << c.what << ": " << shown(all);
                groups.last()
                    += (groups.last().isEmpty() ? QString() : QStringLiteral(" ")) + line.section(u'|', 0, 0);
            }
        }
        EXPECT_EQ(groups, c.groups) << c.what << ": " << shown(all);
        // Compares with the dataset's count, so a row printed twice or lost shows up even apart
        // from the grouping.
        EXPECT_EQ(printedRows, rows.data.RecordCount()) << c.what;
        EXPECT_EQ(all.count(QStringLiteral("总计|") + QLatin1String(c.total)), 1)
            << c.what << ": " << shown(all);
        EXPECT_TRUE(job.messages.isEmpty()) << c.what << ": " << qPrintable(job.messages.join(u'\n'));
        // Printing the groups must leave nothing behind on the dataset: no filter, no handler and
        // the full number of rows.
        EXPECT_FALSE(rows.data.Filtered()) << c.what;
        EXPECT_FALSE(bool(rows.data.OnFilterRecord)) << c.what;
        EXPECT_EQ(rows.data.RecordCount(), int(c.rows.size())) << c.what;
    }
}

TEST(ReportGroupsTest, GroupsStayWithinTheDatasetsOwnFilter)
{
    // The expression drops r3 and r4 by amount and the handler drops r5, so r1 and r2 remain, with
    // a sum of 3.
    GroupedAmounts rows(platform::ftString,
        { { QStringLiteral("x"), 1 }, { QVariant(), 2 }, { QStringLiteral("x"), 300 }, { QVariant(), 400 },
            { QStringLiteral("x"), 5 } });
    rows.data.setFilter(QStringLiteral("AMOUNT < 100"));
    // The dataset's own handler drops a row the expression keeps.
    rows.data.OnFilterRecord = [](platform::DataSet &d, bool &accept) {
        accept = d.FieldByName(QStringLiteral("NAME"))->AsString() != QStringLiteral("r5");
    };
    rows.data.setFiltered(true);
    GroupJob job;
    // Nothing the caller set is swapped while the groups print: the rows stay the dataset's.
    QSet<int> rowsSeen;
    // The engine calls this while it prints. A changed filter text is recorded as -1 and a changed
    // row set as another count, so the set equals {2} only if every call saw the caller's own
    // rows. With no call at all the set would be empty and the test would fail too.
    job.engine.SetCellProperty = [&](TVantrelReportStyle &) {
        rowsSeen.insert(rows.data.Filter() == QStringLiteral("AMOUNT < 100") ? rows.data.RecordCount() : -1);
    };
    const QStringList all = flat(job.run(groupSumLayout(), &rows.source));
    EXPECT_EQ(rowsSeen, QSet<int>({ 2 }));
    EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^r"))), QStringList({ "r1|1", "r2|2" }))
        << shown(all);
    EXPECT_EQ(all.count(QStringLiteral("总计|3.00")), 1) << shown(all);
    // After the job the caller's filter, its handler and its switched-on state must all still be
    // there.
    EXPECT_TRUE(rows.data.Filtered());
    EXPECT_EQ(rows.data.Filter(), QStringLiteral("AMOUNT < 100"));
    EXPECT_TRUE(bool(rows.data.OnFilterRecord));
    EXPECT_EQ(rows.data.RecordCount(), 2);
}

// Rows r1..rN in groups of the given sizes (group values g1, g2, ...), amount 1 each.
QList<QPair<QVariant, double>> rowsInGroups(const QList<int> &sizes)
{
    // Sizes { 2, 3 } give r1 and r2 in g1 and r3 to r5 in g2. With an amount of 1 each, a total is
    // also a row count.
    QList<QPair<QVariant, double>> rows;
    for (qsizetype g = 0; g < sizes.size(); ++g)
        for (int i = 0; i < sizes[g]; ++i)
            rows.append({ QStringLiteral("g%1").arg(g + 1), 1 });
    return rows;
}

// The expected names in print order; comparing whole lists finds rows that are lost, repeated or
// out of place.
QStringList rowNames(int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names.append(QStringLiteral("r%1").arg(i));
    return names;
}

TEST(ReportGroupsTest, EveryPageEndsWithOneFooterAndTheSummaryComesOnceAtTheEnd)
{
    // Prints the page number and the number of pages. The footer of page 1 must already show the
    // final count, which is known only once all pages are laid out.
    const CellSpec pageCount = varCell(QStringLiteral("PAGECOUNT"), 200);
    struct Layout
    {
        const char *what;
        // A function and not a finished layout, because each page height needs a layout of its
        // own.
        std::function<ReportLayout(int pageHeight)> make;
    };
    const QList<Layout> layouts = {
        { "groups",
            [&](int h) {
                LayoutBuilder b(600, h, 10, 0, 0);
                b.tablePerPage(100);
                b.line(QStringLiteral("页首"), { textCell(QStringLiteral("head"), 100) });
                b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
                b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
                b.line(QStringLiteral("组尾"), { sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
                b.line(QStringLiteral("页尾"), { pageCount });
                b.line(QStringLiteral("总结"),
                    { textCell(QStringLiteral("总计"), 60), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
                return b.take();
            } },
        { "two new tables a page",
            [&](int h) {
                LayoutBuilder b(600, h, 10, 0, 0);
                // This layout has no group lines, so the group sizes below only set how many rows
                // it prints.
                b.dataLine(3, true).tablePerPage(2);
                b.line(QStringLiteral("页首"), { textCell(QStringLiteral("head"), 100) });
                b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
                b.line(QStringLiteral("表尾"), { sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
                b.line(QStringLiteral("页尾"), { pageCount });
                b.line(QStringLiteral("总结"),
                    { textCell(QStringLiteral("总计"), 60), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
                return b.take();
            } },
        { "footer before the rows",
            [&](int h) {
                LayoutBuilder b(600, h, 10, 0, 0);
                b.tablePerPage(100);
                // The footer stands first in the layout here but must still print as the last line
                // of each page.
                b.line(QStringLiteral("页尾"), { pageCount });
                b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("D.GRP"), 100) });
                b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
                b.line(QStringLiteral("总结"),
                    { textCell(QStringLiteral("总计"), 60), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
                return b.take();
            } },
    };
    // From 1 to 21 rows, with groups of a single row and groups of equal and unequal size.
    // Together with the heights below, page breaks fall at different places in and between groups,
    // while 2000 gives a tall page for comparison.
    const QList<QList<int>> data
        = { { 1 }, { 5 }, { 2, 3 }, { 4, 4, 1 }, { 7, 1, 6 }, { 3, 3, 3, 3, 3, 3, 3 } };
    for (const Layout &layout : layouts) {
        for (const QList<int> &sizes : data) {
            for (int height : { 190, 230, 300, 2000 }) {
                // Data and job are made anew for each combination, so no cursor or message is left
                // over from the one before.
                GroupedAmounts rows(platform::ftString, rowsInGroups(sizes));
                GroupJob job;
                const QList<QStringList> pages = job.run(layout.make(height), &rows.source);
                // Names the combination in every failure message, since all of them run inside one
                // test.
                const std::string where = std::string(layout.what) + ", "
                    + std::to_string(rows.data.RecordCount()) + " rows in " + std::to_string(sizes.size())
                    + " groups, page " + std::to_string(height);
                ASSERT_FALSE(pages.isEmpty()) << where;
                QStringList printed;
                int summaries = 0;
                for (qsizetype p = 0; p < pages.size(); ++p) {
                    const QString footer = QStringLiteral("第%1页 , 共 %2页").arg(p + 1).arg(pages.size());
                    EXPECT_EQ(pages[p].last(), footer) << where << "\n" << shown(pages[p]);
                    // The check of the last line alone would miss a second footer higher up on the
                    // page.
                    EXPECT_EQ(pages[p].filter(QStringLiteral("页 , 共")).size(), 1) << where << "\n"
                                                                                    << shown(pages[p]);
                    for (const QString &line : pages[p]) {
                        // Only data rows start with r: the page header prints head, the group
                        // header g1 and so on.
                        if (line.startsWith(u'r'))
                            printed.append(line);
                        if (line.startsWith(QStringLiteral("总计"))) {
                            ++summaries;
                            EXPECT_EQ(p, pages.size() - 1) << where;
                            // Each amount is 1, so 9 rows must print 总计|9.00, and only on the last
                            // page.
                            EXPECT_EQ(line, QStringLiteral("总计|%1.00").arg(rows.data.RecordCount()))
                                << where;
                        }
                    }
                }
                EXPECT_EQ(printed, rowNames(rows.data.RecordCount())) << where;
                EXPECT_EQ(summaries, 1) << where;
                EXPECT_TRUE(job.messages.isEmpty()) << where << ": " << qPrintable(job.messages.join(u'\n'));
            }
        }
    }
}

// Rows r1..rN with amount i each.
QList<QPair<QVariant, double>> numbered(int count)
{
    // All rows share one group value, and the amounts 1 to n add up to n * (n + 1) / 2.
    QList<QPair<QVariant, double>> rows;
    for (int i = 1; i <= count; ++i)
        rows.append({ QStringLiteral("g"), double(i) });
    return rows;
}

// Works in whole cents so that the expected text does not depend on rounding a double. The
// remainder is padded to two digits: 1205 gives 12.05. The callers pass no negative amounts.
QString amountText(int cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

TEST(ReportGroupsTest, EachBlockAfterAPageBreakLinePrintsEveryRowOnceInOrder)
{
    const CellSpec name = fieldCell(QStringLiteral("D.NAME"), 100);
    const CellSpec total = sumCell(QStringLiteral("求和(D.AMOUNT)"), 100);
    struct Layout
    {
        const char *what;
        QList<QPair<const char *, CellSpec>> lines;
        // One more than the number of page break lines in the layout.
        int blocks;
    };
    // A copy starts the data again from the first row, and each summary covers one pass. With
    // three copies the rows print three times, but the total at the end must not be three times as
    // large.
    const QList<Layout> layouts = {
        { "two copies with a summary each",
            { { "内容", name }, { "总结", total }, { "分页行", textCell(QStringLiteral("第二联"), 100) },
                { "内容", name }, { "总结", total } },
            2 },
        { "headers and footers per copy",
            { { "页首", textCell(QStringLiteral("head"), 100) }, { "内容", name },
                { "页尾", varCell(QStringLiteral("PAGENUM"), 100) },
                { "分页行", textCell(QStringLiteral("第二联"), 100) },
                { "页首", textCell(QStringLiteral("head"), 100) }, { "内容", name },
                { "页尾", varCell(QStringLiteral("PAGENUM"), 100) }, { "总结", total } },
            2 },
        { "three copies",
            { { "内容", name }, { "分页行", textCell(QStringLiteral("第二联"), 100) }, { "内容", name },
                { "分页行", textCell(QStringLiteral("第三联"), 100) }, { "内容", name }, { "总结", total } },
            3 },
    };
    for (const Layout &layout : layouts) {
        for (int count : { 1, 3, 9, 20 }) {
            for (int height : { 200, 300, 2000 }) {
                GroupedAmounts rows(platform::ftString, numbered(count));
                LayoutBuilder b(600, height, 10, 0, 0);
                b.tablePerPage(100);
                for (const auto &line : layout.lines)
                    b.line(QString::fromUtf8(line.first), { line.second });
                GroupJob job;
                const QStringList all = flat(job.run(b.take(), &rows.source));
                const std::string where = std::string(layout.what) + ", " + std::to_string(count)
                    + " rows, page " + std::to_string(height) + ": " + shown(all);
                // Starts with one empty block, because no page break line stands before the first
                // copy.
                QList<QStringList> blocks { QStringList() };
                int summaries = 0;
                for (const QString &line : all) {
                    // The text of a page break line, 第二联 or 第三联, marks the start of the next
                    // block. Headers and page numbers match none of the branches and are skipped.
                    if (line.startsWith(QStringLiteral("第")) && line.endsWith(QStringLiteral("联")))
                        blocks.append(QStringList());
                    else if (line.startsWith(u'r'))
                        blocks.last().append(line);
                    else if (line.isEmpty())
                        ADD_FAILURE() << "a blank line, " << where;
                    else if (line.endsWith(QStringLiteral(".00"))) {
                        ++summaries;
                        // The sum in cents is n * (n + 1) / 2 * 100: for 20 rows that is 21000,
                        // printed as 210.00.
                        EXPECT_EQ(line, amountText(count * (count + 1) * 50)) << where;
                    }
                }
                ASSERT_EQ(blocks.size(), layout.blocks) << where;
                for (const QStringList &block : blocks)
                    EXPECT_EQ(block, rowNames(count)) << where;
                // The expected number is counted from the layout itself: two for the first one,
                // one for each of the others.
                EXPECT_EQ(summaries,
                    int(std::count_if(layout.lines.cbegin(), layout.lines.cend(),
                        [](const auto &l) { return QByteArray(l.first) == "总结"; })))
                    << where;
                EXPECT_TRUE(job.messages.isEmpty()) << where << ": " << qPrintable(job.messages.join(u'\n'));
            }
        }
    }
}

TEST(ReportGroupsTest, BroughtForwardShowsWhatThePageBeforeCarriedForward)
{
    // Even the fewest rows on the tallest page must fill two pages, or there would be nothing to
    // carry.
    for (int count : { 30, 60 }) {
        for (int height : { 200, 260, 400 }) {
            GroupedAmounts rows(platform::ftString, numbered(count));
            LayoutBuilder b(600, height, 10, 0, 0);
            b.tablePerPage(100);
            b.line(QStringLiteral("承上页"),
                { textCell(QStringLiteral("承上页"), 100), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
            b.line(QStringLiteral("内容"),
                { fieldCell(QStringLiteral("D.NAME"), 100), fieldCell(QStringLiteral("D.AMOUNT"), 100) });
            b.line(QStringLiteral("启下页"),
                { textCell(QStringLiteral("启下页"), 100), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
            b.line(QStringLiteral("页尾"), { varCell(QStringLiteral("PAGENUM"), 100) });
            GroupJob job;
            const QList<QStringList> pages = job.run(b.take(), &rows.source);
            const std::string where = std::to_string(count) + " rows, page " + std::to_string(height);
            ASSERT_GE(pages.size(), 2) << where;
            // The amount text from the foot of the page before; it is compared as text, so its
            // format has to match too.
            QString carried;
            int printed = 0;
            for (qsizetype p = 0; p < pages.size(); ++p) {
                const QStringList brought = pages[p].filter(QRegularExpression(QStringLiteral("^承上页\\|")));
                if (p == 0) {
                    // Nothing comes before the first page, so the brought forward line is left out
                    // there.
                    EXPECT_TRUE(brought.isEmpty()) << where << ": " << shown(pages[p]);
                } else {
                    ASSERT_EQ(brought.size(), 1) << where << ": " << shown(pages[p]);
                    EXPECT_EQ(brought.first().section(u'|', 1), carried)
                        << where << ", page " << p + 1 << ": " << shown(pages[p]);
                }
                // What this page's rows add up to is carried to the next.
                int sum = 0;
                // Adds up the amounts as printed on this page alone. The sum restarts on each
                // page, so the carried amount is a page total and not a running one: rows 1 to 10
                // give 55 and the text 55.00.
                for (const QString &line : pages[p])
                    if (line.startsWith(u'r')) {
                        // The amounts are whole numbers and print without decimals, as in r7|7;
                        // toInt would turn a text such as 7.00 into 0.
                        sum += line.section(u'|', 1).toInt();
                        ++printed;
                    }
                const QStringList forward = pages[p].filter(QRegularExpression(QStringLiteral("^启下页\\|")));
                // Only pages with a successor are checked for a carried forward line.
                if (p + 1 < pages.size()) {
                    ASSERT_EQ(forward.size(), 1) << where << ": " << shown(pages[p]);
                    EXPECT_EQ(forward.first().section(u'|', 1), amountText(sum * 100))
                        << where << ": " << shown(pages[p]);
                    carried = forward.first().section(u'|', 1);
                }
            }
            EXPECT_EQ(printed, count) << where;
        }
    }
}

// Bills and their lines: a master with a key and a detail that refers to it.
class BillsAndLines
{
public:
    // The lines are stored in another order than the bills, with those of B2 on both sides of the
    // one for B1. Printing by bill therefore has to pick rows by key and cannot just read on.
    BillsAndLines()
    {
        bills.addField(QStringLiteral("BILLNO"), platform::ftString, 20);
        bills.addField(QStringLiteral("TITLE"), platform::ftString, 20);
        bills.CreateDataSet();
        bills.AppendRecord({ QStringLiteral("B1"), QStringLiteral("甲") });
        bills.AppendRecord({ QStringLiteral("B2"), QStringLiteral("乙") });
        bills.AppendRecord({ QStringLiteral("B3"), QStringLiteral("丙") });
        lines.addField(QStringLiteral("BILL"), platform::ftString, 20);
        lines.addField(QStringLiteral("NAME"), platform::ftString, 20);
        lines.addField(QStringLiteral("AMOUNT"), platform::ftFloat);
        lines.CreateDataSet();
        lines.AppendRecord({ QStringLiteral("B2"), QStringLiteral("r1"), 1.0 });
        lines.AppendRecord({ QStringLiteral("B1"), QStringLiteral("r2"), 2.0 });
        lines.AppendRecord({ QStringLiteral("B2"), QStringLiteral("r3"), 4.0 });
        // Has no bill, so it must appear under none of them and in no sum.
        lines.AppendRecord({ QVariant(), QStringLiteral("r4"), 8.0 });
        lines.AppendRecord({ QStringLiteral("B3"), QStringLiteral("r5"), 16.0 });
        bills.First();
        lines.First();
    }
    platform::MemDataSet bills;
    platform::MemDataSet lines;
    platform::DataSource billSource { &bills };
    platform::DataSource lineSource { &lines };
};

ReportLayout billLayout(int pageHeight)
{
    LayoutBuilder b(600, pageHeight, 10, 0, 0);
    b.tablePerPage(100);
    // The header reads a master field while the rows read detail fields, which is what makes the
    // groups follow the master.
    b.line(QStringLiteral("组首"), { fieldCell(QStringLiteral("M.TITLE"), 100) });
    b.line(QStringLiteral("内容"), { fieldCell(QStringLiteral("D.NAME"), 100) });
    b.line(QStringLiteral("组尾"),
        { textCell(QStringLiteral("小计"), 60), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
    b.line(QStringLiteral("总结"),
        { textCell(QStringLiteral("总计"), 60), sumCell(QStringLiteral("求和(D.AMOUNT)"), 100) });
    return b.take();
}

TEST(ReportGroupsTest, EachMasterPrintsItsOwnDetailRows)
{
    for (int height : { 130, 2000 }) {
        BillsAndLines data;
        GroupJob job;
        job.engine.SetMasterSource(&data.billSource);
        // The detail field stands on the left and the master field on the right.
        job.engine.MasterFields = QStringLiteral("BILL=BILLNO");
        const QStringList all = flat(job.run(billLayout(height), &data.lineSource));
        // Bills come in master order, each with its own rows. The sums are 2, 1 + 4 = 5 and 16,
        // and the total of 23 leaves out the 8 of the row without a bill.
        EXPECT_EQ(all.filter(QRegularExpression(QStringLiteral("^(甲|乙|丙|r\\d|小计|总计)"))),
            QStringList({ "甲", "r2", "小计|2.00", "乙", "r1", "r3", "小计|5.00", "丙", "r5", "小计|16.00",
                "总计|23.00" }))
            << height << ": " << shown(all);
        EXPECT_TRUE(job.messages.isEmpty()) << qPrintable(job.messages.join(u'\n'));
        // Picking the rows of each bill must leave the detail dataset without a filter and with
        // all five rows.
        EXPECT_FALSE(data.lines.Filtered());
        EXPECT_EQ(data.lines.RecordCount(), 5);
    }
}

TEST(ReportGroupsTest, MasterGroupingWithoutALinkIsRefused)
{
    BillsAndLines data;
    GroupJob job;
    job.engine.SetMasterSource(&data.billSource);
    // MasterFields is left empty here, so nothing says which rows belong to which bill. The job
    // must print no page and give one message that names the missing property.
    const QList<QStringList> pages = job.run(billLayout(2000), &data.lineSource);
    EXPECT_TRUE(pages.isEmpty()) << shown(flat(pages));
    ASSERT_EQ(job.messages.size(), 1) << qPrintable(job.messages.join(u'\n'));
    EXPECT_TRUE(job.messages.first().contains(QStringLiteral("MasterFields")))
        << qPrintable(job.messages.first());
}

// Runs rptprint and gives its exit code; stderr into `err`.
int runRptPrint(const QStringList &args, QString *err = nullptr)
{
    QProcess process;
    process.start(QStringLiteral(RPTPRINT_PATH), args);
    // False after a minute or if the program could not be started. The second wait lets a killed
    // process end before the QProcess is destroyed; `err` stays untouched on this path.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return -1;
    }
    if (err)
        *err = QString::fromUtf8(process.readAllStandardError());
    // An exit code means something only after a normal exit, so a crash gives -1, as a timeout
    // does.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

QString pdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // A missing tool counts as a failure and not as a skipped test; the empty text then lets the
    // caller's checks run on.
    if (tool.isEmpty()) {
        ADD_FAILURE() << "pdftotext is missing: run scripts/install-deps";
        return QString();
    }
    QProcess process;
    // The option -layout keeps the columns in place, so a label and its amount stay on one line
    // for the patterns below; the final dash sends the text to standard output.
    process.start(tool, { QStringLiteral("-layout"), pdf, QStringLiteral("-") });
    process.waitForFinished(60000);
    // Text taken from a PDF can hold compatibility forms of Chinese characters, which look the
    // same but compare as different. Normalising maps them to the usual ones, so a search for 总计
    // can match.
    return QString::fromUtf8(process.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

TEST(ReportGroupsTest, RptPrintGroupsNullRowsAndSumsEveryRow)
{
    QTemporaryDir dir;
    const QString rpt = dir.filePath(QStringLiteral("groups.rpt"));
    const QString tsv = dir.filePath(QStringLiteral("rows.tsv"));
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    // The layout goes through a real file, because the program runs as a process of its own and
    // shares no objects with the test.
    writeFileAtomically(rpt, writeRptFile(groupSumLayout()));
    QFile rows(tsv);
    ASSERT_TRUE(rows.open(QIODevice::WriteOnly));
    // \N is NULL, an empty column the empty text.
    rows.write("GRP\tNAME\tAMOUNT\nx\tr1\t1\n\\N\tr2\t2\nx\tr3\t3\n\tr4\t5\n\\N\tr5\t6\n");
    // Closing writes out the buffered rows before the other process opens the file.
    rows.close();
    QString err;
    // Stops the test on failure, as there would be no PDF to read, and shows what the program
    // wrote to stderr.
    ASSERT_EQ(runRptPrint({ rpt, QStringLiteral("--pdf"), pdf, QStringLiteral("--data"), tsv }, &err), 0)
        << err.toStdString();
    const QString text = pdfText(pdf);
    // The word borders keep a name from matching inside a longer word; each row must be found
    // exactly once.
    for (const char *row : { "r1", "r2", "r3", "r4", "r5" })
        EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("\\b%1\\b").arg(QLatin1String(row)))), 1)
            << row << "\n"
            << qPrintable(text);
    // 1 + 2 + 3 + 5 + 6 = 17, so the rows with NULL and with the empty text count as well.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("总计 +17\\.00")))) << qPrintable(text);
    EXPECT_EQ(text.count(QStringLiteral("总计")), 1) << qPrintable(text);
    // One subtotal for each of the three groups: x, NULL and the empty text.
    EXPECT_EQ(text.count(QStringLiteral("小计")), 3) << qPrintable(text);
}

} // namespace
