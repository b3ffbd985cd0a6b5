/*
 * Runs expressions through the report calculator and checks value, failure flag, error code and
 * error position. evaluate() gives each expression a fresh TVantrelCalcula, sets handlers and text
 * before Parse(), and copies the results into an Outcome. One table lists expressions that must
 * succeed, the other those that must fail with value 0.
 */
#include "components/report/calculator.h"

#include <gtest/gtest.h>

using report::TVantrelCalcula;

namespace {

struct Outcome
{
    long double value = 0;
    bool failed = false;
    int syntaxError = 0;
    int events = 0;
    int position = 0;
};

Outcome evaluate(const QString &expression)
{
    TVantrelCalcula calc;
    Outcome out;
    // The code passed to the handler must already be readable through syntaxError() when the event
    // fires.
    calc.OnParseError = [&](TVantrelCalcula &, int error) {
        ++out.events;
        EXPECT_EQ(error, calc.syntaxError());
    };
    // Other names leave found untouched, so "1+unknown" ends in syntax error 3. ABSX starts like
    // the function ABS and must still be read as one name.
    calc.OnGetVar = [](TVantrelCalcula &, const QString &name, long double &value, bool &found) {
        if (name == QStringLiteral("ABSX") || name == QStringLiteral("qty")) {
            value = 4;
            found = true;
        }
    };
    calc.ParseString = expression;
    calc.Parse();
    out.value = calc.ParseValue();
    out.failed = calc.ParseFailed();
    out.syntaxError = calc.syntaxError();
    out.position = calc.position();
    return out;
}

struct ValueCase
{
    const char *expression;
    double value;
};

class CalculatorValueTest : public ::testing::TestWithParam<ValueCase>
{
};

TEST_P(CalculatorValueTest, Evaluates)
{
    const Outcome out = evaluate(QString::fromUtf8(GetParam().expression));
    EXPECT_FALSE(out.failed) << GetParam().expression;
    EXPECT_EQ(out.syntaxError, 0);
    EXPECT_NEAR(double(out.value), GetParam().value, 1e-12) << GetParam().expression;
}

// Powers group from the right: 2^(3^2) is 512. MOD goes before a following *: (7 MOD 4)*2 is 6.
// ROUND takes halves to the even neighbour, and MOD keeps the sign of the left operand.
INSTANTIATE_TEST_SUITE_P(Expressions, CalculatorValueTest,
    ::testing::Values(ValueCase { "1+2*3", 7 }, ValueCase { "(1+2)*3", 9 }, ValueCase { "2^-1", 0.5 },
        ValueCase { "2 ^ 3 ^ 2", 512 }, ValueCase { "7 MOD 4 * 2", 6 }, ValueCase { ".5+1", 1.5 },
        ValueCase { "abs(-2)", 2 }, ValueCase { "ABSX*2", 8 }, ValueCase { "qty - 1", 3 },
        ValueCase { "ROUND(2.5)", 2 }, ValueCase { "ROUND(3.5)", 4 }, ValueCase { "7 MOD -3", 1 },
        ValueCase { "-7 MOD 3", -1 }, ValueCase { "TRUNC(-2.7)", -2 }, ValueCase { "SQR(3)+SQRT(16)", 13 },
        ValueCase { "10-4-3", 3 }, ValueCase { "12/4/3", 1 }, ValueCase { "1.5E2+1", 151 },
        ValueCase { "-(2+3)*2", -10 }, ValueCase { "((((((((((((1))))))))))))", 1 },
        ValueCase { "12.5*3", 37.5 }, ValueCase { "exp(0)+ln(1)", 1 }));

struct ErrorCase
{
    const char *expression;
    int syntaxError; // 0 for a math error
    // Counted from 1; 0 leaves the position unchecked.
    int position;
};

class CalculatorErrorTest : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(CalculatorErrorTest, FailsWithValueZero)
{
    const ErrorCase &c = GetParam();
    const Outcome out = evaluate(QString::fromUtf8(c.expression));
    EXPECT_TRUE(out.failed) << c.expression;
    EXPECT_EQ(double(out.value), 0.0);
    EXPECT_EQ(out.syntaxError, c.syntaxError) << c.expression;
    // A math error raises no event, a syntax error exactly one.
    EXPECT_EQ(out.events, c.syntaxError == 0 ? 0 : 1) << c.expression;
    if (c.position > 0)
        EXPECT_EQ(out.position, c.position) << c.expression;
}

// In "2 * 7 MOD 4" the M is the seventh character, so the error stands at 7; MOD after a product
// is refused, though "7 MOD 4 * 2" is accepted.
INSTANTIATE_TEST_SUITE_P(Errors, CalculatorErrorTest,
    ::testing::Values(ErrorCase { "-3^2", 0, 0 }, ErrorCase { "10/0", 0, 0 }, ErrorCase { "LN(0)", 0, 0 },
        ErrorCase { "SQRT(-1)", 0, 0 }, ErrorCase { "EXP(11357)", 0, 0 }, ErrorCase { "ROUND(1E10)", 0, 0 },
        ErrorCase { "5 MOD 0.3", 0, 0 }, ErrorCase { "1 + !", 0, 0 }, ErrorCase { "!", 0, 0 },
        ErrorCase { "ABS 3", 5, 5 }, ErrorCase { "(1+2", 6, 0 }, ErrorCase { "1 2", 4, 3 },
        ErrorCase { "", 3, 0 }, ErrorCase { "1.2.3", 4, 4 }, ErrorCase { "1+.", 3, 0 },
        ErrorCase { "2 * 7 MOD 4", 4, 7 }, ErrorCase { "-!", 3, 0 }, ErrorCase { "1+unknown", 3, 0 },
        ErrorCase { "(((((((((((((1)))))))))))))", 1, 0 }, ErrorCase { "1E", 7, 0 }, ErrorCase { "2#3", 4, 0 }));

// The unfinished "(1+" must leave neither its failure nor its open bracket behind for the next
// Parse().
TEST(CalculatorTest, ReusedCalculatorStartsClean)
{
    TVantrelCalcula calc;
    calc.ParseString = QStringLiteral("(1+");
    calc.Parse();
    EXPECT_TRUE(calc.ParseFailed());
    calc.ParseString = QStringLiteral("2*21");
    calc.Parse();
    EXPECT_FALSE(calc.ParseFailed());
    EXPECT_EQ(double(calc.ParseValue()), 42.0);
}

} // namespace
