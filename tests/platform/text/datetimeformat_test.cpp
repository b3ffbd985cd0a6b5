/*
 * Dates and times are formatted by picture strings and read back, under either the process-wide
 * format settings or a TFormatSettings passed to the call. Expected texts without explicit
 * settings rely on the starting ones: year-month-day order, "-" between date parts and Chinese day
 * and month names. A test that replaces the process-wide settings depends on the fixture to put
 * them back before the next test runs.
 */
#include "platform/text/datetimeformat.h"

#include "platform/exception.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Restores the process-wide settings a test changes.
class DateTimeText : public ::testing::Test
{
protected:
    // Runs even when an assertion ends the test body early, so changed separators can't leak into
    // later tests.
    void TearDown() override { setFormatSettings(m_saved); }

    // Copied while the fixture is constructed, before the test body can change anything; each test
    // gets a new fixture and so a new copy.
    TFormatSettings m_saved = formatSettings();
};

// The parts are chosen to tell pictures apart: single-digit month, day, minute and second show
// padding, hour 14 shows the 12-hour clock, and 45 ms gives "45" for z but "045" for zzz.
const QDateTime kBillTime(QDate(2012, 3, 7), QTime(14, 5, 9, 45));

} // namespace

TEST_F(DateTimeText, Pictures)
{
    struct Case
    {
        const char *format;
        QDateTime value;
        const char *expected;
    };
    // An m run means month unless it follows an hour, and a quoted colon between them doesn't
    // break that link: HH':'MM gives 14:05. Quoted text is copied, so "hh" in quotes stays as
    // letters. An empty picture acts as "c", which drops the time at midnight. With a 12-hour
    // mark, 14 becomes 2, while both 0 and 12 are written as 12. The am/pm and a/p marks are
    // written in Latin letters, but ampm gives the Chinese word.
    const Case cases[] = {
        {"yyyy-mm-dd hh:nn:ss", kBillTime, "2012-03-07 14:05:09"},
        {"yyyy-mm-dd hh:mm:ss", kBillTime, "2012-03-07 14:05:09"},   // mm after hh: minutes
        {"yyyy-m-d", kBillTime, "2012-3-7"},
        {"yyyy-M-d", kBillTime, "2012-3-7"},
        {"hh:nn", kBillTime, "14:05"},
        {"yyyymmdd", kBillTime, "20120307"},
        {"yy", kBillTime, "12"},
        {"mm", kBillTime, "03"},
        {"hh:nn:ss.zzz", kBillTime, "14:05:09.045"},
        {"z", kBillTime, "45"},
        {"m'/'d'/'yyyy", kBillTime, "3/7/2012"},
        {"m'/'d'/'yyyy' 'HH':'MM':'SS", kBillTime, "3/7/2012 14:05:09"},
        {"yyyy'年'M'月'd'日'", kBillTime, "2012年3月7日"},
        {"\"hh\"hh", kBillTime, "hh14"},
        {"yyyy/mm/dd", kBillTime, "2012-03-07"},        // "/" is the date separator
        {"ddd mmmm", kBillTime, "星期三 三月"},
        {"c", kBillTime, "2012-03-07 14:05:09"},
        {"", kBillTime, "2012-03-07 14:05:09"},
        {"c", QDateTime(QDate(2012, 3, 7), QTime(0, 0)), "2012-03-07"},
        {"ddddd", kBillTime, "2012-03-07"},
        {"dddddd", kBillTime, "2012年3月7日"},
        {"t|tt", kBillTime, "14:05|14:05:09"},
        // 12-hour clock when a mark follows.
        {"h:nn am/pm", kBillTime, "2:05 pm"},
        {"hh:nn AM/PM", QDateTime(QDate(2012, 3, 7), QTime(0, 30)), "12:30 AM"},
        {"h:nn a/p", QDateTime(QDate(2012, 3, 7), QTime(12, 0)), "12:00 p"},
        {"h ampm", QDateTime(QDate(2012, 3, 7), QTime(9, 0)), "9 上午"},
        {"yyyy-mm-dd", QDateTime(QDate(99, 1, 2), QTime(0, 0)), "0099-01-02"},
        // No value: the zero date.
        {"yyyy-mm-dd hh:nn", QDateTime(), "1899-12-30 00:00"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value), QString::fromUtf8(c.expected)) << c.format;
}

TEST_F(DateTimeText, ShortFormsFollowTheSeparators)
{
    EXPECT_EQ(DateToStr(kBillTime.date()), QStringLiteral("2012-03-07"));
    EXPECT_EQ(TimeToStr(kBillTime.time()), QStringLiteral("14:05:09"));
    EXPECT_EQ(DateTimeToStr(kBillTime), QStringLiteral("2012-03-07 14:05:09"));

    // The register switches the separator while it runs; explicit pictures stay as written.
    TFormatSettings s = formatSettings();
    // Only the local copy changes here; the formatting functions see it once setFormatSettings
    // stores it.
    s.DateSeparator = QLatin1Char('/');
    setFormatSettings(s);
    EXPECT_EQ(DateToStr(kBillTime.date()), QStringLiteral("2012/03/07"));
    // A "-" in a picture is literal text; only "/" stands for the separator, so this result
    // doesn't move.
    EXPECT_EQ(FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), kBillTime), QStringLiteral("2012-03-07 14:05:09"));
    // Reading follows the new separator too: the same text is refused under the starting settings
    // in RejectedDates.
    EXPECT_EQ(StrToDate(QStringLiteral("2012/3/7")), QDate(2012, 3, 7));
}

TEST_F(DateTimeText, ReadsDatesInTheOrderOfTheShortFormat)
{
    struct Case
    {
        // Only the order of the parts is taken from this. Its slashes don't have to match the
        // text, since the separator field decides what divides the parts.
        const char *shortFormat;
        QChar separator;
        const char *text;
        QDate expected;
    };
    // Texts with two parts leave out the year and get the current one, so "3-7" is 7 March of this
    // year.
    const int year = QDate::currentDate().year();
    const Case cases[] = {
        {"yyyy/mm/dd", u'-', "2012-3-7", QDate(2012, 3, 7)},
        {"yyyy/mm/dd", u'-', " 2012-03-07 ", QDate(2012, 3, 7)},
        {"yyyy/mm/dd", u'-', "1950-1-1", QDate(1950, 1, 1)},
        {"yyyy/mm/dd", u'-', "2049-12-31", QDate(2049, 12, 31)},
        {"yyyy/mm/dd", u'-', "2012-2-29", QDate(2012, 2, 29)},
        {"yyyy/mm/dd", u'-', "3-7", QDate(year, 3, 7)},
        {"MM/dd/yyyy", u'/', "12/31/2003", QDate(2003, 12, 31)},
        {"MM/dd/yyyy", u'/', "01/01/2000", QDate(2000, 1, 1)},
        {"dd/mm/yyyy", u'.', "31.12.2003", QDate(2003, 12, 31)},
        {"dd/mm/yyyy", u'.', "31.12", QDate(year, 12, 31)},
    };
    for (const Case &c : cases) {
        TFormatSettings s;
        s.ShortDateFormat = QString::fromLatin1(c.shortFormat);
        s.DateSeparator = c.separator;
        EXPECT_EQ(StrToDate(QString::fromUtf8(c.text), s), c.expected) << c.text;
    }
}

TEST_F(DateTimeText, TwoDigitYearsLieWithinFiftyYearsOfToday)
{
    const int year = QDate::currentDate().year();
    // The offsets stop at 49 because 50 is ambiguous: the years 50 before and 50 after today end
    // in the same two digits.
    for (int delta : {-49, -1, 0, 1, 49}) {
        const int full = year + delta;
        // Padded to two digits, so 2005 is written "05-6-15". If today were in 2030, offset 49
        // would give "79-6-15", which must read as 2079 and not 1979.
        const QString text = QStringLiteral("%1-6-15").arg(full % 100, 2, 10, QLatin1Char('0'));
        EXPECT_EQ(StrToDate(text).year(), full) << text.toStdString();
    }
}

TEST_F(DateTimeText, RejectedDates)
{
    // Days are checked against the calendar, so 30 February fails. An empty part, as in "2012--3"
    // or "2012-3-", is an error and isn't taken for the form without a year. A date followed by a
    // time is refused as well.
    const char *const texts[] = {"", "x", "2012", "2012-2-30", "2012-13-1", "2012/3/7", "2012-3-7 10:00",
                                 "2012--3", "2012-3-", "0-1-1x"};
    for (const char *t : texts) {
        const QString text = QString::fromUtf8(t);
        try {
            StrToDate(text);
            ADD_FAILURE() << "accepted '" << t << "'";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date").arg(text));
        }
    }
}

TEST_F(DateTimeText, ReadsTimes)
{
    struct Case
    {
        const char *text;
        bool ok;
        QTime expected;
    };
    // PM adds 12 except to hour 12, so "3 PM" is 15:00 and "12:30 PM" stays 12:30, while "12:00
    // AM" becomes 0:00. An hour alone is enough only with a mark: "14" is refused. Hour 13 can't
    // carry one.
    const Case cases[] = {
        {"14:05", true, QTime(14, 5)},
        {"14:05:09", true, QTime(14, 5, 9)},
        {" 1:2:3.456 ", true, QTime(1, 2, 3, 456)},
        {"2:05 pm", true, QTime(14, 5)},
        {"12:00 AM", true, QTime(0, 0)},
        {"12:30 PM", true, QTime(12, 30)},
        {"3 PM", true, QTime(15, 0)},
        {"3:00 下午", true, QTime(15, 0)},
        {"14", false, {}},
        {"24:00", false, {}},
        {"13:00 PM", false, {}},
        {"10:60", false, {}},
        {"10:", false, {}},
        {"ten", false, {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToTime(text), c.expected) << c.text;
            continue;
        }
        try {
            StrToTime(text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid time").arg(text));
        }
    }
}

TEST_F(DateTimeText, ReadsDatesWithTimes)
{
    struct Case
    {
        const char *text;
        bool ok;
        QDateTime expected;
    };
    // A missing time means midnight, and a missing date means 1899-12-30, the same day an invalid
    // QDateTime is formatted as. If either half is bad, the whole text is refused.
    const Case cases[] = {
        {"2012-3-7 14:05:09", true, QDateTime(QDate(2012, 3, 7), QTime(14, 5, 9))},
        {"2012-03-07", true, QDateTime(QDate(2012, 3, 7), QTime(0, 0))},
        {"14:05", true, QDateTime(QDate(1899, 12, 30), QTime(14, 5))},
        {"2012-3-7 25:00", false, {}},
        {"2012-3-7 x", false, {}},
        {"2012-3-32 10:00", false, {}},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        if (c.ok) {
            EXPECT_EQ(StrToDateTime(text), c.expected) << c.text;
            continue;
        }
        try {
            StrToDateTime(text);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date and time").arg(text));
        }
    }
}

// The short time form has no milliseconds, so kBillTime first loses its 45 ms; otherwise
// 14:05:09.045 would come back as 14:05:09 and compare unequal. The other values cover a leap day,
// the last second of a day and the first second after midnight.
TEST_F(DateTimeText, FormattedTextReadsBack)
{
    // What the system writes with its own short forms must read back unchanged.
    const QDateTime values[] = {kBillTime.addMSecs(-45), QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59)),
                                QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1))};
    for (const QDateTime &v : values) {
        EXPECT_EQ(StrToDateTime(DateTimeToStr(v)), v) << v.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(StrToDate(DateToStr(v.date())), v.date());
        EXPECT_EQ(StrToTime(TimeToStr(v.time())), v.time());
    }
}
