/*
 * Formulas run from text to value through Calc, and the postfix converter, scanners, rounding,
 * variable store and number parser behind it are also checked one by one. Most cases go through a
 * Recorder, whose handlers answer variables from a table and log the names and arguments the
 * evaluator passes out. A check can therefore look at the result, at what was asked for, or at the
 * fact that nothing was asked. The expected results fix long-standing behaviour that stored
 * formulas rely on, oddities included.
 */
#include "platform/exception.h"
#include "platform/text/formatsettings.h"
#include "userreport/formula/evaluator.h"
#include "userreport/formula/formulaerror.h"
#include "userreport/formula/kvvariables.h"
#include "userreport/formula/postfix.h"
#include "userreport/formula/scanner.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QStringList>

using namespace userreport;

namespace {

// Handlers over a table of names; every call is recorded.
struct Recorder
{
    // Keys must have the form the evaluator asks for: a bare name in a formula arrives in upper
    // case, a bracketed one as written. Hence "A" serves the formula a, while [a] needs the key
    // "a".
    QHash<QString, FormulaValue> variables;
    QStringList variableNames;
    QStringList calls;
    QList<FormulaArgs> callArgs;
    // Both lambdas capture this, so a copied Recorder would still log into the original. Keep each
    // one where it was constructed.
    TKvEvalHandlers handlers;

    Recorder()
    {
        // An unknown name is logged but its value is left untouched, so the formula goes on with
        // whatever the evaluator had preset.
        handlers.OnGetVariable = [this](const QString &name, FormulaValue &value) {
            variableNames << name;
            if (variables.contains(name))
                value = variables.value(name);
        };
        // No result is ever written here. Name and arguments are appended together, so calls[i]
        // and callArgs[i] describe the same call.
        handlers.OnGetFunction = [this](const QString &name, const FormulaArgs &args, FormulaValue &) {
            calls << name;
            callArgs << args;
        };
    }
    FormulaValue calc(const QString &formula) { return Calc(handlers, formula); }
};

struct FormulaCase
{
    const char16_t *formula;
    FormulaValue expected;
};

class FormulaValues : public ::testing::TestWithParam<FormulaCase>
{
};

TEST_P(FormulaValues, GiveTheOldResults)
{
    Recorder r;
    const FormulaCase &c = GetParam();
    const FormulaValue v = r.calc(QString::fromUtf16(c.formula));
    // The kind is printed beside the text because two values of different kinds can read the same.
    EXPECT_TRUE(v.sameAs(c.expected)) << QString::fromUtf16(c.formula).toStdString() << " gave kind "
                                      << int(v.kind()) << " " << v.toText().toStdString();
}

// INT rounds halves away from zero (2.5 gives 3, -2.5 gives -3) instead of truncating, FRAC and
// MOD keep the sign of the left or only operand, and division by zero yields 0. COPY counts from
// 1, stops at the end of the text, and gives an empty text for start 0. A condition of 0.5 takes
// the false branch. A comma between digits is a decimal point in a plain expression but separates
// arguments inside a call.
INSTANTIATE_TEST_SUITE_P(Formula, FormulaValues,
    ::testing::Values(FormulaCase{ u"1+2*3", FormulaValue(7.0) }, FormulaCase{ u"(1+2)*3", FormulaValue(9.0) },
        FormulaCase{ u"-2*3", FormulaValue(-6.0) }, FormulaCase{ u"10/0", FormulaValue(0) }, FormulaCase{ u"7/2", FormulaValue(3.5) },
        FormulaCase{ u"7 MOD 3", FormulaValue(1.0) }, FormulaCase{ u"-7 mod 3", FormulaValue(-1.0) },
        FormulaCase{ u"INT(2.5)", FormulaValue(3.0) }, FormulaCase{ u"INT(-2.5)", FormulaValue(-3.0) },
        FormulaCase{ u"int(2.49)", FormulaValue(2.0) }, FormulaCase{ u"FRAC(2.75)", FormulaValue(0.75) },
        FormulaCase{ u"FRAC(-2.75)", FormulaValue(-0.75) }, FormulaCase{ u"FRAC(3)", FormulaValue(0.0) },
        FormulaCase{ u"FRAC(0)", FormulaValue(0.0) }, FormulaCase{ u"3 = 3", FormulaValue(1) }, FormulaCase{ u"3 = 4", FormulaValue(0) },
        FormulaCase{ u"3 <> 4", FormulaValue(1) }, FormulaCase{ u"3 >= 3", FormulaValue(1) }, FormulaCase{ u"2 <= 1", FormulaValue(0) },
        FormulaCase{ u"NOT 0", FormulaValue(1) }, FormulaCase{ u"NOT 5", FormulaValue(0) },
        FormulaCase{ u"'It''s'", FormulaValue(QStringLiteral("It's")) }, FormulaCase{ u"1,5", FormulaValue(1.5) },
        FormulaCase{ u"1.5", FormulaValue(1.5) }, FormulaCase{ u"'ab' + 'cd'", FormulaValue(QStringLiteral("abcd")) },
        FormulaCase{ u"'2' * 3", FormulaValue(6.0) }, FormulaCase{ u"STR(12) + 'x'", FormulaValue(QStringLiteral("12x")) },
        FormulaCase{ u"COPY('abcdef', 2, 3)", FormulaValue(QStringLiteral("bcd")) },
        FormulaCase{ u"COPY('abcdef', 5, 9)", FormulaValue(QStringLiteral("ef")) },
        FormulaCase{ u"COPY('abcdef', 0, 2)", FormulaValue(QString()) },
        FormulaCase{ u"COPY('a,b', 1, 3)", FormulaValue(QStringLiteral("a,b")) },
        FormulaCase{ u"IF(0.5, 'a', 'b')", FormulaValue(QStringLiteral("b")) },
        FormulaCase{ u"IF(2 > 1, 'a', 'b')", FormulaValue(QStringLiteral("a")) }, FormulaCase{ u"TRUE", FormulaValue(true) },
        FormulaCase{ u"false", FormulaValue(false) }, FormulaCase{ u"", FormulaValue(0) },
        // A call nobody answers leaves the slot as it was: the preset 0 in slot 1.
        FormulaCase{ u"FOO(1)", FormulaValue(0) }));

// COPY counts GBK bytes as SUBSTRING does and, like it, never cuts a character:
// one outside GBK stays whole, a double-byte one is never split in two.
TEST(Formula, CopyKeepsEveryCharacterWhole)
{
    // A character outside GBK counts as one byte, a Chinese one as two. In 'a中文b' the bytes are
    // a=1, 中=2-3, 文=4-5, b=6, so start 3 with length 4 covers bytes 3 to 6: the half of 中 is
    // dropped and "文b" remains. In '中文', bytes 2-3 hold only two halves, which leaves nothing.
    const struct
    {
        const char16_t *formula;
        const char16_t *expected;
    } cases[] = {
        { u"COPY('🍎苹果', 1, 3)", u"🍎苹" },
        { u"COPY('🍎苹果', 2, 2)", u"苹" },
        { u"COPY('a🍎b', 2, 1)", u"🍎" },
        { u"COPY('a🍎b', 2, 9)", u"🍎b" },
        { u"COPY('中文', 2, 2)", u"" },
        { u"COPY('中文', 1, 3)", u"中" },
        { u"COPY('a中文b', 3, 4)", u"文b" },
        { u"COPY('Zero™®', 5, 1)", u"™" },
    };
    Recorder r;
    for (const auto &c : cases)
        EXPECT_EQ(r.calc(QString::fromUtf16(c.formula)).toText(), QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.formula).toStdString();
}

// Stored report formulas rely on AND and OR binding like "*": a = 1 AND b = 2 is a = (1 AND b) = 2.
TEST(Formula, AndOrKeepTheirOldPriority)
{
    Recorder r;
    r.variables.insert(QStringLiteral("A"), FormulaValue(1));
    r.variables.insert(QStringLiteral("B"), FormulaValue(2));
    // Read from left to right, the first comparison gives 0 or 1, and neither equals 2, so the
    // whole is 0 although both conditions hold.
    EXPECT_TRUE(r.calc(QStringLiteral("a = 1 AND b = 2")).sameAs(FormulaValue(0)));
    EXPECT_TRUE(r.calc(QStringLiteral("(a = 1) AND (b = 2)")).sameAs(FormulaValue(1)));
    // Two true sides give 2, so the outcome of OR must be tested against zero and not compared
    // with 1.
    EXPECT_TRUE(r.calc(QStringLiteral("(a = 1) OR (b = 2)")).sameAs(FormulaValue(2)));
    EXPECT_TRUE(r.calc(QStringLiteral("(a = 1) and (b = 3)")).sameAs(FormulaValue(0)));
}

// If a line break or tab did not end a word, AND or MOD would be taken for part of a name and
// reach the variable handler. The empty variableNames shows that none did.
TEST(Formula, KeywordsAfterLineBreaksAndTabsStayKeywords)
{
    Recorder r;
    EXPECT_TRUE(r.calc(QStringLiteral("(1 = 1)\nAND\n(2 = 3)")).sameAs(FormulaValue(0)));
    EXPECT_TRUE(r.calc(QStringLiteral("7\tMOD\t4")).sameAs(FormulaValue(3.0)));
    EXPECT_TRUE(r.calc(QStringLiteral("\r\nNOT 0")).sameAs(FormulaValue(1)));
    EXPECT_TRUE(r.variableNames.isEmpty()) << r.variableNames.join(QLatin1Char('|')).toStdString();
}

TEST(Formula, UnaryMinusBindsTightest)
{
    Recorder r;
    r.variables.insert(QStringLiteral("A"), FormulaValue(4));
    r.variables.insert(QStringLiteral("B"), FormulaValue(2));
    // The expected values are qint64 because the operands are whole-number variables; arithmetic
    // on literals is matched with doubles elsewhere.
    EXPECT_TRUE(r.calc(QStringLiteral("a*-b")).sameAs(FormulaValue(qint64(-8))));
    EXPECT_TRUE(r.calc(QStringLiteral("a - -b")).sameAs(FormulaValue(qint64(6))));
    EXPECT_TRUE(r.calc(QStringLiteral("-a + b")).sameAs(FormulaValue(qint64(-2))));
    EXPECT_TRUE(r.calc(QStringLiteral("a * NOT 0")).sameAs(FormulaValue(qint64(4))));
    EXPECT_TRUE(r.calc(QStringLiteral("NOT NOT 5")).sameAs(FormulaValue(1)));
}

TEST(Formula, CallWithMoreThanFiveArgumentsIsRefused)
{
    Recorder r;
    r.calc(QStringLiteral("f(1,2,3,4,5)"));
    // A hard stop, since the next check indexes the first recorded call.
    ASSERT_EQ(r.callArgs.size(), 1);
    EXPECT_EQ(r.callArgs[0][4], QStringLiteral("5"));
    try {
        r.calc(QStringLiteral("f(1,2,3,4,5,6)"));
        FAIL() << "six arguments were taken";
    } catch (const EFormulaError &e) {
        // The message carries the complete formula text, so a change to its wording or to the
        // quoted part shows up here.
        EXPECT_EQ(e.message(), QStringLiteral("公式错误:f(1,2,3,4,5,6)"));
    }
}

TEST(Formula, UnbalancedCallIsTheFormulaError)
{
    Recorder r;
    try {
        // Conversion alone raises the error, before any handler could be called.
        ToPostfix(QStringLiteral("f(1,2"));
        FAIL();
    } catch (const EFormulaError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("公式错误:f(1,2"));
    }
}

TEST(Formula, MoreOperandsThanTheStackHoldsIsAClearError)
{
    Recorder r;
    // Eight pending operands fit.
    EXPECT_TRUE(r.calc(QStringLiteral("1+(1+(1+(1+(1+(1+(1+1))))))")).sameAs(FormulaValue(8.0)));
    // Each parenthesis keeps its left operand waiting, so nine ones mean nine operands on the
    // stack before the first addition runs.
    EXPECT_THROW(r.calc(QStringLiteral("1+(1+(1+(1+(1+(1+(1+(1+1)))))))")), EFormulaError);
    // An operator without its operands is no silent 0.
    EXPECT_THROW(EvalPostfix(r.handlers, QStringLiteral("1 *")), EFormulaError);
}

TEST(Formula, NumbersDoNotDependOnTheLocale)
{
    const platform::TFormatSettings saved = platform::formatSettings();
    platform::TFormatSettings comma = saved;
    comma.DecimalSeparator = QLatin1Char(',');
    // The settings are shared beyond this test, so both results are kept in locals and the saved
    // settings put back before anything is checked.
    platform::setFormatSettings(comma);
    Recorder r;
    const FormulaValue literal = r.calc(QStringLiteral("1.5 + 1"));
    const FormulaValue text = r.calc(QStringLiteral("'2.5' * 2"));
    platform::setFormatSettings(saved);
    EXPECT_TRUE(literal.sameAs(FormulaValue(2.5)));
    EXPECT_TRUE(text.sameAs(FormulaValue(5.0)));
}

TEST(Formula, NamesReachTheVariableHandler)
{
    Recorder r;
    r.calc(QStringLiteral("abc + [abc] + [客户 名称]"));
    EXPECT_EQ(r.variableNames, (QStringList{ QStringLiteral("ABC"), QStringLiteral("abc"), QStringLiteral("客户 名称") }));
    // Indexing turns into a GETARRAY call with the array name and the index as text. The name
    // keeps its case, and the index arrives with a leading blank that a handler has to cope with.
    r.calc(QStringLiteral("x[3]"));
    ASSERT_EQ(r.calls, QStringList{ QStringLiteral("GETARRAY") });
    EXPECT_EQ(r.callArgs[0][0], QStringLiteral("x"));
    EXPECT_EQ(r.callArgs[0][1], QStringLiteral(" 3"));
}

// Compiled formulas are found again by their text object; a text changed in place, or raw
// characters changed under a text, is read anew.
TEST(Formula, AChangedTextIsReadAnew)
{
    Recorder r;
    QString formula = QStringLiteral("1 + 1").toLower();
    EXPECT_EQ(r.calc(formula).toDouble(), 2.0);
    // Both strings share one buffer until the next write detaches formula, so the old text must
    // still give 2 while the changed one gives 5 + 1 = 6.
    const QString kept = formula;
    formula[0] = u'5';
    EXPECT_EQ(r.calc(formula).toDouble(), 6.0);
    EXPECT_EQ(r.calc(kept).toDouble(), 2.0);

    char16_t chars[] = u"2 * 3";
    // fromRawData wraps the array without copying it. After chars[0] changes, the same QString
    // object has the same address and length but new content, so a lookup that compared only those
    // would return 6 instead of 12.
    const QString raw = QString::fromRawData(reinterpret_cast<const QChar *>(chars), 5);
    EXPECT_EQ(r.calc(raw).toDouble(), 6.0);
    chars[0] = u'4';
    EXPECT_EQ(r.calc(raw).toDouble(), 12.0);
    // One name read row after row, and another that took its place.
    r.variables.insert(QStringLiteral("a"), FormulaValue(1));
    r.variables.insert(QStringLiteral("b"), FormulaValue(7));
    QString name = QStringLiteral("[a]").toLower();
    EXPECT_EQ(r.calc(name).toDouble(), 1.0);
    // The repeat lets a remembered name be used once before the text beneath it changes.
    EXPECT_EQ(r.calc(name).toDouble(), 1.0);
    name[1] = u'b';
    EXPECT_EQ(r.calc(name).toDouble(), 7.0);
}

// Calls are logged by the Recorder, so an empty list proves that the function in the other branch
// was never reached.
TEST(Formula, IfEvaluatesOnlyTheBranchTaken)
{
    Recorder r;
    EXPECT_TRUE(r.calc(QStringLiteral("IF(1, 'a', f(x))")).sameAs(FormulaValue(QStringLiteral("a"))));
    EXPECT_TRUE(r.calls.isEmpty());
    r.calc(QStringLiteral("if(0, g(1), 'b')"));
    EXPECT_TRUE(r.calls.isEmpty());
}

// Text that is no number raises the conversion error, not EFormulaError, which stands for a
// malformed formula.
TEST(Formula, ConversionFailuresRaise)
{
    Recorder r;
    EXPECT_THROW(r.calc(QStringLiteral("'abc' * 2")), platform::EConvertError);
    EXPECT_THROW(r.calc(QStringLiteral("COPY('abc', 'x', 1)")), platform::EConvertError);
}

TEST(Formula, PostfixText)
{
    // Operands are separated by blanks, yet operators may follow each other directly.
    EXPECT_EQ(ToPostfix(QStringLiteral("1+2*3")), QStringLiteral("1 2 3 *+"));
    // A two-character comparison becomes a single control character. Names keep their case at this
    // stage; upper-casing comes later.
    EXPECT_EQ(ToPostfix(QStringLiteral("a <> b")), QStringLiteral("a b \x03"));
    // A call passes through as one operand with its argument text untouched, the empty argument
    // included, and the next operand follows without a blank.
    EXPECT_EQ(ToPostfix(QStringLiteral("SUM([qty],,1) / 2")), QStringLiteral("SUM([qty],,1)2 /"));
    EXPECT_EQ(ToPostfix(QStringLiteral("'a''b' + [x]")), QStringLiteral("'a''b' [x] +"));
}

TEST(Formula, Scanners)
{
    // The scanners read from pos and move it on, which is why it is reset between calls.
    int pos = 0;
    EXPECT_EQ(GetIdentifier(QStringLiteral("  ab,c]d+e"), pos), QStringLiteral("ab,c]d"));
    // Two blanks are skipped and the scan stops on the plus sign at index 8; a comma or a closing
    // bracket does not end the identifier.
    EXPECT_EQ(pos, 8);
    pos = 0;
    EXPECT_EQ(GetIdentifier(QStringLiteral("\"a b\"+c"), pos), QStringLiteral("\"a b\""));
    pos = 0;
    EXPECT_EQ(GetQuotedString(QStringLiteral("'a''b'c"), pos), QStringLiteral("'a''b'"));
    // pos ends just past the closing quote, as the doubled quote inside counts as content.
    EXPECT_EQ(pos, 6);
    int start = 0;
    EXPECT_EQ(GetBracketed(QStringLiteral("[a[']']b]x"), start, pos), QStringLiteral("a[']']b"));
    // Here pos rests on the closing bracket itself, not after it. The inner pair is counted, and
    // the bracket between quotes is ignored.
    EXPECT_EQ(pos, 8);
    // Index 1 is the opening parenthesis of the call. Commas within quotes or nested calls do not
    // split, blanks around an argument stay, and unused slots are empty.
    pos = 1;
    const FormulaArgs args = SplitArgs(QStringLiteral("f( 'x,y' ,g(1,2))"), pos);
    EXPECT_EQ(args[0], QStringLiteral(" 'x,y' "));
    EXPECT_EQ(args[1], QStringLiteral("g(1,2)"));
    EXPECT_EQ(args[2], QString());
}

TEST(Formula, RoundToHalvesAwayFromZero)
{
    EXPECT_EQ(RoundTo(2.5, 0), 3);
    EXPECT_EQ(RoundTo(-2.5, 0), -3);
    // Rounding goes straight to the wanted digit: passing through 2.45 first would give 2.5.
    EXPECT_EQ(RoundTo(2.449, 1), 2.4);
    // Negative digits round to the left of the decimal point, here to hundreds.
    EXPECT_EQ(RoundTo(1234.5, -2), 1200);
    // Binary 1.005 lies a hair below the half; it still rounds as written.
    EXPECT_DOUBLE_EQ(RoundTo(1.005, 2), 1.01);
    EXPECT_DOUBLE_EQ(RoundTo(2.675, 2), 2.68);
}

TEST(Formula, KvVariables)
{
    TKvVariables v;
    v.SetVariable(QStringLiteral("Field0"), FormulaValue(QStringLiteral("客户")));
    v.SetVariable(QStringLiteral("Field1"), FormulaValue(1));
    // Names match regardless of case, so this replaces the value of Field0 and the count stays at
    // 2.
    v.SetVariable(QStringLiteral("FIELD0"), FormulaValue(2));
    EXPECT_EQ(v.Count(), 2);
    EXPECT_EQ(v.IndexOf(QStringLiteral("field1")), 1);
    EXPECT_TRUE(v.GetVariable(QStringLiteral("field0")).sameAs(FormulaValue(2)));
    // An unknown name gives null, whereas an index out of range gives 0.
    EXPECT_TRUE(v.GetVariable(QStringLiteral("none")).isNull());
    EXPECT_TRUE(v.GetValue(5).sameAs(FormulaValue(0)));
    EXPECT_EQ(v.GetName(-1), QString());
    v.Delete(0);
    // Deleting moves later entries down, so an index obtained earlier must be looked up again.
    EXPECT_EQ(v.IndexOf(QStringLiteral("Field1")), 0);
    v.SetValue(0, FormulaValue(7));
    EXPECT_TRUE(v.GetValue(0).sameAs(FormulaValue(7)));
    v.Clear();
    EXPECT_EQ(v.Count(), 0);
}

} // namespace

namespace {

// A comma reads as a decimal point only where it cannot separate thousands.
TEST(FormulaText, CommaIsAPointOnlyWhereItSeparatesNoThousands)
{
    // A comma followed by exactly three digits is refused as ambiguous, so "1,234" raises while
    // "1,25" and "1,2345" are read. Mixing comma and point is refused too, and an exponent after
    // the three digits does not help.
    const struct
    {
        const char *text;
        double value;
        // When set, value is ignored and EConvertError is expected.
        bool refused;
    } cases[] = {
        { "1,5", 1.5, false }, { " 1,25 ", 1.25, false }, { "1,2345", 1.2345, false }, { "-0,5", -0.5, false },
        { "1.234", 1.234, false }, { "1234", 1234, false }, { "1,234", 0, true }, { "1,234,567", 0, true },
        { "1.234,5", 0, true }, { "12,345.6", 0, true }, { "1,234e2", 0, true },
    };
    for (const auto &c : cases) {
        if (c.refused)
            EXPECT_THROW(userreport::formulaTextToDouble(QString::fromUtf8(c.text)), platform::EConvertError) << c.text;
        else
            EXPECT_EQ(userreport::formulaTextToDouble(QString::fromUtf8(c.text)), c.value) << c.text;
    }
}

} // namespace
