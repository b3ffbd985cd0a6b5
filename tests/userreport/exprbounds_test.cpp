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
const QString WrittenTooDeep = QStringLiteral("报表语句写出的 SQL 嵌套太深,最多960层");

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

// Output fields nest as deep as their work goes: seventeen fields each naming
// the next are a few dozen characters and are written; a field costs levels
// (its reference written, its text read), so past the depth they are refused.
TEST_F(ReportBoundsTest, OutputFieldsNestAsDeepAsTheirWork)
{
    const auto next = [](const QString &n) { return n + QStringLiteral("+1"); };
    const auto bare = [](const QString &n) { return n; };
    for (const platform::Engine engine : Engines) {
        q.Fields.clear();
        fieldChain(17, next);
        EXPECT_EQ(refusal(engine), QString());
        q.Fields.clear();
        fieldChain(100, bare);
        EXPECT_EQ(refusal(engine), QString());
        q.Fields.clear();
        fieldChain(200, bare);
        EXPECT_EQ(refusal(engine), TooDeep);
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
        // The last field's three references: once where it is named, once as
        // its own column of the statement.
        EXPECT_EQ(catalogue.lookups, 3 * 2);
    }
    // A field with a parameter is translated once too: its marker, named
    // again, binds the value bound the first time.
    q.Fields.clear();
    addParameter(q, QStringLiteral("p"), QStringLiteral("整数"), QStringLiteral("7"));
    userField(QStringLiteral("带参"), QStringLiteral("[订单.金额] + 参数(\"p\")"));
    userField(QStringLiteral("两次"), QStringLiteral("[带参] * [带参]"));
    const ReportStatement st = built(platform::Engine::PostgreSQL);
    EXPECT_EQ(st.params.size(), 2);
    EXPECT_EQ(st.sql.count(QStringLiteral(":ReportParam2")), 2) << st.sql.toStdString();
    EXPECT_FALSE(st.sql.contains(QStringLiteral(":ReportParam3"))) << st.sql.toStdString();
}

// Fields that multiply one another's text are refused once the statement
// passes its length, however the multiplying is spelt. Named in a sum, each
// field's sum is written inline and joins the one around it: one chain of
// 4^14 terms to the engine, refused for its depth before its length.
TEST_F(ReportBoundsTest, FieldsNamingEachOtherAreRefusedByLength)
{
    const struct
    {
        int fields;
        int references;
    } cases[] = { { 4, 100 }, { 14, 4 }, { 5, 100 } };
    const auto call = [](int references) {
        return [references](const QString &n) { return QStringLiteral("COALESCE(") + QStringList(references, n).join(QLatin1Char(',')) + QLatin1Char(')'); };
    };
    const auto sum = [](int references) {
        return [references](const QString &n) { return QStringList(references, n).join(QLatin1Char('+')); };
    };
    for (const auto &c : cases)
        for (const platform::Engine engine : Engines) {
            q.Fields.clear();
            fieldChain(c.fields, call(c.references));
            EXPECT_EQ(refusal(engine), TooLong) << c.fields << " fields naming the next " << c.references << " times";
            q.Fields.clear();
            fieldChain(c.fields, sum(c.references));
            EXPECT_EQ(refusal(engine), WrittenTooDeep) << c.fields << " fields summing the next " << c.references << " times";
        }
}

// A statement of exactly the length is written; one character more is refused,
// whichever route of the writer reaches the bound.
TEST_F(ReportBoundsTest, TheStatementIsWrittenUpToItsLength)
{
    // The report's statement, which holds the field as a column too, and the
    // row filter's test statement, which does not.
    const struct
    {
        const char *name;
        int column;
        std::function<QString(SqlGenerator &, TRepQuery &)> statement;
    } statements[] = {
        { "report", 1, [](SqlGenerator &g, TRepQuery &r) { return g.BuildQuerySQL(&r).sql; } },
        { "row filter test", 0, [](SqlGenerator &g, TRepQuery &r) { return g.WhereTestSQL(&r); } },
    };
    const auto names = [](const QString &separator) { return QStringList(40, QStringLiteral("[文]")).join(separator); };
    const auto text = [](int letters) { return QLatin1Char('\'') + QString(letters, u'a') + QLatin1Char('\''); };
    // A count of days: a number with blanks after it, each written too.
    const auto count = [](int blanks) { return QStringLiteral("0") + QString(blanks, u' '); };
    const struct
    {
        const char *name;
        QString where;
        int references;
        std::function<QString(int)> field;
    } routes[] = {
        { "IN list", QStringLiteral("[文] IN (") + names(QStringLiteral(",")) + QStringLiteral(")"), 41, text },
        { "chain", QStringLiteral("[文] = ") + names(QStringLiteral("||")), 41, text },
        { "call", QStringLiteral("[文] = COALESCE(") + names(QStringLiteral(",")) + QStringLiteral(")"), 41, text },
        { "CASE", QStringLiteral("[文] = CASE WHEN 1=1 THEN ") + names(QStringLiteral(" WHEN 1=1 THEN ")) + QStringLiteral(" END"), 41, text },
        // Each count kept aside until the run ends, then joined by the dialect.
        { "date's run of days", QStringLiteral("GETDATE() + ") + names(QStringLiteral(" + ")) + QStringLiteral(" > '2000-01-01'"), 40, count },
    };
    for (const auto &route : routes)
        for (const auto &st : statements)
            for (const platform::Engine engine : Engines) {
                const std::string name = std::string(st.name) + " through a " + route.name + " on "
                    + engineName(engine).toStdString();
                const auto build = [this, &st, &route, engine](int letters, int blanks) {
                    q.Fields.clear();
                    userField(QStringLiteral("文"), route.field(letters));
                    q.WhereText = route.where + QString(blanks, u' ');
                    SqlGenerator g(catalogue, messages, ReportDialect::forEngine(engine));
                    return st.statement(g, q).size();
                };
                const int copies = route.references + st.column;
                const qsizetype base = build(0, 0);
                ASSERT_EQ(build(1, 0) - base, copies) << name;
                const qsizetype room = MostStatementLength - base;
                const int letters = int(room / copies);
                const int blanks = int(room % copies);
                EXPECT_EQ(build(letters, blanks), MostStatementLength) << name;
                try {
                    build(letters, blanks + 1);
                    ADD_FAILURE() << name << ": one character past the length is written";
                } catch (const platform::Exception &e) {
                    EXPECT_EQ(e.message(), TooLong) << name;
                }
            }
}

// What fields multiply is refused at the first piece past the length, before
// it is written: three fields naming one another 16,000 times (a statement of
// some 10^12 characters), and fields whose first holds a parameter.
TEST_F(ReportBoundsTest, MultipliedFieldsAreRefusedBeforeTheyAreWritten)
{
    addParameter(q, QStringLiteral("p"), QStringLiteral("整数"), QStringLiteral("7"));
    const QString times16k = QStringLiteral("COALESCE(") + QStringList(16000, QStringLiteral("[%1]")).join(QLatin1Char(',')) + QLatin1Char(')');
    const struct
    {
        const char *name;
        std::function<void()> fields;
    } cases[] = {
        { "three fields, 16,000 references each", [&] {
             userField(QStringLiteral("a"), times16k.arg(QStringLiteral("b")));
             userField(QStringLiteral("b"), times16k.arg(QStringLiteral("c")));
             userField(QStringLiteral("c"), QStringLiteral("[订单.金额]"));
         } },
        { "a field as the first item of a call", [&] {
             userField(QStringLiteral("a"), QStringLiteral("COALESCE(") + QStringList(16000, QStringLiteral("[b]")).join(QLatin1Char(',')) + QLatin1Char(')'));
             userField(QStringLiteral("b"), QStringLiteral("COALESCE(") + QStringList(8000, QStringLiteral("[订单.金额]")).join(QLatin1Char(',')) + QLatin1Char(')'));
         } },
        { "a parameter in the first of 14 fields", [&] {
             addFieldChain(q, 14, QStringLiteral("[订单.金额]"), [](const QString &next) {
                 return QStringLiteral("参数(\"p\")+COALESCE(") + QStringList(4, next).join(QLatin1Char(',')) + QLatin1Char(')');
             });
         } },
        // Each count of a date's run is kept until the run ends: a field of
        // 650 KB counted 1,000 times once took minutes and gigabytes.
        { "a date's run of 1,000 counts of 650 KB", [&] {
             userField(QStringLiteral("空"), QStringLiteral("0") + QString(65000, u' '));
             userField(QStringLiteral("f"), QStringList(10, QStringLiteral("[空]")).join(QLatin1Char('+')));
             q.WhereText = QStringLiteral("GETDATE() + ") + QStringList(1000, QStringLiteral("[f]")).join(QLatin1Char('+'))
                 + QStringLiteral(" > '2000-01-01'");
         } },
    };
    for (const auto &c : cases)
        for (const platform::Engine engine : Engines) {
            q.Fields.clear();
            q.WhereText.clear();
            c.fields();
            EXPECT_EQ(refusal(engine), TooLong) << c.name << " on " << engineName(engine).toStdString();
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

// What a statement reads is bounded, whatever it writes: a comment is written
// as one blank, yet read whole. The row filter's test statement reads the
// filter and each field it names once; at the bound it is written, one
// character more is refused, and so is a report of many fields of comments.
TEST_F(ReportBoundsTest, WhatAStatementReadsIsBounded)
{
    const QString tooMuch = QStringLiteral("报表的表达式太长,一条语句读入超过1048576个字符");
    const auto comment = [](qsizetype length) { return QStringLiteral("/*") + QString(length - 4, u'x') + QStringLiteral("*/"); };
    const auto build = [&](platform::Engine engine, qsizetype read) {
        q.Fields.clear();
        QStringList names;
        qsizetype left = read;
        for (int k = 0; k < 16; ++k) {
            const QString name = QStringLiteral("注%1").arg(k);
            names << QLatin1Char('[') + name + QLatin1Char(']');
            userField(name, comment(65000) + QStringLiteral(" 1"));
            left -= 65002;
        }
        const QString where = names.join(QLatin1Char('+')) + QStringLiteral(" = 0 ");
        q.WhereText = where + comment(left - where.size());
        SqlGenerator g(catalogue, messages, ReportDialect::forEngine(engine));
        return g.WhereTestSQL(&q);
    };
    for (const platform::Engine engine : Engines) {
        EXPECT_NO_THROW(build(engine, MostStatementReading)) << engineName(engine).toStdString();
        try {
            build(engine, MostStatementReading + 1);
            ADD_FAILURE() << engineName(engine).toStdString() << ": one character past the bound is read";
        } catch (const platform::Exception &e) {
            EXPECT_EQ(e.message(), tooMuch);
        }
        // 17 fields of 64 KB of comments, each naming the next: 1.1 MB of report.
        q.Fields.clear();
        q.WhereText.clear();
        fieldChain(17, [&](const QString &n) { return comment(65000) + QLatin1Char(' ') + n; });
        EXPECT_EQ(refusal(engine), tooMuch) << engineName(engine).toStdString();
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
