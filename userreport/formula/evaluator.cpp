#include "userreport/formula/evaluator.h"

#include "platform/text/conversion.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/gbk.h"
#include "platform/text/strutils.h"
#include "userreport/formula/formulaerror.h"
#include "userreport/formula/postfix.h"

#include <QHash>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace userreport {

using namespace postfixop;

double RoundTo(double x, int digits)
{
    const double p = std::pow(10.0, digits + 1);
    double scaled = std::fabs(x) * p;
    if (std::isfinite(scaled) && scaled < 1e300) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.15g", scaled);
        scaled = std::strtod(buf, nullptr);
    }
    double t = std::floor(scaled);
    const double last = std::fmod(t, 10.0);
    t = std::floor(t / 10.0) + (last >= 5 ? 1 : 0);
    // t / p * 10, without the rounding error of the extra scaling.
    const double r = digits >= 0 ? t / std::pow(10.0, digits) : t * std::pow(10.0, -digits);
    return x < 0 ? -r : r;
}

namespace {

FormulaValue boolInt(bool b)
{
    return FormulaValue(b ? 1 : 0);
}

bool isZero(const FormulaValue &v)
{
    return variantEquals(v, FormulaValue(0));
}

FormulaValue binary(QChar op, const FormulaValue &a, const FormulaValue &b)
{
    switch (op.unicode()) {
    case '+':
    case Or:
        return variantAdd(a, b);
    case '-':
        return variantSubtract(a, b);
    case '*':
    case And:
        return variantMultiply(a, b);
    case '/':
        if (isZero(b))
            return FormulaValue(0);
        return FormulaValue(a.toDouble() / b.toDouble());
    case Mod: {
        const double y = b.toDouble();
        if (y == 0)
            return FormulaValue(0);
        return FormulaValue(std::fmod(a.toDouble(), y));
    }
    case '=':
        return boolInt(variantCompare(a, b) == 0);
    case '<':
        return boolInt(variantCompare(a, b) < 0);
    case '>':
        return boolInt(variantCompare(a, b) > 0);
    case GreaterEqual:
        return boolInt(variantCompare(a, b) >= 0);
    case LessEqual:
        return boolInt(variantCompare(a, b) <= 0);
    case NotEqual:
        return boolInt(variantCompare(a, b) != 0);
    default:
        return FormulaValue(0);
    }
}

FormulaValue unary(QChar op, const FormulaValue &a)
{
    switch (op.unicode()) {
    case Negate:
        return variantNegate(a);
    case Int:
        return FormulaValue(RoundTo(a.toDouble(), 0));
    case Frac: {
        const double x = a.toDouble();
        return FormulaValue(x - std::trunc(x));
    }
    case Str:
        return FormulaValue(a.toText());
    case Not:
        return boolInt(isZero(a));
    default:
        return a;
    }
}

int textToInt(const FormulaValue &v)
{
    return platform::StrToInt(v.toText());
}

// COPY counts positions in code page 936 bytes, as stored report formulas expect.
QString copyBytes(const QString &text, qint64 start, qint64 count)
{
    const QByteArray bytes = platform::toGbk(text);
    if (start < 1 || start > bytes.size() || count < 0)
        return {};
    return platform::fromGbk(bytes.mid(start - 1, count));
}

class Evaluator
{
public:
    Evaluator(const TKvEvalHandlers &handlers, const QString &postfix)
        : m_h(handlers)
        , m_text(postfix)
    {
        m_slots[1] = FormulaValue(0);
    }

    FormulaValue run()
    {
        const int n = int(m_text.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = m_text[i];
            if (c == QLatin1Char(' ') || c.unicode() == UnaryPlus)
                continue;
            if (isBinaryOperator(c)) {
                if (m_top < 3)
                    throw EFormulaError(m_text);
                m_slots[m_top - 2] = binary(c, m_slots[m_top - 2], m_slots[m_top - 1]);
                --m_top;
            } else if (isPrefixOperator(c)) {
                if (m_top < 2)
                    throw EFormulaError(m_text);
                m_slots[m_top - 1] = unary(c, m_slots[m_top - 1]);
            } else if (c == QLatin1Char('[')) {
                int start = i;
                int end = i;
                const QString name = GetBracketed(m_text, start, end);
                FormulaValue &slot = pushSlot();
                if (m_h.OnGetVariable)
                    m_h.OnGetVariable(name, slot);
                i = end;
            } else if (c == QLatin1Char('\'')) {
                int pos = i;
                QString lit = GetQuotedString(m_text, pos);
                lit = lit.mid(1, lit.endsWith(QLatin1Char('\'')) && lit.size() > 1 ? lit.size() - 2 : lit.size() - 1);
                lit.replace(QLatin1String("''"), QLatin1String("'"));
                pushSlot() = FormulaValue(lit);
                i = pos - 1;
            } else {
                i = word(i);
            }
        }
        return m_slots[1];
    }

private:
    FormulaValue &pushSlot()
    {
        if (m_top > FormulaStackDepth)
            throw EFormulaError(m_text);
        return m_slots[m_top++];
    }

    int word(int i)
    {
        int pos = i;
        const QString name = GetIdentifier(m_text, pos);
        const int n = int(m_text.size());
        const QChar after = pos < n ? m_text[pos] : QChar();
        if (!name.isEmpty() && (name[0].isDigit() || name[0] == QLatin1Char('.') || name[0] == QLatin1Char(','))) {
            pushSlot() = FormulaValue(formulaTextToDouble(name));
            return pos - 1;
        }
        if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
            pushSlot() = FormulaValue(name.size() == 4);
            return pos - 1;
        }
        if (after == QLatin1Char('[')) {
            int start = pos;
            int end = pos;
            const QString index = GetBracketed(m_text, start, end);
            const FormulaValue v
                = Calc(m_h, QStringLiteral("GETARRAY(") + name + QStringLiteral(", ") + index + QLatin1Char(')'));
            pushSlot() = v;
            return end;
        }
        if (after == QLatin1Char('(')) {
            const QString upper = platform::UpperCase(name);
            const FormulaArgs args = SplitArgs(m_text, pos);
            FormulaValue &slot = pushSlot();
            call(upper, args, slot);
            return pos - 1;
        }
        FormulaValue &slot = pushSlot();
        if (m_h.OnGetVariable)
            m_h.OnGetVariable(platform::UpperCase(name), slot);
        return pos > i ? pos - 1 : i;
    }

    void call(const QString &name, const FormulaArgs &args, FormulaValue &slot)
    {
        if (name == QLatin1String("COPY")) {
            const int start = textToInt(Calc(m_h, args[1]));
            const int count = textToInt(Calc(m_h, args[2]));
            slot = FormulaValue(copyBytes(Calc(m_h, args[0]).toText(), start, count));
        } else if (name == QLatin1String("IF")) {
            const FormulaValue cond = Calc(m_h, args[0]);
            const double d = cond.isText() ? formulaTextToDouble(cond.toText()) : cond.toDouble();
            slot = Calc(m_h, std::floor(d) != 0 ? args[1] : args[2]);
        } else if (name == QLatin1String("STRTODATE")) {
            slot = FormulaValue::date(QDateTime(platform::StrToDate(Calc(m_h, args[0]).toText()), QTime(0, 0)));
        } else if (name == QLatin1String("STRTOTIME")) {
            const QTime t = platform::StrToTime(Calc(m_h, args[0]).toText());
            slot = FormulaValue::date(double(t.msecsSinceStartOfDay()) / 86400000.0);
        } else if (m_h.OnGetFunction) {
            m_h.OnGetFunction(name, args, slot);
        }
    }

    const TKvEvalHandlers &m_h;
    const QString &m_text;
    FormulaValue m_slots[FormulaStackDepth + 1];
    int m_top = 1;
};

} // namespace

FormulaValue EvalPostfix(const TKvEvalHandlers &handlers, const QString &postfix)
{
    return Evaluator(handlers, postfix).run();
}

FormulaValue Calc(const TKvEvalHandlers &handlers, const QString &formula)
{
    // Argument texts and group conditions come back every row: their postfix
    // form is kept (the conversion is a pure function of the text).
    thread_local QHash<QString, QString> converted;
    auto it = converted.constFind(formula);
    if (it == converted.constEnd()) {
        if (converted.size() >= 1024)
            converted.clear();
        it = converted.insert(formula, ToPostfix(formula));
    }
    const QString postfix = *it;
    return EvalPostfix(handlers, postfix);
}

} // namespace userreport
