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

Written made(const QString &lead, const QString &sql, ValueKind kind = ValueKind::Unknown)
{
    Written w;
    w.lead = lead;
    w.sql = sql;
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
}

} // namespace

ExprWriter::ExprWriter(ExpressionTranslator &translator, const ExprTree &tree, const TRepQuery *query, bool useValues,
    const NameResolution &resolved)
    : m_translator(translator)
    , m_tree(tree)
    , m_query(query)
    , m_useValues(useValues)
    , m_resolved(resolved)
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
    return writeNode(node);
}

Written ExprWriter::writeNode(const Node &node)
{
    switch (node.kind) {
    case NodeKind::Leaf: {
        Written w = token(node.parts.front().token);
        bookColumn(w, node.parts.front().token);
        return w;
    }
    case NodeKind::Sequence:
        return sequence(node);
    case NodeKind::Query:
        return query(node);
    case NodeKind::Item:
        return item(node);
    case NodeKind::Group: {
        Written inner = write(*node.child(1));
        Written w = token(node.parts[0].token);
        const Written close = token(node.parts[2].token);
        w.sql += inner.whole() + close.whole();
        const bool single = node.child(1)->parts.size() == 1 && node.child(1)->parts[0].node;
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
        w.sql += operand.whole();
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

Written ExprWriter::asWritten(const Node &node)
{
    Written w;
    bool first = true;
    for (const Part &p : node.parts) {
        Written part = p.node ? write(*p.node) : token(p.token);
        if (first) {
            w.lead = part.lead;
            w.sql = part.sql;
            first = false;
        } else {
            w.sql += part.whole();
        }
    }
    return w;
}

void ExprWriter::bookColumn(Written &w, int token)
{
    const auto found = m_resolved.constFind(token);
    if (found == m_resolved.constEnd())
        return;
    w.column = true;
    w.viewId = found->viewId;
    w.columnName = found->column;
}

// A query of one column gives what that column gives.
Written ExprWriter::query(const Node &node)
{
    Written w;
    int items = 0;
    bool inList = true;
    ValueKind selected = ValueKind::Unknown;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part = p.node ? write(*p.node) : token(p.token);
        if (!p.node) {
            const Token &t = m_tree.token(p.token);
            inList = inList && !(t.kind == TokenKind::Name && sameWord(t.value, "FROM"));
        } else if (inList) {
            ++items;
            selected = p.node->kind == NodeKind::AllColumns ? ValueKind::Unknown : kindOf(part);
        }
        if (k == 0)
            w = made(part.lead, part.sql.text());
        else
            w.sql += part.whole();
    }
    w.kind = items == 1 ? selected : ValueKind::Unknown;
    return w;
}

Written ExprWriter::item(const Node &node)
{
    Written w = write(*node.child(0));
    for (size_t k = 1; k < node.parts.size(); ++k)
        w.sql += token(node.parts[k].token).whole();
    return w;
}

Written ExprWriter::sequence(const Node &node)
{
    Written w;
    ValueKind selected = ValueKind::Unknown;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part = p.node ? write(*p.node) : token(p.token);
        if (k == 0) {
            w = part;
        } else {
            w.sql += part.whole();
        }
    }
    if (node.parts.size() != 1 || !node.parts[0].node) {
        const QString lead = w.lead;
        const QString sql = w.sql;
        w = Written();
        w.lead = lead;
        w.sql = sql;
        w.kind = selected;
    }
    return w;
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
        arguments << CallArgument { a.whole() + trailing[k], a.numberLiteral, a.textLiteral, a.numberCall, a.textCall };
    }
    takeCall(w, m_translator.m_dialect.functionCall(name, arguments));
    w.kind = gives;
    return w;
}

QString ExprWriter::joinedText(Written &side)
{
    const ValueKind kind = kindOf(side);
    if (isDateKind(kind))
        return m_translator.m_dialect.dateAsText(side.sql, kind == ValueKind::DateTime);
    return QStringLiteral("TextOf(") + side.sql + QLatin1Char(')');
}

Written ExprWriter::daysAdded(Written &date, const QList<DayStep> &days)
{
    Written w = made(date.lead, QString(), ValueKind::DateTime);
    takeCall(w, m_translator.m_dialect.functionCall(QStringLiteral("DATEADD"),
        QList<CallArgument> { CallArgument { QStringLiteral("day") }, m_translator.m_dialect.dayCount(days),
            CallArgument { date.sql } }));
    return w;
}

// Operands of one level, left to right. "+" beside a text and "||" join texts
// on the engines: a side that is not known to be a text is read through
// TextOf, so a number joins as its text by the one rule of argumenttext.h. A
// product is a number whatever its factors; a join is a text.
Written ExprWriter::chain(const Node &node)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    const bool readsNumbers = dialect.readsJoinedNumbers();
    Written acc = write(*node.child(0));
    // A date's run of days added and taken ([日期] + 1 - 2 + ...) is one
    // DATEADD, written when the run ends: a flat chain stays flat.
    std::optional<Written> date;
    QList<DayStep> days;
    const auto endRun = [&] {
        if (date)
            acc = daysAdded(*date, days);
        date.reset();
        days.clear();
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
                    acc.sql = joinedText(acc);
                const QString rightSql = readsNumbers && !rightText ? right.lead + joinedText(right) : right.whole();
                acc.sql += op.lead + QStringLiteral("||") + rightSql;
                acc = made(acc.lead, acc.sql, ValueKind::Text);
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
                    days << DayStep { CallArgument { acc.sql, acc.numberLiteral }, false };
                } else {
                    if (!date)
                        date = acc;
                    days << DayStep { CallArgument { right.sql, right.numberLiteral }, false };
                }
                continue;
            }
            if (minus && isDateKind(leftKind) && !isDateKind(rightKind) && rightKind != ValueKind::Text) {
                if (!date)
                    date = acc;
                days << DayStep { CallArgument { right.sql, right.numberLiteral }, true };
                continue;
            }
            refuseExpression(QStringLiteral("表达式中的日期不能用“%1”计算,日期加减天数写作 [日期] + 1,其余请用 DATEADD、DATEDIFF").arg(o));
        }
        endRun();
        if (plus || bar) {
            acc.sql += op.whole() + right.whole();
            acc = made(acc.lead, acc.sql, bar ? ValueKind::Unknown : ValueKind::Number);
            continue;
        }
        if (o == QLatin1String("/") || o == QLatin1String("%"))
            acc.sql += op.whole() + right.lead + dialect.divisor(right.sql);
        else
            acc.sql += op.whole() + right.whole();
        const bool arithmetic = o == QLatin1String("-") || o == QLatin1String("*") || o == QLatin1String("/")
            || o == QLatin1String("%") || o == QLatin1String("^");
        acc = made(acc.lead, acc.sql, arithmetic ? ValueKind::Number : ValueKind::Unknown);
    }
    endRun();
    return acc;
}

Written ExprWriter::like(const Node &node)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    Written left = write(*node.child(0));
    // A date is matched in its stored text form.
    const ValueKind leftKind = kindOf(left);
    if (isDateKind(leftKind))
        left.sql = dialect.dateAsText(left.sql, leftKind == ValueKind::DateTime);
    const Token &likeToken = m_tree.token(node.parts[size_t(node.like)].token);
    const bool caseless = likeToken.kind == TokenKind::Name && sameWord(likeToken.value, "ILIKE");
    const bool engines = dialect.readsJoinedNumbers();
    if (caseless && engines)
        left.sql = dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { left.sql } }).sql;
    Written w = made(left.lead, left.sql);
    for (size_t k = 1; k < size_t(node.pattern); ++k) {
        Written part = token(node.parts[k].token);
        if (int(k) == node.like && caseless && engines)
            part.sql = QStringLiteral("LIKE");
        w.sql += part.whole();
    }
    if (node.quantifier >= 0 && engines) {
        // Neither engine reads ANY/ALL beside LIKE alike (SQLite not at all):
        // the value once, each pattern of the list matched against it.
        const Node &list = *node.child(size_t(node.pattern))->child(1);
        if (isSubquery(m_tree, list) || node.escape >= 0)
            refuseExpression(QStringLiteral("表达式中的 LIKE ANY/ALL 只能用于模式列表,不带 ESCAPE"));
        const bool all = sameWord(m_tree.token(node.parts[size_t(node.quantifier)].token).value, "ALL");
        StatementText matches;
        StatementText item;
        bool itemHasExpression = false;
        auto flush = [&] {
            if (!itemHasExpression)
                refuseExpression(QStringLiteral("表达式中的 LIKE %1 缺少模式").arg(all ? QStringLiteral("ALL") : QStringLiteral("ANY")));
            if (!matches.isEmpty())
                matches += all ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            matches += QStringLiteral("ReportLikeValue ") + (node.negated ? QStringLiteral("NOT LIKE ") : QStringLiteral("LIKE "))
                + (caseless ? dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { item } }).sql : item.text())
                + dialect.likeEscape();
            item.clear();
            itemHasExpression = false;
        };
        for (const Part &p : list.parts) {
            if (!p.node && m_tree.token(p.token).kind == TokenKind::Comma) {
                flush();
                continue;
            }
            item += p.node ? write(*p.node).whole() : token(p.token).whole();
            itemHasExpression = itemHasExpression || p.node;
        }
        flush();
        w.sql = StatementText::joined({ u"(SELECT ", matches.text(), u" FROM (SELECT ", left.sql.text(),
            u" AS ReportLikeValue) AS ReportLike)" });
        return w;
    }
    Written pattern = write(*node.child(size_t(node.pattern)));
    if (caseless && engines)
        pattern.sql = dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { pattern.sql } }).sql;
    w.sql += pattern.whole();
    if (node.escape < 0) {
        if (node.quantifier < 0)
            w.sql += dialect.likeEscape();
        return w;
    }
    for (size_t k = size_t(node.pattern) + 1; k < node.parts.size(); ++k)
        w.sql += node.parts[k].node ? write(*node.parts[k].node).whole() : token(node.parts[k].token).whole();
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
        other.sql = m_translator.m_dialect.dateLiteral(*read, hasTime, withTime);
        other.textLiteral = false;
    } else {
        // A text parameter's value is known when it is bound: no date is refused
        // as a date parameter's is, not read as NULL at every row.
        if (other.parameter >= 0 && m_useValues && m_translator.m_binding)
            ParameterDateValue(m_query->Parameters[other.parameter]);
        other.sql = m_translator.m_dialect.dateOf(other.sql, withTime);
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
        text.sql = QStringLiteral("NumberOf(") + text.sql + QLatin1Char(')');
        text = made(text.lead, text.sql, ValueKind::Number);
        return;
    }
    const QString digits = other.numberLiteral ? numberLiteralText(other.sql) : QString();
    if (!digits.isEmpty()) {
        other.sql = sqlTextLiteral(digits);
        other.textLiteral = true;
        other.text = digits;
    } else {
        other.sql = QStringLiteral("TextOf(") + other.sql + QLatin1Char(')');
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
            for (const Part &q : p.node->child(1)->parts) {
                Written item = q.node ? write(*q.node) : token(q.token);
                if (q.node)
                    rules(parts.front(), item);
                items.sql += item.whole();
            }
            items.sql += token(p.node->parts[2].token).whole();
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
    Written w = made(parts[0].lead, parts[0].sql);
    for (size_t k = 1; k < parts.size(); ++k)
        w.sql += parts[k].whole();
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
    Written w = made(parts[0].lead, parts[0].sql, gives);
    for (size_t k = 1; k < parts.size(); ++k)
        w.sql += parts[k].whole();
    return w;
}

void ExprWriter::asTexts(QList<Written> &branches)
{
    if (!m_translator.m_dialect.readsJoinedNumbers())
        return;
    for (Written &b : branches) {
        if (kindOf(b) == ValueKind::Text)
            continue;
        b.sql = joinedText(b);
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
    QString typeText;
    for (size_t k = typeAt; k < typeEnd; ++k)
        typeText += token(node.parts[k].token).whole();
    Written x = write(*node.child(call ? 2 : 0));
    // A date has no number both engines share (days since when?).
    if (isDateKind(kindOf(x)) && type.kind() == ValueKind::Number)
        refuseExpression(QStringLiteral("表达式中的日期不能转换为“%1”,日期相差的天数请用 DATEDIFF").arg(typeText.trimmed()));
    Written w;
    if (call) {
        w = token(node.parts[0].token);
        w.sql += token(node.parts[1].token).whole() + x.whole() + token(node.parts[3].token).whole() + typeText
            + token(node.parts.back().token).whole();
    } else {
        // x::type is PostgreSQL's alone: CAST on every engine.
        w.lead = x.lead;
        w.sql = QStringLiteral("CAST(") + x.sql + QStringLiteral(" AS ") + typeText.trimmed() + QLatin1Char(')');
    }
    takeCall(w, m_translator.m_dialect.cast(x.sql, kindOf(x), type, w.sql));
    w.kind = type.kind();
    return w;
}

Written ExprWriter::collate(const Node &node)
{
    Written x = write(*node.child(0));
    // The collation is code-point order (checkNames): every engine's own.
    Written w = made(x.lead, m_translator.m_dialect.textColumn(x.sql), x.kind);
    w.column = x.column;
    w.viewId = x.viewId;
    w.columnName = x.columnName;
    return w;
}

} // namespace userreport
