/*
 * Checks what a data link reports while a dataset of ten rows is moved, edited, filtered, disabled
 * and closed. RecordingLink turns each notification into a text in its log, so a test can compare
 * a whole sequence, including its order and the absence of extra calls. Notifications travel from
 * the dataset through the DataSource to the link, and disabling either of the first two holds them
 * back. The link also keeps a window of rows, described by FirstRecord, ActiveRecord and
 * RecordCount. FirstRecord and ActiveRecord count from 0, while RecNo counts from 1.
 */
#include "platform/db/datalink.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Records every notification as a short text.
class RecordingLink : public DataLink
{
public:
    QStringList log;

protected:
    // Active() is read inside the callback, so the text shows the state the link already has when
    // it is told. The bool is formatted as a number, giving "active 1" or "active 0".
    void ActiveChanged() override { log << QStringLiteral("active %1").arg(Active()); }
    void DataSetChanged() override { log << "changed"; }
    void DataSetScrolled(int distance) override { log << QStringLiteral("scrolled %1").arg(distance); }
    void EditingChanged() override { log << QStringLiteral("editing %1").arg(Editing()); }
    void LayoutChanged() override { log << "layout"; }
    // A null field stands for the record as a whole and is logged as "record -", as happens on
    // Edit.
    void RecordChanged(Field *field) override { log << "record " + (field ? field->FieldName() : "-"); }
    void UpdateData() override { log << "update"; }
};

class LinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addField("N", ftInteger);
        ds.addField("Name", ftString, 10);
        ds.Open();
        // N equals RecNo as long as no test changes it, so reading N tells which row a field is
        // showing.
        for (int i = 1; i <= 10; ++i)
            ds.AppendRecord({ i, QStringLiteral("row%1").arg(i) });
        ds.First();
        source.setDataSet(&ds);
        link.setDataSource(&source);
        // Discards whatever attaching the link has logged, so each test starts from an empty log.
        link.log.clear();
    }
    // Members are destroyed in reverse order: the link goes first, then the source, then the
    // dataset they refer to.
    MemDataSet ds;
    DataSource source;
    RecordingLink link;
};

TEST_F(LinkTest, WindowFollowsTheCursor)
{
    link.setBufferCount(3);
    struct Step
    {
        std::function<void(DataSet &)> move;
        int first;
        int active;
        // Serves both as the one expected log entry and as the text shown when a check fails.
        const char *note;
    };
    // The steps build on each other, so their order matters. The cursor's 0-based row is first +
    // active, and the window shifts just far enough to hold it: MoveBy(4) goes from row 3 to row
    // 7, so a window of 3 must start at 5, and the distance is 5 - 1 = 4.
    const Step steps[] = {
        { [](DataSet &d) { d.Next(); }, 0, 1, "scrolled 0" },
        { [](DataSet &d) { d.Next(); }, 0, 2, "scrolled 0" },
        { [](DataSet &d) { d.Next(); }, 1, 2, "scrolled 1" },
        { [](DataSet &d) { d.MoveBy(4); }, 5, 2, "scrolled 4" },
        { [](DataSet &d) { d.Prior(); }, 5, 1, "scrolled 0" },
        { [](DataSet &d) { d.Last(); }, 7, 2, "scrolled 2" },
        { [](DataSet &d) { d.First(); }, 0, 0, "scrolled -7" },
        { [](DataSet &d) { d.Locate("N", 6); }, 3, 2, "scrolled 3" },
    };
    for (const Step &s : steps) {
        link.log.clear();
        s.move(ds);
        EXPECT_EQ(link.FirstRecord(), s.first) << s.note;
        EXPECT_EQ(link.ActiveRecord(), s.active) << s.note;
        EXPECT_EQ(link.RecordCount(), 3);
        EXPECT_EQ(link.log, QStringList({ s.note }));
    }
}

TEST_F(LinkTest, ReadingOtherRowsDoesNotMoveTheCursor)
{
    link.setBufferCount(4);
    ds.setRecNo(6); // window rows 3..6 (0-based), cursor last in it
    // RecNo 6 is 0-based row 5, and a window of 4 rows ending there starts at 5 - 3 = 2.
    ASSERT_EQ(link.FirstRecord(), 2);
    Field *n = ds.FieldByName("N");
    QList<int> seen;
    for (int r = 0; r < link.RecordCount(); ++r)
        seen << link.fieldValue(r, n).toInt();
    EXPECT_EQ(seen, QList<int>({ 3, 4, 5, 6 }));
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_EQ(n->AsInteger(), 6);

    // Painting row by row through ActiveRecord, then back.
    const int saved = link.ActiveRecord();
    // Makes the fields read from window row 0, where N is 3, without moving the dataset's cursor.
    // The saved index must be put back afterwards, or the fields would go on showing that row.
    link.setActiveRecord(0);
    EXPECT_EQ(n->AsInteger(), 3);
    EXPECT_THROW(n->setAsInteger(0), EDatabaseError);
    link.setActiveRecord(saved);
    EXPECT_EQ(n->AsInteger(), 6);
    // Four rows have the indexes 0 to 3, so 4 is the first one out of range.
    EXPECT_THROW(link.setActiveRecord(4), EDatabaseError);

    // While editing, the current row shows the unposted value and other rows their own.
    ds.Edit();
    n->setAsInteger(60);
    EXPECT_EQ(link.fieldValue(3, n).toInt(), 60);
    EXPECT_EQ(link.fieldValue(2, n).toInt(), 5);
    // Window row 1 is 0-based dataset row 2 + 1 = 3, which is the fourth row.
    EXPECT_EQ(link.displayText(1, ds.FieldByName("Name")), "row4");
    EXPECT_EQ(n->AsInteger(), 60);
    ds.Post();
    EXPECT_EQ(link.fieldValue(3, n).toInt(), 60);
}

TEST_F(LinkTest, WindowIsFilledFromBeforeAtTheEndAndShrinksWithFewRows)
{
    ds.Last();
    link.setBufferCount(4);
    // There are no rows after the last one, so the window reaches back: row 9 is shown at index 3
    // of a window starting at 6.
    EXPECT_EQ(link.FirstRecord(), 6);
    EXPECT_EQ(link.ActiveRecord(), 3);
    ds.setFilter("N <= 2");
    ds.setFiltered(true);
    EXPECT_EQ(link.RecordCount(), 2);
    EXPECT_EQ(link.FirstRecord(), 0);
    // A window as large as the rows holds them all (a footer-sum link asks for count + 15).
    ds.setFiltered(false);
    // Asks for 10 + 15 = 25 rows; RecordCount reports the rows held, not the size asked for.
    link.setBufferCount(ds.RecordCount() + 15);
    EXPECT_EQ(link.RecordCount(), 10);
    EXPECT_EQ(link.FirstRecord(), 0);
}

TEST_F(LinkTest, Notifications)
{
    struct Step
    {
        std::function<void()> action;
        QStringList expected;
    };
    Field *name = ds.FieldByName("Name");
    // Each step starts in the state the previous one left. On Post, "update" comes first because
    // controls must hand over their text before the record is stored.
    const Step steps[] = {
        { [&] { ds.Edit(); }, { "editing 1", "record -" } },
        { [&] { name->setAsString("x"); }, { "record Name" } },
        { [&] { ds.Post(); }, { "update", "editing 0", "changed" } },
        { [&] { ds.Insert(); }, { "editing 1", "changed" } },
        { [&] { ds.Cancel(); }, { "editing 0", "changed" } },
        { [&] { name->setVisible(false); }, { "layout" } },
        { [&] { ds.Close(); }, { "active 0" } },
        { [&] { ds.Open(); }, { "active 1" } },
        { [&] { source.setEnabled(false); }, { "active 0" } },
        { [&] { ds.Append(); }, {} }, // a disabled source passes nothing on
        { [&] { ds.Cancel(); }, {} },
        { [&] { source.setEnabled(true); }, { "active 1" } },
    };
    for (const Step &s : steps) {
        link.log.clear();
        s.action();
        EXPECT_EQ(link.log, s.expected) << s.expected.join(',').toStdString();
    }
}

TEST_F(LinkTest, DisabledControlsGetOneSummary)
{
    int dataChanges = 0;
    source.OnDataChange = [&dataChanges](DataSource &, Field *) { ++dataChanges; };
    ds.DisableControls();
    // The calls nest, so two disables need two enables before notifications flow again.
    ds.DisableControls();
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ds.Edit();
        ds.FieldByName("N")->setAsInteger(ds.FieldByName("N")->AsInteger() * 2);
        ds.Post();
    }
    ds.EnableControls();
    // Only the requests to write pending control text get through, so no typing is lost.
    EXPECT_EQ(link.log.count("update"), 10);
    link.log.removeAll("update");
    EXPECT_TRUE(link.log.isEmpty()) << "still disabled once";
    ds.EnableControls();
    // Ten rows were posted, yet the link gets one "changed" and the source raises OnDataChange
    // once.
    EXPECT_EQ(link.log, QStringList({ "changed" }));
    EXPECT_EQ(dataChanges, 1);
    EXPECT_FALSE(ds.ControlsDisabled());
    link.log.clear();
    ds.EnableControls(); // an extra enable is harmless
    EXPECT_TRUE(link.log.isEmpty());
}

TEST_F(LinkTest, StateChangeWhileDisabledIsReported)
{
    ds.DisableControls();
    ds.Close();
    ds.EnableControls();
    // Closing outweighs a data change: the enable reports the new state and no "changed" besides
    // it.
    EXPECT_EQ(link.log, QStringList({ "active 0" }));
    EXPECT_FALSE(link.Active());
}

TEST_F(LinkTest, FieldLinkWritesTheControlsValueOnPost)
{
    FieldDataLink fl;
    QString shown;
    QString typed;
    fl.OnDataChange = [&](FieldDataLink &l) { shown = l.field() ? l.field()->DisplayText() : QString(); };
    fl.OnUpdateData = [&](FieldDataLink &l) { l.field()->setAsString(typed); };
    fl.setFieldName("Name");
    fl.setDataSource(&source);
    EXPECT_EQ(shown, "row1");
    EXPECT_TRUE(fl.CanModify());

    ASSERT_TRUE(fl.Edit());
    typed = "typed";
    // Marks the control as holding text the field does not have yet; Post then fetches it through
    // OnUpdateData.
    fl.Modified();
    ds.Post();
    EXPECT_EQ(ds.FieldByName("Name")->AsString(), "typed");
    EXPECT_EQ(shown, "typed");
    ds.Next();
    EXPECT_EQ(shown, "row2");

    // A change of another field does not disturb this control.
    ds.Edit();
    // A marker value: it would be overwritten if OnDataChange ran for the change to N.
    shown = "untouched";
    ds.FieldByName("N")->setAsInteger(0);
    EXPECT_EQ(shown, "untouched");
    ds.Cancel();

    // Without AutoEdit, a control cannot put the dataset into edit mode, so Edit returns false and
    // the state stays dsBrowse.
    source.setAutoEdit(false);
    EXPECT_FALSE(fl.Edit());
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST(LinkLifetime, ObjectsCanGoInAnyOrder)
{
    auto ds = std::make_unique<MemDataSet>();
    ds->addField("N", ftInteger);
    ds->Open();
    auto source = std::make_unique<DataSource>(ds.get());
    auto link = std::make_unique<RecordingLink>();
    link->setDataSource(source.get());
    EXPECT_TRUE(link->Active());
    // The dataset goes first although the source still refers to it. The source's pointer must
    // become null and the link inactive, and the same holds one level up when the source goes
    // before the link.
    ds.reset();
    EXPECT_FALSE(link->Active());
    EXPECT_EQ(source->dataSet(), nullptr);
    source.reset();
    EXPECT_EQ(link->dataSource(), nullptr);
    link.reset();
}

} // namespace
