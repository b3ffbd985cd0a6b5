// The cursor follows keys, clicks, the wheel and the scroll bar; keys a handler took do nothing.
#include "support/scrollbarparts.h"
#include "gridfixture.h"
#include "platform/db/query.h"
#include "platform/ui/dialoganswerer.h"

#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <functional>

using namespace widgets;
using gridtest::GridForm;

namespace {

// The default modifier lets a case write a plain key as { Qt::Key_Down }.
struct Press
{
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Record numbers count from 1, columns from 0. The recNo function is called after the keys were
// sent, with the grid as it then stands.
struct NavCase
{
    const char *name;
    int startRecNo;
    int startColumn;
    std::vector<Press> keys;
    // Expected record number, worked out from the grid where it depends on the window size.
    std::function<int(TTsCustomDBGrid &)> recNo;
    int column;
};

// The step of Page Down and Page Up. It depends on the font and the window height, so cases ask
// the grid instead of fixing a number.
int page(TTsCustomDBGrid &g)
{
    return g.VisibleDataRowCount();
}

class NavigationTest : public ::testing::TestWithParam<NavCase>
{
};

// The start position is set through the dataset and the grid directly, so the keys under test are
// the only ones sent.
TEST_P(NavigationTest, CursorFollowsKeys)
{
    const NavCase &c = GetParam();
    GridForm<> f(100);
    f.data.setRecNo(c.startRecNo);
    f.grid->SetSelectedIndex(c.startColumn);
    for (const Press &p : c.keys)
        f.key(p.key, p.modifiers);
    EXPECT_EQ(f.data.RecNo(), c.recNo(*f.grid));
    EXPECT_EQ(f.grid->SelectedIndex(), c.column);
    // The current grid row is the current record's row in the window.
    EXPECT_EQ(f.grid->Row(), f.grid->dataLink()->ActiveRecord() + f.grid->TitleOffset());
}

// The grid has three columns, 0 to 2. Tab on the last column goes to column 0 of the next record,
// so record 3 becomes 4; Shift+Tab on column 0 goes to column 2 of the record before.
// Ctrl+PageDown starts with the window at record 1, so the last visible record has the same number
// as the count of records in the link's window. Right on the last column does not wrap as Tab
// does.
INSTANTIATE_TEST_SUITE_P(Keys, NavigationTest,
    ::testing::Values(NavCase { "Down", 1, 0, { { Qt::Key_Down } }, [](auto &) { return 2; }, 0 },
        NavCase { "UpOnFirstStays", 1, 1, { { Qt::Key_Up } }, [](auto &) { return 1; }, 1 },
        NavCase { "PageDown", 1, 0, { { Qt::Key_PageDown } }, [](auto &g) { return 1 + page(g); }, 0 },
        NavCase { "PageDownThenUp", 1, 0, { { Qt::Key_PageDown }, { Qt::Key_PageUp } },
            [](auto &) { return 1; }, 0 },
        NavCase { "CtrlEnd", 1, 0, { { Qt::Key_End, Qt::ControlModifier } }, [](auto &) { return 100; }, 0 },
        NavCase { "CtrlHome", 60, 0, { { Qt::Key_Home, Qt::ControlModifier } }, [](auto &) { return 1; }, 0 },
        NavCase { "CtrlPageDownToLastVisible", 1, 0, { { Qt::Key_PageDown, Qt::ControlModifier } },
            [](auto &g) { return g.dataLink()->RecordCount(); }, 0 },
        NavCase { "EndGoesToLastColumn", 5, 0, { { Qt::Key_End } }, [](auto &) { return 5; }, 2 },
        NavCase { "HomeGoesToFirstColumn", 5, 2, { { Qt::Key_Home } }, [](auto &) { return 5; }, 0 },
        NavCase { "RightLeft", 5, 0, { { Qt::Key_Right }, { Qt::Key_Right }, { Qt::Key_Left } },
            [](auto &) { return 5; }, 1 },
        NavCase { "RightStopsAtLastColumn", 5, 2, { { Qt::Key_Right } }, [](auto &) { return 5; }, 2 },
        NavCase { "TabWrapsToNextRecord", 3, 2, { { Qt::Key_Tab } }, [](auto &) { return 4; }, 0 },
        NavCase { "BacktabWrapsToPreviousRecord", 3, 0, { { Qt::Key_Backtab, Qt::ShiftModifier } },
            [](auto &) { return 2; }, 2 },
        NavCase { "EnterActsAsTab", 3, 0, { { Qt::Key_Return } }, [](auto &) { return 3; }, 1 }),
    [](const auto &info) { return std::string(info.param.name); });

// FirstRecord and ActiveRecord count from 0. A window of 10 records at the end would start at 90,
// and 90 + 10 = 100; its last row is then 9, which is RecordCount - 1. The scroll bar holds the
// record number itself, so it stands at 100.
TEST(GridNavigation, WindowFollowsCursorToTheEnd)
{
    GridForm<> f(100);
    f.key(Qt::Key_End, Qt::ControlModifier);
    TGXGridDataLink *link = f.grid->dataLink();
    EXPECT_EQ(link->FirstRecord() + link->RecordCount(), 100);
    EXPECT_EQ(link->ActiveRecord(), link->RecordCount() - 1);
    EXPECT_EQ(f.grid->verticalScrollBar()->value(), 100);
    EXPECT_EQ(f.grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
}

// triggerAction moves the bar as a user's click would. The dataset must follow by one page, and
// the bar must then agree with the new record number, not with a position of its own.
TEST(GridNavigation, ScrollBarPageMovesTheDataset)
{
    GridForm<> f(100);
    QScrollBar *bar = f.grid->verticalScrollBar();
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    EXPECT_EQ(f.data.RecNo(), 1 + f.grid->VisibleDataRowCount());
    EXPECT_EQ(bar->value(), f.data.RecNo());
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.data.RecNo(), 100);
    EXPECT_EQ(bar->value(), 100);
}

TEST(GridNavigation, KeyTakenByTheHandlerIsSwallowed)
{
    GridForm<> f(100);
    int seen = 0;
    // The handler gets the key by reference; setting it to 0 tells the grid to do nothing more
    // with it.
    f.grid->OnKeyDown = [&](TTsCustomDBGrid &, int &key, platform::ShiftState) {
        ++seen;
        if (key == platform::VK_DOWN)
            key = 0;
    };
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.data.RecNo(), 1);
    // Keys the handler leaves alone still work.
    f.key(Qt::Key_PageDown);
    EXPECT_EQ(f.data.RecNo(), 1 + f.grid->VisibleDataRowCount());
    // The handler ran for both presses, the swallowed one included.
    EXPECT_EQ(seen, 2);
}

TEST(GridNavigation, ClickOnACellMovesRecordAndColumn)
{
    GridForm<> f(100);
    f.data.setRecNo(30); // the window no longer starts at the first record
    TGXColumn *clicked = nullptr;
    f.grid->OnCellClick = [&](TTsCustomDBGrid &, TGXColumn *column) { clicked = column; };
    // Read before the click, since the expected record is worked out from the window as the user
    // sees it.
    const int first = f.grid->dataLink()->FirstRecord();
    f.click(f.cellCenter(2, 3));
    // Data row 3 counts from 0 and so does FirstRecord, so the record number is first + 3 + 1. A
    // window starting at 20 gives record 24.
    EXPECT_EQ(f.data.RecNo(), first + 4);
    EXPECT_EQ(f.grid->SelectedIndex(), 2);
    EXPECT_EQ(clicked, f.grid->Columns().GetColumn(2));
}

// Row 0 is the title row. The click reports the column but must not be taken as a click on a
// record, so the dataset stays on 7.
TEST(GridNavigation, ClickOnATitleFiresTitleClickAndKeepsTheRecord)
{
    GridForm<> f(100);
    f.data.setRecNo(7);
    TGXColumn *clicked = nullptr;
    f.grid->OnTitleClick = [&](TTsCustomDBGrid &, TGXColumn *column) { clicked = column; };
    const QRect title = f.grid->CellRect(1, 0);
    f.click(title.center());
    EXPECT_EQ(clicked, f.grid->Columns().GetColumn(1));
    EXPECT_EQ(f.data.RecNo(), 7);
}

// A title button shows pressed while the mouse holds it and clicks only when let go on it.
TEST(GridNavigation, TitleButtonsPressTrackAndClick)
{
    GridForm<> f(3);
    f.grid->Columns()[1]->Title()->setTitleButton(true);
    f.grid->Columns()[2]->Title()->setTitleButton(true);
    // Column 2 has a title button by its own setting, but this handler disables it. That gives
    // three kinds of title: a working button (1), a disabled one (2) and none (0).
    f.grid->OnCheckButton = [](TTsCustomDBGrid &, int dataCol, TGXColumn *, bool &enabled) {
        if (dataCol == 2)
            enabled = false;
    };
    QList<int> buttonClicks;
    int titleClicks = 0;
    f.grid->OnTitleBtnClick = [&](TTsCustomDBGrid &, int dataCol, TGXColumn *) { buttonClicks << dataCol; };
    f.grid->OnTitleClick = [&](TTsCustomDBGrid &, TGXColumn *) { ++titleClicks; };
    // Painting the background red while the button is down makes the pressed state visible in a
    // grabbed picture, so the test checks what is drawn as well as titleButtonDown().
    f.grid->OnGetBtnParams = [](TTsCustomDBGrid &, TGXColumn *, QFont &, TColor &, TColor &background,
                                 TGXSortMarker &, bool isDown) {
        if (isDown)
            background = 0x0000FF; // red
    };
    QWidget *vp = f.grid->viewport();
    // Qt expects a move event to name no button of its own; the held buttons go in the separate
    // argument. On a release that argument is already empty.
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, at, vp->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            buttons, {});
        QApplication::sendEvent(vp, &e);
    };
    auto title = [&](int dataCol) { return f.grid->CellRect(f.grid->DataToRawColumn(dataCol), 0); };
    // The grab covers the whole grid, while CellRect is in viewport coordinates, hence the
    // mapping. The point lies three pixels inside the corner, away from the cell's edge.
    auto titlePixel = [&](int dataCol) {
        const QImage image = f.grid->grab().toImage();
        return QColor(image.pixel(vp->mapTo(f.grid, title(dataCol).topLeft() + QPoint(3, 3))));
    };

    const QPoint onButton = title(1).center();
    const QPoint off = f.cellCenter(1, 1);
    send(QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    EXPECT_TRUE(f.grid->titleButtonDown(1));
    EXPECT_EQ(titlePixel(1), QColor(Qt::red));
    // Moving off the button lifts it without ending the press: coming back with the mouse still
    // held pushes it down again.
    send(QEvent::MouseMove, off, Qt::LeftButton);
    EXPECT_FALSE(f.grid->titleButtonDown(1));
    EXPECT_NE(titlePixel(1), QColor(Qt::red));
    send(QEvent::MouseMove, onButton, Qt::LeftButton);
    EXPECT_TRUE(f.grid->titleButtonDown(1));
    send(QEvent::MouseButtonRelease, onButton, Qt::NoButton);
    EXPECT_FALSE(f.grid->titleButtonDown(1));
    // A completed click on the button fires both events, the button's own and the ordinary title
    // click.
    EXPECT_EQ(buttonClicks, QList<int> { 1 });
    EXPECT_EQ(titleClicks, 1);

    // Let go elsewhere: no click of any kind.
    send(QEvent::MouseButtonPress, onButton, Qt::LeftButton);
    send(QEvent::MouseMove, off, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, off, Qt::NoButton);
    EXPECT_EQ(buttonClicks, QList<int> { 1 });
    EXPECT_FALSE(f.grid->titleButtonDown(1));

    // A button the form disables, and a title without one, are plain titles.
    for (int dataCol : { 2, 0 }) {
        send(QEvent::MouseButtonPress, title(dataCol).center(), Qt::LeftButton);
        EXPECT_FALSE(f.grid->titleButtonDown(dataCol)) << dataCol;
        send(QEvent::MouseButtonRelease, title(dataCol).center(), Qt::NoButton);
    }
    EXPECT_EQ(buttonClicks, QList<int> { 1 });
    // One from the button click and one from each of the two plain titles, which also proves that
    // the release away from the button added none.
    EXPECT_EQ(titleClicks, 3);
}

// A right click over a column with its own menu pops the menu up, on a cell or its title.
TEST(GridNavigation, RightClickPopsUpTheColumnsMenu)
{
    // The menu belongs to column 1, so a click on column 2 must not bring it up.
    const struct
    {
        const char *name;
        int dataCol;
        bool title;
        bool shown;
    } cases[] = { { "cell", 1, false, true }, { "title", 1, true, true }, { "other column", 2, false, false } };
    for (const auto &c : cases) {
        GridForm<> f(3);
        QMenu menu;
        menu.addAction(QStringLiteral("Sum"));
        f.grid->Columns()[1]->PopupMenu = &menu;
        QWidget *vp = f.grid->viewport();
        const QPoint at = c.title ? f.grid->CellRect(f.grid->DataToRawColumn(c.dataCol), 0).center()
                                  : f.cellCenter(c.dataCol, 1);
        QMouseEvent press(QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
        // The menu is still open when the release has been handled, so the grid must show it
        // without waiting for a choice; a blocking call would hang the test here.
        EXPECT_EQ(menu.isVisible(), c.shown) << c.name;
        // An open popup would take the mouse input of the next case.
        menu.hide();
    }
}

// Around a refresh the form saves and restores the cursor by the record in the middle of the
// window; when that record went away the cursor stays where it is.
TEST(GridNavigation, SavedBookmarkBringsTheCursorBack)
{
    GridForm<> f(100);
    // Going to 40 first scrolls the window, so that 30, reached on the way back, is not in its
    // middle row.
    f.data.setRecNo(40);
    f.data.setRecNo(30);
    f.grid->SaveBookmark();
    // Saving moves the cursor itself to the middle record, which is why a restore has to follow
    // before the position is used again.
    EXPECT_NE(f.data.RecNo(), 30);
    f.data.First();
    f.grid->RestoreBookmark();
    EXPECT_EQ(f.data.RecNo(), 30);

    f.grid->SaveBookmark();
    // After SaveBookmark the cursor is on the middle record, so Delete removes the very record the
    // restore looks for.
    const int middle = f.data.RecNo();
    f.data.Delete();
    f.data.First();
    f.grid->RestoreBookmark();
    EXPECT_EQ(f.data.RecNo(), 1);
    // Guards the check above: had the middle record been number 1, staying on 1 would prove
    // nothing.
    EXPECT_NE(middle, 1);
}

// GridHeight ends with the last row, so ten pixels further down the click hits the viewport but no
// cell.
TEST(GridNavigation, ClickBelowTheLastRecordDoesNothing)
{
    GridForm<> f(3);
    f.data.setRecNo(2);
    f.click(QPoint(20, f.grid->GridHeight() + 10));
    EXPECT_EQ(f.data.RecNo(), 2);
}

// A delta of 120 is one notch of an ordinary wheel, negative for turning down. Two notches go from
// record 1 to 3, and one back up gives 2.
TEST(GridNavigation, WheelMovesOneRecord)
{
    GridForm<> f(100);
    QWidget *vp = f.grid->viewport();
    const QPointF at(10, 40);
    QWheelEvent down(at, vp->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &down);
    QApplication::sendEvent(vp, &down);
    EXPECT_EQ(f.data.RecNo(), 3);
    QWheelEvent up(at, vp->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(vp, &up);
    EXPECT_EQ(f.data.RecNo(), 2);
}

// Down opens a new record when there is none below, but an untouched new record must not lead to
// another, or holding the key would pile up empty ones. Leaving it upwards cancels it, so the
// count is still 5.
TEST(GridNavigation, DownOnTheLastRecordAppendsOnce)
{
    GridForm<> f(5);
    f.data.Last();
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.data.State(), platform::dsInsert);
    // Down again on the untouched new record stays there.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.data.State(), platform::dsInsert);
    // Up drops the untouched new record.
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.data.State(), platform::dsBrowse);
    EXPECT_EQ(f.data.RecordCount(), 5);
}

TEST(GridNavigation, CtrlDeleteAsksAndDeletesTheCurrentRecord)
{
    platform::ScriptedAnswerer answerer;
    // Puts the scripted answers in place of real dialogs while it lives. The answerer is declared
    // first and so outlives the guard.
    platform::DialogAnswererGuard guard(&answerer);
    GridForm<> f(5);
    f.data.setRecNo(2);
    // Answers are used in the order they were queued: the first Ctrl+Delete is refused and leaves
    // five records, the second is confirmed and leaves four.
    answerer.answerButton(platform::IDNO).answerButton(platform::IDYES);
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.data.RecordCount(), 5);
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.data.RecordCount(), 4);
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls().at(0).text, QStringLiteral("是否确定删除选定的数据？"));
    // A dialog with no answer queued for it would show up here.
    EXPECT_TRUE(answerer.unexpected().isEmpty());
}

// A query whose rows come from memory; it reports itself writable like a query with a key.
class MemoryQuery : public platform::Query
{
protected:
    void doOpen() override
    {
        // The fields come before the rows, whose values are given in field order: the number, then
        // the text.
        defineField(QStringLiteral("ID"), platform::ftInteger);
        defineField(QStringLiteral("TEXT"), platform::ftString, 20);
        for (int i = 1; i <= 3; ++i)
            appendLoadedRow(QVector<QVariant> { i, QStringLiteral("log %1").arg(i) });
    }
    void doClose() override { }
    // With the query itself allowing changes, a refusal in the test below can come only from the
    // grid.
    bool canModifyRows() const override { return true; }
};

// Insert, Down on the last record and Ctrl+Delete are the three ways to change data by key, and
// all must be without effect until query editing is switched on.
TEST(GridNavigation, QueryBehindTheGridIsReadOnlyUnlessEditingIsAsked)
{
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);
    MemoryQuery query;
    query.Open();
    platform::DataSource source(&query);
    QWidget form;
    auto *grid = new TTSDBMoneyGrid(&form);
    grid->resize(300, 200);
    grid->SetDataSource(&source);
    form.show();
    auto key = [&](int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, k, m);
        QApplication::sendEvent(grid, &e);
    };
    key(Qt::Key_Insert);
    // On the last record Down would normally append, so this is the position where a missing check
    // would show.
    query.Last();
    key(Qt::Key_Down);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(query.State(), platform::dsBrowse);
    EXPECT_EQ(query.RecordCount(), 3);
    // The delete is refused before the user is asked, so no confirmation appears for something
    // that cannot happen.
    EXPECT_TRUE(answerer.calls().isEmpty());

    grid->setQueryEditing(true);
    key(Qt::Key_Insert);
    EXPECT_EQ(query.State(), platform::dsInsert);
    // Drops the new record, so the grid and the query are not torn down in the middle of an
    // insert.
    query.Cancel();
    delete grid;
}

// "Delete all selected" with a selected record a filter now hides deletes the
// records still shown and says how many it left, instead of stopping half-way.
TEST(GridNavigation, DeletingSelectedRowsLeavesThoseAFilterHides)
{
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);
    GridForm<> f(6);
    f.grid->SetOptions(f.grid->Options() | dgMultiSelect | dgConfirmDelete);
    // The selection is made before the filter is set, so record 4 is selected first and hidden
    // afterwards.
    for (int recNo : { 2, 4, 5 }) {
        f.data.setRecNo(recNo);
        f.grid->SelectedRows().SetCurrentRowSelected(true);
    }
    f.data.setFilter(QStringLiteral("ID <> 4"));
    f.data.setFiltered(true);
    // Yes answers the question whether to delete; OK closes the message that follows, which
    // reports the one record left out.
    answerer.answerButton(platform::IDYES).answerButton(platform::IDOK);
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls().at(0).text, QStringLiteral("是否确定删除选定的所有数据？"));
    EXPECT_EQ(answerer.calls().at(1).text, QStringLiteral("选定的数据中有 1 条当前未显示(已被过滤)，没有删除。"));
    // The filter has to go before the records are listed, or record 4 would be missing from the
    // list whether it was deleted or not.
    f.data.setFiltered(false);
    QList<int> ids;
    for (f.data.First(); !f.data.Eof(); f.data.Next())
        ids << f.data.FieldByName(QStringLiteral("ID"))->AsInteger();
    // Of the selected 2, 4 and 5 the visible 2 and 5 are gone, and the hidden 4 has survived.
    EXPECT_EQ(ids, (QList<int> { 1, 3, 4, 6 }));
    // The record left alone is still selected.
    EXPECT_EQ(f.grid->SelectedRows().Count(), 1);
    EXPECT_TRUE(answerer.unexpected().isEmpty());
}

} // namespace

namespace {


} // namespace

TEST(GridNavigation, ThumbShowsThePartOfTheRecordsInView)
{
    struct Case
    {
        const char *name;
        int rows;
    };
    for (const Case &c : { Case { "few", 5 }, Case { "many", 100 } }) {
        SCOPED_TRACE(c.name);
        GridForm<> f(c.rows);
        QScrollBar *bar = f.grid->verticalScrollBar();
        // With this variable set to a directory, a picture of the grid is saved there for each
        // case; the checks do not depend on it.
        if (!qEnvironmentVariableIsEmpty("TAVOR_GRID_SHOTS"))
            f.grid->grab().save(QStringLiteral("%1/grid-bar-%2.png").arg(qEnvironmentVariable("TAVOR_GRID_SHOTS"), c.name));
        // The bar stays in place even when there is nothing to scroll, so the columns keep the
        // same width for few and many records.
        ASSERT_EQ(f.grid->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        const QRect groove = testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
        EXPECT_EQ(bar->value(), bar->minimum());
        EXPECT_EQ(testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarSlider).top(), groove.top());
        const int page = f.grid->VisibleDataRowCount();
        EXPECT_EQ(bar->pageStep(), page);
        // Chosen by the rows that really fit, not by the case's name, since the row height follows
        // the font.
        if (c.rows <= page) {
            // All records shown: nothing to scroll.
            EXPECT_EQ(bar->maximum(), bar->minimum());
            EXPECT_EQ(testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarSlider), groove);
        } else {
            // The bar runs over record numbers from 1 to the record count, not up to the count
            // less one page as a bar over pixels would.
            EXPECT_EQ(bar->maximum(), c.rows);
            // A style sizes the thumb as page / (range + page), and the range from 1 to 100 is 99.
            // With 10 rows in view that is 10 / 109, about 0.09 of the groove. The tolerance
            // allows for rounding to whole pixels.
            EXPECT_NEAR(double(testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarSlider).height()) / groove.height(),
                double(page) / (c.rows - 1 + page), 0.02);
        }
        // Keys still move the record, and at the last one the thumb sits at the end.
        f.key(Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(f.data.RecNo(), c.rows);
        EXPECT_EQ(bar->value(), bar->maximum());
        // Holds for the small case too, where the thumb fills the whole groove and touches both
        // ends.
        EXPECT_EQ(testsupport::scrollBarPart(bar, QStyle::SC_ScrollBarSlider).bottom(), groove.bottom());
        f.key(Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(f.data.RecNo(), 1);
        EXPECT_EQ(bar->value(), bar->minimum());
    }
}

namespace {

// Tab, Shift+Tab and Enter step over a column of width 0 as over a hidden one:
// what would be typed there is never seen.
TEST(GridNavigation, TabSkipsAColumnOfWidthZero)
{
    // Each case starts on record 3; recNo and column tell where the single key press must end.
    struct Case
    {
        Press press;
        int startColumn;
        int recNo;
        int column;
    };
    // Column 1 has no width, so going from 0 to 2 or from 2 to 0 takes one press and stays on the
    // record. The last case has no column to its left and wraps to column 2 of record 2.
    for (const Case &c : { Case { { Qt::Key_Tab }, 0, 3, 2 }, Case { { Qt::Key_Backtab, Qt::ShiftModifier }, 2, 3, 0 },
             Case { { Qt::Key_Return }, 0, 3, 2 }, Case { { Qt::Key_Backtab, Qt::ShiftModifier }, 0, 2, 2 } }) {
        GridForm<> f(10);
        f.grid->Columns().GetColumn(1)->setWidth(0);
        // The column is still visible by its flag. This makes sure the zero width reached the raw
        // column, so the skipping is really put to the test.
        ASSERT_EQ(f.grid->ColWidths(f.grid->DataToRawColumn(1)), 0);
        f.data.setRecNo(3);
        f.grid->SetSelectedIndex(c.startColumn);
        f.key(c.press.key, c.press.modifiers);
        EXPECT_EQ(f.data.RecNo(), c.recNo) << c.press.key;
        EXPECT_EQ(f.grid->SelectedIndex(), c.column) << c.press.key;
    }
}

// With NextRowClickAppend a press under the last record appends one; a press on
// a record only moves there, and without the switch nothing is appended.
TEST(GridNavigation, NextRowClickAppendAppendsOnAPressUnderTheRecords)
{
    for (bool on : { false, true }) {
        GridForm<> f(3);
        f.grid->NextRowClickAppend = on;
        // Data row 2 is the last record, the nearest a click can come to the blank area while
        // still hitting a record: it moves to record 3 and appends nothing.
        f.click(f.cellCenter(2, 2));
        EXPECT_EQ(f.data.State(), platform::dsBrowse) << on;
        EXPECT_EQ(f.data.RecNo(), 3) << on;
        // Puts the cursor back on column 0, so that a move to the clicked column 1 can be told
        // from standing still.
        f.grid->SetSelectedIndex(0);
        f.click(QPoint(f.cellCenter(1, 0).x(), f.grid->GridHeight() + 10));
        EXPECT_EQ(f.data.State(), on ? platform::dsInsert : platform::dsBrowse) << on;
        // The press picks its column from the x position even though there is no cell there, but
        // without the switch the column stays as it was.
        EXPECT_EQ(f.grid->SelectedIndex(), on ? 1 : 0) << on;
    }
    // With a footer, the blank row above it is under the records.
    GridForm<> f(3);
    f.grid->NextRowClickAppend = true;
    f.grid->SetFooterRowCount(1);
    // The blank row is the one just above the footer. One title, three records, the blank row and
    // one footer make six rows, so the index is 6 - 1 - 1 = 4.
    const int blank = f.grid->RowCount() - f.grid->FooterRowCount() - 1;
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(2), blank).center());
    EXPECT_EQ(f.data.State(), platform::dsInsert);
    EXPECT_EQ(f.grid->SelectedIndex(), 2);
    // Read-only: nothing.
    GridForm<> ro(3);
    ro.grid->NextRowClickAppend = true;
    // The switch is on and the press lands in the same place as before, so read-only alone must
    // hold back the append.
    ro.grid->setReadOnly(true);
    ro.click(QPoint(ro.cellCenter(1, 0).x(), ro.grid->GridHeight() + 10));
    EXPECT_EQ(ro.data.State(), platform::dsBrowse);
}

} // namespace
