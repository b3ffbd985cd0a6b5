/*
 * Converts between calendar readings and day counts that hold the time of day as a fraction, and
 * orders readings. Both directions work on the date and the time of day separately, so no zone
 * offset enters the arithmetic.
 */
#include "platform/text/wallclock.h"

#include "platform/exception.h"

#include <QString>
#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;

} // namespace

QDateTime wallClock(const QDate &date, const QTime &time)
{
    QDateTime local(date, time);
    // A reading the zone skips can come back invalid or moved to another hour; either one fails
    // this test.
    if (local.isValid() && local.date() == date && local.time() == time)
        return local;
    return QDateTime(date, time, Qt::UTC);
}

double wallClockToDays(const QDate &date, const QTime &time)
{
    if (!date.isValid())
        return 0;
    const double day = double(kDayZero.daysTo(date));
    const double fraction = time.isValid() ? double(time.msecsSinceStartOfDay()) / kMsPerDay : 0.0;
    return day >= 0 ? day + fraction : day - fraction;
}

double wallClockToDays(const QDateTime &value)
{
    // An invalid local value (a reading in a summer-time gap) still holds its reading.
    return wallClockToDays(value.date(), value.time());
}

QDateTime daysToWallClock(double days)
{
    // The days of 0001-01-01 and 9999-12-31: a number outside names no date.
    if (!(days >= -693593.0 && days < 2958466.0))
        throw EConvertError(QStringLiteral("%1 is not a valid date").arg(days));
    // Truncation matches the sign rule of wallClockToDays: -1.25 is day -1 at 06:00, where
    // rounding down would give day -2.
    const double whole = std::trunc(days);
    const double fraction = std::fabs(days - whole);
    // A fraction just under 1 can round to 86400000, which is no time of day, so it stops at
    // 23:59:59.999.
    const int ms = int(std::min<qint64>(std::llround(fraction * kMsPerDay), qint64(kMsPerDay) - 1));
    return wallClock(kDayZero.addDays(qint64(whole)), QTime::fromMSecsSinceStartOfDay(ms));
}

int compareWallClock(const QDateTime &a, const QDateTime &b)
{
    if (a.date() != b.date())
        return a.date() < b.date() ? -1 : 1;
    if (a.time() != b.time())
        return a.time() < b.time() ? -1 : 1;
    return 0;
}

} // namespace platform
