/*
 * Turns infix formula text into postfix in one pass from left to right, with a stack for operators
 * still waiting for their right operand. Operands go straight to the output; a binary operator
 * first moves out the stacked ones that bind at least as tightly, and the end of the text empties
 * the stack. So 1+2*3 becomes "1 2 3 *+". Whether an operand came just before decides if a plus or
 * minus is a sign. The scanner's routines find where each operand ends.
 */
#include "userreport/formula/postfix.h"

#include "platform/text/strutils.h"
#include "userreport/formula/scanner.h"

namespace userreport {

using namespace postfixop;

int OperatorPriority(QChar op)
{
    switch (op.unicode()) {
    // Above the classes of all binary operators, so the popping in pushOperator stops at an open
    // parenthesis.
    case '(':
        return 5;
    case ')':
        return 4;
    case '=':
    case '<':
    case '>':
    case GreaterEqual:
    case LessEqual:
    case NotEqual:
        return 3;
    case '+':
    case '-':
    case Negate:
    case UnaryPlus:
        return 2;
    case '*':
    case '/':
    case Or:
    case And:
    case Not:
    case Mod:
        return 1;
    default:
        return 0;
    }
}

bool isPrefixOperator(QChar op)
{
    switch (op.unicode()) {
    case Int:
    case Frac:
    case Negate:
    case UnaryPlus:
    case Str:
    case Not:
        return true;
    default:
        return false;
    }
}

bool isBinaryOperator(QChar op)
{
    const int cls = OperatorPriority(op);
    // The range drops INT, FRAC and STR (class 0) and the parentheses (4 and 5); the signs and NOT
    // share their classes with binary operators, so they need the second test.
    return cls >= 1 && cls <= 3 && !isPrefixOperator(op);
}

namespace {

QChar keywordOperator(const QString &word)
{
    const QString w = platform::UpperCase(word);
    if (w == QLatin1String("INT"))
        return QChar(Int);
    if (w == QLatin1String("FRAC"))
        return QChar(Frac);
    if (w == QLatin1String("OR"))
        return QChar(Or);
    if (w == QLatin1String("AND"))
        return QChar(And);
    if (w == QLatin1String("NOT"))
        return QChar(Not);
    if (w == QLatin1String("STR"))
        return QChar(Str);
    if (w == QLatin1String("MOD"))
        return QChar(Mod);
    return QChar();
}

class Converter
{
public:
    explicit Converter(const QString &formula)
        : m_text(formula)
    {
    }
    // m_text is a reference, so a temporary text would be gone before run() reads it.
    explicit Converter(QString &&) = delete;

    QString run()
    {
        const int n = int(m_text.size());
        int i = 0;
        while (i < n) {
            const QChar c = m_text[i];
            if (isFormulaBlank(c) || c == QLatin1Char(';')) {
                ++i;
            } else if (c == QLatin1Char('(')) {
                m_stack.prepend(c);
                m_operandBefore = false;
                ++i;
            } else if (c == QLatin1Char(')')) {
                closeParenthesis();
                ++i;
            } else if (QStringView(u"+-*/<=>").contains(c)) {
                QChar op = c;
                if (i + 1 < n) {
                    const QChar next = m_text[i + 1];
                    if (c == QLatin1Char('<') && next == QLatin1Char('>'))
                        op = QChar(NotEqual);
                    else if (c == QLatin1Char('>') && next == QLatin1Char('='))
                        op = QChar(GreaterEqual);
                    else if (c == QLatin1Char('<') && next == QLatin1Char('='))
                        op = QChar(LessEqual);
                    // A changed op means two characters were read as one operator, so the second
                    // is skipped here.
                    if (op != c)
                        ++i;
                }
                // With no operand before it, the character is a sign: in a=-1 the "=" has just
                // cleared the flag.
                if (!m_operandBefore && c == QLatin1Char('-'))
                    op = QChar(Negate);
                else if (!m_operandBefore && c == QLatin1Char('+'))
                    op = QChar(UnaryPlus);
                pushOperator(op);
                ++i;
            } else {
                i = operand(i);
            }
        }
        // The stack is stored top first, so appending it whole gives the order of popping.
        m_out += m_stack;
        return m_out;
    }

private:
    // Leaves m_operandBefore as it was: after (a) it is still true, so the minus in (a)-b
    // subtracts.
    void closeParenthesis()
    {
        const int open = int(m_stack.indexOf(QLatin1Char('(')));
        if (open < 0)
            return;
        m_out += m_stack.left(open);
        m_stack.remove(0, open + 1);
    }

    void pushOperator(QChar op)
    {
        m_operandBefore = false;
        // A prefix operator has nothing on its left yet: whatever is stacked
        // still waits for its right operand, so nothing is popped.
        if (!isPrefixOperator(op)) {
            const int cls = OperatorPriority(op);
            if (!m_stack.isEmpty() && cls >= OperatorPriority(m_stack[0])) {
                // Equal classes are popped too, which makes operators group from the left: a-b-c
                // gives "a b -c -", that is (a-b)-c.
                while (!m_stack.isEmpty() && OperatorPriority(m_stack[0]) <= cls) {
                    m_out += m_stack[0];
                    m_stack.remove(0, 1);
                }
            }
        }
        m_stack.prepend(op);
    }

    int operand(int i)
    {
        const int n = int(m_text.size());
        const int first = i;
        QString text;
        if (m_text[i] == QLatin1Char('%') && i + 1 < n) {
            text = QString::number(m_text[i + 1].unicode() + 37);
            ++i;
        }
        if (m_text[i] == QLatin1Char('\'')) {
            text += GetQuotedString(m_text, i);
        } else if (m_text[i] == QLatin1Char('[')) {
            int start = i;
            int end = i;
            text += QLatin1Char('[') + GetBracketed(m_text, start, end) + QLatin1Char(']');
            // GetBracketed stops on the "]", or at the end of the text when there is none; i may
            // then be one past the end, so later reads test i < n first.
            i = end + 1;
        } else {
            text += GetIdentifier(m_text, i);
            if (i < n && m_text[i] == QLatin1Char('[')) {
                int start = i;
                int end = i;
                text += QLatin1Char('[') + GetBracketed(m_text, start, end) + QLatin1Char(']');
                i = end + 1;
            }
        }
        const QChar after = i < n ? m_text[i] : QChar();
        // Numbers are settled before keywords and calls, so a "(" after a number never starts an
        // argument list.
        if (!text.isEmpty() && (text[0].isDigit() || text[0] == QLatin1Char('.') || text[0] == QLatin1Char(','))) {
            m_out += text + QLatin1Char(' ');
            m_operandBefore = true;
            return i;
        }
        // Quotes and brackets are still part of the text, so 'AND' and [AND] stay operands. This
        // comes before the call test, so INT(x) is the operator INT on a parenthesis.
        const QChar keyword = keywordOperator(text);
        if (!keyword.isNull()) {
            pushOperator(keyword);
            return i;
        }
        m_operandBefore = true;
        if (after == QLatin1Char('(')) {
            // Called only to move i past the closing ")" and to raise on a bad list; the arguments
            // stay unconverted inside the copied source text.
            SplitArgs(m_text, i);
            m_out += m_text.mid(first, i - first);
            return i;
        }
        m_out += text + QLatin1Char(' ');
        // A lone character that reads as no word at all is passed over.
        return i > first ? i : i + 1;
    }

    const QString &m_text;
    QString m_out;
    QString m_stack; // top first
    bool m_operandBefore = false;
};

} // namespace

QString ToPostfix(const QString &formula)
{
    return Converter(formula).run();
}

} // namespace userreport
