/*
 * Drives four data-bound widgets: a lookup combo with a button panel beside its grid, a combo that
 * drops a tree, a date picker and a label showing a looked-up name. The lookup tests bind to the
 * goods and sale datasets of Catalogue, while the picker tests use DateFixture with its single
 * date field. Input comes partly as simulated mouse, key and input-method events and partly as
 * direct calls to the handlers. A typed date reaches the field when the focus leaves the picker,
 * so those tests move the focus and process events before they read the value.
 */
#include "catalogue.h"

#include "components/widgets/pickers/calendarpicker.h"
#include "components/widgets/pickers/exlookupcombox.h"
#include "components/widgets/pickers/lookuplabel.h"
#include "components/widgets/pickers/treeviewcombox.h"

#include <QInputMethodEvent>
#include <gtest/gtest.h>
#include <memory>

using namespace widgets;

namespace {

TEST(ExLookupCombox, DefaultButtonsShareThePanelWithGapsForHashes)
{
    Catalogue c;
    TTSExDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    combo.SetPWidthMode(pwmCustom);
    // The expected positions follow from this width. The buttons end at 218 + 100 = 318, two
    // pixels short of 320. Two gaps of 10 leave 298 for three buttons: 99, 99, and the last one
    // takes the remaining 100.
    combo.SetPWidth(320);
    combo.ShowPopup(0, 0);
    ASSERT_TRUE(combo.buttonsBuilt());
    const QList<TPanelButton *> buttons = combo.buttons();
    ASSERT_EQ(buttons.size(), 3);
    const int widths[] = { 99, 99, 100 };
    const int lefts[] = { 0, 109, 218 };
    const char *const captions[] = { "新增", "修改", "空值" };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(buttons[i]->width(), widths[i]) << i;
        EXPECT_EQ(buttons[i]->x(), lefts[i]) << i;
        EXPECT_EQ(buttons[i]->text(), QString::fromUtf8(captions[i])) << i;
        EXPECT_EQ(buttons[i]->height(), 16) << i;
    }
    // The panel lies right under the grid.
    EXPECT_TRUE(combo.panel()->isVisible());
    // QRect::bottom() is the last row inside the rectangle, so the panel starts one row further
    // down.
    EXPECT_EQ(combo.panel()->y(), combo.popupGrid()->geometry().bottom() + 1);

    // A button is two pixels lower than the panel, so 24 gives 22. The new height shows without
    // another ShowPopup().
    combo.SetPBHeight(24);
    for (TPanelButton *b : combo.buttons())
        EXPECT_EQ(b->height(), 22);
}

TEST(ExLookupCombox, ButtonClickClosesTheListAndReportsIndexAndCaption)
{
    Catalogue c;
    TTSExDBLookupCombox combo;
    c.bind(combo, {});
    combo.show();
    int index = -1;
    QString caption;
    // SetPBs() replaces the buttons while the clicked one is still delivering its signal. That
    // button must therefore outlive the handler, and its deletion has to be deferred.
    combo.OnPBClick = [&](QObject *, int i, const QString &text) {
        index = i;
        caption = text;
        combo.SetPBs({ QStringLiteral("新#") }); // a handler may rebuild the buttons
    };
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    ASSERT_EQ(combo.buttons().size(), 3);
    combo.buttons()[1]->click();
    EXPECT_EQ(index, 1);
    EXPECT_EQ(caption, QStringLiteral("修改"));
    EXPECT_FALSE(combo.droppedDown());
    EXPECT_FALSE(combo.panel()->isVisible());
    // Runs the pending deleteLater() deletions now, while the test can still observe them.
    // SetPBs() was given a caption, but with the list closed no new button has been built yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(combo.buttons().isEmpty());
}

TEST(ExLookupCombox, PanelOnTopOpensBetweenComboAndGridAndCountsAsInside)
{
    Catalogue c;
    TTSExDBLookupCombox combo;
    c.bind(combo, {});
    combo.SetPBPosition(pbpTop);
    combo.show();
    combo.ShowPopup(0, 0);
    // The positions below hold only for a list that opens downward, in the order combo, panel,
    // grid. On a screen without enough room the comparison would mean nothing, so the test stops
    // here.
    ASSERT_FALSE(combo.droppedUpward());
    EXPECT_EQ(combo.panel()->geometry().bottom() + 1, combo.popupGrid()->y());
    // One pixel of overlap with the lower edge of the combo is allowed.
    EXPECT_GE(combo.panel()->y(), combo.mapToGlobal(QPoint(0, combo.height())).y() - 1);
    // An image list shorter than the buttons leaves the last ones bare.
    QPixmap icon(12, 12);
    icon.fill(Qt::red);
    // One image for three buttons: the first gets it and the third stays without an icon.
    combo.SetPBImages({ icon });
    EXPECT_FALSE(combo.buttons()[0]->icon().isNull());
    EXPECT_TRUE(combo.buttons()[2]->icon().isNull());
    combo.SetPBs({});
    combo.HidePopup();
    combo.ShowPopup(0, 0);
    EXPECT_TRUE(combo.panel()->isVisible()); // an empty panel
}

TEST(TreeViewCombox, ClickOnAnItemTakesItsTextAndTheEmptyAreaChoosesNothing)
{
    TTSDBTreeViewCombox combo;
    combo.resize(160, 22);
    combo.show();
    // The items belong to the tree or to their parent item, which deletes them, so the test does
    // not.
    auto *drugs = new QTreeWidgetItem(combo.tree(), { QStringLiteral("药品") });
    auto *tablets = new QTreeWidgetItem(drugs, { QStringLiteral("片剂") });
    new QTreeWidgetItem(combo.tree(), { QStringLiteral("食品") });
    // The item clicked later is a child. While its parent is collapsed it has no visible rectangle
    // to aim at.
    combo.TVFullExpand = true;
    // A width of 0 makes the tree as wide as the combo, as the check after opening shows.
    combo.SetTVWidth(0);
    combo.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    ASSERT_TRUE(combo.tree()->isVisible());
    EXPECT_EQ(combo.tree()->width(), combo.width());
    // The second top-level item is the last row, so 20 pixels below it there is only empty
    // viewport.
    const QRect below(0, combo.tree()->visualItemRect(combo.tree()->topLevelItem(1)).bottom() + 20, 10, 10);
    QTest::mouseClick(combo.tree()->viewport(), Qt::LeftButton, {}, QPoint(60, below.top()));
    QCoreApplication::processEvents();
    // A click that hits no item must neither close the tree nor change the text.
    EXPECT_TRUE(combo.tree()->isVisible());
    EXPECT_TRUE(combo.text().isEmpty());
    const QRect r = combo.tree()->visualItemRect(tablets);
    QTest::mouseClick(combo.tree()->viewport(), Qt::LeftButton, {}, QPoint(r.right() - 2, r.center().y()));
    QCoreApplication::processEvents();
    EXPECT_EQ(combo.text(), QStringLiteral("片剂"));
    EXPECT_EQ(combo.ActiveNode(), tablets);
    EXPECT_FALSE(combo.tree()->isVisible());
}

struct DateFixture
{
    platform::MemDataSet ds;
    platform::DataSource source { &ds };
    // The form has to be declared before its children. Members are destroyed in reverse order, so
    // picker and other detach themselves first. Otherwise the form would delete child widgets that
    // were never allocated with new.
    QWidget form;
    TTSCalendarPicker picker { &form };
    QWidget other { &form };

    DateFixture()
    {
        ds.addField(QStringLiteral("BILLDATE"), platform::ftDate);
        ds.CreateDataSet();
        ds.AppendRecord({ QDate(2024, 5, 5) });
        picker.SetDataSource(&source);
        picker.SetDataField(QStringLiteral("BILLDATE"));
    }
    QVariant value() const { return ds.FieldByName(QStringLiteral("BILLDATE"))->Value(); }
};

TEST(CalendarPicker, ShortAndLongTexts)
{
    DateFixture f;
    EXPECT_EQ(f.picker.text(), QStringLiteral("2024-5-5"));
    f.picker.SetDateFormat(dfLong);
    EXPECT_EQ(f.picker.text(), QStringLiteral("2024年5月5日"));
    f.picker.SetShowWeek(true);
    EXPECT_EQ(f.picker.text(), QStringLiteral("2024年5月5日 星期日"));
    // Days count from 1 for Sunday, so 2 is Monday. A number past 7 gives an empty text.
    EXPECT_EQ(TCustomTSCalendarPicker::WeekDate(2), QStringLiteral("一"));
    EXPECT_TRUE(TCustomTSCalendarPicker::WeekDate(8).isEmpty());
    // The text follows the field as soon as it is cleared, while the record is still being edited
    // and not yet posted.
    f.ds.Edit();
    f.ds.FieldByName(QStringLiteral("BILLDATE"))->Clear();
    EXPECT_TRUE(f.picker.text().isEmpty());
}

TEST(CalendarPicker, FocusShowsTheMaskedDateAndTypedDatesRespectTheRange)
{
    DateFixture f;
    // This widget serves only to take the focus away from the picker, which is the moment a typed
    // date is checked and written.
    f.other.setFocusPolicy(Qt::StrongFocus);
    f.picker.move(0, 40);
    f.form.show();
    f.picker.setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.picker.hasFocus());
    // With the focus the text switches from the short form 2024-5-5 to the masked one with
    // two-digit month and day.
    EXPECT_EQ(f.picker.displayText(), QStringLiteral("2024-05-05"));

    int outOfRange = 0;
    f.picker.OnOutDateRange = [&](QObject *) { ++outOfRange; };
    struct Case
    {
        QString typed;
        QVariant expected;
        int outOfRange;
    };
    // The cases share one record and depend on their order. A refused date leaves the earlier
    // value in place, so the first still expects 5 May 2024 and the last expects the 2049-12-31
    // written by the case before it.
    const Case cases[] = {
        { QStringLiteral("19491231"), QDate(2024, 5, 5), 1 },
        { QStringLiteral("19500101"), QDate(1950, 1, 1), 0 }, // both bounds belong to the range
        { QStringLiteral("20491231"), QDate(2049, 12, 31), 0 },
        { QStringLiteral("20500101"), QDate(2049, 12, 31), 1 },
    };
    for (const Case &c : cases) {
        outOfRange = 0;
        f.picker.setFocus();
        QCoreApplication::processEvents();
        f.picker.selectAll();
        QTest::keyClicks(&f.picker, c.typed);
        // The mask supplies the dashes, so they are taken out before comparing with the typed
        // digits.
        EXPECT_EQ(f.picker.displayText().remove(QLatin1Char('-')), c.typed);
        f.other.setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.value().toDate(), c.expected.toDate()) << c.typed.toStdString();
        EXPECT_EQ(outOfRange, c.outOfRange) << c.typed.toStdString();
    }
    // The bound date itself, the last of the range, opens the calendar on that date.
    f.picker.ShowPopup(0, 0);
    EXPECT_EQ(f.picker.calendar()->selectedDate(), QDate(2049, 12, 31));
    // The picker has to lose the focus here so that the next part starts with a fresh entry into
    // the masked text.
    f.picker.HidePopup();
    f.other.setFocus();
    QCoreApplication::processEvents();

    // Clearing the masked text and leaving clears the field.
    f.picker.setFocus();
    QCoreApplication::processEvents();
    f.picker.selectAll();
    QTest::keyClick(&f.picker, Qt::Key_Delete);
    EXPECT_EQ(f.picker.displayText(), TCustomTSCalendarPicker::EmptyMaskText);
    // Deleting the text puts the dataset into edit state at once, but the field is checked for
    // null only after the focus has left.
    EXPECT_EQ(f.ds.State(), platform::dsEdit);
    f.other.setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.value().isNull());
    EXPECT_TRUE(f.picker.text().isEmpty());
    f.picker.setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.picker.displayText(), TCustomTSCalendarPicker::EmptyMaskText);
}

// A date typed through an input method arrives as committed text without key presses, in
// ASCII or full-width digits; leaving the picker writes it like a typed one.
TEST(CalendarPicker, DatesCommittedByAnInputMethodAreWritten)
{
    DateFixture f;
    f.other.setFocusPolicy(Qt::StrongFocus);
    f.picker.move(0, 40);
    f.form.show();
    // The third case has full-width dashes as well as digits, so the separators need converting
    // too, not just the numbers.
    const struct
    {
        QString committed;
        QDate expected;
    } cases[] = {
        { QStringLiteral("20240601"), QDate(2024, 6, 1) },
        { QStringLiteral("２０２４０７０２"), QDate(2024, 7, 2) },
        { QStringLiteral("２０２４－０８－０３"), QDate(2024, 8, 3) },
    };
    for (const auto &c : cases) {
        f.picker.setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.picker.hasFocus());
        f.picker.selectAll();
        QInputMethodEvent event;
        event.setCommitString(c.committed);
        // sendEvent() delivers the event before it returns, so an event on the stack is fine. No
        // key event is involved, which means code that watches only key presses would miss this
        // change.
        QCoreApplication::sendEvent(&f.picker, &event);
        f.other.setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(f.value().toDate(), c.expected) << c.committed.toStdString();
        EXPECT_EQ(f.picker.text(), c.expected.toString(QStringLiteral("yyyy-M-d")));
    }
}

TEST(CalendarPicker, ClickingADayWritesItAndCloses)
{
    DateFixture f;
    f.picker.show();
    f.picker.ButtonMouseDown(Qt::LeftButton, {}, 0, 0);
    ASSERT_TRUE(f.picker.calendar()->isVisible());
    EXPECT_EQ(f.picker.calendar()->selectedDate(), QDate(2024, 5, 5));
    // A chosen day is written immediately and needs no change of focus, unlike a typed one.
    f.picker.CalendarClick(QDate(2024, 6, 1));
    EXPECT_FALSE(f.picker.calendar()->isVisible());
    EXPECT_EQ(f.value().toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(f.picker.text(), QStringLiteral("2024-6-1"));
}

TEST(LookupLabel, ShowsTheLookedUpNameAndNothingWhenTheListIsClosed)
{
    Catalogue c;
    TTSDBLookupLabel label;
    label.SetLookupDataSource(&c.goodsSource);
    label.SetDisplayField(QStringLiteral("NAME"));
    label.SetDataSource(&c.saleSource);
    label.SetDataField(QStringLiteral("COMMODITYID"));
    // No lookup field was set, so it reads as the name of the data field.
    EXPECT_EQ(label.LookupField(), QStringLiteral("COMMODITYID"));
    EXPECT_EQ(label.text(), QStringLiteral("天然矿泉水550ml"));
    c.sale.Edit();
    c.sale.FieldByName(QStringLiteral("COMMODITYID"))->setAsInteger(7);
    EXPECT_EQ(label.text(), QStringLiteral("X光片"));
    // The hook receives the looked-up text by reference and may alter it. DataChange() is then
    // called to build the text again with the hook in place.
    label.OnGetText = [](QObject *, QString &text) { text += QStringLiteral("*"); };
    label.DataChange();
    EXPECT_EQ(label.text(), QStringLiteral("X光片*"));
    c.goods.Close();
    label.DataChange();
    // The hook that appends "*" is still set, so an empty text also shows that nothing is added
    // once the lookup dataset is closed.
    EXPECT_TRUE(label.text().isEmpty());
}

TEST(LookupLabel, LetsGoOfALookupSourceThatIsDestroyed)
{
    Catalogue c;
    // Held by pointer so that the source can be destroyed in the middle of the test while the
    // label and the goods dataset live on.
    auto names = std::make_unique<platform::DataSource>(&c.goods);
    TTSDBLookupLabel label;
    label.SetLookupDataSource(names.get());
    label.SetDisplayField(QStringLiteral("NAME"));
    label.SetDataSource(&c.saleSource);
    label.SetDataField(QStringLiteral("COMMODITYID"));
    ASSERT_EQ(label.text(), QStringLiteral("天然矿泉水550ml"));

    // The label must notice the destruction by itself: its pointer becomes null and its text
    // empties with no call to DataChange().
    names.reset();
    EXPECT_EQ(label.LookupDataSource(), nullptr);
    EXPECT_TRUE(label.text().isEmpty());
    // The next record change must not reach the destroyed source (the sanitizer build
    // reports a use after free if it does).
    c.sale.Edit();
    c.sale.FieldByName(QStringLiteral("COMMODITYID"))->setAsInteger(7);
    c.sale.Post();
    EXPECT_TRUE(label.text().isEmpty());

    // A new source takes its place as before.
    label.SetLookupDataSource(&c.goodsSource);
    // The label shows the name for code 7, set while it had no lookup source, so its link to the
    // sale record survived.
    EXPECT_EQ(label.text(), QStringLiteral("X光片"));
}

} // namespace
