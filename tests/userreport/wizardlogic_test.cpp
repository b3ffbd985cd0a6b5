/*
 * Checks the report wizard's rules without opening a window: choosing data views and joining them,
 * naming output columns, sort keys, join rows, parameters and the text pieces of expressions. The
 * row classes share one pattern: a list is loaded from a TRepQuery or filled by hand, edited by
 * index, and then written back to the query in one call. ParameterList differs, since it works
 * straight on the query it was given. Refused input is reported by an exception or by a message
 * with the index of the faulty row.
 */
#include "platform/exception.h"
#include "platform/text/gbk.h"
#include "tests/userreport/utf8text.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/wizard/exprpieces.h"
#include "userreport/wizard/outputfieldrows.h"
#include "userreport/wizard/parameterlist.h"
#include "userreport/wizard/relationrows.h"
#include "userreport/wizard/sortkeylist.h"
#include "userreport/wizard/viewchooser.h"

#include <gtest/gtest.h>

using namespace userreport;

namespace {

// The alias is stored in the view and also used as its key in q.Views, because two copies of one
// view share id and name and differ only in alias.
void addView(TRepQuery &q, const QString &id, const QString &name, const QString &alias)
{
    auto v = std::make_unique<TRepView>();
    v->View_Id = id;
    v->View_Name = name;
    v->Alias = alias;
    q.Views.add(alias, std::move(v));
}

TRepField column(const QString &alias, const QString &cname, const QString &type)
{
    TRepField f;
    f.View_Alias = alias;
    f.CName = cname;
    f.EName = cname + u("_e");
    f.DataType = type;
    return f;
}

// ---- data views ----

TEST(ViewChooserTest, TypeListIsOrderedWithAndWithoutExtraType)
{
    EXPECT_EQ(ViewChooser::viewTypeSql(0),
        u("Select * from MAKEMAKEREPORTDATAVIEWTYPE Where Type_ID<6 or Type_ID=99 Order By Type_ID"));
    EXPECT_EQ(ViewChooser::viewTypeSql(7),
        u("Select * from MAKEMAKEREPORTDATAVIEWTYPE Where Type_ID<6 or Type_ID=99 or Type_ID=7 Order By "
          "Type_ID"));
}

TEST(ViewChooserTest, AvailableViewsOfAllTypesAndOfOneType)
{
    // The first argument picks one type and 0 asks for the whole range. The permitted types then
    // stand in parentheses, without which And would bind tighter than the ors and invisible views
    // of types 99 and 6 would come through. The second argument adds the extra type to that list.
    EXPECT_EQ(ViewChooser::availableViewsSql(0, 6),
        u("Select * From MAKEREPORTDATAVIEW \nWhere Visible=1 And VIEW_Name <>'虚拟记录' And (Type_ID<6 or "
          "Type_ID=99 or Type_ID=6) Order By Type_Id,View_Name"));
    EXPECT_EQ(ViewChooser::availableViewsSql(3, 0),
        u(" Select * From MAKEREPORTDATAVIEW \n Where Visible=1 and VIEW_Name <>'虚拟记录'\n And Type_Id=3 "
          "Order "
          "By Type_Id,View_Name"));
}

TEST(ViewChooserTest, CopiesOfOneViewGetNumberedAliasesAndReuseFreedOnes)
{
    ViewChooser c;
    c.add(u("V1"), u("销售"));
    c.add(u("V1"), u("销售"));
    c.add(u("V1"), u("销售"));
    ASSERT_EQ(c.chosen().size(), 3u);
    EXPECT_EQ(c.chosen()[0].Alias, u("销售_1"));
    EXPECT_EQ(c.chosen()[1].Alias, u("销售_2"));
    EXPECT_EQ(c.chosen()[2].Alias, u("销售_3"));
    // Removing the first copy leaves _2 and _3. The next add takes the freed 1 rather than 4, and
    // goes to the end of the list, so a copy's number says nothing about its position.
    c.removeAt(0);
    c.add(u("V1"), u("销售"));
    EXPECT_EQ(c.chosen()[2].Alias, u("销售_1"));
}

TEST(ViewChooserTest, WriteBackDropsWhatNamesARemovedViewAndJoinsNewOnes)
{
    TRepQuery q;
    addView(q, u("IdA"), u("A"), u("A"));
    addView(q, u("IdC"), u("C"), u("C"));
    // The relation and the field both name C, so removing that view has to take them along;
    // otherwise they would point at an alias the query no longer has.
    auto rel = std::make_unique<TRepRelation>();
    rel->View1 = u("A");
    rel->View2 = u("C");
    q.Relations.add(std::move(rel));
    auto f = std::make_unique<TRepField>(column(u("C"), u("x"), u("整数")));
    q.Fields.add(std::move(f));

    ViewChooser c;
    c.load(q);
    c.removeAt(1);
    c.add(u("IdB"), u("B"));
    std::vector<std::pair<QString, QString>> asked;
    const auto joins = [&](const QString &a, const QString &b) {
        asked.emplace_back(a, b);
        return std::vector<StoredJoin> { { u("IdB"), u("IdA"), u("B"), u("A"), u("左联"),
            u("[B.x]=[A.y]") } };
    };
    // The result is the next wizard step: 2, the joins, when there are two views, or 3 when a
    // single view leaves nothing to join.
    EXPECT_EQ(c.apply(q, joins), 2);
    ASSERT_EQ(q.Views.count(), 2);
    EXPECT_EQ(q.Views[1]->Alias, u("B"));
    EXPECT_EQ(q.Fields.count(), 0);
    ASSERT_EQ(q.Relations.count(), 1);
    EXPECT_EQ(q.Relations[0]->View1, u("A"));
    EXPECT_EQ(q.Relations[0]->View2, u("B"));
    // The older view stays on the left, so the stored "B left join A" is turned round to "A right
    // join B", which selects the same rows. The condition needs no change, because it names both
    // sides itself.
    EXPECT_EQ(q.Relations[0]->JoinType, u("右联"));
    EXPECT_EQ(q.Relations[0]->JoinOn, u("[B.x]=[A.y]"));
    EXPECT_EQ(asked, (std::vector<std::pair<QString, QString>> { { u("IdA"), u("IdB") } }));
}

TEST(ViewChooserTest, NothingChosenIsRefusedAndOneViewGoesToStepThree)
{
    TRepQuery q;
    ViewChooser c;
    const auto none = [](const QString &, const QString &) { return std::vector<StoredJoin>(); };
    try {
        c.apply(q, none);
        FAIL();
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), u("请至少选择一个视图"));
    }
    c.add(VirtualViewId, VirtualViewName);
    EXPECT_EQ(c.apply(q, none), 3);
}

TEST(ViewChooserTest, JoinPrefixesAreRewrittenAsWholeNamesOnly)
{
    // "Sale." must not rewrite the end of "PosSale.": the old plain replace did.
    TRepQuery q;
    addView(q, u("IdA"), u("Sale"), u("Sale"));
    TRepView n { u("IdB"), u("Line"), u("Line_2"), QString() };
    const auto joins = [](const QString &, const QString &) {
        return std::vector<StoredJoin> { { u("IdA"), u("IdB"), u("Sale"), u("Line"), u("内联"),
            u("[sale.no]=[Line.no] and [PosSale.x]=[IdA.y] and [IdB.z]=1") } };
    };
    AddDefaultJoins(q, n, joins);
    ASSERT_EQ(q.Relations.count(), 1);
    EXPECT_EQ(q.Relations[0]->JoinType, u("内联"));
    // A prefix may be the view's name or its id, in either letter case: [sale.no] and [IdA.y] both
    // get Sale, [Line.no] and [IdB.z] both get the alias Line_2. PosSale belongs to neither view
    // and passes through.
    EXPECT_EQ(q.Relations[0]->JoinOn, u("[Sale.no]=[Line_2.no] and [PosSale.x]=[Sale.y] and [Line_2.z]=1"));
    EXPECT_EQ(q.Relations[0]->key(), u("Sale--Line_2"));
}

TEST(ViewChooserTest, ReplaceViewPrefixCases)
{
    struct Case
    {
        const char *text, *prefix, *out;
    };
    // A prefix counts only where a name begins. In the first row [A.x] and [a.y] are replaced, as
    // case is ignored, while the A of BA. follows a letter. A Chinese character or an underscore
    // in front blocks the match too, and the start of the text counts as a beginning.
    for (const Case c : std::initializer_list<Case> { { "[A.x]+[BA.x]+[a.y]", "A.", "[N.x]+[BA.x]+[N.y]" },
             { "A.x", "A.", "N.x" }, { "[销售A.x]", "A.", "[销售A.x]" }, { "[x_A.y]", "A.", "[x_A.y]" },
             { "", "A.", "" } }) {
        EXPECT_EQ(replaceViewPrefix(u(c.text), u(c.prefix), u("N.")), u(c.out)) << c.text;
    }
}

// ---- output fields ----

TEST(OutputFieldRowsTest, AutomaticNamesAreCutOnACharacterBoundaryAndStayUnique)
{
    // 19 two-byte characters and a letter: 39 bytes; "_合计" needs 5 more.
    const QString caption = QString(19, QChar(0x91D1)) + u("x");
    OutputFieldRows rows;
    rows.addColumn(column(u("V"), caption, u("实数")));
    rows.addColumn(column(u("W"), caption, u("实数")));
    EXPECT_EQ(rows.row(0).OutputName, caption);
    EXPECT_NE(rows.row(1).OutputName.toLower(), rows.row(0).OutputName.toLower());
    EXPECT_LE(platform::toGbk(rows.row(1).OutputName).size(), OutputNameBytes);
    // The aggregate rebuilds the name from caption and suffix. For row 0, 17 characters and the
    // suffix take 34 + 5 = 39 bytes, while 18 would take 41, so two characters and the x are cut.
    rows.setAggregate(0, u("合计"));
    rows.setAggregate(1, u("合计"));
    for (int i = 0; i < 2; ++i) {
        const QByteArray bytes = platform::toGbk(rows.row(i).OutputName);
        EXPECT_LE(bytes.size(), OutputNameBytes);
        EXPECT_TRUE(platform::isGbk(bytes));
        EXPECT_TRUE(rows.row(i).OutputName.endsWith(u("_合计")));
    }
    EXPECT_EQ(rows.row(0).OutputName, QString(17, QChar(0x91D1)) + u("_合计"));
    // Cut the same way, both rows would get one name, so the second has _2 before the suffix. The
    // ending is now 7 bytes and 16 characters give 32 + 7 = 39; one more would give 41.
    EXPECT_EQ(rows.row(1).OutputName, QString(16, QChar(0x91D1)) + u("_2_合计"));
    EXPECT_TRUE(rows.FindDuplicateNames().isEmpty());
}

TEST(OutputFieldRowsTest, LeftGbkBytesNeverSplitsACharacter)
{
    // Three bytes would end inside 金, which fills the third and fourth, so the result is one byte
    // shorter than the limit. A limit beyond the text's length returns the text whole.
    EXPECT_EQ(leftGbkBytes(u("ab金额"), 3), u("ab"));
    EXPECT_EQ(leftGbkBytes(u("ab金额"), 4), u("ab金"));
    EXPECT_EQ(leftGbkBytes(u("ab"), 40), u("ab"));
}

TEST(OutputFieldRowsTest, AggregatesAreCheckedAgainstTheTypeAndNameTheRow)
{
    struct Case
    {
        const char *type, *agg, *name, *error;
    };
    // Each entry has a name or an error, and the null one picks the branch below. Sums and
    // averages need a number type, while count, maximum and minimum also work on others. Blanks
    // around the aggregate are dropped, and an unknown one such as 总和 is refused even on a number
    // column.
    for (const Case c : std::initializer_list<Case> {
             { "字符", "合计", nullptr, "只有\"整数\"和\"实数\"类型的字段可以求合计" },
             { "日期", "平均", nullptr, "只有\"整数\"和\"实数\"类型的字段可以求平均" },
             { "整数", "合计", "金额_合计", nullptr }, { "实数", " 平均 ", "金额_平均值", nullptr },
             { "字符", "计数", "金额_计数", nullptr }, { "逻辑", "最大", "金额_最大值", nullptr },
             { "其他", "最小", "金额_最小值", nullptr }, { "字符", "", "金额", nullptr },
             { "整数", "总和", nullptr, "非法数据!" } }) {
        OutputFieldRows rows;
        rows.addColumn(column(u("V"), u("金额"), u(c.type)));
        // The typed name shows the effect: an accepted aggregate, even the empty one, replaces it
        // with a name made from the column, and a refused one leaves it alone.
        rows.setOutputName(0, u("typed"));
        if (c.error) {
            try {
                rows.setAggregate(0, u(c.agg));
                ADD_FAILURE() << c.agg;
            } catch (const platform::Exception &e) {
                EXPECT_EQ(e.message(), u(c.error));
            }
            EXPECT_EQ(rows.row(0).OutputName, u("typed"));
            EXPECT_TRUE(rows.row(0).Aggerate.isEmpty());
        } else {
            rows.setAggregate(0, u(c.agg));
            EXPECT_EQ(rows.row(0).OutputName, u(c.name)) << c.type << c.agg;
        }
    }
}

TEST(OutputFieldRowsTest, DuplicatesIgnoreCaseAndUserFieldsMustBeTotalledWithOthers)
{
    OutputFieldRows rows;
    rows.addColumn(column(u("V"), u("Amt"), u("整数")));
    rows.addUserField(u("[V.a]+1"), u("x"), u("实数"));
    rows.addUserField(u("[V.b]"), u("AMT"), u("实数"));
    rows.addUserField(u("[V.c]"), u("amt"), u("实数"));
    // Amt, AMT and amt are one name here, reported once in the spelling of the first row.
    EXPECT_EQ(rows.FindDuplicateNames(), u("\"Amt\" "));
    // Plain user fields are fine while no row has a total. Once row 0 has one they need an
    // aggregate too, and at receives the first row lacking it.
    EXPECT_TRUE(rows.UserFieldsAggregated());
    rows.setAggregate(0, u("合计"));
    int at = -1;
    EXPECT_FALSE(rows.UserFieldsAggregated(&at));
    EXPECT_EQ(at, 1);
}

TEST(OutputFieldRowsTest, StoreKeepsOrderAndDropsTheTotalsFilterWithTheLastTotal)
{
    TRepQuery q;
    q.FilterText = u("[查询结果.x] > 1");
    OutputFieldRows rows;
    rows.addColumn(column(u("V"), u("a"), u("整数")));
    rows.addColumn(column(u("V"), u("b"), u("整数")));
    EXPECT_EQ(rows.moveUp(1), 0);
    EXPECT_EQ(rows.moveUp(0), 0);
    rows.setAggregate(1, u("合计"));
    rows.StoreOutputFields(q);
    ASSERT_EQ(q.Fields.count(), 2);
    EXPECT_EQ(q.Fields[0]->CName, u("b"));
    EXPECT_EQ(q.Fields[1]->OutputName, u("a_合计"));
    // The filter tests totals of the query result, so it stays while a row still has an aggregate.
    // Once the last is taken away, storing clears it, since nothing is left for it to test.
    EXPECT_FALSE(q.FilterText.isEmpty());
    rows.setAggregate(1, QString());
    rows.StoreOutputFields(q);
    EXPECT_TRUE(q.FilterText.isEmpty());
}

// ---- sort keys ----

TEST(SortKeyListTest, StoredKeysKeepTheirOrderAndMissingFieldsDrop)
{
    TRepQuery q;
    for (const char *n : { "A", "B", "C" }) {
        auto f = std::make_unique<TRepField>(column(u("V"), u(n), u("整数")));
        f->OutputName = u(n);
        q.Fields.add(std::move(f));
    }
    q.OrderFields.add(
        std::make_unique<TRePurchaseOrderField>(TRePurchaseOrderField { u("V"), u("C"), {}, Descending }));
    q.OrderFields.add(
        std::make_unique<TRePurchaseOrderField>(TRePurchaseOrderField { u("V"), u("gone"), {}, Ascending }));
    q.OrderFields.add(
        std::make_unique<TRePurchaseOrderField>(TRePurchaseOrderField { u("V"), u("A"), {}, Ascending }));
    SortKeyList s;
    // The stored keys are C, gone, A. Loading keeps C and A in that order, drops the key without
    // an output field, and leaves B available.
    s.load(q);
    ASSERT_EQ(s.available().size(), 1u);
    EXPECT_EQ(s.available()[0].CName, u("B"));
    ASSERT_EQ(s.keys().size(), 2u);
    EXPECT_EQ(s.keys()[0].Order, Descending);
    // B joins at index 2, behind C and A. Each move returns the new index, which feeds the next
    // one, and the list becomes B, C, A.
    s.add(0);
    int at = s.moveUp(s.moveUp(2));
    EXPECT_EQ(at, 0);
    EXPECT_THROW(s.setOrder(0, QString()), platform::Exception);
    // C goes back to the available fields as Ascending although it was Descending, so adding it
    // again starts from the default order.
    s.remove(1);
    EXPECT_EQ(s.available().back().Order, Ascending);
    s.WriteBackOrderKeys(q);
    ASSERT_EQ(q.OrderFields.count(), 2);
    EXPECT_EQ(q.OrderFields[0]->CName, u("B"));
    EXPECT_EQ(q.OrderFields[1]->CName, u("A"));
}

// ---- joins ----

TEST(RelationRowsTest, CheckNamesTheFirstFaultAndWriteBackSkipsIncompleteRows)
{
    TRepQuery q;
    addView(q, u("IdA"), u("A"), u("A"));
    addView(q, u("IdB"), u("B"), u("B"));
    struct Case
    {
        TRepRelation row;
        const char *message;
    };
    // Each faulty row breaks one rule and keeps the others, so its message can be traced to that
    // rule. Lower-case a and b show that aliases match without regard to case.
    for (const Case &c : std::initializer_list<Case> {
             { { u("X"), u("B"), u("内联"), u("1=1") }, "数据视图1不是所选的数据视图" },
             { { u("a"), u("Y"), u("内联"), u("1=1") }, "数据视图2不是所选的数据视图" },
             { { u("a"), u("b"), u("全联"), u("1=1") }, "联接类型只能取\"内联\"、\"左联\"、\"右联\" " },
             { { u("a"), u("b"), u("左联"), QString() }, "请输入联接条件" },
             { { u("a"), u("b"), u("左联"), u("1=1") }, nullptr } }) {
        RelationRows rows;
        // Row 0 names one view only, so the check passes over it and the write back leaves it out.
        // It still counts for the index: the faulty row is reported as 1.
        rows.rows() = { { u("A"), QString(), QString(), QString() }, c.row };
        QString message;
        int faulty = -1;
        EXPECT_EQ(rows.CheckRelationRows(q, message, faulty), c.message == nullptr);
        if (c.message) {
            EXPECT_EQ(message, u(c.message));
            EXPECT_EQ(faulty, 1);
        } else {
            rows.SyncQueryRelations(q);
            ASSERT_EQ(q.Relations.count(), 1);
            EXPECT_EQ(q.Relations[0]->View1, u("a"));
        }
    }
}

TEST(RelationRowsTest, LongAliasIsCutToTheColumnAndThenRefused)
{
    TRepQuery q;
    // The alias has 25 characters and the cell holds 20. The cut text equals no alias in the
    // query, so the row is refused.
    const QString alias = QString(25, QChar(0x9500));
    addView(q, u("IdA"), alias, alias);
    RelationRows rows;
    rows.rows().resize(1);
    rows.setCell(0, 0, alias);
    rows.setCell(0, 1, alias);
    EXPECT_EQ(rows.rows()[0].View1.size(), 20);
    QString message;
    int faulty = -1;
    EXPECT_FALSE(rows.CheckRelationRows(q, message, faulty));
    EXPECT_EQ(message, u("数据视图1不是所选的数据视图"));
}

// ---- parameters ----

TEST(ParameterListTest, NamesAreUniqueIgnoringCaseAndEditsKeepThePlace)
{
    TRepQuery q;
    ParameterList p(q);
    p.AddParameter(u("ab"), u("字符"), u("d"));
    p.AddParameter(u("c"), u("整数"), QString());
    EXPECT_THROW(p.AddParameter(u("AB"), u("字符"), QString()), platform::Exception);
    EXPECT_THROW(p.EditParameter(1, u("Ab"), u("字符"), QString()), platform::Exception);
    // The edit changes key, name and type but must keep the position and the value already
    // entered, so Value is set first and read again at the same index.
    q.Parameters[0]->Value = u("7");
    p.EditParameter(0, u("ab2"), u("日期"), u("e"));
    ASSERT_EQ(q.Parameters.count(), 2);
    EXPECT_EQ(q.Parameters.key(0), u("ab2"));
    EXPECT_EQ(q.Parameters[0]->Value, u("7"));
    EXPECT_EQ(ParameterList::caption(*q.Parameters[0]), u("ab2  (日期)"));
    p.DeleteParameter(0);
    EXPECT_EQ(q.Parameters[0]->Name, u("c"));
}

// ---- expression pieces ----

TEST(ExprPiecesTest, LikePatternsBecomeStringLiterals)
{
    struct Case
    {
        const char *typed;
        bool escape;
        const char *out;
    };
    // Quotes typed around the pattern are taken off before the text is quoted afresh, so it never
    // ends up quoted twice. A quote inside is doubled. With the flag set, ! is declared as the
    // escape sign, which makes the _ after it an ordinary character. Blank input gives an empty
    // piece, so nothing is inserted.
    for (const Case c : std::initializer_list<Case> { { "abc%", false, " 类似 'abc%' " },
             { "\"abc%\"", false, " 类似 'abc%' " }, { "'abc%'", false, " 类似 'abc%' " },
             { "O'Neil%", false, " 类似 'O''Neil%' " }, { "a!_%", true, " 类似 'a!_%'  ESCAPE '!' " },
             { "   ", false, "" } }) {
        EXPECT_EQ(likePiece(u(c.typed), c.escape), u(c.out)) << c.typed;
    }
}

TEST(ExprPiecesTest, InsertedPiecesCarryTheirBlanks)
{
    EXPECT_EQ(operatorPiece(u("并且")), u(" 并且 "));
    EXPECT_EQ(fieldPiece(u("查询结果"), u("金额")), u(" [查询结果.金额] "));
    EXPECT_EQ(parameterPiece(u("起始")), u(" 参数(\"起始\") "));
    EXPECT_EQ(functionPiece(QString()), QString());
    EXPECT_EQ(functionPiece(u("PI() ")), u(" PI() "));
    EXPECT_EQ(concatOperator(platform::Engine::SQLite), u("||"));
    EXPECT_EQ(concatOperator(platform::Engine::PostgreSQL), u("||"));
    // Both condition editors show these 18 buttons in this order.
    const QStringList ops = conditionOperators(platform::Engine::PostgreSQL);
    ASSERT_EQ(ops.size(), 18);
    EXPECT_EQ(ops[4], u("||"));
    EXPECT_EQ(ops.mid(13), QStringList({ u("并且"), u("或者"), u("非"), u("是空值"), u("非空值") }));
}

// ---- function catalogue ----

TEST(SqlFunctionCatalogueTest, CorrectedEntries)
{
    const SqlFunctionEntry *atan2 = SqlFunctionCatalogue::find(u("ATAN2"));
    ASSERT_TRUE(atan2);
    EXPECT_EQ(atan2->Description, u("返回Value1/Value2的反正切值"));
    EXPECT_EQ(SqlFunctionCatalogue::find(u("CHARINDEX"))->Description,
        u("返回字符串string1在指定的字符串string2中的开始位置"));
    const QStringList all = SqlFunctionCatalogue::namesOf(AllFunctionsClass);
    EXPECT_EQ(all.count(u("LOG")), 1);
    EXPECT_EQ(all.size(), 51);
    EXPECT_EQ(SqlFunctionCatalogue::namesOf(u("日期函数")),
        QStringList(
            { u("DATEADD"), u("DATEDIFF"), u("DATEPART"), u("DAY"), u("GETDATE"), u("MONTH"), u("YEAR") }));
}

TEST(SqlFunctionCatalogueTest, ArgumentCountsAndCallText)
{
    struct Case
    {
        const char *name;
        int count;
    };
    // The number is worked out from the entry's Syntax text, so a change to that text changes it
    // too. PI and GETDATE check that a function without arguments gives 0.
    for (const Case c :
        std::initializer_list<Case> { { "PI", 0 }, { "GETDATE", 0 }, { "dbo.NumberQuery1", 5 },
            { "STUFF", 4 }, { "DATEADD", 3 }, { "DATEDIFF", 2 }, { "DATEPART", 2 }, { "DAY", 1 } })
        EXPECT_EQ(argumentCount(SqlFunctionCatalogue::find(u(c.name))->Syntax), c.count) << c.name;
    EXPECT_EQ(functionCallText(u("ROUND"), { u("a"), u("2") }), u("ROUND(a,2) "));
    EXPECT_EQ(functionCallText(u("PI"), {}), u("PI() "));
    EXPECT_EQ(functionCallText(u("X"), { QString(), QString() }), u("X(,) "));
}

// What the argument dialog asks for and what the statement reads are one
// row: a function whose arguments are read has a kind for each one it asks.
TEST(SqlFunctionCatalogueTest, EachReadArgumentIsOneTheSyntaxAsksFor)
{
    for (const SqlFunctionEntry &e : SqlFunctionCatalogue::entries()) {
        if (!e.Reads.isEmpty()) {
            EXPECT_EQ(e.Reads.size(), argumentCount(e.Syntax)) << e.Name.toStdString();
        }
    }
}

TEST(SqlFunctionCatalogueTest, CaseTextAndPairs)
{
    EXPECT_EQ(caseText(u("x"), { casePairLine(u("1"), u("a")), casePairLine(u("2"), u("b")) }, u("c")),
        u(" CASE  x  When 1 then a When 2 then b else  c end "));
    // The pair splits at the first >> and the outer blanks go. A second >> belongs to the result,
    // with its inner blanks kept.
    const auto [v, r] = splitCasePair(u(" a >> b  >> c "), true);
    EXPECT_EQ(v, u("a"));
    EXPECT_EQ(r, u("b  >> c"));
    // A value of blanks counts as empty, and an empty message means that the fields pass.
    EXPECT_EQ(caseFieldsMessage(u(" "), u("c"), 1), u("When参数不能为空"));
    EXPECT_EQ(caseFieldsMessage(u("x"), u(""), 1), u("其他值返回参数不能为空"));
    EXPECT_EQ(caseFieldsMessage(u("x"), u("c"), 0), u("条件取值表不能为空"));
    EXPECT_TRUE(caseFieldsMessage(u("x"), u("c"), 1).isEmpty());
}

} // namespace
