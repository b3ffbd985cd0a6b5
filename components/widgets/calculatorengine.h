#pragma once

#include <QString>

namespace widgets {

// What the calculator works on: its owner edit's text.
class CalculatorTarget
{
public:
    virtual ~CalculatorTarget() = default;
    virtual QString text() const = 0;
    virtual void setText(const QString &text) = 0;
    // Types a character through the edit's own input rules.
    virtual void typeChar(QChar ch) = 0;
};

// The popup calculator's arithmetic: digits type into the target, operators combine the
// target's number with a running value and write the result back.
class CalculatorEngine
{
public:
    enum Operator { opNone = 0, opAdd = 1, opSubtract = 2, opMultiply = 3, opDivide = 4, opPercent = 5 };

    explicit CalculatorEngine(CalculatorTarget &target);

    long double currentValue() const { return m_current; }
    void setCurrentValue(long double value) { m_current = value; }
    long double operand() const { return m_operand; }
    int pendingOperator() const { return m_operator; }
    bool newNumber() const { return m_newNumber; }
    // Set by a result that has no number (square root of a negative number, 1/0, an
    // overflow); the target keeps its text. The next key clears it.
    bool isError() const { return m_error; }

    void number(int digit);
    void dot();
    void back();
    void clearEntry();
    void operatorKey(int op);
    // "=": finishes as "+" would; the form closes afterwards.
    void enter();
    void negative();
    void squareRoot();
    void reciprocal();

    // The target's number, 0 when its text is not one.
    long double targetNumber() const;

private:
    void typeIntoNewNumber(QChar ch);
    void show(long double value);
    bool fail();

    CalculatorTarget &m_target;
    long double m_current = 0;
    long double m_operand = 0;
    int m_operator = opNone;
    bool m_newNumber = false;
    bool m_error = false;
};

} // namespace widgets
