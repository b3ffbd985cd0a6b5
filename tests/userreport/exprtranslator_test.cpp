/*
 * Checks that report expressions, written with bracketed view and column names and Chinese
 * keywords, come out as the expected SQL or are refused with a message naming the offending part.
 * The fixture supplies two views, a catalogue from column captions to database names and a
 * recorder of shown messages; its tests send text through a translator and compare the result
 * character by character, blanks included. Parameters are tested inside expressions, as literals
 * or bound markers, and alone, through the functions that turn a typed value into a literal, a
 * variant or a bind value. The last test measures how an engine's SQL grows as calls are nested.
 */
#include "platform/exception.h"
#include "platform/text/formatsettings.h"
#include "platform/text/gbk.h"
#include "platform/ui/dialoganswerer.h"
#include "sqlfakes.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace userreport;
using namespace userreporttest;

namespace {

// Views 订单 (a) and 客户 (b) with a small catalogue, as in the translator's examples.
class TranslatorTest : public testing::Test
{
protected:
    void SetUp() override
    {
        addView(q, QStringLiteral("订单"), QStringLiteral("V_ORDER"));
        addView(q, QStringLiteral("客户"), QStringLiteral("V_CUSTOMER"));
        // Aliases are given out once both views are in the query; the expected texts below rely on
        // a and b following the order in which the views were added.
        q.assignSqlAliases();
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("金额"), QStringLiteral("Amount"));
        catalogue.add(QStringLiteral("V_ORDER"), QStringLiteral("日期"), QStringLiteral("OrderDate"));
        catalogue.add(QStringLiteral("V_CUSTOMER"), QStringLiteral("名称"), QStringLiteral("CustName"));
        // The value differs from the test date 01/01/2000, so a result shows which of the two was
        // written.
        addParameter(q, QStringLiteral("d1"), QStringLiteral("日期"), QStringLiteral("12/31/2003"));
    }
    // With useValues false a parameter is written as a fixed test literal of its type; with true
    // its own value is used.
    QString tr(const QString &text, bool useValues = false)
    {
        return t.TranslateExpression(&q, text, useValues);
    }
    // The message a text is refused with; what it gave when it was not.
    QString refusal(const char *text)
    {
        // The prefix on a successful translation keeps it from passing for an exact refusal
        // message, and puts the SQL into the failure output.
        try {
            return QStringLiteral("translated: ") + tr(QString::fromUtf8(text));
        } catch (const platform::Exception &e) {
            return e.message();
        }
    }

    TRepQuery q;
    FakeCatalogue catalogue;
    RecordingMessages messages;
    // Members are constructed in the order of their declaration, so the translator has to stay
    // below the catalogue and the messages it is built from.
    ExpressionTranslator t { catalogue, messages, ReportDialect::original() };
};

struct Case
{
    const char *text;
    // The whole SQL expected where a text translates; where it is refused, only a part that the
    // message must contain.
    const char *sql;
};

TEST_F(TranslatorTest, TokensKeywordsAndReferences)
{
    // A translated keyword brings its own blanks and the blanks of the source stay, hence the
    // double ones: "100 并且 [" gives "100", a blank, " and " and another blank. 是空值 brings a blank
    // only in front, 非空值 one on both sides. A quote or bracket left open ends with the text, and
    // the full-width blank U+3000 is written as a plain one.
    const Case cases[] = {
        { "[订单.金额] > 100 并且 [订单.日期] 是空值", "a.Amount > 100  and  a.OrderDate  is null" },
        { "[订单.日期]>=参数(\"d1\") 并且 非 [客户.名称] 类似 '%药%'",
            "a.OrderDate>='01/01/2000'  and   not  b.CustName  like  '%药%'" },
        { "", "" },
        { "  [订单.金额]  +\r\n\t1 ", "  a.Amount  +\r\n\t1 " },
        { "[订单.金额] 是空值", "a.Amount  is null" },
        { "[订单.金额]非空值", "a.Amount is not null " },
        { "1 = 1 或者 2 = 2", "1 = 1  or  2 = 2" },
        { "'it''s' <> 'say \"hi\"'", "'it''s' <> 'say \"hi\"'" },
        { "[订单.金额] = 'abc", "a.Amount = 'abc'" },
        { "1 = [订单.金额", "1 = a.Amount" },
        // A view's column by its database name.
        { "[订单.amount] > 0", "a.amount > 0" },

        // Words end at every character that cannot be part of a name.
        { "[订单.金额] > 1\r\n或者 [订单.金额] < 0", "a.Amount > 1\r\n or  a.Amount < 0" },
        { "[订单.金额] > 1\n或者\t[订单.金额] < 0", "a.Amount > 1\n or \ta.Amount < 0" },
        { "[订单.金额] > 1\u3000或者\u3000[订单.金额] < 0", "a.Amount > 1  or  a.Amount < 0" },
        { "[客户.名称]||'-'||[客户.名称]", "b.CustName||'-'||b.CustName" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(tr(QString::fromUtf8(c.text)), QString::fromUtf8(c.sql)) << c.text;
    // Every view named above is known, so nothing may have been reported to the user.
    EXPECT_TRUE(messages.shown.isEmpty());
}

// A reference that names no column of the report's views and no output field
// is refused by name: passed on, the engine would read it as a name of its own.
TEST_F(TranslatorTest, ReferencesNamingNothingAreRefusedByName)
{
    const Case cases[] = {
        { "[订单.金额.x]", "“[订单.金额.x]”" },
        { "[订单.未知] > 0", "“[订单.未知]”" },
        { "[查询结果.无此列]+1", "“[查询结果.无此列]”" },
        { "1+[无此列]", "“[无此列]”" },
        { "[订单.金额] > 0 并且 [d1] > 0", "“[d1]”" },
        // A quote starts a text wherever it stands, as the engines read it: a
        // name before it makes a typed literal.
        { "o'brien[订单.金额]", "“o '…'”不可用" },
        // The grammar has no place for words side by side or a list where one
        // expression stands, nor for a name that is no column.
        { "[订单.金额]*2[订单.金额]", "“[订单.金额]”前缺少运算符" },
        { "[订单.金额],或者", "“,”前缺少运算符" },
        { "x + 1", "“x”不是报表数据视图的列" },
    };
    for (const Case &c : cases)
        EXPECT_TRUE(refusal(c.text).contains(QString::fromUtf8(c.sql))) << c.text << ": " << refusal(c.text).toStdString();
    // A wrong column or stray word is refused through the exception alone; a message is shown for
    // an unknown view, as the next test has it.
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TranslatorTest, UnknownViewIsShownAndRefused)
{
    // The exception quotes the reference with its brackets, while the shown message holds the bare
    // name. The view is named twice in the text, yet the user is told once.
    EXPECT_TRUE(refusal("[产品.名称] = 1 或者 [产品.名称] = 2").contains(QStringLiteral("“[产品.名称]”")));
    EXPECT_EQ(messages.shown, QStringList({ QStringLiteral("产品.名称") }));
}

TEST_F(TranslatorTest, UnknownViewInTheApplicationsMessageBox)
{
    platform::ScriptedAnswerer answerer;
    // Confirms the box by script, so that the test does not wait for a user.
    answerer.setAutoConfirm(true);
    platform::DialogAnswererGuard guard(&answerer);
    MessageBoxTranslationMessages boxes;
    // The fixture's translator reports to the recorder, so this test needs one of its own that
    // reports through real message boxes.
    ExpressionTranslator shown(catalogue, boxes, ReportDialect::original());
    EXPECT_THROW(shown.TranslateExpression(&q, QStringLiteral("[产品.名称]>0"), false), platform::Exception);
    // An assertion that ends the test, since the lines below index the first call.
    ASSERT_EQ(answerer.calls().size(), 1);
    EXPECT_EQ(answerer.calls()[0].text, QStringLiteral("产品.名称 中文字段不正确!"));
    EXPECT_EQ(answerer.calls()[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(answerer.calls()[0].flags, platform::MB_OK | platform::MB_ICONINFORMATION);
}

TEST_F(TranslatorTest, OutputFieldsAreWrappedByTheirAggregate)
{
    // Amount is not in the catalogue for this view; it is taken as a database name and comes out
    // as b.Amount.
    addField(
        q, QStringLiteral("客户"), QStringLiteral("Amount"), QStringLiteral("合计"), QStringLiteral("总额"));
    addField(
        q, QStringLiteral("客户"), QStringLiteral("Amount"), QStringLiteral("计数"), QStringLiteral("笔数"));
    // A field under UserFieldAlias holds an expression instead of a column. It is translated first
    // and then wrapped: [订单.金额]*2 becomes a.Amount*2, and 平均 makes AVG(a.Amount*2) of it.
    addField(
        q, UserFieldAlias, QStringLiteral("[订单.金额]*2"), QStringLiteral("平均"), QStringLiteral("双倍"));
    // Without an aggregate the column is written bare, with no blanks around it.
    addField(q, QStringLiteral("订单"), QStringLiteral("OrderDate"), QString(), QStringLiteral("日"));
    // An output field is found with the 查询结果 prefix or by its name alone. The blanks are part of
    // the expected text: Sum and AVG have one on each side, Count only one in front.
    EXPECT_EQ(tr(QStringLiteral("[查询结果.总额]")), QStringLiteral(" Sum(b.Amount) "));
    EXPECT_EQ(tr(QStringLiteral("[笔数]")), QStringLiteral(" Count(b.Amount)"));
    EXPECT_EQ(tr(QStringLiteral("[双倍]")), QStringLiteral(" AVG(a.Amount*2) "));
    EXPECT_EQ(tr(QStringLiteral("[日]")), QStringLiteral("a.OrderDate"));
    // Output names compare exactly: "总额 " is no field.
    EXPECT_THROW(tr(QStringLiteral("[总额 ]")), platform::Exception);
}

TEST_F(TranslatorTest, SelfReferringFieldEnds)
{
    // The shortest circle: the field's own expression names it.
    addField(q, UserFieldAlias, QStringLiteral("[查询结果.甲]+1"), QString(), QStringLiteral("甲"));
    // A circle of two: translating 乙 leads to 丙, which leads back to 乙, so the message names 乙.
    addField(q, UserFieldAlias, QStringLiteral("[丙]*2"), QString(), QStringLiteral("乙"));
    addField(q, UserFieldAlias, QStringLiteral("[乙]+[订单.金额]"), QString(), QStringLiteral("丙"));
    // Around a circle nothing is held: refused, naming the field met again.
    EXPECT_EQ(refusal("[甲]"), QStringLiteral("输出字段“甲”引用了它自己"));
    EXPECT_EQ(refusal("[乙]"), QStringLiteral("输出字段“乙”引用了它自己"));
}

TEST_F(TranslatorTest, BracketsAreFoundInCharactersNotBytes)
{
    // A character whose second GBK byte is ']' (or '['): a byte scan would end the reference inside it.
    QString tricky;
    // Searches the common Chinese characters upwards from U+4E00 and stops at the first that fits.
    for (char16_t c = 0x4E00; c < 0x9FA5 && tricky.isEmpty(); ++c) {
        const QByteArray b = platform::toGbk(QString(QChar(c)));
        // The length is checked first, so that a character GBK does not encode in two bytes is not
        // indexed past its end.
        if (b.size() == 2 && b[1] == ']')
            tricky = QChar(c);
    }
    // Without such a character the test would prove nothing, so it stops here.
    ASSERT_FALSE(tricky.isEmpty());
    // The character stands in the middle: a reference cut off inside it would lose 量 and match no
    // column of the catalogue.
    const QString column = QStringLiteral("数") + tricky + QStringLiteral("量");
    catalogue.add(QStringLiteral("V_ORDER"), column, QStringLiteral("Qty"));
    EXPECT_EQ(tr(QStringLiteral("[订单.") + column + QStringLiteral("] > 0")), QStringLiteral("a.Qty > 0"));
}

TEST_F(TranslatorTest, ParameterReferences)
{
    // A quote inside the value must be doubled in the literal, or the text would end after the O.
    addParameter(q, QStringLiteral("x"), QStringLiteral("字符"), QStringLiteral("O'Brien"));
    // A value already enclosed in quotes is not enclosed a second time.
    addParameter(q, QStringLiteral("y"), QStringLiteral("字符"), QStringLiteral("'abc'"));
    addParameter(q, QStringLiteral("n"), QStringLiteral("整数"), QStringLiteral("42"));
    EXPECT_EQ(tr(QStringLiteral("参数(\"x\")"), true), QStringLiteral("'O''Brien'"));
    EXPECT_EQ(tr(QStringLiteral("参数(\"y\")"), true), QStringLiteral("'abc'"));
    // Parameter names match without regard to case: "X" finds x and gives the empty text used for
    // testing.
    EXPECT_EQ(tr(QStringLiteral("参数(\"X\")"), false), QStringLiteral("''"));
    EXPECT_EQ(tr(QStringLiteral("参数(\"n\")+1"), true), QStringLiteral("42+1"));
    EXPECT_EQ(tr(QStringLiteral("参数(\"d1\")"), true), QStringLiteral("'12/31/2003'"));
    // A name without quotes, or one that no parameter has, gives the word Error in the SQL and no
    // exception.
    EXPECT_EQ(tr(QStringLiteral("参数(x)")), QStringLiteral("Error"));
    EXPECT_EQ(tr(QStringLiteral("参数(\"none\")")), QStringLiteral("Error"));
    // The closing parenthesis may be missing at the end of the text.
    EXPECT_EQ(tr(QStringLiteral("参数(\"x\"")), QStringLiteral("''"));
}

TEST_F(TranslatorTest, BoundParametersBecomeMarkers)
{
    addParameter(q, QStringLiteral("x"), QStringLiteral("字符"), QStringLiteral("x' or '1'='1"));
    ParameterBinding binding;
    // From here on, values go into the binding and a numbered marker takes their place in the SQL.
    t.setBinding(&binding);
    // Markers are numbered in the order the parameters are met, which is also the order of the
    // values in the binding.
    EXPECT_EQ(tr(QStringLiteral("[客户.名称]=参数(\"x\") 并且 [订单.日期]>参数(\"d1\")"), true),
        QStringLiteral("b.CustName=:ReportParam1  and  a.OrderDate>:ReportParam2"));
    ASSERT_EQ(binding.values().size(), 2);
    // The quotes in the value arrive unchanged, neither doubled nor stripped, because a bound
    // value is not part of the SQL text.
    EXPECT_EQ(binding.values()[0].second, QVariant(QStringLiteral("x' or '1'='1")));
    // A date is bound as a date, not as the text 12/31/2003.
    EXPECT_EQ(binding.values()[1].second, QVariant(QDate(2003, 12, 31)));
    // Test statements still get test literals.
    EXPECT_EQ(tr(QStringLiteral("参数(\"x\")"), false), QStringLiteral("''"));
}

TEST_F(TranslatorTest, EngineDialectsRenameFunctionsAndDates)
{
    // Holds a renamed function in two spellings, once with a blank before its parenthesis, another
    // renamed function and a date. The engine dialects change all of them; the original dialect
    // keeps the names and the month-first date and drops only that blank.
    const QString text
        = QStringLiteral("ISNULL([订单.金额],0) > 0 并且 left('ab',1) = 'a' 并且 isnull ([订单.金额]) 并且 "
                         "[订单.日期] > 参数(\"d1\")");
    ExpressionTranslator sqlite(catalogue, messages, ReportDialect::forEngine(platform::Engine::SQLite));
    ExpressionTranslator pg(catalogue, messages, ReportDialect::forEngine(platform::Engine::PostgreSQL));
    EXPECT_EQ(sqlite.TranslateExpression(&q, text, false),
        QStringLiteral("COALESCE(a.Amount,0) > 0  and  LeftText('ab',1) = 'a'  and  COALESCE(a.Amount)  and  "
                       "a.OrderDate > '2000-01-01'"));
    EXPECT_EQ(pg.TranslateExpression(&q, text, false),
        QStringLiteral("COALESCE(a.Amount,0) > 0  and  LeftText('ab',1) = 'a'  and  COALESCE(a.Amount)  and  "
                       "a.OrderDate > '2000-01-01'"));
    // A blank before the parenthesis leaves a call a call.
    EXPECT_EQ(tr(text),
        QStringLiteral("ISNULL(a.Amount,0) > 0  and  left('ab',1) = 'a'  and  isnull(a.Amount)  and  "
                       "a.OrderDate > '01/01/2000'"));
    // Beside "||" without blanks too; a column this catalogue knows no text
    // is read as its text beside the text ''.
    const QString joined = QStringLiteral("'x'||ISNULL([客户.名称],'')||ISNULL([客户.名称],'')");
    // Both engines must write the same text here, so one expectation serves for the two.
    for (ExpressionTranslator *engine : { &sqlite, &pg })
        EXPECT_EQ(engine->TranslateExpression(&q, joined, false),
            QStringLiteral("'x'||COALESCE(TextOf(b.CustName),'')||COALESCE(TextOf(b.CustName),'')"));
}

struct LiteralCase
{
    const char *type;
    const char *value;
    const char *literal;
    // What a test statement gets in place of the value; it depends on the type alone.
    const char *test;
};

TEST(ReportParameters, LiteralsByType)
{
    // A text is enclosed in single quotes, with single and double quotes inside it doubled.
    // Numbers are written as they stand, and a type not known here, such as 备注, gives an empty
    // literal in both columns.
    const LiteralCase cases[] = {
        { "字符", "O'Brien", "'O''Brien'", "''" },
        { "字符", "'abc'", "'abc'", "''" },
        { "字符", "say \"hi\" now", "'say \"\"hi\"\" now'", "''" },
        { "整数", "12", "12", "0" },
        { "实数", "1.5", "1.5", "0" },
        { "日期", "'01/02/2004'", "'01/02/2004'", "'01/01/2000'" },
        { "逻辑", "yes", "1", "0" },
        { "逻辑", "no", "no", "0" },
        { "逻辑", "假", "0", "0" },
        { "逻辑", "Not", "0", "0" },
        { "备注", "x", "", "" },
    };
    for (const LiteralCase &c : cases) {
        TRepParameter p;
        p.DataType = QString::fromUtf8(c.type);
        p.Value = QString::fromUtf8(c.value);
        EXPECT_EQ(ParameterSqlLiteral(&p), QString::fromUtf8(c.literal)) << c.type << " " << c.value;
        EXPECT_EQ(ParameterTestLiteral(&p, ReportDialect::original()), QString::fromUtf8(c.test)) << c.type;
    }
}

TEST(ReportParameters, TypedValues)
{
    TRepParameter p;
    p.DataType = QStringLiteral("日期");
    p.Value = QStringLiteral("12/31/2003");
    EXPECT_EQ(ParameterToVariant(&p), QVariant(QDate(2003, 12, 31)));
    // Dates with slashes are read month first, so 31 is taken as the month and the value is
    // refused.
    p.Value = QStringLiteral("31/12/2003");
    EXPECT_THROW(ParameterToVariant(&p), platform::Exception);
    p.DataType = QStringLiteral("整数");
    // An empty number is refused and not read as 0.
    p.Value = QString();
    EXPECT_THROW(ParameterToVariant(&p), platform::Exception);
    p.Value = QStringLiteral("7");
    // Whole numbers come back as 64-bit values.
    EXPECT_EQ(ParameterToVariant(&p), QVariant(qlonglong(7)));
    p.DataType = QStringLiteral("逻辑");
    for (const char *yes : { "是", "yes", "1", "True", "真" }) {
        p.Value = QString::fromUtf8(yes);
        EXPECT_EQ(ParameterToVariant(&p), QVariant(true)) << yes;
    }
    p.Value = QStringLiteral("否");
    EXPECT_EQ(ParameterToVariant(&p), QVariant(false));
    // An unknown type gives an invalid variant and no exception, unlike a bad value of a known
    // type.
    p.DataType = QStringLiteral("其他");
    EXPECT_FALSE(ParameterToVariant(&p).isValid());
}

TEST(ReportParameters, DateIsReadWithoutTouchingTheProcessSettings)
{
    const platform::TFormatSettings saved = platform::formatSettings();
    platform::TFormatSettings local = saved;
    // Under these settings 12/31/2003 has the wrong separator and a 31st month, so a reader that
    // relied on them could not return the expected date.
    local.DateSeparator = QLatin1Char('.');
    local.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    platform::setFormatSettings(local);
    TRepParameter p;
    p.DataType = QStringLiteral("日期");
    p.Value = QStringLiteral("12/31/2003");
    const QVariant value = ParameterToVariant(&p);
    // Taken before the saved settings are put back; otherwise a change made by the call would go
    // unnoticed.
    const platform::TFormatSettings after = platform::formatSettings();
    // The settings are shared by the whole process, so later tests would run with the altered ones
    // if they were not restored.
    platform::setFormatSettings(saved);
    EXPECT_EQ(value, QVariant(QDate(2003, 12, 31)));
    EXPECT_EQ(after.DateSeparator, QLatin1Char('.'));
    EXPECT_EQ(after.ShortDateFormat, "dd/mm/yyyy");
}

TEST(ReportParameters, BoundValuesAreCheckedByType)
{
    struct BindCase
    {
        const char *type;
        const char *value;
        QVariant bound; // invalid: refused
    };
    // In the first case the outer quotes are a matching pair and are removed, leaving x' or '1'='1
    // as plain text. Blanks around a number are ignored, but anything else beside it refuses the
    // value. A date may be month first or in ISO order, and one with a time is bound as a
    // date-time. For the commas at the end: 1,5 can only mean 1.5, while 1,234 could also be a
    // thousand and is refused.
    const BindCase cases[] = {
        { "字符", "'x' or '1'='1'", QVariant(QStringLiteral("x' or '1'='1")) },
        { "整数", " 12 ", QVariant(qlonglong(12)) },
        { "整数", "1 or 1=1", QVariant() },
        { "整数", "1.5", QVariant() },
        { "实数", "2.25", QVariant(2.25) },
        { "实数", "1; delete from Commodity", QVariant() },
        { "实数", "inf", QVariant() },
        { "日期", "1/2/2004", QVariant(QDate(2004, 1, 2)) },
        { "日期", "01/01/2004' or '1'='1", QVariant() },
        { "日期", "2004-01-01", QVariant(QDate(2004, 1, 1)) },
        { "日期", "2004-01-01 8:05", QVariant(QDateTime(QDate(2004, 1, 1), QTime(8, 5))) },
        { "日期", "2004-13-01", QVariant() },
        { "逻辑", "是", QVariant(1) },
        { "逻辑", "FALSE", QVariant(0) },
        { "逻辑", "1 or 1=1", QVariant() },
        // Only a matching pair of quotes encloses a value.
        { "字符", "\"abc\"", QVariant(QStringLiteral("abc")) },
        { "字符", "24\"", QVariant(QStringLiteral("24\"")) },
        { "字符", "O'", QVariant(QStringLiteral("O'")) },
        { "字符", "'abc\"", QVariant(QStringLiteral("'abc\"")) },
        { "字符", "'", QVariant(QStringLiteral("'")) },
        { "日期", "'1/2/2004'", QVariant(QDate(2004, 1, 2)) },
        { "日期", "'1/2/2004\"", QVariant() },
        // A comma is a decimal point only where it cannot separate thousands.
        { "实数", "1,5", QVariant(1.5) },
        { "实数", "1,234", QVariant() },
        { "实数", "1.234,5", QVariant() },
        { "整数", "1,234", QVariant() },
    };
    for (const BindCase &c : cases) {
        TRepParameter p;
        p.Name = QStringLiteral("p");
        p.DataType = QString::fromUtf8(c.type);
        p.Value = QString::fromUtf8(c.value);
        if (c.bound.isValid()) {
            EXPECT_EQ(ParameterBindValue(&p), c.bound) << c.type << " " << c.value;
            // 参数() reads the value the statement was given.
            const QVariant shown = ParameterToVariant(&p);
            // A logical value is bound as 1 or 0 but read as a boolean, so it is brought to the
            // same form before comparing.
            EXPECT_EQ(p.DataType == QStringLiteral("逻辑") ? QVariant(shown.toBool() ? 1 : 0) : shown, c.bound)
                << c.type << " " << c.value;
        } else {
            EXPECT_THROW(ParameterBindValue(&p), platform::Exception) << c.type << " " << c.value;
            // Both ways of reading a value must refuse the same ones.
            EXPECT_THROW(ParameterToVariant(&p), platform::Exception) << c.type << " " << c.value;
        }
    }
}

} // namespace

namespace {

// A call of each function in turn (its argument % the call before) nested `depth` deep around an
// expression whose kind the dialect cannot know, as the engine's dialect writes it.
QString nestedCall(platform::Engine engine, const QStringList &functions, int depth)
{
    // The join is put in parentheses so that it stays one argument in whatever call surrounds it.
    QString text = QStringLiteral("(x||'')");
    // Works from the inside out: RTRIM(%) and LTRIM(%) at depth 2 give LTRIM(RTRIM((x||''))). Each
    // pattern is copied before the replacement, which changes a string in place, so the list can
    // be used again.
    for (int d = 0; d < depth; ++d)
        text = QString(functions[d % functions.size()]).replace(QLatin1Char('%'), text);
    return engineSql(engine, text);
}

} // namespace

// Each call adds a bounded amount to the statement, whatever the kinds of its
// arguments: a rule is a function of the book called once, never its
// argument's text pasted into the statement several times.
TEST(ReportDialectNesting, StatementGrowsByOneCallPerCall)
{
    // A chain with a single function nests it in itself; a longer one starts again from its first
    // function when the depth exceeds its length.
    const QStringList chains[] = {
        { QStringLiteral("RTRIM(%)"), QStringLiteral("LTRIM(%)"), QStringLiteral("REPLACE(%,' ','')"),
            QStringLiteral("UPPER(%)") },
        { QStringLiteral("LOWER(%)") }, { QStringLiteral("POWER(%,2)") }, { QStringLiteral("ABS(%)") },
        { QStringLiteral("ROUND(%,2)"), QStringLiteral("SQRT(%)"), QStringLiteral("EXP(%)"), QStringLiteral("LOG(%)") },
        { QStringLiteral("LEFT(%,3)"), QStringLiteral("SUBSTRING(%,2,3)"), QStringLiteral("STUFF(%,1,1,'x')"),
            QStringLiteral("SPACE(%)") },
        { QStringLiteral("DATEADD(day,1,%)"), QStringLiteral("DATEPART(month,%)"), QStringLiteral("YEAR(%)") },
    };
    for (const platform::Engine engine : { platform::Engine::SQLite, platform::Engine::PostgreSQL }) {
        for (const QStringList &chain : chains) {
            // Depth 0 is the bare expression as the engine writes it, the base for the first step.
            qsizetype previous = nestedCall(engine, chain, 0).size();
            for (int depth = 1; depth <= 6; ++depth) {
                const QString sql = nestedCall(engine, chain, depth);
                // The limit is on the growth from one depth to the next, not on the whole length.
                // A rule that wrote its argument twice would double the statement each time: from
                // the 7 characters of the innermost expression to 224 at depth 5 and 448 at depth
                // 6, a step of 224 even without the text of the calls. The sizes are signed, so a
                // statement that became shorter passes too.
                EXPECT_LE(sql.size() - previous, 160)
                    << chain.join(QLatin1Char(' ')).toStdString() << " at depth " << depth << ": " << sql.left(300).toStdString();
                previous = sql.size();
            }
        }
    }
}
