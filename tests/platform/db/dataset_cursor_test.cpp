/*
 * Checks how a dataset's cursor moves and what becomes of it when rows are sorted, filtered,
 * deleted or reloaded. CursorTest loads five rows, A1 to E5, and its tests read the position from
 * RecNo, Bof, Eof and the Code field, while codes lists the rows in their present order. Lookup
 * and failed searches must leave the cursor alone; Locate moves it and first posts a pending edit.
 * The Refresh tests at the end use LoadingDataSet, which rebuilds its rows in doOpen from a list
 * that a test can swap or make fail, and a MemDataSet, which keeps its own rows.
 */
#include "platform/db/memdataset.h"
#include "tests/platform/db/dbtest_memory.h"

#include <gtest/gtest.h>

using namespace platform;
using dbtest::codes;
using dbtest::openItems;

namespace {

class CursorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The values are Code, Name, Qty and Price. Two names begin with a small letter, which
        // makes case-sensitive searching and sorting give other results than ignoring case would.
        openItems(ds,
            { { "A1", "Apple", 3, 1.5 }, { "B2", "banana", 1, 0.25 }, { "C3", "Cherry", 7, 12 },
                { "D4", "apricot", 2, 3.75 }, { "E5", "Date", 5, 2 } });
    }
    QString code() { return ds.FieldByName(QStringLiteral("Code"))->AsString(); }
    MemDataSet ds;
};

TEST_F(CursorTest, WalkVisitsEveryRowOnceWithExactCounts)
{
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(codes(ds), QStringList({ "A1", "B2", "C3", "D4", "E5" }));
    ds.Last();
    QStringList back;
    // Bof turns true when Prior tries to pass the first row, not on reaching it, so A1 is still
    // collected before the loop ends.
    for (; !ds.Bof(); ds.Prior())
        back << code();
    EXPECT_EQ(back, QStringList({ "E5", "D4", "C3", "B2", "A1" }));
}

TEST_F(CursorTest, MoveByClampsAndSetsBofEof)
{
    struct Case
    {
        int startRecNo;
        int distance;
        // Rows actually moved, with a negative sign for moves towards the start.
        int moved;
        int recNo;
        bool bof;
        bool eof;
    };
    // From row 3 a move by 10 stops at row 5, so it returns 2 and sets Eof. From row 2 a move by
    // -1 reaches row 1 exactly, and Bof stays false because nothing was cut off.
    const Case cases[] = {
        { 1, 2, 2, 3, false, false },
        { 3, 10, 2, 5, false, true },
        { 4, -10, -3, 1, true, false },
        { 5, 1, 0, 5, false, true },
        { 2, -1, -1, 1, false, false },
        { 3, 0, 0, 3, false, false },
    };
    for (const Case &c : cases) {
        ds.setRecNo(c.startRecNo);
        // setRecNo clears Bof/Eof; running into an end is what sets them.
        EXPECT_EQ(ds.MoveBy(c.distance), c.moved) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(ds.RecNo(), c.recNo) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(ds.Bof(), c.bof) << c.startRecNo << " by " << c.distance;
        EXPECT_EQ(ds.Eof(), c.eof) << c.startRecNo << " by " << c.distance;
    }
}

TEST_F(CursorTest, EmptyDatasetIsBofAndEofAndEditStartsAnInsert)
{
    MemDataSet empty;
    openItems(empty, {});
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_TRUE(empty.Bof());
    EXPECT_TRUE(empty.Eof());
    // Valid record numbers start at 1, so -1 marks that there is no current row.
    EXPECT_EQ(empty.RecNo(), -1);
    empty.Next();
    EXPECT_TRUE(empty.Eof());
    // Reading a field without a current row gives null, whereas deleting without one throws.
    EXPECT_TRUE(empty.FieldByName("Code")->IsNull());
    EXPECT_THROW(empty.Delete(), EDatabaseError);
    empty.Edit();
    EXPECT_EQ(empty.State(), dsInsert);
}

TEST_F(CursorTest, FieldByNameThrowsAndFindFieldReturnsNull)
{
    // Names match without regard to case, and both calls return the same Field object.
    EXPECT_EQ(ds.FindField("code"), ds.FieldByName("CODE"));
    EXPECT_EQ(ds.FindField("Nope"), nullptr);
    try {
        ds.FieldByName("Nope");
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains("Nope"));
    }
}

TEST_F(CursorTest, ClosedDatasetRefusesCursorWork)
{
    ds.Close();
    // RecordCount can be asked of a closed dataset and gives 0, while moving and editing throw.
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_THROW(ds.First(), EDatabaseError);
    EXPECT_THROW(ds.Edit(), EDatabaseError);
    // Persistent fields survive the close and the rows do not.
    ds.Open();
    EXPECT_NE(ds.FindField("Price"), nullptr);
    EXPECT_TRUE(ds.IsEmpty());
}

TEST_F(CursorTest, BookmarksSurviveReorderingAndOtherDeletes)
{
    ds.Locate("Code", "C3");
    // A bookmark stands for the row itself and not its position, so it still finds C3 after the
    // sort and the delete below.
    const TBookmarkStr c3 = ds.GetBookmark();
    ds.Locate("Code", "A1");
    const TBookmarkStr a1 = ds.GetBookmark();

    ds.setSort("Name DESC");
    ds.Locate("Code", "E5");
    ds.Delete();
    ds.GotoBookmark(c3);
    EXPECT_EQ(code(), "C3");
    // The comparison does not follow the sort on show: Name DESC puts Cherry (C3) ahead of Apple
    // (A1), yet a1 still compares as less.
    EXPECT_LT(ds.CompareBookmarks(a1, c3), 0);
    EXPECT_GT(ds.CompareBookmarks(c3, a1), 0);
    EXPECT_EQ(ds.CompareBookmarks(c3, c3), 0);

    // Removes the bookmarked row itself. Going to it now throws, so callers that may hold an old
    // bookmark ask BookmarkValid first.
    ds.Delete();
    EXPECT_FALSE(ds.BookmarkValid(c3));
    EXPECT_THROW(ds.GotoBookmark(c3), EDatabaseError);
    EXPECT_TRUE(ds.BookmarkValid(a1));
}

TEST_F(CursorTest, BookmarkOfAFilteredOutRowIsNotValid)
{
    ds.Locate("Code", "B2");
    const TBookmarkStr b2 = ds.GetBookmark();
    // B2 has Qty 1 and drops out of the filter. Its row still exists, so the same bookmark is
    // valid again once the filter is off.
    ds.setFilter("Qty > 1");
    ds.setFiltered(true);
    EXPECT_FALSE(ds.BookmarkValid(b2));
    ds.setFiltered(false);
    EXPECT_TRUE(ds.BookmarkValid(b2));
}

TEST_F(CursorTest, LocateWithOptions)
{
    struct Case
    {
        const char *fields;
        QVariant keys;
        TLocateOptions options;
        const char *expected; // nullptr: not found
    };
    // With loPartialKey alone, "ap" skips Apple and finds apricot (D4); with case ignored as well,
    // "AP" stops at Apple (A1), the earlier row.
    const Case cases[] = {
        { "Name", "apple", {}, nullptr }, { "Name", "apple", loCaseInsensitive, "A1" },
        { "Name", "ap", loPartialKey, "D4" }, { "Name", "AP", loCaseInsensitive | loPartialKey, "A1" },
        { "Name;Qty", QVariantList { "Date", 5 }, {}, "E5" },
        { "Name;Qty", QVariantList { "Date", 4 }, {}, nullptr },
        { "Qty", "7", {}, "C3" }, // a text key for a number field
        { "Price", 0.25, {}, "B2" }, { "Day", QVariant(), {}, "A1" }, // null matches null
    };
    for (const Case &c : cases) {
        // Starting on the last row shows that rows before the cursor are searched too, and that a
        // miss leaves the cursor on E5.
        ds.Last();
        const bool found = ds.Locate(c.fields, c.keys, c.options);
        EXPECT_EQ(found, c.expected != nullptr) << c.fields << " " << c.keys.toString().toStdString();
        EXPECT_EQ(code(), c.expected ? QString(c.expected) : QStringLiteral("E5")) << c.fields;
    }
}

TEST_F(CursorTest, LocateErrors)
{
    EXPECT_THROW(ds.Locate("Missing", "x"), EDatabaseError);
    // The key has to be converted to the field's type, and "many" is no number; hence a conversion
    // error here, but a database error for an unknown field or for fewer keys than fields.
    EXPECT_THROW(ds.Locate("Qty", "many"), EConvertError);
    EXPECT_THROW(ds.Locate("Name;Qty", QVariantList { "Date" }), EDatabaseError);
}

TEST_F(CursorTest, LocatePostsAPendingEdit)
{
    ds.Edit();
    ds.FieldByName("Name")->setAsString("Avocado");
    ASSERT_TRUE(ds.Locate("Code", "E5"));
    EXPECT_EQ(ds.State(), dsBrowse);
    EXPECT_TRUE(ds.Locate("Name", "Avocado"));
    EXPECT_EQ(code(), "A1");
}

TEST_F(CursorTest, LookupDoesNotMoveTheCursor)
{
    ds.setRecNo(2);
    EXPECT_EQ(ds.Lookup("Code", "D4", "Name").toString(), "apricot");
    // Several result fields, separated by semicolons, come back as a list; a single one comes back
    // as a plain value, and a miss as null.
    EXPECT_EQ(ds.Lookup("Code", "D4", "Name;Qty").toList(), QVariantList({ "apricot", 2 }));
    EXPECT_TRUE(ds.Lookup("Code", "ZZ", "Name").isNull());
    EXPECT_EQ(ds.RecNo(), 2);
}

TEST_F(CursorTest, SortTextsOrderRowsAndKeepTheCurrentRow)
{
    struct Case
    {
        bool indexStyle;
        const char *text;
        QStringList expected;
    };
    // Each case replaces the order set by the one before, through whichever property it names. The
    // empty text at the end brings back the order in which the rows were loaded.
    const Case cases[] = {
        { true, "Qty", { "B2", "D4", "A1", "E5", "C3" } },
        { false, "Price DESC", { "C3", "D4", "E5", "A1", "B2" } },
        { false, "[Name] asc", { "A1", "C3", "E5", "D4", "B2" } }, // case-sensitive order: capitals first
        { true, "", { "A1", "B2", "C3", "D4", "E5" } },
    };
    for (const Case &c : cases) {
        // Re-sorting must follow the row and not the position, so the cursor is put on C3 and
        // expected there after each sort.
        ds.Locate("Code", "C3");
        if (c.indexStyle)
            ds.setIndexFieldNames(c.text);
        else
            ds.setSort(c.text);
        EXPECT_EQ(code(), "C3") << c.text;
        EXPECT_EQ(codes(ds), c.expected) << c.text;
    }
}

TEST_F(CursorTest, SortIsKeptWhenRowsArePosted)
{
    ds.setIndexFieldNames("Qty;Code");
    ds.Append();
    ds.FieldByName("Code")->setAsString("F6");
    ds.FieldByName("Qty")->setAsInteger(4);
    ds.Post();
    EXPECT_EQ(code(), "F6");
    // The quantities are now 1, 2, 3, 4, 5, 7, which puts the new row fourth. Raising B2 from 1 to
    // 100 below moves it from first to sixth, with the cursor following.
    EXPECT_EQ(ds.RecNo(), 4);
    ds.Locate("Code", "B2");
    ds.Edit();
    ds.FieldByName("Qty")->setAsInteger(100);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 6);
    EXPECT_EQ(codes(ds), QStringList({ "D4", "A1", "F6", "E5", "C3", "B2" }));
}

TEST_F(CursorTest, BadSortTextKeepsTheOldOrder)
{
    ds.setSort("Qty DESC");
    // A refused text must change nothing: both the Sort text and the row order remain those of
    // "Qty DESC".
    EXPECT_THROW(ds.setSort("Nope"), EDatabaseError);
    EXPECT_THROW(ds.setSort("Qty sideways"), EDatabaseError);
    EXPECT_EQ(ds.Sort(), "Qty DESC");
    EXPECT_EQ(codes(ds), QStringList({ "C3", "E5", "A1", "D4", "B2" }));
}

} // namespace

namespace {

// Loads its rows from a list in doOpen, as a SQL dataset loads from its engine.
class LoadingDataSet : public DataSet
{
public:
    QList<QPair<QString, int>> source;
    // Checked inside the row loop, so the load fails after the fields are defined, and only if
    // source has rows.
    bool failLoad = false;

protected:
    // Runs on Open and again on Refresh. Defining the same fields a second time must not replace
    // the Field objects, since callers hold pointers to them.
    void doOpen() override
    {
        defineField("Code", ftString, 10);
        defineField("Qty", ftInteger);
        for (const auto &row : std::as_const(source)) {
            if (failLoad)
                throw Exception("connection lost");
            appendLoadedRow({ row.first, row.second });
        }
    }
};

TEST(RefreshTest, ReloadsKeepsFieldsAndAFailedReloadKeepsTheRows)
{
    LoadingDataSet ds;
    ds.source = { { "A", 1 }, { "B", 2 }, { "C", 3 } };
    ds.Open();
    Field *qty = ds.FieldByName("Qty");
    ds.setRecNo(2);

    ds.source = { { "A", 10 }, { "B", 20 }, { "C", 30 }, { "D", 40 } };
    ds.Refresh();
    EXPECT_EQ(ds.FieldByName("Qty"), qty) << "controls keep their field pointers";
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(qty->AsInteger(), 20);

    ds.failLoad = true;
    // The old rows are given up only when the new load succeeds, so all four remain and the
    // dataset stays open.
    EXPECT_THROW(ds.Refresh(), Exception);
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(codes(ds), QStringList({ "A", "B", "C", "D" }));
    EXPECT_EQ(ds.Lookup("Code", "D", "Qty").toInt(), 40);

    // A failed open leaves the dataset closed and without the fields it made.
    ds.Close();
    EXPECT_THROW(ds.Open(), Exception);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.FieldCount(), 0);
}

TEST(RefreshTest, MemoryDatasetKeepsItsRowsAndRecalculates)
{
    MemDataSet names;
    names.addField("Key", ftString, 5);
    names.addField("Label", ftString, 10);
    names.Open();
    names.AppendRecord({ "A1", "old" });

    MemDataSet ds;
    openItems(ds, { { "A1", "x", 1, 1 } });
    // Closing drops the rows but keeps the fields, so the lookup field joins the existing ones and
    // A1 has to be appended again after Open.
    ds.Close();
    // Takes this dataset's Code, finds the row of names whose Key equals it, and shows that row's
    // Label.
    ds.addLookupField("Label", ftString, &names, "Code", "Key", "Label", 10);
    ds.Open();
    ds.AppendRecord({ "A1" });
    EXPECT_EQ(ds.FieldByName("Label")->AsString(), "old");
    names.Edit();
    names.FieldByName("Label")->setAsString("new");
    names.Post();
    // No rows are reloaded here; the one row stays, and its lookup value is fetched anew from
    // names.
    ds.Refresh();
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("Label")->AsString(), "new");
}

} // namespace
