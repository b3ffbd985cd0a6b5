// Editing in place: F2 and typing open the editor, Enter writes, Escape takes back, and
// every editor kind (pick list, lookup list, calendar, calculator, ellipsis, up-down, check
// box, money) reaches the field.
#include "components/widgets/frmcalculator.h"
#include "components/widgets/grid/gxgriddatalink.h"
#include "components/widgets/grid/gxinplaceedit.h"
#include "components/widgets/grid/gxpopuplistbox.h"
#include "components/widgets/grid/moneytext.h"
#include "components/widgets/support/keyinput.h"
#include "gridfixture.h"
#include "platform/exception.h"

#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QListWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <map>

using namespace widgets;

namespace {

// A sale-line-like dataset: every kind of column an editor is made for.
struct EditForm
{
    // Everything is built anew for each test, in order: saved widths are cleared, both datasets
    // filled, then the grid is bound, shown and given the focus. kinds gets its rows before data,
    // whose lookup field points at it.
    EditForm()
    {
        // Each EditForm names its grid "EditGrid", so widths saved by an earlier one would apply
        // here too and shift the cell rectangles that the tests click on.
        platform::IniFile ini(TTsCustomDBGrid::gridIniFileName());
        for (const QString &section : ini.ReadSections())
            ini.EraseSection(section);
        kinds.addField(QStringLiteral("KID"), platform::ftInteger);
        kinds.addField(QStringLiteral("KNAME"), platform::ftString, 10);
        kinds.CreateDataSet();
        kinds.AppendRecord({ 1, QStringLiteral("Apple") });
        kinds.AppendRecord({ 2, QStringLiteral("Banana") });
        kinds.AppendRecord({ 3, QStringLiteral("Cherry") });
        data.addField(QStringLiteral("ID"), platform::ftInteger);
        data.addField(QStringLiteral("NAME"), platform::ftString, 10);
        data.addField(QStringLiteral("QTY"), platform::ftFloat);
        data.addField(QStringLiteral("PRICE"), platform::ftCurrency);
        data.addField(QStringLiteral("DAY"), platform::ftDate);
        data.addField(QStringLiteral("FLAG"), platform::ftString, 1);
        data.addField(QStringLiteral("KID"), platform::ftInteger);
        // KIND stores nothing of its own: the record's KID is matched with KID in kinds and KNAME
        // is shown, so KID 1 reads "Apple". Choosing another KIND therefore has to change KID.
        data.addLookupField(QStringLiteral("KIND"), platform::ftString, &kinds, QStringLiteral("KID"),
            QStringLiteral("KID"), QStringLiteral("KNAME"), 10);
        data.addField(QStringLiteral("AMOUNT"), platform::ftFloat);
        data.CreateDataSet();
        // Values follow the order of the addField calls, with an empty QVariant in the place of
        // the lookup field. Record 2, for example, holds "N2", 3.0, 20.0, 2 January 2026, "0", KID
        // 1 and 4.0; the tests below count on these numbers.
        for (int i = 1; i <= 5; ++i)
            data.AppendRecord({ i, QStringLiteral("N%1").arg(i), i * 1.5, i * 10.0, QDate(2026, 1, i),
                QStringLiteral("0"), 1, QVariant(), i * 2.0 });
        data.First();
        source.setDataSet(&data);
        grid = new TTSDBMoneyGrid(&form);
        grid->setObjectName(QStringLiteral("EditGrid"));
        grid->setGeometry(0, 0, 900, 300);
        // KID gets no column, so a test sees a lookup choice arrive there only by reading the
        // field itself.
        for (const char *name : { "ID", "NAME", "QTY", "PRICE", "DAY", "FLAG", "KIND", "AMOUNT" }) {
            TGXColumn *c = grid->Columns().Add();
            c->setFieldName(QString::fromLatin1(name));
            c->setWidth(100);
        }
        grid->SetDataSource(&source);
        form.resize(900, 300);
        form.show();
        form.activateWindow();
        // key() relies on QApplication::focusWidget(), which needs an active window. The form is
        // made active first, then the grid takes the focus, and processEvents lets the pending
        // window events through before a test sends its first key.
        QApplication::setActiveWindow(&form);
        grid->setFocus();
        QApplication::processEvents();
    }
    // The grid is a child of form, and form is declared first, so it is destroyed last. Without
    // this delete the grid would still be alive while source, data and kinds are torn down around
    // it.
    ~EditForm() { delete grid; }

    TGXColumn *column(const char *name) { return grid->ColumnByName(QString::fromLatin1(name)); }
    // Record numbers start at 1. The name must be that of a column added in the constructor,
    // because the result of column() is used without a check; "KID" will not do.
    void go(const char *name, int recNo)
    {
        data.setRecNo(recNo);
        grid->SetSelectedIndex(column(name)->Index());
    }
    // Keys go where the keyboard is: the editor when it shows, else the grid.
    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString &text = {})
    {
        // The focus is looked up for each key, since the key before may have opened or closed the
        // editor. The event is sent synchronously, so its effect can be checked as soon as key()
        // returns.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : grid;
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers, text);
        QApplication::sendEvent(target, &event);
    }
    // Works for digits and the letters A to Z only: '7' becomes Key_0 + 7 and 'b' becomes Key_A +
    // 1, while the text keeps the case as written. Other characters, such as the decimal point,
    // have to be sent through key() with their own code.
    void type(const QString &text)
    {
        for (QChar c : text)
            key(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'),
                Qt::NoModifier, QString(c));
    }
    // Reads the current record, edited or not. After a key that may change rows, a test has to
    // call setRecNo before it reads the row it edited.
    QVariant value(const char *field) const { return data.FieldByName(QString::fromLatin1(field))->AsVariant(); }
    TGXInplaceEdit *editor() const { return grid->InplaceEditor(); }

    QWidget form;
    platform::MemDataSet kinds;
    platform::MemDataSet data;
    platform::DataSource source;
    TTSDBMoneyGrid *grid = nullptr;
};

// The point is relative to w. For a grid cell w has to be the viewport, which is the widget that
// gets a scroll area's mouse events. On release the set of held buttons is empty, as Qt reports it
// once the button is up.
void clickAt(QWidget *w, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(GridEditing, F2OpensEnterWritesAndDownPosts)
{
    EditForm f;
    f.go("NAME", 2);
    f.key(Qt::Key_F2);
    ASSERT_TRUE(f.editor() && f.editor()->isVisible());
    EXPECT_EQ(f.editor()->text(), QStringLiteral("N2"));
    EXPECT_EQ(f.editor()->geometry(), f.grid->CellRect(f.grid->Col(), f.grid->Row()));
    // The typed text replaces "N2" instead of being added to it, and the record goes into edit
    // state with the typing, before Enter is pressed.
    f.type(QStringLiteral("XY"));
    EXPECT_EQ(f.data.State(), platform::dsEdit);
    f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(f.editor()->isVisible());
    EXPECT_EQ(f.value("NAME").toString(), QStringLiteral("XY"));
    // Enter has only written the field. Moving off the row is what posts the record, and it also
    // leaves the cursor on another row, hence the setRecNo(2) before the last check.
    f.key(Qt::Key_Down);
    EXPECT_EQ(f.data.State(), platform::dsBrowse);
    f.data.setRecNo(2);
    EXPECT_EQ(f.value("NAME").toString(), QStringLiteral("XY"));
}

TEST(GridEditing, TypingOpensTheEditorWithTheCharacter)
{
    EditForm f;
    f.go("QTY", 1);
    // The first digit goes to the grid, which opens the editor with "7" in place of the old 1.5.
    // The editor then has the focus, so the "5" is added there and makes 75.
    f.type(QStringLiteral("7"));
    ASSERT_TRUE(f.editor()->isVisible());
    EXPECT_EQ(f.editor()->text(), QStringLiteral("7"));
    f.type(QStringLiteral("5"));
    f.key(Qt::Key_Down); // leaving the row writes and posts
    f.data.setRecNo(1);
    EXPECT_DOUBLE_EQ(f.value("QTY").toDouble(), 75.0);
}

TEST(GridEditing, EscapeTakesTheTextBackThenTheRecord)
{
    EditForm f;
    f.go("NAME", 3);
    f.type(QStringLiteral("Q"));
    EXPECT_EQ(f.data.State(), platform::dsEdit);
    // The two presses undo different things: the first closes the editor and drops "Q", the second
    // reaches the grid and cancels the record's edit.
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.editor()->isVisible());
    f.key(Qt::Key_Escape);
    EXPECT_EQ(f.data.State(), platform::dsBrowse);
    EXPECT_EQ(f.value("NAME").toString(), QStringLiteral("N3"));
}

TEST(GridEditing, KeysTheColumnRefusesNeverReachTheField)
{
    int beeps = 0;
    // The handler refers to the local counter, so the previous one must be put back before the
    // test returns. The checks are all EXPECTs, which do not leave the function early and so
    // cannot skip that.
    const BeepHandler old = setBeepHandler([&] { ++beeps; });
    EditForm f;
    f.go("ID", 1);
    f.type(QStringLiteral("a"));
    EXPECT_FALSE(f.editor() && f.editor()->isVisible());
    EXPECT_EQ(beeps, 1);
    // NAME is a string field that would accept a letter. Here the column's input style does the
    // refusing, where for ID it was the integer field.
    f.column("NAME")->InputStyle = isInteger;
    f.grid->SetSelectedIndex(f.column("NAME")->Index());
    f.type(QStringLiteral("b"));
    EXPECT_FALSE(f.editor() && f.editor()->isVisible());
    EXPECT_EQ(f.data.State(), platform::dsBrowse);
    setBeepHandler(old);
}

TEST(GridEditing, KeyListShowsPickTextsAndWritesKeys)
{
    EditForm f;
    // Keys and pick texts pair up by position: "1" is Yes and "0" is No. "Maybe" has no key and so
    // cannot be chosen.
    const QStringList keys { QStringLiteral("1"), QStringLiteral("0") };
    const QStringList pick { QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Maybe") };
    TGXColumn *flag = f.column("FLAG");
    flag->setKeyList(&keys);
    flag->setPickList(&pick);
    f.go("FLAG", 1);
    f.key(Qt::Key_F2);
    EXPECT_EQ(f.editor()->EditStyle(), esPickList);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("No"));
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->listVisible());
    // Only as many entries as there are keys.
    EXPECT_EQ(f.editor()->pickList()->count(), 2);
    EXPECT_EQ(f.editor()->pickList()->currentRow(), 1);
    // Moving in the open list changes the editor's text at once. The Enter below closes the list
    // and writes the key "1", not the text "Yes", to the field.
    f.key(Qt::Key_Up);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Yes"));
    f.key(Qt::Key_Return);
    EXPECT_FALSE(f.editor()->listVisible());
    EXPECT_EQ(f.value("FLAG").toString(), QStringLiteral("1"));
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Yes"));
}

TEST(GridEditing, PickListCompletesTypedPrefixAndSizesItsDropDown)
{
    EditForm f;
    QStringList pick;
    for (int i = 0; i < 10; ++i)
        pick << QStringLiteral("Item%1").arg(i);
    // One entry that begins with "g" among nine that begin with "Item", so the completion can have
    // only one result.
    pick[3] = QStringLiteral("Grape");
    TGXColumn *name = f.column("NAME");
    name->setPickList(&pick);
    f.go("NAME", 1);
    f.key(Qt::Key_F2);
    EXPECT_EQ(f.editor()->EditStyle(), esPickList);
    f.editor()->selectAll();
    // The match ignores case and takes over the entry's own spelling. The completed part stays
    // selected, so a further letter would overwrite "rape" rather than follow it.
    f.type(QStringLiteral("g"));
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Grape"));
    EXPECT_EQ(f.editor()->selectedText(), QStringLiteral("rape"));
    f.editor()->DropDown();
    // Ten entries are offered but the drop-down is only seven rows high, a row being the font
    // height plus 2.
    const int itemHeight = f.editor()->pickList()->fontMetrics().height() + 2;
    EXPECT_EQ(f.editor()->pickList()->height(), 7 * itemHeight + 4);
    f.key(Qt::Key_Escape);
    EXPECT_FALSE(f.editor()->listVisible());
}

TEST(GridEditing, PickListSearchesTypedLettersAndStartsAfreshAfterAPause)
{
    EditForm f;
    const QStringList pick { QStringLiteral("Apple"), QStringLiteral("Apricot"), QStringLiteral("Banana"),
        QStringLiteral("Blueberry"), QStringLiteral("Cherry") };
    f.column("NAME")->setPickList(&pick);
    f.go("NAME", 1);
    f.key(Qt::Key_F2);
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->listVisible());
    TGXPopupListBox *list = f.editor()->pickList();
    qint64 now = 100000;
    // The list takes its time from this variable, so the test can set pauses to the millisecond
    // without waiting.
    list->Clock = [&now] { return now; };
    // Sets the time first, then sends the letter straight to the list, because the focus, and with
    // it key(), stays with the editor. Returns the text of the selected entry, or an empty string
    // if there is none.
    auto typeAt = [&](qint64 ms, char letter) {
        now = ms;
        QTest::keyClick(list, letter);
        return list->currentItem() ? list->currentItem()->text() : QString();
    };

    EXPECT_EQ(typeAt(100000, 'b'), QStringLiteral("Banana"));
    EXPECT_EQ(typeAt(100500, 'l'), QStringLiteral("Blueberry"));
    // A pause of exactly two seconds still adds to the search: "blc" finds nothing, the
    // selection stays.
    EXPECT_EQ(typeAt(102500, 'c'), QStringLiteral("Blueberry"));
    // The letter that matched nothing is kept, and the pause counts from the last letter: 102500 -
    // 100500 is 2000 ms and still adds, 104501 - 102500 is 2001 ms and starts again.
    EXPECT_EQ(list->searchText(), QStringLiteral("blc"));
    // A longer pause starts a new search.
    EXPECT_EQ(typeAt(104501, 'c'), QStringLiteral("Cherry"));
    EXPECT_EQ(list->searchText(), QStringLiteral("c"));
    // Backspace forgets the search text at once.
    QTest::keyClick(list, Qt::Key_Backspace);
    // Only 99 ms after the "c", so without the Backspace the search would have become "ca" and
    // found nothing.
    EXPECT_EQ(typeAt(104600, 'a'), QStringLiteral("Apple"));
    EXPECT_EQ(typeAt(104700, 'p'), QStringLiteral("Apple"));
    // "apr" rules out Apple, and the capital R shows that case does not matter.
    EXPECT_EQ(typeAt(104800, 'R'), QStringLiteral("Apricot"));
    // The first x comes 200 ms after the R, so the search grows from "apr" to "aprx" and on.
    // Nothing matches, which leaves Apricot selected, and the text stops growing at SearchLimit.
    for (int i = 0; i < 40; ++i)
        typeAt(105000 + i, 'x');
    EXPECT_EQ(list->searchText().size(), TGXPopupListBox::SearchLimit);
    EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Apricot"));

    // Enter in the editor takes what the search selected.
    f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    EXPECT_FALSE(f.editor()->listVisible());
    EXPECT_EQ(f.value("NAME").toString(), QStringLiteral("Apricot"));
}

// An input method commits "右" (or a whole word) instead of pressing keys: the list searches it as
// typed letters, with the same search text, pause and limit.
TEST(GridEditing, PickListSearchesInputMethodTextAsTypedLetters)
{
    EditForm f;
    const QStringList pick { QStringLiteral("左边"), QStringLiteral("右边"), QStringLiteral("右手"), QStringLiteral("上面") };
    f.column("NAME")->setPickList(&pick);
    f.go("NAME", 1);
    f.key(Qt::Key_F2);
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->listVisible());
    TGXPopupListBox *list = f.editor()->pickList();
    qint64 now = 100000;
    list->Clock = [&now] { return now; };
    auto commitAt = [&](qint64 ms, const QString &text) {
        now = ms;
        QInputMethodEvent event;
        event.setCommitString(text);
        QCoreApplication::sendEvent(list, &event);
        return list->currentItem() ? list->currentItem()->text() : QString();
    };

    EXPECT_EQ(commitAt(100000, QStringLiteral("右")), QStringLiteral("右边"));
    EXPECT_EQ(list->searchText(), QStringLiteral("右"));
    // 500 ms after the first commit, so the two join to "右手" and the selection moves on from "右边",
    // the first entry that matched "右" alone.
    EXPECT_EQ(commitAt(100500, QStringLiteral("手")), QStringLiteral("右手"));
    EXPECT_EQ(list->searchText(), QStringLiteral("右手"));
    // After the pause a commit starts a new search; a key press then adds to it.
    EXPECT_EQ(commitAt(103000, QStringLiteral("上")), QStringLiteral("上面"));
    // The clock still stands at 103000, so there is no pause and the key adds to the committed
    // text, although "上x" matches no entry.
    QTest::keyClick(list, 'x');
    EXPECT_EQ(list->searchText(), QStringLiteral("上x"));
    // A long commit fills the search text to its limit and no further, whole characters only.
    commitAt(106000, QString(40, QChar(u'左')));
    EXPECT_EQ(list->searchText(), QString(TGXPopupListBox::SearchLimit, QChar(u'左')));
    // This character takes two UTF-16 units in a QString, so a cut at a fixed length could split
    // it.
    const QString face = QStringLiteral("😀");
    commitAt(109000, QStringLiteral("a") + face.repeated(20));
    // After the "a", SearchLimit - 1 units are left and each face needs two. The division rounds
    // down: an odd unit left over stays unused rather than taking half a character.
    EXPECT_EQ(list->searchText(), QStringLiteral("a") + face.repeated((TGXPopupListBox::SearchLimit - 1) / 2));
}

TEST(GridEditing, LookupListCompletesAndWritesTheKey)
{
    EditForm f;
    f.go("KIND", 2);
    f.key(Qt::Key_F2);
    ASSERT_EQ(f.editor()->EditStyle(), esDataList);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Apple"));
    f.editor()->selectAll();
    f.type(QStringLiteral("b"));
    EXPECT_EQ(f.editor()->text(), QStringLiteral("Banana"));
    EXPECT_EQ(f.editor()->selectedText(), QStringLiteral("anana"));
    // Enter turns the completed text into its key: KID becomes 2, and KIND then reads "Banana"
    // through the lookup.
    f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    f.data.Post();
    EXPECT_EQ(f.value("KID").toInt(), 2);
    EXPECT_EQ(f.value("KIND").toString(), QStringLiteral("Banana"));

    // From the drop-down list (Enter went on to the next column).
    f.grid->SetSelectedIndex(f.column("KIND")->Index());
    f.key(Qt::Key_F2);
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->listVisible());
    // The list opens on the present entry, Banana, so one step down is Cherry, with key 3.
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    f.data.Post();
    EXPECT_EQ(f.value("KID").toInt(), 3);
}

TEST(GridEditing, FailedLookupKeyAssignmentLeavesTheRecordAlone)
{
    EditForm f;
    // Only key 3 is refused, so the failure comes while the lookup's choice is being assigned to
    // KID.
    f.data.FieldByName(QStringLiteral("KID"))->OnValidate = [](platform::Field &field) {
        if (field.AsInteger() == 3)
            throw platform::Exception(QStringLiteral("not allowed"));
    };
    f.go("KIND", 1);
    f.key(Qt::Key_F2);
    f.editor()->DropDown();
    // Rows count from 0, so this is Cherry, whose key is the refused 3.
    f.editor()->dataList()->setCurrentRow(2);
    // CloseUp(true) accepts the selected row. Calling it directly keeps the exception out of Qt's
    // event delivery, which does not support exceptions passing through it.
    EXPECT_THROW(f.editor()->CloseUp(true), platform::Exception);
    // The record was not being edited before the choice, so after the failure it has to be back in
    // browse state with its old key.
    EXPECT_EQ(f.data.State(), platform::dsBrowse);
    EXPECT_EQ(f.value("KID").toInt(), 1);
    EXPECT_EQ(f.value("KIND").toString(), QStringLiteral("Apple"));
}

TEST(GridEditing, CalendarWritesTheChosenDate)
{
    EditForm f;
    f.go("DAY", 2);
    f.key(Qt::Key_F2);
    // No button style was set: the date field alone gives the column its calendar.
    ASSERT_EQ(f.editor()->EditStyle(), esDateCalendar);
    f.key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(f.editor()->listVisible());
    EXPECT_EQ(f.editor()->calendar()->selectedDate(), QDate(2026, 1, 2));
    // This changes only the calendar's selection; the Enter that follows closes it and writes the
    // date.
    f.editor()->calendar()->setSelectedDate(QDate(2026, 3, 14));
    f.key(Qt::Key_Return);
    EXPECT_EQ(f.value("DAY").toDate(), QDate(2026, 3, 14));
}

TEST(GridEditing, CurrencyColumnDropsTheCalculator)
{
    EditForm f;
    f.go("PRICE", 1);
    f.key(Qt::Key_F2);
    ASSERT_EQ(f.editor()->EditStyle(), esCalculator);
    f.key(Qt::Key_Down, Qt::AltModifier);
    TfrmCalculator *calc = TfrmCalculator::active();
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->ownerEdit(), f.editor());
    calc->close();
    // The calculator goes while the editor it belongs to still exists, and active() cannot hand it
    // to a later test.
    delete calc;
}

// What the editor shows after the calculator is what the cell keeps, however the cell is
// left: its results are written into the editor, not typed, and must still count as edits.
TEST(GridEditing, CalculatorResultIsStoredHoweverTheCellIsLeft)
{
    struct Way
    {
        const char *name;
        const char *keys; // after "C": the calculator's buttons, in order
        std::function<void(EditForm &)> leave;
    };
    // An operator works out what is pending just as "=" does, so "12+3+" already shows 15 and
    // "12*3-" shows 36, with the calculator still waiting for a number.
    const std::vector<Way> ways = {
        { "Enter", "12+3=", [](EditForm &f) { f.key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); } },
        { "Tab", "12+3=", [](EditForm &f) { f.key(Qt::Key_Tab); } },
        { "Down", "12+3=", [](EditForm &f) { f.key(Qt::Key_Down); } },
        { "click", "12+3=",
            [](EditForm &f) {
                // One column to the left and two rows down: from PRICE in record 1 to QTY in
                // record 3, so the click changes both column and record.
                const QRect other = f.grid->CellRect(f.grid->Col() - 1, f.grid->Row() + 2);
                clickAt(f.grid->viewport(), other.center());
            } },
        { "Post", "12+3=", [](EditForm &f) { f.data.Post(); } },
        // The calculator still open: the Tab that closes it also leaves the cell.
        { "Tab with the calculator open", "12+3+",
            [](EditForm &) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); } },
        { "Post with the calculator open", "12*3-", [](EditForm &f) { f.data.Post(); } },
    };
    // Every character used in the keys above needs an entry here, because at() throws for one that
    // is missing.
    const std::map<QChar, const char *> buttons = { { u'1', "spb1" }, { u'2', "spb2" }, { u'3', "spb3" },
        { u'+', "spbInc" }, { u'-', "spbDec" }, { u'*', "spbRide" }, { u'=', "spbEnter" } };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        EditForm f;
        // dgTabs makes Tab go on to the next cell, which the two Tab cases need.
        f.grid->SetOptions(f.grid->Options() | dgTabs);
        f.go("PRICE", 1);
        f.key(Qt::Key_F2);
        ASSERT_EQ(f.editor()->EditStyle(), esCalculator);
        f.key(Qt::Key_Down, Qt::AltModifier);
        // A QPointer turns null when the calculator is deleted, which can happen while its buttons
        // are clicked or when the cell is left. The later tests of calc depend on that.
        QPointer<TfrmCalculator> calc = TfrmCalculator::active();
        ASSERT_TRUE(calc);
        // Clears first, so the digits make a new number instead of carrying on from the cell's own
        // 10.
        calc->button(QStringLiteral("spbC"))->click();
        for (QChar k : QString::fromLatin1(way.keys))
            if (calc)
                calc->button(QLatin1String(buttons.at(k)))->click();
        // Read before the cell is left, since leaving it may close the editor or give it another
        // cell's text.
        const QString shown = f.editor()->text();
        EXPECT_TRUE(shown == QStringLiteral("15") || shown == QStringLiteral("36")) << shown.toStdString();
        way.leave(f);
        QApplication::processEvents();
        // processEvents alone does not carry out deleteLater requests here. Sending them now makes
        // sure that a calculator which has closed is gone before calc is tested.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (calc) // a Post is no input: the calculator stays open
            calc->close();
        // Some ways of leaving only write the field and others post too. Posting what is still
        // open lets all of them be checked against the stored record.
        if (f.data.State() != platform::dsBrowse)
            f.data.Post();
        f.data.setRecNo(1);
        EXPECT_EQ(f.value("PRICE").toString().toStdString(), shown.toStdString());
    }
}

TEST(GridEditing, EllipsisButtonAndCtrlEnterFireTheEditButtonEvent)
{
    EditForm f;
    int clicks = 0;
    f.grid->OnEditButtonClick = [&](TTsCustomDBGrid &, int dataCol, TGXColumn *column) {
        ++clicks;
        EXPECT_EQ(column, f.column("NAME"));
        // The event gives the data column's index, not the raw grid column.
        EXPECT_EQ(dataCol, column->Index());
    };
    f.column("NAME")->setButtonStyle(cbsEllipsis);
    f.go("NAME", 1);
    f.key(Qt::Key_F2);
    ASSERT_EQ(f.editor()->EditStyle(), esEllipsis);
    f.key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicks, 1);
    // Then the grid's own Enter handling: on to the next column.
    EXPECT_EQ(f.grid->SelectedIndex(), f.column("QTY")->Index());
    f.grid->SetSelectedIndex(f.column("NAME")->Index());
    f.key(Qt::Key_F2);
    // The button sits at the right end of the editor, so a point 3 pixels in from that edge hits
    // it.
    clickAt(f.editor(), QPoint(f.editor()->width() - 3, f.editor()->height() / 2));
    EXPECT_EQ(clicks, 2);
    // Alt+Down, the short-cut, also fires it.
    f.key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(clicks, 3);
}

TEST(GridEditing, UpDownStepsByTheIncrementBothWays)
{
    EditForm f;
    TGXColumn *id = f.column("ID");
    id->setButtonStyle(cbsUpDown);
    id->Increment = 5;
    f.go("ID", 2);
    f.key(Qt::Key_F2);
    ASSERT_EQ(f.editor()->EditStyle(), esUpDown);
    // Each step writes the field at once, without Enter: 2 + 5 is 7, then twice down gives 2 and
    // -3. The value does not stop at zero.
    f.editor()->UpDownClick(true);
    EXPECT_EQ(f.value("ID").toInt(), 7);
    EXPECT_EQ(f.editor()->text(), QStringLiteral("7"));
    f.editor()->UpDownClick(false);
    f.editor()->UpDownClick(false);
    EXPECT_EQ(f.value("ID").toInt(), -3);

    // On a pick-list column the upper arrow goes to the previous entry, wrapping to the last.
    const QStringList pick { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    TGXColumn *name = f.column("NAME");
    name->setPickList(&pick);
    name->setButtonStyle(cbsUpDown);
    f.data.Post();
    f.data.Edit();
    // "N2" is not in the pick list, so the field is first set to an entry. From "A", the first,
    // the previous one is "C".
    f.data.FieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("A"));
    f.data.Post();
    f.grid->SetSelectedIndex(name->Index());
    f.key(Qt::Key_F2);
    f.editor()->UpDownClick(true);
    EXPECT_EQ(f.value("NAME").toString(), QStringLiteral("C"));
}

TEST(GridEditing, CheckBoxCellsToggleByClickAndSpaceWithoutAnEditor)
{
    EditForm f;
    TGXColumn *flag = f.column("FLAG");
    flag->SetDisplayStyle(dsCheckBoxes);
    flag->ValueChecked = QStringLiteral("1");
    flag->ValueUnchecked = QStringLiteral("0");
    f.go("FLAG", 1);
    // F2 must not open an editor here, as the cell's value is changed in place.
    f.key(Qt::Key_F2);
    EXPECT_FALSE(f.editor() && f.editor()->editorVisible());
    // The click swaps "0" for "1" and the space bar below swaps it back; both write the field
    // directly.
    clickAt(f.grid->viewport(), f.grid->CellRect(f.grid->Col(), f.grid->Row()).center());
    EXPECT_EQ(f.value("FLAG").toString(), QStringLiteral("1"));
    f.key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    EXPECT_EQ(f.value("FLAG").toString(), QStringLiteral("0"));
}

// A key-picture cell steps through its keys: the space bar and a click forwards, with Shift
// backwards; either way round the list wraps.
TEST(GridEditing, KeyPictureCellsStepBackwardsWithShift)
{
    const struct
    {
        const char *name;
        bool click;
        Qt::KeyboardModifiers modifiers;
        const char *start;
        const char *expected;
    } cases[] = {
        { "space", false, Qt::NoModifier, "B", "C" },
        { "space at the end", false, Qt::NoModifier, "C", "A" },
        { "shift+space", false, Qt::ShiftModifier, "B", "A" },
        { "shift+space at the start", false, Qt::ShiftModifier, "A", "C" },
        { "click", true, Qt::NoModifier, "B", "C" },
        { "shift+click", true, Qt::ShiftModifier, "B", "A" },
    };
    const QStringList keys { QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C") };
    for (const auto &c : cases) {
        EditForm f;
        TGXColumn *flag = f.column("FLAG");
        flag->setKeyList(&keys);
        QPixmap swatch(8, 8);
        swatch.fill(Qt::red);
        // One picture for each key. They may look alike, because only the stepping through the
        // keys is checked.
        flag->setImageList({ swatch, swatch, swatch });
        // With this set, the single click sent below is enough to step the value.
        flag->DblClickNextValue = true;
        ASSERT_EQ(flag->GetColumnType(), ctKeyImageList);
        f.data.setRecNo(2);
        f.data.Edit();
        // The records start with "0", which is not among the keys. The start value is posted
        // first, so the step begins at a known place in the list.
        f.data.FieldByName(QStringLiteral("FLAG"))->setAsString(QString::fromLatin1(c.start));
        f.data.Post();
        f.go("FLAG", 2);
        // The events are built here because clickAt sends no modifiers, and the Shift cases need
        // them on both press and release.
        if (c.click) {
            const QPoint at = f.grid->CellRect(f.grid->Col(), f.grid->Row()).center();
            QWidget *vp = f.grid->viewport();
            QMouseEvent press(
                QEvent::MouseButtonPress, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, c.modifiers);
            QApplication::sendEvent(vp, &press);
            QMouseEvent release(
                QEvent::MouseButtonRelease, at, vp->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, c.modifiers);
            QApplication::sendEvent(vp, &release);
        } else {
            f.key(Qt::Key_Space, c.modifiers, QStringLiteral(" "));
        }
        EXPECT_EQ(f.value("FLAG").toString(), QString::fromLatin1(c.expected)) << c.name;
    }
}

TEST(GridEditing, MoneyEditorTypesDigitsIntoTheCellAndTheFooterFollows)
{
    EditForm f;
    TGXColumn *amount = f.column("AMOUNT");
    amount->SetDisplayStyle(dsMoney);
    amount->SetMoneyColCount(8);
    amount->CalcType = ctSum;
    amount->SetShowCalcValue(true);
    f.grid->SetFooterRowCount(1);
    f.grid->SetShowCalcRow(true);
    // AMOUNT holds i * 2.0, so the sum is 2 + 4 + 6 + 8 + 10 = 30.
    EXPECT_EQ(amount->CalcValue(), currencyFromDouble(30).value());
    QString afterInput;
    f.grid->OnCalcFieldInput = [](TTsCustomDBGrid &, platform::Field *, bool &canInput) { canInput = true; };
    f.grid->OnCalcFieldAfterInput = [&](TTsCustomDBGrid &, platform::Field *, const QString &text) { afterInput = text; };
    f.go("AMOUNT", 2); // 4.00
    // Unlike in the plain editor, digits join the amount already there: 4 becomes 41, then 412.
    // After the decimal point the 5 goes into the first decimal place, which gives 412.50.
    f.type(QStringLiteral("1"));
    // The money editor is a widget of its own, reached through the in-place editor and laid
    // exactly over the cell.
    TGXMoneyEdit *money = f.editor()->moneyEdit();
    ASSERT_TRUE(money->isVisible());
    EXPECT_EQ(money->geometry(), f.grid->CellRect(f.grid->Col(), f.grid->Row()));
    f.type(QStringLiteral("2"));
    f.key(Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
    f.type(QStringLiteral("5"));
    EXPECT_EQ(money->GetValueText(), QStringLiteral("412.50"));
    EXPECT_EQ(afterInput, QStringLiteral("412.50"));
    f.key(Qt::Key_Down); // commits and moves on
    f.data.setRecNo(2);
    EXPECT_DOUBLE_EQ(f.value("AMOUNT").toDouble(), 412.5);
    // The footer swaps the old amount for the new one: 30 - 4 + 412.5 = 438.5.
    EXPECT_EQ(amount->CalcValue(), currencyFromDouble(438.5).value());
}
