#pragma once

#include <QChar>
#include <QDate>
#include <QString>

// The date picker's rules, apart from its windows: what a typed text or a set
// date becomes, which keys open the calendar, and how the calendar's year and
// month buttons step.

namespace widgets {

// The picker's date and its text. A null date is the old zero date (empty).
struct PickerDate
{
    QDate date;
    QString text;
    bool operator==(const PickerDate &) const = default;
};

// SetDate: a date shows as its short date; a null one shows today with
// defaultToday, else nothing.
PickerDate pickerDateFor(const QDate &date, bool defaultToday, const QDate &today);
// cChangType: blank text clears the date; a short date is taken; any other
// text brings the previous date back.
PickerDate pickerDateFromText(const QString &text, const QDate &previous, bool defaultToday, const QDate &today);
// Typing this character opens the calendar: every printable character from
// "!" on except digits and the date separator.
bool opensCalendar(QChar key);
// The text without any occurrence of the character.
QString cDeletestr(const QString &text, QChar ch);

// The calendar's ">>" and "<<": the month (the day cut to the new month's
// length; nothing before January or after December) and the year (29 February
// becomes 28 first; nothing below year 1).
QDate stepMonth(const QDate &date, int delta);
QDate stepYear(const QDate &date, int delta);

} // namespace widgets
