// Selecting rows, rectangles and columns with keys and the mouse; deleting the selected rows;
// dragging a column.
#include "gridfixture.h"
#include "platform/ui/dialoganswerer.h"

#include <QStyle>
#include <QTest>
#include <QToolTip>

using namespace widgets;
using gridtest::GridForm;

namespace {

// A grid form with the selection options switched on and the keyboard focus in the grid, plus
// helpers that read the selection and find the places to click.
struct SelectForm : GridForm<>
{
    // extra is added to the options the grid already has, so the defaults stay on.
    explicit SelectForm(int rows = 20, TDBGridOptions extra = dgMultiSelect)
        : GridForm<>(rows)
    {
        grid->SetOptions(grid->Options() | extra);
        // The window is activated first because setFocus gives a widget real focus only in the
        // active window.
        form.activateWindow();
        QApplication::setActiveWindow(&form);
        grid->setFocus();
    }
    // Record numbers of the selected rows.
    QList<int> selectedRecNos()
    {
        QList<int> result;
        TGXBookmarkList &rows = grid->SelectedRows();
        // Reading the record numbers moves the dataset's current record. It is put back at the
        // end, because the next key press or Shift+click in a test continues from there.
        const platform::TBookmarkStr saved = data.Bookmark();
        for (int i = 0; i < rows.Count(); ++i) {
            data.GotoBookmark(rows.Items(i));
            result << data.RecNo();
        }
        data.GotoBookmark(saved);
        return result;
    }
    // Raw column 0 is the indicator only while dgIndicator is on. dataRow counts from 0 below the
    // titles, so indicator(1) is record 2 while the window starts at record 1.
    QPoint indicator(int dataRow) const
    {
        return grid->CellRect(0, dataRow + grid->TitleOffset()).center();
    }
    QPoint titleStrip(int dataCol) const
    {
        const QRect r = grid->CellRect(grid->DataToRawColumn(dataCol), 0);
        // The strip that selects columns lies along the bottom of the title; a press higher up
        // belongs to sorting and dragging.
        return QPoint(r.center().x(), r.bottom() - 2);
    }
};

// Six columns "A".."F" on the ID field in place of the field columns; width 0: the field's.
void addLetterColumns(TTsCustomDBGrid &grid, int width = 0)
{
    // The columns share one field and differ in caption alone, so tests tell them apart by
    // position.
    for (const char *name : { "A", "B", "C", "D", "E", "F" }) {
        TGXColumn *c = grid.Columns().Add();
        c->setFieldName(QStringLiteral("ID"));
        c->Title()->setCaption(QString::fromLatin1(name));
        if (width > 0)
            c->setWidth(width);
    }
}

} // namespace

TEST(GridSelection, ShiftArrowsSelectRowsAndGoingBackUnselects)
{
    // With dgRowSelect on, Shift+arrows collect whole records; the rectangle test sends similar
    // keys without it and gets cells.
    SelectForm f(20, dgMultiSelect | dgRowSelect);
    f.data.setRecNo(3);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 3, 4, 5 }));
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstRecordBookmarks);
    // Record 3 is the anchor. Two steps down gave 3 to 5; one step back moves the end to 4, so 5
    // drops out.
    f.key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 3, 4 }));
    // A plain move clears the selection.
    f.key(Qt::Key_Down);
    EXPECT_TRUE(f.selectedRecNos().isEmpty());
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstNon);
}

TEST(GridSelection, IndicatorClicksSelectToggleAndExtend)
{
    SelectForm f(20, dgMultiSelect | dgIndicator);
    f.click(f.indicator(1));
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 2 }));
    f.click(f.indicator(4), Qt::ControlModifier);
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 2, 5 }));
    // The second Ctrl+click on the same row takes record 5 out again and leaves record 2 alone.
    f.click(f.indicator(4), Qt::ControlModifier);
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 2 }));
    // Shift spans from the current record (the last one clicked) to the clicked one.
    f.click(f.indicator(1));
    f.click(f.indicator(3), Qt::ShiftModifier);
    EXPECT_EQ(f.selectedRecNos(), (QList<int> { 2, 3, 4 }));
    // The selected rows are painted highlighted, the others not.
    const QImage image = f.grid->grab().toImage();
    // The sample lies 3 pixels inside the right edge of the cell. It is mapped from viewport to
    // grid because grab() paints the whole grid, and dataRow + 1 skips the title row.
    auto pixel = [&](int dataRow) {
        const QRect r = f.grid->CellRect(f.grid->DataToRawColumn(1), dataRow + 1);
        return QColor(image.pixel(f.grid->viewport()->mapTo(f.grid, QPoint(r.right() - 3, r.center().y()))));
    };
    const QColor highlight = f.grid->palette().color(QPalette::Highlight);
    // Window row 2 is record 3, inside the selected 2 to 4; row 5 is record 6, outside it.
    EXPECT_EQ(pixel(2), highlight);
    EXPECT_NE(pixel(5), highlight);
}

TEST(GridSelection, TopLeftCellSelectsAllAndClears)
{
    SelectForm f(5, dgMultiSelect | dgIndicator);
    f.click(f.grid->CellRect(0, 0).center());
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstAll);
    // The arguments are the data column and the window row, both from 0, so this is the fifth and
    // last record.
    EXPECT_TRUE(f.grid->cellInSelection(2, 4));
    f.click(f.grid->CellRect(0, 0).center());
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstNon);
}

TEST(GridSelection, RectangleByShiftArrowsAndShiftClick)
{
    SelectForm f(20);
    f.data.setRecNo(2);
    // The anchor is column 0 of record 2. One step right and two down make columns 0..1 and
    // records 2..4.
    f.grid->SetSelectedIndex(0);
    f.key(Qt::Key_Right, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(f.grid->Selection().SelectionType(), gstRectangle);
    // The reference is read again after the second selection below, which works because Rect()
    // refers to the grid's own rectangle and not to a copy.
    TTSDBGridselectionRect &rect = f.grid->Selection().Rect();
    EXPECT_EQ(rect.GetLeftCol(), 0);
    EXPECT_EQ(rect.GetRightCol(), 1);
    // Window rows 1..3 (records 2..4), columns 0..1.
    EXPECT_TRUE(f.grid->cellInSelection(1, 3));
    EXPECT_TRUE(f.grid->cellInSelection(0, 1));
    // These two cells lie just outside: one column too far right, then one row too low.
    EXPECT_FALSE(f.grid->cellInSelection(2, 2));
    EXPECT_FALSE(f.grid->cellInSelection(0, 4));
    // A plain click starts afresh; Shift+click spans from there.
    f.click(f.cellCenter(2, 0));
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstNon);
    // This span runs leftwards, from column 2 to column 1. GetLeftCol and GetRightCol must still
    // give 1 and 2, whichever end was clicked first.
    f.click(f.cellCenter(1, 2), Qt::ShiftModifier);
    ASSERT_EQ(f.grid->Selection().SelectionType(), gstRectangle);
    EXPECT_EQ(rect.GetLeftCol(), 1);
    EXPECT_EQ(rect.GetRightCol(), 2);
    EXPECT_TRUE(f.grid->cellInSelection(1, 1));
    EXPECT_FALSE(f.grid->cellInSelection(0, 1));
}

TEST(GridSelection, ColumnsByTitleStripWithShiftAndCtrl)
{
    SelectForm f(5);
    f.click(f.titleStrip(0));
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstColumns);
    // Shift extends from column 0 to column 2, which makes three; Ctrl then takes the middle one
    // out, and the selection is left with a gap.
    f.click(f.titleStrip(2), Qt::ShiftModifier);
    TTSDBGridselectionCols &cols = f.grid->Selection().Columns();
    EXPECT_EQ(cols.Count(), 3);
    f.click(f.titleStrip(1), Qt::ControlModifier);
    EXPECT_EQ(cols.Count(), 2);
    // Whole columns are selected, so the row does not matter: the answer is no for column 1 and
    // yes for column 2.
    EXPECT_FALSE(f.grid->cellInSelection(1, 0));
    EXPECT_TRUE(f.grid->cellInSelection(2, 3));
    // Above the strip a title press is no column selection.
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(1), 0).topLeft() + QPoint(5, 2));
    EXPECT_EQ(cols.Count(), 2);
}

TEST(GridSelection, ShiftColumnSelectionFollowsTheEndAndSkipsHiddenColumns)
{
    GridForm<> f(3, QSize(600, 300));
    addLetterColumns(*f.grid);
    TGXDBGridColumns &columns = f.grid->Columns();
    TTSDBGridselectionCols &cols = f.grid->Selection().Columns();
    // Gives the selected columns as positions in the grid's column list, in the order the
    // selection keeps them.
    auto selected = [&] {
        QList<int> r;
        for (int i = 0; i < cols.Count(); ++i)
            r << cols.Items(i)->Index();
        return r;
    };
    // Select sets the anchor at column 2, and the SelectShift calls that follow measure from it:
    // the end moves to 5, back to 3, then across to 0, each time replacing the previous span.
    cols.Select(columns[2], false);
    cols.SelectShift(columns[5]);
    EXPECT_EQ(selected(), (QList<int> { 2, 3, 4, 5 }));
    cols.SelectShift(columns[3]);
    EXPECT_EQ(selected(), (QList<int> { 2, 3 }));
    cols.SelectShift(columns[0]);
    EXPECT_EQ(selected(), (QList<int> { 0, 1, 2 }));
    // Hiding a column does not renumber the others, so the span from 3 to 5 yields 3 and 5 without
    // the hidden 4.
    columns[4]->setVisible(false);
    cols.Select(columns[3], false);
    cols.SelectShift(columns[5]);
    EXPECT_EQ(selected(), (QList<int> { 3, 5 }));
    // Taking out the last selected column must also reset the selection type, not leave a column
    // selection with nothing in it.
    cols.InvertSelect(columns[3]);
    cols.InvertSelect(columns[5]);
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstNon);
}

// Dragging along the title strip selects the columns passed; past the right edge a timer
// scrolls the columns in and selects them too.
TEST(GridSelection, DraggingAColumnSelectionPastTheEdgeScrollsColumnsIn)
{
    // At 60 pixels a column, at most three whole columns fit into 200, so the rest can be reached
    // only by scrolling.
    GridForm<> f(5, QSize(200, 200));
    addLetterColumns(*f.grid, 60);
    f.grid->SetOptions(f.grid->Options() | dgMultiSelect);
    QApplication::processEvents();
    TTSDBGridselectionCols &cols = f.grid->Selection().Columns();
    QWidget *vp = f.grid->viewport();
    auto strip = [&](int dataCol) {
        const QRect r = f.grid->CellRect(f.grid->DataToRawColumn(dataCol), 0);
        return QPoint(r.center().x(), r.bottom() - 2);
    };
    const QPoint start = strip(0);
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &press);
    const QPoint second = strip(1);
    // For a move, Qt names no button as the cause and passes the held one in the buttons argument;
    // the grid needs the latter to see a drag.
    QMouseEvent move(QEvent::MouseMove, second, vp->mapToGlobal(second), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    EXPECT_EQ(cols.Count(), 2);
    EXPECT_FALSE(f.grid->autoScrolling());
    // LeftCol counts raw columns, so being equal to FixedCols means that nothing has been scrolled
    // yet.
    ASSERT_EQ(f.grid->LeftCol(), f.grid->FixedCols());
    // One move beyond the edge is enough: from here on the timer, not the mouse, extends the
    // selection.
    const QPoint beyond(f.grid->DataRect().right() + 15, start.y());
    QMouseEvent out(QEvent::MouseMove, beyond, vp->mapToGlobal(beyond), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &out);
    EXPECT_TRUE(f.grid->autoScrolling());
    // qWait runs the event loop, without which the timer could not fire. The loop ends once six
    // columns are selected, or after 40 waits of 20 ms, about 0.8 s.
    for (int i = 0; i < 40 && cols.Count() < 6; ++i)
        QTest::qWait(20);
    EXPECT_GT(f.grid->LeftCol(), f.grid->FixedCols());
    EXPECT_GE(cols.Count(), 6);
    EXPECT_TRUE(f.grid->columnSelected(f.grid->Columns()[5]));
    QMouseEvent release(QEvent::MouseButtonRelease, beyond, vp->mapToGlobal(beyond), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(vp, &release);
    // The release has to stop the timer, or the columns would go on scrolling with no button held.
    EXPECT_FALSE(f.grid->autoScrolling());
}

TEST(GridSelection, CtrlDeleteDeletesEverySelectedRowAfterAsking)
{
    // The answerer and its guard are declared before the form and so outlive it; the questions
    // asked on Ctrl+Delete are answered from the script.
    platform::ScriptedAnswerer answerer;
    platform::DialogAnswererGuard guard(&answerer);
    SelectForm f(10, dgMultiSelect | dgRowSelect);
    f.data.setRecNo(2);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    f.key(Qt::Key_Down, Qt::ShiftModifier);
    ASSERT_EQ(f.selectedRecNos().size(), 3);
    // The answers are used in order. After the No the rows must still be selected, because the
    // second Ctrl+Delete deletes them without a new selection.
    answerer.answerButton(platform::IDNO).answerButton(platform::IDYES);
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.data.RecordCount(), 10);
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.data.RecordCount(), 7);
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls().at(0).text, QStringLiteral("是否确定删除选定的所有数据？"));
    // The bookmarks of deleted records must not stay behind in the selection.
    EXPECT_EQ(f.grid->Selection().SelectionType(), gstNon);
    f.data.First();
    QList<int> ids;
    while (!f.data.Eof()) {
        ids << f.data.FieldByName(QStringLiteral("ID"))->AsInteger();
        f.data.Next();
    }
    // Records 2, 3 and 4 had been selected, so exactly their IDs are missing.
    EXPECT_EQ(ids, (QList<int> { 1, 5, 6, 7, 8, 9, 10 }));
    // Without the delete right nothing goes.
    f.grid->AllowedOperations &= ~alopDelete;
    f.key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(f.data.RecordCount(), 7);
}

TEST(GridSelection, DraggingATitleMovesTheColumn)
{
    GridForm<> f(3);
    int movedFrom = -1;
    int movedTo = -1;
    // The handler records the positions it is given; -1 would show that it was not called.
    f.grid->OnColumnMoved = [&](TTsCustomDBGrid &, int from, int to) {
        movedFrom = from;
        movedTo = to;
    };
    QWidget *vp = f.grid->viewport();
    const QPoint from = f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center();
    const QPoint to = f.grid->CellRect(f.grid->DataToRawColumn(2), 0).center();
    QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &press);
    QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(vp, &release);
    EXPECT_EQ(movedFrom, 0);
    EXPECT_EQ(movedTo, 2);
    // The positions are data columns: ID goes from 0 to 2, and NAME closes up to 0.
    EXPECT_EQ(f.grid->Columns()[2]->FieldName(), QStringLiteral("ID"));
    EXPECT_EQ(f.grid->Columns()[0]->FieldName(), QStringLiteral("NAME"));
}

// The right button drags a title at once and never clicks it; the left one drags only after
// more than 3 pixels. Both need column sizing and column dragging on.
TEST(GridSelection, TitleDragsByButtonDistanceAndOptions)
{
    const struct
    {
        const char *name;
        Qt::MouseButton button;
        int dx; // 0: to the third column's middle
        // The two option fields are cleared from the grid's options; 0 leaves them as they are.
        TDBGridOptions optionsOff;
        TGXDBGridOptions optionsExOff;
        bool moved;
        // Three pixels still count as a click. With four a drag has begun, but it ends over its
        // own column, so there is neither a move nor a click.
        int clicks;
    } cases[] = {
        { "right", Qt::RightButton, 0, 0, 0, true, 0 },
        { "right, a few pixels", Qt::RightButton, 2, 0, 0, false, 0 },
        { "right without dgColumnResize", Qt::RightButton, 0, dgColumnResize, 0, false, 0 },
        { "right without dghColumnDrag", Qt::RightButton, 0, 0, dghColumnDrag, false, 0 },
        { "left", Qt::LeftButton, 0, 0, 0, true, 0 },
        { "left, 3 pixels", Qt::LeftButton, 3, 0, 0, false, 1 },
        { "left, 4 pixels", Qt::LeftButton, 4, 0, 0, false, 0 },
        { "left without dgColumnResize", Qt::LeftButton, 0, dgColumnResize, 0, false, 0 },
    };
    for (const auto &c : cases) {
        GridForm<> f(3);
        f.grid->SetOptions(f.grid->Options() & ~c.optionsOff);
        // Sort marking is switched on so that a click also changes a marker, which the last check
        // uses to tell clicks from drags.
        f.grid->SetOptionsEx((f.grid->OptionsEx() | dghAutoSortMarking) & ~c.optionsExOff);
        QApplication::processEvents();
        int moves = 0;
        int clicks = 0;
        // The positions are checked inside the handler, so they are tested only when a move
        // happens; the count below shows whether it did.
        f.grid->OnColumnMoved = [&](TTsCustomDBGrid &, int from, int to) {
            ++moves;
            EXPECT_EQ(from, 0) << c.name;
            EXPECT_EQ(to, 2) << c.name;
        };
        f.grid->OnTitleClick = [&](TTsCustomDBGrid &, TGXColumn *) { ++clicks; };
        QWidget *vp = f.grid->viewport();
        const QPoint from = f.grid->CellRect(f.grid->DataToRawColumn(0), 0).center();
        // A distance of 0 aims at the middle of the third column; otherwise the pointer moves that
        // many pixels to the right and stays over the first title.
        const QPoint to = c.dx ? from + QPoint(c.dx, 0) : f.grid->CellRect(f.grid->DataToRawColumn(2), 0).center();
        QMouseEvent press(QEvent::MouseButtonPress, from, vp->mapToGlobal(from), c.button, c.button, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent move(QEvent::MouseMove, to, vp->mapToGlobal(to), Qt::NoButton, c.button, {});
        QApplication::sendEvent(vp, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, vp->mapToGlobal(to), c.button, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
        EXPECT_EQ(moves, c.moved ? 1 : 0) << c.name;
        EXPECT_EQ(f.grid->Columns()[0]->FieldName(), QLatin1String(c.moved ? "NAME" : "ID")) << c.name;
        EXPECT_EQ(clicks, c.clicks) << c.name;
        // Only a click steps the sort marker.
        EXPECT_EQ(f.grid->Columns()[0]->Title()->SortMarker() != smNone || f.grid->Columns()[2]->Title()->SortMarker() != smNone,
            c.clicks > 0)
            << c.name;
    }
}

TEST(GridSelection, AutoScrollSpeedsUpWithDistanceDownToATenMillisecondFloor)
{
    // The row cases fit 200 - 15 * distance: 12 gives 20, while 13 would give 5 and is raised to
    // 10. The column cases fit 200 - 10 * distance: 5 gives 150, while 30 would be negative and
    // also becomes 10.
    const struct
    {
        int distance;
        bool columns;
        int interval;
    } cases[] = { { 0, false, 200 }, { 12, false, 20 }, { 13, false, 10 }, { 60, false, 10 }, { 5, true, 150 },
        { 30, true, 10 } };
    for (const auto &c : cases)
        EXPECT_EQ(TTsCustomDBGrid::autoScrollInterval(c.distance, c.columns), c.interval) << c.distance;
}

TEST(GridSelection, DraggingARowSelectionBelowTheRowsScrollsOn)
{
    SelectForm f(100, dgMultiSelect | dgIndicator);
    QWidget *vp = f.grid->viewport();
    const QPoint start = f.indicator(0);
    QMouseEvent press(QEvent::MouseButtonPress, start, vp->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &press);
    // Forty pixels below the rows is well past the distance at which the scroll interval reaches
    // its shortest, 10 ms.
    const QPoint below(start.x(), f.grid->DataRect().bottom() + 40);
    QMouseEvent move(QEvent::MouseMove, below, vp->mapToGlobal(below), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(vp, &move);
    EXPECT_TRUE(f.grid->autoScrolling());
    // Waits at most 20 times 15 ms, about 0.3 s, and stops early once record 20 is current.
    for (int i = 0; i < 20 && f.data.RecNo() < 20; ++i)
        QTest::qWait(15);
    QMouseEvent release(QEvent::MouseButtonRelease, below, vp->mapToGlobal(below), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(vp, &release);
    EXPECT_FALSE(f.grid->autoScrolling());
    EXPECT_GE(f.data.RecNo(), 20);
    // The timer may have run past record 20, so the count is compared with the current record: a
    // selection from record 1 without gaps has as many rows as that record's number.
    EXPECT_EQ(f.selectedRecNos().size(), f.data.RecNo());
}

TEST(GridSelection, CtrlMarksSeveralTitlesAndTellsTheFormOnceOnRelease)
{
    GridForm<> f(3);
    // Both options are needed: one makes title clicks set markers, the other lets several titles
    // keep theirs.
    f.grid->SetOptionsEx(f.grid->OptionsEx() | dghAutoSortMarking | dghMultiSortMarking);
    int told = 0;
    f.grid->OnSortMarkingChanged = [&](TTsCustomDBGrid &) { ++told; };
    for (int col = 0; col < 3; ++col)
        f.click(f.grid->CellRect(f.grid->DataToRawColumn(col), 0).center(), Qt::ControlModifier);
    // The markers change with each click, but the event is held back while Ctrl is down, so the
    // form would sort once and not three times.
    EXPECT_EQ(told, 0);
    for (int col = 0; col < 3; ++col)
        EXPECT_EQ(f.grid->Columns()[col]->Title()->SortMarker(), smDown) << col;
    // The key release goes to the grid itself, not to its viewport, where the mouse events go.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(f.grid, &release);
    EXPECT_EQ(told, 1);
    // A plain click marks that title alone and tells at once.
    f.click(f.grid->CellRect(f.grid->DataToRawColumn(1), 0).center());
    EXPECT_EQ(told, 2);
    // The plain click steps this title on from smDown to smUp and clears the markers of the
    // others.
    EXPECT_EQ(f.grid->Columns()[1]->Title()->SortMarker(), smUp);
    EXPECT_EQ(f.grid->Columns()[0]->Title()->SortMarker(), smNone);
}

namespace {

// The first record's name does not fit its 40-pixel column; the second one's ("N2") does.
TGXColumn *narrowNameColumn(GridForm<> &f)
{
    // Edits whichever record is current, so it has to be called on a fresh form, where that is the
    // first one.
    f.data.Edit();
    f.data.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("一个很长很长的名称"));
    f.data.Post();
    TGXColumn *name = f.grid->ColumnByName(QStringLiteral("NAME"));
    name->SetWidth(40);
    return name;
}

} // namespace

TEST(GridHints, TitleHintOrTheWholeTextOfACellThatDoesNotFit)
{
    GridForm<> f(3);
    TGXColumn *name = narrowNameColumn(f);
    // The points are taken after the column has been narrowed, since its width decides where the
    // cells lie.
    const QPoint cell = f.cellCenter(name->Index(), 0);
    const QPoint shortCell = f.cellCenter(name->Index(), 1);
    const QPoint title = f.grid->CellRect(f.grid->DataToRawColumn(name->Index()), 0).center();
    EXPECT_EQ(f.grid->hintAt(cell), QString()); // ToolTips off
    name->ToolTips = true;
    EXPECT_EQ(f.grid->hintAt(cell), QStringLiteral("一个很长很长的名称"));
    EXPECT_EQ(f.grid->hintAt(cell, true), QString()); // none while Ctrl is held
    EXPECT_EQ(f.grid->hintAt(shortCell), QString()); // "N2" fits
    name->Title()->Hint = QStringLiteral("商品名称");
    name->Title()->ToolTips = true;
    // With ToolTips on as well, the title's own hint is the text returned.
    EXPECT_EQ(f.grid->hintAt(title), QStringLiteral("商品名称"));
}

// Over a cell where a tooltip is possible the tooltip comes at once; elsewhere after the
// usual pause.
TEST(GridHints, ACellThatMayHaveATooltipShowsItAtOnce)
{
    // The three titles cover the cases: QTY has ToolTips alone, ID has ToolTips and a hint, and
    // NAME has neither, though its cells have ToolTips.
    GridForm<> f(3);
    TGXColumn *name = narrowNameColumn(f);
    TGXColumn *qty = f.grid->ColumnByName(QStringLiteral("QTY"));
    name->ToolTips = true;
    qty->Title()->ToolTips = true;
    TGXColumn *id = f.grid->ColumnByName(QStringLiteral("ID"));
    id->Title()->ToolTips = true;
    id->Title()->Hint = QStringLiteral("编号");
    QApplication::processEvents();
    QWidget *vp = f.grid->viewport();
    const int usual = vp->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, vp);
    // With a delay of 0 in the style, the immediate cases could not be told from the usual ones.
    ASSERT_GT(usual, 0);
    auto title = [&](TGXColumn *c) {
        return f.grid->CellRect(f.grid->DataToRawColumn(c->Index()), 0).center();
    };
    const struct
    {
        const char *name;
        QPoint at;
        // The pause is 0 where ToolTips is on and no hint of its own is set. The text is not
        // measured for this, so the fitting cell gives 0 too; hintAt later decides that it has
        // nothing to show. Row 5 lies below the three records.
        int pause;
    } cases[] = {
        { "data cell with ToolTips", f.cellCenter(name->Index(), 0), 0 },
        { "fitting data cell with ToolTips", f.cellCenter(name->Index(), 1), 0 },
        { "data cell without ToolTips", f.cellCenter(qty->Index(), 0), usual },
        { "title with ToolTips", title(qty), 0 },
        { "title with ToolTips and a hint", title(id), usual },
        { "title without ToolTips", title(name), usual },
        { "below the records", f.cellCenter(name->Index(), 5), usual },
    };
    for (const auto &c : cases)
        EXPECT_EQ(f.grid->HintsShowPause(c.at), c.pause) << c.name;

    // No button is held, so the move is plain hovering and not a drag.
    auto moveTo = [&](QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, vp->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &move);
    };
    // The tooltip is shared by the whole application, so one left by an earlier test is hidden
    // first.
    QToolTip::hideText();
    moveTo(f.cellCenter(name->Index(), 0));
    // Checked right after the move, with no waiting, because the pause for this cell is 0.
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QStringLiteral("一个很长很长的名称"));
    // A text that fits shows nothing (the tooltip fades out); the title's own hint waits
    // for the pause.
    moveTo(f.cellCenter(name->Index(), 1));
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000));
    moveTo(title(id));
    // This shows only that the hint does not come at once; the test does not wait for it to
    // appear.
    EXPECT_FALSE(QToolTip::isVisible());

    // Columns made from fields go with the dataset: the point is taken before.
    const QPoint longCell = f.cellCenter(name->Index(), 0);
    f.data.Close();
    // The same point gave 0 while the dataset was open. With the column gone, the call must still
    // work and fall back to the usual pause.
    EXPECT_EQ(f.grid->HintsShowPause(longCell), usual);
}
