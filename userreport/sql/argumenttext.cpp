#include "userreport/sql/argumenttext.h"

#include "userreport/sql/reportdate.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>

namespace userreport {

namespace {

// The text without its blanks when all of it matches, else a null text.
// Anchored at both ends: PCRE's "$" would also stop before a last line break,
// PostgreSQL's does not.
QString matched(const QString &pattern, const QString &text)
{
    thread_local QHash<QString, QRegularExpression> compiled;
    auto it = compiled.find(pattern);
    if (it == compiled.end())
        it = compiled.insert(pattern, QRegularExpression(QRegularExpression::anchoredPattern(pattern)));
    return it->match(text).hasMatch() ? text.trimmed() : QString();
}

// Made from the date and the time of day alone: a local date-time has no
// reading inside a summer-time gap (midnight itself in some zones).
QString storedForm(const QDate &day, const QTime &time, bool withTime)
{
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    return withTime ? date + QLatin1Char(' ') + time.toString(QStringLiteral("HH:mm:ss.zzz")) : date;
}

} // namespace

// Written for PostgreSQL's regular expressions as well: no backslash (the
// engine's string rules would read it), no capture and no counted repetition
// ({m,n}), which turn its fast test into a slow search (ten times as long per row).
const QString &numberTextPattern()
{
    // A comma is the decimal point only where it cannot separate thousands:
    // alone, and not before exactly three digits ("1,5", never "1,234").
    static const QString pattern = QStringLiteral("^ *[+-]?(?:[0-9]+(?:[.][0-9]*|,(?:[0-9]?[0-9]?|[0-9][0-9][0-9][0-9]+))?"
                                                  "|[.][0-9]+|,(?:[0-9][0-9]?|[0-9][0-9][0-9][0-9]+))"
                                                  "(?:[eE][+-]?[0-9][0-9]?)? *$");
    return pattern;
}

QString numberTextWithPoint(const QString &text)
{
    QString number = matched(numberTextPattern(), text);
    return number.replace(u',', u'.');
}

QString numberKey(const QString &number)
{
    // Sign, then the place of the point after the first significant digit,
    // then the digits: a negative number's place and digits complemented,
    // ended by ':' (above every digit), so that -12 sorts before -1.
    QString text = numberTextWithPoint(number);
    if (text.isEmpty())
        return {};
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text.startsWith(u'-');
        text.remove(0, 1);
    }
    qsizetype exponent = 0;
    if (const qsizetype e = text.indexOf(u'e', 0, Qt::CaseInsensitive); e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text.truncate(e);
    }
    const qsizetype point = text.indexOf(u'.');
    QString digits = point < 0 ? text : text.left(point) + text.mid(point + 1);
    qsizetype place = (point < 0 ? text.size() : point) + exponent;
    qsizetype first = 0;
    while (first < digits.size() && digits[first] == u'0')
        ++first;
    digits.remove(0, first);
    place -= first;
    while (digits.endsWith(u'0'))
        digits.chop(1);
    if (digits.isEmpty())
        return QStringLiteral("1");
    constexpr qsizetype offset = 500000;
    if (place <= -offset || place >= offset)
        return {};
    if (!negative)
        return QStringLiteral("2") + QString::number(place + offset).rightJustified(6, u'0') + digits;
    for (QChar &c : digits)
        c = QChar(u'9' - c.unicode() + u'0');
    return QStringLiteral("0") + QString::number(offset - 1 - place).rightJustified(6, u'0') + digits + QLatin1Char(':');
}

QVariant numberKeyArgument(const QVariant &value)
{
    QString number;
    if (isWholeNumber(value))
        number = value.toString();
    else if (value.typeId() == QMetaType::Double)
        number = numberText(value.toDouble());
    else if (value.typeId() == QMetaType::QString)
        number = value.toString();
    const QString key = number.isEmpty() ? QString() : numberKey(number);
    return key.isEmpty() ? QVariant() : QVariant(key);
}

bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

QVariant numberArgument(const QVariant &value)
{
    if (isWholeNumber(value))
        return value;
    switch (value.typeId()) {
    // SQLite reads a literal beyond a double as infinity.
    case QMetaType::Double:
        return std::isfinite(value.toDouble()) ? value : QVariant();
    case QMetaType::QString: {
        const QString number = numberTextWithPoint(value.toString());
        if (number.isEmpty())
            return {};
        bool whole = false;
        const qlonglong n = number.toLongLong(&whole);
        if (whole)
            return n;
        // Digits beyond a double's range are no number either.
        const double x = number.toDouble();
        return std::isfinite(x) ? QVariant(x) : QVariant();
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

QVariant wholeArgument(const QVariant &value)
{
    const QVariant n = numberArgument(value);
    if (n.isNull() || isWholeNumber(n))
        return n;
    const double whole = std::trunc(n.toDouble());
    return std::fabs(whole) < 9223372036854775808.0 ? QVariant(qint64(whole)) : QVariant();
}

QString numberText(double value)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString();
    // "-d.dddddddddddddde+XX": 15 significant digits, rounded once.
    const QString e = QString::number(value, 'e', 14);
    const qsizetype mark = e.indexOf(u'e');
    const int exponent = e.mid(mark + 1).toInt();
    const bool negative = e.startsWith(u'-');
    QString digits = e.left(mark).remove(u'-').remove(u'.');
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);
    QString text;
    if (exponent < 0)
        text = QStringLiteral("0.") + QString(-exponent - 1, u'0') + digits;
    else if (digits.size() <= exponent + 1)
        text = digits + QString(exponent + 1 - digits.size(), u'0');
    else
        text = digits.left(exponent + 1) + QLatin1Char('.') + digits.mid(exponent + 1);
    return negative ? QLatin1Char('-') + text : text;
}

QVariant textArgument(const QVariant &value)
{
    if (isWholeNumber(value))
        return value.toString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const QString text = numberText(value.toDouble());
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    default:
        return value;
    }
}

QVariant dateArgument(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().isValid() ? QVariant(storedForm(value.toDate(), QTime(), false)) : QVariant();
    case QMetaType::QDateTime: {
        // A wall-clock reading: its date and time of day, whatever zone it carries.
        const QDateTime t = value.toDateTime();
        return t.date().isValid() && t.time().isValid() ? QVariant(storedForm(t.date(), t.time(), true)) : QVariant();
    }
    case QMetaType::QString: {
        bool hasTime = false;
        const std::optional<QDateTime> read = readReportDate(value.toString(), &hasTime);
        return read ? QVariant(storedForm(read->date(), read->time(), hasTime)) : QVariant();
    }
    default:
        return {};
    }
}

} // namespace userreport
