/*
 * Runs formula texts through the evaluator to check the built-in functions and the library that
 * answers them. A fake report scope takes the report engine's place: its variable handler reads a
 * map the test fills, and its function handler passes the call, together with the scope itself, to
 * the library. The library in turn asks the scope for the band, the aggregates, the parameters and
 * the report's particulars, so a test sets those public fields first and calls calc() afterwards.
 * The library must outlive the scope, which keeps only a reference to it.
 */
#include "platform/exception.h"
#include "platform/text/gbk.h"
#include "userreport/formula/builtinfunctions.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/functionlibrary.h"
#include "userreport/formula/reportscope.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>
#include <cmath>

using namespace userreport;

namespace {

// A report scope with one band and a few facts; aggregates are kept in a map.
class FakeScope : public ReportScope
{
public:
    // Both handlers capture this, so a copy of the scope would go on reading the variables and
    // aggregates of the first one. The tests build one scope and use it in place.
    explicit FakeScope(TKvFunctionLibrary &library)
        : m_library(library)
    {
        m_handlers.OnGetVariable = [this](const QString &name, FormulaValue &value) {
            // QMap compares the name exactly, letter case included. A name the test did not put in
            // gives a default FormulaValue, not an error.
            value = variables.value(name, FormulaValue());
        };
        m_handlers.OnGetFunction = [this](const QString &name, const FormulaArgs &args, FormulaValue &value) {
            // The scope passes itself along, which is how a function reaches the band state, the
            // aggregates and the parameters below.
            m_library.CallFunction(*this, name, args, value);
        };
    }

    const TKvEvalHandlers &handlers() const override { return m_handlers; }
    // While this is true, SUM and its like add a key with a starting value through addAggregate
    // instead of reading a total.
    bool registeringAggregates() const override { return registering; }
    int bandKind() const override { return kind; }
    QString bandName() const override { return name; }
    bool bandHasMaster() const override { return hasMaster; }
    void addAggregate(const QString &key, const FormulaValue &initial) override { aggregates.insert(key, initial); }
    FormulaValue getAggregate(const QString &key) const override
    {
        // A key that was not added gives NULL and not 0; the SUM(y) check on the summary band
        // relies on it.
        return aggregates.value(key, FormulaValue::null());
    }
    QString reportName() const override { return QStringLiteral("销售日报"); }
    QString reportOwner() const override { return QStringLiteral("张三"); }
    // The same day number that a FORMATDATETIME case writes as 2006-03-15.
    double reportDate() const override { return 38791; }
    FormulaValue parameterValue(const QString &p) const override
    {
        // The name is compared without regard to letter case, and an unknown one is answered with
        // a text instead of an error, which the 参数('无') case expects.
        if (p.compare(QStringLiteral("门店"), Qt::CaseInsensitive) == 0)
            return FormulaValue(QStringLiteral("一店"));
        return FormulaValue(QStringLiteral("参数未找到"));
    }

    FormulaValue calc(const QString &formula) { return Calc(m_handlers, formula); }

    // Keys in Latin letters go in as upper case: the formulas write a, b and s, the tests store A,
    // B and S, and the lookup is exact, so the evaluator has to hand names over in upper case.
    QMap<QString, FormulaValue> variables;
    QMap<QString, FormulaValue> aggregates;
    // The defaults describe a detail band outside the registering pass. There an aggregate such as
    // SUM(x) has no total to read and gives its preset, the text "0".
    bool registering = false;
    int kind = bkMasterData;
    QString name = QStringLiteral("MasterData");
    bool hasMaster = false;

private:
    TKvFunctionLibrary &m_library;
    TKvEvalHandlers m_handlers;
};

struct FunctionCase
{
    // String literals live as long as the program, so the parameter object can hold a bare pointer
    // to one.
    const char16_t *formula;
    FormulaValue expected;
};

class BuiltInValues : public ::testing::TestWithParam<FunctionCase>
{
};

TEST_P(BuiltInValues, GiveTheOldResults)
{
    // The three report functions are not built in, so they are added as rows. What a row does
    // follows from its id and not from its name: 100 gives the report's name, 101 a parameter and
    // 102 the report's owner, each taken from the scope.
    TKvFunctionLibrary library;
    library.AddFunction(100, QStringLiteral("报表名称"), QStringLiteral("报表函数"), {}, {});
    library.AddFunction(101, QStringLiteral("参数"), QStringLiteral("报表函数"), {}, {});
    library.AddFunction(102, QStringLiteral("报表作者"), QStringLiteral("报表函数"), {}, {});
    FakeScope scope(library);
    const FunctionCase &c = GetParam();
    const FormulaValue v = scope.calc(QString::fromUtf16(c.formula));
    // The message prints the kind beside the text, because a value of the wrong kind may read
    // exactly like the expected one.
    EXPECT_TRUE(v.sameAs(c.expected)) << QString::fromUtf16(c.formula).toStdString() << " gave kind " << int(v.kind())
                                      << " '" << v.toText().toStdString() << "'";
}

// Positions count GBK bytes from 1, two for a Chinese character. In 'a中文b' a is byte 1, 中 is 2 and
// 3, 文 is 4 and 5, b is 6. SUBSTRING from 3 for 4 covers bytes 3 to 6, meets only the second half
// of 中 and so gives 文b. A start of 0 or past the end, or a negative length, gives empty text. In
// the last two cases the known function SUM gives its preset, the text "0", while the unknown FOO
// leaves the number 0.
INSTANTIATE_TEST_SUITE_P(BuiltIns, BuiltInValues,
    ::testing::Values(
        // The first argument is looked for inside the second: stored reports rely on it.
        FunctionCase{ u"POS('b', 'abc')", FormulaValue(2) }, FunctionCase{ u"POS('abc', 'b')", FormulaValue(0) },
        FunctionCase{ u"POS('', 'abc')", FormulaValue(0) }, FunctionCase{ u"POS('店', '一店')", FormulaValue(3) },
        FunctionCase{ u"SUBSTRING('abcdef', 2, 3)", FormulaValue(QStringLiteral("bcd")) },
        FunctionCase{ u"SUBSTRING('abc', 2, 10)", FormulaValue(QStringLiteral("bc")) },
        FunctionCase{ u"SUBSTRING('abc', 0, 2)", FormulaValue(QString()) },
        FunctionCase{ u"SUBSTRING('abc', 4, 1)", FormulaValue(QString()) },
        FunctionCase{ u"SUBSTRING('abc', 1, -1)", FormulaValue(QString()) },
        // Byte positions, whole characters only: half a character at either end is
        // dropped, never joined with its neighbour's half into another character.
        FunctionCase{ u"SUBSTRING('中文', 2, 2)", FormulaValue(QString()) },
        FunctionCase{ u"SUBSTRING('中文', 1, 3)", FormulaValue(QStringLiteral("中")) },
        FunctionCase{ u"SUBSTRING('中文', 2, 3)", FormulaValue(QStringLiteral("文")) },
        FunctionCase{ u"SUBSTRING('a中文b', 2, 2)", FormulaValue(QStringLiteral("中")) },
        FunctionCase{ u"SUBSTRING('a中文b', 3, 4)", FormulaValue(QStringLiteral("文b")) },
        FunctionCase{ u"SUBSTRING('a中文b', 6, 1)", FormulaValue(QStringLiteral("b")) },
        FunctionCase{ u"POS('文', '中文')", FormulaValue(3) }, FunctionCase{ u"POS('b', 'a中文b')", FormulaValue(6) },
        // 形 is the middle two bytes of 中文: no match inside a character.
        FunctionCase{ u"POS('形', '中文')", FormulaValue(0) }, FunctionCase{ u"POS('形', '中文形')", FormulaValue(5) },
        // SPACE(N) gives N + 1 blanks: stored layouts are aligned with it.
        FunctionCase{ u"SPACE(0)", FormulaValue(QStringLiteral(" ")) }, FunctionCase{ u"SPACE(2)", FormulaValue(QStringLiteral("   ")) },
        FunctionCase{ u"SPACE(-1)", FormulaValue(QString()) }, FunctionCase{ u"LENGTH('中文')", FormulaValue(qint64(4)) },
        FunctionCase{ u"LENGTH('ab')", FormulaValue(qint64(2)) },
        // UPPERCASE changes the ASCII letters only, LOWERCASE every letter, one for one.
        FunctionCase{ u"UPPERCASE('abc中ä')", FormulaValue(QStringLiteral("ABC中ä")) },
        FunctionCase{ u"LOWERCASE('ABCÄ')", FormulaValue(QStringLiteral("abcä")) },
        FunctionCase{ u"LOWERCASE('ǅİΣＡ🍎')", FormulaValue(QStringLiteral("ǆiσａ🍎")) },
        FunctionCase{ u"TRIM(' a ')", FormulaValue(QStringLiteral("a")) }, FunctionCase{ u"LTRIM(' a ')", FormulaValue(QStringLiteral("a ")) },
        FunctionCase{ u"RTRIM(' a ')", FormulaValue(QStringLiteral(" a")) },
        FunctionCase{ u"DAYOF(STRTODATE('2006-03-15'))", FormulaValue(15) },
        FunctionCase{ u"MONTHOF(STRTODATE('2006-03-15'))", FormulaValue(3) },
        FunctionCase{ u"YEAROF(STRTODATE('2006-03-15'))", FormulaValue(2006) },
        FunctionCase{ u"FORMATDATETIME('yyyy', 0)", FormulaValue(QString()) },
        FunctionCase{ u"FORMATDATETIME('yyyy-mm-dd', 38791)", FormulaValue(QStringLiteral("2006-03-15")) },
        // Dates as SQLite keeps them, read as YEAROF reads them.
        FunctionCase{ u"FORMATDATETIME('yyyy-mm-dd hh:nn', '2024-02-29 10:30:00.000')",
            FormulaValue(QStringLiteral("2024-02-29 10:30")) },
        FunctionCase{ u"FORMATDATETIME('yyyy-mm-dd', '2024-02-29')", FormulaValue(QStringLiteral("2024-02-29")) },
        FunctionCase{ u"YEAROF('2024-02-29 10:30:00.000')", FormulaValue(2024) },
        FunctionCase{ u"FORMATFLOAT('0.00', 2.5)", FormulaValue(QStringLiteral("2.50")) },
        FunctionCase{ u"FORMATTEXT('000-0000', '1234567')", FormulaValue(QStringLiteral("123-4567")) },
        FunctionCase{ u"DEGREES(PI())", FormulaValue(180.0) }, FunctionCase{ u"SQUARE(3)", FormulaValue(9.0) },
        FunctionCase{ u"ABS(-2)", FormulaValue(2.0) }, FunctionCase{ u"CEILING(1.2)", FormulaValue(2.0) },
        FunctionCase{ u"FLOOR(-1.2)", FormulaValue(-2.0) }, FunctionCase{ u"POWER(2, 10)", FormulaValue(1024.0) },
        FunctionCase{ u"ROUND(2.345, 2)", FormulaValue(2.35) }, FunctionCase{ u"ATAN2(1, 0)", FormulaValue(std::atan2(1.0, 0.0)) },
        FunctionCase{ u"RAND(0)", FormulaValue(qint64(0)) }, FunctionCase{ u"RADIANS(0)", FormulaValue(0.0) },
        FunctionCase{ u"MAXNUM('b', 'a')", FormulaValue(QStringLiteral("b")) }, FunctionCase{ u"MINNUM(1, 2)", FormulaValue(1.0) },
        FunctionCase{ u"NAMECASE('abc')", FormulaValue(QStringLiteral("0")) },
        FunctionCase{ u"报表名称()", FormulaValue(QStringLiteral("销售日报")) },
        FunctionCase{ u"参数('门店')", FormulaValue(QStringLiteral("一店")) },
        FunctionCase{ u"参数('无')", FormulaValue(QStringLiteral("参数未找到")) },
        FunctionCase{ u"报表作者()", FormulaValue(QStringLiteral("张三")) },
        // Names are found in any letter case; an unknown name leaves the slot alone.
        FunctionCase{ u"sum(x)", FormulaValue(QStringLiteral("0")) }, FunctionCase{ u"FOO(1)", FormulaValue(0) }));

// A and B are equal in value, but A holds an integer and B a floating-point number, so the kind of
// the answer shows which argument came back. Number literals would not do here: MINNUM(1, 2) gives
// 1.0, so both sides would be floating-point.
TEST(BuiltIns, TiesOfMaxnumAndMinnumGiveTheSecondValue)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    scope.variables.insert(QStringLiteral("A"), FormulaValue(2));
    scope.variables.insert(QStringLiteral("B"), FormulaValue(2.0));
    EXPECT_TRUE(scope.calc(QStringLiteral("MAXNUM(a, b)")).sameAs(FormulaValue(2.0)));
    EXPECT_TRUE(scope.calc(QStringLiteral("MINNUM(a, b)")).sameAs(FormulaValue(2.0)));
}

TEST(BuiltIns, TrigonometryAndRadians)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    // The angle is taken in radians. EXPECT_DOUBLE_EQ allows a few units in the last place, as the
    // function may reach the cotangent by other steps than this division.
    EXPECT_DOUBLE_EQ(scope.calc(QStringLiteral("COT(0.7)")).toDouble(), 1 / std::tan(0.7));
    // RADIANS turns degrees into radians (it used to answer a random number).
    EXPECT_DOUBLE_EQ(scope.calc(QStringLiteral("RADIANS(180)")).toDouble(), 3.141592653589793);
    EXPECT_DOUBLE_EQ(scope.calc(QStringLiteral("RADIANS(90)")).toDouble(), 3.141592653589793 / 2);
}

TEST(BuiltIns, RandIsSeededOncePerProcess)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    // The set keeps distinct draws only. Twenty draws from a million take far less than a second,
    // so more than one distinct value shows that the sequence moves on from call to call.
    QSet<qint64> seen;
    for (int i = 0; i < 20; ++i) {
        const qint64 r = scope.calc(QStringLiteral("RAND(1000000)")).toInteger();
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 1000000);
        seen.insert(r);
    }
    // Reseeding with the clock on every call gave one number per second.
    EXPECT_GT(seen.size(), 1);
    // The sign of the limit is dropped: RAND(-10) gives 0 to 9. Fifty draws make it very likely
    // that a negative result or a 10 would turn up if the range were wrong.
    for (int i = 0; i < 50; ++i) {
        const qint64 r = scope.calc(QStringLiteral("RAND(-10)")).toInteger();
        EXPECT_TRUE(r >= 0 && r < 10) << r;
    }
}

// A character outside GBK is one byte, as LENGTH counts it, and stays itself.
TEST(BuiltIns, SubstringKeepsCharactersOutsideGbk)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    // The emoji is one character but two UTF-16 units, so a cut made by units could tear it in
    // half.
    scope.variables.insert(QStringLiteral("S"), FormulaValue(QStringLiteral("a😀中€")));
    // The checks below work from LENGTH and not from fixed numbers, so they hold whatever the
    // emoji counts for.
    const qint64 length = scope.calc(QStringLiteral("LENGTH(s)")).toInteger();
    EXPECT_TRUE(scope.calc(QStringLiteral("SUBSTRING(s, 1, LENGTH(s))")).sameAs(FormulaValue(QStringLiteral("a😀中€"))))
        << length;
    // The first and the last character take one byte each, so starting at 2 and taking LENGTH - 2
    // bytes leaves exactly the two in the middle.
    EXPECT_TRUE(scope.calc(QStringLiteral("SUBSTRING(s, 2, LENGTH(s) - 2)")).sameAs(FormulaValue(QStringLiteral("😀中"))));
    // 中 takes two bytes and € the one after them, so with a length of 5 it starts at 5 - 2 = 3.
    EXPECT_TRUE(scope.calc(QStringLiteral("POS('中', s)")).sameAs(FormulaValue(int(length) - 2)));
}

// A field of a row without a match in a left join is NULL: formatting it gives
// the empty text and reckoning with it NULL, not an error on every such row.
TEST(BuiltIns, NullArgumentsGiveEmptyTextOrNull)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    // The NULL is put in explicitly: a name missing from the map would read as a default
    // FormulaValue instead.
    scope.variables.insert(QStringLiteral("金额"), FormulaValue::null());
    // In the last formula NULL passes through the whole chain: ABS gives NULL, NULL times 2 stays
    // NULL, and only the outer FORMATFLOAT turns it into empty text.
    for (const char16_t *f : { u"FORMATFLOAT('0.00', [金额])", u"FORMATDATETIME('yyyy-mm-dd', [金额])",
             u"FORMATTEXT('000-0000', [金额])", u"FORMATFLOAT('0.00', ABS([金额]) * 2)" })
        EXPECT_TRUE(scope.calc(QString::fromUtf16(f)).sameAs(FormulaValue(QString()))) << QString::fromUtf16(f).toStdString();
    // One NULL is enough, whichever argument it stands in: ROUND(1.5, [金额]) has a number to round
    // and still gives NULL.
    for (const char16_t *f : { u"ABS([金额])", u"ROUND([金额], 2)", u"ROUND(1.5, [金额])", u"POWER(2, [金额])",
             u"DAYOF([金额])", u"YEAROF([金额])", u"SQRT([金额])", u"SUBSTRING('abc', [金额], 1)", u"SPACE([金额])",
             u"RAND([金额])" })
        EXPECT_TRUE(scope.calc(QString::fromUtf16(f)).isNull()) << QString::fromUtf16(f).toStdString();
    // A value that is there still formats.
    scope.variables.insert(QStringLiteral("金额"), FormulaValue(12.5));
    EXPECT_TRUE(scope.calc(QStringLiteral("FORMATFLOAT('0.00', [金额])")).sameAs(FormulaValue(QStringLiteral("12.50"))));
}

// A number a formula formats keeps its place in the text it ends up in, so the sheet draws
// that text as a figure (whole or "#"); a text field's digits carry no such place.
TEST(BuiltIns, FormattedNumbersKeepTheirPlaceInTheText)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    scope.variables.insert(QStringLiteral("金额"), FormulaValue(1234567.89));
    scope.variables.insert(QStringLiteral("笔数"), FormulaValue(4));
    scope.variables.insert(QStringLiteral("单号"), FormulaValue(QStringLiteral("26121601001010010001")));
    // The span has to move with the text around it. In the TRIM case the figure starts at 2, after
    // two blanks; TRIM brings it to 0, and the three characters of 合计： then put it at 3. Its
    // length stays 13, the characters of -1,234,567.89.
    const struct
    {
        const char16_t *formula;
        const char16_t *text;
        const char16_t *figure; // empty: none
    } cases[] = { { u"FORMATFLOAT('#,##0.00', [金额])+'元'", u"1,234,567.89元", u"1,234,567.89" },
        { u"'金额：'+FORMATFLOAT('#,##0.00', [金额])+' 元'", u"金额：1,234,567.89 元", u"1,234,567.89" },
        { u"'合计：'+TRIM('  '+FORMATFLOAT('#,##0.00', -[金额])+' ')+'元'", u"合计：-1,234,567.89元", u"-1,234,567.89" },
        { u"'共 '+FORMATFLOAT('0', [笔数])+' 笔'", u"共 4 笔", u"4" },
        { u"FORMATDATETIME('yyyy-mm-dd', 45000)", u"2023-03-15", u"2023-03-15" },
        { u"[单号]", u"26121601001010010001", u"" }, { u"'单号 '+[单号]", u"单号 26121601001010010001", u"" },
        { u"'合计'", u"合计", u"" } };
    for (const auto &c : cases) {
        const QString formula = QString::fromUtf16(c.formula);
        const FormulaValue v = scope.calc(formula);
        EXPECT_EQ(v.toText(), QString::fromUtf16(c.text)) << formula.toStdString();
        // The span counts the UTF-16 units of the QString, as mid() does. A span of length 0
        // stands for no figure and gives the empty text the last three cases expect.
        const platform::FigureSpan span = v.figure();
        EXPECT_EQ(v.toText().mid(span.start, span.length), QString::fromUtf16(c.figure)) << formula.toStdString();
    }
}

TEST(BuiltIns, BadArgumentsRaiseConversionErrors)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    EXPECT_THROW(scope.calc(QStringLiteral("ABS('abc')")), platform::EConvertError);
    EXPECT_THROW(scope.calc(QStringLiteral("STRTODATE('x')")), platform::EConvertError);
    // A count far beyond a 32-bit integer must be refused and not wrapped round to some shorter
    // run of blanks.
    EXPECT_THROW(scope.calc(QStringLiteral("SPACE(1E12)")), platform::EConvertError);
    // A day number outside 0001-01-01..9999-12-31 names no date.
    for (const char *formula : { "FORMATDATETIME('yyyy-mm-dd', 1E7)", "FORMATDATETIME('yyyy', -700000)",
             "YEAROF(2958466)", "DAYOF(-1E300)" })
        EXPECT_THROW(scope.calc(QString::fromUtf8(formula)), platform::EConvertError) << formula;
    // Both ends of the range are valid days: 2958465 is one less than the 2958466 refused above,
    // and -693593 is the first day there is.
    EXPECT_EQ(scope.calc(QStringLiteral("FORMATDATETIME('yyyy-mm-dd', 2958465)")).toText(), QStringLiteral("9999-12-31"));
    EXPECT_EQ(scope.calc(QStringLiteral("FORMATDATETIME('yyyy-mm-dd', -693593)")).toText(), QStringLiteral("0001-01-01"));
}

TEST(BuiltIns, AggregatesRegisterInFootersAndSummaryOnly)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    // In this pass a formula is evaluated for what it registers. Its own value is only the preset
    // text "0".
    scope.registering = true;
    scope.kind = bkGroupFooter;
    scope.name = QStringLiteral("GroupFoolter1");
    EXPECT_TRUE(scope.calc(QStringLiteral("SUM(x)")).sameAs(FormulaValue(QStringLiteral("0"))));
    // The parts of a key are separated by the character of code 1 and numbered from 1: the band's
    // name, the function as a character (5, which is also SUM's Function_Id), the expression as
    // written, and a fourth part that is empty here. The separator after it leaves part 5 empty
    // too.
    const QString key = QStringLiteral("GroupFoolter1") + QChar(1) + QChar(5) + QChar(1) + QLatin1Char('x') + QChar(1)
        + QChar(1);
    ASSERT_EQ(scope.aggregates.keys(), QStringList{ key });
    // The total starts as the number 0, although the formula itself answered with the text "0".
    EXPECT_TRUE(scope.aggregates.value(key).sameAs(FormulaValue(0)));
    EXPECT_EQ(aggregateKeyPart(key, 1), QStringLiteral("GroupFoolter1"));
    EXPECT_EQ(aggregateKeyPart(key, 3), QStringLiteral("x"));
    EXPECT_EQ(aggregateKeyPart(key, 4), QString());
    EXPECT_EQ(aggregateKeyPart(key, 5), QString());

    scope.aggregates.clear();
    // The third argument becomes part 4 of the key. MAX starts from an empty value and not from 0,
    // since a 0 would win over a column of negative numbers.
    scope.calc(QStringLiteral("MAX([qty],,1)"));
    ASSERT_EQ(scope.aggregates.size(), 1);
    EXPECT_TRUE(scope.aggregates.first().isEmpty());
    EXPECT_EQ(aggregateKeyPart(scope.aggregates.firstKey(), 4), QStringLiteral("1"));

    scope.aggregates.clear();
    // Neither call may register anything. The first has a second argument, which keeps it out even
    // in a footer, while the blank one in MAX above did not; the second stands in a master data
    // band. The one check at the end covers both.
    scope.calc(QStringLiteral("SUM(x, 1)"));
    scope.kind = bkMasterData;
    scope.calc(QStringLiteral("SUM(x)"));
    EXPECT_TRUE(scope.aggregates.isEmpty());
}

TEST(BuiltIns, AggregatesReadOnlyWithAContentBand)
{
    TKvFunctionLibrary library;
    FakeScope scope(library);
    scope.kind = bkSummary;
    scope.name = QStringLiteral("Summary");
    // The entry has to sit under the very key that SUM(x) builds for itself in this band, so it is
    // made with aggregateKey and the band's own name.
    scope.aggregates.insert(aggregateKey(QStringLiteral("Summary"), agSum, QStringLiteral("x"), {}), FormulaValue(42));
    // The stored 42 is passed over as long as hasMaster is false. Once it is true the total is
    // read, and an expression without an entry gives NULL instead of the preset.
    EXPECT_TRUE(scope.calc(QStringLiteral("SUM(x)")).sameAs(FormulaValue(QStringLiteral("0"))));
    scope.hasMaster = true;
    EXPECT_TRUE(scope.calc(QStringLiteral("SUM(x)")).sameAs(FormulaValue(42)));
    EXPECT_TRUE(scope.calc(QStringLiteral("SUM(y)")).isNull());
}

TEST(FunctionLibrary, CatalogueOfBuiltIns)
{
    TKvFunctionLibrary library;
    // The indexes 0 and 46 below are the two ends of this list, so the test stops here when the
    // count differs.
    ASSERT_EQ(library.Count(), 47);
    EXPECT_EQ(library.Function(0).Function_Id, 3);
    EXPECT_EQ(library.Function(46).Function_Id, 86);
    EXPECT_EQ(library.IndexOf(QStringLiteral("avg")), 0);
    EXPECT_EQ(library.IndexOf(QStringLiteral("Avg")), 0);
    // Letter case is ignored in a lookup, but blanks are not trimmed.
    EXPECT_EQ(library.IndexOf(QStringLiteral(" AVG")), -1);
    const TRepFunction &nameCase = library.Function(library.IndexOf(QStringLiteral("NAMECASE")));
    EXPECT_EQ(nameCase.Function_Id, 42);
    EXPECT_TRUE(nameCase.Syntax.isEmpty() && nameCase.Description.isEmpty());
    const TRepFunction &strToDate = library.Function(library.IndexOf(QStringLiteral("STRTODATE")));
    EXPECT_EQ(strToDate.Description, QStringLiteral(" 转换成日期"));
    EXPECT_EQ(strToDate.Class_Name, QStringLiteral("日期函数"));
}

TEST(FunctionLibrary, DatabaseRowsComeAfterAndNeverReplaceBuiltIns)
{
    TKvFunctionLibrary library;
    library.AddFunction(305, QStringLiteral("Sum"), QStringLiteral("销售管理"), {}, {});
    library.AddFunction(150, QStringLiteral("公司名称"), QStringLiteral("系统函数"), {}, {});
    library.AddFunction(151, QStringLiteral("公司名称"), QStringLiteral("系统函数"), {}, {});
    // The 47 built-ins and three rows: a row whose name is already taken is still added, and only
    // the lookup by name passes it over.
    EXPECT_EQ(library.Count(), 50);
    EXPECT_EQ(library.Function(47).Function_Name, QStringLiteral("Sum"));
    EXPECT_EQ(library.Function(library.IndexOf(QStringLiteral("SUM"))).Function_Id, 5);
    // Of two rows with one name the lookup gives the one added first.
    EXPECT_EQ(library.Function(library.IndexOf(QStringLiteral("公司名称"))).Function_Id, 150);
}

// Ids 209, 210, 219 and 220 have no binding and keep the preset "0" (stored reports rely on it).
TEST(FunctionLibrary, UnboundBusinessIdsGiveTheTextZero)
{
    TKvFunctionLibrary library;
    for (int id : { 209, 210, 219, 220, 42 })
        library.AddFunction(id, QStringLiteral("F%1").arg(id), {}, {}, {});
    QList<int> asked;
    // An empty optional tells the library that nothing is bound to the id, so the preset stays as
    // the result.
    library.setBusinessFunctions([&](int id, const FormulaArgs &, ReportScope &) -> std::optional<FormulaValue> {
        asked << id;
        return std::nullopt;
    });
    FakeScope scope(library);
    for (int id : { 209, 210, 219, 220, 42 })
        EXPECT_TRUE(scope.calc(QStringLiteral("F%1('x')").arg(id)).sameAs(FormulaValue(QStringLiteral("0")))) << id;
    // 42 is missing from the list: that id is NAMECASE's, and the library answers it without
    // asking the business functions, whatever name the row gives it.
    EXPECT_EQ(asked, (QList<int>{ 209, 210, 219, 220 }));
}

TEST(FunctionLibrary, BusinessFunctionsDoNotRunWhileAggregatesRegister)
{
    TKvFunctionLibrary library;
    library.AddFunction(304, QStringLiteral("销售金额"), QStringLiteral("销售管理"), {}, {});
    int calls = 0;
    library.setBusinessFunctions([&](int id, const FormulaArgs &args, ReportScope &) -> std::optional<FormulaValue> {
        ++calls;
        EXPECT_EQ(id, 304);
        // Arguments arrive as formula text that has not been evaluated, quotes included. What they
        // refer to is read only when the function evaluates them.
        EXPECT_EQ(args[0], QStringLiteral("'A01'"));
        return FormulaValue(12.5);
    });
    FakeScope scope(library);
    scope.registering = true;
    scope.kind = bkSummary;
    // The registering pass only collects aggregates, so the figure is not fetched: the call gives
    // the preset, and the counter stays at 0 until the pass is over.
    EXPECT_TRUE(scope.calc(QStringLiteral("销售金额('A01')")).sameAs(FormulaValue(QStringLiteral("0"))));
    EXPECT_EQ(calls, 0);
    scope.registering = false;
    EXPECT_TRUE(scope.calc(QStringLiteral("销售金额('A01')")).sameAs(FormulaValue(12.5)));
    EXPECT_EQ(calls, 1);
}

} // namespace
