// The evaluator of kinded trees: the table of kinds worked out over plain
// values, with no SQL of either engine in between.
#include "tests/userreport/fuzz/kindedexpr.h"

#include <QRegularExpression>

#include <algorithm>

namespace kinded {

namespace {

// Works out what an expression tree yields for each row, in plain C++. evaluate settles the tree's
// kind, has check refuse fixed texts that cannot be read where they stand, and then runs eval row
// by row. Kinds come from the tree and not from the rows, so eval converts operands to a kind
// already decided. A Refusal or OutOfRange thrown at any depth ends the whole unit and becomes a
// field of the Outcome. Numbers are integers scaled to sixteen decimal places, which the free
// functions below the class read, print, multiply and round.
struct Refusal
{
    QString why;
};
// A figure past the evaluator's range: nothing to say of the unit.
struct OutOfRange
{
};

const QDateTime FirstDay(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC);

// NULL and truth values rank lowest, so a NULL beside a text, number or date leaves the other
// operand to decide the kind.
int rank(Kind k)
{
    switch (k) {
    case Kind::Text:
        return 1;
    case Kind::Number:
        return 2;
    case Kind::Date:
        return 3;
    default:
        return 0;
    }
}

Kind higher(Kind a, Kind b)
{
    return rank(a) >= rank(b) ? a : b;
}

const Column &columnNamed(const QString &name)
{
    for (const Column &c : Columns)
        if (name == QString::fromUtf8(c.name))
            return c;
    throw Refusal { QStringLiteral("no column ") + name };
}

int parameterIndex(const QString &name)
{
    for (std::size_t i = 0; i < Parameters.size(); ++i)
        if (name == QString::fromUtf8(Parameters[i].name))
            return int(i);
    throw Refusal { QStringLiteral("no parameter ") + name };
}

Kind parameterKind(const char *type)
{
    const QString t = QString::fromUtf8(type);
    // A type name that is neither text nor date counts as a number, so a further type needs its
    // own case here.
    return t == u"字符" ? Kind::Text : t == u"日期" ? Kind::Date : Kind::Number;
}

class Evaluator
{
public:
    explicit Evaluator(const Unit &unit)
        : m_unit(unit)
    {
    }
    // Held by reference: the unit must outlive the evaluator.
    explicit Evaluator(Unit &&) = delete;

    Kind kind(const Node &n) const
    {
        using Op = Node::Op;
        switch (n.op) {
        case Op::Column:
            return columnNamed(n.word).kind;
        case Op::Number:
            return Kind::Number;
        case Op::Text:
            return Kind::Text;
        case Op::Null:
            return Kind::Null;
        case Op::Param:
            return parameterKind(Parameters[std::size_t(parameterIndex(n.word))].type);
        case Op::Arith: {
            const Kind a = kind(n.args[0]), b = kind(n.args[1]);
            // One date makes the result a date, and two texts stay a text because arith joins
            // them. Every other pair is a number, two NULLs included.
            if (a == Kind::Date || b == Kind::Date)
                return Kind::Date;
            if (a == Kind::Text && b == Kind::Text)
                return Kind::Text;
            return Kind::Number;
        }
        case Op::Join:
        case Op::Upper:
            return Kind::Text;
        case Op::IsNull: {
            // The first argument's kind, unless a literal default cannot be read
            // as it ('-' beside a number): then both are texts.
            const Kind first = kind(n.args[0]);
            const Kind k = first == Kind::Null ? kind(n.args[1]) : first;
            // ISNULL(Qty, '-') is a text since '-' is no number, while ISNULL(Qty, '') stays a
            // number because a blank passes readsAs and valueAs then gives 0.
            if (n.args[1].op == Op::Text && !readsAs(n.args[1].word, k))
                return Kind::Text;
            return k;
        }
        case Op::Coalesce:
            return branchKind(n.args);
        case Op::Case:
            // The first argument is the condition; the kind comes from the results after it.
            return branchKind({ n.args.begin() + 1, n.args.end() });
        case Op::Abs:
        case Op::Round:
        case Op::DateDiff:
            return Kind::Number;
        case Op::DateAdd:
            return Kind::Date;
        default:
            return Kind::Bool;
        }
    }

    // Every literal and parameter value is read where it stands before any row is.
    void check(const Node &n) const
    {
        using Op = Node::Op;
        for (const Node &a : n.args)
            check(a);
        switch (n.op) {
        case Op::Param: {
            const int i = parameterIndex(n.word);
            const QString v = m_unit.parameterValues[std::size_t(i)];
            const Kind k = parameterKind(Parameters[std::size_t(i)].type);
            // A number is trimmed first because readDecimal takes no spaces, while readDateText
            // allows them itself. A blank value of a number or date parameter is refused here,
            // unlike a blank text parameter, which may stand for 0 or the first day.
            if ((k == Kind::Number && !readDecimal(v.trimmed())) || (k == Kind::Date && !readDateText(v)))
                throw Refusal { QStringLiteral("参数\"%1\"的值\"%2\"无效").arg(n.word, v) };
            break;
        }
        case Op::IsNull:
            // An unreadable literal default has already turned the kind into text, so what can be
            // refused here is the value of a text parameter, such as 'abc' beside a number column.
            readsAs(n.args[1], kind(n));
            break;
        case Op::Coalesce:
            for (const Node &a : n.args)
                readsAs(a, kind(n));
            break;
        case Op::Case:
            for (std::size_t i = 1; i < n.args.size(); ++i)
                readsAs(n.args[i], kind(n));
            break;
        case Op::Compare:
        case Op::In:
        case Op::Between: {
            // Comparisons have no fallback to text as branches do: Qty = 'abc' takes the number
            // kind and refuses the unit.
            const Kind k = operandsKind(n);
            for (const Node &a : n.args)
                readsAs(a, k);
            break;
        }
        case Op::DateAdd:
            readsAs(n.args[1], Kind::Date);
            break;
        case Op::DateDiff:
            readsAs(n.args[0], Kind::Date);
            readsAs(n.args[1], Kind::Date);
            break;
        default:
            break;
        }
    }

    // Needs check to have passed on the same tree: parameter values are read again here and
    // dereferenced without a test. Row values must stand in the order of Columns, as a column is
    // found by its index there.
    Value eval(const Node &n, const Row &row) const
    {
        using Op = Node::Op;
        switch (n.op) {
        case Op::Column: {
            for (std::size_t i = 0; i < Columns.size(); ++i)
                if (n.word == QString::fromUtf8(Columns[i].name))
                    return row[i];
            return Value::null();
        }
        case Op::Number:
            return Value::ofNumber(*readDecimal(n.word));
        case Op::Text:
            return Value::ofText(n.word);
        case Op::Null:
            return Value::null();
        case Op::Param: {
            const int i = parameterIndex(n.word);
            const QString v = m_unit.parameterValues[std::size_t(i)];
            switch (parameterKind(Parameters[std::size_t(i)].type)) {
            case Kind::Number:
                return Value::ofNumber(*readDecimal(v.trimmed()));
            case Kind::Date:
                return Value::ofDate(*readDateText(v));
            default:
                return Value::ofText(v);
            }
        }
        case Op::Arith:
            return arith(n, eval(n.args[0], row), eval(n.args[1], row));
        case Op::Join: {
            const Value a = eval(n.args[0], row), b = eval(n.args[1], row);
            if (a.isNull() || b.isNull())
                return Value::null();
            return Value::ofText(as(a, Kind::Text).text + as(b, Kind::Text).text);
        }
        case Op::IsNull: {
            const Value a = eval(n.args[0], row);
            return a.isNull() ? valueAs(n.args[1], row, kind(n)) : as(a, kind(n));
        }
        case Op::Coalesce:
            // The first branch that is not NULL wins. Its value is then worked out again through
            // valueAs, which needs the node and not just the value to see that a blank literal
            // means 0.
            for (const Node &a : n.args)
                if (const Value v = eval(a, row); !v.isNull())
                    return valueAs(a, row, kind(n));
            return Value::null();
        case Op::Case: {
            const Value c = eval(n.args[0], row);
            // An unknown condition takes the else branch, as a false one does. The branch not
            // taken is not evaluated for that row, so an overflow in it does no harm there.
            return valueAs(n.args[c.truth && !c.unknown ? 1 : 2], row, kind(n));
        }
        case Op::Abs: {
            const Value v = eval(n.args[0], row);
            return v.isNull() ? v : Value::ofNumber(v.number < 0 ? -v.number : v.number);
        }
        case Op::Round: {
            const Value v = eval(n.args[0], row);
            if (v.isNull())
                return v;
            Decimal step = DecimalUnit;
            for (int places = n.args[1].word.toInt(); places > 0; --places)
                step /= 10;
            // Adding half a step away from zero before a division that truncates rounds halves
            // outwards. With two places, -1.235 becomes -1.240, gives -124 steps of 0.01 and ends
            // as -1.24.
            const Decimal half = step / 2;
            const Decimal whole = (v.number < 0 ? v.number - half : v.number + half) / step;
            return Value::ofNumber(whole * step);
        }
        case Op::Upper: {
            const Value v = eval(n.args[0], row);
            return v.isNull() ? v : Value::ofText(v.text.toUpper());
        }
        case Op::DateAdd: {
            const Value count = eval(n.args[0], row);
            const Value d = as(eval(n.args[1], row), Kind::Date);
            if (count.isNull() || d.isNull())
                return Value::null();
            // The count loses its fraction towards zero, so -1.5 moves the date back one day. The
            // time of day is kept.
            return Value::ofDate(d.date.addDays(qint64(count.number / DecimalUnit)));
        }
        case Op::DateDiff: {
            const Value a = as(eval(n.args[0], row), Kind::Date);
            const Value b = as(eval(n.args[1], row), Kind::Date);
            if (a.isNull() || b.isNull())
                return Value::null();
            // Counts calendar days from the first date to the second and ignores the times: 23:59
            // on one day to 00:00 on the next is 1.
            return Value::ofNumber(Decimal(a.date.date().daysTo(b.date.date())) * DecimalUnit);
        }
        case Op::Compare: {
            const Kind k = operandsKind(n);
            return compare(valueAs(n.args[0], row, k), n.word, valueAs(n.args[1], row, k));
        }
        case Op::In: {
            // One kind serves the whole list, so a single number among the items has every text in
            // it read as a number.
            const Kind k = operandsKind(n);
            const Value x = valueAs(n.args[0], row, k);
            Value found = Value::ofTruth(false);
            // A NULL item turns a miss into unknown, not false. For 2 NOT IN (1, NULL), found goes
            // from false to unknown, and its negation is unknown too.
            for (std::size_t i = 1; i < n.args.size(); ++i)
                found = either(found, compare(x, QStringLiteral("="), valueAs(n.args[i], row, k)));
            return n.negated ? negation(found) : found;
        }
        case Op::Between: {
            const Kind k = operandsKind(n);
            const Value x = valueAs(n.args[0], row, k);
            // Both ends are included. One failed bound settles the matter even if the other is
            // NULL: 5 BETWEEN NULL AND 3 is false, so its NOT form is true.
            const Value held = both(compare(x, QStringLiteral(">="), valueAs(n.args[1], row, k)),
                compare(x, QStringLiteral("<="), valueAs(n.args[2], row, k)));
            return n.negated ? negation(held) : held;
        }
        case Op::IsNullTest: {
            const bool isNull = eval(n.args[0], row).isNull();
            return Value::ofTruth(n.negated ? !isNull : isNull);
        }
        case Op::Not:
            return negation(eval(n.args[0], row));
        case Op::And:
            // Both sides are evaluated before they are combined, so an overflow on the right ends
            // the unit even when the left is false.
            return both(eval(n.args[0], row), eval(n.args[1], row));
        case Op::Or:
            return either(eval(n.args[0], row), eval(n.args[1], row));
        }
        return Value::null();
    }

private:
    // COALESCE's and CASE's: the highest kind of the branches, or a text when
    // a literal branch (or a text parameter's value) cannot be read as it.
    Kind branchKind(const std::vector<Node> &branches) const
    {
        Kind k = Kind::Null;
        // A text column or text parameter among the branches makes the whole a text at once,
        // whatever it holds, so COALESCE(Qty, Code) is a text.
        for (const Node &b : branches) {
            // A text that is no literal cannot be known to convert.
            if (kind(b) == Kind::Text && b.op != Node::Op::Text)
                return Kind::Text;
            k = higher(k, kind(b));
        }
        // Literals are tested after the loop above because the highest kind must be final first.
        // In COALESCE('5', Day) the '5' has to be tried as a date, which fails and gives a text.
        for (const Node &b : branches)
            if (b.op == Node::Op::Text && !readsAs(b.word, k))
                return Kind::Text;
        return k;
    }

    Kind operandsKind(const Node &n) const
    {
        Kind k = Kind::Null;
        for (const Node &a : n.args)
            k = higher(k, kind(a));
        return k;
    }

    // The text a literal or a text parameter stands for, known before any row.
    std::optional<QString> fixedText(const Node &n) const
    {
        if (n.op == Node::Op::Text)
            return n.word;
        if (n.op == Node::Op::Param && kind(n) == Kind::Text)
            return m_unit.parameterValues[std::size_t(parameterIndex(n.word))];
        return std::nullopt;
    }

    static bool readsAs(const QString &text, Kind k)
    {
        switch (k) {
        case Kind::Number:
            // A blank passes as a number or a date because valueAs and as give it a value later.
            // Callers that need a real figure must not take true to mean that readDecimal
            // succeeds.
            return text.trimmed().isEmpty() || readDecimal(text).has_value();
        case Kind::Date:
            return text.trimmed().isEmpty() || readDateText(text).has_value();
        default:
            return true;
        }
    }

    void readsAs(const Node &n, Kind k) const
    {
        // Nodes whose text is not fixed pass unchecked; a column value that cannot be read becomes
        // NULL in its own row instead of refusing the unit.
        if (const auto t = fixedText(n); t && !readsAs(*t, k))
            throw Refusal { QStringLiteral("“%1”不能读作%2").arg(*t, k == Kind::Date ? u"日期" : u"数") };
    }

    // A node's value read as kind `k`: a blank literal or text parameter
    // value is 0 beside a number, as a blank is the first day beside a date.
    Value valueAs(const Node &n, const Row &row, Kind k) const
    {
        // This holds for fixed texts alone. Qty = '' compares with 0 and is true for a Qty of 0,
        // but a blank in a column goes through as, reads as no number and becomes NULL.
        if (const auto t = fixedText(n); t && k == Kind::Number && t->trimmed().isEmpty())
            return Value::ofNumber(0);
        return as(eval(n, row), k);
    }

    // A value read as kind `k`; what reads as nothing of it is NULL.
    static Value as(const Value &v, Kind k)
    {
        if (v.isNull() || v.kind == k || k == Kind::Null || k == Kind::Bool)
            return v;
        if (k == Kind::Text)
            return Value::ofText(v.kind == Kind::Number ? decimalText(v.number) : dateText(v.date));
        if (k == Kind::Number && v.kind == Kind::Text) {
            const auto d = readDecimal(v.text);
            return d ? Value::ofNumber(*d) : Value::null();
        }
        if (k == Kind::Date && v.kind == Kind::Text) {
            // Unlike a blank beside a number, this covers column values as well as fixed texts.
            if (v.text.trimmed().isEmpty())
                return Value::ofDate(FirstDay);
            const auto d = readDateText(v.text);
            return d ? Value::ofDate(*d) : Value::null();
        }
        // Numbers and dates do not convert into each other, so comparing a number column with a
        // date column gives unknown.
        return Value::null();
    }

    static Value arith(const Node &n, const Value &a, const Value &b)
    {
        if (a.isNull() || b.isNull())
            return Value::null();
        const QChar op = n.word.front();
        if (a.kind == Kind::Date || b.kind == Kind::Date) {
            const Value &d = a.kind == Kind::Date ? a : b;
            // The operand that is not the date counts as whole days, cut towards zero: a date plus
            // 1.5 moves by one day.
            const qint64 days = qint64((a.kind == Kind::Date ? b : a).number / DecimalUnit);
            return Value::ofDate(d.date.addDays(op == u'-' ? -days : days));
        }
        // Two texts are joined whichever operator stands between them: '12' + '3' is '123', not
        // 15.
        if (a.kind == Kind::Text && b.kind == Kind::Text)
            return Value::ofText(a.text + b.text);
        // A text beside a number is read as a number, and one that cannot be read, such as 'A505',
        // makes the result NULL.
        const Value x = as(a, Kind::Number), y = as(b, Kind::Number);
        if (x.isNull() || y.isNull())
            return Value::null();
        if (op == u'+')
            return Value::ofNumber(x.number + y.number);
        if (op == u'-')
            return Value::ofNumber(x.number - y.number);
        // Any operator other than plus and minus reaches this point and multiplies. An overflow is
        // thrown and not returned as NULL, since NULL would pass for a real answer.
        const auto p = product(x.number, y.number);
        if (!p)
            throw OutOfRange {};
        return Value::ofNumber(*p);
    }

    static Value compare(const Value &a, const QString &op, const Value &b)
    {
        if (a.isNull() || b.isNull())
            return Value::ofUnknown();
        int order = 0;
        // Only the kind of a is looked at, so callers must bring both sides to one kind first, as
        // the valueAs calls in eval do.
        switch (a.kind) {
        case Kind::Number:
            order = a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
            break;
        case Kind::Date:
            order = a.date < b.date ? -1 : a.date > b.date ? 1 : 0;
            break;
        default: {
            // By code point.
            const auto x = a.text.toUcs4(), y = b.text.toUcs4();
            // Comparing UTF-16 units would put characters beyond U+FFFF before those from U+E000
            // on, so the texts are widened first. Case and trailing spaces count: 'ABC' and 'abc'
            // differ.
            order = std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end()) ? -1 : x == y ? 0 : 1;
        }
        }
        if (op == u"=")
            return Value::ofTruth(order == 0);
        if (op == u"<>")
            return Value::ofTruth(order != 0);
        if (op == u"<")
            return Value::ofTruth(order < 0);
        if (op == u">")
            return Value::ofTruth(order > 0);
        if (op == u"<=")
            return Value::ofTruth(order <= 0);
        // Any operator not matched above is taken as >=.
        return Value::ofTruth(order >= 0);
    }

    static Value negation(const Value &v)
    {
        return v.unknown || v.isNull() ? Value::ofUnknown() : Value::ofTruth(!v.truth);
    }
    // An unknown or NULL value is neither false nor true here, so one test cannot stand for the
    // negation of the other.
    static bool isFalse(const Value &v) { return !v.isNull() && !v.unknown && !v.truth; }
    static bool isTrue(const Value &v) { return !v.isNull() && !v.unknown && v.truth; }
    static Value both(const Value &a, const Value &b)
    {
        // False decides before unknown is considered; either does the same with true.
        if (isFalse(a) || isFalse(b))
            return Value::ofTruth(false);
        return isTrue(a) && isTrue(b) ? Value::ofTruth(true) : Value::ofUnknown();
    }
    static Value either(const Value &a, const Value &b)
    {
        if (isTrue(a) || isTrue(b))
            return Value::ofTruth(true);
        return isFalse(a) && isFalse(b) ? Value::ofTruth(false) : Value::ofUnknown();
    }

    const Unit &m_unit;
};

} // namespace

const char *ruleName(Rule rule)
{
    switch (rule) {
    case Rule::IsNullTakesTheKindOfItsFirstArgument:
        return "IsNullTakesTheKindOfItsFirstArgument";
    case Rule::ATextBesideANumberIsAnExactNumber:
        return "ATextBesideANumberIsAnExactNumber";
    case Rule::BranchesTakeTheHighestKindTheyConvertTo:
        return "BranchesTakeTheHighestKindTheyConvertTo";
    case Rule::ABlankTextBesideADateIsItsFirstDay:
        return "ABlankTextBesideADateIsItsFirstDay";
    case Rule::ATextParameterIsReadAsADateInDateFunctions:
        return "ATextParameterIsReadAsADateInDateFunctions";
    case Rule::ADateAndADateTimeCompareAsDates:
        return "ADateAndADateTimeCompareAsDates";
    }
    return "";
}

std::optional<Rule> ruleNamed(const QString &name)
{
    // The loop relies on the rules being numbered from 0 without gaps and on this one being the
    // last. A rule added after it is not found until the bound moves.
    for (int r = 0; r <= int(Rule::ADateAndADateTimeCompareAsDates); ++r)
        if (name == QLatin1String(ruleName(Rule(r))))
            return Rule(r);
    return std::nullopt;
}

std::optional<Decimal> readDecimal(const QString &text)
{
    static const QRegularExpression number(QStringLiteral("^([+-]?)([0-9]+)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    // 21 whole digits and 16 decimals keep the scaled figure within 37 digits, and leave room for
    // the 20-digit codes. Leading zeros count towards the limit.
    if (!m.hasMatch() || m.captured(2).size() > 21)
        return std::nullopt;
    Decimal d = 0;
    for (QChar c : m.captured(2))
        d = d * 10 + (c.unicode() - '0');
    // Padding to sixteen digits does the scaling, so a missing fraction becomes sixteen zeros.
    // Digits past the sixteenth are cut, not rounded. "-1.5" is built as 15 followed by fifteen
    // zeros and negated at the end.
    const QString fraction = m.captured(3).leftJustified(16, u'0').left(16);
    for (QChar c : fraction)
        d = d * 10 + (c.unicode() - '0');
    return m.captured(1) == u"-" ? -d : d;
}

QString decimalText(Decimal d)
{
    const bool negative = d < 0;
    if (negative)
        d = -d;
    QString digits;
    // The test for empty digits makes the loop run once even for zero, so a half prints as 0.5 and
    // not .5.
    for (Decimal whole = d / DecimalUnit; whole > 0 || digits.isEmpty(); whole /= 10)
        digits.prepend(QChar(u'0' + int(whole % 10)));
    QString fraction;
    // Taking exactly sixteen digits keeps the zeros after the point: 0.0001 gives 0001 and twelve
    // more zeros, which the next loop drops.
    for (Decimal f = d % DecimalUnit, i = 0; i < 16; ++i, f /= 10)
        fraction.prepend(QChar(u'0' + int(f % 10)));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    const QString text = fraction.isEmpty() ? digits : digits + u'.' + fraction;
    return negative && d != 0 ? u'-' + text : text;
}

std::optional<Decimal> product(Decimal a, Decimal b)
{
    // The whole part and the fraction of a apart, so the unit's square never is.
    Decimal whole = 0, fraction = 0;
    // For 1.5 times 2, the whole part gives 2 and the fraction 0.5 gives 1 once divided by the
    // unit. The fraction is multiplied before that division, so it can overflow where the true
    // product would fit, and swapping a and b may change whether a result comes back.
    if (__builtin_mul_overflow(a / DecimalUnit, b, &whole) || __builtin_mul_overflow(a % DecimalUnit, b, &fraction))
        return std::nullopt;
    return whole + fraction / DecimalUnit;
}

Decimal roundedToFour(Decimal d)
{
    constexpr Decimal step = DecimalUnit / 10000;
    // Halves go away from zero, as in ROUND: 0.00005 becomes 0.0001 and -0.00005 becomes -0.0001.
    const Decimal whole = (d < 0 ? d - step / 2 : d + step / 2) / step;
    return whole * step;
}

std::optional<QDateTime> readDateText(const QString &text)
{
    // The back reference demands the same separator twice, so 2023-07/04 is not a date.
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})(?:[ T]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3}))?)?)?\\s*$"));
    static const QRegularExpression mdy(
        QStringLiteral("^\\s*([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})(?:[ T]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3}))?)?)?\\s*$"));
    int y = 0, mo = 0, d = 0, first = 0;
    QRegularExpressionMatch m = ymd.match(text);
    if (m.hasMatch()) {
        // The variable first is the group that holds the hour. It is 5 here and 4 in the other
        // pattern, which captures no separator, so a group added to either pattern must move it.
        y = m.captured(1).toInt(), mo = m.captured(3).toInt(), d = m.captured(4).toInt(), first = 5;
    } else if (m = mdy.match(text); m.hasMatch()) {
        // The month comes first: 7/4/2023 is the fourth of July, and 31/12/2023 fails the validity
        // test below.
        mo = m.captured(1).toInt(), d = m.captured(2).toInt(), y = m.captured(3).toInt(), first = 4;
    } else {
        return std::nullopt;
    }
    const QDate day(y, mo, d);
    // Groups that did not match are empty and read as 0, so a bare date is midnight. Milliseconds
    // are padded on the right because .5 means 500 of them, not 5.
    const QTime time(m.captured(first).toInt(), m.captured(first + 1).toInt(), m.captured(first + 2).toInt(),
        m.captured(first + 3).leftJustified(3, u'0').toInt());
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    // UTC has no clock changes, so each time of day exists and dates compare evenly with FirstDay.
    return QDateTime(day, time, Qt::UTC);
}

QString dateText(const QDateTime &d)
{
    // The time is written even at midnight, so a plain date joined to a text brings 00:00:00.000
    // with it.
    return d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

QString comparable(const Value &v)
{
    switch (v.kind) {
    case Kind::Null:
        // A mark of its own keeps NULL apart from an empty text, which is returned as it is.
        return QStringLiteral("∅");
    case Kind::Number:
        // Rounding to four places hides smaller differences between results. The kind is not
        // shown: the number 5 and the text '5' give the same string.
        return decimalText(roundedToFour(v.number));
    case Kind::Date:
        return dateText(v.date);
    case Kind::Bool:
        return v.unknown ? QStringLiteral("unknown") : v.truth ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return v.text;
    }
}

Kind kindOf(const Node &n, const Unit &unit)
{
    // The tree's column and parameter names must be known ones, since a Refusal is not caught here
    // as it is in evaluate.
    return Evaluator(unit).kind(n);
}

Outcome evaluate(const Unit &unit, const std::vector<Row> &rows)
{
    Outcome out;
    const Evaluator e(unit);
    try {
        // Kind and check come before the rows, so a bad literal refuses the unit even when there
        // are no rows at all.
        out.kind = e.kind(unit.tree);
        e.check(unit.tree);
        for (const Row &row : rows) {
            // The first column must hold a whole number unique to the row; a repeated key would
            // overwrite the earlier value.
            const int key = int(row[0].number / DecimalUnit);
            const Value v = e.eval(unit.tree, row);
            if (unit.condition) {
                // A row is held when the condition is true; unknown leaves it out, as WHERE does.
                if (!v.unknown && v.truth)
                    out.rowsHeld.insert(key);
            } else {
                out.values[key] = v;
            }
        }
    } catch (const Refusal &r) {
        out.refused = r.why;
    } catch (const OutOfRange &) {
        // Results of rows before the overflow stay in the outcome, so a caller must look at this
        // flag before using them.
        out.outOfRange = true;
    }
    return out;
}

} // namespace kinded
