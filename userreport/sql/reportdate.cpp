#include "userreport/sql/reportdate.h"

#include "platform/text/wallclock.h"

#include <QRegularExpression>

namespace userreport {

namespace {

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

const QString &reportDatePattern()
{
    // ASCII digits only: a full-width or Arabic-Indic digit is not a date here.
    // No backslash, no counted repetition and no back reference, so that
    // PostgreSQL runs the same text (the book's DateOf): the two separators of a
    // year-first date are captured apart and compared by the reader.
    static const QString pattern = QStringLiteral(
        "^[[:space:]]*(?:([0-9][0-9][0-9][0-9])([-/.])([0-9][0-9]?)([-/.])([0-9][0-9]?)"
        "|([0-9][0-9]?)/([0-9][0-9]?)/([0-9][0-9][0-9][0-9]))"
        "(?:(?: +|T)([0-9][0-9]?):([0-9][0-9])(?::([0-9][0-9])(?:[.]([0-9][0-9]?[0-9]?))?)?)?[[:space:]]*$");
    return pattern;
}

std::optional<QDateTime> readReportDate(const QString &text, bool *hasTime)
{
    static const QRegularExpression re(QRegularExpression::anchoredPattern(reportDatePattern()));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const bool yearFirst = m.hasCaptured(1);
    // One separator throughout: 2023-07/03 is refused.
    if (yearFirst && m.captured(2) != m.captured(4))
        return std::nullopt;
    const QDate date = yearFirst ? QDate(number(m, 1), number(m, 3), number(m, 5))
                                 : QDate(number(m, 8), number(m, 6), number(m, 7));
    if (!date.isValid())
        return std::nullopt;
    const bool timed = m.hasCaptured(9);
    QTime time(0, 0);
    if (timed) {
        time = QTime(number(m, 9), number(m, 10), number(m, 11), milliseconds(m.captured(12)));
        if (!time.isValid())
            return std::nullopt;
    }
    if (hasTime)
        *hasTime = timed;
    return platform::wallClock(date, time);
}

} // namespace userreport
