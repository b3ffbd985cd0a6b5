/*
 * Edits a date field either as text under a mask or by a pick in a drop-down calendar. DataChange
 * copies the field's date into m_fieldDate, and RefreshText shows it in a format chosen by focus
 * and settings. Typing first puts the data link into edit state and sets m_typed; the text is
 * turned into a date by EditDate when focus leaves. A pick skips the text, as CalendarClick writes
 * to the field directly.
 */
#include "components/widgets/pickers/calendarpicker.h"

#include "platform/db/datalink.h"
#include "platform/db/dataset.h"
#include "platform/db/datasource.h"
#include "platform/db/field.h"
#include "platform/ui/messagebox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace widgets {

// This is how DateMask looks with no digit typed: four, two and two blanks around the dashes.
// EditDate compares against it, so the two constants must change together.
const QString TCustomTSCalendarPicker::EmptyMaskText = QStringLiteral("    -  -  ");
const QString TCustomTSCalendarPicker::DateMask = QStringLiteral("9999\\-99\\-99;1; ");

namespace {

// Under the mask every part has its full width; unfocused short dates drop the zeros.
const QString MaskedFormat = QStringLiteral("yyyy-MM-dd");
const QString ShortFormat = QStringLiteral("yyyy-M-d");
const QString LongFormat = QStringLiteral("yyyy'年'M'月'd'日'");

} // namespace

TPopupCalendar::TPopupCalendar(QWidget *parent)
    : QCalendarWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setGridVisible(false);
    resize(269, 184);
    // The calendar starts with this range, both end dates included.
    setDateRange(QDate(1950, 1, 1), QDate(2049, 12, 31));
}

TCustomTSCalendarPicker::TCustomTSCalendarPicker(QWidget *parent)
    : TDBCombox(parent)
{
    m_calendar = new TPopupCalendar(this);
    setPopupControl(m_calendar);
    // Taken after the calendar's constructor has set its size, so the popup gets that height.
    setPopupFullHeight(m_calendar->height());
    SetGradualStep();
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate &date) {
        // Writing the field can throw, and an exception must not pass from a slot into Qt's event
        // loop, so it is shown as a message.
        try {
            CalendarClick(date);
        } catch (const platform::Exception &e) {
            platform::ShowMessage(e.message());
        }
    });
}

TCustomTSCalendarPicker::~TCustomTSCalendarPicker() = default;

// Days run from 1 for Sunday to 7 for Saturday; other numbers give an empty string.
QString TCustomTSCalendarPicker::WeekDate(int d)
{
    static const char16_t *const names[] = { u"日", u"一", u"二", u"三", u"四", u"五", u"六" };
    if (d < 1 || d > 7)
        return {};
    return QString::fromUtf16(names[d - 1]);
}

void TCustomTSCalendarPicker::SetDateFormat(TDTDateFormat f)
{
    m_dateFormat = f;
    DataChange();
}

void TCustomTSCalendarPicker::SetShowWeek(bool on)
{
    m_showWeek = on;
    DataChange();
}

// A missing field counts as null, so callers need no separate test before they use m_fieldDate.
bool TCustomTSCalendarPicker::fieldIsNull() const
{
    return !field() || field()->IsNull();
}

bool TCustomTSCalendarPicker::fieldReadOnly() const
{
    return field() && field()->ReadOnly();
}

bool TCustomTSCalendarPicker::isActiveControl() const
{
    return hasFocus();
}

// For 5 March 2024 the text is "2024-03-05" with focus and mask, "2024-3-5" in the short format
// and "2024年3月5日" in the long one.
void TCustomTSCalendarPicker::RefreshText()
{
    if (fieldIsNull()) {
        setText(isActiveControl() ? EmptyMaskText : QString());
        return;
    }
    if (isActiveControl()) {
        setText(m_fieldDate.toString(isMasked() ? MaskedFormat : ShortFormat));
        return;
    }
    if (m_dateFormat == dfShort) {
        setText(m_fieldDate.toString(ShortFormat));
        return;
    }
    QString t = m_fieldDate.toString(LongFormat);
    // Qt counts Monday as 1 and Sunday as 7, while WeekDate starts at Sunday. 7 % 7 + 1 gives 1
    // for Sunday, and Tuesday's 2 becomes 3.
    if (m_showWeek)
        t += QStringLiteral(" 星期") + WeekDate(m_fieldDate.dayOfWeek() % 7 + 1);
    setText(t);
}

void TCustomTSCalendarPicker::DataChange()
{
    if (!m_calendar)
        return;
    if (m_startingEdit)
        return;
    if (CheckLink(false)) {
        // A null field leaves the old date in m_fieldDate, so that member means something only
        // while fieldIsNull() is false.
        if (!fieldIsNull())
            m_fieldDate = field()->AsDateTime().date();
        RefreshText();
    } else {
        setText(isMasked() ? EmptyMaskText : QString());
    }
}

void TCustomTSCalendarPicker::focusInEvent(QFocusEvent *event)
{
    setEditMask(DateMask);
    // The mask is set first, and the text uses two-digit months and days so that each part fills
    // its places in it.
    setText(fieldIsNull() ? EmptyMaskText : m_fieldDate.toString(MaskedFormat));
    TDBCombox::focusInEvent(event);
}

void TCustomTSCalendarPicker::focusOutEvent(QFocusEvent *event)
{
    TDBCombox::focusOutEvent(event);
    // Typed text is converted while the mask is still on, because EditDate reads the masked
    // display text. m_typed is cleared beforehand, so a failed write is not repeated at the next
    // loss of focus.
    if (m_typed) {
        m_typed = false;
        try {
            if (dataLink()->Editing())
                EditDate();
        } catch (const platform::Exception &e) {
            platform::ShowMessage(e.message());
        }
    }
    if (droppedDown())
        HidePopup();
    setEditMask(QString());
    // Shows the field's own date again, now in the unfocused format, which also replaces text that
    // EditDate did not accept.
    RefreshText();
}

// Returns false when there is no field or the text is not a date. A valid date out of range
// returns true, but leaves the field unchanged and calls OnOutDateRange.
bool TCustomTSCalendarPicker::EditDate()
{
    if (!field())
        return false;
    const QString t = displayText();
    if (t == EmptyMaskText || t.trimmed().isEmpty() || t.trimmed() == QStringLiteral("-  -")) {
        field()->Clear();
        return true;
    }
    // Places left blank under the mask are dropped: "2024- 3- 5" becomes "2024-3-5", which fails
    // the two-digit format and is then read by the short one.
    const QString compact = QString(t).remove(QLatin1Char(' '));
    QDate d = QDate::fromString(compact, MaskedFormat);
    if (!d.isValid())
        d = QDate::fromString(compact, ShortFormat);
    if (!d.isValid()) {
        if (OnDateError)
            OnDateError(this);
        return false;
    }
    if (d >= GetMinDate() && d <= GetMaxDate()) {
        field()->setAsDateTime(QDateTime(d, QTime(0, 0)));
    } else {
        RefreshText();
        if (OnOutDateRange)
            OnOutDateRange(this);
    }
    return true;
}

void TCustomTSCalendarPicker::KeyDown(int &key, platform::ShiftState shift)
{
    // The base handler takes key by reference and may change it, so the pressed key is kept for
    // the tests below.
    const int pressed = key;
    TDBCombox::KeyDown(key, shift);
    if (!field())
        return;
    if (fieldReadOnly()) {
        setReadOnly(true);
        if (!field()->IsNull())
            setText(m_fieldDate.toString(ShortFormat));
        return;
    }
    setReadOnly(false);
    const bool digit = (pressed >= '0' && pressed <= '9')
        || (pressed >= platform::VK_NUMPAD0 && pressed <= platform::VK_NUMPAD0 + 9);
    // Keys that change the text start an edit; moving the cursor with the arrows does not.
    if (pressed == platform::VK_BACK || pressed == platform::VK_DELETE || digit)
        startTyping();
}

void TCustomTSCalendarPicker::startTyping()
{
    // Entering edit state reports a data change; the text being typed must stay.
    m_startingEdit = true;
    dataLink()->Edit();
    m_startingEdit = false;
}

void TCustomTSCalendarPicker::inputMethodEvent(QInputMethodEvent *event)
{
    const QString committed = event->commitString();
    // Text still being composed has no commit string and goes to the base class unchanged, without
    // starting an edit.
    if (committed.isEmpty() || !field() || fieldReadOnly()) {
        TDBCombox::inputMethodEvent(event);
        return;
    }
    // An input method sends no key presses: full-width digits become the digits the mask
    // takes, and the field goes into edit state as for a typed digit.
    QString digits = committed;
    // U+FF13, the full-width 3, lies 3 above 0xFF10 and so becomes '3'; the full-width hyphen
    // becomes '-'.
    for (QChar &c : digits) {
        if (c.unicode() >= 0xFF10 && c.unicode() <= 0xFF19)
            c = QChar(u'0' + (c.unicode() - 0xFF10));
        else if (c.unicode() == 0xFF0D)
            c = u'-';
    }
    setReadOnly(false);
    startTyping();
    QInputMethodEvent ascii(event->preeditString(), event->attributes());
    ascii.setCommitString(digits, event->replacementStart(), event->replacementLength());
    TDBCombox::inputMethodEvent(&ascii);
    // The base class handled a copy, so its answer is carried back to the event Qt delivered.
    event->setAccepted(ascii.isAccepted());
    m_typed = true;
}

void TCustomTSCalendarPicker::keyReleaseEvent(QKeyEvent *event)
{
    TDBCombox::keyReleaseEvent(event);
    // Any key release sets this, even an arrow's; focusOutEvent also asks whether the link is
    // editing before it converts the text.
    if (!isReadOnly())
        m_typed = true;
}

void TCustomTSCalendarPicker::ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y)
{
    TDBCombox::ButtonMouseDown(button, shift, x, y);
    if (button != Qt::LeftButton)
        return;
    // The button works as a toggle: an open calendar is closed, and a closed one opens if the link
    // allows it.
    if (!m_calendar->isVisible() && CheckLink(true)) {
        if (fieldReadOnly()) {
            setReadOnly(true);
            return;
        }
        setReadOnly(false);
        ShowPopup(0, 0);
    } else {
        HidePopup();
    }
}

void TCustomTSCalendarPicker::ShowPopup(int downOffset, int upOffset)
{
    // The calendar opens on the field's date if that is in range, else on today, else on the
    // latest allowed date.
    const QDate today = QDate::currentDate();
    // Both bounds belong to the range, as they do when a date is typed.
    if (!fieldIsNull() && m_fieldDate >= GetMinDate() && m_fieldDate <= GetMaxDate())
        m_calendar->setSelectedDate(m_fieldDate);
    else if (today >= GetMinDate() && today <= GetMaxDate())
        m_calendar->setSelectedDate(today);
    else
        m_calendar->setSelectedDate(GetMaxDate());
    TDBCombox::ShowPopup(downOffset, upOffset);
}

void TCustomTSCalendarPicker::ChangeHeight()
{
    if (!ChangeControlHeight(m_calendar, 0, droppedDown()))
        stopDropTimer();
}

void TCustomTSCalendarPicker::CalendarClick(const QDate &date)
{
    platform::DataSet *ds = dataLink()->dataSet();
    // Picking the date the field already holds does not start an edit, except in a record being
    // inserted, where it is written all the same. The popup closes in either case.
    const bool inserting = ds && ds->State() == platform::dsInsert;
    if ((inserting || fieldIsNull() || date != m_fieldDate) && CheckLink(true) && dataLink()->Edit())
        field()->setAsDateTime(QDateTime(date, QTime(0, 0)));
    HidePopup();
}

} // namespace widgets
