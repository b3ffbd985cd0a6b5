/*
 * Evaluates an arithmetic expression held in ParseString with a table-like shift and reduce parser
 * that computes values as it goes. Parse looks at the state on top of the stack and the token read
 * ahead: Shift pushes that token and has NextToken read the next, while Reduce pops a finished
 * piece, computes it and pushes the result under the state GotoState gives. m_current carries the
 * token's value in and the result out. Syntax errors end the loop, whereas a math error met during
 * a reduction is only noted, so a later syntax error is still found.
 */
#include "components/report/calculator.h"

#include "platform/exception.h"

#include <QStringList>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace report {

namespace {

// Plus to Close must keep the order of the operator string in NextToken, which uses the index in
// that string as the token.
enum Token { Plus, Minus, Times, Divide, Power, Open, Close, Number, Function, End, Bad, ErrorMark, Remainder };

// Limits the argument handed to std::exp, both in EXP and in the power operator; beyond it in
// either direction a math error is set.
constexpr long double MaxExponent = 11356.0L;

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// States in which an operand must start, after an operator, an opening bracket or at the
// beginning. State 5, after a sign, is left out because it takes no second minus: "2--3" is
// accepted, "--3" is not.
bool isOperandState(int state)
{
    switch (state) {
    case 0:
    case 9:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 20:
    case 40:
        return true;
    default:
        return false;
    }
}

} // namespace

// The list is in capitals and the comparison is exact, so the caller passes the name in upper
// case.
bool TVantrelCalcula::IsFunc(const QString &name)
{
    static const QStringList functions = { QStringLiteral("ABS"), QStringLiteral("ATAN"), QStringLiteral("COS"),
        QStringLiteral("EXP"), QStringLiteral("LN"), QStringLiteral("ROUND"), QStringLiteral("SIN"),
        QStringLiteral("SQRT"), QStringLiteral("SQR"), QStringLiteral("TRUNC") };
    return functions.contains(name);
}

// Reads one token from m_position, which counts from 1, and leaves its kind in m_tokenType, its
// length in m_tokenLength and a value or function name in m_current. m_position then stands behind
// the token, except where a character is refused.
void TVantrelCalcula::NextToken()
{
    const QString &s = ParseString;
    const int len = int(s.size());
    while (m_position <= len && s.at(m_position - 1) == u' ')
        ++m_position;
    if (m_position > len) {
        m_tokenType = End;
        m_tokenLength = 0;
        return;
    }
    const QChar c = s.at(m_position - 1);
    // Does not move on: where an operand is due, Parse ends at this mark with a math error,
    // elsewhere it is a syntax error.
    if (c == u'!') {
        m_tokenType = ErrorMark;
        m_tokenLength = 0;
        return;
    }
    if ((c >= u'0' && c <= u'9') || c == u'.') {
        const int start = m_position;
        int i = start;
        bool point = false;
        QString text;
        while (i <= len && text.size() < 80) {
            const QChar d = s.at(i - 1);
            if (d >= u'0' && d <= u'9') {
                // A second point ends the number, so "1.2.3" reads as 1.2 followed by .3, and
                // Parse reports error 4 at the second number.
                text += d;
            } else if (d == u'.' && !point) {
                point = true;
                text += d;
            } else {
                break;
            }
            ++i;
        }
        // Takes a sign and at most four digits. An exponent without digits, as in "2E", is still
        // collected here and refused below, where strtold stops before the E.
        if (i <= len && (s.at(i - 1) == u'E' || s.at(i - 1) == u'e') && text.size() < 80) {
            text += s.at(i - 1);
            ++i;
            if (i <= len && (s.at(i - 1) == u'+' || s.at(i - 1) == u'-')) {
                text += s.at(i - 1);
                ++i;
            }
            for (int n = 0; n < 4 && i <= len && s.at(i - 1) >= u'0' && s.at(i - 1) <= u'9'; ++n, ++i)
                text += s.at(i - 1);
        }
        if (text == QStringLiteral(".")) {
            m_tokenType = Bad;
            m_tokenLength = 0;
            m_position = i;
            return;
        }
        // Measured before the zero is put in front, so that ".5", converted as "0.5", still counts
        // as two characters of the source.
        const int written = int(text.size());
        const bool padded = text.startsWith(u'.');
        if (padded)
            text.prepend(u'0');
        const QByteArray latin = text.toLatin1();
        char *stop = nullptr;
        errno = 0;
        const long double value = std::strtold(latin.constData(), &stop);
        const int used = int(stop - latin.constData());
        // The conversion has to use up the whole text and stay in range. Both error flags are set,
        // and m_position points at the first character not used, less the added zero: for "2E+"
        // that is the E.
        if (used != latin.size() || errno == ERANGE || !std::isfinite(value)) {
            m_mathError = true;
            m_syntaxError = 7;
            m_position = start + qMax(0, used - (padded ? 1 : 0));
            m_tokenType = Bad;
            m_tokenLength = 0;
            return;
        }
        m_current.value = value;
        m_tokenType = Number;
        m_tokenLength = written;
        m_position = start + written;
        return;
    }
    if (isLetter(c)) {
        const int start = m_position;
        int i = start;
        while (i <= len && (isLetter(s.at(i - 1)) || (s.at(i - 1) >= u'0' && s.at(i - 1) <= u'9') || s.at(i - 1) == u'_'))
            ++i;
        const QString name = s.mid(start - 1, i - start);
        const QString upper = name.toUpper();
        m_position = i;
        m_tokenLength = i - start;
        // Functions and MOD are matched first and in any case of letters, so OnGetVar is not asked
        // about these names. Other names reach it as they were typed.
        if (IsFunc(upper)) {
            m_tokenType = Function;
            m_current.funcName = upper;
            return;
        }
        if (upper == QStringLiteral("MOD")) {
            m_tokenType = Remainder;
            return;
        }
        bool found = false;
        long double value = m_current.value;
        if (OnGetVar)
            OnGetVar(*this, name, value, found);
        // Without a handler, or if it does not report the name as found, the token is Bad and the
        // value it left is ignored.
        if (found) {
            m_current.value = value;
            m_tokenType = Number;
        } else {
            m_tokenType = Bad;
            m_tokenLength = 0;
        }
        return;
    }
    static const QString operators = QStringLiteral("+-*/^()");
    const qsizetype op = operators.indexOf(c);
    if (op >= 0) {
        m_tokenType = int(op);
        m_tokenLength = 1;
        ++m_position;
        return;
    }
    m_tokenType = Bad;
    m_tokenLength = 0;
}

// m_top is the index of the top entry and slot 0 stays unused, so m_stack needs StackSize + 1
// slots. A full stack sets error 1 instead of writing, which ends the loop in Parse.
void TVantrelCalcula::Push(const TokenRec &token)
{
    if (m_top >= StackSize) {
        m_syntaxError = 1;
        return;
    }
    m_stack[++m_top] = token;
}

TVantrelCalcula::TokenRec TVantrelCalcula::Pop()
{
    if (m_top <= 0)
        throw platform::Exception(QStringLiteral("Invalid reduction"));
    return m_stack[m_top--];
}

// The push has to come before NextToken, which overwrites m_current with the next token's value or
// name. After an overflow nothing more is read.
void TVantrelCalcula::Shift(int state)
{
    m_current.state = state;
    Push(m_current);
    if (m_syntaxError == 0)
        NextToken();
}

// Looks at the entry left on top once Reduce has popped its operands, so it must be called after
// the pops and before the push. Productions 1-3 yield sums, 4-6 products, 7, 8 and 100 powers and
// remainders, 9 and 10 signed operands. In "(1+2)" the finished sum lies on state 9 and so gets
// 19, where a closing bracket is expected.
int TVantrelCalcula::GotoState(int production) const
{
    const int top = m_stack[m_top].state;
    const bool factorFrom = top == 0 || top == 9 || (top >= 12 && top <= 16) || top == 20 || top == 40;
    switch (production) {
    case 1:
    case 2:
    case 3:
        if (top == 0)
            return 1;
        if (top == 9)
            return 19;
        if (top == 20)
            return 28;
        break;
    case 4:
    case 5:
    case 6:
        if (top == 0 || top == 9 || top == 20)
            return 2;
        if (top == 12)
            return 21;
        if (top == 13)
            return 22;
        break;
    case 7:
    case 8:
    case 100:
        if (top == 0 || top == 9 || top == 12 || top == 13 || top == 20)
            return 3;
        if (top == 14)
            return 23;
        if (top == 15)
            return 24;
        if (top == 16)
            return 25;
        if (top == 40)
            return 80;
        break;
    case 9:
    case 10:
        if (factorFrom)
            return 4;
        break;
    case 11:
    case 12:
        if (factorFrom)
            return 6;
        if (top == 5)
            return 17;
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        if (factorFrom || top == 5)
            return 8;
        break;
    default:
        break;
    }
    throw platform::Exception(QStringLiteral("Bad token state"));
}

// Leaves the result in m_current.value for Reduce to push. An argument outside a function's range
// sets m_mathError and leaves the value as it was, which does no harm because Parse then gives 0.
void TVantrelCalcula::applyFunction(const QString &name, long double x)
{
    auto fail = [this] { m_mathError = true; };
    if (name == QStringLiteral("ABS")) {
        m_current.value = std::fabs(x);
    } else if (name == QStringLiteral("ATAN")) {
        m_current.value = std::atan(x);
    } else if (name == QStringLiteral("COS") || name == QStringLiteral("SIN")) {
        if (x < -9e18L || x > 9e18L)
            return fail();
        m_current.value = name == QStringLiteral("COS") ? std::cos(x) : std::sin(x);
    } else if (name == QStringLiteral("EXP")) {
        if (x < -MaxExponent || x > MaxExponent)
            return fail();
        m_current.value = std::exp(x);
    } else if (name == QStringLiteral("LN")) {
        if (x <= 0)
            return fail();
        m_current.value = std::log(x);
    } else if (name == QStringLiteral("ROUND")) {
        if (x < -1e9L || x > 1e9L)
            return fail();
        m_current.value = std::nearbyint(x); // halves to even
    } else if (name == QStringLiteral("SQR")) {
        // Tested before multiplying, so the square stays within 1e4932.
        if (x < -1e2466L || x > 1e2466L)
            return fail();
        m_current.value = x * x;
    } else if (name == QStringLiteral("SQRT")) {
        if (x < 0)
            return fail();
        m_current.value = std::sqrt(x);
    } else if (name == QStringLiteral("TRUNC")) {
        if (x < -1e9L || x > 1e9L)
            return fail();
        m_current.value = std::trunc(x);
    }
}

void TVantrelCalcula::Reduce(int production)
{
    // Keeps infinities and NaN off the stack; they become a math error instead.
    auto setValue = [this](long double v) {
        if (std::isfinite(v))
            m_current.value = v;
        else
            m_mathError = true;
    };
    switch (production) {
    case 1:
    case 2:
    case 4:
    case 5:
    case 7:
    case 100: {
        // The stack gives the operands back in reverse: right one, operator, left one. Changing
        // this order would turn 5-2 into 2-5.
        const long double right = Pop().value;
        Pop();
        const long double left = Pop().value;
        if (production == 1) {
            setValue(left + right);
        } else if (production == 2) {
            setValue(left - right);
        } else if (production == 4) {
            setValue(left * right);
        } else if (production == 5) {
            if (right == 0)
                m_mathError = true;
            else
                setValue(left / right);
        } else if (production == 7) {
            // The power is computed as exp(right * ln(left)), so the base must be above zero: 2^3
            // is exp(3 * 0.693), about 8. A sign binds tighter than the power, so "-2^2" has the
            // base -2 and ends as a math error.
            if (left <= 0) {
                m_mathError = true;
            } else {
                const long double y = right * std::log(left);
                if (y < -MaxExponent || y > MaxExponent)
                    m_mathError = true;
                else
                    setValue(std::exp(y));
            }
        } else {
            // Both sides are rounded to whole numbers first: 7.6 MOD 3 is 8 MOD 3 = 2, and a
            // divisor of 0.4 becomes 0 and is an error. The result takes the sign of the left
            // side.
            const long double l = std::nearbyint(left);
            const long double r = std::nearbyint(right);
            if (r == 0)
                m_mathError = true;
            else
                setValue(std::fmod(l, r));
        }
        break;
    }
    case 3:
    case 6:
    case 8:
    case 10:
    case 12:
    case 15:
        // The value passes through unchanged; the step just lifts it to the next level of the
        // grammar.
        m_current.value = Pop().value;
        break;
    case 9: {
        const long double operand = Pop().value;
        Pop();
        m_current.value = -operand;
        break;
    }
    case 14: {
        Pop();
        m_current.value = Pop().value;
        Pop();
        break;
    }
    case 16: {
        // Popped in the order closing bracket, argument, opening bracket, function. The name is
        // still in the function's entry because Shift stored it there.
        Pop();
        const long double x = Pop().value;
        Pop();
        const TokenRec function = Pop();
        applyFunction(function.funcName, x);
        break;
    }
    default:
        throw platform::Exception(QStringLiteral("Invalid reduction"));
    }
    m_current.state = GotoState(production);
    Push(m_current);
}

// Works through "2+3*4" like this: 3 lands in state 21, the token ahead is Times, so it is shifted
// and 3*4 is reduced to 12 before the sum gives 14. Empty text meets End in state 0 and gives
// error 3.
void TVantrelCalcula::Parse()
{
    m_position = 1;
    m_top = 0;
    m_syntaxError = 0;
    m_mathError = false;
    m_current = TokenRec();
    // The bottom entry, whose state 0 marks the start; GotoState relies on it for a finished
    // expression.
    Push(m_current);
    NextToken();
    bool accepted = false;
    while (!accepted && m_syntaxError == 0) {
        const int state = m_stack[m_top].state;
        const int t = m_tokenType;
        if (isOperandState(state)) {
            if (t == Number)
                Shift(10);
            else if (t == Function)
                Shift(11);
            else if (t == Minus)
                Shift(5);
            else if (t == Open)
                Shift(9);
            else if (t == ErrorMark) {
                m_mathError = true;
                accepted = true;
            } else
                m_syntaxError = 3;
            continue;
        }
        switch (state) {
        case 5:
            if (t == Number)
                Shift(10);
            else if (t == Function)
                Shift(11);
            else if (t == Open)
                Shift(9);
            else
                m_syntaxError = 3;
            break;
        case 1:
            // A complete sum is accepted at the end of the text alone, so a stray closing bracket
            // gives error 4.
            if (t == End)
                accepted = true;
            else if (t == Plus)
                Shift(12);
            else if (t == Minus)
                Shift(13);
            else
                m_syntaxError = 4;
            break;
        case 2:
            if (t == Times)
                Shift(14);
            else if (t == Divide)
                Shift(15);
            else
                Reduce(3);
            break;
        case 3:
            if (t == Remainder)
                Shift(40);
            else
                Reduce(6);
            break;
        case 4:
            // Shifting here makes powers group from the right: 2^3^2 is 2^9, about 512.
            if (t == Power)
                Shift(16);
            else
                Reduce(8);
            break;
        case 6:
            Reduce(10);
            break;
        case 8:
            Reduce(12);
            break;
        case 10:
            Reduce(15);
            break;
        case 11:
            if (t == Open)
                Shift(20);
            else
                m_syntaxError = 5;
            break;
        case 17:
            Reduce(9);
            break;
        case 19:
        case 28:
            // State 19 is inside plain brackets and 28 inside a function's. The closing bracket
            // goes to 27 or 29, which picks the reduction that drops the brackets or the one that
            // calls the function.
            if (t == Plus)
                Shift(12);
            else if (t == Minus)
                Shift(13);
            else if (t == Close)
                Shift(state == 19 ? 27 : 29);
            else
                m_syntaxError = 6;
            break;
        case 21:
        case 22:
            if (t == Times)
                Shift(14);
            else if (t == Divide)
                Shift(15);
            else
                Reduce(state == 21 ? 1 : 2);
            break;
        case 23:
            // Reduced without looking at the next token, as is state 24, so these group from the
            // left: 8/4/2 is 2/2 = 1.
            Reduce(4);
            break;
        case 24:
            Reduce(5);
            break;
        case 25:
            Reduce(7);
            break;
        case 27:
            Reduce(14);
            break;
        case 29:
            Reduce(16);
            break;
        case 80:
            Reduce(100);
            break;
        default:
            throw platform::Exception(QStringLiteral("Bad token state"));
        }
    }
    if (m_syntaxError != 0) {
        // For these codes the refused token has been read already, so the position goes back to
        // its start: in "2*)" from 4 to 3. Codes 1 and 7 keep the position they have.
        if (m_syntaxError >= 3 && m_syntaxError <= 6)
            m_position -= m_tokenLength;
        // The handler runs before m_parseFailed and m_parseValue are set for this run, so it
        // should go by the code it is given.
        if (OnParseError)
            OnParseError(*this, m_syntaxError);
    }
    if (m_mathError || m_syntaxError != 0) {
        m_parseFailed = true;
        m_parseValue = 0;
    } else {
        m_parseFailed = false;
        // End is not pushed, so the top entry on acceptance is the finished sum.
        m_parseValue = m_stack[m_top].value;
    }
}

} // namespace report
