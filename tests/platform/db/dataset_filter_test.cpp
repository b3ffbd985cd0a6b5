/*
 * Checks how the in-memory dataset filters its rows, by expression text, by the OnFilterRecord
 * event and by both together. The fixture opens five items, and the tests switch the filter on and
 * compare the codes and the record count still visible. They also pin down when a filter text is
 * checked, and that hidden rows stay in the dataset.
 */
#include "platform/db/memdataset.h"
#include "tests/platform/db/dbtest_memory.h"

#include <gtest/gtest.h>

using namespace platform;
using dbtest::codes;
using dbtest::openItems;

namespace {

class FilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        openItems(ds,
            { { "A1", "Apple", 3, 1.5 }, { "B2", "banana", 1, 0.25 }, { "C3", "Cherry", 7, 12 },
                { "D4", "apricot", 2, 3.75 }, { "E5", "it's", 5, 2 } });
        // Only B2 gets a day; the other four stay null, so the null tests and the date comparison
        // can tell the rows apart.
        ds.Locate("Code", "B2");
        ds.Edit();
        ds.FieldByName("Day")->setAsDateTime(QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
        ds.Post();
    }
    MemDataSet ds;
};

TEST_F(FilterTest, Expressions)
{
    struct Case
    {
        const char *filter;
        TFilterOptions options;
        QStringList expected;
    };
    // A trailing star matches any ending: 'ap*' finds only "apricot" by case, "Apple" too without
    // case, and nothing under foNoPartialCompare, where the star is an ordinary character. A
    // doubled quote stands for one quote inside a literal.
    const Case cases[] = {
        { "Qty > 2", {}, { "A1", "C3", "E5" } },
        { "Qty >= 2 and Price < 3", {}, { "A1", "E5" } },
        { "Qty = 1 or Qty = 7", {}, { "B2", "C3" } },
        { "not (Qty < 5)", {}, { "C3", "E5" } },
        { "Name = 'ap*'", {}, { "D4" } },
        { "Name = 'ap*'", foCaseInsensitive, { "A1", "D4" } },
        { "Name = 'ap*'", foNoPartialCompare, {} },
        { "Name <> 'ap*'", {}, { "A1", "B2", "C3", "E5" } },
        { "Name = 'it''s'", {}, { "E5" } },
        { "Name like '%rr%'", {}, { "C3" } },
        { "Code in ('A1', 'E5', 'Z9')", {}, { "A1", "E5" } },
        { "Code not in ('A1')", {}, { "B2", "C3", "D4", "E5" } },
        { "Day is null", {}, { "A1", "C3", "D4", "E5" } },
        { "Day = null", {}, { "A1", "C3", "D4", "E5" } },
        { "Day is not null", {}, { "B2" } },
        { "Day > '2024-02-28'", {}, { "B2" } }, // null days never compare true
        { "5 > Qty", {}, { "A1", "B2", "D4" } }, // literal on the left
        { "Qty < Price", {}, { "C3", "D4" } }, // field against field
        { "", {}, { "A1", "B2", "C3", "D4", "E5" } },
    };
    for (const Case &c : cases) {
        // Filtering is off while options and text change, so the new options never act on the
        // previous row's expression and the pair takes effect together.
        ds.setFiltered(false);
        ds.setFilterOptions(c.options);
        ds.setFilter(c.filter);
        ds.setFiltered(true);
        EXPECT_EQ(codes(ds), c.expected) << c.filter;
        EXPECT_EQ(ds.RecordCount(), c.expected.size()) << c.filter;
    }
}

TEST_F(FilterTest, BadFilterIsRefusedAndTheOldOneStays)
{
    ds.setFilter("Qty > 4");
    ds.setFiltered(true);
    const char *bad[]
        = { "Qty >", "Qty > 'x'", "Nope = 1", "(Qty > 1", "Name = 'open", "Qty 5", "Qty > 1 junk" };
    for (const char *text : bad) {
        // With filtering on, the text is checked as it is set, and a failure leaves the old filter
        // and its view in place.
        EXPECT_ANY_THROW(ds.setFilter(text)) << text;
        EXPECT_EQ(ds.Filter(), "Qty > 4") << text;
        EXPECT_EQ(codes(ds), QStringList({ "C3", "E5" })) << text;
    }
    // Switching on a bad filter leaves the dataset unfiltered.
    ds.setFiltered(false);
    // With filtering off the same kind of text is taken without complaint; the error appears only
    // when filtering is switched on.
    ds.setFilter("Qty >");
    EXPECT_ANY_THROW(ds.setFiltered(true));
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(FilterTest, FilterRecordEventCombinesWithTheExpression)
{
    ds.setFilter("Qty > 1");
    // A row must pass both tests: C3 meets Qty > 1 but costs 12, while B2 is cheap enough but has
    // quantity 1.
    ds.OnFilterRecord = [](DataSet &d, bool &accept) { accept = d.FieldByName("Price")->AsFloat() < 10; };
    ds.setFiltered(true);
    EXPECT_EQ(codes(ds), QStringList({ "A1", "D4", "E5" }));
    EXPECT_EQ(ds.State(), dsBrowse);
}

TEST_F(FilterTest, PostedRowThatNoLongerMatchesLeavesTheView)
{
    ds.setFilter("Qty > 2");
    ds.setFiltered(true);
    ds.Locate("Code", "C3");
    ds.Edit();
    // Quantity 0 fails the filter, so the post hides C3. The row is not deleted: with the filter
    // off all five are back and the lookup finds the new 0.
    ds.FieldByName("Qty")->setAsInteger(0);
    ds.Post();
    EXPECT_EQ(codes(ds), QStringList({ "A1", "E5" }));
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.setFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 5);
    EXPECT_EQ(ds.Lookup("Code", "C3", "Qty").toInt(), 0);
}

TEST_F(FilterTest, FilterSetBeforeOpenAppliesOnOpen)
{
    MemDataSet other;
    other.addField("N", ftInteger);
    other.setFilter("N >= 2");
    other.setFiltered(true);
    other.Open();
    for (int i = 0; i < 4; ++i)
        other.AppendRecord({ i });
    // Appended rows that fail the filter are not shown.
    EXPECT_EQ(other.RecordCount(), 2);
    // Rows 0 and 1 were stored although hidden, so switching the filter off brings the count from
    // 2 to 4.
    other.setFiltered(false);
    EXPECT_EQ(other.RecordCount(), 4);
}

} // namespace
