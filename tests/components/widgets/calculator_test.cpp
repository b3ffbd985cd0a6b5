/*
 * Tests the calculator at three levels: the engine alone, the popup form attached to a number
 * edit, and the function that places the popup on the screen. The engine keeps its pending
 * operator and value but shows its numbers in a target text, which is a plain string in the engine
 * tests and the real edit in the form tests. Popup tests use QPointer and deliver deferred
 * deletions by hand to see whether the window is really gone. The beep handler is global, so
 * whoever replaces it puts the old one back.
 */
#include "components/widgets/calculatorengine.h"
#include "components/widgets/frmcalculator.h"
#include "components/widgets/support/keyinput.h"
#include "components/widgets/support/popupwindow.h"
#include "components/widgets/tsbtnedit.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

// The owner edit as plain text: typed characters append, backspace removes.
class TextTarget : public CalculatorTarget
{
public:
    QString value;
    QString text() const override { return value; }
    void setText(const QString &text) override { value = text; }
    void typeChar(QChar ch) override
    {
        // Code 8 is the backspace character; chopping an already empty string leaves it empty.
        if (ch.unicode() == 8)
            value.chop(1);
        else
            value += ch;
    }
};

// Keys: digits, ".", "+", "-", "*", "/", "%", "=", "n" (+/-), "r" (sqrt), "x" (1/x),
// "b" (<-), "C" (C and CE).
void press(CalculatorEngine &e, QChar key)
{
    const char c = key.toLatin1();
    if (c >= '0' && c <= '9')
        return e.number(c - '0');
    switch (c) {
    case '.':
        return e.dot();
    case '+':
        return e.operatorKey(CalculatorEngine::opAdd);
    case '-':
        return e.operatorKey(CalculatorEngine::opSubtract);
    case '*':
        return e.operatorKey(CalculatorEngine::opMultiply);
    case '/':
        return e.operatorKey(CalculatorEngine::opDivide);
    case '%':
        return e.operatorKey(CalculatorEngine::opPercent);
    case '=':
        return e.enter();
    case 'n':
        return e.negative();
    case 'r':
        return e.squareRoot();
    case 'x':
        return e.reciprocal();
    case 'b':
        return e.back();
    case 'C':
        return e.clearEntry();
    default:
        FAIL() << "unknown key " << c;
    }
}

struct Sequence
{
    // Text already in the edit before the first key.
    const char *start;
    const char *keys;
    const char *shown;
    bool error;
};

class CalculatorSequence : public testing::TestWithParam<Sequence>
{
};

TEST_P(CalculatorSequence, ShowsTheResultInTheOwnerEdit)
{
    // Error cases beep, so the sound is silenced and the former handler is restored at the end.
    // The checks between are EXPECT, which do not leave the function early and skip that
    // restoring.
    const BeepHandler old = setBeepHandler([] {});
    TextTarget target;
    target.value = QString::fromUtf8(GetParam().start);
    CalculatorEngine engine(target);
    for (QChar key : QString::fromUtf8(GetParam().keys))
        press(engine, key);
    EXPECT_EQ(target.value, QString::fromUtf8(GetParam().shown));
    EXPECT_EQ(engine.isError(), GetParam().error);
    setBeepHandler(old);
}

// Some traces: in "2", "*3-1=" the minus first finishes 2 * 3 = 6, then 6 - 1 = 5. In "7.5", "%2="
// the 7.5 rounds to 8, and 8 mod 2 is 0. After "5", "+9r" the edit shows 3 while 9 has become the
// current value, so "=" gives 9 + 3 = 12. In "-9", "r1" the error leaves the text standing, and
// the digit clears the error and is appended. The product of 1e300 and 9999999999 overflows a
// double, so the edit keeps the second operand.
INSTANTIATE_TEST_SUITE_P(Calculator, CalculatorSequence,
    testing::Values(
        // A first digit is typed after the existing text.
        Sequence { "12", "7", "127", false }, Sequence { "12", "+", "12", false },
        Sequence { "12", "+3", "3", false }, Sequence { "12", "+3=", "15", false },
        // The remainder of integers rounded half to even, with the dividend's sign.
        Sequence { "7", "%2=", "1", false }, Sequence { "7.5", "%2=", "0", false },
        Sequence { "-7", "%2=", "-1", false },
        // Division by zero changes nothing.
        Sequence { "5", "/0=", "0", false },
        // A second operator before a number only changes the pending one.
        Sequence { "9", "+-4=", "5", false },
        // C and CE empty the edit but keep the pending operation.
        Sequence { "5", "+C3=", "8", false },
        // sqrt shows the root but keeps the unrooted number as the current value.
        Sequence { "5", "+9r", "3", false }, Sequence { "5", "+9r=", "12", false },
        Sequence { "abc", "+4=", "4", false }, Sequence { "4", "n", "-4", false },
        Sequence { "0", "n", "0", false }, Sequence { "8", "x", "0.125", false },
        Sequence { "12", "b", "1", false }, Sequence { "2", "*3-1=", "5", false },
        // Mends: a divisor that rounds to zero does nothing, like zero itself; no "nan" or
        // "inf" ever reaches the edit.
        Sequence { "7", "%0.4=", "0.4", false }, Sequence { "-9", "r", "-9", true },
        Sequence { "0", "x", "0", true }, Sequence { "-9", "r1", "-91", false },
        Sequence { "1e300", "*9999999999=", "9999999999", true }, Sequence { "1e30", "%3=", "3", true }));

TEST(Calculator, OperatorKeepsTheValueAndStartsANewNumber)
{
    TextTarget target;
    target.value = QStringLiteral("12");
    CalculatorEngine engine(target);
    engine.operatorKey(CalculatorEngine::opMultiply);
    EXPECT_EQ(engine.currentValue(), 12);
    EXPECT_EQ(engine.pendingOperator(), CalculatorEngine::opMultiply);
    EXPECT_TRUE(engine.newNumber());
    // The point, being the first key after an operator, replaces "12" instead of extending it; the
    // 5 is then appended, without a leading zero.
    engine.dot();
    engine.number(5);
    EXPECT_EQ(target.value, QStringLiteral(".5"));
}

struct CalculatorForm : testing::Test
{
    QWidget form;
    // The form is the parent and deletes the edit.
    TTSBtnNumEdit *edit = new TTSBtnNumEdit(&form);
    // The handler captures this fixture, so the destructor has to take it out before the object
    // dies.
    BeepHandler oldBeep = setBeepHandler([this] { ++beeps; });
    int beeps = 0;

    CalculatorForm()
    {
        form.show();
        edit->setText(QStringLiteral("12"));
    }
    ~CalculatorForm() override { setBeepHandler(oldBeep); }

    void click(TfrmCalculator *calc, const char *name) { calc->button(QLatin1String(name))->click(); }
};

TEST_F(CalculatorForm, ButtonsTypeIntoTheOwnerThroughItsInputRules)
{
    QPointer<TfrmCalculator> calc = TfrmCalculator::DropDown(edit);
    ASSERT_TRUE(calc);
    EXPECT_EQ(calc->size(), QSize(223, 143));
    // Opening the calculator has already read the owner's text into the engine.
    EXPECT_EQ(calc->engine().currentValue(), 12);
    click(calc, "spb7");
    EXPECT_EQ(edit->text(), QStringLiteral("127"));
    // The number edit refuses the point, as if it had been typed.
    click(calc, "spbDot");
    EXPECT_EQ(edit->text(), QStringLiteral("127"));
    EXPECT_EQ(beeps, 1);
    // The plus takes 127 as the left operand, the 3 starts a new number, and Enter gives 127 + 3 =
    // 130.
    click(calc, "spbInc");
    click(calc, "spb3");
    // Gives any queued close request the chance to run, so the check below is meaningful.
    QCoreApplication::processEvents();
    ASSERT_TRUE(calc) << "characters typed by the buttons must not close the calculator";
    click(calc, "spbEnter");
    EXPECT_EQ(edit->text(), QStringLiteral("130"));
    // The test body does not return to an event loop, so the pending deletion is delivered
    // explicitly; the QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(calc);
}

TEST_F(CalculatorForm, RealKeyboardInputClosesIt)
{
    QPointer<TfrmCalculator> calc = TfrmCalculator::DropDown(edit);
    ASSERT_TRUE(calc);
    // The key closes the popup and is not entered: the owner still holds 12 afterwards.
    QTest::keyClick(calc.data(), Qt::Key_5);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(calc);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

TEST_F(CalculatorForm, OneCalculatorAtATime)
{
    QPointer<TfrmCalculator> first = TfrmCalculator::DropDown(edit);
    // The second call succeeds by replacing the first calculator, even for the same edit.
    QPointer<TfrmCalculator> second = TfrmCalculator::DropDown(edit);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(TfrmCalculator::active(), second.data());
    second->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(CalculatorForm, ErrorStateLeavesTheOwnerTextAlone)
{
    edit->setText(QStringLiteral("0"));
    QPointer<TfrmCalculator> calc = TfrmCalculator::DropDown(edit);
    // On a text of 0 this button ends in the error state, with one beep and the text untouched.
    click(calc, "spbCross");
    EXPECT_EQ(edit->text(), QStringLiteral("0"));
    EXPECT_TRUE(calc->engine().isError());
    EXPECT_EQ(beeps, 1);
    calc->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(CalculatorDropDown, PlacesBelowOrAboveTheAnchorInsideTheScreen)
{
    const QRect screen(0, 0, 800, 600);
    const QSize size(223, 143);
    // Below the anchor: 100 + 20 + 1 = 121. With the anchor at 500 the popup would reach 521 + 143
    // = 664, past 600, so it goes above, with the same gap of one pixel. At x 700 it would end at
    // 923, so it is shifted left to 800 - 223 = 577.
    EXPECT_EQ(dropDownPosition(QRect(100, 100, 80, 20), size, screen), QPoint(100, 121));
    EXPECT_EQ(dropDownPosition(QRect(100, 500, 80, 20), size, screen), QPoint(100, 500 - 143 - 1));
    EXPECT_EQ(dropDownPosition(QRect(700, 100, 80, 20), size, screen), QPoint(800 - 223, 121));
}

} // namespace
