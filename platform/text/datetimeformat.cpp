/*
 * Writes dates and times from letter pictures and reads them back from text. For writing, a
 * DateTimeWriter walks the picture run by run, appends to one output string and calls itself for
 * the pictures kept in the settings. For reading, scanDate and scanTime move one shared Scanner
 * position along the text, and the Try functions then demand that nothing is left over. The StrTo
 * functions wrap these and throw EConvertError on failure. Overloads without settings pass on what
 * formatSettings() returns.
 */
#include "platform/text/datetimeformat.h"

#include "platform/exception.h"
#include "platform/text/wallclock.h"

namespace platform {

namespace {

// Stands in for an invalid date when writing, and is the date given to a time that has none of its
// own.
const QDate kZeroDate(1899, 12, 30);

QString twoDigits(int v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

// Near the end mid() returns a shorter piece, which cannot match, so callers need no bounds check.
bool startsWithAt(const QString &s, qsizetype i, QLatin1StringView what)
{
    return s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// Skips a quoted literal starting at i (on the quote); returns the index after it.
qsizetype skipQuoted(const QString &s, qsizetype i)
{
    const QChar quote = s.at(i);
    qsizetype j = i + 1;
    // A quote that is never closed runs to the end of the text. The other kind of quote inside a
    // literal is ordinary text.
    while (j < s.size() && s.at(j) != quote)
        ++j;
    return j < s.size() ? j + 1 : j;
}

// Looks only from i onwards and only in the picture given: "hh:nn am/pm" uses the 12-hour clock,
// while "am/pm hh" keeps the 24-hour one. Marks inside quotes do not count.
bool hasAmPmFrom(const QString &format, qsizetype i)
{
    while (i < format.size()) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            i = skipQuoted(format, i);
            continue;
        }
        if (startsWithAt(format, i, QLatin1StringView("am/pm")) || startsWithAt(format, i, QLatin1StringView("a/p"))
            || startsWithAt(format, i, QLatin1StringView("ampm")))
            return true;
        ++i;
    }
    return false;
}

class DateTimeWriter
{
public:
    DateTimeWriter(const QDate &date, const QTime &time, const TFormatSettings &fs)
        : m_date(date.isValid() ? date : kZeroDate), m_time(time.isValid() ? time : QTime(0, 0)), m_fs(fs)
    {
    }
    // The settings are kept by reference, so a temporary, which would be gone before write() runs,
    // is refused at compile time.
    DateTimeWriter(const QDate &, const QTime &, TFormatSettings &&) = delete;

    QString result() const { return m_out; }

    // Nested pictures (short date inside "c" and so on) go two levels deep at
    // most, so a picture that names itself cannot recurse for ever.
    void write(const QString &format, int level = 0)
    {
        // This test must come before the one for an empty picture, since an empty ShortDateFormat
        // would otherwise bounce between write() and writeC() without end. A ShortDateFormat of
        // "ddddd" is entered at levels 1 and 2, stops at 3 and writes nothing.
        if (level > 2)
            return;
        if (format.isEmpty()) {
            writeC(level);
            return;
        }
        QChar last; // the last letter seen, for "m" after "h"
        const qsizetype n = format.size();
        qsizetype i = 0;
        while (i < n) {
            const QChar c = format.at(i);
            if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                const qsizetype end = skipQuoted(format, i);
                // Tells a closed literal from an open one: 'ab' with its closing quote has end 4
                // and closing 3, and without it both are 3, so both give ab. The test end > i + 1
                // keeps a lone final quote from being taken as its own closing one.
                const qsizetype closing = (end <= n && end > i + 1 && format.at(end - 1) == c) ? end - 1 : end;
                m_out += format.mid(i + 1, closing - i - 1);
                i = end;
                continue;
            }
            if (c == QLatin1Char('/')) {
                m_out += m_fs.DateSeparator;
                ++i;
                continue;
            }
            if (c == QLatin1Char(':')) {
                m_out += m_fs.TimeSeparator;
                ++i;
                continue;
            }
            const QChar lc = c.toLower();
            // Handled before runs are counted, because a mark such as "am/pm" is made of different
            // letters.
            if (lc == QLatin1Char('a')) {
                i = writeAmPm(format, i);
                last = lc;
                continue;
            }
            qsizetype count = 1;
            while (i + count < n && format.at(i + count).toLower() == lc)
                ++count;
            QChar token = lc;
            // Separators, blanks and quoted text leave `last` alone, so in "hh:mm:ss" the h is
            // still remembered at the mm. Any letter in between, as in "h d m", makes the m a
            // month again.
            if (token == QLatin1Char('m') && last == QLatin1Char('h'))
                token = QLatin1Char('n');
            // A run that is no token, such as "-" or a letter outside Latin-1, is copied whole as
            // it stands.
            if (!writeToken(token.toLatin1(), count, format, i, level)) {
                m_out += format.mid(i, count);
            }
            // Stores the token rather than the letter: after "hh:mm" this is n, so a further "mm"
            // means the month.
            if (c.isLetter())
                last = token;
            i += count;
        }
    }

private:
    bool writeToken(char token, qsizetype count, const QString &format, qsizetype at, int level)
    {
        // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to index 0 and leaves the
        // others in place.
        const int dow = m_date.dayOfWeek() % 7; // Sunday first
        switch (token) {
        case 'y':
            // For 2024, one or two letters give 24; three or more give 2024, padded to four digits
            // for early years.
            m_out += count <= 2 ? twoDigits(m_date.year() % 100)
                                : QString::number(m_date.year()).rightJustified(4, QLatin1Char('0'));
            return true;
        case 'm':
            // March is 3, 03, then the short name for three letters and the long one for four or
            // more. Months count from 1, the name lists from 0.
            if (count == 1)
                m_out += QString::number(m_date.month());
            else if (count == 2)
                m_out += twoDigits(m_date.month());
            else
                m_out += (count == 3 ? m_fs.ShortMonthNames : m_fs.LongMonthNames).value(m_date.month() - 1);
            return true;
        case 'd':
            // One to four letters write the day itself. Five or more hand over to a whole date
            // picture, one level deeper so that the nesting limit applies.
            if (count == 1)
                m_out += QString::number(m_date.day());
            else if (count == 2)
                m_out += twoDigits(m_date.day());
            else if (count == 3)
                m_out += m_fs.ShortDayNames.value(dow);
            else if (count == 4)
                m_out += m_fs.LongDayNames.value(dow);
            else
                write(count == 5 ? m_fs.ShortDateFormat : m_fs.LongDateFormat, level + 1);
            return true;
        case 'h': {
            int h = m_time.hour();
            // Only a mark after this hour switches to the 12-hour clock. There 0 and 12 both
            // become 12, and 13 becomes 1.
            if (hasAmPmFrom(format, at + count)) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            m_out += count == 1 ? QString::number(h) : twoDigits(h);
            return true;
        }
        case 'n':
            m_out += count == 1 ? QString::number(m_time.minute()) : twoDigits(m_time.minute());
            return true;
        case 's':
            m_out += count == 1 ? QString::number(m_time.second()) : twoDigits(m_time.second());
            return true;
        case 'z':
            // 7 milliseconds are written as 007 with three letters and as 7 with one or two.
            m_out += count >= 3 ? QString::number(m_time.msec()).rightJustified(3, QLatin1Char('0'))
                                : QString::number(m_time.msec());
            return true;
        case 't':
            write(count == 1 ? m_fs.ShortTimeFormat : m_fs.LongTimeFormat, level + 1);
            return true;
        case 'c':
            for (qsizetype k = 0; k < count; ++k)
                writeC(level);
            return true;
        default:
            return false;
        }
    }

    // The time is left out only at exactly midnight; a single millisecond past it brings in the
    // blank and the long time.
    void writeC(int level)
    {
        write(m_fs.ShortDateFormat, level + 1);
        if (m_time != QTime(0, 0)) {
            m_out += QLatin1Char(' ');
            write(m_fs.LongTimeFormat, level + 1);
        }
    }

    // Returns the index after the mark. The slashed forms copy their letters from the picture, so
    // their case is kept: at 15:00 "AM/PM" gives PM and "a/p" gives p. "ampm" takes the strings of
    // the settings instead. An "a" that starts no mark is copied as text.
    qsizetype writeAmPm(const QString &format, qsizetype i)
    {
        const bool pm = m_time.hour() >= 12;
        if (startsWithAt(format, i, QLatin1StringView("am/pm"))) {
            m_out += pm ? format.mid(i + 3, 2) : format.mid(i, 2);
            return i + 5;
        }
        if (startsWithAt(format, i, QLatin1StringView("a/p"))) {
            m_out += pm ? format.at(i + 2) : format.at(i);
            return i + 3;
        }
        if (startsWithAt(format, i, QLatin1StringView("ampm"))) {
            m_out += pm ? m_fs.TimePMString : m_fs.TimeAMString;
            return i + 4;
        }
        m_out += format.at(i);
        return i + 1;
    }

    QDate m_date;
    QTime m_time;
    const TFormatSettings &m_fs;
    QString m_out;
};

// ---- reading ----------------------------------------------------------------

class Scanner
{
public:
    explicit Scanner(const QString &text) : m_s(text) {}
    // The scanner refers to the caller's text without copying it, so a temporary string is
    // refused.
    explicit Scanner(QString &&) = delete;

    void skipBlanks()
    {
        while (m_i < m_s.size() && m_s.at(m_i) == QLatin1Char(' '))
            ++m_i;
    }
    // Moves past trailing blanks before looking, which is why it is not const.
    bool atEnd()
    {
        skipBlanks();
        return m_i >= m_s.size();
    }
    // `digits` counts leading zeros as well, which lets expandYear tell "05" from "0005". Nine
    // digits at most keep the value within an int. After a failure the position may already have
    // moved.
    bool number(int &value, int &digits)
    {
        skipBlanks();
        value = 0;
        digits = 0;
        while (m_i < m_s.size() && m_s.at(m_i).unicode() >= '0' && m_s.at(m_i).unicode() <= '9') {
            if (digits == 9)
                return false; // no field of a date or time is that long
            value = value * 10 + (m_s.at(m_i).unicode() - '0');
            ++digits;
            ++m_i;
        }
        return digits > 0;
    }
    // On a mismatch only blanks have been passed, so the caller can go on to try something else at
    // the same place.
    bool character(QChar c)
    {
        skipBlanks();
        if (m_i < m_s.size() && m_s.at(m_i) == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool word(const QString &w)
    {
        skipBlanks();
        // An empty word would match anywhere, and an empty TimeAMString would then turn every time
        // into a morning one.
        if (!w.isEmpty() && m_s.mid(m_i, w.size()).compare(w, Qt::CaseInsensitive) == 0) {
            m_i += w.size();
            return true;
        }
        return false;
    }
    qsizetype position() const { return m_i; }
    void setPosition(qsizetype i) { m_i = i; }

private:
    const QString &m_s;
    qsizetype m_i = 0;
};

enum class DateOrder { YMD, MDY, DMY };

// The first y, m or d outside quotes decides: "dd.mm.yyyy" is day first. A picture with none of
// them counts as year first.
DateOrder dateOrder(const QString &shortDateFormat)
{
    for (qsizetype i = 0; i < shortDateFormat.size(); ++i) {
        const QChar c = shortDateFormat.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // One less than the index after the literal, because the loop adds one itself.
            i = skipQuoted(shortDateFormat, i) - 1;
            continue;
        }
        switch (c.toLower().toLatin1()) {
        case 'y':
            return DateOrder::YMD;
        case 'm':
            return DateOrder::MDY;
        case 'd':
            return DateOrder::DMY;
        default:
            break;
        }
    }
    return DateOrder::YMD;
}

// A short year is put in the current century, then moved by a hundred years if it lies too far
// from today. In 2025, "74" stays 2074, but "75" would be 2075, beyond 2074, and becomes 1975.
// Three digits or more are taken literally.
int expandYear(int year, int digits)
{
    if (digits > 2)
        return year;
    const int now = QDate::currentDate().year();
    int y = now / 100 * 100 + year;
    if (y > now + 49)
        y -= 100;
    else if (y <= now - 50)
        y += 100;
    return y;
}

// `out` is set only on success, but the scanner may be left midway after a failure; a caller that
// wants to try another reading must set the position back.
bool scanDate(Scanner &sc, QDate &out, const TFormatSettings &fs)
{
    int n1, n2, n3, d1, d2, d3;
    if (!sc.number(n1, d1) || !sc.character(fs.DateSeparator) || !sc.number(n2, d2))
        return false;
    int y, m, d;
    const DateOrder order = dateOrder(fs.ShortDateFormat);
    if (sc.character(fs.DateSeparator)) {
        if (!sc.number(n3, d3))
            return false;
        switch (order) {
        case DateOrder::YMD:
            y = expandYear(n1, d1), m = n2, d = n3;
            break;
        case DateOrder::MDY:
            m = n1, d = n2, y = expandYear(n3, d3);
            break;
        case DateOrder::DMY:
            d = n1, m = n2, y = expandYear(n3, d3);
            break;
        }
    } else {
        y = QDate::currentDate().year();
        if (order == DateOrder::DMY)
            d = n1, m = n2;
        else
            m = n1, d = n2;
    }
    // QDate accepts years above 9999, so the range needs its own test.
    if (y < 1 || y > 9999)
        return false;
    // Days that do not exist are refused here, so February 29 without a year is accepted only when
    // the current year is a leap year.
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    out = date;
    return true;
}

bool scanTime(Scanner &sc, QTime &out, const TFormatSettings &fs)
{
    int h, m = 0, s = 0, ms = 0, digits;
    if (!sc.number(h, digits))
        return false;
    // A bare number is no time unless a half-day mark follows: "7" is refused, "7 PM" is 19:00.
    bool hasMinutes = false;
    if (sc.character(fs.TimeSeparator)) {
        if (!sc.number(m, digits))
            return false;
        hasMinutes = true;
        if (sc.character(fs.TimeSeparator)) {
            if (!sc.number(s, digits))
                return false;
            // The digits are a count of milliseconds and not a fraction: "10:20:30.5" is 5 ms past
            // the second. A separator without digits after it fails.
            if (sc.character(fs.DecimalSeparator) && !sc.number(ms, digits))
                return false;
        }
    }
    int half = 0; // 1 am, 2 pm
    // The marks of the settings are tried first, then the English ones. "AM" must come before "A",
    // which would otherwise match first and leave an M behind.
    if (sc.word(fs.TimeAMString) || sc.word(QStringLiteral("AM")) || sc.word(QStringLiteral("A")))
        half = 1;
    else if (sc.word(fs.TimePMString) || sc.word(QStringLiteral("PM")) || sc.word(QStringLiteral("P")))
        half = 2;
    if (!hasMinutes && half == 0)
        return false;
    // With a mark the hour must be 1 to 12. The remainder turns 12 into 0, so 12 am is 0, 12 pm is
    // 12 and 3 pm is 15.
    if (half != 0) {
        if (h < 1 || h > 12)
            return false;
        h %= 12;
        if (half == 2)
            h += 12;
    }
    // Refuses 24:00, minutes or seconds of 60 and more than 999 milliseconds.
    if (!QTime::isValid(h, m, s, ms))
        return false;
    out = QTime(h, m, s, ms);
    return true;
}

[[noreturn]] void fail(const char *what, const QString &text)
{
    // Both arguments go into one arg() call, so a "%2" within the user's text is not replaced.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

} // namespace

QString FormatDateTime(const QString &format, const QDateTime &value, const TFormatSettings &settings)
{
    DateTimeWriter w(value.date(), value.time(), settings);
    w.write(format);
    return w.result();
}

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    return FormatDateTime(format, value, formatSettings());
}

QString FormatDateTime(const QString &format, const QDate &value)
{
    return FormatDateTime(format, wallClock(value), formatSettings());
}

QString DateToStr(const QDate &value, const TFormatSettings &settings)
{
    // Five d's make writeToken use the ShortDateFormat of the settings.
    return FormatDateTime(QStringLiteral("ddddd"), wallClock(value), settings);
}

QString TimeToStr(const QTime &value, const TFormatSettings &settings)
{
    // "tt" stands for LongTimeFormat. The zero date matters only if that picture also holds date
    // letters.
    return FormatDateTime(QStringLiteral("tt"), wallClock(kZeroDate, value), settings);
}

QString DateTimeToStr(const QDateTime &value, const TFormatSettings &settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateToStr(const QDate &value)
{
    return DateToStr(value, formatSettings());
}

QString TimeToStr(const QTime &value)
{
    return TimeToStr(value, formatSettings());
}

QString DateTimeToStr(const QDateTime &value)
{
    return DateTimeToStr(value, formatSettings());
}

bool TryStrToDate(const QString &text, QDate &value, const TFormatSettings &settings)
{
    Scanner sc(text);
    QDate d;
    // Read into a local first, so a good date followed by other text, as in "2024-05-01 x", leaves
    // `value` as it was.
    if (!scanDate(sc, d, settings) || !sc.atEnd())
        return false;
    value = d;
    return true;
}

bool TryStrToTime(const QString &text, QTime &value, const TFormatSettings &settings)
{
    Scanner sc(text);
    QTime t;
    if (!scanTime(sc, t, settings) || !sc.atEnd())
        return false;
    value = t;
    return true;
}

bool TryStrToDateTime(const QString &text, QDateTime &value, const TFormatSettings &settings)
{
    Scanner sc(text);
    QDate d;
    QTime t(0, 0);
    if (scanDate(sc, d, settings)) {
        // With nothing after the date, t stays at midnight. Once a date has been read, a bad
        // remainder is final and the text is not tried again as a time.
        if (!sc.atEnd() && (!scanTime(sc, t, settings) || !sc.atEnd()))
            return false;
    } else {
        // A time alone is a time on the zero date.
        sc.setPosition(0);
        // The failed date attempt may have used up the hour: for "10:20" it reads 10 before
        // missing the date separator. The scan therefore starts again from the first character.
        if (!scanTime(sc, t, settings) || !sc.atEnd())
            return false;
        d = kZeroDate;
    }
    value = wallClock(d, t);
    return true;
}

QDate StrToDate(const QString &text, const TFormatSettings &settings)
{
    QDate d;
    if (!TryStrToDate(text, d, settings))
        fail("date", text);
    return d;
}

QTime StrToTime(const QString &text, const TFormatSettings &settings)
{
    QTime t;
    if (!TryStrToTime(text, t, settings))
        fail("time", text);
    return t;
}

QDateTime StrToDateTime(const QString &text, const TFormatSettings &settings)
{
    QDateTime dt;
    if (!TryStrToDateTime(text, dt, settings))
        fail("date and time", text);
    return dt;
}

// formatSettings() is asked on every call, here and in the two overloads below, so nothing is
// remembered between calls.
QDate StrToDate(const QString &text)
{
    return StrToDate(text, formatSettings());
}

QTime StrToTime(const QString &text)
{
    return StrToTime(text, formatSettings());
}

QDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, formatSettings());
}

} // namespace platform
