#include "userreport/sql/exprwriter.h"

#include "platform/exception.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/exprnames.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"

#include <optional>

namespace userreport {

namespace {

Written made(const QString &lead, const StatementText &sql, int depth, ValueKind kind = ValueKind::Unknown)
{
    Written w;
    w.lead = lead;
    w.sql = sql;
    w.depth = depth;
    w.kind = kind;
    return w;
}

// A number literal's value in plain digits: no sign "+", no leading zeros,
// no trailing zeros after the point (+504, 0504 and 504.0 are all 504), every
// digit kept (a 20-digit bar code written without quotes is that code). Empty
// for one with an exponent, which is read as any computed number.
QString numberLiteralText(const QString &written)
{
    QString digits;
    bool negative = false;
    for (QChar c : written) {
        if (c == u'-' && digits.isEmpty())
            negative = !negative;
        else if ((c >= u'0' && c <= u'9') || c == u'.')
            digits += c;
        else if (c != u'+' && !c.isSpace())
            return {};
    }
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    QString fraction = point < 0 ? QString() : digits.mid(point + 1);
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    const QString value = fraction.isEmpty() ? whole : whole + QLatin1Char('.') + fraction;
    return negative && value != QLatin1String("0") ? QLatin1Char('-') + value : value;
}

// A call the dialect wrote, with what it gives.
void takeCall(Written &w, const CallArgument &call)
{
    w.sql = call.sql;
    w.numberCall = call.numberCall;
    w.textCall = call.textCall;
    w.depth = call.depth;
    w.open = call.open;
}

// A piece a rule rewrote (CallArgument's), its shape known no more.
void rewritten(Written &w, const CallArgument &piece)
{
    w.sql = piece.sql;
    w.depth = piece.depth;
    w.open = piece.open;
}

} // namespace

bool operatorAtTop(const Node &node)
{
    switch (node.kind) {
    case NodeKind::Leaf:
    case NodeKind::Group:
    case NodeKind::Call:
    case NodeKind::Case:
    case NodeKind::Cast:
        return false;
    case NodeKind::Sequence:
        return node.parts.size() != 1 || !node.parts[0].node || operatorAtTop(*node.child(0));
    default:
        return true;
    }
}

ExprWriter::ExprWriter(ExpressionTranslator &translator, const ExprTree &tree, const TRepQuery *query, bool useValues)
    : m_translator(translator)
    , m_tree(tree)
    , m_query(query)
    , m_useValues(useValues)
{
}

ValueKind ExprWriter::kindOf(Written &w)
{
    if (w.kind == ValueKind::Unknown && w.column)
        w.kind = columnValueKind(m_translator.m_catalogue.columnKind(w.viewId, w.columnName));
    return w.kind;
}

Written ExprWriter::token(int k)
{
    const Token &t = m_tree.token(k);
    const QString &text = m_tree.text();
    Written w;
    w.lead = SqlLexer::trivia(text, t);
    const QString written = text.mid(t.start, t.end - t.start);
    switch (t.kind) {
    case TokenKind::Keyword:
        w.sql = t.value;
        break;
    case TokenKind::String:
        w.kind = ValueKind::Text;
        w.textLiteral = true;
        w.text = t.value;
        // E'...', U&'...', N'...' and dollar quotes as the one form every engine reads.
        w.sql = !t.plainString ? sqlTextLiteral(t.value) : t.closedAtEnd ? written + QLatin1Char('\'') : written;
        break;
    case TokenKind::QuotedName:
        if (t.closedAtEnd)
            w.sql = written + QLatin1Char('"');
        else if (written.startsWith(u'"'))
            w.sql = written;
        else
            w.sql = QLatin1Char('"') + QString(t.value).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
        break;
    case TokenKind::Number:
        w.sql = written;
        w.kind = ValueKind::Number;
        w.numberLiteral = true;
        break;
    case TokenKind::Reference: {
        m_translator.m_lastReference = {};
        w.sql = m_translator.TranslateFieldRef(m_query, t.value, m_useValues);
        w.depth = m_translator.m_lastReferenceDepth;
        w.open = m_translator.m_lastReferenceOpen;
        const auto &last = m_translator.m_lastReference;
        if (last.state == ExpressionTranslator::LastReference::Known) {
            w.kind = last.kind;
        } else if (last.state == ExpressionTranslator::LastReference::Ask) {
            w.column = true;
            w.viewId = last.viewId;
            w.columnName = last.column;
        }
        break;
    }
    case TokenKind::Parameter:
        w.sql = m_translator.TranslateParameterRef(m_query, t.value, m_useValues);
        {
            const int p = m_query->Parameters.indexOf(parameterName(t.value));
            w.kind = p < 0 ? ValueKind::Unknown : declaredValueKind(m_query->Parameters[p]->DataType);
            w.parameter = p;
        }
        break;
    default:
        w.sql = written;
        // Glued to a "U" before it and a quote after it, "&" would make a
        // U&"..." name of what was no name when read.
        if (t.kind == TokenKind::Operator && t.value == QLatin1String("&") && w.lead.isEmpty())
            w.lead = QStringLiteral(" ");
        break;
    }
    return w;
}

Written ExprWriter::write(const Node &node)
{
    ExprDepth::Step deeper(m_translator.m_depth);
    Written w = writeNode(node);
    checkWrittenDepth(w.depth);
    return w;
}

Written ExprWriter::writeNode(const Node &node)
{
    switch (node.kind) {
    case NodeKind::Leaf: {
        const Token &t = m_tree.token(node.parts.front().token);
        Written w = token(node.parts.front().token);
        if (t.kind == TokenKind::Name || t.kind == TokenKind::QuotedName)
            bookColumn(w, t);
        return w;
    }
    case NodeKind::Sequence:
        return sequence(node);
    case NodeKind::Group: {
        Written inner = write(*node.child(1));
        Written w = token(node.parts[0].token);
        w.append(inner);
        w.append(token(node.parts[2].token));
        const bool single = node.child(1)->parts.size() == 1 && node.child(1)->parts[0].node;
        // A bracket around one expression is no node to the engines; a query
        // or a list in it is one.
        w.depth = inner.depth + (single ? 0 : 1);
        if (single || isSubquery(m_tree, *node.child(1))) {
            w.kind = kindOf(inner);
            w.column = false;
        }
        return w;
    }
    case NodeKind::Call:
        return call(node);
    case NodeKind::Chain:
        return chain(node);
    case NodeKind::Prefix: {
        Written w = token(node.parts[0].token);
        Written operand = write(*node.child(1));
        w.append(operand);
        w.depth = operand.depth + 1;
        w.open = operand.open;
        const QString &op = m_tree.token(node.parts[0].token).value;
        w.numberLiteral = operand.numberLiteral && (op == QLatin1String("-") || op == QLatin1String("+"));
        if (op == QLatin1String("-") || op == QLatin1String("+"))
            w.kind = ValueKind::Number;
        return w;
    }
    case NodeKind::Like:
        return like(node);
    case NodeKind::Compare:
    case NodeKind::Between:
    case NodeKind::In:
        return compared(node);
    case NodeKind::Case:
        return caseExpression(node);
    case NodeKind::Cast:
        return cast(node);
    case NodeKind::Collate:
        return collate(node);
    default:
        return asWritten(node);
    }
}

// IS, ANY, ALL, EXISTS: one node above its operands.
Written ExprWriter::asWritten(const Node &node)
{
    Written w;
    bool first = true;
    int deepest = 0;
    int sum = 0;
    bool open = false;
    for (const Part &p : node.parts) {
        Written part = p.node ? write(*p.node) : token(p.token);
        if (p.node) {
            deepest = std::max(deepest, part.depth);
            sum += part.depth;
            open = open || part.open;
        }
        if (first) {
            w.lead = part.lead;
            w.sql = part.sql;
            first = false;
        } else {
            w.append(part);
        }
    }
    w.depth = (open ? sum : deepest) + 1;
    w.open = open;
    return w;
}

void ExprWriter::bookColumn(Written &w, const Token &t)
{
    const QString name = t.kind == TokenKind::Name ? t.value.section(QLatin1Char('.'), -1) : t.value;
    if (const TRepView *view = viewWithColumn(m_query, m_translator.m_catalogue, name)) {
        w.column = true;
        w.viewId = view->View_Id;
        w.columnName = name;
    }
}

Written ExprWriter::sequence(const Node &node)
{
    Written w;
    // A query of one column gives what that column gives.
    ValueKind selected = ValueKind::Unknown;
    // Side by side (a query's clauses): each is as deep as it is.
    int deepest = 0;
    bool open = false;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part = p.node ? write(*p.node) : token(p.token);
        if (p.node && k == 1 && oneColumn(node))
            selected = kindOf(part);
        deepest = std::max(deepest, part.depth);
        open = open || part.open;
        if (k == 0) {
            w = part;
        } else {
            w.append(part);
        }
    }
    if (node.parts.size() != 1 || !node.parts[0].node) {
        const QString lead = w.lead;
        const StatementText sql = w.sql;
        w = Written();
        w.lead = lead;
        w.sql = sql;
        w.kind = selected;
        w.depth = deepest;
        w.open = open;
    }
    return w;
}

bool ExprWriter::oneColumn(const Node &sequence) const
{
    if (!isSubquery(m_tree, sequence) || sequence.parts.size() < 2 || !sequence.parts[1].node
        || !sameWord(m_tree.token(sequence.parts[0].token).value, "SELECT"))
        return false;
    if (sequence.parts.size() == 2)
        return true;
    const Part &after = sequence.parts[2];
    return !after.node && m_tree.token(after.token).kind == TokenKind::Name
        && sameWord(m_tree.token(after.token).value, "FROM");
}

Written ExprWriter::call(const Node &node)
{
    const Token &nameToken = m_tree.token(node.parts[0].token);
    const QString &text = m_tree.text();
    Written w;
    w.lead = SqlLexer::trivia(text, nameToken);
    const QString name = text.mid(nameToken.start, nameToken.end - nameToken.start);
    QList<Written> written;
    QStringList trailing; // the blanks before the "," or ")" that ends each
    for (size_t k = 2; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        if (!p.node)
            continue;
        written << write(*p.node);
        trailing << SqlLexer::trivia(text, m_tree.token(node.parts[k + 1].token));
    }
    // NULLIF compares its arguments, COALESCE gives one of them: a text
    // beside a date there is a date too.
    const bool comparesArguments = sameWord(nameToken.value, "NULLIF") || sameWord(nameToken.value, "COALESCE")
        || sameWord(nameToken.value, "ISNULL");
    if (comparesArguments) {
        for (qsizetype d = 0; d < written.size(); ++d) {
            if (!isDateKind(kindOf(written[d])))
                continue;
            for (qsizetype k = 0; k < written.size(); ++k)
                if (k != d)
                    dateOperand(written[d], written[k]);
            break;
        }
    }
    QList<ValueKind> kinds;
    for (Written &a : written)
        kinds << kindOf(a);
    const ValueKind gives = callKind(nameToken.value, kinds);
    if (comparesArguments && !sameWord(nameToken.value, "NULLIF") && gives == ValueKind::Text)
        asTexts(written);
    QList<CallArgument> arguments;
    // The arguments together are the most the dialect writes the call from.
    qsizetype length = 0;
    for (qsizetype k = 0; k < written.size(); ++k) {
        Written &a = written[k];
        length += a.lead.size() + a.sql.size() + trailing[k].size();
        checkWrittenLength(length);
        CallArgument argument = a.argument();
        argument.sql = a.lead;
        argument.sql += a.sql;
        argument.sql += trailing[k];
        arguments << argument;
    }
    takeCall(w, m_translator.m_dialect.functionCall(name, arguments));
    w.kind = gives;
    return w;
}

CallArgument ExprWriter::joinedText(Written &side)
{
    const ValueKind kind = kindOf(side);
    if (isDateKind(kind))
        return m_translator.m_dialect.dateAsText(side.argument(), kind == ValueKind::DateTime);
    return nested(1, { u"TextOf(", side.argument(), u")" });
}

Written ExprWriter::daysAdded(Written &date, const QList<DayStep> &days)
{
    Written w = made(date.lead, QString(), 1, ValueKind::DateTime);
    takeCall(w, m_translator.m_dialect.functionCall(QStringLiteral("DATEADD"),
        QList<CallArgument> { CallArgument { QStringLiteral("day") }, m_translator.m_dialect.dayCount(days),
            date.argument() }));
    return w;
}

// Two operands joined by an operator: one level above the deeper, or, when
// either is open (a field's text inline), as deep as both together.
int joinedDepth(const Written &left, const Written &right)
{
    return left.open || right.open ? left.depth + right.depth : std::max(left.depth, right.depth) + 1;
}

// Operands of one level, left to right, each operator one level above the
// deeper of its sides. "+" beside a text and "||" join texts
// on the engines: a side that is not known to be a text is read through
// TextOf, so a number joins as its text by the one rule of argumenttext.h. A
// product is a number whatever its factors; a join is a text.
Written ExprWriter::chain(const Node &node)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    const bool readsNumbers = dialect.readsJoinedNumbers();
    Written acc = write(*node.child(0));
    // A date's run of days added and taken ([日期] + 1 - 2 + ...) is one
    // DATEADD, written when the run ends: a flat chain stays flat. The counts
    // kept are measured as they come, as the DATEADD will hold each of them.
    std::optional<Written> date;
    QList<DayStep> days;
    qsizetype runLength = 0;
    const auto keep = [&](const Written &count, bool minus) {
        runLength += count.sql.size();
        checkWrittenLength(date->sql.size() + runLength);
        days << DayStep { count.argument(), minus };
    };
    const auto endRun = [&] {
        if (date)
            acc = daysAdded(*date, days);
        date.reset();
        days.clear();
        runLength = 0;
    };
    for (size_t k = 1; k + 1 < node.parts.size(); k += 2) {
        const Written op = token(node.parts[k].token);
        const QString &o = m_tree.token(node.parts[k].token).value;
        Written right = write(*node.child(k + 1));
        const bool plus = o == QLatin1String("+");
        const bool bar = o == QLatin1String("||");
        const bool minus = o == QLatin1String("-");
        const ValueKind leftKind = date ? ValueKind::DateTime : kindOf(acc);
        const ValueKind rightKind = kindOf(right);
        if (plus || bar) {
            const bool leftText = leftKind == ValueKind::Text;
            const bool rightText = rightKind == ValueKind::Text;
            const bool joins = readsNumbers ? bar || leftText || rightText : plus && leftText && rightText;
            if (joins) {
                endRun();
                if (readsNumbers && !leftText)
                    rewritten(acc, joinedText(acc));
                if (readsNumbers && !rightText)
                    rewritten(right, joinedText(right));
                const int depth = joinedDepth(acc, right);
                const bool open = acc.open || right.open;
                acc.sql += op.lead;
                acc.sql += u"||";
                acc.append(right);
                acc = made(acc.lead, acc.sql, depth, ValueKind::Text);
                acc.open = open;
                continue;
            }
        }
        // A date and a number: days, as the old server counts; two dates or a
        // product of a date have no meaning both engines share, and a text
        // taken from a date reads as a date beside it: two dates.
        if (readsNumbers && (isDateKind(leftKind) || isDateKind(rightKind)) && !bar) {
            if (plus && isDateKind(leftKind) != isDateKind(rightKind)) {
                if (!isDateKind(leftKind)) {
                    date = right;
                    keep(acc, false);
                } else {
                    if (!date)
                        date = acc;
                    keep(right, false);
                }
                continue;
            }
            if (minus && isDateKind(leftKind) && !isDateKind(rightKind) && rightKind != ValueKind::Text) {
                if (!date)
                    date = acc;
                keep(right, true);
                continue;
            }
            refuseExpression(QStringLiteral("表达式中的日期不能用“%1”计算,日期加减天数写作 [日期] + 1,其余请用 DATEADD、DATEDIFF").arg(o));
        }
        endRun();
        if (o == QLatin1String("/") || o == QLatin1String("%"))
            rewritten(right, dialect.divisor(right.argument()));
        const int depth = joinedDepth(acc, right);
        const bool open = acc.open || right.open;
        acc.append(op);
        acc.append(right);
        const bool arithmetic = plus || o == QLatin1String("-") || o == QLatin1String("*") || o == QLatin1String("/")
            || o == QLatin1String("%") || o == QLatin1String("^");
        acc = made(acc.lead, acc.sql, depth, arithmetic ? ValueKind::Number : ValueKind::Unknown);
        acc.open = open;
    }
    endRun();
    return acc;
}

// LIKE is one node above its value, pattern and escape; NOT LIKE two.
Written ExprWriter::like(const Node &node)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    Written left = write(*node.child(0));
    // A date is matched in its stored text form.
    const ValueKind leftKind = kindOf(left);
    if (isDateKind(leftKind))
        rewritten(left, dialect.dateAsText(left.argument(), leftKind == ValueKind::DateTime));
    const Token &likeToken = m_tree.token(node.parts[size_t(node.like)].token);
    const bool caseless = likeToken.kind == TokenKind::Name && sameWord(likeToken.value, "ILIKE");
    const bool engines = dialect.readsJoinedNumbers();
    const auto lower = [&dialect](const CallArgument &x) {
        return dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { x });
    };
    if (caseless && engines)
        rewritten(left, lower(left.argument()));
    const int levels = node.negated ? 2 : 1;
    Written w = made(left.lead, left.sql, left.depth + levels);
    w.open = left.open;
    for (size_t k = 1; k < size_t(node.pattern); ++k) {
        Written part = token(node.parts[k].token);
        if (int(k) == node.like && caseless && engines)
            part.sql = QStringLiteral("LIKE");
        w.append(part);
    }
    if (node.quantifier >= 0 && engines) {
        // Neither engine reads ANY/ALL beside LIKE alike (SQLite not at all):
        // the value once, each pattern of the list matched against it.
        const Node &list = *node.child(size_t(node.pattern))->child(1);
        if (isSubquery(m_tree, list) || node.escape >= 0)
            refuseExpression(QStringLiteral("表达式中的 LIKE ANY/ALL 只能用于模式列表,不带 ESCAPE"));
        const bool all = sameWord(m_tree.token(node.parts[size_t(node.quantifier)].token).value, "ALL");
        CallArgument matches;
        Written item = made(QString(), QString(), 0);
        bool itemHasExpression = false;
        auto flush = [&] {
            if (!itemHasExpression)
                refuseExpression(QStringLiteral("表达式中的 LIKE %1 缺少模式").arg(all ? QStringLiteral("ALL") : QStringLiteral("ANY")));
            const CallArgument pattern = caseless ? lower(item.argument()) : item.argument();
            const CallArgument match = nested(levels, { u"ReportLikeValue ", node.negated ? u"NOT LIKE " : u"LIKE ",
                pattern, dialect.likeEscape() });
            matches = matches.sql.isEmpty() ? match : nested(1, { matches, all ? u" AND " : u" OR ", match });
            item = made(QString(), QString(), 0);
            itemHasExpression = false;
        };
        for (const Part &p : list.parts) {
            if (!p.node && m_tree.token(p.token).kind == TokenKind::Comma) {
                flush();
                continue;
            }
            const Written part = p.node ? write(*p.node) : token(p.token);
            item.append(part);
            if (p.node)
                item.depth = std::max(item.depth, part.depth);
            itemHasExpression = itemHasExpression || p.node;
        }
        flush();
        // The query is a node, and the value is read inside it.
        const CallArgument value = nested(1, { left.argument() });
        const CallArgument query = nested(1, { u"(SELECT ", matches, u" FROM (SELECT ", value,
            u" AS ReportLikeValue) AS ReportLike)" });
        w.sql = query.sql;
        w.depth = query.depth;
        return w;
    }
    Written pattern = write(*node.child(size_t(node.pattern)));
    if (caseless && engines)
        rewritten(pattern, lower(pattern.argument()));
    w.append(pattern);
    w.depth = w.open || pattern.open ? left.depth + pattern.depth + levels - 1 : std::max(w.depth, pattern.depth + levels);
    w.open = w.open || pattern.open;
    if (node.escape < 0) {
        if (node.quantifier < 0)
            w.sql += dialect.likeEscape();
        return w;
    }
    for (size_t k = size_t(node.pattern) + 1; k < node.parts.size(); ++k) {
        const Written part = node.parts[k].node ? write(*node.parts[k].node) : token(node.parts[k].token);
        w.append(part);
        if (node.parts[k].node) {
            w.depth = w.open || part.open ? w.depth + part.depth : std::max(w.depth, part.depth + levels);
            w.open = w.open || part.open;
        }
    }
    return w;
}

void ExprWriter::dateOperand(Written &date, Written &other)
{
    const ValueKind kind = kindOf(date);
    if (!isDateKind(kind) || kindOf(other) != ValueKind::Text)
        return;
    const bool withTime = kind == ValueKind::DateTime;
    if (other.textLiteral) {
        bool hasTime = false;
        const std::optional<QDateTime> read = readReportDate(other.text, &hasTime);
        if (!read)
            refuseExpression(QStringLiteral("表达式中的“%1”不是日期,日期写作 2023-07-03 或 07/03/2023").arg(other.text));
        rewritten(other, m_translator.m_dialect.dateLiteral(*read, hasTime, withTime));
        other.textLiteral = false;
    } else {
        // A text parameter's value is known when it is bound: no date is refused
        // as a date parameter's is, not read as NULL at every row.
        if (other.parameter >= 0 && m_useValues && m_translator.m_binding)
            ParameterDateValue(m_query->Parameters[other.parameter]);
        rewritten(other, m_translator.m_dialect.dateOf(other.argument(), withTime));
        other.numberCall = false;
        other.textCall = false;
    }
    other.kind = kind;
    other.column = false;
}

void ExprWriter::textOperand(Written &text, Written &other, bool inOrder)
{
    if (!m_translator.m_dialect.readsJoinedNumbers() || kindOf(text) != ValueKind::Text
        || kindOf(other) != ValueKind::Number)
        return;
    if (inOrder) {
        // Codes 100 to 199 are 100 to 199, never 1000 or 10001 as texts would
        // order them; a text that reads as no number is in no range.
        const CallArgument number = nested(1, { u"NumberOf(", text.argument(), u")" });
        text = made(text.lead, number.sql, number.depth, ValueKind::Number);
        return;
    }
    const QString digits = other.numberLiteral ? numberLiteralText(other.sql) : QString();
    if (!digits.isEmpty()) {
        rewritten(other, CallArgument { sqlTextLiteral(digits) });
        other.textLiteral = true;
        other.text = digits;
    } else {
        rewritten(other, nested(1, { u"TextOf(", other.argument(), u")" }));
        other.textCall = true;
    }
    other.numberLiteral = false;
    other.numberCall = false;
    other.kind = ValueKind::Text;
}

// A comparison, BETWEEN or IN: beside a date a text compares as a date,
// beside a text a number as its text, or in order the text as its number.
Written ExprWriter::compared(const Node &node)
{
    std::vector<Written> parts;
    bool inOrder = node.kind == NodeKind::Between;
    if (node.kind == NodeKind::Compare && !node.parts[1].node) {
        const QString &op = m_tree.token(node.parts[1].token).value;
        inOrder = op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=")
            || op == QLatin1String(">=");
    }
    const auto rules = [&](Written &a, Written &b) {
        dateOperand(a, b);
        textOperand(a, b, inOrder);
    };
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        if (node.kind == NodeKind::In && p.node && p.node->kind == NodeKind::Group && !parts.empty()
            && !isSubquery(m_tree, *p.node->child(1))) {
            // Each item of the list against the value, each written once; the
            // brackets and the list in them count a level each, as any node
            // written does.
            ExprDepth::Step group(m_translator.m_depth);
            ExprDepth::Step list(m_translator.m_depth);
            Written items = token(p.node->parts[0].token);
            items.depth = 0;
            for (const Part &q : p.node->child(1)->parts) {
                Written item = q.node ? write(*q.node) : token(q.token);
                if (q.node) {
                    rules(parts.front(), item);
                    items.depth = std::max(items.depth, item.depth);
                }
                items.append(item);
            }
            items.append(token(p.node->parts[2].token));
            parts.push_back(items);
            continue;
        }
        parts.push_back(p.node ? write(*p.node) : token(p.token));
    }
    if (node.kind != NodeKind::In)
        for (size_t a = 0; a < parts.size(); ++a)
            for (size_t b = 0; b < parts.size(); ++b)
                if (a != b && node.parts[a].node && node.parts[b].node)
                    rules(parts[a], parts[b]);
    // One node per operator between the operands (x = y = z: two), and one
    // for NOT (NOT IN, NOT BETWEEN): at least as many as SQLite counts.
    int deepest = 0;
    int sum = 0;
    int levels = -1;
    int nots = 0;
    bool open = false;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (node.parts[k].node) {
            deepest = std::max(deepest, parts[k].depth);
            sum += parts[k].depth;
            open = open || parts[k].open;
            ++levels;
        } else if (sameWord(m_tree.token(node.parts[k].token).value, "NOT")) {
            ++nots;
        }
    }
    Written w = made(parts[0].lead, parts[0].sql, open ? sum + nots : deepest + std::max(levels, 1) + nots);
    w.open = open;
    for (size_t k = 1; k < parts.size(); ++k)
        w.append(parts[k]);
    return w;
}

Written ExprWriter::caseExpression(const Node &node)
{
    std::vector<Written> parts;
    QList<Written> results; // the parts after THEN or ELSE
    std::vector<size_t> resultAt;
    bool result = false;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        parts.push_back(p.node ? write(*p.node) : token(p.token));
        if (p.node && result) {
            results << parts.back();
            resultAt.push_back(k);
        }
        result = !p.node
            && (sameWord(m_tree.token(p.token).value, "THEN") || sameWord(m_tree.token(p.token).value, "ELSE"));
    }
    QList<ValueKind> kinds;
    for (Written &r : results)
        kinds << kindOf(r);
    const ValueKind gives = commonKind(kinds);
    if (gives == ValueKind::Text) {
        asTexts(results);
        for (size_t r = 0; r < resultAt.size(); ++r)
            parts[resultAt[r]] = results[qsizetype(r)];
    }
    // One node above every operand, condition and result.
    int deepest = 0;
    for (size_t k = 0; k < parts.size(); ++k)
        if (node.parts[k].node)
            deepest = std::max(deepest, parts[k].depth);
    Written w = made(parts[0].lead, parts[0].sql, deepest + 1, gives);
    for (size_t k = 1; k < parts.size(); ++k)
        w.append(parts[k]);
    return w;
}

void ExprWriter::asTexts(QList<Written> &branches)
{
    if (!m_translator.m_dialect.readsJoinedNumbers())
        return;
    for (Written &b : branches) {
        if (kindOf(b) == ValueKind::Text)
            continue;
        rewritten(b, joinedText(b));
        b.numberLiteral = false;
        b.numberCall = false;
        b.textCall = true;
        b.kind = ValueKind::Text;
    }
}

Written ExprWriter::cast(const Node &node)
{
    const bool call = !node.parts[0].node; // CAST ( x AS type ) rather than x :: type
    const size_t typeAt = call ? 4 : 2;
    const size_t typeEnd = call ? node.parts.size() - 1 : node.parts.size();
    const CastType type = castTypeOf(m_tree, node);
    StatementText typeText;
    for (size_t k = typeAt; k < typeEnd; ++k) {
        const Written part = token(node.parts[k].token);
        typeText += part.lead;
        typeText += part.sql;
    }
    Written x = write(*node.child(call ? 2 : 0));
    // A date has no number both engines share (days since when?).
    if (isDateKind(kindOf(x)) && type.kind() == ValueKind::Number)
        refuseExpression(QStringLiteral("表达式中的日期不能转换为“%1”,日期相差的天数请用 DATEDIFF").arg(typeText.text().trimmed()));
    Written w;
    if (call) {
        w = token(node.parts[0].token);
        w.append(token(node.parts[1].token));
        w.append(x);
        w.append(token(node.parts[3].token));
        w.sql += typeText;
        w.append(token(node.parts.back().token));
    } else {
        // x::type is PostgreSQL's alone: CAST on every engine.
        w.lead = x.lead;
        w.sql = nested(0, { u"CAST(", x.argument(), u" AS ", typeText.text().trimmed(), u")" }).sql;
    }
    w.depth = x.depth + 1;
    takeCall(w, m_translator.m_dialect.cast(x.argument(), kindOf(x), type, w.argument()));
    w.kind = type.kind();
    return w;
}

Written ExprWriter::collate(const Node &node)
{
    Written x = write(*node.child(0));
    // The collation is code-point order (checkNames): every engine's own.
    const CallArgument collated = m_translator.m_dialect.textColumn(x.argument());
    Written w = made(x.lead, collated.sql, collated.depth, x.kind);
    w.open = x.open;
    w.column = x.column;
    w.viewId = x.viewId;
    w.columnName = x.columnName;
    return w;
}

} // namespace userreport
