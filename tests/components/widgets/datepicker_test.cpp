// The date picker and its calendar: what typed texts become, which keys open
// the calendar, how the year and month buttons step, and the chosen date
// coming back into the edit.

#include "components/widgets/calbrows.h"
#include "components/widgets/datesteps.h"
#include "components/widgets/support/keyinput.h"
#include "components/widgets/tsdatepicker.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDir>
#include <QFocusEvent>
#include <QLabel>
#include <QPushButton>
#include <QAbstractItemView>
#include <QTest>
#include <gtest/gtest.h>

using namespace widgets;

namespace {

TEST(DateSteps, MonthAndYearButtonsKeepTheDayInTheNewMonth)
{
    struct Case
    {
        QDate from;
        // A function pointer lets month and year steps share one table.
        QDate (*step)(const QDate &, int);
        int delta;
        QDate to;
    };
    // The day is cut to the length of the new month, so January 31 becomes February 28, or 29 in
    // 2004. Month steps stop at the edge of the year: December plus one stays in December, and
    // January minus one in January. A year step from February 29 lands on the 28th even when the
    // target, 2008, is a leap year. Year 1 cannot be stepped back.
    const Case cases[] = {
        { QDate(2001, 1, 31), stepMonth, 1, QDate(2001, 2, 28) },
        { QDate(2004, 1, 31), stepMonth, 1, QDate(2004, 2, 29) },
        { QDate(2001, 3, 31), stepMonth, 1, QDate(2001, 4, 30) },
        { QDate(2001, 7, 31), stepMonth, 1, QDate(2001, 8, 31) },
        { QDate(2001, 12, 15), stepMonth, 1, QDate(2001, 12, 15) },
        { QDate(2001, 3, 31), stepMonth, -1, QDate(2001, 2, 28) },
        { QDate(2001, 1, 15), stepMonth, -1, QDate(2001, 1, 15) },
        // Not every fourth year is a leap year.
        { QDate(2100, 3, 31), stepMonth, -1, QDate(2100, 2, 28) },
        { QDate(2004, 2, 29), stepYear, -1, QDate(2003, 2, 28) },
        { QDate(2004, 2, 29), stepYear, 4, QDate(2008, 2, 28) },
        { QDate(2004, 5, 31), stepYear, 1, QDate(2005, 5, 31) },
        { QDate(1, 5, 1), stepYear, -1, QDate(1, 5, 1) },
    };
    for (const Case &c : cases) {
        // The table has no names, so the start date and step identify a failing row.
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString() + " by " + std::to_string(c.delta));
        EXPECT_EQ(c.step(c.from, c.delta), c.to);
    }
}

TEST(DateSteps, TypedTextsBecomeADateOrBringThePreviousBack)
{
    // Today is passed in as a fixed date, which keeps the result independent of the day the test
    // runs.
    const QDate today(2026, 12, 14);
    const QDate previous(2020, 5, 6);
    struct Case
    {
        QString text;
        bool defaultToday;
        PickerDate expected;
    };
    // Spaces around the text and missing zeros are tolerated, and the text comes back in full
    // form: " 2004-2-9 " becomes "2004-02-09". Letters or month 13 restore the previous date.
    // Blank text yields an invalid date with empty text, unless the default is today.
    const Case cases[] = {
        { QStringLiteral("2004-02-29"), false, { QDate(2004, 2, 29), QStringLiteral("2004-02-29") } },
        { QStringLiteral(" 2004-2-9 "), false, { QDate(2004, 2, 9), QStringLiteral("2004-02-09") } },
        { QStringLiteral("abc"), false, { previous, QStringLiteral("2020-05-06") } },
        { QStringLiteral("2004-13-01"), false, { previous, QStringLiteral("2020-05-06") } },
        { QStringLiteral("  "), false, {} },
        { QString(), true, { today, QStringLiteral("2026-12-14") } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(pickerDateFromText(c.text, previous, c.defaultToday, today), c.expected);
    }
    // Each occurrence of the character is removed, not just the first.
    EXPECT_EQ(cDeletestr(QStringLiteral("2004-02-29"), QLatin1Char('-')), QStringLiteral("20040229"));
}

TEST(DateSteps, EveryPrintableNonDigitButTheSeparatorOpensTheCalendar)
{
    for (const QChar c : QStringLiteral("a!/:Z~日"))
        EXPECT_TRUE(opensCalendar(c)) << int(c.unicode());
    // Digits and the dash belong to a typed date; space and tab do not open the calendar either.
    for (const QChar c : QStringLiteral("0189- \t"))
        EXPECT_FALSE(opensCalendar(c)) << int(c.unicode());
}

// Puts a picker with a known date, January 31, 2001, on a shown form. The form owns the picker and
// the second widget, so the raw pointers need no deletion.
class DatePickerTest : public ::testing::Test
{
protected:
    DatePickerTest()
    {
        picker = new TTSDatePicker(&form);
        other = new QWidget(&form);
        other->setFocusPolicy(Qt::StrongFocus);
        form.resize(300, 200);
        picker->setGeometry(10, 10, 121, 21);
        form.show();
        picker->SetDate(QDate(2001, 1, 31));
    }
    ~DatePickerTest() override
    {
        // A test may end with the calendar still open, so it is closed before the form and picker
        // are destroyed.
        if (picker->calendarBrowser())
            picker->calendarBrowser()->close();
    }
    void leave()
    {
        // The event is sent straight to the picker, so leaving works the same whether or not the
        // window system has made the form active.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(picker, &out);
    }

    QWidget form;
    TTSDatePicker *picker;
    QWidget *other;
};

TEST_F(DatePickerTest, TypingALetterOpensTheCalendarAndDigitsDoNot)
{
    // These are characters of a date, so the picker has to accept them as ordinary typing.
    for (const QChar c : QStringLiteral("2-9"))
        typeChar(picker, c);
    EXPECT_FALSE(picker->dropped());
    EXPECT_EQ(picker->calendarBrowser(), nullptr);
    typeChar(picker, QLatin1Char('a'));
    ASSERT_TRUE(picker->dropped());
    ASSERT_NE(picker->calendarBrowser(), nullptr);
    // The calendar starts from the picker's date, not from the characters typed so far.
    EXPECT_EQ(picker->calendarBrowser()->date(), QDate(2001, 1, 31));
    // A second request while it is open opens no other.
    TCalendarBrowser *open = picker->calendarBrowser();
    picker->Execute();
    EXPECT_EQ(picker->calendarBrowser(), open);
}

TEST_F(DatePickerTest, TheMonthButtonAndAClickBringTheDateBack)
{
    picker->glyphButton()->click();
    TCalendarBrowser *browser = picker->calendarBrowser();
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->StYear->text(), QStringLiteral("2001年"));
    browser->BtnNextMonth->click();
    // January 31 plus one month is cut to February 28, and the label has to follow.
    EXPECT_EQ(browser->date(), QDate(2001, 2, 28));
    EXPECT_EQ(browser->StMonth->text(), QStringLiteral("2月"));
    // Pictures are written only when the variable names a directory; an ordinary run skips this
    // block.
    if (const QString dir = qEnvironmentVariable("TAVOR_SCREENSHOT_DIR"); !dir.isEmpty()) {
        browser->grab().save(QDir(dir).filePath(QStringLiteral("calendarbrowser.png")));
        form.grab().save(QDir(dir).filePath(QStringLiteral("tsdatepicker.png")));
    }
    // QCalendarWidget handles its keys in an inner item view, so Return goes to that child to
    // choose the date.
    QTest::keyClick(browser->Calendar1->findChild<QAbstractItemView *>(), Qt::Key_Return);
    // Lets queued events run, so that the chosen date and the closing have reached the picker
    // before the checks.
    QTest::qWait(0);
    EXPECT_FALSE(picker->dropped());
    // The date, the visible text and the string form must agree after a choice.
    EXPECT_EQ(picker->GetDate(), QDate(2001, 2, 28));
    EXPECT_EQ(picker->text(), QStringLiteral("2001-02-28"));
    EXPECT_EQ(picker->CDate(), QStringLiteral("2001-02-28"));
}

TEST_F(DatePickerTest, ClosingWithoutChoosingLeavesThePickerAlone)
{
    picker->Execute();
    TCalendarBrowser *browser = picker->calendarBrowser();
    ASSERT_NE(browser, nullptr);
    // Moves the calendar away from the picker's date; otherwise an unwanted takeover of its date
    // would go unnoticed.
    browser->BtnNextYear->click();
    // A press outside the popup closes it, as a click elsewhere does.
    QTest::mousePress(browser, Qt::LeftButton, {}, QPoint(-20, -20));
    QTest::qWait(0);
    EXPECT_EQ(picker->calendarBrowser(), nullptr);
    EXPECT_FALSE(picker->dropped());
    EXPECT_EQ(picker->GetDate(), QDate(2001, 1, 31));

    // Opening again also shows that the first closing left the picker ready for another calendar.
    picker->Execute();
    ASSERT_NE(picker->calendarBrowser(), nullptr);
    QTest::keyClick(picker->calendarBrowser()->Calendar1->findChild<QAbstractItemView *>(), Qt::Key_Escape);
    QTest::qWait(0);
    EXPECT_FALSE(picker->dropped());
    EXPECT_EQ(picker->GetDate(), QDate(2001, 1, 31));
}

TEST_F(DatePickerTest, LeavingTakesTheTextOrBringsThePreviousDateBack)
{
    // The steps build on one another: this valid text becomes the date that the unreadable text
    // below falls back to, replacing the one set by the fixture.
    picker->setText(QStringLiteral("2004-02-29"));
    leave();
    EXPECT_EQ(picker->GetDate(), QDate(2004, 2, 29));
    picker->setText(QStringLiteral("not a day"));
    leave();
    EXPECT_EQ(picker->text(), QStringLiteral("2004-02-29"));
    // Empty text is a valid entry meaning no date, so here nothing is restored.
    picker->clear();
    leave();
    EXPECT_EQ(picker->text(), QString());
    EXPECT_FALSE(picker->GetDate().isValid());
    // The text is still empty; with this setting, leaving the field fills in the current date
    // instead.
    picker->SetDefaultToday(true);
    leave();
    EXPECT_EQ(picker->GetDate(), QDate::currentDate());
}

} // namespace
