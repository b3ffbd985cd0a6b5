/*
 * Compiles postfix formula text into a list of steps and runs them on a small value stack. The
 * constructor and readWord cut the text into steps, bind can tie names and calls to a
 * FormulaBinder, and evaluate asks the caller's handlers for what is not bound. Each argument of a
 * call is a program of its own, so the call decides which arguments run and in what order. Calc is
 * the entry for ordinary formula text: it converts the text with ToPostfix and keeps the compiled
 * programs per thread.
 */
#include "userreport/formula/evaluator.h"

#include "platform/text/conversion.h"
#include "platform/text/datetimeformat.h"
#include "platform/text/strutils.h"
#include "platform/text/wallclock.h"
#include "userreport/formula/builtinfunctions.h"
#include "userreport/formula/formulaerror.h"
#include "userreport/formula/postfix.h"
#include "userreport/formula/recenttexts.h"

#include <QHash>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>

namespace userreport {

using namespace postfixop;

namespace {

// Powers of ten a double holds exactly, as std::pow gives them.
double powerOfTen(int n)
{
    static constexpr double exact[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14,
        1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
    return n >= 0 && n < int(std::size(exact)) ? exact[n] : std::pow(10.0, n);
}

} // namespace

// Rounds halves away from zero by keeping one digit more than asked and looking at it.
// RoundTo(1.005, 2) scales to 1004.9999999999999, which 15 digits turn into 1005; the last digit 5
// lifts 100 to 101, giving 1.01. Negative digits round left of the point: RoundTo(1250, -2) scales
// to 125 and gives 13 * 100 = 1300.
double RoundTo(double x, int digits)
{
    const double p = powerOfTen(digits + 1);
    double scaled = std::fabs(x) * p;
    if (std::isfinite(scaled) && scaled < 1e300) {
        // To 15 significant digits first; to_chars and from_chars are "%.15g" and strtod.
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, scaled, std::chars_format::general, 15).ptr;
        std::from_chars(buf, end, scaled);
    }
    double t = std::floor(scaled);
    const double last = std::fmod(t, 10.0);
    t = std::floor(t / 10.0) + (last >= 5 ? 1 : 0);
    // t / p * 10, without the rounding error of the extra scaling.
    const double r = digits >= 0 ? t / powerOfTen(digits) : t * powerOfTen(-digits);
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

// Comparisons answer 1 or 0. Or shares the addition of + and And the multiplication of *, so a
// combined condition is a number to test against 0: two true comparisons joined by Or make 2.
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
        // fmod keeps fractions and takes the sign of the left operand: -7 Mod 3 is -1 and 7.5 Mod
        // 2 is 1.5.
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
        // Int rounds to the nearest whole number: 2.5 gives 3 and -2.5 gives -3.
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

// Reads the start and count of COPY. A fraction, a number outside int's range or a text goes to
// StrToInt in its text form.
int textToInt(const FormulaValue &v)
{
    // A whole number in range reads as itself, as its text would, without writing it out.
    if (v.kind() == FormulaValue::Kind::Integer || v.kind() == FormulaValue::Kind::Float) {
        const double d = v.toDouble(); // exact for every integer in int's range
        if (d == std::trunc(d) && d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())
            return int(d);
    }
    return platform::StrToInt(v.toText());
}

// An argument's program; the many calls without a second or third argument share one.
std::shared_ptr<const CompiledFormula> argumentProgram(const QString &text)
{
    if (text.isEmpty()) {
        static const auto none = std::make_shared<const CompiledFormula>(CompiledFormula::fromFormula(QString()));
        return none;
    }
    return std::make_shared<const CompiledFormula>(CompiledFormula::fromFormula(text));
}

// Which calls the evaluator answers itself.
enum OwnFunction : char16_t { ByHandler, OwnCopy, OwnIf, OwnStrToDate, OwnStrToTime };

OwnFunction ownFunction(const QString &upperName)
{
    if (upperName == QLatin1String("COPY"))
        return OwnCopy;
    if (upperName == QLatin1String("IF"))
        return OwnIf;
    if (upperName == QLatin1String("STRTODATE"))
        return OwnStrToDate;
    if (upperName == QLatin1String("STRTOTIME"))
        return OwnStrToTime;
    return ByHandler;
}

} // namespace

// One pass from left to right. Each branch leaves i on the last character it used, because the
// loop's own ++i steps past it.
CompiledFormula::CompiledFormula(const QString &postfix)
    : m_postfix(postfix)
{
    // Reading stops at the first fault; evaluating raises it when it gets there.
    try {
        const int n = int(m_postfix.size());
        for (int i = 0; i < n; ++i) {
            const QChar c = m_postfix[i];
            if (c == QLatin1Char(' ') || c.unicode() == UnaryPlus)
                continue;
            Step step;
            if (isBinaryOperator(c) || isPrefixOperator(c)) {
                step.kind = isBinaryOperator(c) ? Step::Kind::Binary : Step::Kind::Prefix;
                step.code = c.unicode();
            } else if (c == QLatin1Char('[')) {
                int start = i;
                int end = i;
                step.kind = Step::Kind::Variable;
                step.text = GetBracketed(m_postfix, start, end);
                i = end;
            } else if (c == QLatin1Char('\'')) {
                int pos = i;
                QString lit = GetQuotedString(m_postfix, pos);
                // The opening quote goes, and the closing one if present; doubled quotes then
                // become single, so 'it''s' is stored as it's.
                lit = lit.mid(1, lit.endsWith(QLatin1Char('\'')) && lit.size() > 1 ? lit.size() - 2 : lit.size() - 1);
                lit.replace(QLatin1String("''"), QLatin1String("'"));
                step.value = FormulaValue(lit);
                i = pos - 1;
            } else {
                i = readWord(i);
                continue;
            }
            m_steps.push_back(std::move(step));
        }
    } catch (...) {
        Step fail;
        fail.kind = Step::Kind::Fail;
        fail.failure = std::current_exception();
        m_steps.push_back(std::move(fail));
    }
}

// Serves argument texts, which are compiled before it is known whether they will run. A text that
// ToPostfix rejects becomes a program with a single Fail step, so a faulty branch of IF raises
// only when that branch is chosen.
CompiledFormula CompiledFormula::fromFormula(const QString &formula)
{
    try {
        return CompiledFormula(ToPostfix(formula));
    } catch (...) {
        CompiledFormula unread;
        Step fail;
        fail.kind = Step::Kind::Fail;
        fail.failure = std::current_exception();
        unread.m_postfix = formula;
        unread.m_steps.push_back(std::move(fail));
        return unread;
    }
}

int CompiledFormula::readWord(int i)
{
    int pos = i;
    const QString name = GetIdentifier(m_postfix, pos);
    const int n = int(m_postfix.size());
    const QChar after = pos < n ? m_postfix[pos] : QChar();
    Step step;
    int next = pos - 1;
    if (!name.isEmpty() && (name[0].isDigit() || name[0] == QLatin1Char('.') || name[0] == QLatin1Char(','))) {
        step.value = FormulaValue(formulaTextToDouble(name));
    } else if (name.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        step.value = FormulaValue(name.size() == 4);
    } else if (after == QLatin1Char('[')) {
        int start = pos;
        int end = pos;
        const QString index = GetBracketed(m_postfix, start, end);
        step.kind = Step::Kind::Index;
        // An indexed name is rewritten as the text of a GETARRAY call, which evaluate passes to
        // Calc; bind leaves such steps to the handlers.
        step.text = QStringLiteral("GETARRAY(") + name + QStringLiteral(", ") + index + QLatin1Char(')');
        next = end;
    } else if (after == QLatin1Char('(')) {
        step.kind = Step::Kind::Call;
        step.text = platform::UpperCase(name);
        step.args = SplitArgs(m_postfix, pos);
        // Arguments are still ordinary formula text inside the postfix, so each is converted and
        // compiled separately; the raw texts stay in args for the handlers.
        for (size_t k = 0; k < step.args.size(); ++k)
            step.programs[k] = argumentProgram(step.args[k]);
        step.code = ownFunction(step.text);
        next = pos - 1;
    } else {
        step.kind = Step::Kind::Variable;
        step.text = platform::UpperCase(name);
        // An empty name means nothing was read. Returning i still moves the loop on, where pos - 1
        // would bring it back to the same character forever.
        next = pos > i ? pos - 1 : i;
    }
    m_steps.push_back(std::move(step));
    return next;
}

// Slots count from 1 and top is the next free one. For 2 3 4 * + the three pushes bring top to 4,
// * puts 12 in slot 2, and + puts 14 in slot 1, which is the result. A program without steps gives
// the preset 0; too few operands or too many pending values raise EFormulaError.
FormulaValue CompiledFormula::evaluate(const TKvEvalHandlers &handlers) const
{
    // A lone name or constant (most arguments, conditions and cells) needs no stack: the same
    // first slot, preset to 0, that the general loop below would hand out.
    if (m_steps.size() == 1 && m_steps.front().kind == Step::Kind::Variable) {
        FormulaValue value(0);
        readVariable(m_steps.front(), handlers, value);
        return value;
    }
    if (m_steps.size() == 1 && m_steps.front().kind == Step::Kind::Constant)
        return m_steps.front().value;
    // Slots are fresh for every evaluation: a handler sees what this evaluation left there.
    FormulaValue stack[FormulaStackDepth + 1];
    stack[1] = FormulaValue(0);
    int top = 1;
    const auto push = [&]() -> FormulaValue & {
        if (top > FormulaStackDepth)
            throw EFormulaError(m_postfix);
        return stack[top++];
    };
    for (const Step &step : m_steps) {
        switch (step.kind) {
        case Step::Kind::Binary:
            if (top < 3)
                throw EFormulaError(m_postfix);
            stack[top - 2] = binary(QChar(step.code), stack[top - 2], stack[top - 1]);
            --top;
            break;
        case Step::Kind::Prefix:
            if (top < 2)
                throw EFormulaError(m_postfix);
            stack[top - 1] = unary(QChar(step.code), stack[top - 1]);
            break;
        case Step::Kind::Variable:
            readVariable(step, handlers, push());
            break;
        case Step::Kind::Constant:
            push() = step.value;
            break;
        case Step::Kind::Index: {
            const FormulaValue v = Calc(handlers, step.text);
            push() = v;
            break;
        }
        case Step::Kind::Call:
            call(step, handlers, push());
            break;
        case Step::Kind::Fail:
            std::rethrow_exception(step.failure);
        }
    }
    return stack[1];
}

// A bound name wins over the handler. With neither, or with a handler that ignores the name, the
// slot keeps what it held, which is 0 for a lone name.
void CompiledFormula::readVariable(const Step &step, const TKvEvalHandlers &handlers, FormulaValue &slot) const
{
    if (step.boundName)
        step.boundName->read(slot);
    else if (handlers.OnGetVariable)
        handlers.OnGetVariable(step.text, slot);
}

// The functions ownFunction recognises are answered here and do not reach a bound call or
// OnGetFunction, so a name added there needs its case here. COPY evaluates start and count before
// its text.
void CompiledFormula::call(const Step &step, const TKvEvalHandlers &handlers, FormulaValue &slot) const
{
    const FormulaPrograms &p = step.programs;
    switch (step.code) {
    case OwnCopy: {
        const int start = textToInt(p[1]->evaluate(handlers));
        const int count = textToInt(p[2]->evaluate(handlers));
        // COPY is SUBSTRING: GBK byte positions, whole characters.
        slot = FormulaValue(gbkSubstring(p[0]->evaluate(handlers).toText(), start, count));
        break;
    }
    case OwnIf: {
        const FormulaValue cond = p[0]->evaluate(handlers);
        const double d = cond.isText() ? formulaTextToDouble(cond.toText()) : cond.toDouble();
        // The floor decides: 0.5 counts as false and -0.5 as true. Only the chosen branch is
        // evaluated, so a fault in the other is not raised.
        slot = (std::floor(d) != 0 ? p[1] : p[2])->evaluate(handlers);
        break;
    }
    case OwnStrToDate:
        slot = FormulaValue::date(platform::wallClockToDays(platform::StrToDate(p[0]->evaluate(handlers).toText())));
        break;
    case OwnStrToTime: {
        const QTime t = platform::StrToTime(p[0]->evaluate(handlers).toText());
        // A time is a fraction of a day: 06:00 is 21600000 ms and gives 0.25.
        slot = FormulaValue::date(double(t.msecsSinceStartOfDay()) / 86400000.0);
        break;
    }
    default:
        if (step.boundCall)
            step.boundCall->run(step.args, p, slot);
        else if (handlers.OnGetFunction)
            handlers.OnGetFunction(step.text, step.args, slot);
    }
}

// Arguments are bound before the call itself, because bindCall is handed the programs and must get
// the bound copies. Where the binder returns nothing for a name or call, evaluation falls back to
// the handlers.
void CompiledFormula::bind(FormulaBinder &binder)
{
    for (Step &step : m_steps) {
        if (step.kind == Step::Kind::Variable) {
            step.boundName = binder.bindName(step.text);
        } else if (step.kind == Step::Kind::Call) {
            // Argument programs may be shared with unbound formulas: this call binds its own.
            for (std::shared_ptr<const CompiledFormula> &program : step.programs) {
                if (program->m_steps.empty())
                    continue;
                auto own = std::make_shared<CompiledFormula>(*program);
                own->bind(binder);
                program = std::move(own);
            }
            if (step.code == ByHandler)
                step.boundCall = binder.bindCall(step.text, step.programs);
        }
    }
}

// Null for a program of more than one step, even 1 + 2, since nothing is folded. The pointer leads
// into this program's steps and must not outlive them.
const FormulaValue *CompiledFormula::constant() const
{
    return m_steps.size() == 1 && m_steps.front().kind == Step::Kind::Constant ? &m_steps.front().value : nullptr;
}

FormulaValue EvalPostfix(const TKvEvalHandlers &handlers, const QString &postfix)
{
    return CompiledFormula(postfix).evaluate(handlers);
}

FormulaValue Calc(const TKvEvalHandlers &handlers, const QString &formula)
{
    // Argument texts and group conditions come back every row: their compiled
    // form is kept (reading a formula depends on its text alone), and first
    // looked for by the text object itself.
    thread_local QHash<QString, std::shared_ptr<const CompiledFormula>> compiled;
    // Holds bare pointers to programs the table above owns, so the two must be cleared together.
    thread_local RecentTexts<const CompiledFormula *> recent;
    // Programs are freed only while none runs on this thread, so a running one
    // is held without counting references (a nested call may fill the table).
    thread_local int running = 0;
    const CompiledFormula *program = nullptr;
    if (const CompiledFormula *const *seen = recent.find(formula)) {
        program = *seen;
    } else {
        auto it = compiled.constFind(formula);
        if (it == compiled.constEnd()) {
            // The limit is soft: a nested call past 1024 entries still adds its program and leaves
            // the emptying to a later outermost call that misses the table.
            if (compiled.size() >= 1024 && running == 0) {
                recent.clear();
                compiled.clear();
            }
            // The key owns its characters: a text over raw data another owner may
            // change would change the key inside the table.
            const QString key = formula.data_ptr().isMutable() ? formula : QString(formula.constData(), formula.size());
            // ToPostfix raises before anything is inserted, so a formula it rejects is not kept.
            // Growing the table moves the shared pointers but not the programs they own.
            it = compiled.insert(key, std::make_shared<const CompiledFormula>(ToPostfix(formula)));
        }
        program = it->get();
        recent.remember(formula, program);
    }
    ++running;
    // Counts down on every way out, a raised fault included; a count left too high would keep the
    // table from being emptied again.
    struct Leave
    {
        int &running;
        ~Leave() { --running; }
    } leave { running };
    return program->evaluate(handlers);
}

} // namespace userreport
