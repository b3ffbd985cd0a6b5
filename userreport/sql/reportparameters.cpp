#include "userreport/sql/reportparameters.h"

#include "platform/exception.h"
#include "userreport/formula/formulavalue.h"
#include "userreport/sql/argumenttext.h"
#include "userreport/sql/reportdate.h"
#include "userreport/sql/reportdialect.h"
#include "userreport/sql/valuekind.h"

#include <QDate>
#include <cmath>

namespace userreport {

namespace {

// Compared with DataType by exact equality; any other spelling falls through to the empty result
// at the end of each function.
const QString TypeText = QStringLiteral("字符");
const QString TypeInteger = QStringLiteral("整数");
const QString TypeReal = QStringLiteral("实数");
const QString TypeDate = QStringLiteral("日期");
const QString TypeBoolean = QStringLiteral("逻辑");

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// A matching pair of enclosing quotes removed, as users may type 'abc'; a
// quote of the value itself (24", O') stays.
QString unquoted(QString v)
{
    // Two characters at least, or a lone quote would count as its own partner. One pair goes at
    // most: ''a'' becomes 'a'.
    if (v.size() >= 2 && isQuote(v.front()) && v.back() == v.front())
        return v.mid(1, v.size() - 2);
    return v;
}

// Does not trim, so a caller that accepts surrounding blanks must trim first.
bool isTrueWord(const QString &v)
{
    const QString u = v.toUpper();
    return u == QStringLiteral("YES") || u == QStringLiteral("TRUE") || v == QStringLiteral("是")
        || v == QStringLiteral("真");
}

bool isFalseWord(const QString &v)
{
    const QString u = v.toUpper();
    return u == QStringLiteral("NOT") || u == QStringLiteral("FALSE") || v == QStringLiteral("否")
        || v == QStringLiteral("假");
}

// Since this never returns, callers may use the checked value right after it, and the logical
// branch of ParameterBindValue needs no return after its call.
[[noreturn]] void badValue(const TRepParameter *p, const QString &kind)
{
    throw platform::Exception(
        QStringLiteral("参数\"%1\"的值\"%2\"不是有效的%3").arg(p->Name, p->Value, kind));
}

} // namespace

QString ParameterSqlLiteral(const TRepParameter *p)
{
    if (p->DataType == TypeInteger || p->DataType == TypeReal)
        return p->Value;
    if (p->DataType == TypeText) {
        // The enclosing pair goes before quotes are doubled, or it would become part of the value:
        // 'abc' gives 'abc', and O'x gives 'O''x'.
        QString v = unquoted(p->Value);
        v.replace(QStringLiteral("'"), QStringLiteral("''"));
        v.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        return QLatin1Char('\'') + v + QLatin1Char('\'');
    }
    if (p->DataType == TypeDate)
        return QLatin1Char('\'') + unquoted(p->Value) + QLatin1Char('\'');
    if (p->DataType == TypeBoolean) {
        if (isTrueWord(p->Value))
            return QStringLiteral("1");
        if (isFalseWord(p->Value))
            return QStringLiteral("0");
        return p->Value;
    }
    return QString();
}

// Depends on the type alone, so an empty or malformed value cannot make it fail.
QString ParameterTestLiteral(const TRepParameter *p, const ReportDialect &dialect)
{
    if (p->DataType == TypeText)
        return QStringLiteral("''");
    if (p->DataType == TypeInteger || p->DataType == TypeReal || p->DataType == TypeBoolean)
        return QStringLiteral("0");
    if (p->DataType == TypeDate)
        return dialect.testDateLiteral();
    return QString();
}

QVariant ParameterToVariant(const TRepParameter *p)
{
    // Read as the statement reads it, so the heading shows what was selected.
    const QVariant v = ParameterBindValue(p);
    if (p->DataType == TypeBoolean)
        return v.toInt() != 0;
    return v;
}

// Blanks are trimmed before the quotes are looked for, since unquoted sees a pair only at the very
// ends.
QVariant ParameterDateValue(const TRepParameter *p)
{
    bool hasTime = false;
    const std::optional<QDateTime> d = readReportDate(unquoted(p->Value.trimmed()), &hasTime);
    if (!d)
        badValue(p, QStringLiteral("日期(MM/dd/yyyy)"));
    // A typed time is kept: a range of times of day is what such a value is for.
    return hasTime ? QVariant(*d) : QVariant(d->date());
}

QString ParameterTextAsDate(const TRepParameter *p)
{
    bool hasTime = false;
    const std::optional<QDateTime> d = textAsDate(unquoted(p->Value.trimmed()), &hasTime);
    if (!d)
        badValue(p, QStringLiteral("日期(MM/dd/yyyy)"));
    // Goes through dateArgument, which the SQL function DateOf also calls, so both give a date the
    // same text form.
    return dateArgument(hasTime ? QVariant(*d) : QVariant(d->date())).toString();
}

QString ParameterTextAsNumber(const TRepParameter *p)
{
    const QString number = textAsNumber(unquoted(p->Value.trimmed()));
    if (number.isEmpty())
        badValue(p, QStringLiteral("数字"));
    // Handed on as text, without a detour through a double that could round its digits.
    return number;
}

QVariant ParameterBindValue(const TRepParameter *p)
{
    // Text is not trimmed, unlike the other types: its blanks belong to the value, and an empty
    // text is still a valid value to bind.
    if (p->DataType == TypeText)
        return unquoted(p->Value);
    if (p->DataType == TypeInteger) {
        bool ok = false;
        const qlonglong v = p->Value.trimmed().toLongLong(&ok);
        // Fails for an empty text, for "1.5" and for a number beyond 64 bits.
        if (!ok)
            badValue(p, QStringLiteral("整数"));
        return v;
    }
    if (p->DataType == TypeReal) {
        // Read as a formula reads a number text: "1,5" is 1.5, "1,234" no number.
        double v = 0;
        try {
            v = formulaTextToDouble(p->Value);
        } catch (const platform::EConvertError &) {
            badValue(p, QStringLiteral("实数"));
        }
        // An infinity or NaN raises no conversion error, so it is refused here.
        if (!std::isfinite(v))
            badValue(p, QStringLiteral("实数"));
        return v;
    }
    if (p->DataType == TypeDate)
        return ParameterDateValue(p);
    if (p->DataType == TypeBoolean) {
        const QString v = p->Value.trimmed();
        if (isTrueWord(v) || v == QStringLiteral("1"))
            return 1;
        if (isFalseWord(v) || v == QStringLiteral("0"))
            return 0;
        badValue(p, QStringLiteral("逻辑值"));
    }
    // The invalid variant tells ParameterBinding::add to bind nothing.
    return QVariant();
}

// Pairs parameters by name: a start word and an end word followed by the same rest, as 开始日期 with
// 结束日期 or 截止日期. Returns the message for the first reversed pair, or an empty string. A value that
// is no readable date skips its pair instead of throwing.
QString ReversedDateRange(const TRepQuery &query)
{
    static const QString starts[] = { QStringLiteral("开始"), QStringLiteral("起始") };
    static const QString ends[] = { QStringLiteral("结束"), QStringLiteral("截止"), QStringLiteral("终止") };
    const auto dateOf = [](const TRepParameter *p) {
        return p->DataType == TypeDate ? readReportDate(unquoted(p->Value.trimmed())) : std::nullopt;
    };
    for (int i = 0; i < query.Parameters.count(); ++i) {
        const TRepParameter *start = query.Parameters[i];
        for (const QString &word : starts) {
            if (!start->Name.startsWith(word))
                continue;
            const QString rest = start->Name.mid(word.size());
            for (const QString &endWord : ends) {
                const int at = query.Parameters.indexOf(endWord + rest);
                if (at < 0)
                    continue;
                const TRepParameter *end = query.Parameters[at];
                const std::optional<QDateTime> from = dateOf(start);
                const std::optional<QDateTime> to = dateOf(end);
                // Whole days compare by their dates: a start and an end of one day is that day.
                if (from && to && from->date() > to->date())
                    return QStringLiteral("参数\"%1\"的值\"%2\"晚于\"%3\"的值\"%4\"：这段日期里没有数据，请更正")
                        .arg(start->Name, start->Value.trimmed(), end->Name, end->Value.trimmed());
            }
        }
    }
    return {};
}

QString ParameterBinding::add(const TRepParameter *p)
{
    // Read before anything is stored, so a value that throws leaves the binding as it was.
    const QVariant value = ParameterBindValue(p);
    if (!value.isValid())
        return QString(); // a type without a value form writes nothing, as the old text did
    // Numbered from 1 by the entries already held; adding the same parameter twice gives two
    // entries with separate names.
    const QString name = QStringLiteral("ReportParam%1").arg(m_values.size() + 1);
    m_values.append({ name, value });
    return QLatin1Char(':') + name;
}

// Expects the marker as add returned it, colon included; the stored names have none. A marker that
// matches no entry changes nothing.
void ParameterBinding::rebind(const QString &marker, const QVariant &value)
{
    for (auto &[name, bound] : m_values)
        if (QLatin1Char(':') + name == marker)
            bound = value;
}

} // namespace userreport
