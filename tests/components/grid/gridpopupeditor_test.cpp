// The floating grid over a nested-dataset field: bills whose lines are rows of their own.
#include "components/widgets/grid/gxinplaceedit.h"
#include "gridfixture.h"
#include "platform/db/datasetfield.h"

#include <QMenu>
#include <QScreen>

using namespace widgets;

namespace {

// Bills 1..3 in a grid: No, and Lines (the nested rows, with an ellipsis button).
template<class Grid = TTSDBMoneyGrid> struct BillForm
{
    // The steps depend on their order: the fields of both levels are defined before CreateDataSet,
    // the records go in before the grid is attached, and the events are processed last so that
    // tests meet a laid-out, visible grid. itemSize is the length of the nested Item field, which
    // PlaceAndSize uses to get wide columns.
    explicit BillForm(int itemSize = 10)
    {
        // Stored sections are erased before the grid exists, so settings left by an earlier run
        // cannot alter the columns set up here.
        platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
        bills.addField(QStringLiteral("No"), platform::ftInteger);
        linesField = bills.addDataSetField(QStringLiteral("Lines"));
        // The nested dataset is reached through its field; the fixture keeps a plain pointer and
        // does not delete it.
        lines = linesField->NestedDataSet();
        lines->addField(QStringLiteral("Item"), platform::ftString, itemSize);
        lines->addField(QStringLiteral("Qty"), platform::ftInteger);
        bills.CreateDataSet();
        // Tests count on these numbers: bill 1 has two lines, bill 2 has one, and bill 3 has a
        // null instead of a list.
        bills.AppendRecord({ 1,
            QVariantList {
                QVariantList { QStringLiteral("Tea"), 2 }, QVariantList { QStringLiteral("Milk"), 1 } } });
        bills.AppendRecord({ 2, QVariantList { QVariantList { QStringLiteral("Rice"), 5 } } });
        bills.AppendRecord({ 3, QVariant() });
        // Appending leaves the last bill current, and the tests start from bill 1.
        bills.First();
        source.setDataSet(&bills);
        form.setObjectName(QStringLiteral("frmBills"));
        grid = new Grid(&form);
        grid->setObjectName(QStringLiteral("grdBills"));
        grid->setGeometry(0, 0, 400, 300);
        grid->Columns().Add()->setFieldName(QStringLiteral("No"));
        linesColumn = grid->Columns().Add();
        linesColumn->setFieldName(QStringLiteral("Lines"));
        linesColumn->setButtonStyle(cbsEllipsis);
        grid->SetDataSource(&source);
        form.resize(400, 300);
        form.show();
        QApplication::processEvents();
    }
    // Members die in reverse order, so form, declared first, would delete its child grid only
    // after source and bills were gone. Deleting the grid here takes it, and the popup windows it
    // owns, down while its data is still alive.
    ~BillForm() { delete grid; }

    // The search is recursive and leaves out the grid itself, so it finds the popup grid inside a
    // host window that is a child of the grid.
    QList<TTsCustomDBGrid *> popups() const
    {
        QList<TTsCustomDBGrid *> out;
        for (TTsCustomDBGrid *g : grid->template findChildren<TTsCustomDBGrid *>())
            out << g;
        return out;
    }
    // Where the floating window goes when no position is given: the current cell's corner.
    QPoint cellCorner() const
    {
        // CellRect gives viewport coordinates, so the mapping starts from the viewport and not
        // from the grid around it.
        return grid->viewport()->mapToGlobal(grid->CellRect(grid->Col(), grid->Row()).topLeft());
    }

    QWidget form;
    platform::MemDataSet bills;
    platform::DataSetField *linesField = nullptr;
    platform::NestedDataSet *lines = nullptr;
    platform::DataSource source;
    Grid *grid = nullptr;
    TGXColumn *linesColumn = nullptr;
};

TEST(GridPopupEditor, TheFirstCallFloatsOneGridOfTheSameKindOnTheNestedRows)
{
    BillForm<> f;
    QMenu menu;
    f.grid->PopupMenu = &menu;
    // Menu, options, colours and fonts are set before the call, so the comparisons below show
    // copied values and not matching defaults.
    f.grid->SetOptions(f.grid->Options() | dgIndicator);
    f.grid->setColor(TColor(0x00FFFF));
    f.grid->setFixedColor(TColor(0xFFFF00));
    QFont bold = f.grid->font();
    bold.setBold(true);
    f.grid->setFont(bold);
    QFont italic = f.grid->TitleFont();
    italic.setItalic(true);
    f.grid->SetTitleFont(italic);
    f.grid->SetSelectedIndex(1);
    // A line being edited is posted into the bill before the lines are shown.
    f.lines->Edit();
    // The new quantity is left unposted on purpose; ShowPopupEditor has to post it.
    f.lines->FieldByName(QStringLiteral("Qty"))->setAsInteger(7);
    const QPoint corner = f.cellCorner();

    f.grid->ShowPopupEditor(f.linesColumn);
    QApplication::processEvents();
    ASSERT_EQ(f.popups().size(), 1);
    TTsCustomDBGrid *popup = f.popups().first();
    // popups() returns base-class pointers, so the meta-object's class name is what shows that the
    // popup has the grid's own runtime class.
    EXPECT_STREQ(popup->metaObject()->className(), f.grid->metaObject()->className());
    ASSERT_TRUE(popup->DataSource());
    EXPECT_NE(popup->DataSource(), f.grid->DataSource());
    EXPECT_EQ(popup->DataSource()->dataSet(), f.lines);
    // The post goes one level up and stops there: the line is back in browse state with 7 stored,
    // while the bill that now holds it is still being edited.
    EXPECT_EQ(f.lines->State(), platform::dsBrowse);
    EXPECT_EQ(f.lines->FieldByName(QStringLiteral("Qty"))->AsInteger(), 7);
    EXPECT_EQ(f.bills.State(), platform::dsEdit);
    EXPECT_EQ(popup->dataLink()->RecordCount(), 2);
    EXPECT_EQ(popup->Columns().State(), f.grid->Columns().State());

    QWidget *host = popup->window();
    EXPECT_NE(host, &f.form);
    // The host is a window of its own although it has a parent, which is why window() does not
    // return the form.
    EXPECT_EQ(host->parent(), f.grid); // the grid owns it
    EXPECT_TRUE(host->isVisible());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(host->geometry().topLeft(), corner);
    EXPECT_EQ(popup->geometry(), host->rect()); // the grid fills it

    EXPECT_EQ(popup->Options(), f.grid->Options());
    EXPECT_EQ(popup->Color(), TColor(0x00FFFF));
    EXPECT_EQ(popup->FixedColor(), TColor(0xFFFF00));
    EXPECT_TRUE(popup->font().bold());
    EXPECT_TRUE(popup->TitleFont().italic());
    EXPECT_EQ(popup->PopupMenu, &menu);

    // It follows the bill.
    f.bills.Post();
    // Bill 2 has the single line Rice, so the count falls from 2 to 1 without another
    // ShowPopupEditor call.
    f.bills.Next();
    QApplication::processEvents();
    EXPECT_EQ(popup->dataLink()->RecordCount(), 1);
}

TEST(GridPopupEditor, TheColumnStateIsCopied)
{
    for (bool customised : { true, false }) {
        BillForm<> f;
        if (!customised) {
            // The fixture added its columns by hand, which is the customised case; this switches
            // to columns made from the fields. The column is then looked up by name, because
            // linesColumn dates from before the switch.
            f.grid->Columns().SetState(csDefault);
            f.grid->LayoutChanged();
        }
        TGXColumn *lines = f.grid->ColumnByName(QStringLiteral("Lines"));
        ASSERT_TRUE(lines);
        f.grid->ShowPopupEditor(lines);
        ASSERT_EQ(f.popups().size(), 1) << customised;
        TTsCustomDBGrid *popup = f.popups().first();
        EXPECT_EQ(popup->Columns().State(), customised ? csCustomized : csDefault) << customised;
        // In both states the popup shows two columns, matching the nested fields Item and Qty.
        EXPECT_EQ(popup->Columns().Count(), 2) << customised;
    }
}

TEST(GridPopupEditor, ALaterCallShowsAndFocusesTheSameGrid)
{
    BillForm<> f;
    f.grid->ShowPopupEditor(f.linesColumn);
    ASSERT_EQ(f.popups().size(), 1);
    TTsCustomDBGrid *popup = f.popups().first();
    QWidget *host = popup->window();
    // Closing must hide the window and not delete it: host and popup are used again below.
    host->close();
    EXPECT_FALSE(host->isVisible());
    // Focus goes back to the form's grid first, so the last check proves that the second call
    // moved it to the popup.
    f.form.activateWindow();
    f.grid->setFocus();
    QApplication::processEvents();

    f.grid->ShowPopupEditor(f.linesColumn);
    QApplication::processEvents();
    ASSERT_EQ(f.popups().size(), 1);
    EXPECT_EQ(f.popups().first(), popup);
    EXPECT_TRUE(host->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), popup);
}

TEST(GridPopupEditor, PlaceAndSize)
{
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    // A null point stands for no position given, so the screen's origin cannot serve as an
    // explicit position here.
    const struct
    {
        const char *name;
        int itemSize; // wide items push the last column out of half the screen
        QPoint at;
        bool columnsWide;
    } cases[] = {
        { "narrow columns at the cell", 10, {}, false },
        { "narrow columns at a point", 10, QPoint(37, 41), false },
        { "wide columns", 200, {}, true },
    };
    for (const auto &c : cases) {
        BillForm<> f(c.itemSize);
        // The Lines cell is made current before its corner is read, since the default position is
        // that of the current cell.
        f.grid->SetSelectedIndex(1);
        const QPoint corner = f.cellCorner();
        if (c.at.isNull())
            f.grid->ShowPopupEditor(f.linesColumn);
        else
            f.grid->ShowPopupEditor(f.linesColumn, c.at.x(), c.at.y());
        ASSERT_EQ(f.popups().size(), 1) << c.name;
        TTsCustomDBGrid *popup = f.popups().first();
        QWidget *host = popup->window();
        EXPECT_EQ(host->geometry().topLeft(), c.at.isNull() ? corner : c.at) << c.name;
        // The quarters are the window's outer sizes, the columns' width its inner one.
        EXPECT_EQ(host->frameGeometry().height(), screen.height() / 4) << c.name;
        if (c.columnsWide) {
            EXPECT_EQ(host->frameGeometry().width(), screen.width() / 4) << c.name;
        } else {
            // As wide as the columns, the last one showing whole beside the scroll bar.
            const QRect last = popup->CellRect(popup->ColCount() - 1, 0);
            // An empty rectangle would mean the last column is out of view, and the sum below
            // would prove nothing.
            ASSERT_FALSE(last.isEmpty()) << c.name;
            // The sum is one past the last pixel: a column at x 100 with width 60 ends at 160,
            // which must equal the viewport's width, while QRect::right() would give 159.
            EXPECT_EQ(last.x() + last.width(), popup->viewport()->width()) << c.name;
            EXPECT_EQ(host->width(), popup->width()) << c.name;
        }
    }
}

// The cell's edit button opens it, unless the form handles the button itself; columns of
// other fields have nothing to open.
TEST(GridPopupEditor, TheEditButtonOpensIt)
{
    const struct
    {
        const char *name;
        bool handler;
        const char *field;
        int popups;
    } cases[] = {
        { "nested field", false, "Lines", 1 },
        { "form's handler", true, "Lines", 0 },
        { "plain field", false, "No", 0 },
    };
    for (const auto &c : cases) {
        BillForm<> f;
        int handled = 0;
        if (c.handler)
            f.grid->OnEditButtonClick = [&](TTsCustomDBGrid &, int, TGXColumn *) { ++handled; };
        // EditButtonClick takes no column, so the selected one decides what is opened.
        f.grid->SetSelectedIndex(f.grid->ColumnByName(QString::fromLatin1(c.field))->Index());
        f.grid->EditButtonClick();
        EXPECT_EQ(f.popups().size(), c.popups) << c.name;
        EXPECT_EQ(handled, c.handler ? 1 : 0) << c.name;
    }
    // The button of the in-place editor is the way a user gets there.
    BillForm<> f;
    f.grid->SetSelectedIndex(1);
    f.grid->ShowEditor();
    ASSERT_TRUE(f.grid->InplaceEditor() && f.grid->InplaceEditor()->editorVisible());
    // The ellipsis style comes from the cbsEllipsis button style the fixture gave the column.
    EXPECT_EQ(f.grid->InplaceEditor()->EditStyle(), esEllipsis);
    // Ctrl+Return in the editor acts as its button. sendEvent delivers the key before it returns,
    // so the popup can be counted at once.
    QKeyEvent ctrlEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ControlModifier);
    QApplication::sendEvent(f.grid->InplaceEditor(), &ctrlEnter);
    EXPECT_EQ(f.popups().size(), 1);
}

// A right click pops up the column's menu over its cells, else the grid's.
TEST(GridPopupEditor, ARightClickPopsUpTheColumnsMenuOrTheGrids)
{
    BillForm<> f;
    QMenu gridMenu;
    QMenu columnMenu;
    gridMenu.addAction(QStringLiteral("grid"));
    columnMenu.addAction(QStringLiteral("column"));
    f.grid->PopupMenu = &gridMenu;
    f.grid->ColumnByName(QStringLiteral("No"))->PopupMenu = &columnMenu;
    auto rightClick = [&](QPoint at) {
        QWidget *vp = f.grid->viewport();
        QMouseEvent press(
            QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::RightButton, Qt::RightButton, {});
        QApplication::sendEvent(vp, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::RightButton, Qt::NoButton, {});
        QApplication::sendEvent(vp, &release);
    };
    // Raw row 0 holds the titles, so row 1 is the first record; DataToRawColumn allows for fixed
    // columns on the left.
    const QRect no = f.grid->CellRect(f.grid->DataToRawColumn(0), 1);
    const QRect lines = f.grid->CellRect(f.grid->DataToRawColumn(1), 1);
    rightClick(no.center());
    EXPECT_TRUE(columnMenu.isVisible());
    EXPECT_FALSE(gridMenu.isVisible());
    // Each menu is hidden before the next click, or one still open would satisfy the following
    // check.
    columnMenu.hide();
    rightClick(lines.center());
    EXPECT_TRUE(gridMenu.isVisible());
    gridMenu.hide();
    // This point is 20 pixels right of the last column but level with the record, so no column can
    // supply a menu.
    rightClick(QPoint(lines.right() + 20, lines.center().y()));
    EXPECT_TRUE(gridMenu.isVisible());
    gridMenu.hide();
}

} // namespace
