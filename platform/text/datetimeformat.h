#pragma once

#include "platform/text/formatsettings.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace platform {

// Date and time pictures, letters in either case:
//   yy yyyy, m mm mmm mmmm (month), d dd ddd dddd, ddddd (short date),
//   dddddd (long date), h hh, n nn, s ss, z zzz, t (short time), tt (long
//   time), c (short date, then long time unless midnight), am/pm a/p ampm
//   (12-hour clock), "/" date separator, ":" time separator, "..." or '...'
//   literal text. m or mm right after an hour letter means minutes
//   ("hh:mm:ss"). An empty picture means "c". An invalid date or time counts
//   as the zero date 1899-12-30 00:00, as in the old runtime.
QString FormatDateTime(const QString &format, const QDateTime &value);
QString FormatDateTime(const QString &format, const QDateTime &value, const TFormatSettings &settings);
QString FormatDateTime(const QString &format, const QDate &value);

// The short date format, the long time format, and both ("c").
QString DateToStr(const QDate &value);
QString TimeToStr(const QTime &value);
QString DateTimeToStr(const QDateTime &value);
QString DateToStr(const QDate &value, const TFormatSettings &settings);
QString TimeToStr(const QTime &value, const TFormatSettings &settings);
QString DateTimeToStr(const QDateTime &value, const TFormatSettings &settings);

// Reading follows the order of the short date format (year-month-day,
// month-day-year or day-month-year) with the date separator between the
// numbers; two numbers are month and day (day and month in the day-first
// order) of the current year; a year of one or two digits lies within 50
// years of today. Times are h:n[:s[.z]] with the time separator and an
// optional am/pm mark. Failures raise EConvertError
// "'<text>' is not a valid date" / "... time" / "... date and time".
QDate StrToDate(const QString &text);
QTime StrToTime(const QString &text);
QDateTime StrToDateTime(const QString &text);
QDate StrToDate(const QString &text, const TFormatSettings &settings);
QTime StrToTime(const QString &text, const TFormatSettings &settings);
QDateTime StrToDateTime(const QString &text, const TFormatSettings &settings);
bool TryStrToDate(const QString &text, QDate &value, const TFormatSettings &settings);
bool TryStrToTime(const QString &text, QTime &value, const TFormatSettings &settings);
bool TryStrToDateTime(const QString &text, QDateTime &value, const TFormatSettings &settings);

} // namespace platform
