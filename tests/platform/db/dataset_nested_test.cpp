// Nested-dataset fields: a bill whose lines are rows of the bill's own record.
#include "platform/db/datasetfield.h"
#include "platform/db/engineerror.h"
#include "platform/db/memdataset.h"
#include "platform/exception.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds one nested row. The values go by position, so their order must match the Item, Qty and
// Price fields added in Bills.
QVariantList line(const char *item, int qty, double price)
{
    return { QString::fromUtf8(item), qty, price };
}

// Bills 1..3: two lines, one line, none.
struct Bills
{
    // The nested fields are defined before CreateDataSet because opening the bills opens the lines
    // too, and an open dataset takes no more fields. A bill's lines are passed as a list of rows,
    // each itself a list of values; a null stands for no lines.
    Bills()
    {
        bills.addField(QStringLiteral("No"), ftInteger);
        linesField = bills.addDataSetField(QStringLiteral("Lines"));
        lines = linesField->NestedDataSet();
        lines->addField(QStringLiteral("Item"), ftString, 10);
        lines->addField(QStringLiteral("Qty"), ftInteger);
        lines->addField(QStringLiteral("Price"), ftCurrency);
        bills.CreateDataSet();
        bills.AppendRecord({ 1, QVariantList { line("Tea", 2, 3.5), line("Milk", 1, 2.8) } });
        bills.AppendRecord({ 2, QVariantList { line("Rice", 5, 4.2) } });
        bills.AppendRecord({ 3, QVariant() });
        // Appending leaves the last bill current, so the fixture goes back to bill 1, where the
        // tests start.
        bills.First();
    }
    // "Item×Qty" of every nested row of the parent's current record.
    QStringList items()
    {
        QStringList out;
        // This moves the lines' cursor and leaves it at the end; the bill's own position does not
        // change. A null quantity adds no digits, so such a row reads "Saltx".
        for (lines->First(); !lines->Eof(); lines->Next())
            out << lines->FieldByName(QStringLiteral("Item"))->AsString() + QLatin1Char('x')
                    + lines->FieldByName(QStringLiteral("Qty"))->AsString();
        return out;
    }
    // Reads the lines from the bill's own record, where items() reads them through the nested
    // dataset. Tests use both to see that the two sides agree.
    QVariant stored() const { return bills.FieldByName(QStringLiteral("Lines"))->AsVariant(); }

    MemDataSet bills;
    // Both pointers refer to objects obtained from bills and are not deleted here, so they must
    // not be used after it is gone.
    DataSetField *linesField = nullptr;
    NestedDataSet *lines = nullptr;
};

const QStringList twoLines { QStringLiteral("Teax2"), QStringLiteral("Milkx1") };

TEST(NestedDataSet, ShowsTheRowsOfTheParentsCurrentRecord)
{
    Bills b;
    EXPECT_TRUE(b.lines->Active());
    EXPECT_EQ(b.items(), twoLines);
    b.bills.Next();
    EXPECT_EQ(b.items(), QStringList { QStringLiteral("Ricex5") });
    b.bills.Next();
    // Bill 3 was stored with a null instead of a list, and the nested dataset shows that as no
    // rows while staying usable.
    EXPECT_EQ(b.lines->RecordCount(), 0);
    // Walking the bills with the controls quiet still shows each bill's own lines.
    b.bills.DisableControls();
    b.bills.First();
    EXPECT_EQ(b.items(), twoLines);
    // Record numbers start at 1, so this is the bill with the single Rice line.
    b.bills.setRecNo(2);
    EXPECT_EQ(b.lines->RecordCount(), 1);
    b.bills.EnableControls();
    EXPECT_EQ(b.linesField->DisplayText(), QStringLiteral("(DataSet)"));
}

TEST(NestedDataSet, PostedAndDeletedRowsGoIntoTheParentRecord)
{
    const struct
    {
        const char *name;
        std::function<void(NestedDataSet &)> change;
        QStringList expected;
    } cases[] = {
        { "append",
            [](NestedDataSet &n) {
                n.AppendRecord({ QStringLiteral("Egg"), 12, 0.6 });
            },
            { QStringLiteral("Teax2"), QStringLiteral("Milkx1"), QStringLiteral("Eggx12") } },
        { "edit",
            [](NestedDataSet &n) {
                n.setRecNo(2);
                n.Edit();
                n.FieldByName(QStringLiteral("Qty"))->setAsInteger(4);
                n.Post();
            },
            { QStringLiteral("Teax2"), QStringLiteral("Milkx4") } },
        { "delete",
            [](NestedDataSet &n) {
                n.First();
                n.Delete();
            },
            { QStringLiteral("Milkx1") } },
    };
    for (const auto &c : cases) {
        Bills b;
        // No case calls Edit on the bill: posting or deleting a line puts the bill into edit mode
        // by itself. The change then sits in the bill's pending record until the bill is posted.
        c.change(*b.lines);
        // The bill is being edited and holds the new lines.
        EXPECT_EQ(b.bills.State(), dsEdit) << c.name;
        EXPECT_EQ(b.stored().toList().size(), c.expected.size()) << c.name;
        b.bills.Post();
        // Moving away and back makes the nested dataset load the lines again from the posted bill,
        // so the check does not rest on rows left over from the change.
        b.bills.Last();
        b.bills.First();
        EXPECT_EQ(b.items(), c.expected) << c.name;
    }
}

TEST(NestedDataSet, TheParentsCancelTakesTheRowsBack)
{
    Bills b;
    b.lines->AppendRecord({ QStringLiteral("Egg"), 12, 0.6 });
    EXPECT_EQ(b.lines->RecordCount(), 3);
    // The appended line was posted only into the bill's pending record, so cancelling the bill
    // drops it, and the nested view must fall back from three rows to two.
    b.bills.Cancel();
    EXPECT_EQ(b.items(), twoLines);
    EXPECT_EQ(b.stored().toList().size(), 2);
}

TEST(NestedDataSet, ARowBeingEditedIsPostedBeforeTheParentMoves)
{
    Bills b;
    b.lines->Edit();
    b.lines->FieldByName(QStringLiteral("Qty"))->setAsInteger(9);
    // Neither dataset is posted by hand. The move first posts the open line into bill 1, then
    // posts bill 1, and only then goes to bill 2; in another order the 9 would be lost or land in
    // the wrong bill.
    b.bills.Next();
    EXPECT_EQ(b.bills.State(), dsBrowse);
    EXPECT_EQ(b.items(), QStringList { QStringLiteral("Ricex5") });
    b.bills.First();
    EXPECT_EQ(b.items(), (QStringList { QStringLiteral("Teax9"), QStringLiteral("Milkx1") }));
}

TEST(NestedDataSet, AParentThatCannotTakeTheRowsRefusesThePostAndKeepsThem)
{
    const struct
    {
        const char *name;
        std::function<void(Bills &)> lock;
    } cases[] = {
        { "read-only bills", [](Bills &b) { b.bills.setReadOnly(true); } },
        { "read-only field", [](Bills &b) { b.linesField->setReadOnly(true); } },
    };
    for (const auto &c : cases) {
        Bills b;
        c.lock(b);
        // Editing the line is still allowed, because the bill is touched only when the line is
        // posted. The refusal therefore comes from Post, which leaves the line in edit mode with
        // its typed value until Cancel.
        b.lines->Edit();
        b.lines->FieldByName(QStringLiteral("Qty"))->setAsInteger(7);
        EXPECT_THROW(b.lines->Post(), EDatabaseError) << c.name;
        EXPECT_EQ(b.lines->State(), dsEdit) << c.name;
        b.lines->Cancel();
        EXPECT_EQ(b.items(), twoLines) << c.name;
        // The refused post must not leave the bill half open: it stays in browse mode and its
        // stored lines are unchanged.
        EXPECT_EQ(b.bills.State(), dsBrowse) << c.name;
        EXPECT_EQ(b.stored().toList().size(), 2) << c.name;
    }
}

// The bill's lines can change under a line being edited (here by the bill's own AfterEdit,
// as another writer would): a line that is no longer there as it was read is not
// written, and the bill keeps the other writer's lines.
TEST(NestedDataSet, ALineChangedMeanwhileIsRefusedAndTheOthersChangeKept)
{
    const struct
    {
        const char *name;
        QVariantList meanwhile; // the bill's lines when the nested change reaches it
        bool deleteMilk;        // else Milk's quantity becomes 4
        QVariantList expected;  // empty: refused as changed by another user
    } cases[] = {
        { "edit, the line removed", { line("Tea", 2, 3.5) }, false, {} },
        { "edit, the line changed", { line("Tea", 2, 3.5), line("Milk", 3, 2.8) }, false, {} },
        { "delete, the line removed", { line("Tea", 2, 3.5) }, true, {} },
        { "delete, the line changed", { line("Tea", 2, 3.5), line("Milk", 3, 2.8) }, true, {} },
        { "edit, another line changed", { line("Tea", 5, 3.5), line("Milk", 1, 2.8) }, false,
            { line("Tea", 5, 3.5), line("Milk", 4, 2.8) } },
        { "delete, another line changed", { line("Tea", 5, 3.5), line("Milk", 1, 2.8) }, true,
            { line("Tea", 5, 3.5) } },
    };
    for (const auto &c : cases) {
        Bills b;
        // Milk becomes the current line before the handler is installed, so the nested dataset has
        // read it as quantity 1 at 2.8. That is the version the later change is compared with.
        b.lines->setRecNo(2);
        const QVariantList meanwhile = c.meanwhile;
        // AfterEdit fires when the nested post or delete puts the bill into edit mode, which is
        // after the line was read and before it is written back. Swapping the lines at that moment
        // creates the conflict.
        b.bills.AfterEdit = [&b, meanwhile](DataSet &) { b.linesField->setAsVariant(meanwhile); };
        const auto change = [&] {
            if (c.deleteMilk) {
                b.lines->Delete();
                return;
            }
            b.lines->Edit();
            b.lines->FieldByName(QStringLiteral("Qty"))->setAsInteger(4);
            b.lines->Post();
        };
        // An empty expected list marks a refusal, so this table cannot describe a change that
        // rightly leaves a bill without lines.
        if (c.expected.isEmpty()) {
            try {
                change();
                ADD_FAILURE() << c.name << ": accepted";
            } catch (const EDBEngineError &e) {
                // A line that is gone and a line whose values differ give the same error code, so
                // a caller cannot tell the two apart by it.
                EXPECT_EQ(e.errorCode(), DBIERR_KEYDELETED) << c.name;
            }
            EXPECT_EQ(b.stored().toList(), c.meanwhile) << c.name;
            continue;
        }
        change();
        // Only the edited line has to be unchanged. With Tea altered from 2 to 5 meanwhile, Milk
        // still matches what was read, so it becomes 4 and Tea keeps its 5.
        EXPECT_EQ(b.stored().toList(), c.expected) << c.name;
    }
}

TEST(NestedDataSet, AValueIsCheckedAgainstTheNestedFields)
{
    Bills b;
    // The field is assigned directly here, not through the nested dataset, so the bill has to be
    // put into edit mode first.
    b.bills.Edit();
    Field *field = b.linesField;
    const QVariant before = b.stored();
    const QVariant bad[] = {
        QStringLiteral("Tea"), // not rows
        QVariantList { QStringLiteral("Tea") }, // a row that is not a list
        QVariantList { QVariantList { QStringLiteral("Tea"), 1, 2.0, 4 } }, // more values than fields
        QVariantList { QVariantList { QStringLiteral("Tea"), QStringLiteral("many") } }, // a bad quantity
    };
    // A value is taken whole or not at all: in the last case "Tea" fits its field, but the bad
    // quantity beside it means nothing is stored.
    for (const QVariant &v : bad) {
        EXPECT_THROW(field->setAsVariant(v), EConvertError);
        EXPECT_EQ(b.stored(), before);
    }
    // Values take their fields' types; a short row ends in nulls.
    field->setAsVariant(QVariantList { QVariantList { QStringLiteral("Tea"), QStringLiteral("3"), 1.23456 },
        QVariantList { QStringLiteral("Salt") } });
    const QVariantList rows = b.stored().toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0).toList(), (QVariantList { QStringLiteral("Tea"), 3, 1.2346 }));
    // A double 3.0 would also pass the comparison above; the type id proves that the text "3"
    // became an int.
    EXPECT_EQ(rows.at(0).toList().at(1).typeId(), QMetaType::Int);
    EXPECT_EQ(rows.at(1).toList(), (QVariantList { QStringLiteral("Salt"), QVariant(), QVariant() }));
    EXPECT_EQ(b.items(), (QStringList { QStringLiteral("Teax3"), QStringLiteral("Saltx") }));
    // No rows is null.
    field->setAsVariant(QVariantList {});
    // An empty list reads back as null, so a bill has one form for having no lines, the same one
    // bill 3 is created with.
    EXPECT_TRUE(field->IsNull());
    EXPECT_EQ(b.lines->RecordCount(), 0);
}

TEST(NestedDataSet, OpensAndClosesWithItsParent)
{
    MemDataSet bills;
    DataSetField *field = bills.addDataSetField(QStringLiteral("Lines"));
    NestedDataSet *lines = field->NestedDataSet();
    lines->addField(QStringLiteral("Item"), ftString, 10);
    // The lines exist only inside a bill's record, so they cannot be opened on their own while the
    // bills are closed.
    EXPECT_THROW(lines->Open(), EDatabaseError);
    EXPECT_THROW(bills.addField(QStringLiteral("Sub"), ftDataSet, 0, fkCalculated), EDatabaseError);
    bills.CreateDataSet();
    EXPECT_TRUE(lines->Active());
    bills.Close();
    EXPECT_FALSE(lines->Active());
    // Closing the bills closes the lines but keeps their field definitions, so opening the bills
    // again is enough to bring both back.
    EXPECT_EQ(lines->FieldCount(), 1);
    // Changes recorded for later would never reach the bill.
    EXPECT_THROW(lines->setCachedUpdates(true), EDatabaseError);
    EXPECT_FALSE(lines->CachedUpdates());
    bills.Open();
    EXPECT_TRUE(lines->Active());
}

} // namespace
