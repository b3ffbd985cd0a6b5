// What translating a whole report may cost: how deep reading and writing go,
// however the depth is spelt and across output fields, how often an output
// field is translated, and how long the written statement grows.

#include "platform/exception.h"
#include "sqlfakes.h"
#include "userreport/sql/exprbounds.h"
#include "userreport/sql/exprtree.h"
#include "userreport/sql/sqlgenerator.h"

#include <functional>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

const platform::Engine Engines[] = { platform::Engine::SQLite, platform::Engine::PostgreSQL };

QString engineName(platform::Engine engine)
{
    return engine == platform::Engine::SQLite ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
}

QString wrapped(const QString &before, int times, const QString &inner, const QString &after)
{
    return before.repeated(times) + inner + after.repeated(times);
}

// A report over one view with its amount column; what a test adds is translated
// as the whole statement, on each engine's dialect.
class ReportBoundsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        addView(q, QStringLiteral("订单"), QStringLiteral("V_ORDER"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("金额"), QStringLiteral("Amount"));
        addField(q, QStringLiteral("订单"), QStringLiteral("Amount"), QString(), QStringLiteral("金额"));
    }

    TRepField *userField(const QString &name, const QString &text)
    {
        return addField(q, UserFieldAlias, text, QString(), name);
    }
    void fieldChain(int count, const std::function<QString(const QString &)> &text)
    {
        addFieldChain(q, count, QStringLiteral("[订单.金额]"), text);
    }

    ReportStatement built(platform::Engine engine)
    {
        SqlGenerator g(catalogue, messages, ReportDialect::forEngine(engine));
        return g.BuildQuerySQL(&q);
    }
    // The message the statement is refused with, or empty when it is built.
    QString refusal(platform::Engine engine)
    {
        try {
            built(engine);
        } catch (const platform::Exception &e) {
            return e.message();
        }
        return QString();
    }

    TRepQuery q;
    FakeCatalogue catalogue;
    RecordingMessages messages;
};

const QString TooDeep = QStringLiteral("表达式嵌套太深,最多256层");
const QString TooLong = QStringLiteral("报表语句太长,写出的 SQL 超过1048576个字符");

// Each way of nesting counts, whatever the node: at its deepest the row filter
// is written, one level further it is refused by name on every engine.
TEST_F(ReportBoundsTest, EveryNodeReadOrWrittenCountsOneLevel)
{
    const struct
    {
        const char *name;
        std::function<QString(int)> text;
        int deepest;
    } cases[] = {
        { "brackets", [](int n) { return wrapped(QStringLiteral("("), n, QStringLiteral("[订单.金额]=1"), QStringLiteral(")")); }, 126 },
        { "calls", [](int n) { return wrapped(QStringLiteral("ABS("), n, QStringLiteral("[订单.金额]"), QStringLiteral(")")) + QStringLiteral("=1"); }, 126 },
        { "CASE", [](int n) { return wrapped(QStringLiteral("CASE WHEN 1=1 THEN "), n, QStringLiteral("1"), QStringLiteral(" END")) + QStringLiteral("=1"); }, 127 },
        { "CAST", [](int n) { return wrapped(QStringLiteral("CAST("), n, QStringLiteral("[订单.金额]"), QStringLiteral(" AS INT)")) + QStringLiteral("=1"); }, 127 },
        { "NOT", [](int n) { return QStringLiteral("NOT ").repeated(n) + QStringLiteral("1=1"); }, 253 },
        { "minus", [](int n) { return QStringLiteral("- ").repeated(n) + QStringLiteral("1=1"); }, 253 },
        { "chain of =", [](int n) { return QStringLiteral("1") + QStringLiteral("=1").repeated(n); }, 254 },
        { "chain of <>", [](int n) { return QStringLiteral("[订单.金额]") + QStringLiteral("<>1").repeated(n); }, 254 },
        { "chain of LIKE", [](int n) { return QStringLiteral("'a'") + QStringLiteral(" LIKE 'a'").repeated(n); }, 254 },
        { "chain of 类似", [](int n) { return QStringLiteral("'a'") + QStringLiteral(" 类似 'a'").repeated(n); }, 254 },
        { "chain of IN", [](int n) { return QStringLiteral("1") + QStringLiteral(" IN (1)").repeated(n); }, 252 },
        { "chain of BETWEEN", [](int n) { return QStringLiteral("1") + QStringLiteral(" BETWEEN 0 AND 2").repeated(n); }, 254 },
        { "chain of IS NULL", [](int n) { return QStringLiteral("1") + QStringLiteral(" IS NULL").repeated(n); }, 254 },
        { "chain of ::", [](int n) { return QStringLiteral("[订单.金额]") + QStringLiteral("::int").repeated(n) + QStringLiteral("=1"); }, 253 },
        { "chain of COLLATE", [](int n) { return QStringLiteral("'a'") + QStringLiteral(" COLLATE \"C\"").repeated(n) + QStringLiteral("='a'"); }, 253 },
    };
    for (const platform::Engine engine : Engines)
        for (const auto &c : cases) {
            q.WhereText = c.text(c.deepest);
            EXPECT_EQ(refusal(engine), QString()) << c.name << " on " << engineName(engine).toStdString();
            q.WhereText = c.text(c.deepest + 1);
            EXPECT_EQ(refusal(engine), TooDeep) << c.name << " on " << engineName(engine).toStdString();
        }
}

// A flat chain is no deep one to the reader: 900 terms of AND, OR or + are
// written; 7,000 are refused for the levels the engines would nest them in,
// by the written bound, not the reader's.
TEST_F(ReportBoundsTest, AFlatChainIsNoDeepOne)
{
    const auto chain = [](const char *term, int n) {
        if (term[0] == '+')
            return QStringLiteral("[订单.金额]") + QString::fromUtf8(term).repeated(n) + QStringLiteral(">0");
        return QStringLiteral("1=1") + QString::fromUtf8(term).repeated(n);
    };
    for (const platform::Engine engine : Engines)
        for (const char *term : { " AND 1=1", " OR 1=1", "+1" }) {
            q.WhereText = chain(term, 900);
            EXPECT_EQ(refusal(engine), QString()) << term;
            q.WhereText = chain(term, 7000);
            EXPECT_EQ(refusal(engine), QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层")) << term;
        }
}

// The reader counts on its own, before anything is written: a bracket costs
// two levels (the bracket and the expression in it), so 127 are read and 128 not.
TEST(ExprTreeBounds, TheReaderCountsEveryBracketAndEveryLink)
{
    const struct
    {
        const char *name;
        std::function<QString(int)> text;
        int deepest;
    } cases[] = {
        { "brackets", [](int n) { return wrapped(QStringLiteral("("), n, QStringLiteral("1"), QStringLiteral(")")); }, 127 },
        { "calls", [](int n) { return wrapped(QStringLiteral("ABS("), n, QStringLiteral("1"), QStringLiteral(")")); }, 127 },
        { "chain of =", [](int n) { return QStringLiteral("1") + QStringLiteral("=1").repeated(n); }, 255 },
        { "chain of ::", [](int n) { return QStringLiteral("1") + QStringLiteral("::int").repeated(n); }, 255 },
    };
    for (const auto &c : cases) {
        ExprDepth depth;
        EXPECT_NO_THROW(ExprTree(c.text(c.deepest), depth)) << c.name;
        EXPECT_EQ(depth.current(), 0) << c.name;
        EXPECT_THROW(ExprTree(c.text(c.deepest + 1), depth), platform::Exception) << c.name;
        EXPECT_EQ(depth.current(), 0) << c.name;
        // Counted on from where the reading starts: inside an output field.
        ExprDepth::Step outer(depth, 10);
        EXPECT_THROW(ExprTree(c.text(c.deepest - 4), depth), platform::Exception) << c.name;
    }
}

// An output field is written where it is named, at that depth: the levels of
// the field named add to those of the text naming it, whether the field is
// translated there or was translated before for an earlier reference.
TEST_F(ReportBoundsTest, DepthIsCarriedIntoTheOutputFieldsNamed)
{
    const auto inner = [this](int n) {
        userField(QStringLiteral("内"), wrapped(QStringLiteral("ABS("), n, QStringLiteral("[订单.金额]"), QStringLiteral(")")));
    };
    const QString outer = wrapped(QStringLiteral("ABS("), 60, QStringLiteral("[查询结果.内]"), QStringLiteral(")"));
    // Named first at a shallow place, then deep: the deep one counts all the same.
    for (const QString &first : { QStringLiteral("0 + "), QStringLiteral("[查询结果.内] + ") }) {
        for (const platform::Engine engine : Engines) {
            q.Fields.clear();
            inner(65);
            userField(QStringLiteral("外"), first + outer);
            EXPECT_EQ(refusal(engine), QString()) << first.toStdString();
            q.Fields.clear();
            inner(66);
            EXPECT_EQ(refusal(engine), QString()) << "alone it is far from the bound";
            userField(QStringLiteral("外"), first + outer);
            EXPECT_EQ(refusal(engine), TooDeep) << first.toStdString();
        }
    }
    // Sixteen fields, each 60 calls around the next: each alone is written.
    q.Fields.clear();
    fieldChain(16, [](const QString &next) { return wrapped(QStringLiteral("ABS("), 60, next, QStringLiteral(")")); });
    for (const platform::Engine engine : Engines)
        EXPECT_EQ(refusal(engine), TooDeep);
}

// Output fields expand inside one another at most sixteen deep.
TEST_F(ReportBoundsTest, OutputFieldsNestSixteenDeep)
{
    const auto next = [](const QString &n) { return n + QStringLiteral("+1"); };
    for (const platform::Engine engine : Engines) {
        q.Fields.clear();
        fieldChain(17, next);
        EXPECT_EQ(refusal(engine), QString());
        q.Fields.clear();
        fieldChain(18, next);
        EXPECT_EQ(refusal(engine), QStringLiteral("输出字段“字段17”引用的字段嵌套太深,最多16层"));
        // Named a second time, a field translated before is as deep as the first time.
        q.Fields.clear();
        fieldChain(17, next);
        userField(QStringLiteral("再"), QStringLiteral("[字段1] + [字段0]"));
        EXPECT_TRUE(refusal(engine).endsWith(QStringLiteral("引用的字段嵌套太深,最多16层"))) << refusal(engine).toStdString();
    }
}

// A field named again is written from its one translation: the catalogue is
// asked once per outermost text, not once per copy, and the statement is the same.
TEST_F(ReportBoundsTest, EachOutputFieldIsTranslatedOnce)
{
    fieldChain(6, [](const QString &n) { return QStringLiteral("(%1 + %1 + %1)").arg(n); });
    for (const platform::Engine engine : Engines) {
        catalogue.lookups = 0;
        const ReportStatement st = built(engine);
        // 3^6 copies of the amount in the first field's text, 3^5 in the next...
        EXPECT_EQ(st.sql.count(QStringLiteral("a.Amount")), 1 + 729 + 243 + 81 + 27 + 9 + 3);
        // The last field's three references, once for each field's own translation.
        EXPECT_EQ(catalogue.lookups, 3 * 6);
    }
    // Fields with parameters are written anew each time, each with its own value.
    q.Fields.clear();
    addParameter(q, QStringLiteral("p"), QStringLiteral("整数"), QStringLiteral("7"));
    userField(QStringLiteral("带参"), QStringLiteral("[订单.金额] + 参数(\"p\")"));
    userField(QStringLiteral("两次"), QStringLiteral("[带参] * [带参]"));
    const ReportStatement st = built(platform::Engine::PostgreSQL);
    EXPECT_EQ(st.params.size(), 3);
    EXPECT_TRUE(st.sql.contains(QStringLiteral(":ReportParam2"))) << st.sql.toStdString();
    EXPECT_TRUE(st.sql.contains(QStringLiteral(":ReportParam3"))) << st.sql.toStdString();
}

// Fields that multiply one another's text are refused once the statement
// passes its length, however the multiplying is spelt.
TEST_F(ReportBoundsTest, FieldsNamingEachOtherAreRefusedByLength)
{
    const struct
    {
        int fields;
        int references;
    } cases[] = { { 4, 100 }, { 14, 4 }, { 5, 100 } };
    for (const auto &c : cases)
        for (const platform::Engine engine : Engines) {
            q.Fields.clear();
            fieldChain(c.fields, [&c](const QString &n) { return QStringList(c.references, n).join(QLatin1Char('+')); });
            EXPECT_EQ(refusal(engine), TooLong) << c.fields << " fields naming the next " << c.references << " times";
        }
}

// A statement of exactly the length is written; one character more is refused.
TEST_F(ReportBoundsTest, TheStatementIsWrittenUpToItsLength)
{
    // The report's statement and the row filter's test statement, each with
    // the row filter naming a text field 41 times.
    const struct
    {
        const char *name;
        int copies;
        std::function<QString(SqlGenerator &, TRepQuery &)> statement;
    } statements[] = {
        { "report", 42, [](SqlGenerator &g, TRepQuery &r) { return g.BuildQuerySQL(&r).sql; } },
        { "row filter test", 41, [](SqlGenerator &g, TRepQuery &r) { return g.WhereTestSQL(&r); } },
    };
    for (const auto &st : statements)
        for (const platform::Engine engine : Engines) {
            const auto build = [this, &st, engine](int letters, int blanks) {
                q.Fields.clear();
                userField(QStringLiteral("文"), QLatin1Char('\'') + QString(letters, u'a') + QLatin1Char('\''));
                q.WhereText = QStringLiteral("[文] IN (") + QStringList(40, QStringLiteral("[文]")).join(QLatin1Char(','))
                    + QStringLiteral(")") + QString(blanks, u' ');
                SqlGenerator g(catalogue, messages, ReportDialect::forEngine(engine));
                return st.statement(g, q).size();
            };
            const qsizetype base = build(0, 0);
            ASSERT_EQ(build(1, 0) - base, st.copies) << st.name;
            const qsizetype room = MostStatementLength - base;
            const int letters = int(room / st.copies);
            const int blanks = int(room % st.copies);
            EXPECT_EQ(build(letters, blanks), MostStatementLength) << st.name;
            try {
                build(letters, blanks + 1);
                ADD_FAILURE() << st.name << " one character past the length is written";
            } catch (const platform::Exception &e) {
                EXPECT_EQ(e.message(), TooLong) << st.name;
            }
        }
}

// GROUP BY is written only when something is totalled: plain columns may
// take the whole length in the select list.
TEST_F(ReportBoundsTest, PlainColumnsHaveTheWholeLength)
{
    userField(QStringLiteral("长"), QLatin1Char('\'') + QString(60000, u'a') + QLatin1Char('\''));
    userField(QStringLiteral("十倍"), QStringList(10, QStringLiteral("[长]")).join(QStringLiteral("||")));
    for (const platform::Engine engine : Engines) {
        q.Fields[0]->AggeRate.clear();
        EXPECT_EQ(refusal(engine), QString());
        q.Fields[0]->AggeRate = QStringLiteral("计数");
        EXPECT_EQ(refusal(engine), TooLong);
    }
}

// A dialect rule writes each operand once: DATEPART nested around a date grows
// the statement by the same few characters per level on every engine.
TEST_F(ReportBoundsTest, NestedDatePartsGrowByOneCallEach)
{
    const auto size = [this](platform::Engine engine, const char *part, int levels) {
        QString text = QStringLiteral("[订单.金额]");
        for (int k = 0; k < levels; ++k)
            text = QStringLiteral("DATEPART(%1, DATEADD(day, %2, '2023-07-03'))").arg(QLatin1String(part), text);
        q.WhereText = text + QStringLiteral(" > 0");
        return built(engine).sql.size();
    };
    for (const platform::Engine engine : Engines)
        for (const char *part : { "week", "weekday", "quarter", "year", "dayofyear" }) {
            const qsizetype step = size(engine, part, 2) - size(engine, part, 1);
            EXPECT_EQ(size(engine, part, 28) - size(engine, part, 27), step) << part;
            EXPECT_LT(size(engine, part, 28), 28 * 200) << part;
        }
}

} // namespace
