/*
 * Turns dates, typed text and step requests into new values without keeping state.
 * pickerDateFromText sends each of its outcomes through pickerDateFor, so the default-today rule
 * applies to blank text and to a missing previous date alike. stepMonth and stepYear return their
 * input unchanged when a step is out of range.
 */
#include "components/widgets/datesteps.h"

#include "platform/text/datetimeformat.h"

#include <algorithm>

namespace widgets {

PickerDate pickerDateFor(const QDate &date, bool defaultToday, const QDate &today)
{
    if (date.isValid())
        return { date, platform::DateToStr(date) };
    if (defaultToday)
        return { today, platform::DateToStr(today) };
    return {};
}

PickerDate pickerDateFromText(const QString &text, const QDate &previous, bool defaultToday, const QDate &today)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return pickerDateFor(QDate(), defaultToday, today);
    QDate parsed;
    if (platform::TryStrToDate(trimmed, parsed, platform::formatSettings()) && parsed.isValid())
        return pickerDateFor(parsed, defaultToday, today);
    return pickerDateFor(previous, defaultToday, today);
}

bool opensCalendar(QChar key)
{
    const ushort k = key.unicode();
    // Tested first because '/' and '-' lie in the range below; digits fall between '/' and ':'.
    if (key == platform::formatSettings().DateSeparator)
        return false;
    return (k >= '!' && k <= '/') || (k >= ':' && k != 127);
}

QString cDeletestr(const QString &text, QChar ch)
{
    QString out = text;
    out.remove(ch);
    return out;
}

QDate stepMonth(const QDate &date, int delta)
{
    if (!date.isValid())
        return date;
    const int month = date.month() + delta;
    if (month < 1 || month > 12)
        return date;
    // The length is taken from day 1, since the old day might not exist: 31 January 2024 steps to
    // 29 February.
    const QDate first(date.year(), month, 1);
    return QDate(date.year(), month, std::min(date.day(), first.daysInMonth()));
}

QDate stepYear(const QDate &date, int delta)
{
    if (!date.isValid())
        return date;
    const int year = date.year() + delta;
    if (year < 1)
        return date;
    // Applies even between leap years: 29 February 2024 plus 4 gives 28 February 2028.
    const int day = date.month() == 2 && date.day() == 29 ? 28 : date.day();
    return QDate(year, date.month(), day);
}

} // namespace widgets
