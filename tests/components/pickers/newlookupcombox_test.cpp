/*
 * Exercises a combo that lists names and codes from one in-memory dataset and stores the chosen
 * one in a field of another. ListFixture joins a three-row units list to a one-row goods table
 * through a data source. A test loads the entries with AddListsString(), moves the index, and
 * calls Change() to act on it as a user's choice would. Tests that read the goods field post the
 * record first. Index arithmetic runs through all of them: unless leading entries are turned off,
 * the first unit sits at index 2.
 */
#include "components/widgets/pickers/newlookupcombox.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/ui/dialoganswerer.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

struct ListFixture
{
    // Declaration order matters: members are destroyed in reverse, so the combo goes before the
    // source and datasets it was given pointers to.
    platform::MemDataSet units;
    platform::MemDataSet goods;
    platform::DataSource goodsSource { &goods };
    TTSDBNewLookupCombox combo;

    explicit ListFixture(platform::TFieldType codeType = platform::ftInteger)
    {
        units.addField(QStringLiteral("UNITID"), codeType, 10);
        units.addField(QStringLiteral("UNITNAME"), platform::ftString, 10);
        units.CreateDataSet();
        // The text variant keeps a leading zero ("07", "09") that a conversion to a number would
        // lose, so the two kinds of code can be told apart.
        units.AppendRecord({ codeType == platform::ftInteger ? QVariant(7) : QVariant(QStringLiteral("07")), QStringLiteral("盒") });
        units.AppendRecord({ codeType == platform::ftInteger ? QVariant(9) : QVariant(QStringLiteral("09")), QStringLiteral("瓶") });
        units.AppendRecord({ codeType == platform::ftInteger ? QVariant(12) : QVariant(QStringLiteral("12")), QStringLiteral("袋") });
        goods.addField(QStringLiteral("UNIT"), codeType == platform::ftInteger ? platform::ftInteger : platform::ftString, 10);
        goods.CreateDataSet();
        // The bound field starts as null, so a freshly loaded combo has no code to select.
        goods.AppendRecord({ QVariant() });
        combo.AddNewName = QStringLiteral("新增单位");
        combo.ListDataSet = &units;
        combo.ListNameField = QStringLiteral("UNITNAME");
        combo.ListDataField = QStringLiteral("UNITID");
        combo.SetDataSource(&goodsSource);
        combo.SetDataField(QStringLiteral("UNIT"));
    }
    QVariant unit() const { return goods.FieldByName(QStringLiteral("UNIT"))->Value(); }
};

TEST(NewLookupCombox, IntegerCodesSelectByCodeAfterTheLeadingEntries)
{
    ListFixture f;
    ASSERT_TRUE(f.combo.AddListsString());
    EXPECT_TRUE(f.combo.integerCodes());
    // Three units plus two leading entries make five, so code 9 in the second row lands at index 2
    // + 1 = 3.
    EXPECT_EQ(f.combo.count(), 5);
    EXPECT_EQ(f.combo.currentIndex(), -1); // a null field shows no choice
    f.combo.SetIntItemData(9);
    EXPECT_EQ(f.combo.currentIndex(), 3);
    EXPECT_EQ(f.combo.GetIntItemData(), 9);
    // Indexes 0 and 1 are the leading entries. They carry no code, so both report NoIntCode.
    f.combo.setCurrentIndex(0);
    EXPECT_EQ(f.combo.GetIntItemData(), TTSDBNewLookupCombox::NoIntCode);
    f.combo.setCurrentIndex(1);
    EXPECT_EQ(f.combo.GetIntItemData(), TTSDBNewLookupCombox::NoIntCode);
    // Code 8 is not in the list. Setting it drops the selection instead of leaving the previous
    // entry shown.
    f.combo.SetIntItemData(8);
    EXPECT_EQ(f.combo.currentIndex(), -1);
}

TEST(NewLookupCombox, CodeArraysHoldTheRowsActuallyRead)
{
    ListFixture f;
    // The filter leaves 9 and 12. Code 12 becomes the second row read and moves from index 4 to
    // index 3.
    f.units.setFilter(QStringLiteral("UNITID > 7"));
    f.units.setFiltered(true);
    ASSERT_TRUE(f.combo.AddListsString());
    EXPECT_EQ(f.combo.codeCount(), 2);
    f.combo.SetIntItemData(12);
    EXPECT_EQ(f.combo.currentIndex(), 3);
}

TEST(NewLookupCombox, TextCodesStayTextCodes)
{
    ListFixture f(platform::ftString);
    ASSERT_TRUE(f.combo.AddListsString());
    EXPECT_FALSE(f.combo.integerCodes());
    f.combo.SetStrItemData(QStringLiteral("09"));
    EXPECT_EQ(f.combo.currentIndex(), 3);
    EXPECT_EQ(f.combo.GetStrItemData(), QStringLiteral("09"));
    // "09" looks numeric, but the integer getter does not convert a text code.
    EXPECT_EQ(f.combo.GetIntItemData(), TTSDBNewLookupCombox::NoIntCode);
}

TEST(NewLookupCombox, FindEntryWithoutCaptionRaisesNothingAndKeepsTheSelection)
{
    ListFixture f;
    f.combo.AddListsString();
    // Code 12 sits at index 4. This is the choice both passes through the find entry have to come
    // back to.
    f.combo.SetIntItemData(12);
    f.combo.Change();
    int finds = 0;
    f.combo.OnFindItem = [&](QObject *) { ++finds; };
    f.combo.setCurrentIndex(1);
    f.combo.Change();
    EXPECT_EQ(finds, 0);
    EXPECT_EQ(f.combo.currentIndex(), 4);
    // With a caption the same entry raises the event once, yet the selection still returns to
    // index 4: the find entry never stays chosen.
    f.combo.FindName = QStringLiteral("查找");
    f.combo.setCurrentIndex(1);
    f.combo.Change();
    EXPECT_EQ(finds, 1);
    EXPECT_EQ(f.combo.currentIndex(), 4);
}

TEST(NewLookupCombox, AddNewReloadsAndSelectsTheNewCode)
{
    ListFixture f;
    f.combo.AddListsString();
    // The handler appends the row itself, then passes its code back through intVal and sets
    // success. The combo reloads and selects by that code: the fourth unit gets index 2 + 3 = 5
    // and the count grows from 5 to 6.
    f.combo.OnAddNew = [&](QObject *, qint64 &intVal, QString &, bool &success) {
        f.units.AppendRecord({ 15, QStringLiteral("箱") });
        intVal = 15;
        success = true;
    };
    f.combo.setCurrentIndex(0);
    f.combo.Change();
    EXPECT_EQ(f.combo.count(), 6);
    EXPECT_EQ(f.combo.GetIntItemData(), 15);
    EXPECT_EQ(f.combo.currentText(), QStringLiteral("箱"));
    EXPECT_TRUE(f.combo.lastIndex() == 5);
}

TEST(NewLookupCombox, ChoosingWritesTheCodeAndDeleteEmptiesIt)
{
    ListFixture f;
    f.combo.AddListsString();
    // Index 2 is the first row after the leading entries, so the code written is 7.
    f.combo.setCurrentIndex(2);
    f.combo.Change();
    f.goods.Post();
    EXPECT_EQ(f.unit().toInt(), 7);
    // Delete clears the choice and the field together, and the field becomes null rather than 0.
    QTest::keyClick(&f.combo, Qt::Key_Delete);
    EXPECT_EQ(f.combo.currentIndex(), -1);
    f.goods.Post();
    EXPECT_TRUE(f.unit().isNull());
}

// Codes of a bigint column, beyond 32 bits and beyond a double's exact range, load, select
// and reach the bound field exactly.
TEST(NewLookupCombox, SixtyFourBitCodesLoadSelectAndAreWrittenExactly)
{
    // The second code is 2^53 + 1, which a double would round to 9007199254740992. The third is
    // -(2^32 + 1), which cut to 32 bits would turn into -1.
    const qint64 codes[] = { 5000000000LL, 9007199254740993LL, -4294967297LL };
    platform::MemDataSet units;
    units.addField(QStringLiteral("UNITID"), platform::ftLargeint);
    units.addField(QStringLiteral("UNITNAME"), platform::ftString, 10);
    units.CreateDataSet();
    units.AppendRecord({ codes[0], QStringLiteral("盒") });
    units.AppendRecord({ codes[1], QStringLiteral("瓶") });
    units.AppendRecord({ codes[2], QStringLiteral("袋") });
    platform::MemDataSet goods;
    goods.addField(QStringLiteral("UNIT"), platform::ftLargeint);
    goods.CreateDataSet();
    goods.AppendRecord({ codes[1] });
    platform::DataSource goodsSource { &goods };
    TTSDBNewLookupCombox combo;
    combo.ListDataSet = &units;
    combo.ListNameField = QStringLiteral("UNITNAME");
    combo.ListDataField = QStringLiteral("UNITID");
    combo.SetDataSource(&goodsSource);
    combo.SetDataField(QStringLiteral("UNIT"));
    // Loading also selects the entry of the code already in the bound record, here codes[1],
    // without a call to SetIntItemData().
    ASSERT_TRUE(combo.AddListsString());
    EXPECT_TRUE(combo.integerCodes());
    EXPECT_EQ(combo.currentText(), QStringLiteral("瓶")) << "the bound code selects its entry";
    for (int i = 0; i < 3; ++i) {
        combo.SetIntItemData(codes[i]);
        // Neither AddNewName nor FindName is set here, yet the codes still begin at index 2.
        EXPECT_EQ(combo.currentIndex(), i + 2) << codes[i];
        EXPECT_EQ(combo.GetIntItemData(), codes[i]);
    }
    combo.setCurrentIndex(4);
    combo.Change();
    goods.Post();
    EXPECT_EQ(goods.FieldByName(QStringLiteral("UNIT"))->AsLargeInt(), codes[2]);
}

TEST(NewLookupCombox, ListModeStoresTheShownName)
{
    ListFixture f(platform::ftString);
    // In this mode the field receives the shown name instead of the code, which is why the fixture
    // is built with a text field.
    f.combo.IsSaveList = true;
    // Turning this off removes both leading entries, so the count is 3 and index 1 is the second
    // unit.
    f.combo.IsWithAddNew = false;
    f.combo.AddListsString();
    EXPECT_EQ(f.combo.count(), 3);
    f.combo.setCurrentIndex(1);
    f.combo.Change();
    f.goods.Post();
    EXPECT_EQ(f.unit().toString(), QStringLiteral("瓶"));
}

TEST(NewLookupCombox, MissingSettingsAreReportedAndLeaveTheListEmpty)
{
    ListFixture f;
    platform::ScriptedAnswerer answerer;
    // Each failed load reports through a dialog. The answerer confirms it, so the test does not
    // wait for a user, and keeps its text and caption for the checks below.
    answerer.setAutoConfirm(true);
    platform::DialogAnswererGuard guard(&answerer);
    // An unknown field name and an empty setting are separate failures with separate messages. The
    // order of the two calls fixes the order in which they are compared.
    f.combo.ListDataField = QStringLiteral("NOSUCH");
    EXPECT_FALSE(f.combo.AddListsString());
    f.combo.ListDataField.clear();
    EXPECT_FALSE(f.combo.AddListsString());
    ASSERT_EQ(answerer.calls().size(), 2);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("List Field or list Data Field not valid!"));
    EXPECT_EQ(answerer.calls()[1].text, QStringLiteral("Required paramator not valid!"));
    EXPECT_EQ(answerer.calls()[1].caption, TTSDBNewLookupCombox::MessageCaption);
    // After a failed load not even the leading entries are present.
    EXPECT_EQ(f.combo.count(), 0);
}

} // namespace
