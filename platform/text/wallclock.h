#pragma once

// Date-times in this system are wall-clock readings (what a till's clock showed), not
// instants: a date and a time of day. Qt's local time has no reading inside a summer-time
// gap, and a day of a change is 23 or 25 hours long, so readings are made here and nowhere
// else: always from a date plus a time of day, never as time elapsed since midnight.

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace platform {

// The reading `time` on `date`: local time where the zone has that reading, otherwise
// the same reading without a zone (a time the zone skips is still what a till stored).
// Its date() and time() are always `date` and `time`.
QDateTime wallClock(const QDate &date, const QTime &time = QTime(0, 0));

// Days since 1899-12-30 with the time of day as the fraction (the old date-time type;
// before day zero the fraction still counts forward into the day). An invalid date gives 0.
double wallClockToDays(const QDateTime &value);
double wallClockToDays(const QDate &date, const QTime &time = QTime(0, 0));

// The reverse, kept to whole milliseconds and never rounded into the next day; days
// outside 0001-01-01..9999-12-31 raise EConvertError.
QDateTime daysToWallClock(double days);

// Orders two readings by date, then time of day, whatever zone either carries.
int compareWallClock(const QDateTime &a, const QDateTime &b);

} // namespace platform
