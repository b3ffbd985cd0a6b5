#include "userreport/sql/exprtranslator.h"

#include "userreport/sql/columncatalogue.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/reportparameters.h"
#include "userreport/sql/sqlfunctioncatalogue.h"
#include "userreport/sql/textjoin.h"

#include "platform/exception.h"

#include <algorithm>

namespace userreport {

namespace {

const QString ResultAlias = QStringLiteral("查询结果");
const QString ParameterWord = QStringLiteral("参数");

// A word (keyword, function or parameter word, number) ends at the first
// character that cannot be part of a name: a line break, a tab, the input
// method's full-width blank, a quote, "|" or "," as well as an operator.
bool isNameCharacter(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'.' || c == u'@' || c == u'#' || c == u'$';
}

// What a word's end is given back as: the brackets and quotes open what comes next.
bool opensNext(QChar c)
{
    return c == u'[' || c == u'\'' || c == u'"';
}

// The SQL of a keyword, or a null text for any other word.
QString keywordSql(const QString &word)
{
    if (word == QStringLiteral("是空值"))
        return QStringLiteral(" is null");
    if (word == QStringLiteral("非空值"))
        return QStringLiteral(" is not null ");
    if (word == QStringLiteral("并且"))
        return QStringLiteral(" and ");
    if (word == QStringLiteral("或者"))
        return QStringLiteral(" or ");
    if (word == QStringLiteral("非"))
        return QStringLiteral(" not ");
    if (word == QStringLiteral("类似"))
        return QStringLiteral(" like ");
    return QString();
}

// SQL words a parenthesis may follow without making them a call.
bool isSqlWord(const QString &word)
{
    static const char *const words[] = { "IN", "NOT", "AND", "OR", "EXISTS", "LIKE", "BETWEEN", "CASE", "WHEN",
        "THEN", "ELSE", "END", "IS", "AS", "ON", "ESCAPE", "ANY", "ALL", "SOME", "SELECT", "DISTINCT", "NULL",
        "FROM", "WHERE", "JOIN", "USING" };
    for (const char *w : words)
        if (word.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A name before "(" that is no function of the report language: one engine
// may know it and the other not (TRUNC), or neither; the user is told which
// name, not the engine's message at every run.
void checkFunctionName(const QString &word)
{
    if (isSqlWord(word) || SqlFunctionCatalogue::offers(word))
        return;
    bool number = false;
    word.toDouble(&number);
    if (!number)
        throw platform::Exception(QStringLiteral("表达式中的“%1”不是可用的函数,请从函数列表中选用").arg(word));
}

// Past blanks and comments from `k`: to the engines a comment is a blank, so
// a name, quoted or not, followed by them and "(" is a call all the same.
qsizetype skipBlanksAndComments(const QString &text, qsizetype k)
{
    const qsizetype n = text.size();
    while (k < n) {
        if (text.at(k).isSpace()) {
            ++k;
        } else if (text.mid(k, 2) == QLatin1String("--")) {
            const qsizetype end = text.indexOf(u'\n', k);
            k = end < 0 ? n : end + 1;
        } else if (text.mid(k, 2) == QLatin1String("/*")) {
            const qsizetype end = text.indexOf(QLatin1String("*/"), k + 2);
            k = end < 0 ? n : end + 2;
        } else {
            break;
        }
    }
    return k;
}

// The position of the ")" closing the "(" just before `from`, skipping quoted
// texts and bracketed references; -1 when it is missing. Commas at the call's
// own level are collected in `commas`.
qsizetype closingParenthesis(const QString &text, qsizetype from, QList<qsizetype> &commas)
{
    int depth = 0;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"' || c == u'[') {
            const qsizetype end = text.indexOf(c == u'[' ? u']' : c, i + 1);
            if (end < 0)
                return -1;
            i = end;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth == 0)
                return i;
            --depth;
        } else if (c == u',' && depth == 0) {
            commas << i;
        }
    }
    return -1;
}

// Whether a "+" or "|" stands next to [open, after) of `text`, blanks aside.
bool besideJoin(const QString &text, qsizetype open, qsizetype after)
{
    qsizetype before = open - 1;
    while (before >= 0 && text.at(before).isSpace())
        --before;
    while (after < text.size() && text.at(after).isSpace())
        ++after;
    const auto joining = [](QChar c) { return c == u'+' || c == u'|'; };
    return (before >= 0 && joining(text.at(before))) || (after < text.size() && joining(text.at(after)));
}

// Whether a call gives a text: a text function, or ISNULL with a text literal
// for NULL ("ISNULL([名称],'')").
bool callGivesText(const QString &name, const QStringList &arguments)
{
    const SqlFunctionEntry *entry = SqlFunctionCatalogue::findCalled(name);
    if (entry && entry->Gives == ArgumentKind::Text)
        return true;
    if (name.compare(QLatin1String("ISNULL"), Qt::CaseInsensitive) != 0
        && name.compare(QLatin1String("COALESCE"), Qt::CaseInsensitive) != 0)
        return false;
    return std::any_of(arguments.begin(), arguments.end(), [](const QString &a) {
        const QString t = a.trimmed();
        return t.size() >= 2 && t.startsWith(u'\'') && t.endsWith(u'\'');
    });
}

// The name of a parameter reference, as TranslateParameterRef finds it.
QString parameterName(const QString &token)
{
    const qsizetype open = token.indexOf(u'"');
    if (open < 0)
        return token;
    const qsizetype close = token.indexOf(u'"', open + 1);
    return close < 0 ? token.mid(open + 1) : token.mid(open + 1, close - open - 1);
}

bool isTextParameter(const TRepQuery *query, const QString &token)
{
    const int p = query->Parameters.indexOf(parameterName(token));
    return p >= 0 && query->Parameters[p]->DataType == QStringLiteral("字符");
}

} // namespace

bool isTextDataType(const QString &dataType)
{
    return dataType == QStringLiteral("字符") || dataType == QStringLiteral("备注");
}

TRepField *FindOutputField(const TRepQuery *query, const QString &outputName)
{
    for (int i = 0; i < query->Fields.count(); ++i)
        if (query->Fields[i]->OutputName == outputName)
            return query->Fields[i];
    return nullptr;
}

QString AggregateWrap::argument(const QString &e) const
{
    return total ? total->totalArgument(e) : e;
}

AggregateWrap aggregateWrap(const QString &aggeRate, const ReportDialect &dialect)
{
    if (aggeRate == QStringLiteral("合计") || aggeRate == QStringLiteral("平均")) {
        const QString name = dialect.functionName(aggeRate == QStringLiteral("合计") ? QStringLiteral("Sum") : QStringLiteral("AVG"));
        return { QLatin1Char(' ') + name + QLatin1Char('('), QStringLiteral(") "), &dialect };
    }
    if (aggeRate == QStringLiteral("计数"))
        return { QStringLiteral(" Count("), QStringLiteral(")") };
    if (aggeRate == QStringLiteral("最大"))
        return { QStringLiteral(" Max("), QStringLiteral(")") };
    if (aggeRate == QStringLiteral("最小"))
        return { QStringLiteral(" Min("), QStringLiteral(")") };
    return {};
}

ExpressionTranslator::ExpressionTranslator(
    ColumnCatalogue &catalogue, TranslationMessages &messages, const ReportDialect &dialect)
    : m_catalogue(catalogue)
    , m_messages(messages)
    , m_dialect(dialect)
{
}

// Scans characters (never the bytes of the GBK text), so a double-byte
// character whose second byte looks like a bracket stays whole.
QString ExpressionTranslator::TranslateExpression(const TRepQuery *query, const QString &text, bool UseValues)
{
    QString result;
    Reference lastReference;
    TextJoins joins(result, m_dialect.readsJoinedNumbers());
    int referenceEdits = 0; // a join rewritten since moves the reference
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'\'' || c == u'"') {
            const qsizetype start = result.size();
            const qsizetype end = text.indexOf(c, i + 1);
            if (end < 0) {
                result += text.mid(i) + c;
                i = n;
            } else {
                // A quoted name called as a function is checked as the name would be.
                const qsizetype after = skipBlanksAndComments(text, end + 1);
                if (c == u'"' && after < n && text.at(after) == u'(')
                    checkFunctionName(text.mid(i + 1, end - i - 1));
                result += text.mid(i, end - i + 1);
                i = end + 1;
            }
            joins.operand(start, c == u'\'');
            continue;
        }
        // A comment is a blank to the engines and to the joins, copied as written.
        if ((c == u'/' || c == u'-') && text.mid(i, 2) == (c == u'/' ? QLatin1String("/*") : QLatin1String("--"))) {
            qsizetype end = skipBlanksAndComments(text, i);
            while (end > i && text.at(end - 1).isSpace())
                --end;
            result += text.mid(i, end - i);
            i = end;
            continue;
        }
        if (c == u'[') {
            const qsizetype open = i;
            const qsizetype end = text.indexOf(u']', i + 1);
            QString reference;
            if (end < 0) {
                reference = text.mid(i + 1);
                i = n;
            } else {
                reference = text.mid(i + 1, end - i - 1);
                i = end + 1;
            }
            m_lastKind = ColumnKind::Other;
            const QString sql = TranslateFieldRef(query, reference, UseValues);
            const ColumnKind kind = m_lastKind;
            const qsizetype start = result.size();
            result += sql;
            lastReference = { start, result.size(), kind };
            referenceEdits = joins.edits();
            // The catalogue is asked only where the answer decides a join.
            joins.operand(start, besideJoin(text, open, i) && lastReferenceIsText());
            continue;
        }
        qsizetype j = i;
        while (j < n && isNameCharacter(text.at(j)))
            ++j;
        const QString word = text.mid(i, j - i);
        // A function written with blanks or comments before its "(" ("ISNULL (x)") is a call all the same.
        if (!word.isEmpty() && j < n && text.at(j) != u'(' && keywordSql(word).isNull() && word != ParameterWord) {
            const qsizetype k = skipBlanksAndComments(text, j);
            if (k > j && k < n && text.at(k) == u'(') {
                checkFunctionName(word);
                if (SqlFunctionCatalogue::offers(word))
                    j = k;
            }
        }
        QString delimiter;
        if (j < n && !opensNext(text.at(j))) {
            // The input method's full-width blank (and its kin) is a blank to the user, not to the engines.
            delimiter = text.at(j).isSpace() && text.at(j).unicode() > 0x7f ? QChar(u' ') : text.at(j);
            i = j + 1;
        } else {
            i = j;
        }
        const QString keyword = keywordSql(word);
        const qsizetype start = result.size();
        if (!keyword.isNull()) {
            joins.other();
            if (word == QStringLiteral("类似") && joins.edits() == referenceEdits)
                dateBeforeLikeAsText(result, lastReference);
            result += keyword;
        } else if (word == ParameterWord) {
            const qsizetype close = text.indexOf(u')', i);
            QString rest;
            if (close < 0) {
                rest = text.mid(i);
                i = n;
            } else {
                rest = text.mid(i, close - i);
                i = close + 1;
            }
            const QString token = word + delimiter + rest + QLatin1Char(')');
            result += TranslateParameterRef(query, token, UseValues);
            joins.operand(start, isTextParameter(query, token));
            continue;
        } else if (!word.isEmpty() && delimiter == QStringLiteral("(")) {
            checkFunctionName(word);
            // The whole call, so that the engine's dialect may respell it.
            QList<qsizetype> commas;
            const qsizetype close = closingParenthesis(text, i, commas);
            if (close < 0) {
                joins.other();
                result += m_dialect.functionName(word) + delimiter;
                continue;
            }
            QStringList arguments;
            if (!text.mid(i, close - i).trimmed().isEmpty()) {
                commas << close;
                qsizetype start = i;
                for (const qsizetype end : commas) {
                    arguments << TranslateExpression(query, text.mid(start, end - start), UseValues);
                    start = end + 1;
                }
            }
            result += m_dialect.functionCall(word, arguments);
            joins.operand(start, callGivesText(word, arguments));
            i = close + 1;
            continue;
        } else if (!word.isEmpty()) {
            if (isSqlWord(word)) {
                joins.other();
                if (word.compare(QLatin1String("like"), Qt::CaseInsensitive) == 0 && joins.edits() == referenceEdits)
                    dateBeforeLikeAsText(result, lastReference);
                result += word;
            } else {
                result += word;
                joins.operand(start, false);
            }
        }
        if (delimiter.isEmpty())
            continue;
        // "||" as one operator.
        if (delimiter == QStringLiteral("|") && i < n && text.at(i) == u'|') {
            delimiter = QStringLiteral("||");
            ++i;
        }
        if (delimiter.at(0).isSpace()) {
        } else if (delimiter == QStringLiteral("(")) {
            joins.open();
        } else if (delimiter == QStringLiteral(")")) {
            joins.close();
        } else if (delimiter == QStringLiteral("+") || delimiter == QStringLiteral("-")
            || delimiter == QStringLiteral("*") || delimiter == QStringLiteral("/")
            || delimiter == QStringLiteral("%") || delimiter == QStringLiteral("||")) {
            joins.arithmetic(delimiter);
        } else {
            joins.other();
        }
        result += delimiter;
    }
    joins.finish();
    return result;
}

bool ExpressionTranslator::lastReferenceIsText()
{
    if (m_lastReference.state == LastReference::Ask)
        m_lastReference.state = m_catalogue.columnKind(m_lastReference.viewId, m_lastReference.column) == ColumnKind::Text
            ? LastReference::Text
            : LastReference::NoText;
    return m_lastReference.state == LastReference::Text;
}

QString ExpressionTranslator::TranslateFieldRef(
    const TRepQuery *query, const QString &reference, bool UseValues)
{
    m_lastReference = {};
    const qsizetype point = reference.indexOf(u'.');
    const QString alias = point < 0 ? QString() : reference.left(point);
    const QString name = point < 0 ? reference : reference.mid(point + 1);

    if (!alias.isEmpty() && alias != ResultAlias) {
        const int v = query->Views.indexOf(alias);
        if (v < 0) {
            m_messages.unknownReference(reference);
            return reference;
        }
        const TRepView *view = query->Views[v];
        const std::optional<QString> column = m_catalogue.columnName(view->View_Id, name);
        if (!column)
            return view->SqlAlias + QLatin1Char('.') + name;
        const QString sql = viewColumn(view, *column, false);
        m_lastReference = { LastReference::Ask, view->View_Id, *column };
        return sql;
    }

    const TRepField *field = FindOutputField(query, name);
    // A field whose expression refers to itself, directly or around a circle,
    // would expand without end; the inner reference stays its name.
    if (!field || m_expanding.contains(field))
        return name;
    const int v = query->Views.indexOf(field->View_Alias);
    m_expanding.insert(field);
    QString inner;
    try {
        inner = TranslateExpression(query, field->EName, UseValues);
    } catch (...) {
        m_expanding.remove(field);
        throw;
    }
    m_expanding.remove(field);
    const AggregateWrap wrap = aggregateWrap(field->AggeRate, m_dialect);
    m_lastKind = ColumnKind::Other;
    if (v >= 0)
        inner = viewColumn(query->Views[v], inner, isTextDataType(field->DataType));
    // A total is a number; an output field otherwise holds what it is declared.
    m_lastReference = {};
    if (wrap.before.isEmpty() && isTextDataType(field->DataType))
        m_lastReference.state = LastReference::Text;
    else if (wrap.before.isEmpty() && v >= 0)
        m_lastReference = { LastReference::Ask, query->Views[v]->View_Id, field->EName };
    return wrap.before + wrap.argument(inner) + wrap.after;
}

void ExpressionTranslator::dateBeforeLikeAsText(QString &result, const Reference &reference) const
{
    if (reference.kind != ColumnKind::Date && reference.kind != ColumnKind::DateTime)
        return;
    const QString between = result.mid(reference.end).trimmed();
    if (!between.isEmpty() && between.compare(QLatin1String("not"), Qt::CaseInsensitive) != 0)
        return;
    const qsizetype length = reference.end - reference.start;
    result.replace(reference.start, length,
        m_dialect.dateAsText(result.mid(reference.start, length), reference.kind == ColumnKind::DateTime));
}

QString ExpressionTranslator::viewColumn(const TRepView *view, const QString &column, bool declaredText)
{
    const QString sql = view->SqlAlias + QLatin1Char('.') + column;
    m_lastKind = ColumnKind::Other;
    if (!m_dialect.needsColumnKinds())
        return sql;
    m_lastKind = declaredText ? ColumnKind::Text : m_catalogue.columnKind(view->View_Id, column);
    return m_lastKind == ColumnKind::Text ? m_dialect.textColumn(sql) : sql;
}

QString ExpressionTranslator::TranslateParameterRef(
    const TRepQuery *query, const QString &token, bool UseValues)
{
    const int p = query->Parameters.indexOf(parameterName(token));
    if (p < 0)
        return QStringLiteral("Error");
    const TRepParameter *parameter = query->Parameters[p];
    if (!UseValues)
        return ParameterTestLiteral(parameter, m_dialect);
    if (m_binding)
        return m_binding->add(parameter);
    return ParameterSqlLiteral(parameter);
}

} // namespace userreport
