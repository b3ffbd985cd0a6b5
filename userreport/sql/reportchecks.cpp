#include "userreport/sql/reportchecks.h"

#include "platform/exception.h"
#include "userreport/sql/reportrunner.h"
#include "userreport/sql/sqllexer.h"
#include "userreport/sql/sqlgenerator.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReportSql, "tavor.userreport.sql")

namespace userreport {

namespace {

// Runs one test; on failure the step's message, then the database's.
bool runTest(StatementRunner &runner, const QString &sql, const QString &failure, QString &Message)
{
    try {
        runner.check({ sql, {} });
    } catch (const std::exception &e) {
        const QString reason = dynamic_cast<const platform::Exception *>(&e)
            ? static_cast<const platform::Exception &>(e).message()
            : QString::fromUtf8(e.what());
        qCWarning(lcReportSql).noquote() << failure << reason << "|" << sql;
        Message = failure + QLatin1Char('\n') + reason;
        return false;
    }
    Message.clear();
    return true;
}

const std::pair<char16_t, char16_t> WideMarks[] = { { u'‘', u'\'' }, { u'’', u'\'' }, { u'“', u'"' }, { u'”', u'"' },
    { u'（', u'(' }, { u'）', u')' }, { u'【', u'[' }, { u'】', u']' }, { u'，', u',' }, { u'＝', u'=' }, { u'＞', u'>' },
    { u'＜', u'<' }, { u'；', u';' }, { u'＋', u'+' }, { u'－', u'-' }, { u'＊', u'*' }, { u'／', u'/' }, { u'％', u'%' } };

// The ASCII mark for a full-width one the lexer read as an operator; null for any other token.
QChar asciiMark(const Token &t)
{
    if (t.kind != TokenKind::Operator || t.value.size() != 1)
        return QChar();
    for (const auto &[wide, ascii] : WideMarks)
        if (t.value.at(0) == wide)
            return QChar(ascii);
    return QChar();
}

// A parameter's brackets are read as well (`inParameters`): the input method
// types them as readily. What the lexer refuses, translating names.
QString wideMarkIn(const QString &text, bool inParameters)
{
    std::vector<Token> tokens;
    try {
        tokens = SqlLexer::read(text);
    } catch (const platform::Exception &) {
        return QString();
    }
    for (const Token &t : tokens) {
        if (t.kind == TokenKind::Parameter && inParameters) {
            const qsizetype from = t.start + ParameterWord.size();
            if (QString mark = wideMarkIn(text.mid(from, t.end - from), false); !mark.isEmpty())
                return mark;
        } else if (const QChar ascii = asciiMark(t); !ascii.isNull()) {
            return QStringLiteral("表达式中的全角字符“%1”应改为半角的“%2”").arg(t.value, ascii);
        }
    }
    return QString();
}

} // namespace

// The step names it before the engine's own message would only say that the
// statement does not read.
QString fullWidthMark(const QString &expression)
{
    return wideMarkIn(expression, true);
}

namespace {

// The step's message and the mark to change when a text holds one.
bool marksReadable(const QString &expression, const QString &failure, QString &Message)
{
    const QString mark = fullWidthMark(expression);
    if (mark.isEmpty())
        return true;
    Message = failure + QLatin1Char('\n') + mark;
    return false;
}

} // namespace

bool ValidateJoins(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    // A mark is named before the reader refuses the condition it stands in.
    const QString failure = QStringLiteral("联接条件格式有错,请检查!");
    for (int i = 0; i < query->Relations.count(); ++i)
        if (!marksReadable(query->Relations[i]->JoinOn, failure, Message))
            return false;
    QString sql;
    try {
        sql = generator.JoinTestSQL(query);
    } catch (const platform::Exception &e) {
        Message = failure + QLatin1Char('\n') + e.message();
        return false;
    }
    return runTest(runner, sql, failure, Message);
}

bool ValidateWhere(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    if (isBlankText(query->WhereText))
        return true;
    const QString failure = QStringLiteral("查询过滤表达式有错,请检查!");
    if (!marksReadable(query->WhereText, failure, Message))
        return false;
    QString sql;
    try {
        sql = generator.WhereTestSQL(query);
    } catch (const platform::Exception &e) {
        Message = failure + QLatin1Char('\n') + e.message();
        return false;
    }
    return runTest(runner, sql, failure, Message);
}

bool ValidateHaving(SqlGenerator &generator, StatementRunner &runner, TRepQuery *query, QString &Message)
{
    if (isBlankText(query->FilterText))
        return true;
    const QString failure = QStringLiteral("统计结果过滤表达式有错,请检查!");
    if (!marksReadable(query->FilterText, failure, Message))
        return false;
    QString sql;
    try {
        // Without a total the statement has no HAVING, so the filter would never apply.
        if (!SqlGenerator::HasAggregate(query)) {
            Message = failure;
            return false;
        }
        sql = generator.HavingTestSQL(query);
    } catch (const platform::Exception &e) {
        Message = failure + QLatin1Char('\n') + e.message();
        return false;
    } catch (const std::exception &e) {
        qCWarning(lcReportSql).noquote() << failure << e.what();
        Message = failure;
        return false;
    }
    return runTest(runner, sql, failure, Message);
}

} // namespace userreport
