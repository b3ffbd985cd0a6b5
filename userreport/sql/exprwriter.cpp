#include "userreport/sql/exprwriter.h"

#include "platform/exception.h"
#include "userreport/sql/casttype.h"
#include "userreport/sql/exprnames.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

#include <algorithm>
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
            if (p >= 0 && m_useValues && m_translator.m_binding)
                w.marker = w.sql.text();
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
        return compared(node);
    case NodeKind::In:
        return inList(node);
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
    // Its clauses side by side: as deep as the deepest, one level for the query.
    int deepest = 0;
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
        deepest = std::max(deepest, part.depth);
        if (k == 0)
            w = made(part.lead, part.sql, 1);
        else
            w.append(part);
    }
    w.kind = items == 1 ? selected : ValueKind::Unknown;
    w.depth = deepest + 1;
    return w;
}

Written ExprWriter::item(const Node &node)
{
    Written w = write(*node.child(0));
    for (size_t k = 1; k < node.parts.size(); ++k)
        w.append(token(node.parts[k].token));
    return w;
}

Written ExprWriter::sequence(const Node &node)
{
    Written w;
    ValueKind selected = ValueKind::Unknown;
    // Side by side (a query's clauses): each is as deep as it is.
    int deepest = 0;
    bool open = false;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part = p.node ? write(*p.node) : token(p.token);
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
    const bool nullIf = sameWord(nameToken.value, "NULLIF");
    const bool isNull = sameWord(nameToken.value, "ISNULL");
    ValueKind gives = ValueKind::Unknown;
    if (isNull || sameWord(nameToken.value, "COALESCE")) {
        gives = branches(written, isNull);
    } else {
        // NULLIF compares its arguments: a text beside a date there is a date too.
        if (nullIf)
            for (qsizetype d = 0; d < written.size(); ++d) {
                if (!isDateKind(kindOf(written[d])))
                    continue;
                for (qsizetype k = 0; k < written.size(); ++k)
                    if (k != d)
                        dateOperand(written[d], written[k]);
                break;
            }
        QList<ValueKind> kinds;
        for (Written &a : written)
            kinds << kindOf(a);
        gives = callKind(nameToken.value, kinds);
    }
    // Where the function reads a date, a text parameter is read as one.
    if (const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(nameToken.value);
        entry && entry->Reads.size() == written.size())
        for (qsizetype k = 0; k < written.size(); ++k)
            if (entry->Reads[k] == ArgumentKind::Date)
                parameterAs(written[k], ValueKind::DateTime);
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
        // Beside an operator of numbers a text is its number.
        if (readsNumbers && !plus && !bar) {
            asNumber(acc);
            asNumber(right);
        }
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
        const std::optional<QDateTime> read = textAsDate(other.text, &hasTime);
        if (!read)
            refuseExpression(QStringLiteral("表达式中的“%1”不是日期,日期写作 2023-07-03 或 07/03/2023").arg(other.text));
        rewritten(other, m_translator.m_dialect.dateLiteral(*read, hasTime, withTime));
        other.textLiteral = false;
    } else {
        parameterAs(other, kind);
        rewritten(other, m_translator.m_dialect.dateOf(other.argument(), withTime));
        other.numberCall = false;
        other.textCall = false;
    }
    other.kind = kind;
    other.column = false;
}

void ExprWriter::asNumber(Written &w)
{
    if (kindOf(w) != ValueKind::Text)
        return;
    if (w.textLiteral) {
        const QString number = textAsNumber(w.text);
        if (number.isEmpty())
            refuseExpression(QStringLiteral("表达式中的“%1”不是数字").arg(w.text));
        // A sign of its own: after a "-" it would start a comment.
        rewritten(w, CallArgument { number.startsWith(u'-') ? QLatin1Char('(') + number + QLatin1Char(')') : number });
        w.textLiteral = false;
        w.numberLiteral = true;
    } else {
        parameterAs(w, ValueKind::Number);
        rewritten(w, nested(1, { u"NumberOf(", w.argument(), u")" }));
        w.numberCall = true;
        w.textCall = false;
    }
    w.kind = ValueKind::Number;
    w.column = false;
}

void ExprWriter::exactNumber(Written &w)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    const ValueKind kind = kindOf(w);
    const QString digits = w.numberLiteral ? numberLiteralText(w.sql) : QString();
    if (kind == ValueKind::Text && w.textLiteral) {
        const QString number = textAsNumber(w.text);
        if (number.isEmpty())
            refuseExpression(QStringLiteral("表达式中的“%1”不是数字").arg(w.text));
        rewritten(w, CallArgument { dialect.exactNumberLiteral(number) });
    } else if (!digits.isEmpty()) {
        rewritten(w, CallArgument { dialect.exactNumberLiteral(digits) });
    } else {
        if (kind == ValueKind::Text)
            parameterAs(w, ValueKind::Number);
        rewritten(w, dialect.exactNumber(w.argument(), kind == ValueKind::Text));
    }
    w.textLiteral = false;
    w.numberLiteral = false;
    w.numberCall = false;
    w.textCall = false;
    w.column = false;
    w.kind = ValueKind::Number;
}

void ExprWriter::parameterAs(Written &w, ValueKind kind)
{
    if (w.parameter < 0 || !m_useValues || kindOf(w) != ValueKind::Text)
        return;
    const TRepParameter *p = m_query->Parameters[w.parameter];
    const QString value = isDateKind(kind) ? ParameterTextAsDate(p) : ParameterTextAsNumber(p);
    if (!w.marker.isEmpty())
        m_translator.m_binding->rebind(w.marker, value);
    else if (!m_translator.m_binding)
        w.sql = sqlTextLiteral(value);
}

// A comparison or BETWEEN: its operands meet at the highest kind among them
// (valuekind.h); beside a date a text is a date, beside a number both sides
// are exact numbers.
Written ExprWriter::compared(const Node &node)
{
    std::vector<Written> parts;
    std::vector<size_t> operands;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        parts.push_back(p.node ? write(*p.node) : token(p.token));
        if (p.node)
            operands.push_back(k);
    }
    ValueKind kind = ValueKind::Unknown;
    bool text = false;
    for (size_t o : operands) {
        kind = meetingKind(kind, kindOf(parts[o]));
        text = text || kindOf(parts[o]) == ValueKind::Text;
    }
    if (text && isDateKind(kind)) {
        const auto date = std::find_if(operands.begin(), operands.end(), [&](size_t o) { return kindOf(parts[o]) == kind; });
        for (size_t o : operands)
            if (o != *date)
                dateOperand(parts[*date], parts[o]);
    } else if (text && kind == ValueKind::Number && m_translator.m_dialect.readsJoinedNumbers()) {
        for (size_t o : operands)
            exactNumber(parts[o]);
    }
    // One node per operator between the operands (x = y = z: two), and one
    // for NOT (NOT BETWEEN): at least as many as SQLite counts.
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

Written ExprWriter::inList(const Node &node)
{
    const Node &group = *node.parts.back().node;
    if (isSubquery(m_tree, *group.child(1)))
        return asWritten(node);
    Written value = write(*node.child(0));
    std::vector<Written> words; // [NOT] IN
    for (size_t k = 1; k + 1 < node.parts.size(); ++k)
        words.push_back(token(node.parts[k].token));
    // Each item of the list written once; the brackets and the list in them
    // count a level each, as any node written does.
    ExprDepth::Step brackets(m_translator.m_depth);
    ExprDepth::Step list(m_translator.m_depth);
    const Written open = token(group.parts[0].token);
    const Written close = token(group.parts[2].token);
    std::vector<Written> items;
    for (const Part &q : group.child(1)->parts)
        if (q.node)
            items.push_back(write(*q.node));
    const ValueKind valueKind = kindOf(value);
    const bool engines = m_translator.m_dialect.readsJoinedNumbers();
    // A text value beside number items is its exact number for those; a
    // number value makes every text item a number.
    bool numbers = false;
    bool texts = false;
    for (Written &item : items) {
        const ValueKind k = kindOf(item);
        dateOperand(value, item);
        numbers = numbers || (valueKind == ValueKind::Text && k == ValueKind::Number);
        texts = texts || k == ValueKind::Text;
    }
    // The items side by side through the sink; the deepest of them.
    const auto listed = [](Written &out, const std::vector<Written *> &of) {
        int deepest = 0;
        for (size_t i = 0; i < of.size(); ++i) {
            if (i) {
                out.sql += u",";
                out.sql += of[i]->lead;
            }
            out.sql += of[i]->sql;
            deepest = std::max(deepest, of[i]->depth);
        }
        return deepest;
    };
    std::vector<Written *> all;
    for (Written &item : items)
        all.push_back(&item);
    if (engines && valueKind == ValueKind::Number && texts) {
        exactNumber(value);
        for (Written &item : items)
            exactNumber(item);
    } else if (engines && numbers) {
        std::vector<Written *> numberItems;
        std::vector<Written *> others;
        for (Written &item : items) {
            if (kindOf(item) == ValueKind::Number) {
                exactNumber(item);
                numberItems.push_back(&item);
            } else {
                others.push_back(&item);
            }
        }
        Written exact = value;
        exactNumber(exact);
        if (!others.empty()) {
            // Two lists, each of one kind: x IN (a, b) is x = a OR x = b.
            Written w = made(value.lead, StatementText(), 1);
            w.sql += node.negated ? u"NOT ((" : u"((";
            w.sql += exact.sql;
            w.sql += u") IN (";
            int deepest = std::max(exact.depth, listed(w, numberItems));
            w.sql += u") OR (";
            w.sql += value.sql;
            w.sql += u") IN (";
            deepest = std::max({ deepest, value.depth, listed(w, others) });
            w.sql += u"))";
            // IN twice under OR, and NOT over them.
            w.depth = deepest + 2 + (node.negated ? 1 : 0);
            return w;
        }
        value = exact;
    }
    // One level for IN and one for NOT, over the deepest of the value and the items.
    Written w = made(value.lead, value.sql, 1);
    int nots = 0;
    for (const Written &word : words) {
        w.append(word);
        if (sameWord(word.sql.text().trimmed(), "NOT"))
            ++nots;
    }
    w.append(open);
    Written itemsText = made(QString(), StatementText(), 0);
    const int deepest = listed(itemsText, all);
    w.append(itemsText);
    w.append(close);
    w.depth = value.open ? value.depth + deepest + 1 + nots : std::max(value.depth, deepest) + 1 + nots;
    w.open = value.open;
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
    const ValueKind gives = branches(results, false);
    for (size_t r = 0; r < resultAt.size(); ++r)
        parts[resultAt[r]] = results[qsizetype(r)];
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

ValueKind ExprWriter::branches(QList<Written> &branches, bool firstDecides)
{
    QList<Branch> kinds;
    for (Written &b : branches)
        kinds << Branch { kindOf(b), b.textLiteral ? std::optional<QString>(b.text) : std::nullopt };
    const ValueKind gives = branchesKind(kinds, firstDecides);
    if (gives == ValueKind::Text) {
        asTexts(branches);
    } else if (isDateKind(gives)) {
        const auto date = std::find_if(branches.begin(), branches.end(), [&](Written &b) { return kindOf(b) == gives; });
        for (Written &b : branches)
            if (date != branches.end() && &b != &*date)
                dateOperand(*date, b);
    } else if (gives == ValueKind::Number && m_translator.m_dialect.readsJoinedNumbers()) {
        for (Written &b : branches)
            asNumber(b);
    }
    return gives;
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
