/*
 * Checks the field classes of the in-memory dataset: what a value turns into when a field takes
 * it, which values are refused, and what text a field shows or parses. The FieldConvert tests call
 * the static Field::convertValue and need no dataset. The FieldTextTest tests share a fixture that
 * opens a dataset with one field per type and leaves a fresh record in append mode, so values can
 * be set straight away and are never posted. The last test covers the rules for defining fields
 * before the dataset is open.
 */
#include "platform/db/memdataset.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

TEST(FieldConvert, EngineAndUserValuesBecomeTheFieldsType)
{
    struct Case
    {
        TFieldType type;
        QVariant in;
        QVariant expected;
    };
    // Expected values are spelled in the exact type the field should hold: 9000000000 does not fit
    // in 32 bits, so it is written as qlonglong. At the fourth money decimal halves go away from
    // zero, so -0.00005 becomes -0.0001 and not 0.
    const Case cases[] = {
        { ftInteger, " 42 ", 42 },
        { ftInteger, 2.5, 3 }, // rounds half away from zero
        { ftInteger, "", QVariant() }, // empty text is null
        { ftSmallint, -32768, -32768 },
        { ftLargeint, "9000000000", qlonglong(9000000000LL) },
        { ftFloat, "1.25", 1.25 },
        { ftCurrency, 1.23456, 1.2346 }, // money keeps four decimals
        { ftCurrency, "-0.00005", -0.0001 },
        { ftBoolean, "T", true },
        { ftBoolean, "false", false },
        { ftBoolean, 0, false },
        { ftBoolean, "True", true },
        { ftDate, "2024-02-29", QDate(2024, 2, 29) },
        { ftDate, QDateTime(QDate(2024, 1, 2), QTime(13, 0)), QDate(2024, 1, 2) },
        { ftDateTime, "2024-02-29 23:59:58.123", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)) },
        { ftDateTime, "2024-02-29T01:02:03", QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3)) },
        { ftDateTime, "2024-02-29", QDateTime(QDate(2024, 2, 29), QTime(0, 0)) },
        { ftTime, "07:08:09.010", QTime(7, 8, 9, 10) },
        { ftString, 1.5, "1.5" },
        { ftString, QDate(2024, 5, 6), "2024-05-06" },
    };
    for (const Case &c : cases) {
        const QVariant out = Field::convertValue(c.type, c.in);
        EXPECT_EQ(out, c.expected) << fieldTypeName(c.type).toStdString() << " "
                                   << c.in.toString().toStdString();
        // QVariant treats numbers of different types as equal, so an int 3 would match a double
        // 3.0; the type id is compared as well. Rows that expect null have no type to compare.
        if (c.expected.isValid()) {
            EXPECT_EQ(out.typeId(), c.expected.typeId()) << fieldTypeName(c.type).toStdString();
        }
    }
}

TEST(FieldConvert, BadValuesAreRefused)
{
    struct Case
    {
        TFieldType type;
        QVariant in;
    };
    // The numeric rows lie just outside their types: 3000000000 is above the 32-bit maximum
    // 2147483647, 40000 above the 16-bit 32767, and -1 below the unsigned word's 0. "2024-02-30"
    // is well formed but no such day exists, and a comma is not taken as a decimal point.
    const Case cases[] = {
        { ftInteger, "12a" },
        { ftInteger, 3000000000.0 },
        { ftSmallint, 40000 },
        { ftWord, -1 },
        { ftFloat, "1,5" },
        { ftFloat, "abc" },
        { ftBoolean, "maybe" },
        { ftDate, "2024-02-30" },
        { ftDateTime, "yesterday" },
        { ftTime, "25:00" },
    };
    for (const Case &c : cases)
        EXPECT_THROW(Field::convertValue(c.type, c.in), EConvertError)
            << fieldTypeName(c.type).toStdString() << " " << c.in.toString().toStdString();
}

// Each test gets its own dataset, but within a test the fields keep values, formats and handlers
// from one step to the next.
class FieldTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.addField("S", ftString, 10);
        ds.addField("I", ftInteger);
        ds.addField("F", ftFloat);
        ds.addField("M", ftCurrency);
        ds.addField("B", ftBoolean);
        ds.addField("D", ftDate);
        ds.addField("T", ftDateTime);
        ds.Open();
        // The setters need a record being edited; without Append the open dataset would be empty
        // and in browse state.
        ds.Append();
    }
    Field *f(const char *name) { return ds.FieldByName(name); }
    MemDataSet ds;
};

TEST_F(FieldTextTest, DisplayTextFollowsTheFormats)
{
    struct Case
    {
        const char *field;
        QVariant value;
        const char *format;
        const char *display;
        const char *asString;
    };
    // A format has up to three sections split by semicolons, for positive, negative and zero: -3.0
    // under "0.0;(0.0)" gives "(3.0)", and an empty quoted third section shows zero as nothing. In
    // date formats mm is the month and nn the minutes. The last column shows that AsString ignores
    // the display format.
    const Case cases[] = {
        { "F", 1234.5, "", "1234.5", "1234.5" },
        { "F", 1234.5, "#,##0.00", "1,234.50", "1234.5" },
        { "F", -0.125, "0.00", "-0.13", "-0.125" },
        { "F", 0.1 + 0.2, "", "0.3", "0.3" },
        { "F", 2.0, "0.##", "2", "2" },
        { "F", -3.0, "0.0;(0.0)", "(3.0)", "-3" },
        { "F", 0.0, "0.0;-0.0;''", "", "0" },
        { "M", 1234.5, "", "￥1,234.50", "1234.5" }, // money shows the currency form
        { "M", 2.345, "0.00", "2.35", "2.345" },
        { "I", 7, "000", "007", "7" },
        { "B", true, "", "True", "True" },
        { "D", QDate(2024, 3, 9), "", "2024-03-09", "2024-03-09" },
        { "D", QDate(2024, 3, 9), "yyyy年m月d日", "2024年3月9日", "2024-03-09" },
        { "T", QDateTime(QDate(2024, 3, 9), QTime(8, 5, 0)), "yyyy-mm-dd hh:nn", "2024-03-09 08:05",
            "2024-03-09 08:05:00" },
        { "T", QDateTime(QDate(2024, 3, 9), QTime(0, 0)), "", "2024-03-09", "2024-03-09" },
        { "S", QVariant(), "", "", "" },
    };
    for (const Case &c : cases) {
        // The format is set even when it is empty, because the field is reused: 0.1 + 0.2 comes
        // right after a "0.00" row and would otherwise show "0.30" instead of "0.3".
        f(c.field)->setDisplayFormat(QString::fromUtf8(c.format));
        f(c.field)->setAsVariant(c.value);
        EXPECT_EQ(f(c.field)->DisplayText(), QString::fromUtf8(c.display)) << c.field << " " << c.format;
        EXPECT_EQ(f(c.field)->AsString(), QString::fromUtf8(c.asString)) << c.field << " " << c.format;
    }
}

TEST_F(FieldTextTest, BooleanDisplayValuesAndGetText)
{
    // The text for true comes first and the one for false second.
    f("B")->setDisplayValues("是;否");
    f("B")->setAsBoolean(false);
    EXPECT_EQ(f("B")->DisplayText(), "否");
    f("S")->setAsString("abc");
    // The flag is true when DisplayText asks and false when Text asks. The handler starts from
    // AsString, which has to stay free of the handler or the two would call each other without
    // end.
    f("S")->OnGetText = [](Field &fld, QString &text, bool display) {
        text = (display ? "[" : "<") + fld.AsString().toUpper() + (display ? "]" : ">");
    };
    EXPECT_EQ(f("S")->DisplayText(), "[ABC]");
    EXPECT_EQ(f("S")->Text(), "<ABC>");
}

TEST_F(FieldTextTest, EditTextUsesEditFormatAndSetTextParses)
{
    f("F")->setDisplayFormat("#,##0.00");
    f("F")->setEditFormat("0.000");
    f("F")->setAsFloat(1234.5);
    EXPECT_EQ(f("F")->Text(), "1234.500");
    f("F")->setText("12.75");
    EXPECT_DOUBLE_EQ(f("F")->AsFloat(), 12.75);
    // Empty text clears a number field to null; it is not read as 0 and not refused.
    f("F")->setText("");
    EXPECT_TRUE(f("F")->IsNull());
    // Without an edit format the display format is the edit text too; money edits as plain fixed.
    f("F")->setEditFormat("");
    f("F")->setAsFloat(1234.5);
    EXPECT_EQ(f("F")->Text(), "1,234.50");
    f("M")->setAsFloat(1234.5);
    EXPECT_EQ(f("M")->Text(), "1234.50");

    f("I")->setAsInteger(5);
    EXPECT_THROW(f("I")->setText("five"), EConvertError);
    EXPECT_EQ(f("I")->AsInteger(), 5) << "a refused text leaves the value";

    // The handler takes over the parsing and must store the value itself. It uses setAsString,
    // since calling setText here would lead back into the handler.
    f("S")->OnSetText = [](Field &fld, const QString &text) { fld.setAsString(text.trimmed()); };
    f("S")->setText("  padded ");
    EXPECT_EQ(f("S")->AsString(), "padded");
}

TEST_F(FieldTextTest, TypedGettersOnNullAndAcrossTypes)
{
    // The fresh record holds only nulls, so each getter falls back to its type's empty value: 0,
    // 0.0, false, an invalid date-time or empty text.
    EXPECT_EQ(f("I")->AsInteger(), 0);
    EXPECT_EQ(f("F")->AsFloat(), 0.0);
    EXPECT_FALSE(f("B")->AsBoolean());
    EXPECT_FALSE(f("T")->AsDateTime().isValid());
    EXPECT_TRUE(f("S")->AsString().isEmpty());
    f("M")->setAsFloat(2.5);
    EXPECT_EQ(f("M")->AsInteger(), 3);
    f("S")->setAsString("12");
    EXPECT_EQ(f("S")->AsInteger(), 12);
    // A string field accepts any text, so the failure comes when the value is read as a number and
    // not when it is set.
    f("S")->setAsString("x");
    EXPECT_THROW(f("S")->AsInteger(), EConvertError);
    f("D")->setAsDateTime(QDateTime(QDate(2024, 1, 31), QTime(18, 30)));
    EXPECT_EQ(f("D")->AsDateTime(), QDateTime(QDate(2024, 1, 31), QTime(0, 0)))
        << "a date field drops the time";
    f("I")->Clear();
    EXPECT_TRUE(f("I")->IsNull());
}

TEST(FieldDefinitions, NamesAreUniqueAndFieldsAreAddedOnlyWhileClosed)
{
    MemDataSet ds;
    ds.addField("Code", ftString, 10);
    // Names are compared without regard to case, so "CODE" clashes with "Code". The refused calls
    // add nothing, which is why the count below is still 1 and index 1 is out of range.
    EXPECT_THROW(ds.addField("CODE", ftInteger), EDatabaseError);
    EXPECT_THROW(ds.addField("", ftInteger), EDatabaseError);
    ds.Open();
    EXPECT_THROW(ds.addField("Late", ftInteger), EDatabaseError);
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(ds.Fields(0)->Index(), 0);
    EXPECT_THROW(ds.Fields(1), EDatabaseError);
}

} // namespace
