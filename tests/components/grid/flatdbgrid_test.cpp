// The flat grid: title-click sort and its markers, row colours by record number, its border.
#include "gridfixture.h"

#include "platform/db/query.h"

using namespace widgets;
using gridtest::GridForm;

namespace {

// One row of the sort table: current is the sort text before a click on the title of column key,
// next the text expected after it, and descending the direction expected back through the third
// argument of nextSortText.
struct SortCase
{
    const char *name;
    const char *current;
    const char *key;
    const char *next;
    bool descending;
};

class SortTextTest : public ::testing::TestWithParam<SortCase>
{
};

TEST_P(SortTextTest, TitleClickTurnsOnlyAnOrderByThatColumnRound)
{
    const SortCase &c = GetParam();
    // The flag starts as the opposite of the expected direction, so a call that left it unwritten
    // would fail the second check instead of passing by luck.
    bool descending = !c.descending;
    EXPECT_EQ(
        TFlatDBGrid::nextSortText(QString::fromLatin1(c.current), QString::fromLatin1(c.key), descending),
        QString::fromLatin1(c.next));
    EXPECT_EQ(descending, c.descending);
}

// Only a sort by exactly the clicked column turns round. "CODE2 DESC" merely begins with CODE, so
// a click on CODE starts afresh at "CODE", and so does a list of several keys. DESCRIPTION
// contains the letters DESC but counts as ascending, hence "DESCRIPTION DESC" next. "code asc"
// matches CODE whatever its case, and the result takes the spelling of the key.
INSTANTIATE_TEST_SUITE_P(Sort, SortTextTest,
    ::testing::Values(SortCase { "Unsorted", "", "CODE", "CODE", false },
        SortCase { "Ascending", "CODE", "CODE", "CODE DESC", true },
        SortCase { "Descending", "CODE DESC", "CODE", "CODE", false },
        SortCase { "LongerNameIsAnotherColumn", "CODE2 DESC", "CODE", "CODE", false },
        SortCase { "NameContainingDesc", "DESCRIPTION", "DESCRIPTION", "DESCRIPTION DESC", true },
        SortCase { "NameContainingDescTurnsBack", "DESCRIPTION DESC", "DESCRIPTION", "DESCRIPTION", false },
        SortCase { "OtherColumn", "NAME DESC", "CODE", "CODE", false },
        SortCase { "SeveralKeysStartAfresh", "CODE DESC, NAME", "CODE", "CODE", false },
        SortCase { "CaseOfTheName", "code asc", "CODE", "CODE DESC", true }),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FlatGrid, TitleClickSortsAndMovesTheMarker)
{
    GridForm<TFlatDBGrid> f(5);
    TGXDBGridColumns &cols = f.grid->Columns();
    // Raw row 0 is the title row, and DataToRawColumn turns a data column number into the raw one
    // CellRect expects. The rectangle is worked out anew for each click.
    auto clickTitle
        = [&](int dataCol) { f.click(f.grid->CellRect(f.grid->DataToRawColumn(dataCol), 0).center()); };
    clickTitle(0);
    EXPECT_EQ(f.data.Sort(), QStringLiteral("ID"));
    EXPECT_EQ(cols.GetColumn(0)->Title()->Caption(), QStringLiteral("▲ID"));
    clickTitle(0);
    EXPECT_EQ(f.data.Sort(), QStringLiteral("ID DESC"));
    EXPECT_EQ(cols.GetColumn(0)->Title()->Caption(), QStringLiteral("▼ID"));
    // Goes to the top of the sorted order: with five records, a descending ID puts 5 there, which
    // shows that the rows moved and not just the sort text.
    f.data.First();
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    clickTitle(1);
    EXPECT_EQ(f.data.Sort(), QStringLiteral("NAME"));
    // Sorting by another column must also take the mark off the old one, leaving its bare caption.
    EXPECT_EQ(cols.GetColumn(0)->Title()->Caption(), QStringLiteral("ID"));
    EXPECT_EQ(cols.GetColumn(1)->Title()->Caption(), QStringLiteral("▲NAME"));
}

TEST(FlatGrid, DropSortGivesTheRowsTheirOwnOrderAndTheTitleItsCaption)
{
    GridForm<TFlatDBGrid> f(5);
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center());
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center());
    f.data.First();
    // Asserted rather than expected: unless the two clicks really reversed the rows, finding ID 1
    // on top after DropSort would prove nothing.
    ASSERT_EQ(f.data.FieldByName(QStringLiteral("ID"))->AsInteger(), 5);
    f.grid->DropSort();
    EXPECT_EQ(f.data.Sort(), QString());
    EXPECT_EQ(f.grid->Columns().GetColumn(0)->Title()->Caption(), QStringLiteral("ID"));
    f.data.First();
    EXPECT_EQ(f.data.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    // The next click sorts ascending again.
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center());
    // A direction left over from the two earlier clicks would show up here as "ID DESC".
    EXPECT_EQ(f.data.Sort(), QStringLiteral("ID"));
}

TEST(FlatGrid, UnsortedGridOnlyLosesMarkers)
{
    GridForm<TFlatDBGrid> f(5);
    f.grid->Sorted = false;
    // The mark is typed into the caption by hand, with no sort behind it, to show whether a click
    // touches the other titles. With Sorted off it stays; with Sorted on, a click on column 0
    // strips it from column 1.
    f.grid->Columns().GetColumn(1)->Title()->SetCaption(QStringLiteral("▼NAME"));
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center());
    EXPECT_EQ(f.data.Sort(), QString());
    EXPECT_EQ(f.grid->Columns().GetColumn(1)->Title()->Caption(), QStringLiteral("▼NAME"));
    f.grid->Sorted = true;
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center());
    EXPECT_EQ(f.grid->Columns().GetColumn(1)->Title()->Caption(), QStringLiteral("NAME"));
}

// Rows of a query, loaded as a query loads them.
class LoadedRowsQuery : public platform::Query
{
protected:
    // Runs within Open(). The fields are defined first, because each loaded row gives its values
    // in field order: 1 and N1, 2 and N2, 3 and N3.
    void doOpen() override
    {
        defineField(QStringLiteral("ID"), platform::ftInteger);
        defineField(QStringLiteral("NAME"), platform::ftString, 10);
        for (int i = 1; i <= 3; ++i)
            appendLoadedRow(QVector<QVariant> { i, QStringLiteral("N%1").arg(i) });
    }
    void doClose() override { }
};

// Callers read a table or query by its cursor in their own order: a title click leaves it.
TEST(FlatGrid, ATitleClickLeavesATableOrQueryInItsOrder)
{
    LoadedRowsQuery query;
    query.Open();
    platform::DataSource source(&query);
    QWidget form;
    auto *grid = new TFlatDBGrid(&form);
    grid->setGeometry(0, 0, 300, 200);
    grid->SetDataSource(&source);
    form.resize(300, 200);
    form.show();
    // Lets the show and layout events run, so that the cell rectangles read below are those of the
    // visible grid.
    QApplication::processEvents();
    grid->Columns().GetColumn(1)->Title()->SetCaption(QStringLiteral("▲NAME"));
    const QPoint title = grid->CellRect(grid->DataToRawColumn(0), 0).center();
    // Two clicks are needed: a first, ascending sort by ID would leave 1, 2, 3 looking untouched,
    // while a second one would turn them into 3, 2, 1.
    for (int click = 0; click < 2; ++click) {
        QWidget *vp = grid->viewport();
        QMouseEvent press(QEvent::MouseButtonPress, title, vp->mapToGlobal(title), Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, title, vp->mapToGlobal(title), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
    }
    EXPECT_EQ(query.Sort(), QString());
    EXPECT_EQ(grid->Columns().GetColumn(0)->Title()->Caption(), QStringLiteral("ID"));
    // The typed mark goes even though no sort took place, so no title claims an order the rows
    // don't have.
    EXPECT_EQ(grid->Columns().GetColumn(1)->Title()->Caption(), QStringLiteral("NAME"));
    QList<int> ids;
    for (query.First(); !query.Eof(); query.Next())
        ids << query.FieldByName(QStringLiteral("ID"))->AsInteger();
    EXPECT_EQ(ids, (QList<int> { 1, 2, 3 }));
    // Deleted while the source and query it is bound to still exist. Qt takes a deleted child off
    // its parent, so the form does not delete it a second time.
    delete grid;
}

TEST(FlatGrid, RowsAlternateByRecordNumberNotByScreenRow)
{
    GridForm<TFlatDBGrid> f(50, QSize(300, 200));
    // The colours are given with red in the low byte, so 0x0000FF is red, not blue.
    f.grid->SetSingleColor(0x0000FF); // red for odd record numbers
    f.grid->SetDoubleColor(0x00FF00); // green for even ones
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Down);
    f.grid->SetSelectedIndex(0);
    // Moves far down the 50 records, so that the first visible row is no longer record 1 and
    // screen rows and record numbers can part ways.
    f.data.setRecNo(30);
    f.grid->clearFocus();
    const QImage image = f.grid->viewport()->grab().toImage();
    // Samples the background near the right edge of data column 1, at mid height; the + 1 steps
    // over the title row.
    auto colourAt = [&](int dataRow) {
        const QRect r = f.grid->CellRect(f.grid->DataToRawColumn(1), dataRow + 1);
        return QColor(image.pixel(r.right() - 2, r.center().y()));
    };
    const int first = f.grid->dataLink()->FirstRecord();
    for (int row = 0; row < 3; ++row) {
        // FirstRecord counts from zero. If it is 21, screen row 0 shows record 22 and must be
        // green, where colouring by screen row would make it red.
        const int recNo = first + row + 1;
        // Record 30 is the current one, whose row may be painted as a highlight instead of in the
        // alternating colours.
        if (recNo == 30)
            continue;
        EXPECT_EQ(colourAt(row), recNo % 2 ? QColor(Qt::red) : QColor(Qt::green)) << recNo;
    }
}

TEST(FlatGrid, OnePixelBorderInItsColour)
{
    GridForm<TFlatDBGrid> f(3, QSize(200, 120));
    f.grid->SetColors(0x0000FF);
    // Grabs the grid itself and not its viewport, because the border lies outside the viewport.
    const QImage image = f.grid->grab().toImage();
    EXPECT_EQ(QColor(image.pixel(0, 60)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(100, 0)), QColor(Qt::red));
    // One pixel further in, the colour must already be gone; this is what holds the left border to
    // a single pixel.
    EXPECT_NE(QColor(image.pixel(1, 60)), QColor(Qt::red));
}

} // namespace
