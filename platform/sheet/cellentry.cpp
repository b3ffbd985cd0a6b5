/*
 * Turns typed text into a cell value and a cell back into text, for display or for editing.
 * parseEntry tries its readings in a fixed order: leading apostrophe, formula, number, logical
 * value, date, time, and plain text when none fits. The patterns check only the shape of an entry
 * through a small scanner, and the calendar and clock limits are left to QDate and QTime.
 * cellEntryText calls the same parser to find texts that would be taken for something else when
 * typed again, so a change to what parseEntry accepts also changes what the editor shows.
 */
#include "platform/sheet/cellentry.h"

#include "platform/text/wallclock.h"

#include <charconv>

namespace platform {

namespace {

// Entries are read by hand, not by regular expressions: a report fills a sheet with hundreds of
// thousands of them. A pattern's "$" also matched before one final line feed; so does this.
class EntryScanner
{
public:
    explicit EntryScanner(QStringView text)
        : m_text(text)
    {
        // Drops one line feed at most: "12\n" scans as "12", while "12\n\n" keeps one and fails
        // the atEnd() test.
        if (m_text.endsWith(u'\n'))
            m_text.chop(1);
    }
    // A view of the text: never of a temporary string.
    explicit EntryScanner(QString &&) = delete;

    bool atEnd() const { return m_pos == m_text.size(); }
    bool take(char16_t c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    bool takeSign() { return take(u'+') || take(u'-'); }
    // ASCII digits only, between `least` and `most` of them; their value in *value.
    bool digits(int least, int most, int *value = nullptr)
    {
        // Stops after `most` digits and leaves the rest for the next step to refuse. Digits
        // already taken stay taken when there are too few. The sum cannot overflow as used here:
        // calls that ask for a value allow four digits at most.
        int n = 0;
        int v = 0;
        while (n < most && m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            if (value)
                v = v * 10 + (m_text[m_pos].unicode() - u'0');
            ++m_pos;
            ++n;
        }
        if (value)
            *value = v;
        return n >= least;
    }
    int spaces()
    {
        int n = 0;
        while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || (m_text[m_pos] >= u'\t' && m_text[m_pos] <= u'\r'))) {
            ++m_pos;
            ++n;
        }
        return n;
    }
    qsizetype pos() const { return m_pos; }
    void rewind(qsizetype pos) { m_pos = pos; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

constexpr int Unbounded = 1 << 30;

// [+-]?[0-9]{1,3}(,[0-9]{3})+(\.[0-9]*)?
bool isGroupedNumber(QStringView t)
{
    // The first run takes up to three digits and each comma must bring exactly three more. "1,234"
    // passes; "1234,567" stops before the 4 with no group found and fails. Without any comma the
    // answer is false, and isPlainNumber decides.
    EntryScanner s(t);
    s.takeSign();
    if (!s.digits(1, 3))
        return false;
    int groups = 0;
    while (s.take(u',')) {
        if (!s.digits(3, 3))
            return false;
        ++groups;
    }
    if (groups == 0)
        return false;
    if (s.take(u'.'))
        s.digits(0, Unbounded);
    return s.atEnd();
}

// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)?
bool isPlainNumber(QStringView t)
{
    EntryScanner s(t);
    s.takeSign();
    // Digits may stand before the point, after it or on both sides, so "5." and ".5" pass but "."
    // alone does not. A failed first call has taken nothing, so the second branch still starts at
    // the same place.
    if (s.digits(1, Unbounded)) {
        if (s.take(u'.'))
            s.digits(0, Unbounded);
    } else if (!s.take(u'.') || !s.digits(1, Unbounded)) {
        return false;
    }
    if (s.take(u'e') || s.take(u'E')) {
        s.takeSign();
        if (!s.digits(1, Unbounded))
            return false;
    }
    return s.atEnd();
}

// A checked plain number as a double. Both this and QString::toDouble round correctly; the
// fast way is taken unless the value is out of range.
bool toNumber(QStringView t, double &out)
{
    char buf[64];
    if (t.endsWith(u'\n'))
        t.chop(1);
    // std::from_chars takes a minus sign but no plus sign.
    if (t.startsWith(u'+'))
        t = t.mid(1);
    if (t.size() < qsizetype(sizeof buf)) {
        // Narrowing to char loses nothing, since isPlainNumber has let only ASCII through.
        for (qsizetype i = 0; i < t.size(); ++i)
            buf[i] = char(t[i].unicode());
        const auto r = std::from_chars(buf, buf + t.size(), out);
        if (r.ec == std::errc() && r.ptr == buf + t.size())
            return true;
    }
    bool ok = false;
    out = t.toString().toDouble(&ok);
    return ok;
}

bool parsePlainNumber(QStringView text, double &out, bool &hadPercent, bool &hadGrouping)
{
    hadPercent = false;
    hadGrouping = false;
    QStringView t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (t.endsWith(u'%')) {
        hadPercent = true;
        t.chop(1);
    }
    // Declared outside the branch because t becomes a view of it and is still read below.
    QString ungrouped;
    if (isGroupedNumber(t)) {
        hadGrouping = true;
        ungrouped = t.toString();
        ungrouped.remove(u',');
        t = ungrouped;
    }
    // For "1,234.5%" the percent sign and the comma are gone by now: 1234.5 is read and then
    // divided to 12.345. Blanks are trimmed only before the percent sign is removed, so "12 %"
    // fails here.
    if (!isPlainNumber(t) || !toNumber(t, out))
        return false;
    if (hadPercent)
        out /= 100.0;
    return true;
}

struct DateTimeEntry
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool hasTime = false;
    bool hasSeconds = false;
};

// h:mm[:ss] from the scanner's place to the end.
bool readTime(EntryScanner &s, DateTimeEntry &e)
{
    // Checks digits and colons only, so "25:70" passes here and is refused later by QTime. A
    // second colon demands two digits of seconds.
    if (!s.digits(1, 2, &e.hour) || !s.take(u':') || !s.digits(2, 2, &e.minute))
        return false;
    e.hasSeconds = s.take(u':');
    if (e.hasSeconds && !s.digits(2, 2, &e.second))
        return false;
    e.hasTime = true;
    return s.atEnd();
}

// yyyy[-/]m[-/]d, then blanks and h:mm[:ss] or nothing.
bool readDate(QStringView t, DateTimeEntry &e)
{
    EntryScanner s(t);
    // Each separator is matched on its own, so "2024-1/5" is accepted too.
    const auto separator = [&] { return s.take(u'-') || s.take(u'/'); };
    if (!s.digits(4, 4, &e.year) || !separator() || !s.digits(1, 2, &e.month) || !separator()
        || !s.digits(1, 2, &e.day))
        return false;
    if (s.atEnd())
        return true;
    return s.spaces() > 0 && readTime(s, e);
}

bool readTimeOnly(QStringView t, DateTimeEntry &e)
{
    EntryScanner s(t);
    return readTime(s, e);
}

} // namespace

// The result holds a value and perhaps a format hint, but no style. Empty text gives the default
// cell.
ParsedEntry parseEntry(const QString &text, bool allowFormulas)
{
    ParsedEntry e;
    if (text.isEmpty())
        return e;
    if (text.startsWith(u'\'')) {
        e.cell.kind = CellKind::Text;
        e.cell.text = text.mid(1);
        return e;
    }
    // A lone "=" is not a formula; it falls through and ends as text, as does "=A1" when formulas
    // are not allowed.
    if (allowFormulas && text.size() > 1 && text.startsWith(u'=')) {
        e.cell.kind = CellKind::Formula;
        e.cell.text = text.mid(1);
        return e;
    }
    // Numbers, dates and times start with a digit, a sign or a point; other text skips the
    // patterns (filling a sheet with names stays cheap).
    const QStringView t = QStringView(text).trimmed();
    const QChar first = t.isEmpty() ? QChar() : t.front();
    // Only a quick filter: isDigit() also accepts digits outside ASCII, which the scanner then
    // refuses.
    const bool numeric = first.isDigit() || first == u'-' || first == u'+' || first == u'.';
    double v = 0;
    bool percent = false, grouping = false;
    if (numeric && parsePlainNumber(text, v, percent, grouping)) {
        e.cell.kind = CellKind::Number;
        e.cell.number = v;
        // The percent format wins when both marks are present. "12.5%" gives 0.125 with "0.00%",
        // and "1,234" gives 1234 with "#,##0".
        if (percent)
            e.impliedFormat = text.contains(u'.') ? QStringLiteral("0.00%") : QStringLiteral("0%");
        else if (grouping)
            e.impliedFormat = text.contains(u'.') ? QStringLiteral("#,##0.00") : QStringLiteral("#,##0");
        return e;
    }
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        e.cell.kind = CellKind::Bool;
        e.cell.number = t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        return e;
    }
    DateTimeEntry when;
    if (numeric && readDate(t, when)) {
        const QDate d(when.year, when.month, when.day);
        const QTime tm = when.hasTime ? QTime(when.hour, when.minute, when.second) : QTime(0, 0);
        // An impossible date such as 2024-2-30 is not corrected; it goes on and ends as text.
        if (d.isValid() && tm.isValid()) {
            e.cell.kind = CellKind::Number;
            e.cell.number = dateTimeToSerial(wallClock(d, tm));
            e.impliedFormat = when.hasTime ? QStringLiteral("yyyy-m-d h:mm") : QStringLiteral("yyyy-m-d");
            return e;
        }
    }
    // The failed date attempt may have left numbers behind, as "12:30" puts 12 into year, so the
    // time starts from a fresh entry.
    when = DateTimeEntry();
    if (numeric && readTimeOnly(t, when)) {
        const QTime tm(when.hour, when.minute, when.second);
        if (tm.isValid()) {
            e.cell.kind = CellKind::Number;
            // A time is the fraction of a day: 6:00 is 21,600,000 ms of 86,400,000, or 0.25.
            e.cell.number = tm.msecsSinceStartOfDay() / 86400000.0;
            e.impliedFormat = when.hasSeconds ? QStringLiteral("h:mm:ss") : QStringLiteral("h:mm");
            return e;
        }
    }
    // The text is kept as typed, including blanks at either end.
    e.cell.kind = CellKind::Text;
    e.cell.text = text;
    return e;
}

FormattedValue cellDisplay(const Cell &cell, const CellStyle &style, bool showFormulas, bool showZeroValues)
{
    switch (cell.kind) {
    case CellKind::Number:
        // Tests the stored value, not the shown one: 0.001 is still displayed even if its format
        // rounds it to 0.
        if (!showZeroValues && cell.number == 0.0)
            return {};
        return formatNumber(style.numberFormat, cell.number);
    case CellKind::Text:
        return formatText(style.numberFormat, cell.text);
    case CellKind::Bool: {
        FormattedValue v;
        v.text = cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        return v;
    }
    case CellKind::Formula: {
        // Formulas are kept, not calculated: the sheet shows them as written.
        FormattedValue v;
        v.text = u'=' + cell.text;
        Q_UNUSED(showFormulas);
        return v;
    }
    case CellKind::Empty: break;
    }
    return {};
}

QString cellEntryText(const Cell &cell, const CellStyle &style)
{
    switch (cell.kind) {
    case CellKind::Number:
        // Values from 1 up carry a date, with the time added unless it is midnight. Below 1 only
        // the time is shown, so 0.25 reads 6:00:00.
        if (isDateFormat(style.numberFormat)) {
            const QDateTime dt = serialToDateTime(cell.number);
            if (cell.number >= 1 && dt.time() == QTime(0, 0))
                return dt.date().toString(QStringLiteral("yyyy-M-d"));
            if (cell.number >= 1)
                return dt.toString(QStringLiteral("yyyy-M-d H:mm:ss"));
            return dt.time().toString(QStringLiteral("H:mm:ss"));
        }
        // 0.125 is offered as 12.5%, which parseEntry divides by 100 again. A format with quotes
        // is left out, because its percent sign may be literal text.
        if (style.numberFormat.contains(u'%') && !style.numberFormat.contains(u'"'))
            return generalNumberText(cell.number * 100) + u'%';
        return generalNumberText(cell.number);
    case CellKind::Text: {
        double v;
        bool p, g;
        // An apostrophe is put before text that would otherwise change when typed again: "007"
        // would turn into the number 7, and a leading apostrophe would be dropped. Formulas are
        // allowed in this test whatever the book's own setting.
        if (cell.text.startsWith(u'\'') || cell.text.startsWith(u'=')
            || parseEntry(cell.text, true).cell.kind != CellKind::Text || (parsePlainNumber(cell.text, v, p, g)))
            return u'\'' + cell.text;
        return cell.text;
    }
    case CellKind::Bool: return cell.number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case CellKind::Formula: return u'=' + cell.text;
    case CellKind::Empty: break;
    }
    return {};
}

} // namespace platform
