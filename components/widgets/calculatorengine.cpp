/*
 * Keeps a running value and one pending operator while the number being typed lives in the
 * target's text. An operator key applies the previous operator to m_current and that text, then
 * stores itself and sets m_newNumber so that the next digit starts afresh. Keys 2 + 3 * therefore
 * show 5 and leave a multiplication waiting. Failed results set m_error and leave the text alone.
 */
#include "components/widgets/calculatorengine.h"

#include "components/widgets/support/keyinput.h"
#include "platform/text/conversion.h"
#include "platform/text/floatformat.h"

#include <cfenv>
#include <cmath>
#include <limits>

namespace widgets {

namespace {

// Nearest 64-bit integer, ties to even; false when the value has none.
bool roundToInt64(long double value, qint64 *result)
{
    // The bound sits just under 2^63, about 9.22e18, so the cast cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) >= 9.2e18L)
        return false;
    // nearbyintl follows the current rounding mode, so it is set for this call and put back: 2.5
    // gives 2, 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    *result = qint64(std::nearbyintl(value));
    std::fesetround(mode);
    return true;
}

} // namespace

CalculatorEngine::CalculatorEngine(CalculatorTarget &target)
    : m_target(target)
{
}

long double CalculatorEngine::targetNumber() const
{
    return platform::StrToFloatDef(m_target.text(), 0.0);
}

bool CalculatorEngine::fail()
{
    m_error = true;
    MessageBeep();
    return false;
}

void CalculatorEngine::show(long double value)
{
    // Adding zero turns a negative zero into zero, which reads "0".
    m_target.setText(platform::FloatToStr(double(value + 0.0L)));
}

void CalculatorEngine::typeIntoNewNumber(QChar ch)
{
    m_error = false;
    if (m_newNumber) {
        m_target.setText(QString());
        m_newNumber = false;
    }
    m_target.typeChar(ch);
}

void CalculatorEngine::number(int digit)
{
    typeIntoNewNumber(QChar(u'0' + digit));
}

void CalculatorEngine::dot()
{
    typeIntoNewNumber(QLatin1Char('.'));
}

void CalculatorEngine::back()
{
    m_error = false;
    m_target.typeChar(QChar(8));
}

// m_current and the pending operator stay: 5 +, clear, 3 = still gives 8.
void CalculatorEngine::clearEntry()
{
    m_error = false;
    m_target.setText(QString());
}

void CalculatorEngine::operatorKey(int op)
{
    m_error = false;
    if (m_operator == opNone) {
        m_current = targetNumber();
        m_operator = op;
        m_newNumber = true;
        return;
    }
    // No second number was typed, so the operator is only replaced: 5 + * 3 = gives 15.
    if (m_newNumber) {
        m_operator = op;
        return;
    }
    m_operand = targetNumber();
    long double result = 0;
    switch (m_operator) {
    case opAdd:
        result = m_current + m_operand;
        break;
    case opSubtract:
        result = m_current - m_operand;
        break;
    case opMultiply:
        result = m_current * m_operand;
        break;
    case opDivide:
        if (m_operand == 0)
            return;
        result = m_current / m_operand;
        break;
    // This is the remainder of rounded integers: 7.6 and 3 become 8 % 3, which is 2.
    case opPercent: {
        qint64 dividend = 0, divisor = 0;
        if (!roundToInt64(m_current, &dividend) || !roundToInt64(m_operand, &divisor)) {
            fail();
            return;
        }
        // A divisor that rounds to zero is a division by zero, not a crash.
        if (divisor == 0)
            return;
        result = divisor == -1 ? 0 : (long double)(dividend % divisor);
        break;
    }
    default:
        return;
    }
    // Tested as double because show() writes a double, while a long double may hold values beyond
    // that range. Returning here keeps the old running value and operator.
    if (!std::isfinite(double(result))) {
        fail();
        return;
    }
    m_current = result;
    m_operator = op;
    m_newNumber = true;
    show(result);
}

void CalculatorEngine::enter()
{
    // 2 * 3 = shows 6 and leaves an addition pending, so a following 4 = gives 10.
    operatorKey(opAdd);
}

void CalculatorEngine::negative()
{
    m_error = false;
    m_current = -targetNumber();
    show(m_current);
}

void CalculatorEngine::squareRoot()
{
    m_error = false;
    m_current = targetNumber();
    if (m_current < 0) {
        fail();
        return;
    }
    show(std::sqrt(m_current));
}

void CalculatorEngine::reciprocal()
{
    m_error = false;
    m_current = targetNumber();
    if (m_current == 0) {
        fail();
        return;
    }
    const long double result = 1.0L / m_current;
    if (!std::isfinite(double(result)) || (result != 0 && double(result) == 0)) {
        fail();
        return;
    }
    show(result);
}

} // namespace widgets
