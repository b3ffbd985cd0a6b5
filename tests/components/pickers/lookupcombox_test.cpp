/*
 * Drives the lookup combo through its whole cycle: setting its properties, checking its links,
 * opening and sizing the list, picking a record, and serving as the editor inside a grid cell.
 * Most tests take their two tables from Catalogue, where the combo lists the goods and edits the
 * key in the single sale record. The popup is opened and animated by direct calls, so each stage
 * can be examined without waiting for a timer. Tables, forms and grids are declared before the
 * combo that uses them, because the combo must be destroyed first.
 */
#include "catalogue.h"

#include "components/widgets/grid/tscustomdbgrid.h"
#include "platform/ui/dialoganswerer.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace widgets;

namespace {

// Returns the message of an exception of type E, or an empty string if the call throws nothing. An
// exception of another type is not caught here and fails the test, so a match proves both type and
// text.
template<class E, class F>
QString messageOf(F &&call)
{
    try {
        call();
    } catch (const E &e) {
        return e.message();
    }
    return {};
}

TEST(LookupCombox, SetterChecksRejectAndKeepTheOldValue)
{
    TTSDBLookupCombox combo;
    const QString prefix = QStringLiteral("请与本软件技术支持联系!错误信息:");
    // 30 is the highest count accepted: 31 throws and leaves the default 12, while 30 itself
    // passes below.
    EXPECT_EQ(messageOf<EComboxError>([&] { combo.SetDropDownMaxCount(31); }),
        prefix + QStringLiteral("DropDownMaxCount属性>30或小于DropDownMinCount!"));
    EXPECT_EQ(combo.DropDownMaxCount(), 12);
    combo.SetDropDownMaxCount(30);
    EXPECT_EQ(combo.DropDownMaxCount(), 30);
    // The minimum is checked against the current maximum, which is 30 by now.
    EXPECT_EQ(messageOf<EComboxError>([&] { combo.SetDropDownMinCount(31); }),
        prefix + QStringLiteral("DropDownMinCount属性<0或大于DropDownMaxCount!"));
    EXPECT_EQ(messageOf<EComboxError>([&] { combo.SetDropDownMinCount(-1); }).isEmpty(), false);
    EXPECT_EQ(combo.DropDownMinCount(), 2);
    EXPECT_EQ(messageOf<EComboxError>([&] { combo.SetGradualDropPels(-1); }),
        prefix + QStringLiteral("GradualDropPels属性不能小于0!"));
    EXPECT_EQ(combo.GradualDropPels(), 10);

    combo.SetDropDownFilter(QStringLiteral("CODE > '2'"));
    // A filter and DataMark exclude each other, but not in the same way: switching DataMark on
    // over a filter throws, while setting a filter over DataMark quietly switches DataMark off.
    EXPECT_EQ(messageOf<ETSDBLookupComboxLinkError>([&] { combo.SetDataMark(true); }),
        prefix + QStringLiteral("用DataMark属性应把DropDownFilter属性设为空!"));
    combo.SetDropDownFilter(QString());
    combo.SetDataMark(true);
    combo.SetDropDownFilter(QStringLiteral("CODE > '2'"));
    EXPECT_FALSE(combo.DataMark());
}

TEST(LookupCombox, LinkCheckNamesTheFirstMissingPiece)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    const QString prefix = QStringLiteral("请与本软件技术支持联系!错误信息:");
    // CheckLink(true) throws at the first gap it meets. Each step below fills exactly that gap, so
    // the sequence of messages fixes the order of the checks.
    auto check = [&] { return messageOf<EDBComboxLinkError>([&] { combo.CheckLink(true); }); };
    EXPECT_EQ(check(), prefix + QStringLiteral("DataSource属性还没设置!"));
    combo.SetDataSource(&c.saleSource);
    EXPECT_EQ(check(), prefix + QStringLiteral("DataField属性还没设置!"));
    combo.SetDataField(QStringLiteral("NOSUCH"));
    // A name is set, but the sale table has no such field, which is a different error from having
    // no name at all.
    EXPECT_EQ(check(), prefix + QStringLiteral("DataField为空!"));
    combo.SetDataField(QStringLiteral("COMMODITYID"));
    EXPECT_EQ(check(), prefix + QStringLiteral("DisplayField属性还没设置!"));
    combo.SetDisplayField(QStringLiteral("NAME"));
    EXPECT_EQ(check(), prefix + QStringLiteral("GridDataSource属性还没设置!"));
    // A source with no dataset behind it, to tell that case apart from having no source.
    platform::DataSource empty;
    combo.SetGridDataSource(&empty);
    EXPECT_EQ(check(), prefix + QStringLiteral("GridDataSource的DataSet还没设置!"));
    // Closed before the source is attached, so the only thing left to complain about is the closed
    // dataset.
    c.goods.Close();
    combo.SetGridDataSource(&c.goodsSource);
    EXPECT_EQ(check(), prefix + QStringLiteral("GridDataSource的DataSet还没打开!"));
    // The key field followed the data field.
    EXPECT_EQ(combo.LookupField(), QStringLiteral("COMMODITYID"));
    // With false the same gap is reported by the return value instead of an exception.
    EXPECT_FALSE(combo.CheckLink(false));
    EXPECT_TRUE(combo.text().isEmpty());
}

TEST(LookupCombox, UnboundComboTellsWhatIsMissingInsteadOfThrowingOutOfTheClick)
{
    platform::ScriptedAnswerer answerer;
    answerer.setAutoConfirm(true);
    // Messages go to the scripted answerer while the guard lives, so no real dialog can block the
    // test.
    platform::DialogAnswererGuard guard(&answerer);
    TTSDBLookupCombox combo;
    combo.show();
    QTest::mouseClick(combo.dropButton(), Qt::LeftButton);
    QTest::keyClick(&combo, Qt::Key_Down);
    // The click and the Down key each report the missing link once.
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("请与本软件技术支持联系!错误信息:DataSource属性还没设置!"));
    EXPECT_FALSE(combo.droppedDown());
}

TEST(LookupCombox, AutoCountSizesTheListByTheRecords)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    combo.SetGridHeight(10);
    // One list row is the cell height plus the grid line below it. The expected heights add 2
    // pixels to the whole number of rows.
    const int row = combo.popupGrid()->DefaultRowHeight() + combo.popupGrid()->GridLineWidth();
    // One record opens DropDownMinCount rows.
    c.goods.setFilter(QStringLiteral("COMMODITYID = 2"));
    c.goods.setFiltered(true);
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    // The height of 10 set above is replaced: with AutoCount the records decide, and one record is
    // raised to the minimum of 2 rows.
    EXPECT_EQ(combo.GridHeight(), row * 2 + 2);
    combo.HidePopup();
    c.goods.setFiltered(false);
    for (int i = 0; i < 12; ++i)
        c.goods.AppendRecord({ 100 + i, QStringLiteral("3%1").arg(i), QStringLiteral("加%1").arg(i) });
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    // 8 catalogue records and 12 added ones make 20, cut to the default maximum of 12 rows.
    EXPECT_EQ(combo.GridHeight(), row * 12 + 2);
    EXPECT_EQ(combo.popupGrid()->height(), combo.GridHeight());
    // The list is as wide as its columns and the scroll bar.
    combo.GetGridColumns()[0]->setWidth(150);
    combo.GetGridColumns().Add()->SetFieldName(QStringLiteral("CODE"));
    combo.GetGridColumns()[1]->setWidth(60);
    // Closed first, so that the next press opens the list again and measures the changed columns.
    combo.HidePopup();
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(combo.popupGrid()->width(), 150 + 60 + 20);
    EXPECT_EQ(combo.popupGrid()->LeftCol(), 0);
    // The list marks the current key's record.
    EXPECT_EQ(c.currentId(), 1);
    EXPECT_TRUE(combo.selectionBarShown());
}

TEST(LookupCombox, ColumnWidthsSetBeforeTheFirstOpeningHold)
{
    Catalogue c;
    QWidget form;
    TTSDBLookupCombox combo;
    // The form becomes the parent of a combo on the stack. That works because the combo is
    // declared later: it is destroyed first and leaves the form's child list before the form
    // deletes its children.
    combo.setParent(&form);
    combo.SetGridDataSource(&c.goodsSource);
    combo.SetLookupField(QStringLiteral("COMMODITYID"));
    combo.SetDisplayField(QStringLiteral("NAME"));
    combo.GetGridColumns().Add()->SetFieldName(QStringLiteral("CODE"));
    // Only CODE was added by hand; column 0 came with the display field.
    combo.GetGridColumns()[0]->setWidth(150);
    combo.GetGridColumns()[1]->setWidth(60);
    combo.SetDataSource(&c.saleSource);
    combo.SetDataField(QStringLiteral("COMMODITYID"));
    form.show();
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(combo.GetGridColumns()[0]->Width(), 150);
    EXPECT_EQ(combo.popupGrid()->width(), 150 + 60 + 20);
    EXPECT_FALSE(combo.popupGrid()->horizontalScrollBar()->isVisible());
    // Turning the selection bar off and on again keeps the layout.
    combo.selectAll();
    typeText(&combo, QStringLiteral("zz"));
    EXPECT_FALSE(combo.selectionBarShown());
    combo.selectAll();
    typeText(&combo, QStringLiteral("X"));
    EXPECT_TRUE(combo.selectionBarShown());
    EXPECT_EQ(combo.popupGrid()->ColWidths(0), 150);
    EXPECT_EQ(combo.popupGrid()->ColWidths(1), 60);
    EXPECT_EQ(combo.popupGrid()->LeftCol(), 0);
    EXPECT_FALSE(combo.popupGrid()->horizontalScrollBar()->isVisible());
}

TEST(LookupCombox, OpensUpwardNearTheBottomOfTheScreen)
{
    Catalogue c;
    QWidget form;
    form.setGeometry(0, 0, 300, 700);
    TTSDBLookupCombox combo;
    combo.setParent(&form);
    c.bind(combo, {});
    // A fixed screen of 800 x 600 makes the result independent of the real monitor. At y = 500 the
    // list does not fit below the combo.
    combo.setScreenArea(QRect(0, 0, 800, 600));
    form.show();
    combo.move(10, 500);
    combo.ShowPopup(0, 0);
    const QPoint p = combo.mapToGlobal(QPoint(0, 0));
    EXPECT_TRUE(combo.droppedUpward());
    // bottom() is the last row inside the rectangle, hence the + 1. One free pixel row remains
    // between the list and the combo.
    EXPECT_EQ(combo.popupGrid()->geometry().bottom() + 1, p.y() - 1);
    combo.HidePopup();
    combo.move(10, 20);
    // Makes sure the combo really moved up by 500 - 20 = 480 pixels before the downward position
    // is judged.
    ASSERT_EQ(combo.mapToGlobal(QPoint(0, 0)).y(), p.y() - 480) << combo.height();
    combo.ShowPopup(0, 0);
    EXPECT_FALSE(combo.droppedUpward());
    // Opening downward, the list covers the last pixel row of the combo.
    EXPECT_EQ(combo.popupGrid()->y(), combo.mapToGlobal(QPoint(0, 0)).y() + combo.height() - 1);
}

TEST(LookupCombox, GradualDropGrowsAndShrinksByItsStyle)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    // Without AutoCount the full height does not follow the number of records, so it can be read
    // before opening and compared afterwards.
    combo.SetAutoCount(false);
    combo.SetGradualDrop(gdDownOnly);
    combo.SetGradualDropPels(4);
    const int full = combo.popupFullHeight();
    combo.ShowPopup(0, 0);
    EXPECT_EQ(combo.popupGrid()->height(), 0);
    EXPECT_TRUE(combo.dropAnimating());
    int ticks = 0;
    // No events are processed in this loop, so every step is one counted here. For a full height
    // of 102 a step is 25: four steps reach 100 and a fifth adds the last 2. The limit of 20 ends
    // the loop if the animation never finishes.
    while (combo.dropAnimating() && ticks < 20) {
        combo.ChangeHeight();
        ++ticks;
    }
    // Four steps of a quarter, and a last one for what integer division left over.
    EXPECT_EQ(ticks, combo.popupFullHeight() % 4 == 0 ? 4 : 5);
    EXPECT_EQ(combo.popupGrid()->height(), full);
    // gdDownOnly closes at once.
    combo.HidePopup();
    EXPECT_FALSE(combo.popupGrid()->isVisible());

    combo.SetGradualDrop(gdBoth);
    combo.ShowPopup(0, 0);
    while (combo.dropAnimating())
        combo.ChangeHeight();
    combo.HidePopup();
    // With gdBoth, HidePopup() only starts the closing. The list stays visible while it shrinks
    // and is hidden by the last step.
    EXPECT_TRUE(combo.popupGrid()->isVisible());
    EXPECT_TRUE(combo.dropAnimating());
    combo.ChangeHeight();
    EXPECT_LT(combo.popupGrid()->height(), full);
    while (combo.dropAnimating())
        combo.ChangeHeight();
    EXPECT_FALSE(combo.popupGrid()->isVisible());
}

TEST(LookupCombox, ZeroDropTicksMeanNoAnimation)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    combo.SetAutoCount(false);
    combo.SetGradualDrop(gdBoth);
    combo.SetGradualDropPels(0);
    // Zero steps cannot be used as a divisor, so one step is the full height, and both opening and
    // closing are done at once even with gdBoth.
    EXPECT_EQ(combo.dropStep(), combo.popupFullHeight());
    combo.ShowPopup(0, 0);
    EXPECT_FALSE(combo.dropAnimating());
    EXPECT_EQ(combo.popupGrid()->height(), combo.popupFullHeight());
    combo.HidePopup();
    EXPECT_FALSE(combo.popupGrid()->isVisible());
}

TEST(LookupCombox, UnboundSetDataTakesTheHandlersValue)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    combo.SetComboxDBMode(cdmUnBind);
    combo.SetGridDataSource(&c.goodsSource);
    combo.SetLookupField(QStringLiteral("COMMODITYID"));
    combo.SetDisplayField(QStringLiteral("NAME"));
    QVariant seenOld;
    // The handler receives the new key by reference and may replace it; here whatever is set
    // becomes 6.
    combo.OnOrientationChange = [&](QObject *, const QVariant &oldData, QVariant &newData) {
        seenOld = oldData;
        newData = 6;
    };
    combo.SetData(2);
    // Before the first SetData() there is no key, so the old value arrives as an invalid QVariant.
    EXPECT_FALSE(seenOld.isValid());
    EXPECT_EQ(combo.keyValue().toInt(), 6);
    EXPECT_EQ(combo.text(), QStringLiteral("水瓶2"));
    combo.SetData(3);
    // The old value is the 6 the handler put in, not the 2 that was passed to SetData().
    EXPECT_EQ(seenOld.toInt(), 6);
}

TEST(LookupCombox, PickOnlyWritesAChangedKeyAndRaisesOnModify)
{
    Catalogue c;
    TTSDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    int modified = 0;
    combo.OnModify = [&](QObject *, const QVariant &oldData, QVariant &newData) {
        ++modified;
        EXPECT_EQ(oldData.toInt(), 1);
        newData = newData.toInt() + 1; // the handler may change the key
    };
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    // Picking the record whose key is already set is no change, so the handler is not called and
    // nothing is counted.
    combo.SelectOver(); // the current key's own record
    EXPECT_EQ(modified, 0);
    // The list's table is moved away before opening, yet the handler must still see 1 as the old
    // value: that comes from the key, not from the record the table stands on.
    c.goods.setRecNo(2);
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    c.goods.setRecNo(4);
    combo.SelectOver();
    EXPECT_EQ(modified, 1);
    // Record 4 is picked, the handler raises its key to 5, and that 5 is written to the sale
    // record and decides the text shown.
    EXPECT_EQ(c.sale.FieldByName(QStringLiteral("COMMODITYID"))->AsInteger(), 5);
    EXPECT_EQ(combo.text(), QStringLiteral("选购单"));
}

TEST(LookupCombox, SecondModifyGridGivesTheFirstItsHandlerBack)
{
    TTSDBMoneyGrid first;
    TTSDBMoneyGrid second;
    int firstClicks = 0;
    first.OnCellClick = [&](TTsCustomDBGrid &, TGXColumn *) { ++firstClicks; };
    TTSDBLookupCombox combo;
    // The combo puts its own handler in place of the grid's and keeps the former one to call it
    // and to hand it back.
    combo.SetModifyGrid(&first);
    ASSERT_TRUE(first.OnCellClick);
    first.OnCellClick(first, nullptr); // through the combo, to the saved handler
    EXPECT_EQ(firstClicks, 1);
    combo.SetModifyGrid(&second);
    first.OnCellClick(first, nullptr);
    // Up by exactly one: the restored handler runs once and no longer by way of the combo.
    EXPECT_EQ(firstClicks, 2);
    EXPECT_EQ(combo.ModifyGrid(), &second);
    combo.SetModifyGrid(nullptr);
    // This grid had no handler before, so giving it back leaves the event empty.
    EXPECT_FALSE(second.OnCellClick);
}

TEST(LookupCombox, InGridEditorShowsOnlyOverItsEditableColumn)
{
    Catalogue c;
    TTSDBMoneyGrid grid;
    grid.SetDataSource(&c.saleSource);
    grid.resize(300, 200);
    grid.show();
    TTSDBLookupCombox combo;
    c.bind(combo, {});
    combo.ModifyGridField = QStringLiteral("COMMODITYID");
    combo.SetModifyGrid(&grid);
    TGXColumn *column = grid.Columns()[0];
    combo.GridCellEditing(column, QRect(10, 20, 80, 22));
    EXPECT_TRUE(combo.isVisible());
    EXPECT_TRUE(combo.placedInCell());
    // The combo is made one pixel taller than the cell: 22 becomes 23.
    EXPECT_EQ(combo.geometry(), QRect(10, 20, 80, 23));
    EXPECT_EQ(TCombox::activeInGridCombox(), &combo);
    column->SetReadOnly(true);
    combo.GridCellEditing(column, QRect(10, 20, 80, 22));
    EXPECT_FALSE(combo.isVisible());
    // Made writable again, so that the field name alone causes the hiding in the last case.
    column->SetReadOnly(false);
    combo.ModifyGridField = QStringLiteral("OTHER");
    combo.GridCellEditing(column, QRect(10, 20, 80, 22));
    EXPECT_FALSE(combo.isVisible());
}

TEST(LookupCombox, HideButtonMovesTheHolderOutOfSight)
{
    TTSDBLookupCombox combo;
    combo.resize(145, 21);
    combo.SetStyle(csBottomLine); // no frame: the client area is the whole control
    const int b = combo.buttonHolder()->width();
    // The button holder sits at the right edge, 1 pixel from the top and 3 pixels less tall than
    // the control: 18 of 21.
    EXPECT_EQ(combo.buttonHolder()->geometry(), QRect(145 - b, 1, b, 21 - 3));
    EXPECT_EQ(combo.editRect().width(), 145 - b);
    combo.SetHideButton(true);
    // The holder is not hidden but moved to x = 146, just past the 145 pixels of the control, and
    // the edit area takes the full width.
    EXPECT_EQ(combo.buttonHolder()->x(), 145 - b + b + 1);
    EXPECT_EQ(combo.editRect().width(), 145);
    // Every occurrence is removed, not only the first.
    EXPECT_EQ(TCombox::DeleteSubStr(QStringLiteral("#"), QStringLiteral("新增##")), QStringLiteral("新增"));
}

} // namespace

TEST(LookupCombox, GridEditorBringsTheComboAndTheFormerHandlerStillRuns)
{
    Catalogue c;
    QWidget form;
    form.resize(320, 200);
    auto *grid = new TTSDBMoneyGrid(&form);
    grid->setGeometry(0, 0, 300, 200);
    grid->SetDataSource(&c.saleSource);
    TTSDBMoneyGrid other(&form);
    int formerCalls = 0;
    TGXColumn *formerColumn = nullptr;
    QRect formerRect;
    // Assigned before SetModifyGrid(), so this is the handler the combo finds and has to keep
    // calling.
    grid->OnCellEditing = [&](TTsCustomDBGrid &, TGXColumn *column, const QRect &rect) {
        ++formerCalls;
        formerColumn = column;
        formerRect = rect;
    };
    form.show();
    grid->setFocus();
    TTSDBLookupCombox combo(&form);
    c.bind(combo, {});
    combo.ModifyGridField = QStringLiteral("COMMODITYID");
    combo.SetModifyGrid(grid);

    grid->ShowEditor(); // the grid's own editing path raises the event
    const QRect cell = grid->CellRect(grid->Col(), grid->Row());
    EXPECT_EQ(formerCalls, 1);
    EXPECT_EQ(formerColumn, grid->Columns()[0]);
    EXPECT_EQ(formerRect, cell);
    EXPECT_TRUE(combo.placedInCell());
    EXPECT_EQ(combo.parentWidget(), grid->viewport());
    // The combo now belongs to the grid's viewport, so its geometry uses the same coordinates as
    // the cell, with one pixel added at the bottom.
    EXPECT_EQ(combo.geometry(), cell.adjusted(0, 0, 0, 1));

    // Moved to another grid: the first one gets its own handler back and no longer moves the combo.
    combo.UnPlaceInControl();
    combo.SetModifyGrid(&other);
    // The editor is closed so that ShowEditor() begins a new edit and raises the event a second
    // time.
    grid->HideEditor();
    grid->ShowEditor();
    EXPECT_EQ(formerCalls, 2);
    EXPECT_FALSE(combo.placedInCell());
    // The other grid now carries the combo's handler. It had none of its own, so detaching the
    // combo leaves the event empty again.
    ASSERT_TRUE(other.OnCellEditing);
    combo.SetModifyGrid(nullptr);
    EXPECT_FALSE(other.OnCellEditing);
}
