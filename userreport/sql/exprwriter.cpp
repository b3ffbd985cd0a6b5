#include "userreport/sql/exprwriter.h"

#include "platform/exception.h"
#include "userreport/sql/exprtranslator.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/sqlfunctioncatalogue.h"

#include <optional>

namespace userreport {

namespace {

[[noreturn]] void refuseFunction(const QString &name)
{
    refuseExpression(QStringLiteral("表达式中的“%1”不是可用的函数,请从函数列表中选用").arg(name));
}

bool isTextType(const QString &type)
{
    for (const char *t : { "VARCHAR", "CHAR", "CHARACTER", "TEXT", "NVARCHAR", "NCHAR" })
        if (sameWord(type, t))
            return true;
    return false;
}

// The types a cast may name: those both engines read alike enough.
std::optional<ValueKind> typeKind(const QString &type)
{
    if (isTextType(type))
        return ValueKind::Text;
    if (sameWord(type, "DATE"))
        return ValueKind::Date;
    if (sameWord(type, "TIMESTAMP") || sameWord(type, "DATETIME"))
        return ValueKind::DateTime;
    for (const char *t : { "INT", "INTEGER", "BIGINT", "SMALLINT", "NUMERIC", "DECIMAL", "REAL", "FLOAT", "DOUBLE",
             "MONEY", "BOOLEAN", "BOOL" })
        if (sameWord(type, t))
            return ValueKind::Number;
    return std::nullopt;
}

Written made(const QString &lead, const QString &sql, ValueKind kind = ValueKind::Unknown)
{
    Written w;
    w.lead = lead;
    w.sql = sql;
    w.kind = kind;
    return w;
}

bool isDateKind(ValueKind k)
{
    return k == ValueKind::Date || k == ValueKind::DateTime;
}

ValueKind parameterKind(const TRepQuery *query, const QString &token)
{
    const int p = query->Parameters.indexOf(parameterName(token));
    if (p < 0)
        return ValueKind::Unknown;
    const QString &type = query->Parameters[p]->DataType;
    if (type == QStringLiteral("字符"))
        return ValueKind::Text;
    if (type == QStringLiteral("日期"))
        return ValueKind::Date;
    if (type == QStringLiteral("整数") || type == QStringLiteral("实数"))
        return ValueKind::Number;
    return ValueKind::Unknown;
}

} // namespace

ExprWriter::ExprWriter(ExpressionTranslator &translator, const ExprTree &tree, const TRepQuery *query, bool useValues)
    : m_translator(translator)
    , m_tree(tree)
    , m_query(query)
    , m_useValues(useValues)
{
}

ValueKind ExprWriter::kindOf(Written &w)
{
    if (w.kind == ValueKind::Unknown && w.column) {
        w.column = false;
        switch (m_translator.m_catalogue.columnKind(w.viewId, w.columnName)) {
        case ColumnKind::Text:
            w.kind = ValueKind::Text;
            break;
        case ColumnKind::Date:
            w.kind = ValueKind::Date;
            break;
        case ColumnKind::DateTime:
            w.kind = ValueKind::DateTime;
            break;
        default:
            break;
        }
        w.column = true;
    }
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
        if (last.state == ExpressionTranslator::LastReference::Text) {
            w.kind = ValueKind::Text;
        } else if (last.state == ExpressionTranslator::LastReference::Ask) {
            w.column = true;
            w.viewId = last.viewId;
            w.columnName = last.column;
        }
        break;
    }
    case TokenKind::Parameter:
        w.sql = m_translator.TranslateParameterRef(m_query, t.value, m_useValues);
        w.kind = parameterKind(m_query, t.value);
        break;
    default:
        w.sql = written;
        break;
    }
    return w;
}

Written ExprWriter::write(const Node &node)
{
    ExprDepth::Step deeper(m_translator.m_depth);
    Written w = writeNode(node);
    checkWrittenLength(w.lead.size() + w.sql.size());
    return w;
}

Written ExprWriter::writeNode(const Node &node)
{
    switch (node.kind) {
    case NodeKind::Leaf:
        return token(node.parts.front().token);
    case NodeKind::Sequence:
        return sequence(node);
    case NodeKind::Group: {
        Written inner = write(*node.child(1));
        Written w = token(node.parts[0].token);
        const Written close = token(node.parts[2].token);
        w.sql += inner.whole() + close.whole();
        const bool single = node.child(1)->parts.size() == 1 && node.child(1)->parts[0].node;
        if (single) {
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

// Names a subquery reads FROM are the report's own views: a catalogue, the
// server's settings or another table of the book are not for reports.
void ExprWriter::checkRelation(const Written &relation)
{
    const QString name = relation.sql.trimmed();
    QString bare = name;
    if (bare.startsWith(u'"') && bare.endsWith(u'"') && bare.size() >= 2)
        bare = bare.mid(1, bare.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    for (int i = 0; i < m_query->Views.count(); ++i)
        if (m_query->Views[i]->View_Id.compare(bare, Qt::CaseInsensitive) == 0)
            return;
    refuseExpression(QStringLiteral("表达式中的“%1”不是报表的数据视图,子查询只能读报表的数据视图").arg(bare));
}

Written ExprWriter::sequence(const Node &node)
{
    Written w;
    // Where a FROM list expects a relation: 1 after FROM, JOIN or a comma in it; 2 after one.
    int relation = 0;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part;
        if (p.node) {
            part = write(*p.node);
            if (relation == 1) {
                if (p.node->kind == NodeKind::Leaf || p.node->kind == NodeKind::Call)
                    checkRelation(part);
                relation = 2;
            }
        } else {
            const Token &t = m_tree.token(p.token);
            part = token(p.token);
            if (t.kind == TokenKind::Name && (sameWord(t.value, "FROM") || sameWord(t.value, "JOIN")))
                relation = 1;
            else if (t.kind == TokenKind::Comma && relation == 2)
                relation = 1;
            else if (t.kind == TokenKind::Name && (sameWord(t.value, "AS") || sameWord(t.value, "ONLY")))
                ;
            else
                relation = 0;
        }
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
    }
    return w;
}

Written ExprWriter::call(const Node &node)
{
    const Token &nameToken = m_tree.token(node.parts[0].token);
    const QString &text = m_tree.text();
    // The name the engine would call: quoted, it keeps its letter case and is
    // no function of the report language.
    if (nameToken.kind == TokenKind::QuotedName || !SqlFunctionCatalogue::offers(nameToken.value))
        refuseFunction(nameToken.value);
    Written w;
    w.lead = SqlLexer::trivia(text, nameToken);
    const QString name = text.mid(nameToken.start, nameToken.end - nameToken.start);
    QList<CallArgument> arguments;
    QList<Written> written;
    for (size_t k = 2; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        if (!p.node)
            continue;
        Written a = write(*p.node);
        // The blanks before the "," or ")" that ends it stay with it.
        const Token &after = m_tree.token(node.parts[k + 1].token);
        CallArgument argument { a.whole() + SqlLexer::trivia(text, after), a.oneCall, a.numberLiteral,
            a.textLiteral };
        arguments << argument;
        written << a;
    }
    w.sql = m_translator.m_dialect.functionCall(name, arguments);
    w.oneCall = true;
    const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(nameToken.value);
    if (entry && entry->Gives == ArgumentKind::Text)
        w.kind = ValueKind::Text;
    else if (entry && entry->Gives == ArgumentKind::Number)
        w.kind = ValueKind::Number;
    else if (entry && entry->Gives == ArgumentKind::Date)
        w.kind = ValueKind::DateTime;
    else if (sameWord(nameToken.value, "NULLIF") && !written.isEmpty())
        w.kind = kindOf(written[0]);
    else if (sameWord(nameToken.value, "ISNULL") || sameWord(nameToken.value, "COALESCE") || sameWord(nameToken.value, "MAX")
        || sameWord(nameToken.value, "MIN")) {
        for (Written &a : written)
            if (kindOf(a) == ValueKind::Text)
                w.kind = ValueKind::Text;
    }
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
    for (size_t k = 1; k + 1 < node.parts.size(); k += 2) {
        const Written op = token(node.parts[k].token);
        const QString &o = m_tree.token(node.parts[k].token).value;
        Written right = write(*node.child(k + 1));
        const bool plus = o == QLatin1String("+");
        const bool bar = o == QLatin1String("||");
        if (plus || bar) {
            const bool leftText = kindOf(acc) == ValueKind::Text;
            const bool rightText = kindOf(right) == ValueKind::Text;
            const bool joins = readsNumbers ? bar || leftText || rightText : plus && leftText && rightText;
            if (joins) {
                if (readsNumbers && !leftText)
                    acc.sql = QStringLiteral("TextOf(") + acc.sql + QLatin1Char(')');
                const QString rightSql = readsNumbers && !rightText
                    ? right.lead + QStringLiteral("TextOf(") + right.sql + QLatin1Char(')')
                    : right.whole();
                acc.sql += op.lead + QStringLiteral("||") + rightSql;
                acc = made(acc.lead, acc.sql, ValueKind::Text);
                continue;
            }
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
    return acc;
}

Written ExprWriter::like(const Node &node)
{
    const ReportDialect &dialect = m_translator.m_dialect;
    Written left = write(*node.child(0));
    // A date is matched in its stored text form.
    const ValueKind leftKind = left.column ? kindOf(left) : ValueKind::Unknown;
    if (left.column && isDateKind(leftKind))
        left.sql = dialect.dateAsText(left.sql, leftKind == ValueKind::DateTime);
    const Token &likeToken = m_tree.token(node.parts[size_t(node.like)].token);
    const bool caseless = likeToken.kind == TokenKind::Name && sameWord(likeToken.value, "ILIKE");
    const bool engines = dialect.readsJoinedNumbers();
    if (caseless && engines)
        left.sql = dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { left.sql } });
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
        if (isSubquery(list) || node.escape >= 0)
            refuseExpression(QStringLiteral("表达式中的 LIKE ANY/ALL 只能用于模式列表,不带 ESCAPE"));
        const bool all = sameWord(m_tree.token(node.parts[size_t(node.quantifier)].token).value, "ALL");
        QString matches;
        QString item;
        bool itemHasExpression = false;
        auto flush = [&] {
            if (!itemHasExpression)
                refuseExpression(QStringLiteral("表达式中的 LIKE %1 缺少模式").arg(all ? QStringLiteral("ALL") : QStringLiteral("ANY")));
            if (!matches.isEmpty())
                matches += all ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
            matches += QStringLiteral("ReportLikeValue ") + (node.negated ? QStringLiteral("NOT LIKE ") : QStringLiteral("LIKE "))
                + (caseless ? dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { item } }) : item)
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
        w.sql = QStringLiteral("(SELECT ") + matches + QStringLiteral(" FROM (SELECT ") + left.sql
            + QStringLiteral(" AS ReportLikeValue) AS ReportLike)");
        return w;
    }
    Written pattern = write(*node.child(size_t(node.pattern)));
    if (caseless && engines)
        pattern.sql = dialect.functionCall(QStringLiteral("LOWER"), QList<CallArgument> { CallArgument { pattern.sql } });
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

void ExprWriter::dateOperand(Written &column, Written &literal)
{
    const ValueKind kind = column.column ? kindOf(column) : column.kind;
    if (!isDateKind(kind) || !literal.textLiteral)
        return;
    bool hasTime = false;
    const std::optional<QDateTime> date = readReportDate(literal.text, &hasTime);
    if (!date)
        refuseExpression(QStringLiteral("表达式中的“%1”不是日期,日期写作 2023-07-03 或 07/03/2023").arg(literal.text));
    literal.sql = m_translator.m_dialect.dateLiteral(*date, hasTime, kind == ValueKind::DateTime);
}

// A comparison, BETWEEN or IN: a date column beside a text compares as dates.
Written ExprWriter::compared(const Node &node)
{
    std::vector<Written> parts;
    int columnAt = -1;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        if (node.kind == NodeKind::In && p.node && p.node->kind == NodeKind::Group && columnAt >= 0
            && isDateKind(kindOf(parts[size_t(columnAt)])) && !isSubquery(*p.node->child(1))) {
            // Each text of the list, each written once.
            Written list = token(p.node->parts[0].token);
            for (const Part &q : p.node->child(1)->parts) {
                Written item = q.node ? write(*q.node) : token(q.token);
                if (q.node)
                    dateOperand(parts[size_t(columnAt)], item);
                list.sql += item.whole();
            }
            list.sql += token(p.node->parts[2].token).whole();
            parts.push_back(list);
            continue;
        }
        parts.push_back(p.node ? write(*p.node) : token(p.token));
        if (p.node && columnAt < 0 && parts.back().column)
            columnAt = int(k);
    }
    if (columnAt >= 0 && node.kind != NodeKind::In)
        for (size_t k = 0; k < node.parts.size(); ++k)
            if (node.parts[k].node && int(k) != columnAt)
                dateOperand(parts[size_t(columnAt)], parts[k]);
    Written w = made(parts[0].lead, parts[0].sql);
    for (size_t k = 1; k < parts.size(); ++k)
        w.sql += parts[k].whole();
    return w;
}

bool ExprWriter::isSubquery(const Node &sequence) const
{
    const int first = m_tree.firstToken(sequence);
    if (first < 0 || m_tree.token(first).kind != TokenKind::Name)
        return false;
    const QString &word = m_tree.token(first).value;
    return sameWord(word, "SELECT") || sameWord(word, "WITH") || sameWord(word, "VALUES") || sameWord(word, "TABLE");
}

Written ExprWriter::caseExpression(const Node &node)
{
    Written w;
    bool result = false; // the part after THEN or ELSE
    bool anyText = false;
    for (size_t k = 0; k < node.parts.size(); ++k) {
        const Part &p = node.parts[k];
        Written part = p.node ? write(*p.node) : token(p.token);
        if (p.node && result && kindOf(part) == ValueKind::Text)
            anyText = true;
        result = !p.node
            && (sameWord(m_tree.token(p.token).value, "THEN") || sameWord(m_tree.token(p.token).value, "ELSE"));
        if (k == 0)
            w = made(part.lead, part.sql);
        else
            w.sql += part.whole();
    }
    if (anyText)
        w.kind = ValueKind::Text;
    return w;
}

Written ExprWriter::cast(const Node &node)
{
    const bool call = !node.parts[0].node; // CAST ( x AS type ) rather than x :: type
    const size_t typeAt = call ? 4 : 2;
    const Token &type = m_tree.token(node.parts[typeAt].token);
    const std::optional<ValueKind> kind = typeKind(type.value);
    if (!kind)
        refuseExpression(QStringLiteral("表达式中的“%1”不是可用的类型").arg(type.value));
    Written w;
    if (call) {
        w = asWritten(node);
    } else {
        // x::type is PostgreSQL's alone: CAST on every engine.
        Written x = write(*node.child(0));
        QString typeText;
        for (size_t k = typeAt; k < node.parts.size(); ++k)
            typeText += token(node.parts[k].token).whole();
        w.lead = x.lead;
        w.sql = QStringLiteral("CAST(") + x.sql + QStringLiteral(" AS ") + typeText.trimmed() + QLatin1Char(')');
        w.oneCall = true;
    }
    w.kind = *kind;
    return w;
}

Written ExprWriter::collate(const Node &node)
{
    Written x = write(*node.child(0));
    const QString name = m_tree.token(node.parts[2].token).value;
    const QString last = name.section(QLatin1Char('.'), -1);
    // Code-point order is what every engine compares texts by here; no other.
    if (!sameWord(last, "C") && !sameWord(last, "POSIX"))
        refuseExpression(QStringLiteral("表达式中的排序规则“%1”不可用").arg(name));
    Written w = made(x.lead, m_translator.m_dialect.textColumn(x.sql), x.kind);
    w.column = x.column;
    w.viewId = x.viewId;
    w.columnName = x.columnName;
    return w;
}

} // namespace userreport
