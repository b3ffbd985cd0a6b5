/*
 * Checks two database grids against small in-memory tables: how one spreads its columns over the
 * client width, hides, shows and skips them, and where the other places a group title once it is
 * scrolled. GridData supplies the records, and setUp brings the client area to 400 pixels before
 * any width is compared. widthsOf then reads back the widths the grid arrived at. Each test
 * declares its data before its grid, so the grid is destroyed while the source it points to still
 * exists.
 */
#include "components/widgets/pickers/doubledbgrid.h"
#include "components/widgets/pickers/newdbgrid.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct GridData
{
    // Must stay declared before source, which takes its address: members are built in this order
    // and destroyed in reverse.
    platform::MemDataSet ds;
    platform::DataSource source { &ds };

    explicit GridData(int fields = 3, int rows = 3)
    {
        for (int i = 0; i < fields; ++i)
            ds.addField(QStringLiteral("F%1").arg(i), platform::ftString, 10);
        ds.CreateDataSet();
        for (int r = 0; r < rows; ++r) {
            QVariantList values;
            // Row 0 of a three-field table reads "0-0", "0-1", "0-2", so a value tells its own
            // place.
            for (int i = 0; i < fields; ++i)
                values << QStringLiteral("%1-%2").arg(r).arg(i);
            ds.AppendRecord(values);
        }
        ds.First();
    }
};

// A grid whose client area is exactly `width` wide, columns with the given base widths.
void setUp(TTSNewDBGrid &grid, GridData &data, const QVector<int> &widths, bool lines)
{
    grid.HorzScroll = true;
    grid.SetDataSource(&data.source);
    TDBGridOptions options = grid.Options() & ~TDBGridOptions(dgIndicator | dgColLines);
    grid.SetOptions(lines ? options | dgColLines : options);
    grid.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid.setFrameShape(QFrame::NoFrame);
    grid.resize(400, 200);
    grid.show();
    QCoreApplication::processEvents();
    // The first size only serves to measure what is lost around the client area: with a client
    // width of 396 the grid is resized to 404.
    grid.resize(400 + 400 - grid.ClientWidth(), 200);
    QCoreApplication::processEvents();
    // Widths go in only once the client area is final. There may be no more of them than the grid
    // has columns, since they are used as column indexes.
    for (int i = 0; i < widths.size(); ++i)
        grid.Columns()[i]->setWidth(widths[i]);
    grid.ResetGridSize();
}

QVector<int> widthsOf(TTSNewDBGrid &grid)
{
    QVector<int> w;
    for (int i = 0; i < grid.Columns().Count(); ++i)
        w << grid.Columns()[i]->Width();
    return w;
}

TEST(NewDBGrid, StretchesColumnsInProportionToFillTheWidth)
{
    {
        GridData data;
        TTSNewDBGrid grid;
        setUp(grid, data, { 100, 100, 200 }, false);
        ASSERT_EQ(grid.ClientWidth(), 400);
        EXPECT_EQ(widthsOf(grid), (QVector<int> { 100, 100, 200 }));
    }
    {
        GridData data;
        TTSNewDBGrid grid;
        setUp(grid, data, { 100, 100, 200 }, true);
        // Each column gives up one pixel for its line: 99 + 1, 99 + 1 and 199 + 1 still add up to
        // 400.
        EXPECT_EQ(widthsOf(grid), (QVector<int> { 99, 99, 199 }));
        EXPECT_EQ(grid.leftEdges(), (QVector<int> { 0, 100, 200, 400 }));
    }
}

TEST(NewDBGrid, HiddenColumnGivesItsSpaceAndShowingTakesTheSavedWidth)
{
    GridData data(3);
    TTSNewDBGrid grid;
    setUp(grid, data, { 100, 100, 200 }, false);
    grid.HideOneColum(1);
    // The remaining base widths 100 and 200 share 400 pixels: 133.3 and 266.7, rounded to 133 and
    // 267.
    EXPECT_EQ(widthsOf(grid), (QVector<int> { 133, 0, 267 }));
    grid.HideOneColum(2);
    EXPECT_EQ(TTSNewDBGrid::savedHiddenWidth(), 200);
    grid.ShowOneColum(1);
    // Column 1 comes back with 200, the width saved from column 2 that was hidden last, not with
    // its own former 100.
    EXPECT_EQ(grid.baseWidths(), (QVector<int> { 100, 200, 0 }));
    EXPECT_EQ(widthsOf(grid), (QVector<int> { 133, 267, 0 }));
    // Every column hidden: the space is shared equally rather than divided by nothing.
    grid.HideOneColum(0);
    grid.HideOneColum(1);
    // 400 / 3 leaves one pixel over, and the last column takes it.
    EXPECT_EQ(widthsOf(grid), (QVector<int> { 133, 133, 134 }));
}

TEST(NewDBGrid, ColumnTabSkipPassesSkippedColumns)
{
    GridData data(5, 2);
    TTSNewDBGrid grid;
    setUp(grid, data, { 50, 50, 50, 50, 50 }, false);
    grid.SetSelectedIndex(2);
    grid.ColumnTabSkip({ 2, 3 });
    EXPECT_EQ(grid.SelectedIndex(), 4);
    // The last column skipped: back to column 0 on the next record ...
    grid.SetSelectedIndex(4);
    grid.ColumnTabSkip({ 4 });
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(data.ds.RecNo(), 2);
    // ... or, at the end, on a new record.
    data.ds.Last();
    // Last() stands on a record; the further Next() is what reaches Eof, the state that makes the
    // skip start a new record.
    data.ds.Next();
    ASSERT_TRUE(data.ds.Eof());
    grid.SetSelectedIndex(4);
    grid.ColumnTabSkip({ 4 });
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(data.ds.State(), platform::dsInsert);
    // Drops the record just begun, so that the dataset is not torn down in the middle of an
    // insert.
    data.ds.Cancel();
}

TEST(NewDBGrid, PosOnColumnIsStrictlyInside)
{
    GridData data;
    TTSNewDBGrid grid;
    setUp(grid, data, { 100, 100, 200 }, false);
    // Column 1 reaches from 100 to 200, and both edges count as outside. Column 3 does not exist,
    // so it contains no position.
    EXPECT_FALSE(grid.PosOnColumn(1, 100, 5));
    EXPECT_TRUE(grid.PosOnColumn(1, 101, 5));
    EXPECT_FALSE(grid.PosOnColumn(1, 200, 5));
    EXPECT_FALSE(grid.PosOnColumn(3, 300, 5));
}

TEST(DoubleDBGrid, GroupExtentFollowsScrolledColumns)
{
    GridData data(5);
    TTSDoubleDBGrid grid;
    grid.SetDataSource(&data.source);
    grid.SetOptions(grid.Options() & ~TDBGridOptions(dgIndicator));
    grid.resize(200, 150);
    grid.show();
    QCoreApplication::processEvents();
    for (int i = 0; i < 5; ++i)
        grid.Columns()[i]->setWidth(60);
    grid.UpTitles().Add() = { 2, QStringLiteral("进货") };
    grid.UpTitles().Add() = { 4, QStringLiteral("销售") };
    EXPECT_EQ(grid.UpTitles()[0].DisplayName(0), QStringLiteral("进货"));
    // An item without a title falls back to a name made from the index passed in.
    EXPECT_EQ(TUpTitleItem().DisplayName(3), QStringLiteral("Group3"));
    QCoreApplication::processEvents();
    const int line = grid.effectiveVertLineWidth();
    int left = 0;
    int right = 0;
    ASSERT_TRUE(grid.groupExtent(0, 2, left, right));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(right, 3 * (60 + line));
    // Scrolled so that column 0 is out of view: the group keeps its full extent.
    grid.setLeftCol(1);
    ASSERT_TRUE(grid.groupExtent(0, 2, left, right));
    // With a line of 1 pixel the extent moves from 0..183 to -61..122: shifted by one column,
    // still three columns wide.
    EXPECT_EQ(left, -(60 + line));
    EXPECT_EQ(right, 2 * (60 + line));
    const QImage shot = grid.grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

} // namespace
