#include "userreport/sql/argumenttext.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace userreport {

namespace {

// Anchored at both ends of the whole text: PCRE's "$" would also stop before a
// last line break, PostgreSQL's does not.
QString matched(const QString &pattern, const QString &text)
{
    thread_local QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    const QRegularExpressionMatch m = it->match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString storedForm(const QDateTime &t, bool withTime)
{
    return withTime ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : t.toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

const QString &numberTextPattern()
{
    // [0-9] and [.], not \d: no backslash for the engine's string rules to read.
    static const QString pattern = QStringLiteral(
        "^ *([+-]?(?:[0-9]{1,30}(?:[.][0-9]{0,30})?|[.][0-9]{1,30})(?:[eE][+-]?[0-9]{1,2})?) *$");
    return pattern;
}

const QString &dateTextPattern()
{
    // Month lengths and leap years are in the pattern, so that PostgreSQL never
    // meets a day it would refuse ('2025-02-30', year 0).
    static const QString pattern = QStringLiteral(
        "^ *((?!0000)(?:[0-9]{4}-(?:(?:0[13578]|1[02])-(?:0[1-9]|[12][0-9]|3[01])|(?:0[469]|11)-(?:0[1-9]|[12][0-9]|30)"
        "|02-(?:0[1-9]|1[0-9]|2[0-8]))|(?:[0-9]{2}(?:0[48]|[2468][048]|[13579][26])|(?:[02468][048]|[13579][26])00)"
        "-02-29)(?:[ T](?:[01][0-9]|2[0-3]):[0-5][0-9](?::[0-5][0-9](?:[.][0-9]{1,3})?)?)?) *$");
    return pattern;
}

QVariant numberArgument(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value;
    case QMetaType::QString: {
        const QString number = matched(numberTextPattern(), value.toString());
        if (number.isEmpty())
            return {};
        bool whole = false;
        const qlonglong n = number.toLongLong(&whole);
        if (whole)
            return n;
        return number.toDouble();
    }
    default:
        return {};
    }
}

QVariant countArgument(const QVariant &value)
{
    const QVariant n = numberArgument(value);
    if (n.isNull())
        return {};
    const double whole = std::trunc(n.toDouble());
    return std::fabs(whole) < 2147483648.0 ? QVariant(qint64(whole)) : QVariant();
}

QVariant dateArgument(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd"))) : QVariant();
    case QMetaType::QDateTime:
        return value.toDateTime().isValid() ? QVariant(storedForm(value.toDateTime(), true)) : QVariant();
    case QMetaType::QString: {
        const QString text = matched(dateTextPattern(), value.toString());
        if (text.isEmpty())
            return {};
        const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (text.size() == 10)
            return storedForm(QDateTime(day, QTime(0, 0)), false);
        // Seconds and their fraction may be missing or short ("10:00", "10:00:00.5").
        const QStringList parts = text.mid(11).split(QLatin1Char(':'));
        const double seconds = parts.value(2).toDouble();
        const int ms = qRound(seconds * 1000);
        const QTime time = QTime(parts[0].toInt(), parts[1].toInt()).addMSecs(ms);
        return storedForm(QDateTime(day, time), true);
    }
    default:
        return {};
    }
}

} // namespace userreport
