/*
 * Pins the exact SQL text that SqlGenerator writes from a report definition, spaces and line ends
 * included, for the original dialect and, where they differ, for SQLite. The fixtures fill a
 * TRepQuery and a fake catalogue, then compare whole statements or single clauses with literal
 * strings. Clauses built directly need AssignSqlAliases first, while the full statement builders
 * are called without it. Further tests cover parameter values taken from input rows and the
 * refusal of semicolons that an engine would read as statement separators.
 */
#include "platform/db/memdataset.h"
#include "platform/exception.h"
#include "sqlfakes.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/sqlgenerator.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

const QString Inner = QStringLiteral("内联");
const QString Left = QStringLiteral("左联");
const QString Right = QStringLiteral("右联");

// Every test gets its own empty definition and catalogue. A test must fill them before it builds
// text, since the generator looks names up while it translates.
class GeneratorTest : public testing::Test
{
protected:
    QString from(const ReportDialect &dialect = ReportDialect::original())
    {
        SqlGenerator g(catalogue, messages, dialect);
        // The FROM clause writes the short aliases, so they must be assigned first. Repeating this
        // on each call picks up views added since the last one.
        g.AssignSqlAliases(&q);
        return g.BuildFromClause(&q, false);
    }
    // Views A, B, C, ... with View_Id VA, VB, ... and joins whose conditions
    // name the pair: a column of the first view.
    void views(const QString &letters)
    {
        // The letters "AB" give view A on VA and view B on VB, which receive the SQL aliases a and
        // b.
        for (QChar c : letters)
            addView(q, c, QStringLiteral("V") + c);
    }
    void join(const QString &v1, const QString &v2, const QString &kind)
    {
        // Joining A to B uses the condition JAB, registered as a column of VA under the same name.
        // It therefore comes out of translation unchanged, and the expected text shows which
        // relation supplied each condition.
        const QString condition = QStringLiteral("J") + v1 + v2;
        catalogue.add(QStringLiteral("V") + v1, condition, condition);
        addRelation(q, v1, v2, kind, condition);
    }

    TRepQuery q;
    FakeCatalogue catalogue;
    RecordingMessages messages;
    // Declared after catalogue and messages because members are initialised in that order and the
    // generator is built from both.
    SqlGenerator gen { catalogue, messages, ReportDialect::original() };
};

// The two-view report with one total, its filters and its sort key.
class WorkedExampleTest : public GeneratorTest
{
protected:
    void SetUp() override
    {
        addView(q, QStringLiteral("订单"), QStringLiteral("V_ORDER"));
        addView(q, QStringLiteral("客户"), QStringLiteral("V_CUSTOMER"));
        addRelation(q, QStringLiteral("订单"), QStringLiteral("客户"), Left,
            QStringLiteral("[订单.客户编号]=[客户.编号]"));
        // The catalogue maps the names used in expressions to real columns, so [订单.客户编号] becomes
        // a.CUSTNO. The output fields below carry their column name directly in EName.
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("客户编号"), QStringLiteral("CUSTNO"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("日期"), QStringLiteral("ORDERDATE"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("金额"), QStringLiteral("AMOUNT"));
        catalogue.add(QStringLiteral("V_CUSTOMER"), QStringLiteral("编号"), QStringLiteral("ID"));
        catalogue.add(QStringLiteral("V_CUSTOMER"), QStringLiteral("名称"), QStringLiteral("CUSTNAME"));
        addField(
            q, QStringLiteral("客户"), QStringLiteral("CUSTNAME"), QString(), QStringLiteral("客户名称"));
        addField(q, QStringLiteral("订单"), QStringLiteral("AMOUNT"), QStringLiteral("合计"),
            QStringLiteral("金额合计"));
        addParameter(q, QStringLiteral("起始日期"), QStringLiteral("日期"), QStringLiteral("01/01/2004"));
        q.WhereText = QStringLiteral(" [订单.日期] >= 参数(\"起始日期\")");
        // The filter names an output column that is a total, so it has to end up in HAVING with
        // the whole Sum expression in place of the name.
        q.FilterText = QStringLiteral(" [查询结果.金额合计] > 1000");
        // The sort key refers to the query result instead of a view, so it is written as the
        // output name Field1 and needs no EName.
        addSortKey(
            q, QStringLiteral("查询结果"), QStringLiteral("金额合计"), QString(), QStringLiteral("降序"));
    }
};

// Covers every clause in one statement: the plain column 客户名称 becomes the GROUP BY key because the
// other column is a total.
TEST_F(WorkedExampleTest, StatementTextLineByLine)
{
    const QString expected
        = QStringLiteral("Select \r\n"
                         "    b.CUSTNAME Field0, \r\n"
                         "     Sum(a.AMOUNT) Field1\r\n"
                         " From \r\n"
                         "    V_ORDER a    Left Join     V_CUSTOMER b On (a.CUSTNO=b.ID)\r\n"
                         " Where  a.ORDERDATE >= '01/01/2004'\r\n"
                         " Group by     b.CUSTNAME\r\n"
                         " Having   Sum(a.AMOUNT)  > 1000\r\n"
                         " Order by     Field1 Desc ");
    EXPECT_EQ(gen.BuildQueryText(&q), expected);

    const ReportStatement run = gen.BuildQuerySQL(&q);
    QString bound = expected;
    // The statement that is run differs from the display text only here: the quoted date gives way
    // to a named parameter.
    bound.replace(QStringLiteral("'01/01/2004'"), QStringLiteral(":ReportParam1"));
    EXPECT_EQ(run.sql, bound);
    ASSERT_EQ(run.params.size(), 1);
    EXPECT_EQ(run.params[0].first, "ReportParam1");
    // The value is bound as a date and not as the typed text, which is why its type matters as
    // well as its content.
    EXPECT_EQ(run.params[0].second, QVariant(QDate(2004, 1, 1)));
}

// The test statements check one clause at a time. The join and where tests contain 1=2, so they
// return no rows and only make the engine parse the text.
TEST_F(WorkedExampleTest, TestStatements)
{
    EXPECT_EQ(gen.JoinTestSQL(&q),
        QStringLiteral(
            "Select 1 as A From     V_ORDER a    Left Join     V_CUSTOMER b On (a.CUSTNO=b.ID) Where 1=2 "));
    // The where test lists the views with commas instead of joining them, so a bad join condition
    // cannot spoil it. The date is the fixed sample 01/01/2000, not the parameter's own
    // 01/01/2004.
    EXPECT_EQ(gen.WhereTestSQL(&q),
        QStringLiteral("Select 1 as Field1 From  V_ORDER a , V_CUSTOMER b Where (1=2) and "
                       "( a.ORDERDATE >= '01/01/2000') "));
    // The having test keeps the columns and the grouping, which HAVING depends on, but leaves out
    // the WHERE clause and the sort order.
    EXPECT_EQ(gen.HavingTestSQL(&q),
        QStringLiteral(
            "Select     b.CUSTNAME Field0, \r\n     Sum(a.AMOUNT) Field1 From     V_ORDER a    Left Join "
            "    V_CUSTOMER b On (a.CUSTNO=b.ID) \r\n  Group By     b.CUSTNAME \r\n  Having   "
            "Sum(a.AMOUNT)  > 1000"));
}

TEST_F(WorkedExampleTest, EngineDialectChangesOnlyItsPlaces)
{
    // The SQLite dialect writes the sample date in year-month-day form; the rest of the where test
    // stays as above.
    SqlGenerator sqlite(catalogue, messages, ReportDialect::forEngine(platform::Engine::SQLite));
    EXPECT_EQ(sqlite.WhereTestSQL(&q),
        QStringLiteral("Select 1 as Field1 From  V_ORDER a , V_CUSTOMER b Where (1=2) "
                       "and ( a.ORDERDATE >= '2000-01-01') "));
    // Totals go through the exact sum SQLite is given, and the other output
    // columns break ties of the sort keys; nothing else changes.
    QString exact = gen.BuildQuerySQL(&q).sql;
    // The leading space keeps the match to the function name. It occurs twice, in the select list
    // and in HAVING, and both must change.
    exact.replace(QStringLiteral(" Sum("), QStringLiteral(" ExactSum("));
    EXPECT_EQ(sqlite.BuildQuerySQL(&q).sql, exact + QStringLiteral(", Field0"));
}

TEST_F(WorkedExampleTest, BadParameterValueIsRefusedBeforeAnyText)
{
    // The parameter is of type 日期, and this text does not convert to a date, so building the
    // runnable statement throws.
    q.Parameters[0]->Value = QStringLiteral("01/01/2004' or '1'='1");
    EXPECT_THROW(gen.BuildQuerySQL(&q), platform::Exception);
    // The display text is not run; it shows what was typed.
    EXPECT_TRUE(gen.BuildQueryText(&q).contains(QStringLiteral("'01/01/2004' or '1'='1'")));
}

TEST_F(GeneratorTest, FromClauseShapes)
{
    views(QStringLiteral("A"));
    EXPECT_EQ(from(), QStringLiteral("    VA a"));

    TRepQuery fresh;
    // Empties the view list and keeps the rest of q. Without it the next call would add a second A
    // beside the first.
    std::swap(q.Views, fresh.Views);
    views(QStringLiteral("ABC"));
    join(QStringLiteral("A"), QStringLiteral("B"), Inner);
    // C is named first in the relation although B is already placed. An inner join works from
    // either side, so C is still the view that gets joined and JCB is written as stored.
    join(QStringLiteral("C"), QStringLiteral("B"), Inner);
    EXPECT_EQ(from(), QStringLiteral("    VA a  Inner Join VB b On (JAB)   Inner Join VC c On (JCB) "));

    // This closes the triangle A, B, C. A view is joined only once, so the extra condition is
    // combined with the other one on C's join, and JAC comes first although it was added last.
    join(QStringLiteral("A"), QStringLiteral("C"), Inner);
    EXPECT_EQ(
        from(), QStringLiteral("    VA a  Inner Join VB b On (JAB)   Inner Join VC c On (JAC)  and (JCB) "));
}

TEST_F(GeneratorTest, GroupsAttachLeftOrInFront)
{
    // Views linked by inner joins form one group, here A with B, and outer joins then connect
    // whole groups. The side whose rows are all kept has to stand in front, so a right join is
    // written as a left join with the order turned round.
    views(QStringLiteral("ABC"));
    join(QStringLiteral("A"), QStringLiteral("B"), Inner);
    join(QStringLiteral("B"), QStringLiteral("C"), Right); // all rows of C: C goes in front
    EXPECT_EQ(from(), QStringLiteral("    VC c  Left Join     VA a  Inner Join VB b On (JAB)  On (JBC)"));
    // The engines we run on need the joined views in parentheses there.
    EXPECT_EQ(from(ReportDialect::forEngine(platform::Engine::SQLite)),
        QStringLiteral("    VC c  Left Join (    VA a  Inner Join VB b On (JAB) ) On (JBC)"));

    // Drops the relation between B and C, leaving only the inner join of A and B before the
    // opposite direction is tried.
    q.Relations.removeAt(1);
    join(QStringLiteral("C"), QStringLiteral("B"), Right); // stored the other way round: B's rows kept
    EXPECT_EQ(from(), QStringLiteral("    VA a  Inner Join VB b On (JAB)     Left Join     VC c On (JCB)"));
}

TEST_F(GeneratorTest, LaterGroupAttachesOnSecondPass)
{
    // B is related only to C, and C comes after it in the list. B therefore cannot be attached
    // until C has been, which takes another pass over the groups.
    views(QStringLiteral("ABC"));
    join(QStringLiteral("C"), QStringLiteral("A"), Right); // A kept: C is appended
    join(QStringLiteral("B"), QStringLiteral("C"), Right);
    EXPECT_EQ(
        from(), QStringLiteral("    VA a    Left Join     VC c On (JCA)    Left Join     VB b On (JBC)"));
}

TEST_F(GeneratorTest, JoinErrors)
{
    // Two views without any relation: no FROM clause can connect them, so an exception is expected
    // instead of a cross product.
    views(QStringLiteral("AB"));
    try {
        from();
        FAIL() << "unjoined views accepted";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), "存在未联接的数据视图,请检查!");
    }
    views(QStringLiteral("C"));
    // A and B form one group through the inner join. A left C puts that group in front of C, while
    // B right C puts C in front of the group, and both cannot hold.
    join(QStringLiteral("A"), QStringLiteral("C"), Left);
    join(QStringLiteral("B"), QStringLiteral("C"), Right);
    join(QStringLiteral("A"), QStringLiteral("B"), Inner);
    try {
        from();
        FAIL() << "conflicting directions accepted";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), "数据视图的联接关系存在冲突,请检查!");
    }
}

TEST_F(GeneratorTest, RelationsMatchAliasesAsTheListsDo)
{
    addView(q, QStringLiteral("Orders"), QStringLiteral("VO"));
    addView(q, QStringLiteral("Lines"), QStringLiteral("VL"));
    catalogue.add(QStringLiteral("VO"), QStringLiteral("x"), QStringLiteral("x"));
    // The relation spells the aliases ORDERS and lines, the views Orders and Lines. They must
    // match without regard to case, or the views would count as unjoined.
    addRelation(q, QStringLiteral("ORDERS"), QStringLiteral("lines"), Inner, QStringLiteral("x"));
    EXPECT_EQ(from(), QStringLiteral("    VO a  Inner Join VL b On (x) "));
}

TEST_F(GeneratorTest, AliasesPastTheAlphabet)
{
    // The letter is the index modulo 26, and the number after it is the index divided by 26, left
    // out when it is 0. Index 54 is 2 * 26 + 2, which gives c2.
    for (int i = 0; i < 55; ++i)
        addView(q, QStringLiteral("V%1").arg(i), QStringLiteral("T%1").arg(i));
    SqlGenerator::AssignSqlAliases(&q);
    EXPECT_EQ(q.Views[0]->SqlAlias, "a");
    EXPECT_EQ(q.Views[25]->SqlAlias, "z");
    EXPECT_EQ(q.Views[26]->SqlAlias, "a1");
    EXPECT_EQ(q.Views[27]->SqlAlias, "b1");
    EXPECT_EQ(q.Views[54]->SqlAlias, "c2");
}

TEST_F(GeneratorTest, GroupingAndHaving)
{
    views(QStringLiteral("A"));
    addField(q, QStringLiteral("A"), QStringLiteral("X"), QString(), QStringLiteral("x"));
    addField(q, QStringLiteral("A"), QStringLiteral("Y"), QString(), QStringLiteral("y"));
    // The filter applies to totals. With no aggregate among the columns there is nothing to group,
    // so the expected text has no HAVING clause.
    q.FilterText = QStringLiteral("[x] > 1");
    EXPECT_EQ(gen.BuildQueryText(&q),
        QStringLiteral("Select \r\n    a.X Field0, \r\n    a.Y Field1\r\n From \r\n    VA a"));

    // Once X is an average, the remaining plain column Y must be grouped, and the filter on x now
    // expands to AVG(a.X).
    q.Fields[0]->AggeRate = QStringLiteral("平均");
    EXPECT_EQ(gen.BuildQueryText(&q),
        QStringLiteral("Select \r\n     AVG(a.X) Field0, \r\n    a.Y Field1\r\n From \r\n    VA "
                       "a\r\n Group by     a.Y\r\n Having  AVG(a.X)  > 1"));

    // Every column a total: no GROUP BY, and the filter on totals still applies.
    q.Fields[1]->AggeRate = QStringLiteral("最大");
    EXPECT_EQ(gen.BuildQueryText(&q),
        QStringLiteral("Select \r\n     AVG(a.X) Field0, \r\n     Max(a.Y) Field1\r\n From "
                       "\r\n    VA a\r\n Having  AVG(a.X)  > 1"));
    EXPECT_EQ(gen.HavingTestSQL(&q),
        QStringLiteral("Select      AVG(a.X) Field0, \r\n     Max(a.Y) Field1 From     VA a "
                       "\r\n  Having  AVG(a.X)  > 1"));
}

TEST_F(GeneratorTest, WhereClauseNeedsText)
{
    views(QStringLiteral("A"));
    addField(q, QStringLiteral("A"), QStringLiteral("X"), QString(), QStringLiteral("x"));
    // A text of line breaks alone counts as empty. Otherwise the statement would end in a bare
    // Where, which no engine accepts.
    q.WhereText = QStringLiteral("\r\n");
    EXPECT_FALSE(gen.BuildQueryText(&q).contains(QStringLiteral("Where")));
    // x has no catalogue entry here; the reference is found among the output fields and replaced
    // by that field's a.X.
    q.WhereText = QStringLiteral("[x]>0");
    EXPECT_TRUE(gen.BuildQueryText(&q).endsWith(QStringLiteral("\r\n Where a.X>0")));
}

TEST_F(GeneratorTest, OrderBy)
{
    views(QStringLiteral("A"));
    addField(q, QStringLiteral("A"), QStringLiteral("X"), QString(), QStringLiteral("x"));
    addField(q, QStringLiteral("A"), QStringLiteral("Y"), QString(), QStringLiteral("y"));
    // No output field is called gone, so this key is left out of the first expected text. The key
    // y is entered twice below, and both entries are kept in their order.
    addSortKey(q, QStringLiteral("A"), QStringLiteral("gone"), QStringLiteral("G"), QStringLiteral("升序"));
    addSortKey(q, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("Y"), QStringLiteral("升序"));
    addSortKey(q, QStringLiteral("A"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("降序"));
    addSortKey(q, QStringLiteral("A"), QStringLiteral("y"), QStringLiteral("Y"), QStringLiteral("升序"));
    // BuildOrderBy is called directly, and the a in a.G below is the alias assigned here.
    SqlGenerator::AssignSqlAliases(&q);
    EXPECT_EQ(gen.BuildOrderBy(&q), QStringLiteral("    Field1,\r\n    Field0 Desc ,\r\n   Field1"));
    // For a definition of version 1, a key without a matching output field is kept and written as
    // a column of its view.
    q.Version = 1;
    EXPECT_EQ(
        gen.BuildOrderBy(&q), QStringLiteral("    a.G,\r\n   Field1,\r\n    Field0 Desc ,\r\n   Field1"));
}

TEST(SqlGeneratorInputs, ParameterValuesFromTheInputRows)
{
    TRepQuery q;
    for (const char *name : { "p1", "p2", "p3" })
        addParameter(q, QString::fromUtf8(name), QStringLiteral("字符"), QStringLiteral("old"));
    platform::MemDataSet inputs;
    inputs.addField(QStringLiteral("Name"), platform::ftString, 40);
    inputs.addField(QStringLiteral("InputValue"), platform::ftString, 40);
    inputs.CreateDataSet();
    // The rows as a title click may have sorted them: each value goes by name.
    for (const auto &[name, v] : { std::pair { "p3", QVariant(QStringLiteral("c")) }, std::pair { "p1", QVariant(QStringLiteral("a")) },
             std::pair { "p2", QVariant() } }) {
        // The rows arrive as p3, p1, p2. Matching by position would give p1 the value c.
        inputs.Append();
        inputs.FieldByName(QStringLiteral("Name"))->setAsString(QString::fromUtf8(name));
        inputs.FieldByName(QStringLiteral("InputValue"))->setValue(v);
        inputs.Post();
    }
    SqlGenerator::ApplyParameterInputs(&q, &inputs);
    EXPECT_EQ(q.Parameters[0]->Value, "a");
    // A null input replaces the old value with an empty text; it does not leave "old" standing.
    EXPECT_EQ(q.Parameters[1]->Value, "");
    EXPECT_EQ(q.Parameters[2]->Value, "c");
    // The cursor is expected on the first row after the call, whatever row was current before.
    EXPECT_EQ(inputs.RecNo(), 1);
}

TEST(SqlGeneratorInputs, HasAggregate)
{
    TRepQuery q;
    addField(q, QStringLiteral("A"), QStringLiteral("X"), QString(), QStringLiteral("x"));
    EXPECT_FALSE(SqlGenerator::HasAggregate(&q));
    // One aggregated field is enough, even beside a plain one.
    addField(q, QStringLiteral("A"), QStringLiteral("X"), QStringLiteral("计数"), QStringLiteral("n"));
    EXPECT_TRUE(SqlGenerator::HasAggregate(&q));
}

} // namespace

namespace {

TEST(StatementSeparators, AsTheEngineReadsTheText)
{
    struct Case
    {
        const char *sql;
        bool postgres; // refused on PostgreSQL
        bool sqlite;   // refused on SQLite
    };
    // A semicolon counts only outside strings, quoted names and comments, and the engines disagree
    // on where those end. PostgreSQL knows $a$ quoting, backslash escapes in E'' strings, nested
    // comments and a line comment ended by \r; SQLite has none of these. In E'a\'' PostgreSQL
    // closes the string at the last quote, so the next semicolon separates, while SQLite reads ''
    // as an escaped quote and stays inside the string.
    const Case cases[] = {
        {"select 1 as A", false, false},
        {"select ';' as A", false, false},
        {"select 'it''s;' as A", false, false},
        {"select \"a;b\" from t", false, false},
        {"select 1 -- ; comment\n", false, false},
        {"select 1 /* ; */ as A", false, false},
        {"select 1; delete from t", true, true},
        {"select 1 as A;", true, true},
        {"select 'a'';' ; delete from t", true, true},
        {"select $a$; delete from t; $a$", false, true},
        {"select E'a\\'' ; delete from t; select 'x'", true, false},
        {"select 'a\\' ; delete from t; select '", true, true},
        {"select 1 /* /* */ ; */", false, true},
        {"select 1 --\r; delete from t\n", true, false},
    };
    const QString refusal = QStringLiteral("查询语句中不能包含分号(;)");
    // Each text is tried on both engines. Returning normally is right only for an accepted text
    // and throwing only for a refused one, so a mistake in either direction fails and prints the
    // statement.
    for (const Case &c : cases) {
        for (const auto [engine, refused] : { std::pair { platform::Engine::PostgreSQL, c.postgres },
                 std::pair { platform::Engine::SQLite, c.sqlite } }) {
            try {
                ReportStatementRunner::refuseSeparators(QString::fromUtf8(c.sql), engine);
                EXPECT_FALSE(refused) << c.sql;
            } catch (const platform::Exception &e) {
                EXPECT_TRUE(refused) << c.sql;
                EXPECT_EQ(e.message(), refusal);
            }
        }
    }
}

} // namespace
