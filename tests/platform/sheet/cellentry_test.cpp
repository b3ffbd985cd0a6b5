// What a typed entry becomes: numbers, dates and times as the control reads them, and text for
// everything that only resembles them.

#include "platform/sheet/cellentry.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

struct EntryCase
{
    const char *entry;
    CellKind kind;
    double number; // for numbers: the value; dates and times: the day serial
    const char *impliedFormat;
};

const EntryCase entryCases[] = {
    // Numbers, as typed with signs, points, exponents, separators and percent.
    { "12", CellKind::Number, 12, "" },
    { " -3.25 ", CellKind::Number, -3.25, "" },
    { "+7", CellKind::Number, 7, "" },
    { "5.", CellKind::Number, 5, "" },
    { ".5", CellKind::Number, 0.5, "" },
    { "-3.25e2", CellKind::Number, -325, "" },
    { "1E+05", CellKind::Number, 100000, "" },
    { "0.1", CellKind::Number, 0.1, "" },
    { "123456789012345678901234567890", CellKind::Number, 123456789012345678901234567890.0, "" },
    { "1,234", CellKind::Number, 1234, "#,##0" },
    { "-1,234,567.5", CellKind::Number, -1234567.5, "#,##0.00" },
    { "12%", CellKind::Number, 0.12, "0%" },
    { "12.5%", CellKind::Number, 0.125, "0.00%" },
    { "1,200%", CellKind::Number, 12, "0%" },
    { "12\n%", CellKind::Number, 0.12, "0%" },
    // Only resembling numbers.
    { "1,23", CellKind::Text, 0, "" },
    { "1234,567", CellKind::Text, 0, "" },
    { "1e", CellKind::Text, 0, "" },
    { ".", CellKind::Text, 0, "" },
    { "+-5", CellKind::Text, 0, "" },
    { "1.2.3", CellKind::Text, 0, "" },
    { "12 %", CellKind::Text, 0, "" },
    { "%", CellKind::Text, 0, "" },
    { "1e400", CellKind::Text, 0, "" },
    { "１２", CellKind::Text, 0, "" },
    { "0x1F", CellKind::Text, 0, "" },
    { "12元", CellKind::Text, 0, "" },
    // Logical values.
    { "True", CellKind::Bool, 1, "" },
    { " false ", CellKind::Bool, 0, "" },
    // Dates and times; 2024-03-05 is day 45356.
    { "2024-3-5", CellKind::Number, 45356, "yyyy-m-d" },
    { "2024/03/05", CellKind::Number, 45356, "yyyy-m-d" },
    { "2024-3-5 12:00", CellKind::Number, 45356.5, "yyyy-m-d h:mm" },
    { "2024-3-5\t6:00:00", CellKind::Number, 45356.25, "yyyy-m-d h:mm" },
    { "18:00", CellKind::Number, 0.75, "h:mm" },
    { "6:00:00", CellKind::Number, 0.25, "h:mm:ss" },
    { "2024-13-5", CellKind::Text, 0, "" },
    { "2024-2-30", CellKind::Text, 0, "" },
    { "2024-3-5 25:00", CellKind::Text, 0, "" },
    { "2024-3-5T12:00", CellKind::Text, 0, "" },
    { "2024-3-512:00", CellKind::Text, 0, "" },
    { "24:00", CellKind::Text, 0, "" },
    { "9:5", CellKind::Text, 0, "" },
    { "123:45", CellKind::Text, 0, "" },
    { "20240-3-5", CellKind::Text, 0, "" },
};

TEST(CellEntryTest, EntriesBecomeWhatTheyLookLike)
{
    for (const EntryCase &c : entryCases) {
        const QString entry = QString::fromUtf8(c.entry);
        const ParsedEntry e = parseEntry(entry, true);
        EXPECT_EQ(int(e.cell.kind), int(c.kind)) << c.entry;
        EXPECT_EQ(e.impliedFormat, QString::fromUtf8(c.impliedFormat)) << c.entry;
        if (c.kind == CellKind::Text)
            EXPECT_EQ(e.cell.text, entry) << c.entry;
        else
            EXPECT_DOUBLE_EQ(e.cell.number, c.number) << c.entry;
    }
}

// A typed number is the double nearest to what was typed, as the text reader makes it.
TEST(CellEntryTest, NumbersAreReadExactly)
{
    for (const char *typed : { "0.1", "2.675", "1.005", "123456.789", "9007199254740993", "-0.000123456789012345",
             "1.7976931348623157e308", "4.9e-324", "3.14159265358979323846264338327950288" }) {
        const ParsedEntry e = parseEntry(QString::fromLatin1(typed), true);
        ASSERT_EQ(int(e.cell.kind), int(CellKind::Number)) << typed;
        EXPECT_EQ(e.cell.number, QString::fromLatin1(typed).toDouble()) << typed;
    }
}

} // namespace
