/*
 * Checks what happens to a row between the start of an edit and its write-back, and what is left
 * when a step on the way throws. A change starts with Edit, Insert or Append, goes through the
 * field setters, and reaches the insert or update hook on Post; Delete has a hook of its own.
 * WritingDataSet overrides these hooks to note each call or, if a flag is set, to throw. With
 * cached updates the hooks are not called, and the changes wait as PendingUpdate entries that can
 * be committed, cancelled or reverted by row. The final test covers filling a read-only dataset.
 */
#include "platform/db/memdataset.h"
#include "tests/platform/db/dbtest_memory.h"

#include <gtest/gtest.h>

using namespace platform;
using dbtest::codes;
using dbtest::openItems;

namespace {

// A dataset whose write-back can be made to fail, recording what reached it.
class WritingDataSet : public MemDataSet
{
public:
    QStringList calls;
    // Each hook tests its flag before it writes to calls, so calls lists only the writes that went
    // through.
    bool failInsert = false, failUpdate = false, failDelete = false;

protected:
    // The record is passed by non-const reference: what the hook stores in it, such as a key
    // generated by a database, becomes part of the posted row.
    void doInsertRecord(Record &rec) override
    {
        if (failInsert)
            throw Exception("insert refused");
        rec.values[FieldByName("Qty")->Index()] = 99; // a value the engine made
        calls << "insert " + rec.value(0).toString();
    }
    // Gets the row as it was before the edit and as it is to become. Index 1 is the Name column in
    // the rows of EditTest.
    void doUpdateRecord(const Record &oldValues, const Record &newValues) override
    {
        if (failUpdate)
            throw Exception("update refused");
        calls << "update " + oldValues.value(1).toString() + "->" + newValues.value(1).toString();
    }
    void doDeleteRecord(const Record &oldValues) override
    {
        if (failDelete)
            throw Exception("delete refused");
        calls << "delete " + oldValues.value(0).toString();
    }
};

class EditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openItems(ds, { { "A1", "Apple", 3, 1.5 }, { "B2", "Banana", 1, 0.25 }, { "C3", "Cherry", 7, 12 } });
        // Loading passes through the insert hook as well. That fills calls, which is emptied here,
        // and leaves Qty at 99 in all three rows, whatever the list above says.
        ds.calls.clear();
    }
    // The returned field belongs to the dataset and shows whichever row is current when it is
    // read.
    Field *f(const char *name) { return ds.FieldByName(name); }
    WritingDataSet ds;
};

TEST_F(EditTest, HooksReceiveOldAndNewValues)
{
    ds.Locate("Code", "B2");
    ds.Edit();
    f("Name")->setAsString("Blueberry");
    ds.Post();
    ds.Append();
    f("Code")->setAsString("D4");
    ds.Post();
    EXPECT_EQ(f("Qty")->AsInteger(), 99) << "value filled in by the insert hook is kept";
    ds.Locate("Code", "A1");
    ds.Delete();
    // The entries stand in the order of the actions, and the update entry carries the name from
    // before the edit as well as the new one.
    EXPECT_EQ(ds.calls, QStringList({ "update Banana->Blueberry", "insert D4", "delete A1" }));
    EXPECT_EQ(codes(ds), QStringList({ "B2", "C3", "D4" }));
}

TEST_F(EditTest, FailedWriteBackLeavesEverythingAsItWas)
{
    ds.failUpdate = true;
    ds.Locate("Code", "B2");
    ds.Edit();
    f("Name")->setAsString("Blueberry");
    f("Price")->setAsFloat(4.5);
    EXPECT_THROW(ds.Post(), Exception);
    // A failed Post stays in edit mode with both typed values intact, so the user can correct them
    // and post again, or cancel.
    EXPECT_EQ(ds.State(), dsEdit);
    EXPECT_EQ(f("Name")->AsString(), "Blueberry");
    EXPECT_DOUBLE_EQ(f("Price")->AsFloat(), 4.5);
    ds.Cancel();
    EXPECT_EQ(f("Name")->AsString(), "Banana");

    ds.failInsert = true;
    ds.Append();
    f("Code")->setAsString("Z9");
    EXPECT_THROW(ds.Post(), Exception);
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(f("Code")->AsString(), "Z9");
    ds.Cancel();
    // The row from Append was never stored, so Cancel takes it away and the count is three again.
    EXPECT_EQ(ds.RecordCount(), 3);

    ds.failDelete = true;
    ds.Locate("Code", "C3");
    // The hook throws before the row is removed, so C3 stays in place and remains the current row.
    EXPECT_THROW(ds.Delete(), Exception);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(f("Code")->AsString(), "C3");
    EXPECT_TRUE(ds.calls.isEmpty());
}

TEST_F(EditTest, RequiredFieldStopsPost)
{
    ds.Insert();
    // Only Name is filled in. Code is the required field left empty, and the error message has to
    // name it.
    f("Name")->setAsString("Nameless");
    try {
        ds.Post();
        FAIL() << "posted without a code";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains("Code"));
    }
    EXPECT_EQ(ds.State(), dsInsert);
    EXPECT_EQ(f("Name")->AsString(), "Nameless");
    // The check comes ahead of the write-back, so the insert hook never sees the incomplete row.
    EXPECT_TRUE(ds.calls.isEmpty());
}

TEST_F(EditTest, InsertGoesBeforeTheCurrentRowAndCancelRemovesIt)
{
    ds.Locate("Code", "B2");
    ds.Insert();
    // The new row takes over position 2 from B2, which Cancel makes current again.
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.RecordCount(), 3) << "an unposted row is not counted";
    ds.Cancel();
    EXPECT_EQ(f("Code")->AsString(), "B2");
    ds.Insert();
    f("Code")->setAsString("X0");
    ds.Post();
    EXPECT_EQ(codes(ds), QStringList({ "A1", "X0", "B2", "C3" }));
}

TEST_F(EditTest, EventOrder)
{
    QStringList log;
    // Builds a handler that logs the given name. The name is captured by value as a pointer, which
    // is fine for string literals, since they live as long as the program.
    auto note = [&log](const char *name) { return [&log, name](DataSet &) { log << name; }; };
    ds.BeforeInsert = note("BeforeInsert");
    ds.AfterInsert = note("AfterInsert");
    ds.OnNewRecord = note("OnNewRecord");
    ds.BeforePost = note("BeforePost");
    ds.AfterPost = note("AfterPost");
    ds.BeforeEdit = note("BeforeEdit");
    ds.AfterEdit = note("AfterEdit");
    ds.BeforeScroll = note("BeforeScroll");
    ds.AfterScroll = note("AfterScroll");
    ds.BeforeDelete = note("BeforeDelete");
    ds.AfterDelete = note("AfterDelete");

    // The steps run in sequence on one dataset, and each list must match in full. Append and
    // Delete also raise the scroll events because another row becomes current, while Edit and a
    // plain Post stay on their row and raise none.
    const struct
    {
        std::function<void()> action;
        QStringList expected;
    } steps[] = {
        { [&] { ds.Append(); },
            { "BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll" } },
        { [&] {
             // Code is required, so without it the Post would throw instead of reaching AfterPost.
             f("Code")->setAsString("D4");
             ds.Post();
         },
            { "BeforePost", "AfterPost" } },
        { [&] { ds.Edit(); }, { "BeforeEdit", "AfterEdit" } },
        // Moving with unposted changes posts them first.
        { [&] {
             f("Name")->setAsString("Date");
             ds.First();
         },
            { "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll" } },
        { [&] { ds.Delete(); }, { "BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll" } },
    };
    for (const auto &step : steps) {
        log.clear();
        step.action();
        EXPECT_EQ(log, step.expected);
    }
}

TEST_F(EditTest, ThrowingBeforeHooksAbortTheOperation)
{
    // A Before handler runs ahead of the action, so throwing from it works as a veto: the edit
    // stays open and no row is deleted.
    ds.BeforePost = [](DataSet &) { throw EDatabaseError("not now"); };
    ds.BeforeDelete = [](DataSet &) { throw EDatabaseError("not now"); };
    ds.Edit();
    f("Name")->setAsString("Changed");
    EXPECT_THROW(ds.Post(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsEdit);
    // Leaves edit mode, so that the delete below starts from browse state and the unposted name is
    // dropped.
    ds.Cancel();
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(f("Name")->AsString(), "Apple");
}

TEST_F(EditTest, NewRecordDefaultsAndAFailingHandlerLeavesNoRow)
{
    // Runs while the new row is being made, so values set here are already there when Append
    // returns.
    ds.OnNewRecord = [](DataSet &d) { d.FieldByName("Qty")->setAsInteger(1); };
    ds.Append();
    EXPECT_EQ(f("Qty")->AsInteger(), 1);
    EXPECT_FALSE(ds.Modified()) << "defaults are not the user's changes";
    ds.Cancel();

    ds.OnNewRecord = [](DataSet &) { throw EDatabaseError("no"); };
    // When the handler throws, the half-made row has to go too, and the dataset returns to browse
    // state without needing a Cancel.
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(codes(ds), QStringList({ "A1", "B2", "C3" }));
}

TEST_F(EditTest, ValidateRejectsAValueAndKeepsTheOldOne)
{
    // The handler reads the new value through the field itself, so when it throws, the field must
    // go back to its former value: 5, not -1.
    f("Qty")->OnValidate = [](Field &fld) {
        if (fld.AsInteger() < 0)
            throw EDatabaseError("negative");
    };
    int changes = 0;
    f("Qty")->OnChange = [&changes](Field &) { ++changes; };
    ds.Edit();
    f("Qty")->setAsInteger(5);
    EXPECT_THROW(f("Qty")->setAsInteger(-1), EDatabaseError);
    EXPECT_EQ(f("Qty")->AsInteger(), 5);
    // Counts the change to 5 only; the rejected -1 raises no OnChange.
    EXPECT_EQ(changes, 1);
}

TEST_F(EditTest, ReadOnlyRefusesChanges)
{
    // Values can be set only after Edit, Insert or Append, so writing in browse state throws.
    EXPECT_THROW(f("Qty")->setAsInteger(1), EDatabaseError) << "not in edit mode";
    // A read-only field lets the dataset enter edit mode and refuses only its own changes, whereas
    // a read-only dataset refuses Edit, Append and Delete outright.
    f("Code")->setReadOnly(true);
    ds.Edit();
    EXPECT_THROW(f("Code")->setAsString("Q"), EDatabaseError);
    ds.Cancel();
    ds.setReadOnly(true);
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    EXPECT_THROW(ds.Append(), EDatabaseError);
    EXPECT_THROW(ds.Delete(), EDatabaseError);
}

TEST_F(EditTest, CalculatedAndLookupFields)
{
    // Declared ahead of sale, which holds a pointer to it, so it is destroyed after sale.
    MemDataSet names;
    names.addField("Key", ftString, 10);
    names.addField("Label", ftString, 20);
    names.Open();
    names.AppendRecord({ "A1", "Alpha" });
    names.AppendRecord({ "C3", "Gamma" });

    WritingDataSet sale;
    sale.addField("Code", ftString, 10);
    sale.addField("Qty", ftFloat);
    sale.addField("Price", ftCurrency);
    Field *sum = sale.addCalculatedField("MoneySum", ftCurrency);
    Field *label = sale.addLookupField("Label", ftString, &names, "Code", "Key", "Label", 20);
    // Assigning MoneySum is allowed in here, although the same assignment from outside throws even
    // in edit mode.
    sale.OnCalcFields = [](DataSet &d) {
        d.FieldByName("MoneySum")
            ->setAsFloat(d.FieldByName("Qty")->AsFloat() * d.FieldByName("Price")->AsFloat());
    };
    sale.Open();
    sale.AppendRecord({ "A1", 2, 1.25 });
    sale.AppendRecord({ "B2", 3, 2 });
    sale.First();
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 2.5);
    EXPECT_EQ(label->AsString(), "Alpha");
    sale.Next();
    EXPECT_TRUE(label->IsNull()) << "no name for B2";

    // Recalculated while editing, before the post.
    sale.Edit();
    sale.FieldByName("Code")->setAsString("C3");
    sale.FieldByName("Qty")->setAsFloat(4);
    // The edited row has Price 2, so the new quantity gives 4 * 2 = 8 at once, and the new code C3
    // brings its label with it.
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 8);
    EXPECT_EQ(label->AsString(), "Gamma");
    EXPECT_THROW(sum->setAsFloat(1), EDatabaseError) << "calculated fields are not edited";
    sale.Post();
    EXPECT_DOUBLE_EQ(sum->AsFloat(), 8);
    // Calculated values are usable by Locate and filters.
    EXPECT_TRUE(sale.Locate("MoneySum", 2.5));
    sale.setFilter("MoneySum > 3");
    sale.setFiltered(true);
    // Only the edited row, with a sum of 8, passes the filter; the row with 2.5 does not.
    EXPECT_EQ(sale.RecordCount(), 1);
}

TEST_F(EditTest, CachedUpdatesRecordChangesInsteadOfWriting)
{
    ds.setCachedUpdates(true);
    ds.Locate("Code", "A1");
    ds.Edit();
    f("Name")->setAsString("Apricot");
    ds.Post();
    // Changes to one row are merged into a single entry running from the first old value to the
    // last new one: Apple to Avocado, with no trace of Apricot.
    ds.Edit();
    f("Name")->setAsString("Avocado"); // a second edit keeps the first old values
    ds.Post();
    ds.Locate("Code", "B2");
    ds.Delete();
    ds.Append();
    f("Code")->setAsString("D4");
    ds.Post();
    ds.Append();
    f("Code")->setAsString("E5");
    ds.Post();
    ds.Delete(); // an inserted row deleted again leaves nothing to do

    EXPECT_TRUE(ds.calls.isEmpty());
    EXPECT_TRUE(ds.UpdatesPending());
    const QList<PendingUpdate> pending = ds.pendingUpdates();
    // Three entries remain: A1 modified, B2 deleted and D4 inserted. E5 was both added and removed
    // within the cache, so it leaves none.
    ASSERT_EQ(pending.size(), 3);
    EXPECT_EQ(pending[0].kind, ukModify);
    EXPECT_EQ(pending[0].oldValues.value(1).toString(), "Apple");
    EXPECT_EQ(pending[0].newValues.value(1).toString(), "Avocado");
    EXPECT_EQ(pending[1].kind, ukDelete);
    EXPECT_EQ(pending[1].oldValues.value(0).toString(), "B2");
    EXPECT_EQ(pending[2].kind, ukInsert);
    EXPECT_EQ(pending[2].newValues.value(0).toString(), "D4");
    // The visible rows already reflect the cached changes, even though no hook has been called.
    EXPECT_EQ(codes(ds), QStringList({ "A1", "C3", "D4" }));

    // Undoes all three kinds of change: A1 gets its name back, B2 returns to its old place and D4
    // disappears.
    ds.CancelUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(codes(ds), QStringList({ "A1", "B2", "C3" }));
    EXPECT_EQ(ds.Lookup("Code", "A1", "Name").toString(), "Apple");
}

TEST_F(EditTest, CommitUpdatesKeepsRowsAndForgetsTheChanges)
{
    ds.setCachedUpdates(true);
    ds.Locate("Code", "C3");
    // C3 is the last row, so the cursor falls back to B2, and the Edit that follows works on that
    // row.
    ds.Delete();
    ds.Edit();
    f("Qty")->setAsInteger(10);
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), usModified);
    // Makes the present rows the new starting point and empties the list of changes. The
    // CancelUpdates below therefore finds nothing to undo: C3 stays deleted and B2 keeps its 10.
    ds.CommitUpdates();
    EXPECT_FALSE(ds.UpdatesPending());
    EXPECT_EQ(ds.UpdateStatus(), usUnmodified);
    ds.CancelUpdates();
    EXPECT_EQ(codes(ds), QStringList({ "A1", "B2" }));
    EXPECT_EQ(ds.Lookup("Code", "B2", "Qty").toInt(), 10);
    // Leaving cached mode with changes waiting would lose them.
    ds.Edit();
    f("Qty")->setAsInteger(11);
    ds.Post();
    EXPECT_THROW(ds.setCachedUpdates(false), EDatabaseError);
}

TEST_F(EditTest, RevertRecordUndoesOneRow)
{
    ds.setCachedUpdates(true);
    ds.Edit();
    f("Name")->setAsString("Changed");
    ds.Post();
    ds.Next();
    ds.Edit();
    f("Name")->setAsString("Also");
    ds.Post();
    // Works on the current row, which is B2 after Next. The change to the first row remains
    // pending, hence the one entry left.
    ds.RevertRecord();
    EXPECT_EQ(f("Name")->AsString(), "Banana");
    EXPECT_EQ(ds.pendingUpdates().size(), 1);
}

TEST_F(EditTest, AppendRecordThatFailsLeavesNoRow)
{
    // The third value belongs to Qty, where "many" cannot be converted; the next call fails on the
    // missing required Code instead. Either way the new row is dropped and the dataset is back in
    // browse state.
    EXPECT_THROW(ds.AppendRecord({ "D4", "Date", "many" }), EConvertError);
    EXPECT_THROW(ds.AppendRecord({ QVariant(), "No code" }), EDatabaseError);
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_EQ(codes(ds), QStringList({ "A1", "B2", "C3" }));
}

TEST_F(EditTest, EmptyAndCopyRows)
{
    MemDataSet copy;
    copy.addField("Code", ftString, 10);
    copy.addField("Qty", ftLargeint);
    copy.addField("Other", ftString);
    copy.Open();
    // Values are matched by field name and not by position: Qty is the third column in ds but the
    // second in copy. Name has no counterpart in copy.
    copy.CopyRowsFrom(ds);
    EXPECT_EQ(codes(copy), QStringList({ "A1", "B2", "C3" }));
    // 99 is what the insert hook wrote into every row of ds; the copy holds it as its own type.
    EXPECT_EQ(copy.Lookup("Code", "C3", "Qty"), QVariant(qlonglong(99)));
    // Removes the rows without recording deletions, so no updates are pending afterwards.
    copy.EmptyDataSet();
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_FALSE(copy.UpdatesPending());
}

} // namespace

namespace {

// A list the program fills: writable only inside the change, read-only and
// its controls live again afterwards, also when the change fails half-way.
TEST(MemDataSetReadOnlyRows, TakeRowsAndComeBackReadOnlyAlsoAfterAFailure)
{
    MemDataSet ds;
    ds.addField(QStringLiteral("Code"), ftString, 10);
    ds.CreateDataSet();
    ds.setReadOnly(true);

    // Lifts the read-only flag and disables the controls just while the function runs, so attached
    // controls are not told of each row as it is added.
    ds.changeReadOnlyRows([&] {
        EXPECT_FALSE(ds.ReadOnly());
        EXPECT_TRUE(ds.ControlsDisabled());
        ds.AppendRecord({ QStringLiteral("A") });
    });
    EXPECT_TRUE(ds.ReadOnly());
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(ds.RecordCount(), 1);

    // Throws when one row has already been added. The exception must reach the caller, and the
    // read-only flag and the controls must be restored on this path too.
    EXPECT_THROW(ds.changeReadOnlyRows([&] {
        ds.AppendRecord({ QStringLiteral("B") });
        throw Exception(QStringLiteral("refill failed"));
    }),
        Exception);
    EXPECT_TRUE(ds.ReadOnly());
    EXPECT_FALSE(ds.ControlsDisabled());
    // Shows that the flag has effect again and is not merely reported: adding a row from outside
    // is refused.
    EXPECT_THROW(ds.AppendRecord({ QStringLiteral("C") }), Exception);
}

} // namespace
