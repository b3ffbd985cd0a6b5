/*
 * Checks that the designer's band model and the sheet it describes stay in step. NewLayout fills
 * the sheet from a query's fields; inserting or deleting groups and rows then shifts both the
 * sheet's rows and the row ranges kept in the layout. The tests compare three views of one state:
 * the bands' first and last rows, the labels in column 1, and the text that BandText writes and
 * ReadBandText takes back. The fixture lays out three fields before each test, so the fixture's
 * tests start from bands 1-4, 5-6 and 7-8. Fixed cases come first, and a seeded random run at the
 * end mixes the commands.
 */
#include "platform/exception.h"
#include "platform/sheet/cellentry.h"
#include "platform/sheet/cellpainter.h"
#include "platform/sheet/f1book.h"
#include "platform/sheet/numberformat.h"
#include "userreport/definitions/repquery.h"
#include "userreport/designer/bandlayout.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <random>

using namespace userreport;

namespace {

// Separates the fields within one band line; the lines themselves are separated by CR LF.
const QChar F(1);

// Builds the expected text of one band: first row, last row, page break flag, printable flag,
// condition. line(1, 4, false, true) gives 1, 4, 0, 1 and an empty condition, so the text still
// ends with a separator.
QString line(int first, int last, bool pageBreak, bool printable, const QString &condition = QString())
{
    return QString::number(first) + F + QString::number(last) + F + (pageBreak ? u'1' : u'0') + F
        + (printable ? u'1' : u'0') + F + condition;
}

// One text, one real and one date field, since the default layout aligns, formats and sizes a
// column by its field's type. They land in sheet columns 3, 4 and 5.
TRepQuery threeFields()
{
    TRepQuery q;
    q.Name = QStringLiteral("月销售");
    const char *fields[][2] = { { "商品", "字符" }, { "金额", "实数" }, { "日期", "日期" } };
    for (const auto &f : fields) {
        auto field = std::make_unique<TRepField>();
        field->OutputName = QString::fromUtf8(f[0]);
        field->DataType = QString::fromUtf8(f[1]);
        q.Fields.add(std::move(field));
    }
    return q;
}

struct Rows
{
    int first, last;
};

class BandLayoutTest : public testing::Test
{
protected:
    // Tests may change query and call NewLayout again; the layout is rebuilt from what the query
    // holds at that call.
    void SetUp() override { layout.NewLayout(book, query); }

    // Title, header 1..g, content, footer g..1, summary: first and last rows.
    std::vector<Rows> sheetOrder() const
    {
        std::vector<Rows> out { { layout.TitleFormat.FirstRow, layout.TitleFormat.LastRow } };
        const auto &g = layout.GroupFormats;
        // GroupFormats holds pairs, the header at an even index and its footer right after it.
        // Headers are read forwards, outermost first.
        for (size_t i = 0; i < g.size(); i += 2)
            out.push_back({ g[i]->FirstRow, g[i]->LastRow });
        out.push_back({ layout.ContentFormat.FirstRow, layout.ContentFormat.LastRow });
        // Footers are read backwards because the groups nest: with two groups the order is g[0],
        // g[2], content, g[3], g[1]. The index is unsigned, so the loop stops at 2 instead of
        // counting below zero.
        for (size_t i = g.size(); i >= 2; i -= 2)
            out.push_back({ g[i - 1]->FirstRow, g[i - 1]->LastRow });
        out.push_back({ layout.SummaryFormat.FirstRow, layout.SummaryFormat.LastRow });
        return out;
    }
    // The bands in sheet order as one string, such as "1-4 5-6 7-8", so one comparison shows a
    // wrong size, gap or order in any band.
    QString rowsText() const
    {
        QStringList parts;
        for (const Rows &r : sheetOrder())
            parts << QStringLiteral("%1-%2").arg(r.first).arg(r.last);
        return parts.join(u' ');
    }
    // The label column as the model says it should be.
    void expectLabels()
    {
        // A band's label belongs on its first row, so a command that moves or resizes a band must
        // carry the label along.
        for (TKvBandFormat *band : { &layout.TitleFormat, &layout.ContentFormat, &layout.SummaryFormat })
            EXPECT_EQ(book.TextRC(band->FirstRow, 1), layout.labelOf(band));
        for (size_t i = 0; i < layout.GroupFormats.size(); ++i)
            EXPECT_EQ(book.TextRC(layout.GroupFormats[i]->FirstRow, 1), BandLayout::groupLabel(int(i)));
        EXPECT_EQ(book.FixedCols(), 1);
    }

    TRepQuery query = threeFields();
    platform::TF1Book book;
    BandLayout layout;
};

TEST_F(BandLayoutTest, DefaultLayoutOfThreeFields)
{
    // The selection is back on the title cell.
    EXPECT_EQ(book.SelStartRow(), 1);
    EXPECT_EQ(book.SelStartCol(), 3);
    EXPECT_EQ(layout.BandText(), line(1, 4, false, true) + "\r\n" + line(5, 6, false, true) + "\r\n" + line(7, 8, false, true));
    EXPECT_EQ(book.TextRC(1, 3), QStringLiteral("{报表名称()}"));
    // The format getters answer for the current selection, so each check below selects its cell
    // first.
    book.SetSelection(1, 3, 1, 3);
    // Font sizes are in twentieths of a point: 18 points are 360.
    EXPECT_EQ(book.FontSize(), 18 * 20);
    EXPECT_TRUE(book.FontBold());
    const QStringList names { QStringLiteral("商品"), QStringLiteral("金额"), QStringLiteral("日期") };
    for (int i = 0; i < 3; ++i) {
        const int col = i + 3;
        EXPECT_EQ(book.TextRC(4, col), names[i]);
        EXPECT_EQ(book.TextRC(5, col), QStringLiteral("{[") + names[i] + QStringLiteral("]}"));
        book.SetSelection(4, col, 4, col);
        EXPECT_EQ(book.FontSize(), 12 * 20);
        EXPECT_TRUE(book.FontBold());
        EXPECT_EQ(book.HAlign(), platform::F1HAlignCenter);
        int pattern = 0;
        uint32_t fg = 0, bg = 0;
        book.GetPattern(pattern, fg, bg);
        EXPECT_EQ(pattern, 1);
        EXPECT_EQ(fg, rgbColour(0, 255, 255));
        // Row 7 opens the summary band: the same 12 points as the titles in row 4, but yellow and
        // not bold.
        book.SetSelection(7, col, 7, col);
        book.GetPattern(pattern, fg, bg);
        EXPECT_EQ(fg, rgbColour(255, 255, 0));
        EXPECT_EQ(book.FontSize(), 12 * 20);
        EXPECT_FALSE(book.FontBold());
        EXPECT_EQ(book.styleAt(4, col).border(platform::BorderSide::Bottom).style, 1) << col;
    }
    // The content row is formatted by type: the amount is right-aligned, the date gets a date
    // format and the text keeps general alignment.
    book.SetSelection(5, 4, 5, 4);
    EXPECT_EQ(book.HAlign(), platform::F1HAlignRight);
    book.SetSelection(5, 5, 5, 5);
    EXPECT_EQ(book.NumberFormat(), QStringLiteral("yyyy-mm-dd"));
    book.SetSelection(5, 3, 5, 3);
    EXPECT_EQ(book.HAlign(), platform::F1HAlignGeneral);
    // Rows 1-4 are the title band, 5-6 the content and 7-8 the summary. The second title row and
    // the second content row are low spacers of 150.
    const int heights[] = { 600, 150, 400, 400, 400, 150, 400, 400 };
    for (int row = 1; row <= 8; ++row)
        EXPECT_EQ(book.RowHeight(row), heights[row - 1]) << row;
    EXPECT_EQ(book.TextRC(1, 1), QStringLiteral("页标题区"));
    EXPECT_EQ(book.TextRC(5, 1), QStringLiteral("内容区"));
    EXPECT_EQ(book.TextRC(7, 1), QStringLiteral("总结区"));
    book.SetSelection(6, 1, 6, 1);
    int pattern = 0;
    // Starts at 1 so that the check for 0 below proves GetPattern wrote the background.
    uint32_t fg = 0, bg = 1;
    book.GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 1);
    EXPECT_EQ(fg, rgbColour(225, 239, 197));
    EXPECT_EQ(bg, 0u);
    expectLabels();
}

TEST_F(BandLayoutTest, NewLayoutStartsFromAnEmptySheet)
{
    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品]")));
    // A stray cell far below the bands: LastRow() being 8 afterwards shows that the whole sheet
    // was emptied, not just the rows of the old bands.
    book.SetTextRC(20, 4, QStringLiteral("旧的"));
    layout.NewLayout(book, query);
    EXPECT_EQ(layout.groupCount(), 0);
    EXPECT_EQ(rowsText(), QStringLiteral("1-4 5-6 7-8"));
    EXPECT_EQ(book.LastRow(), 8);
    EXPECT_EQ(book.TextRC(5, 3), QStringLiteral("{[商品]}"));
}

TEST_F(BandLayoutTest, FieldColumnsAreNeverNarrowerThanAFreshColumn)
{
    // Short titles keep the default width at the least, so "{[日期]}" and the
    // report's values fit; a title wider than that widens its column; a column
    // narrowed by an earlier layout is not kept narrow.
    const int fresh = book.ColWidth(20);
    // Column 20 lies beyond the three fields, so its width serves as the untouched default.
    const int amount = book.ColWidth(4); // sized for its figures
    const int text = book.ColWidth(3);   // sized for its codes
    const int date = book.ColWidth(5);   // sized for its dates, the summary's too
    EXPECT_GE(amount, fresh);
    EXPECT_GE(text, fresh);
    EXPECT_GE(date, fresh);
    book.SetColWidth(3, fresh / 4);
    // The second field is column 4, so that column alone should grow; columns 3 and 5 must come
    // back to the widths measured above.
    query.Fields[1]->OutputName = QStringLiteral("本月累计销售金额(含税,单位:元)");
    layout.NewLayout(book, query);
    EXPECT_EQ(book.ColWidth(3), text);
    EXPECT_GT(book.ColWidth(4), amount);
    EXPECT_EQ(book.ColWidth(5), date);
}

// A field's column holds a shop's widest value at the cell's own size, as the cell's format
// shows it: no "###" and nothing drawn smaller in a report printed from the default layout.
TEST_F(BandLayoutTest, FieldColumnsHoldTheirWidestValues)
{
    const char *fields[][2] = { { "金额", "实数" }, { "数量", "整数" }, { "日期", "日期" }, { "单号", "字符" } };
    query = TRepQuery();
    for (const auto &f : fields) {
        auto field = std::make_unique<TRepField>();
        field->OutputName = QString::fromUtf8(f[0]);
        field->DataType = QString::fromUtf8(f[1]);
        query.Fields.add(std::move(field));
    }
    layout.NewLayout(book, query);
    // The longest values expected of the real, whole-number and date columns, minus signs
    // included. The last one carries a time as well, which the date format leaves out.
    const double values[] = { -99999999.99, -999999999, platform::dateTimeToSerial(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))) };
    // Covers columns 3 to 5; the text field in column 6 is checked at the end with a bill number
    // instead.
    for (int i = 0; i < 3; ++i) {
        const int col = i + 3;
        book.SetNumberRC(5, col, values[i]);
        // The width is measured on the text the cell's format produces, since separators and
        // decimals take room that the raw number does not show.
        const platform::Cell &cell = *book.sheet().find(5, col);
        const platform::CellStyle &style = book.styleAt(5, col);
        const QString shown = platform::cellDisplay(cell, style).text;
        EXPECT_LE(platform::textWidthTwips(style, shown), book.ColWidth(col)) << shown.toStdString();
    }
    // The summary row shows a date (the first, the last) as the lines do, at its larger size.
    book.SetNumberRC(7, 5, values[2]);
    const platform::CellStyle &summary = book.styleAt(7, 5);
    const QString date = platform::cellDisplay(*book.sheet().find(7, 5), summary).text;
    EXPECT_EQ(date, QStringLiteral("2024-12-31"));
    EXPECT_LE(platform::textWidthTwips(summary, date), book.ColWidth(5));
    // A text column holds the register's own bill number whole: a code is cut where it does
    // not fit, and a cut code is no code.
    const QString code = QStringLiteral("26121601001010010001");
    book.SetTextRC(5, 6, code);
    EXPECT_LE(platform::textWidthTwips(book.styleAt(5, 6), code), book.ColWidth(6));
}

TEST_F(BandLayoutTest, GroupsNestAroundTheContentBand)
{
    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品]")));
    // A new group adds two header rows above the content and two footer rows below it, so the
    // content moves from 5-6 to 7-8 and the sheet grows from 8 to 12 rows.
    EXPECT_EQ(rowsText(), QStringLiteral("1-4 5-6 7-8 9-10 11-12"));
    // The text is not in sheet order: title, content and summary come first, then each group's
    // header and footer as neighbours.
    EXPECT_EQ(layout.BandText(),
        line(1, 4, false, true) + "\r\n" + line(7, 8, false, true) + "\r\n" + line(11, 12, false, true) + "\r\n"
            + line(5, 6, false, true, QStringLiteral("[商品]")) + "\r\n"
            + line(9, 10, false, true, QStringLiteral("[商品]")));
    // The content's formula moved down with its row.
    EXPECT_EQ(book.TextRC(7, 3), QStringLiteral("{[商品]}"));
    EXPECT_EQ(book.TextRC(5, 1), QStringLiteral("分组头_1"));
    EXPECT_EQ(book.TextRC(9, 1), QStringLiteral("分组尾_1"));
    // The footer's first row is selected in column 3.
    EXPECT_EQ(book.SelStartRow(), 9);
    EXPECT_EQ(book.SelStartCol(), 3);

    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[日期]")));
    // A later group goes inside the earlier ones: its header is 7-8 and its footer 11-12, while
    // the first group's footer is pushed out to 13-14.
    EXPECT_EQ(rowsText(), QStringLiteral("1-4 5-6 7-8 9-10 11-12 13-14 15-16"));
    EXPECT_EQ(layout.BandText(),
        line(1, 4, false, true) + "\r\n" + line(9, 10, false, true) + "\r\n" + line(15, 16, false, true) + "\r\n"
            + line(5, 6, false, true, QStringLiteral("[商品]")) + "\r\n"
            + line(13, 14, false, true, QStringLiteral("[商品]")) + "\r\n"
            + line(7, 8, false, true, QStringLiteral("[日期]")) + "\r\n"
            + line(11, 12, false, true, QStringLiteral("[日期]")));
    expectLabels();
    book.SetSelection(7, 1, 7, 1);
    int pattern = 0;
    uint32_t fg = 0, bg = 0;
    book.GetPattern(pattern, fg, bg);
    EXPECT_EQ(fg, rgbColour(185, 185, 255));
    // New group rows carry no fill and normal size 10 text.
    book.SetSelection(7, 3, 7, 3);
    book.GetPattern(pattern, fg, bg);
    EXPECT_EQ(pattern, 0);
    EXPECT_EQ(book.FontSize(), 200);
    EXPECT_FALSE(book.FontBold());

    // Deleting group 1 renumbers group 2.
    ASSERT_EQ(layout.groupOfRow(13), 0);
    layout.DeleteGroup(book, 0);
    // Both bands of the group go, 5-6 and 13-14, taking four rows off the sheet; the inner group
    // becomes number 1 and keeps its condition.
    EXPECT_EQ(rowsText(), QStringLiteral("1-4 5-6 7-8 9-10 11-12"));
    EXPECT_EQ(layout.GroupFormats[0]->GroupCondition, QStringLiteral("[日期]"));
    EXPECT_EQ(book.TextRC(5, 1), QStringLiteral("分组头_1"));
    EXPECT_EQ(book.TextRC(9, 1), QStringLiteral("分组尾_1"));
    EXPECT_EQ(book.TextRC(7, 3), QStringLiteral("{[商品]}"));
    EXPECT_EQ(book.TextRC(11, 1), QStringLiteral("总结区"));
    expectLabels();
}

TEST_F(BandLayoutTest, EmptyConditionAddsNoGroup)
{
    EXPECT_FALSE(layout.InsertGroup(book, QString()));
    EXPECT_EQ(layout.groupCount(), 0);
    EXPECT_EQ(book.LastRow(), 8);
}

TEST_F(BandLayoutTest, TypedLineBreaksNeverSplitABandLine)
{
    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品] +\n[日期]\r'x'")));
    const QString text = layout.BandText();
    // Title, content, summary, header and footer make five lines and so four separators. A line
    // break left inside the condition would add to them and split a band in two.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 4);
    EXPECT_FALSE(text.contains(QStringLiteral("\n[")));
    EXPECT_TRUE(text.contains(QStringLiteral("[商品] +") + QChar(2) + QStringLiteral("[日期]") + QChar(2) + QStringLiteral("'x'")));
    BandLayout read;
    read.ReadBandText(text);
    ASSERT_EQ(read.groupCount(), 1);
    // A lone LF and a lone CR are both written as character 2, so both come back as CR LF; the
    // kind of break typed is not kept.
    EXPECT_EQ(read.GroupFormats[0]->GroupCondition, QStringLiteral("[商品] +\r\n[日期]\r\n'x'"));
}

// One row command and the bands expected after it. r1 and r2 are both included, rowsAfter is in
// the form of rowsText(), and outcome is compared for deletions only.
struct RowCase
{
    const char *name;
    int groups; // groups inserted before the command
    bool insert;
    int r1, r2;
    const char *rowsAfter;
    BandLayout::DeleteOutcome outcome;
};

class RowCommands : public BandLayoutTest, public testing::WithParamInterface<RowCase>
{
};

TEST_P(RowCommands, KeepTheBandsInOrder)
{
    const RowCase &c = GetParam();
    for (int g = 0; g < c.groups; ++g)
        ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品]")));
    // Grows the header to rows 5-7 first. The case then asks to delete rows 5 and 6 and expects a
    // header of 5-6, one row shorter.
    if (c.groups == 1 && QString::fromUtf8(c.name).startsWith(QStringLiteral("tallHeader"))) {
        ASSERT_TRUE(layout.InsertRows(book, 5, 5));
    }
    // Written before the row count is taken, because a mark below the summary can itself lengthen
    // the sheet.
    book.SetTextRC(c.r1, 6, QStringLiteral("标记"));
    const int lastBefore = book.LastRow();
    const QString before = rowsText();
    if (c.insert) {
        const bool changed = layout.InsertRows(book, c.r1, c.r2);
        // InsertRows must return true exactly when the bands changed; an insertion at row 1, below
        // the summary or across two bands returns false.
        EXPECT_EQ(changed, QString::fromUtf8(c.rowsAfter) != before);
    } else {
        EXPECT_EQ(layout.DeleteRows(book, c.r1, c.r2), c.outcome);
    }
    EXPECT_EQ(rowsText(), QString::fromUtf8(c.rowsAfter));
    if (c.outcome != BandLayout::DeleteOutcome::Deleted && !c.insert) {
        // A refused deletion must leave the sheet as long as it was, not only the model unchanged.
        EXPECT_EQ(book.LastRow(), lastBefore);
    }
    // What the model says and what the sheet holds agree, and a reader accepts it.
    expectLabels();
    // The reader refuses gaps and reversed ranges, so reading the text back also checks that the
    // bands are contiguous.
    BandLayout read;
    EXPECT_NO_THROW(read.ReadBandText(layout.BandText()));
}

using O = BandLayout::DeleteOutcome;
// An insertion adds r2 - r1 + 1 rows to the band holding the range: rows 2 to 3 turn title 1-4
// into 1-6. For deletions, range 4 to 7 covers the first rows of content and summary and also
// crosses bands, and the protected first row is the reason given. A group header's first row has
// no such protection, so 3 to 5 is refused as crossing bands.
INSTANTIATE_TEST_SUITE_P(Cases, RowCommands,
    testing::Values(
        RowCase { "insertTitleRows", 0, true, 2, 3, "1-6 7-8 9-10", O::Deleted },
        RowCase { "insertAtRowOneDoesNothing", 0, true, 1, 2, "1-4 5-6 7-8", O::Deleted },
        RowCase { "insertContent", 0, true, 5, 5, "1-4 5-7 8-9", O::Deleted },
        RowCase { "insertSummary", 0, true, 8, 9, "1-4 5-6 7-10", O::Deleted },
        RowCase { "insertBelowSummary", 0, true, 12, 12, "1-4 5-6 7-8", O::Deleted },
        RowCase { "insertHeader", 2, true, 7, 7, "1-4 5-6 7-9 10-11 12-13 14-15 16-17", O::Deleted },
        RowCase { "insertOuterHeader", 2, true, 5, 5, "1-4 5-7 8-9 10-11 12-13 14-15 16-17", O::Deleted },
        RowCase { "insertFooter", 2, true, 11, 12, "1-4 5-6 7-8 9-10 11-14 15-16 17-18", O::Deleted },
        RowCase { "insertGroupCrossingNothing", 1, true, 6, 7, "1-4 5-6 7-8 9-10 11-12", O::Deleted },
        RowCase { "insertTitleInGroups", 2, true, 3, 3, "1-5 6-7 8-9 10-11 12-13 14-15 16-17", O::Deleted },
        RowCase { "deleteFirstRows", 0, false, 4, 7, "1-4 5-6 7-8", O::FirstRowProtected },
        RowCase { "deleteTitleRows", 0, false, 2, 3, "1-2 3-4 5-6", O::Deleted },
        RowCase { "deleteContentRow", 0, false, 6, 6, "1-4 5-5 6-7", O::Deleted },
        RowCase { "deleteSummaryPastItsEnd", 0, false, 8, 9, "1-4 5-6 7-8", O::CrossesBands },
        RowCase { "deleteTitleIntoHeader", 1, false, 3, 5, "1-4 5-6 7-8 9-10 11-12", O::CrossesBands },
        RowCase { "deleteContentIntoFooter", 1, false, 8, 9, "1-4 5-6 7-8 9-10 11-12", O::CrossesBands },
        RowCase { "deleteBelowSummary", 0, false, 10, 11, "1-4 5-6 7-8", O::NotInBands },
        RowCase { "tallHeaderDeletesOneRow", 1, false, 5, 6, "1-4 5-6 7-8 9-10 11-12", O::Deleted },
        RowCase { "deleteFooterRow", 2, false, 12, 12, "1-4 5-6 7-8 9-10 11-11 12-13 14-15", O::Deleted },
        RowCase { "deleteOuterHeaderRow", 2, false, 6, 6, "1-4 5-5 6-7 8-9 10-11 12-13 14-15", O::Deleted }),
    [](const testing::TestParamInfo<RowCase> &info) { return std::string(info.param.name); });

TEST_F(BandLayoutTest, GroupBandKeepsItsLastRow)
{
    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品]")));
    // Row 5 carries the label, yet it may go while the header has a second row; the label must
    // then stand on the row that is left. The next deletion would empty the band and is refused.
    ASSERT_EQ(layout.DeleteRows(book, 5, 5), BandLayout::DeleteOutcome::Deleted);
    EXPECT_EQ(layout.DeleteRows(book, 5, 5), BandLayout::DeleteOutcome::LastRowOfGroup);
    EXPECT_EQ(rowsText(), QStringLiteral("1-4 5-5 6-7 8-9 10-11"));
    EXPECT_EQ(book.TextRC(5, 1), QStringLiteral("分组头_1"));
}

TEST_F(BandLayoutTest, ConditionButtonWorksOnHeadersOnly)
{
    ASSERT_TRUE(layout.InsertGroup(book, QStringLiteral("[商品]")));
    // With one group the header is 5-6, the content 7-8, the footer 9-10 and the summary 11-12.
    // Rows outside the header give null here, and row 13 is in no band at all.
    EXPECT_EQ(layout.groupHeaderOfRow(6), layout.GroupFormats[0].get());
    EXPECT_EQ(layout.groupHeaderOfRow(9), nullptr);
    EXPECT_EQ(layout.groupHeaderOfRow(7), nullptr);
    EXPECT_EQ(layout.bandOfRow(13), nullptr);
    EXPECT_EQ(layout.bandOfRow(12), &layout.SummaryFormat);
}

TEST(BandText, ReaderRefusesWhatTheCommandsCannotWorkOn)
{
    const QString ok = line(1, 4, false, true) + "\r\n" + line(5, 6, false, true) + "\r\n" + line(7, 8, false, true);
    // In turn: no text, a missing summary, a first row that is no number, an unpaired group
    // header, a gap after row 4, and a content band ending before it starts.
    const QString cases[] = {
        QString(),
        line(1, 4, false, true) + "\r\n" + line(5, 6, false, true),
        ok + "\r\nx" + F + "2" + F + "0" + F + "1" + F,
        ok + "\r\n" + line(5, 6, false, true, QStringLiteral("[a]")), // header without footer
        line(1, 4, false, true) + "\r\n" + line(6, 7, false, true) + "\r\n" + line(8, 9, false, true), // gap
        line(1, 4, false, true) + "\r\n" + line(5, 4, false, true) + "\r\n" + line(5, 6, false, true),
    };
    for (const QString &text : cases) {
        BandLayout layout;
        // Set as a marker: the content lines in these texts have the flag off, so a reader that
        // stored bands before checking the whole text would clear it.
        layout.ContentFormat.PageBreak = true;
        EXPECT_THROW(layout.ReadBandText(text), platform::Exception) << text.toStdString();
        // Nothing of a refused text is taken.
        EXPECT_TRUE(layout.ContentFormat.PageBreak);
        EXPECT_EQ(layout.ContentFormat.FirstRow, 5);
    }
    BandLayout layout;
    // A line break at the end is accepted and is not written back.
    layout.ReadBandText(ok + "\r\n");
    EXPECT_EQ(layout.BandText(), ok);
}

// Any mix of commands leaves a layout whose bands follow each other and whose labels match.
TEST_F(BandLayoutTest, RandomCommandsKeepTheModelAndSheetTogether)
{
    // A fixed seed makes the generator give the same numbers on each run, so a failure comes back
    // at the same step.
    std::mt19937 random(30);
    for (int step = 0; step < 200; ++step) {
        // Reaches one row past the summary, so the commands are also tried below the bands. Ranges
        // are one to three rows, cut off at that row.
        const int last = layout.SummaryFormat.LastRow + 1;
        const int r1 = int(random() % unsigned(last)) + 1;
        const int r2 = std::min(last, r1 + int(random() % 3));
        switch (random() % 5) {
        case 0:
            layout.InsertRows(book, r1, r2);
            break;
        case 1:
        // Deletion has two of the five draws against one for insertion, which holds back the
        // sheet's growth.
        case 2:
            layout.DeleteRows(book, r1, r2);
            break;
        case 3:
            // Keeps the nesting at four groups or fewer.
            if (layout.groupCount() < 4)
                layout.InsertGroup(book, QStringLiteral("[商品]"));
            break;
        case 4:
            // The drawn row is often in no group, so DeleteGroup must also leave the layout whole
            // when groupOfRow finds none.
            layout.DeleteGroup(book, layout.groupOfRow(r1));
            break;
        }
        BandLayout read;
        ASSERT_NO_THROW(read.ReadBandText(layout.BandText())) << step;
        // Each row down to the summary's end must belong to a band, and column 1 must be empty
        // except on a band's first row; a label left behind by a move shows up here.
        for (int row = 1; row <= layout.SummaryFormat.LastRow; ++row) {
            TKvBandFormat *band = layout.bandOfRow(row);
            ASSERT_NE(band, nullptr);
            ASSERT_EQ(book.TextRC(row, 1), row == band->FirstRow ? layout.labelOf(band) : QString()) << step << " " << row;
        }
    }
}

} // namespace
