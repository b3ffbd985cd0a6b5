#include "userreport/sql/reportdate.h"

#include "platform/text/wallclock.h"

#include <QRegularExpression>

namespace userreport {

namespace {

// ASCII digits only: a full-width or Arabic-Indic digit is not a date here.
const QString TimePart = QStringLiteral("(?:[ ]+([0-9]{1,2}):([0-9]{2})(?::([0-9]{2})(?:\\.([0-9]{1,3}))?)?)?");

const QRegularExpression &yearFirst()
{
    // The separator is captured once and required again, so 2023-07/03 is refused.
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{4})([-/.])([0-9]{1,2})\\2([0-9]{1,2})") + TimePart + QStringLiteral("$"));
    return re;
}

const QRegularExpression &monthFirst()
{
    static const QRegularExpression re(
        QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})") + TimePart + QStringLiteral("$"));
    return re;
}

int number(const QRegularExpressionMatch &m, int group)
{
    return m.captured(group).toInt();
}

// Milliseconds from the typed fraction: ".5" is half a second, not 5 ms.
int milliseconds(const QString &fraction)
{
    if (fraction.isEmpty())
        return 0;
    return (fraction + QStringLiteral("00")).left(3).toInt();
}

} // namespace

std::optional<QDateTime> readReportDate(const QString &text, bool *hasTime)
{
    const QString t = text.trimmed();
    int year = 0, month = 0, day = 0, timeGroup = 0;
    QRegularExpressionMatch m = yearFirst().match(t);
    if (m.hasMatch()) {
        year = number(m, 1);
        month = number(m, 3);
        day = number(m, 4);
        timeGroup = 5;
    } else {
        m = monthFirst().match(t);
        if (!m.hasMatch())
            return std::nullopt;
        month = number(m, 1);
        day = number(m, 2);
        year = number(m, 3);
        timeGroup = 4;
    }
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const bool timed = m.hasCaptured(timeGroup);
    QTime time(0, 0);
    if (timed) {
        time = QTime(number(m, timeGroup), number(m, timeGroup + 1), number(m, timeGroup + 2),
            milliseconds(m.captured(timeGroup + 3)));
        if (!time.isValid())
            return std::nullopt;
    }
    if (hasTime)
        *hasTime = timed;
    return platform::wallClock(date, time);
}

} // namespace userreport
