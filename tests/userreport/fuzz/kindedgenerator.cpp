// Random kinded trees over the sample table and the report's parameters, and
// their report text.
#include "tests/userreport/fuzz/kindedexpr.h"

namespace kinded {

namespace {

using Op = Node::Op;

Node leaf(Op op, const QString &word)
{
    return Node { op, word, {}, false };
}
// Takes the UTF-8 words of the tables below; going through fromUtf8 keeps Chinese column names
// intact.
Node leaf(Op op, const char *word)
{
    return leaf(op, QString::fromUtf8(word));
}
Node node(Op op, const QString &word, std::vector<Node> args, bool negated = false)
{
    return Node { op, word, std::move(args), negated };
}
Node node(Op op, const char *word, std::vector<Node> args, bool negated = false)
{
    return node(op, QString::fromUtf8(word), std::move(args), negated);
}

// `from` lets IN print its tested value apart from its list: with 1, the first argument is left
// out.
QString joined(const std::vector<Node> &nodes, std::size_t from = 0)
{
    QStringList parts;
    for (std::size_t i = from; i < nodes.size(); ++i)
        parts << reportText(nodes[i]);
    return parts.join(QStringLiteral(", "));
}

// Mixes codes, dates in several spellings, plain words and a blank, since the same parameter is
// used both as a text and beside dates. next() asks readDateText which kind it drew.
const char *const TextParameterValues[] = { "000123", "123", "2023-07-04", "07/05/2023", "2023/7/4 10:30", "abc", "",
    "2023年7月4日", "4.7.2023" };
// This list and the two after it each end in a blank, the case of a parameter left unfilled.
const char *const RealParameterValues[] = { "2.5", "0", "-1.25", "23.4567", "" };
const char *const IntegerParameterValues[] = { "123", "0", "505", "-2", "" };
const char *const DateParameterValues[] = { "07/04/2023", "2023-07-05", "2023/7/6 12:00", "1900-01-01", "" };

} // namespace

// Brackets go round every infix form so that the text groups exactly as the tree does, whatever
// precedence the translator gives the operators. Without them a sum under a product would print as
// `2 * 1.5 + 100` and be worked out differently from the tree.
QString reportText(const Node &n)
{
    const auto a = [&n](std::size_t i) { return reportText(n.args[i]); };
    switch (n.op) {
    case Op::Column:
        return QStringLiteral("[%1.%2]").arg(SampleView, n.word);
    case Op::Number:
        // A negative literal gets its own brackets, so 2 minus -3 prints as (2 - (-3)).
        return n.word.startsWith(u'-') ? u'(' + n.word + u')' : n.word;
    case Op::Text:
        // Doubles inner quotes, so O'K prints as 'O''K'. The copy is needed because replace()
        // changes the string it is called on.
        return u'\'' + QString(n.word).replace(u'\'', QStringLiteral("''")) + u'\'';
    case Op::Null:
        return QStringLiteral("NULL");
    case Op::Param:
        return QStringLiteral("参数(\"%1\")").arg(n.word);
    case Op::Arith:
    case Op::Join:
    case Op::Compare:
    case Op::And:
    case Op::Or:
        // All three parts go into one arg() call, which fills the places in a single pass; chained
        // calls would also replace a %2 or %3 that came in with an operand.
        return QStringLiteral("(%1 %2 %3)").arg(a(0), n.word, a(1));
    case Op::IsNull:
        return QStringLiteral("ISNULL(%1)").arg(joined(n.args));
    case Op::Coalesce:
        return QStringLiteral("COALESCE(%1)").arg(joined(n.args));
    case Op::Case:
        // The arguments stand as condition, THEN value, ELSE value; ELSE is printed every time, so
        // a Case node needs all three.
        return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(a(0), a(1), a(2));
    case Op::Abs:
        return QStringLiteral("ABS(%1)").arg(a(0));
    case Op::Round:
        return QStringLiteral("ROUND(%1)").arg(joined(n.args));
    case Op::Upper:
        return QStringLiteral("UPPER(%1)").arg(a(0));
    case Op::DateAdd:
        // The unit is fixed to days and is not held in the tree; the arguments are the count and
        // then the date.
        return QStringLiteral("DATEADD(day, %1)").arg(joined(n.args));
    case Op::DateDiff:
        return QStringLiteral("DATEDIFF(%1)").arg(joined(n.args));
    case Op::In:
        // The first argument is the tested value and the rest form the list, as in ([样本.编码] NOT IN
        // (0505, 505)).
        return QStringLiteral("(%1 %2IN (%3))").arg(a(0), n.negated ? QStringLiteral("NOT ") : QString(), joined(n.args, 1));
    case Op::Between:
        return QStringLiteral("(%1 %2BETWEEN %3 AND %4)")
            .arg(a(0), n.negated ? QStringLiteral("NOT ") : QString(), a(1), a(2));
    case Op::IsNullTest:
        return QStringLiteral("(%1 %2)").arg(a(0), n.negated ? QStringLiteral("IS NOT NULL") : QStringLiteral("IS NULL"));
    case Op::Not:
        // The word is printed as chosen, so both NOT and 非 reach the translator.
        return QStringLiteral("(%1 %2)").arg(n.word, a(0));
    }
    // Every Op returns above. The switch has no default, which lets a compiler warn when a new Op
    // is not printed.
    return {};
}

QString Unit::describe() const
{
    QStringList values;
    // Values pair with Parameters by position, the same order in which next() fills them.
    for (std::size_t i = 0; i < Parameters.size(); ++i)
        values << QStringLiteral("%1(%2)='%3'")
                      .arg(QString::fromUtf8(Parameters[i].name), QString::fromUtf8(Parameters[i].type),
                          parameterValues[i]);
    return (condition ? QStringLiteral("condition: ") : QStringLiteral("field: ")) + reportText(tree)
        + QStringLiteral("\nparameters: ") + values.join(QStringLiteral(", "));
}

// Seed and skipped rules together fix the series of units. A skipped rule also skips or changes
// draws, so the same seed with another set of rules soon gives different trees. The standard
// leaves the distribution's method open, so another standard library may give another series.
Generator::Generator(std::uint64_t seed, std::set<Rule> skipped)
    : m_rng(seed)
    , m_skipped(std::move(skipped))
{
}

int Generator::pick(int count)
{
    // Both bounds are inclusive, hence count - 1; the count must be at least 1.
    return int(std::uniform_int_distribution<int>(0, count - 1)(m_rng));
}

// Draws the parameter values first, because date() and condition() consult the two flags about the
// text parameter while they build the tree. Half the units are conditions; the others split evenly
// between number, text and date.
Unit Generator::next()
{
    Unit u;
    u.parameterValues[0] = QString::fromUtf8(pickOf(TextParameterValues));
    u.parameterValues[1] = QString::fromUtf8(pickOf(RealParameterValues));
    u.parameterValues[2] = QString::fromUtf8(pickOf(IntegerParameterValues));
    u.parameterValues[3] = QString::fromUtf8(pickOf(DateParameterValues));
    // Both flags describe this unit's value of 起 and must be set again for each unit before any
    // tree is built.
    m_textParameterIsADate = readDateText(u.parameterValues[0]).has_value();
    m_textParameterIsBlank = u.parameterValues[0].trimmed().isEmpty();
    u.condition = pick(2) == 0;
    if (u.condition) {
        u.tree = condition(0);
    } else {
        switch (pick(3)) {
        case 0:
            u.tree = number(0);
            break;
        case 1:
            u.tree = text(0);
            break;
        default:
            u.tree = date(0);
        }
    }
    return u;
}

// Weighted towards the figures: 行 comes up in 1 leaf of 15, 数量 and 单价 in 4 of 15 each.
Node Generator::numberLeaf()
{
    static const char *const literals[] = { "2", "0", "-3", "1.5", "23.4567", "0.0001", "100" };
    switch (pick(5)) {
    case 0:
        // The braced list is a temporary and pickOf returns a reference into it, so the picked
        // word has to be used within this same expression.
        return leaf(Op::Column, pickOf({ "行", "数量", "单价" }));
    case 1:
    case 2:
        return leaf(Op::Column, pickOf({ "数量", "单价" }));
    case 3:
        return leaf(Op::Number, pickOf(literals));
    default:
        return leaf(Op::Param, pickOf({ "量", "数" }));
    }
}

// A number as a code is typed: padded, bare, 20 digits.
Node Generator::codeNumber()
{
    // The two 20-digit codes must stay last, as the count below cuts them off by position, leaving
    // 10 of 12. They differ by one in the final digit and round to the same double.
    static const char *const codes[] = { "000123", "0123", "123", "00123", "000504", "0505", "505", "504",
        "6901234567890123456", "0", "69012345678901234567", "69012345678901234568" };
    // Codes of 20 digits tell an exact number from a double.
    const int count = allowed(Rule::ATextBesideANumberIsAnExactNumber) ? int(std::size(codes)) : int(std::size(codes)) - 2;
    return leaf(Op::Number, codes[pick(count)]);
}

Node Generator::dateText()
{
    // The forms vary on purpose, along with the values: a leap day at its last millisecond, so
    // that one day more lands in March, and 1900-01-01, the day a blank text stands for.
    static const char *const dates[] = { "2023-07-04", "2023/7/5", "07/04/2023", "2023-07-04 10:30", "2023.7.6",
        "2024-02-29 23:59:59.999", "1900-01-01" };
    return leaf(Op::Text, pickOf(dates));
}

// From depth 3 on it gives a leaf, which bounds the tree, as the calls into condition() and date()
// pass the depth on too. Each branch yields a number, so callers may use the result wherever a
// number has to stand.
Node Generator::number(int depth)
{
    if (depth >= 3)
        return numberLeaf();
    switch (pick(12)) {
    case 0:
    case 1:
    case 2:
        return numberLeaf();
    case 3:
    case 4:
        // Division is not among the operators, so no tree divides by zero even though 0 is a
        // common literal.
        return node(Op::Arith, pickOf({ "+", "-", "*" }), { number(depth + 1), number(depth + 1) });
    case 5: {
        const Node column = leaf(Op::Column, pickOf({ "数量", "单价" }));
        // A text default beside a number column tests whether the column's kind wins. The choices
        // `-` and the blank are no numbers, so ill-fitting defaults are covered as well. One time
        // in three, or when the rule is skipped, the default is a plain number.
        if (allowed(Rule::IsNullTakesTheKindOfItsFirstArgument) && pick(3) != 0)
            return node(Op::IsNull, "", { column, leaf(Op::Text, pickOf({ "0", "2.5", "-", "", "0001" })) });
        return node(Op::IsNull, "", { column, leaf(Op::Number, pickOf({ "0", "1.5" })) });
    }
    case 6:
        if (allowed(Rule::IsNullTakesTheKindOfItsFirstArgument))
            // The way authors write a default: the sum of two figures, never a join.
            return node(Op::Arith, pickOf({ "+", "-", "*" }),
                { node(Op::IsNull, "", { leaf(Op::Column, "数量"), leaf(Op::Text, "0") }),
                    node(Op::IsNull, "", { leaf(Op::Column, "单价"), leaf(Op::Text, "0") }) });
        return node(Op::Coalesce, "", { numberLeaf(), numberLeaf(), leaf(Op::Number, "0") });
    case 7:
        // Both literals read as numbers, so the whole stays a number; text() uses the literal `-`
        // for the opposite case.
        if (allowed(Rule::BranchesTakeTheHighestKindTheyConvertTo) && pick(2) == 0)
            return node(Op::Coalesce, "", { leaf(Op::Column, pickOf({ "数量", "单价" })), leaf(Op::Text, pickOf({ "0", "12.5" })) });
        return node(Op::Coalesce, "", { numberLeaf(), numberLeaf() });
    case 8:
        return node(Op::Case, "", { condition(depth + 1), number(depth + 1), number(depth + 1) });
    case 9:
        return node(Op::Abs, "", { number(depth + 1) });
    case 10:
        return node(Op::Round, "", { number(depth + 1), leaf(Op::Number, pickOf({ "0", "1", "2" })) });
    default:
        return node(Op::DateDiff, "", { date(depth + 1), date(depth + 1) });
    }
}

// Yields texts only, with the same depth limit as number(). Among the literals, O'K exercises the
// doubling of quotes, and 000123 and 0505 are texts that would lose their zeros if taken for
// numbers.
Node Generator::text(int depth)
{
    static const char *const literals[] = { "abc", "", "000123", "x y", "冰", "O'K", "0505" };
    if (depth >= 3)
        return pick(2) ? leaf(Op::Column, pickOf({ "编码", "名称" })) : leaf(Op::Text, pickOf(literals));
    switch (pick(9)) {
    case 0:
    case 1:
        return leaf(Op::Column, pickOf({ "编码", "名称" }));
    case 2:
        return leaf(Op::Text, pickOf(literals));
    case 3:
        return leaf(Op::Param, "起");
    case 4:
        // The sign + prints the same here as in a sum; the node is marked Join so that the tree
        // still tells the two apart.
        return node(Op::Join, pickOf({ "||", "+" }), { text(depth + 1), text(depth + 1) });
    case 5:
        return node(Op::Upper, "", { text(depth + 1) });
    case 6:
        // Needs no rule check, since column and default are both texts and no kinds meet.
        return node(Op::IsNull, "", { leaf(Op::Column, pickOf({ "编码", "名称" })), leaf(Op::Text, pickOf(literals)) });
    case 7:
        if (allowed(Rule::BranchesTakeTheHighestKindTheyConvertTo))
            // A branch that cannot be a number leaves the whole a text.
            return node(Op::Coalesce, "", { leaf(Op::Column, pickOf({ "数量", "行", "单价" })), leaf(Op::Text, "-") });
        return node(Op::Coalesce, "", { text(depth + 1), text(depth + 1) });
    default:
        return node(Op::Case, "", { condition(depth + 1), text(depth + 1), text(depth + 1) });
    }
}

Node Generator::date(int depth)
{
    // At the limit only the two columns are left, not the parameter, so no rule has to be checked
    // here.
    if (depth >= 3)
        return leaf(Op::Column, pickOf({ "日期", "时间" }));
    switch (pick(8)) {
    case 0:
    case 1:
        return leaf(Op::Column, pickOf({ "日期", "时间" }));
    case 2:
        return leaf(Op::Param, "止");
    case 3: {
        const Node count = leaf(Op::Number, pickOf({ "1", "-1", "30", "0" }));
        const int from = pick(3);
        // The text parameter is used if the rule is allowed or its value reads as a date anyway.
        // With the rule skipped and 起 as `abc`, control falls through both tests to a nested date
        // at the end.
        if (from == 0 && (m_textParameterIsADate || allowed(Rule::ATextParameterIsReadAsADateInDateFunctions)))
            return node(Op::DateAdd, "", { count, leaf(Op::Param, "起") });
        if (from == 1)
            return node(Op::DateAdd, "", { count, dateText() });
        return node(Op::DateAdd, "", { count, date(depth + 1) });
    }
    case 4:
        // A date plus or minus a plain number of days; 31 is enough to leave any month.
        return node(Op::Arith, pickOf({ "+", "-" }),
            { leaf(Op::Column, pickOf({ "日期", "时间" })), leaf(Op::Number, pickOf({ "1", "2", "31" })) });
    case 5:
        if (allowed(Rule::IsNullTakesTheKindOfItsFirstArgument))
            return node(Op::IsNull, "", { leaf(Op::Column, pickOf({ "日期", "时间" })), dateText() });
        return node(Op::Coalesce, "", { leaf(Op::Column, "日期"), leaf(Op::Column, "时间") });
    case 6:
        return node(Op::Coalesce, "", { leaf(Op::Column, pickOf({ "日期", "时间" })), date(depth + 1) });
    default:
        // Adding 0 days makes a date of the text parameter without moving it. The CASE below is
        // reached only when the rule is skipped and the parameter is no date.
        if (m_textParameterIsADate || allowed(Rule::ATextParameterIsReadAsADateInDateFunctions))
            return node(Op::DateAdd, "", { leaf(Op::Number, "0"), leaf(Op::Param, "起") });
        return node(Op::Case, "", { condition(depth + 1), date(depth + 1), date(depth + 1) });
    }
}

Node Generator::condition(int depth)
{
    static const char *const ordering[] = { "<", ">", "<=", ">=" };
    static const char *const every[] = { "=", "<>", "<", ">", "<=", ">=" };
    const bool exact = allowed(Rule::ATextBesideANumberIsAnExactNumber);
    // From depth 2 on only cases 0 to 7 are drawn. The three that join or negate further
    // conditions have to stay last, or the limit would stop holding them back.
    const int shapes = depth >= 2 ? 8 : 11;
    switch (pick(shapes)) {
    case 0: {
        // Two times in three a bare leaf, otherwise ISNULL with a number default, which needs no
        // rule because both arguments are numbers.
        Node x = pick(3) ? numberLeaf() : node(Op::IsNull, "", { leaf(Op::Column, "数量"), leaf(Op::Number, "0") });
        return node(Op::Compare, pickOf(every), { x, leaf(Op::Number, pickOf({ "2", "0", "-1.5", "23.4567", "12.5" })) });
    }
    case 1:
        // Texts beside text columns, so 2023-07-04 and 000123 are compared as written here. The
        // pair abc and ABC brings in letter case.
        return node(Op::Compare, pickOf(every),
            { leaf(Op::Column, pickOf({ "编码", "名称" })), leaf(Op::Text, pickOf({ "0505", "", "abc", "ABC", "2023-07-04", "000123" })) });
    case 2:
        // A code beside a number: ranged always, matched by the exact number under the table.
        if (exact && pick(2))
            return node(Op::Compare, pickOf(every), { leaf(Op::Column, "编码"), pick(4) ? codeNumber() : leaf(Op::Param, "数") });
        if (pick(2))
            return node(Op::Compare, pickOf(ordering), pick(2) ? std::vector { leaf(Op::Column, "编码"), codeNumber() }
                                                               : std::vector { codeNumber(), leaf(Op::Column, "编码") });
        // The two bounds are drawn independently, so the lower may exceed the upper: BETWEEN 505
        // AND 123 holds for no code.
        return node(Op::Between, "", { leaf(Op::Column, "编码"), codeNumber(), codeNumber() }, pick(3) == 0);
    case 3:
        if (exact) {
            std::vector<Node> items { leaf(Op::Column, "编码") };
            // One to three codes, drawn independently, so the list may hold the same number twice
            // or in two spellings such as 0505 and 505.
            for (int i = 0, n = 1 + pick(3); i < n; ++i)
                items.push_back(codeNumber());
            return node(Op::In, "", std::move(items), pick(3) == 0);
        }
        // With the rule skipped the list holds texts only, so a text column meets no number.
        return node(Op::In, "", { leaf(Op::Column, "编码"), leaf(Op::Text, "0505"), leaf(Op::Text, "A505") }, pick(3) == 0);
    case 4:
        if (exact)
            // A text beside a number column is its number, or refused when it reads as none.
            return node(Op::Compare, pickOf(every),
                { leaf(Op::Column, pickOf({ "数量", "行" })), leaf(Op::Text, pickOf({ "2", "02", "3.0", "abc", "" })) });
        return node(Op::Compare, pickOf(every), { numberLeaf(), numberLeaf() });
    case 5: {
        // A date literal is the starting choice and stays unless a draw below replaces it; each
        // replacement is tied to the rule it depends on.
        Node against = dateText();
        // Beside a column of the other flavour (a date beside a date-time) only
        // where that compares as dates.
        if (allowed(Rule::ADateAndADateTimeCompareAsDates)) {
            switch (pick(5)) {
            case 0:
                against = leaf(Op::Param, "止");
                break;
            case 1:
                // A text parameter beside a date: read as a date, refused when it is none.
                if (!m_textParameterIsBlank || allowed(Rule::ABlankTextBesideADateIsItsFirstDay))
                    against = leaf(Op::Param, "起");
                break;
            case 2:
                against = date(depth + 1);
                break;
            default:
                break;
            }
        }
        // Drawn last, so in one case of five the blank text overrides whatever was chosen above.
        if (allowed(Rule::ABlankTextBesideADateIsItsFirstDay) && pick(5) == 0)
            against = leaf(Op::Text, "");
        return node(Op::Compare, pickOf(every), { leaf(Op::Column, pickOf({ "日期", "时间" })), against });
    }
    case 6: {
        // The optional date filter: holds for every row when the parameter is left blank.
        if (!m_textParameterIsADate && !allowed(Rule::ABlankTextBesideADateIsItsFirstDay))
            return node(Op::IsNullTest, "", { leaf(Op::Column, "日期") }, pick(2));
        // With 起 blank the first comparison is true and carries the OR for every row, even where
        // 时间 is NULL. With 2023-07-04 the first is false and the second alone decides.
        return node(Op::Or, pickOf({ "OR", "或者" }),
            { node(Op::Compare, "=", { leaf(Op::Param, "起"), leaf(Op::Text, "") }),
                node(Op::Compare, ">=", { leaf(Op::Column, "时间"), leaf(Op::Param, "起") }) });
    }
    case 7: {
        static const char *const columns[] = { "数量", "单价", "编码", "名称", "日期", "时间" };
        // The draw of 0 or 1 becomes the node's `negated` flag, so IS NULL and IS NOT NULL come up
        // equally often.
        return node(Op::IsNullTest, "", { leaf(Op::Column, pickOf(columns)) }, pick(2));
    }
    case 8:
        // Here and in the two cases below the operator is drawn in its English or its Chinese
        // spelling, both of which belong to the report language.
        return node(Op::Not, pickOf({ "NOT", "非" }), { condition(depth + 1) });
    case 9:
        return node(Op::And, pickOf({ "AND", "并且" }), { condition(depth + 1), condition(depth + 1) });
    default:
        return node(Op::Or, pickOf({ "OR", "或者" }), { condition(depth + 1), condition(depth + 1) });
    }
}

} // namespace kinded
