// The report language read once: the tokens as PostgreSQL reads them, the
// tree's rules as each engine's SQL, and the forms refused by name.

#include "platform/exception.h"
#include "sqlfakes.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/sqllexer.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

QString kindName(TokenKind k)
{
    switch (k) {
    case TokenKind::Name:
        return QStringLiteral("name");
    case TokenKind::QuotedName:
        return QStringLiteral("quoted");
    case TokenKind::String:
        return QStringLiteral("string");
    case TokenKind::Number:
        return QStringLiteral("number");
    case TokenKind::Reference:
        return QStringLiteral("ref");
    case TokenKind::Parameter:
        return QStringLiteral("param");
    case TokenKind::Keyword:
        return QStringLiteral("keyword");
    case TokenKind::Operator:
        return QStringLiteral("op");
    case TokenKind::Open:
    case TokenKind::Close:
    case TokenKind::Comma:
        return QStringLiteral("punct");
    case TokenKind::End:
        return QStringLiteral("end");
    }
    return {};
}

// Each token as kind:value, separated by " | ".
QString lexed(const QString &text)
{
    QStringList out;
    for (const Token &t : SqlLexer::read(text))
        if (t.kind != TokenKind::End)
            out << kindName(t.kind) + QLatin1Char(':') + t.value;
    return out.join(QStringLiteral(" | "));
}

TEST(SqlLexer, ReadsEachTokenAsPostgresqlReadsIt)
{
    const struct
    {
        const char *text;
        const char *tokens;
    } cases[] = {
        { "'it''s'", "string:it's" },
        { "E'a\\'b\\n\\\\'", "string:a'b\n\\" },
        { "e'\\x41\\101\\u00e9'", "string:AAé" },
        { "U&'d\\0061t\\+000061'", "string:data" },
        { "U&'d!0061t!+000061' UESCAPE '!'", "string:data" },
        { "U&\"!0070g_sleep\" UESCAPE '!'", "quoted:pg_sleep" },
        { "U&\"\\0070g\"", "quoted:pg" },
        { "\"say \"\"hi\"\"\"", "quoted:say \"hi\"" },
        { "$$a'b$$", "string:a'b" },
        { "$q$x$$y$q$", "string:x$$y" },
        { "N'药'", "string:药" },
        { "a -- note\r b", "name:a | name:b" },
        { "a /* x /* y */ z */ b", "name:a | name:b" },
        { "1 1.5 .5 1e300 2E-3 7.", "number:1 | number:1.5 | number:.5 | number:1e300 | number:2E-3 | number:7." },
        { "x::double precision", "name:x | op::: | name:double | name:precision" },
        { "a||b<=c<>d!=e", "name:a | op:|| | name:b | op:<= | name:c | op:<> | name:d | op:!= | name:e" },
        { "[订单.金额]+[x", "ref:订单.金额 | op:+ | ref:x" },
        { "参数(\"d1\")>0", "param:参数(\"d1\") | op:> | number:0" },
        { "并且 或者 非 类似 是空值 非空值 100并且", "keyword: and  | keyword: or  | keyword: not  | keyword: like  | "
                                                   "keyword: is null | keyword: is not null  | name:100并且" },
        { "dbo.UserCompareNumber(1,2)", "name:dbo.UserCompareNumber | punct:( | number:1 | punct:, | number:2 | punct:)" },
        { "pg_catalog.\"C\"", "name:pg_catalog.C" },
        { "'open", "string:open" },
    };
    for (const auto &c : cases)
        EXPECT_EQ(lexed(QString::fromUtf8(c.text)), QString::fromUtf8(c.tokens)) << c.text;
}

TEST(SqlLexer, RefusesWhatTheEnginesReadApart)
{
    const struct
    {
        const char *text;
        const char *named;
    } cases[] = {
        { "1; delete from Operator", ";" },
        { "a /* /* */ b", "注释" },
        { "$q$never closed", "没有结束" },
        { "E'open", "没有结束" },
        { "U&'\\00' ", "Unicode" },
        { "U&'x' UESCAPE 'a'", "UESCAPE" },
        { "E'\\u0000'", "0" },
        { "x = $1", "$1" },
        { "$[x]", "“$”" },
        { "X'00'", "X'…'" },
    };
    for (const auto &c : cases) {
        try {
            SqlLexer::read(QString::fromUtf8(c.text));
            ADD_FAILURE() << c.text << " was read";
        } catch (const platform::Exception &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.named))) << c.text << ": " << e.message().toStdString();
        }
    }
}

struct EngineCase
{
    const char *text;
    const char *sqlite;
    const char *postgres;
};

struct RefusedCase
{
    const char *text;
    const char *named;
};

// 订单 (a) with a number, a date and a date-time; 客户 (b) with a text.
class ExprTreeTest : public testing::Test
{
protected:
    class KindCatalogue : public FakeCatalogue
    {
    public:
        ColumnKind columnKind(const QString &, const QString &column) override
        {
            if (column == QStringLiteral("CustName"))
                return ColumnKind::Text;
            if (column == QStringLiteral("OrderDay"))
                return ColumnKind::Date;
            if (column == QStringLiteral("OrderTime"))
                return ColumnKind::DateTime;
            return ColumnKind::Other;
        }
    };

    void SetUp() override
    {
        addView(q, QStringLiteral("订单"), QStringLiteral("V_ORDER"));
        addView(q, QStringLiteral("客户"), QStringLiteral("V_CUSTOMER"));
        q.assignSqlAliases();
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("金额"), QStringLiteral("Amount"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("日"), QStringLiteral("OrderDay"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("时间"), QStringLiteral("OrderTime"));
        catalogue.add(QStringLiteral("V_CUSTOMER"), QStringLiteral("名称"), QStringLiteral("CustName"));
        addParameter(q, QStringLiteral("s"), QStringLiteral("字符"), QStringLiteral("x"));
    }
    QString tr(platform::Engine engine, const QString &text)
    {
        ExpressionTranslator t(catalogue, messages, ReportDialect::forEngine(engine));
        return t.TranslateExpression(&q, text, false);
    }
    QString refusal(platform::Engine engine, const QString &text)
    {
        try {
            tr(engine, text);
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QString();
    }

    // Each text refused on both engines with a message holding its `named` part.
    template<size_t N>
    void expectRefused(const RefusedCase (&cases)[N])
    {
        for (const RefusedCase &c : cases)
            for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL })
                EXPECT_TRUE(refusal(engine, QString::fromUtf8(c.text)).contains(QString::fromUtf8(c.named)))
                    << c.text << ": " << refusal(engine, QString::fromUtf8(c.text)).toStdString();
    }

    // Each text as written on SQLite and on PostgreSQL.
    template<size_t N>
    void expectWritten(const EngineCase (&cases)[N])
    {
        for (const EngineCase &c : cases) {
            EXPECT_EQ(tr(platform::Engine::SQLite, QString::fromUtf8(c.text)), QString::fromUtf8(c.sqlite)) << c.text;
            EXPECT_EQ(tr(platform::Engine::PostgreSQL, QString::fromUtf8(c.text)), QString::fromUtf8(c.postgres)) << c.text;
        }
    }

    TRepQuery q;
    KindCatalogue catalogue;
    RecordingMessages messages;
};

TEST_F(ExprTreeTest, EachRuleSitsOnItsNode)
{
    const EngineCase cases[] = {
        // A plain expression stays as written.
        { "[订单.金额] > 100 and [订单.金额]<  2", "a.Amount > 100 and a.Amount<  2", "a.Amount > 100 and a.Amount<  2" },
        // LIKE's escape after the whole pattern, whatever it is made of.
        { "[客户.名称] like CASE WHEN 1=1 THEN '%奶%' ELSE '%' END",
            "b.CustName like CASE WHEN 1=1 THEN '%奶%' ELSE '%' END",
            "b.CustName COLLATE \"C\" like CASE WHEN 1=1 THEN '%奶%' ELSE '%' END ESCAPE ''" },
        { "[客户.名称] like '%' + CASE WHEN 1=1 THEN 'a' END + '%'",
            "b.CustName like '%' || CASE WHEN 1=1 THEN 'a' END || '%'",
            "b.CustName COLLATE \"C\" like '%' || CASE WHEN 1=1 THEN 'a' END || '%' ESCAPE ''" },
        { "[客户.名称] like 'a%' COLLATE pg_catalog.\"C\" or 1=1", "b.CustName like 'a%' or 1=1",
            "b.CustName COLLATE \"C\" like 'a%' COLLATE \"C\" ESCAPE '' or 1=1" },
        { "[客户.名称] like 'x' escape '!'", "b.CustName like 'x' escape '!'",
            "b.CustName COLLATE \"C\" like 'x' escape '!'" },
        { "[客户.名称] not like any ('a%', 'b%')",
            "(SELECT ReportLikeValue NOT LIKE 'a%' OR ReportLikeValue NOT LIKE  'b%' FROM (SELECT b.CustName AS "
            "ReportLikeValue) AS ReportLike)",
            "(SELECT ReportLikeValue NOT LIKE 'a%' ESCAPE '' OR ReportLikeValue NOT LIKE  'b%' ESCAPE '' FROM (SELECT "
            "b.CustName COLLATE \"C\" AS ReportLikeValue) AS ReportLike)" },
        // A text join reads the number side through TextOf, on either side of a text.
        { "CASE WHEN 1=1 THEN 'a' END + [订单.金额]", "CASE WHEN 1=1 THEN 'a' END || TextOf(a.Amount)",
            "CASE WHEN 1=1 THEN 'a' END || TextOf(a.Amount)" },
        { "[订单.金额] + CASE WHEN 1=1 THEN 'a' ELSE 'b' END", "TextOf(a.Amount) || CASE WHEN 1=1 THEN 'a' ELSE 'b' END",
            "TextOf(a.Amount) || CASE WHEN 1=1 THEN 'a' ELSE 'b' END" },
        { "NULLIF([客户.名称],'') + [订单.金额]", "NULLIF(b.CustName,'') || TextOf(a.Amount)",
            "NULLIF(b.CustName COLLATE \"C\",'') || TextOf(a.Amount)" },
        { "CAST([订单.金额] AS VARCHAR(20)) + '元'", "LeftText(TextOf(a.Amount),20) || '元'",
            "LeftText(TextOf(a.Amount),20) || '元'" },
        { "参数(\"s\") + 1 + 2", "'' || TextOf(1) || TextOf(2)", "'' || TextOf(1) || TextOf(2)" },
        { "[订单.金额] + 1 * 2", "a.Amount + 1 * 2", "a.Amount + 1 * 2" },
        // x::type is a cast as any other, written through the number rule.
        { "[订单.金额]::double precision > 1", "CAST(NumberOf(a.Amount) AS REAL) > 1",
            "CAST(NumberOf(a.Amount) AS double precision) > 1" },
        // A divisor goes through the dialect.
        { "[订单.金额] / (1 - 1) + 1 % 0", "a.Amount / (1 - 1) + 1 % 0", "a.Amount / NULLIF((1 - 1),0) + 1 % NULLIF(0,0)" },
        // A date before LIKE is matched in its stored text.
        { "[订单.时间] like '2024%'", "a.OrderTime like '2024%'",
            "TO_CHAR(a.OrderTime,'YYYY-MM-DD HH24:MI:SS.MS') like '2024%' ESCAPE ''" },
        // A date column against a text compares as dates.
        { "[订单.日] >= '2023/7/3' and [订单.日] < '07/04/2023'", "a.OrderDay >= '2023-07-03' and a.OrderDay < '2023-07-04'",
            "a.OrderDay >= '2023-07-03' and a.OrderDay < '2023-07-04'" },
        { "[订单.时间] between '2023.07.03' and '2023-07-03 10:30'",
            "a.OrderTime between '2023-07-03 00:00:00.000' and '2023-07-03 10:30:00.000'",
            "a.OrderTime between '2023-07-03 00:00:00.000' and '2023-07-03 10:30:00.000'" },
        { "[订单.日] in ('2023-7-3', '7/5/2023')", "a.OrderDay in ('2023-07-03', '2023-07-05')",
            "a.OrderDay in ('2023-07-03', '2023-07-05')" },
        // Texts in other forms become the one form both engines read; comments are blanks.
        { "$$a'b$$ || E'c\\'' /* x */ || U&'\\0064'", "'a''b' || 'c'''   || 'd'", "'a''b' || 'c'''   || 'd'" },
        // DATEADD's count is written once.
        { "DATEADD(day, 2, [订单.日])",
            "DateOf(STRFTIME('%Y-%m-%d %H:%M:%f',DateOf( a.OrderDay),((StepsWithin( 2,3660000))*1)||' days'))",
            "ReportDateAdd(INTERVAL '1 day',3660000, 2,DateOf( a.OrderDay))" },
    };
    expectWritten(cases);
}

// The rules read what an operand gives, not how it is written: a date in
// brackets, from NULLIF or a cast; a text from a parameter or a CASE; a text
// beside the number items of a list, as an exact number there.
TEST_F(ExprTreeTest, RulesReadKindsNotShapes)
{
    const EngineCase cases[] = {
        { "([订单.日]) >= '2023/7/3'", "(a.OrderDay) >= '2023-07-03'", "(a.OrderDay) >= '2023-07-03'" },
        { "NULLIF([订单.时间], '7/3/2023') < '2023.7.4'",
            "NULLIF(a.OrderTime, '2023-07-03 00:00:00.000') < '2023-07-04 00:00:00.000'",
            "NULLIF(a.OrderTime, '2023-07-03 00:00:00.000') < '2023-07-04 00:00:00.000'" },
        { "[订单.日] = 参数(\"s\")", "a.OrderDay = DateOf('')", "a.OrderDay = DateOf('')" },
        { "CASE WHEN 1=1 THEN '2023/7/3' END <= [订单.时间]",
            "STRFTIME('%Y-%m-%d %H:%M:%f',DateOf(CASE WHEN 1=1 THEN '2023/7/3' END)) <= a.OrderTime",
            "DateOf(CASE WHEN 1=1 THEN '2023/7/3' END) <= a.OrderTime" },
        { "([订单.时间]) like '2023%'", "(a.OrderTime) like '2023%'",
            "TO_CHAR((a.OrderTime),'YYYY-MM-DD HH24:MI:SS.MS') like '2023%' ESCAPE ''" },
        { "CAST([订单.时间] AS DATE) = '2023/7/3'", "DATE(DateOf(a.OrderTime)) = '2023-07-03'",
            "CAST(DateOf(a.OrderTime) AS DATE) = '2023-07-03'" },
        { "[客户.名称] in (504, 'x')", "((NumberKey(b.CustName)) IN ('2500003504') OR (b.CustName) IN ('x'))",
            "((NumberOf(b.CustName COLLATE \"C\")) IN (504) OR (b.CustName COLLATE \"C\") IN ('x'))" },
        { "[订单.日] + '元'", "a.OrderDay || '元'", "TO_CHAR(a.OrderDay,'YYYY-MM-DD') || '元'" },
    };
    expectWritten(cases);
}

// What a call of the rules' own number (text) functions gives goes into the
// next call as it is: no TextOf around a text function, and on SQLite no
// NumberOf around a number function (PostgreSQL reads each double into its
// exact type). Anything else is read, whatever its kind.
TEST_F(ExprTreeTest, ACallsOwnResultIsReadOnlyWhenItNeedsTo)
{
    const EngineCase cases[] = {
        { "POWER(ABS([订单.金额]),2)", "ReportPower(ABS(NumberOf(a.Amount)),2)",
            "ReportPower(NumberOf(ABS(NumberOf(a.Amount))),2)" },
        { "ABS(CAST([订单.金额] AS NUMERIC(10,2)))", "ABS(ReportRound(NumberOf(a.Amount),2))",
            "ABS(NumberOf(ROUND(NumberOf(a.Amount),2)))" },
        { "UPPER(LTRIM([客户.名称]))", "SimpleUpper(LTRIM(TextOf(b.CustName)))",
            "SimpleUpper(LTRIM(TextOf(b.CustName COLLATE \"C\")))" },
        { "LEFT(CAST([订单.金额] AS VARCHAR(5)),2)", "LeftText(LeftText(TextOf(a.Amount),5),2)",
            "LeftText(LeftText(TextOf(a.Amount),5),2)" },
        { "UPPER(ABS([订单.金额]))", "SimpleUpper(TextOf(ABS(NumberOf(a.Amount))))",
            "SimpleUpper(TextOf(ABS(NumberOf(a.Amount))))" },
        { "ABS(LTRIM([客户.名称]))", "ABS(NumberOf(LTRIM(TextOf(b.CustName))))",
            "ABS(NumberOf(LTRIM(TextOf(b.CustName COLLATE \"C\"))))" },
        { "ABS(-[订单.金额])", "ABS(NumberOf(-a.Amount))", "ABS(NumberOf(-a.Amount))" },
        { "UPPER([客户.名称]||'')", "SimpleUpper(TextOf(b.CustName||''))",
            "SimpleUpper(TextOf(b.CustName COLLATE \"C\"||''))" },
    };
    expectWritten(cases);
}

TEST_F(ExprTreeTest, RefusesByName)
{
    const RefusedCase cases[] = {
        { "U&\"!0070g_sleep\" UESCAPE '!'(3)", "“pg_sleep”不是可用的函数" },
        { "pg_sleep/* /* */ */(3)", "“pg_sleep”不是可用的函数" },
        { "pg_sleep -- x\n(3)", "“pg_sleep”不是可用的函数" },
        { "\"UPPER\"('a')", "“UPPER”不是可用的函数" },
        { "1 + (SELECT pg_sleep(3))", "“pg_sleep”不是可用的函数" },
        { "ABS((SELECT LENGTH(current_setting('x'))))", "“current_setting”不是可用的函数" },
        { "(SELECT setting FROM pg_settings)", "“pg_settings”不是报表的数据视图" },
        { "(SELECT MAX(o.Amount) FROM V_ORDER o LIMIT 1)", "“LIMIT”前缺少运算符" },
        { "(SELECT 1 FROM V_ORDER o JOIN information_schema.tables t ON 1=1)", "“information_schema.tables”不是报表的数据视图" },
        { "EXISTS (SELECT 1 FROM V_ORDER, \"Operator\")", "“Operator”不是报表的数据视图" },
        { "[订单.日] = '2023-02-30'", "“2023-02-30”不是日期" },
        { "[订单.时间] in ('x')", "“x”不是日期" },
        { "[客户.名称] collate \"de_DE\"", "排序规则“de_DE”" },
        { "[订单.金额]::regclass", "“regclass”不是可用的类型" },
        // A bracket or a spelling that names nothing the report has never reaches the engine as a name.
        { "[pg_sleep](1)", "“[pg_sleep]”不是可用的函数" },
        { "[pg_sleep] IS NULL", "“[pg_sleep]”不是报表数据视图的列" },
        { "[pg_logical_emit_message](false,'p',REPLACE(SPACE(8000),' ',SPACE(8000)))", "“[pg_logical_emit_message]”" },
        { "U&[\\0076ersion]()", "“[\\0076ersion]”" },
        { "[订单.无此列] > 0", "“[订单.无此列]”" },
        { "[订单.金额.x]", "“[订单.金额.x]”" },
        { "[查询结果.无此列]+1", "“[查询结果.无此列]”" },
        { "[$$x.]", "“[$$x.]”" },
        { "[x;y] + 1", "“[x;y]”" },
        { "[a'b]", "“[a'b]”" },
        // Typed literals name a type whose input reads the text as a function or a relation.
        { "regprocedure 'pg_sleep(float8)' IS NOT NULL", "“regprocedure '…'”不可用" },
        { "1 = 1 AND pg_catalog.regclass $$pg_authid$$ IS NOT NULL", "“pg_catalog.regclass '…'”不可用" },
        { "\"regclass\" E'pg_authid' IS NULL", "“\"regclass\" '…'”不可用" },
        { "CAST('pg_sleep' AS regproc) IS NULL", "“regproc”不是可用的类型" },
        // Field selection calls a function with a row.
        { "(SELECT o.row_to_json FROM V_ORDER o) IS NOT NULL", "“o.row_to_json”不是报表数据视图的列" },
        { "(SELECT (o).row_to_json FROM V_ORDER o) IS NOT NULL", "“.row_to_json”不是报表数据视图的列" },
        { "(SELECT query_to_xml('select 1', true, true, '') FROM V_ORDER) IS NOT NULL", "“query_to_xml”不是可用的函数" },
        // Relations no FROM check saw before.
        { "EXISTS (TABLE pg_authid)", "“pg_authid”不是报表的数据视图" },
        { "EXISTS (SELECT 1 FROM pg_authid * WHERE 1 = 1)", "“*”前缺少运算符" },
        { "EXISTS (SELECT 1 FROM (pg_authid CROSS JOIN V_ORDER))", "“pg_authid”不是报表的数据视图" },
        { "EXISTS (SELECT 1 FROM (V_ORDER o CROSS JOIN (pg_authid)))", "“pg_authid”不是报表的数据视图" },
        { "EXISTS (SELECT 1 FROM V_ORDER UNION TABLE pg_authid)", "“pg_authid”不是报表的数据视图" },
        { "(1", "缺少“)”" },
        { "1)", "多了“)”" },
        { "CASE WHEN 1=1 THEN 2", "CASE 缺少 END" },
    };
    expectRefused(cases);
    // A subquery over the report's own views is fine; CAST names a type, not a function.
    EXPECT_EQ(refusal(platform::Engine::PostgreSQL, QStringLiteral("(SELECT COUNT(*) FROM V_ORDER o) > 0")), QString());
    EXPECT_EQ(refusal(platform::Engine::PostgreSQL, QStringLiteral("CAST([订单.金额] AS VARCHAR(20)) + '元'")), QString());
    // What names the report's own columns and views reads on.
    const char *const accepted[] = {
        "(SELECT SUM(o.Amount) FROM V_ORDER o WHERE o.orderday IS NOT NULL) > 0",
        "(SELECT COUNT(*) FROM (V_ORDER o CROSS JOIN V_CUSTOMER c) WHERE c.CustName <> '') > 0",
        "EXISTS (TABLE V_ORDER) AND EXISTS (SELECT o.* FROM ONLY V_ORDER AS o, V_CUSTOMER)",
        "[订单.金额] & 1 = 0 OR CAST('2023-07-03' AS DATE) IS NULL",
    };
    for (const char *text : accepted)
        for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL })
            EXPECT_EQ(refusal(engine, QString::fromUtf8(text)), QString()) << text;
}

// An output field is a name of the report, but only as what it holds: written
// before "(" or a text it would become a call or a typed literal of whatever
// it holds, and a field referring to itself holds nothing.
TEST_F(ExprTreeTest, OutputFieldsNameNoFunction)
{
    addField(q, UserFieldAlias, QStringLiteral("pg_sleep"), QString(), QStringLiteral("睡"));
    addField(q, UserFieldAlias, QStringLiteral("\"\\0076ersion\""), QString(), QStringLiteral("版"));
    addField(q, UserFieldAlias, QStringLiteral("regclass"), QString(), QStringLiteral("类"));
    addField(q, UserFieldAlias, QStringLiteral("[pg_sleep]"), QString(), QStringLiteral("pg_sleep"));
    const RefusedCase cases[] = {
        { "[睡](1) IS NULL", "“[睡]”不是可用的函数" },
        { "1 + [查询结果.睡] (1)", "“[查询结果.睡]”不是可用的函数" },
        { "U&[版]() IS NULL", "“[版]”不是可用的函数" },
        { "[类] 'pg_authid' IS NULL", "“[类] '…'”不可用" },
        { "[pg_sleep](1)", "“[pg_sleep]”不是可用的函数" },
        { "[pg_sleep] IS NULL", "输出字段“pg_sleep”引用了它自己" },
    };
    expectRefused(cases);
    // A field is what it holds: a name that is no column of the views, refused
    // there, and no U&"..." name is made of a U before it.
    const RefusedCase held[] = {
        { "[版] IS NULL", "“\"\\0076ersion\"”不是报表数据视图的列" },
        { "U&[版] IS NULL", "“U”不是报表数据视图的列" },
    };
    expectRefused(held);
}

// Every part is written once: a parameter in a rewritten list is bound once, in the order written.
TEST_F(ExprTreeTest, RewrittenListsBindEachParameterOnce)
{
    addParameter(q, QStringLiteral("d"), QStringLiteral("日期"), QStringLiteral("07/03/2023"));
    for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL }) {
        ExpressionTranslator t(catalogue, messages, ReportDialect::forEngine(engine));
        ParameterBinding binding;
        t.setBinding(&binding);
        const QString sql = t.TranslateExpression(&q,
            QStringLiteral("[订单.日] in (参数(\"d\"), '2023-07-04') and [客户.名称] like any (参数(\"s\"), 'x%')"), true);
        ASSERT_EQ(binding.values().size(), 2) << sql.toStdString();
        EXPECT_EQ(binding.values()[0].second, QVariant(QDate(2023, 7, 3)));
        EXPECT_EQ(binding.values()[1].second, QVariant(QStringLiteral("x")));
        EXPECT_TRUE(sql.contains(QStringLiteral(":ReportParam1, '2023-07-04'"))) << sql.toStdString();
    }
}

TEST_F(ExprTreeTest, DepthAndLengthAreBoundedBeforeTranslating)
{
    const auto nested = [](int depth) {
        return QStringLiteral("ABS(").repeated(depth) + QStringLiteral("[订单.金额]") + QStringLiteral(")").repeated(depth);
    };
    for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL }) {
        EXPECT_EQ(refusal(engine, nested(100)), QString());
        EXPECT_TRUE(refusal(engine, nested(300)).contains(QStringLiteral("嵌套太深"))) << refusal(engine, nested(300)).toStdString();
        EXPECT_TRUE(refusal(engine, nested(20000)).contains(QStringLiteral("太长")));
        EXPECT_TRUE(refusal(engine, QStringLiteral("- ").repeated(300) + QStringLiteral("1")).contains(QStringLiteral("嵌套太深")));
        // A long flat expression is no deep one to the reader; written, each
        // operator is a level to the engines, which read no more than 1,000.
        const QString flat = QStringLiteral("[订单.金额]") + QStringLiteral("+1").repeated(900);
        EXPECT_EQ(refusal(engine, flat), QString());
        EXPECT_EQ(tr(engine, flat), QStringLiteral("a.Amount") + QStringLiteral("+1").repeated(900));
        const QString longer = QStringLiteral("[订单.金额]") + QStringLiteral("+1").repeated(5000);
        EXPECT_EQ(refusal(engine, longer), QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层"));
    }
}

// A bare column of a subquery is of the view its own query reads, wherever
// the report's other views hold a column of that name; a name two of its
// views hold is refused.
TEST(ExprTreeNames, ABareColumnIsOfTheViewItsQueryReads)
{
    class Stamps : public FakeCatalogue
    {
    public:
        ColumnKind columnKind(const QString &view, const QString &) override
        {
            return view == QStringLiteral("V_ORDER") ? ColumnKind::Date : ColumnKind::Text;
        }
    } stamps;
    TRepQuery q;
    addView(q, QStringLiteral("订单"), QStringLiteral("V_ORDER"));
    addView(q, QStringLiteral("客户"), QStringLiteral("V_CUSTOMER"));
    q.assignSqlAliases();
    stamps.add(QStringLiteral("V_ORDER"), QStringLiteral("印"), QStringLiteral("Stamp"));
    stamps.add(QStringLiteral("V_CUSTOMER"), QStringLiteral("印"), QStringLiteral("Stamp"));
    RecordingMessages messages;
    const auto tr = [&](platform::Engine engine, const char *text) {
        ExpressionTranslator t(stamps, messages, ReportDialect::forEngine(engine));
        return t.TranslateExpression(&q, QString::fromUtf8(text), false);
    };
    const EngineCase cases[] = {
        // A text compared with a text: as written.
        { "EXISTS (SELECT 1 FROM V_CUSTOMER WHERE Stamp = '2023/7/3')",
            "EXISTS (SELECT 1 FROM V_CUSTOMER WHERE Stamp = '2023/7/3')",
            "EXISTS (SELECT 1 FROM V_CUSTOMER WHERE Stamp = '2023/7/3')" },
        { "(SELECT c.Stamp FROM V_CUSTOMER c WHERE 1 = 0) = '2023/7/3'",
            "(SELECT c.Stamp FROM V_CUSTOMER c WHERE 1 = 0) = '2023/7/3'",
            "(SELECT c.Stamp FROM V_CUSTOMER c WHERE 1 = 0) = '2023/7/3'" },
        // A date compared with a text: the text read as a date.
        { "EXISTS (SELECT 1 FROM V_ORDER WHERE Stamp = '2023/7/3')",
            "EXISTS (SELECT 1 FROM V_ORDER WHERE Stamp = '2023-07-03')",
            "EXISTS (SELECT 1 FROM V_ORDER WHERE Stamp = '2023-07-03')" },
        // Correlated: the inner query reads no Stamp of its own, the outer one's is a date.
        { "EXISTS (SELECT 1 FROM V_ORDER o WHERE EXISTS (SELECT 1 WHERE Stamp = '2023/7/3'))",
            "EXISTS (SELECT 1 FROM V_ORDER o WHERE EXISTS (SELECT 1 WHERE Stamp = '2023-07-03'))",
            "EXISTS (SELECT 1 FROM V_ORDER o WHERE EXISTS (SELECT 1 WHERE Stamp = '2023-07-03'))" },
    };
    for (const EngineCase &c : cases) {
        EXPECT_EQ(tr(platform::Engine::SQLite, c.text), QString::fromUtf8(c.sqlite)) << c.text;
        EXPECT_EQ(tr(platform::Engine::PostgreSQL, c.text), QString::fromUtf8(c.postgres)) << c.text;
    }
    try {
        tr(platform::Engine::PostgreSQL, "EXISTS (SELECT 1 FROM V_ORDER, V_CUSTOMER WHERE Stamp IS NULL)");
        ADD_FAILURE() << "a name of two views was read";
    } catch (const platform::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("表达式中的“Stamp”是多个数据视图的列,请在前面写明视图或别名"));
    }
}

// What the writer produces, the lexer reads back: no form it writes is one it refuses.
TEST_F(ExprTreeTest, WrittenSqlReadsBack)
{
    const char *const texts[] = { "$$a$$ || E'\\n' || U&'\\4E2D'", "[订单.金额] -- c\r+1", "[订单.金额] /* /* */ */ + 1",
        "[客户.名称] like any ('a', 'b') and [订单.金额]::int > 0" };
    for (const char *text : texts)
        for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL })
            EXPECT_NO_THROW(SqlLexer::read(tr(engine, QString::fromUtf8(text)))) << text;
}

} // namespace
