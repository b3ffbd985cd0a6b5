// The rows a report run holds in memory are the result's own: same fields,
// same values of the same types, in the result's order, and they outlive it.
#include "platform/db/field.h"
#include "platform/db/memdataset.h"
#include "userreport/wizard/resultrows.h"

#include <QDate>
#include <QDateTime>
#include <gtest/gtest.h>

using namespace userreport;

namespace {

// One source column with its value in the first row; the same entry serves as the expectation
// after the copy.
struct CopiedColumn
{
    const char *name;
    platform::TFieldType type;
    int size;
    QVariant value;
};

// An entry's index is its field position. The values show up lossy copies: 9007199254740993 is
// 2^53 + 1, which a double would round to 9007199254740992, and the time carries 125 milliseconds.
const CopiedColumn copiedColumns[] = {
    { "Field0", platform::ftString, 40, QStringLiteral("冰红茶饮料500ml") },
    { "Field1", platform::ftBCD, 0, 1234.5678 },
    { "Field2", platform::ftLargeint, 0, qlonglong(9007199254740993LL) },
    { "Field3", platform::ftDate, 0, QDate(2004, 2, 29) },
    { "Field4", platform::ftDateTime, 0, QDateTime(QDate(2004, 1, 5), QTime(10, 0, 0, 125)) },
    { "Field5", platform::ftBoolean, 0, true },
    { "Field6", platform::ftFloat, 0, QVariant() }, // NULL stays NULL
};

TEST(ResultRows, CopiesFieldsAndRowsAndOutlivesTheSource)
{
    // Declared outside the inner block, so that the source is destroyed before anything is read
    // back.
    ResultRows rows;
    {
        platform::MemDataSet source;
        for (const CopiedColumn &c : copiedColumns)
            source.addField(QString::fromLatin1(c.name), c.type, c.size);
        source.CreateDataSet();
        QVariantList first, second;
        for (const CopiedColumn &c : copiedColumns) {
            first << c.value;
            // The second row is null in every column, whatever the column's type.
            second << QVariant();
        }
        source.AppendRecord(first);
        source.AppendRecord(second);
        rows.load(source);
    }
    ASSERT_TRUE(rows.Active());
    ASSERT_EQ(rows.FieldCount(), int(std::size(copiedColumns)));
    ASSERT_EQ(rows.RecordCount(), 2);
    rows.First();
    for (const CopiedColumn &c : copiedColumns) {
        // The position comes from the address of c within the array, so the loop variable must
        // stay a reference.
        const platform::Field *f = rows.Fields(int(&c - copiedColumns));
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(c.name));
        EXPECT_EQ(f->DataType(), c.type) << c.name;
        EXPECT_EQ(f->Size(), c.size) << c.name;
        EXPECT_EQ(f->Value(), c.value) << c.name;
        // QVariant may compare numbers of different types as equal, so the type is checked
        // separately.
        EXPECT_EQ(f->Value().metaType(), c.value.metaType()) << c.name;
    }
    rows.Next();
    EXPECT_TRUE(rows.Fields(1)->Value().isNull());
    EXPECT_FALSE(rows.CanModify());
}

// A later result of other fields replaces the earlier ones; a sort of the
// earlier rows is gone with them.
TEST(ResultRows, ALaterLoadTakesTheNewFieldsUnsorted)
{
    platform::MemDataSet wide, narrow;
    wide.addField(QStringLiteral("Field0"), platform::ftInteger);
    wide.addField(QStringLiteral("Field1"), platform::ftInteger);
    wide.CreateDataSet();
    wide.AppendRecord({ 1, 2 });
    narrow.addField(QStringLiteral("Field0"), platform::ftString, 10);
    narrow.CreateDataSet();
    for (const char *v : { "b", "c", "a" })
        narrow.AppendRecord({ QString::fromLatin1(v) });

    ResultRows rows;
    rows.load(wide);
    // Sorts by a field that the next result lacks, so a sort that was kept would name a missing
    // field.
    rows.setSort(QStringLiteral("Field1 DESC"));
    rows.load(narrow);
    ASSERT_EQ(rows.FieldCount(), 1);
    EXPECT_EQ(rows.Fields(0)->DataType(), platform::ftString);
    EXPECT_TRUE(rows.Sort().isEmpty());
    QStringList shown;
    for (rows.First(); !rows.Eof(); rows.Next())
        shown << rows.Fields(0)->AsString();
    // The order b c a is neither ascending nor descending, so a leftover sort in either direction
    // would show.
    EXPECT_EQ(shown.join(QLatin1Char(' ')).toStdString(), "b c a");

    narrow.Close();
    // Loading from a closed dataset throws, and the rows held until then are dropped as well: the
    // object ends up inactive.
    EXPECT_THROW(rows.load(narrow), platform::Exception);
    EXPECT_FALSE(rows.Active());
}

} // namespace
