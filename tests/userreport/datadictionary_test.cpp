/*
 * Checks how a name in a report formula becomes a value from the current result row. Fixture pairs
 * an in-memory cursor with a dictionary whose Aliases map column names to output names, and read()
 * runs the lookup in its two steps, FindName and then GetValue. The cursor's position is shared
 * state: moving it changes what GetValue returns for names already found. The last test checks the
 * quote stripping on its own.
 */
#include "userreport/engine/memoryresultcursor.h"
#include "userreport/formula/datadictionary.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

using Col = MemoryResultCursor::Column;

// Four output columns and one row; output names as the designer shows them.
struct Fixture
{
    MemoryResultCursor rows{ { Col{ QStringLiteral("Field0"), ResultColumnType::Text },
        Col{ QStringLiteral("Field1"), ResultColumnType::Other }, Col{ QStringLiteral("Field2"), ResultColumnType::Boolean },
        Col{ QStringLiteral("Field3"), ResultColumnType::Text } } };
    TKvDataDictionary dictionary;

    Fixture(const QString &name0 = QStringLiteral("单号"), const QString &name1 = QStringLiteral("金额"),
        const QString &name2 = QStringLiteral("已结"))
    {
        rows.appendRow({ FormulaValue(QStringLiteral("B001")), FormulaValue(12.5), FormulaValue(true),
            FormulaValue(QStringLiteral("陈静")) });
        // A second row of nulls, reached in the cache test by next(); first() then puts the cursor
        // on the B001 row, so the other tests read real values.
        rows.appendRow({ FormulaValue::null(), FormulaValue::null(), FormulaValue::null(), FormulaValue::null() });
        rows.first();
        dictionary.Aliases.SetVariable(QStringLiteral("Field0"), FormulaValue(name0));
        dictionary.Aliases.SetVariable(QStringLiteral("Field1"), FormulaValue(name1));
        dictionary.Aliases.SetVariable(QStringLiteral("Field2"), FormulaValue(name2));
        dictionary.Aliases.SetVariable(QStringLiteral("Field3"), FormulaValue(QStringLiteral("客户名称")));
    }
    // Looks a name up and reads it; an unresolved name gives a default FormulaValue, which is why
    // the tests check misses with isEmpty().
    FormulaValue read(const QString &name)
    {
        return dictionary.FindName(name, &rows) ? dictionary.GetValue(name) : FormulaValue();
    }
};

TEST(DataDictionary, OutputNamesAndColumnNamesResolve)
{
    Fixture f;
    EXPECT_TRUE(f.read(QStringLiteral("客户名称")).sameAs(FormulaValue(QStringLiteral("陈静"))));
    // Column names match whatever their case, and quotes around a name do not stop it from
    // resolving.
    EXPECT_TRUE(f.read(QStringLiteral("FIELD3")).sameAs(FormulaValue(QStringLiteral("陈静"))));
    EXPECT_TRUE(f.read(QStringLiteral("金额")).sameAs(FormulaValue(12.5)));
    EXPECT_TRUE(f.read(QStringLiteral("没有")).isEmpty());
    EXPECT_TRUE(f.read(QStringLiteral("\"Field0\"")).sameAs(FormulaValue(QStringLiteral("B001"))));
}

// Dotted names resolve against the report's own result only, never other open data.
TEST(DataDictionary, DottedNamesReadTheReportsOwnResult)
{
    Fixture f;
    EXPECT_TRUE(f.read(QStringLiteral("查询结果.金额")).sameAs(FormulaValue(12.5)));
    EXPECT_TRUE(f.read(QStringLiteral("dmPrintStyle.qryTmp.\"客户名称\"")).sameAs(FormulaValue(QStringLiteral("陈静"))));
    EXPECT_TRUE(f.read(QStringLiteral("Form1.Table1.Nothing")).isEmpty());
}

TEST(DataDictionary, SecondUseComesFromTheCache)
{
    Fixture f;
    ASSERT_TRUE(f.dictionary.FindName(QStringLiteral("客户名称"), &f.rows));
    // With the aliases gone and no cursor passed, a remembered lookup is what still finds the
    // name. The column is remembered, not its value: after next() the same name reads the second
    // row.
    f.dictionary.Aliases.Clear();
    EXPECT_TRUE(f.dictionary.FindName(QStringLiteral("客户名称"), nullptr));
    f.rows.next();
    // Nulls: empty text, false by the column's type; a number stays NULL.
    EXPECT_TRUE(f.dictionary.GetValue(QStringLiteral("客户名称")).sameAs(FormulaValue(QString())));
    EXPECT_TRUE(f.read(QStringLiteral("field2")).sameAs(FormulaValue(false)));
    EXPECT_TRUE(f.read(QStringLiteral("field1")).isNull());
}

TEST(DataDictionary, OutputNamedLikeAnotherColumnReadsItsOwnColumn)
{
    // Output 2 is called "Field0" and output 1 "Field2": the name is mapped once, so
    // [Field0] reads output 2, never column Field1 by way of a second mapping.
    Fixture f(QStringLiteral("单号"), QStringLiteral("Field2"), QStringLiteral("Field0"));
    EXPECT_TRUE(f.read(QStringLiteral("Field0")).sameAs(FormulaValue(true)));
    EXPECT_TRUE(f.read(QStringLiteral("查询结果.Field0")).sameAs(FormulaValue(true)));
    EXPECT_TRUE(f.read(QStringLiteral("查询结果.\"Field2\"")).sameAs(FormulaValue(12.5)));
    EXPECT_TRUE(f.read(QStringLiteral("field2")).sameAs(FormulaValue(12.5)));
}

TEST(DataDictionary, Unquote)
{
    // The quotes go when they enclose some text; an empty pair and a lone opening quote come back
    // unchanged.
    EXPECT_EQ(Unquote(QStringLiteral("\"ab\"")), QStringLiteral("ab"));
    EXPECT_EQ(Unquote(QStringLiteral("\"\"")), QStringLiteral("\"\""));
    EXPECT_EQ(Unquote(QStringLiteral("\"a")), QStringLiteral("\"a"));
}

} // namespace
