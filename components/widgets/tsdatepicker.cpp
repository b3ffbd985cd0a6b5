/*
 * The held date and its text change together in apply, whether the new value comes from typing,
 * from code or from the calendar. Each source is first turned into a PickerDate, so apply needs no
 * checks of its own. Execute opens the calendar and sets m_dropped, which CalCloseup clears again;
 * while it is set, no second calendar opens and losing the focus does not count as leaving the
 * edit.
 */
#include "components/widgets/tsdatepicker.h"

#include "components/widgets/calbrows.h"
#include "components/widgets/support/popupwindow.h"
#include "platform/text/datetimeformat.h"

#include <QFocusEvent>

namespace widgets {

TTSDatePicker::TTSDatePicker(QWidget *parent)
    : TTSCharEdit(parent)
{
    setObjectName(QStringLiteral("TSDatePicker"));
    SetLineVisible(false);
    SetShowButton(true);
    setMaxLength(10);
    m_initDate = platform::DateToStr(QDate::currentDate());
    apply(pickerDateFor(QDate::currentDate(), false, QDate::currentDate()));
}

TTSDatePicker::~TTSDatePicker()
{
    // An open calendar must not call back into a gone picker.
    if (m_browser) {
        m_browser->OnCloseUp = nullptr;
        m_browser->close();
    }
}

void TTSDatePicker::apply(const PickerDate &value)
{
    m_date = value.date;
    m_cdate = value.text;
    setText(m_cdate);
}

void TTSDatePicker::SetCDate(const QString &)
{
    apply(pickerDateFor(m_date, m_defaultToday, QDate::currentDate()));
    update();
}

void TTSDatePicker::SetDate(const QDate &date)
{
    apply(pickerDateFor(date, m_defaultToday, QDate::currentDate()));
}

bool TTSDatePicker::cChkDate()
{
    cChangType(text());
    return true;
}

void TTSDatePicker::cChangType(const QString &text)
{
    apply(pickerDateFromText(text, m_date, m_defaultToday, QDate::currentDate()));
}

void TTSDatePicker::Execute()
{
    if (m_dropped)
        return;
    // Takes in what has been typed so far, so the calendar opens on that date and not on the last
    // accepted one.
    cChkDate();
    const QDate start = m_cdate.isEmpty() ? QDate::currentDate() : m_date;
    // Set before the calendar is shown, because focusOutEvent reads it when the popup takes the
    // focus.
    m_dropped = true;
    m_browser = new TCalendarBrowser(nullptr);
    m_browser->setDate(start);
    m_browser->OnCloseUp = [this](bool accepted, const QDate &date) { CalCloseup(m_browser, accepted, date); };
    showDropDown(m_browser, this);
}

void TTSDatePicker::CalCloseup(QObject *, bool accepted, const QDate &date)
{
    // A cancelled calendar changes nothing but m_dropped. An accepted one reports through OnChange
    // even if the date is the same, and m_dropped is still set during that call, so an Execute
    // from the handler returns at once.
    if (accepted) {
        apply(pickerDateFor(date, m_defaultToday, QDate::currentDate()));
        if (OnChange)
            OnChange(this);
    }
    m_dropped = false;
}

void TTSDatePicker::ButtonClick()
{
    setFocus();
    if (m_buttonHandler)
        m_buttonHandler(this);
    else
        Execute();
}

void TTSDatePicker::Deactivate()
{
    m_initDate = platform::DateToStr(QDate::currentDate());
}

void TTSDatePicker::KeyPress(QChar &key)
{
    const ushort k = key.unicode();
    // Enter takes the typed text before the base class handles the key; Esc (27) must not open the
    // calendar.
    if (k == 13 && CanEnterTab())
        cChkDate();
    else if (k != 27 && opensCalendar(key))
        Execute(); // the character still reaches the edit
    TTSCharEdit::KeyPress(key);
}

void TTSDatePicker::focusInEvent(QFocusEvent *event)
{
    TTSCharEdit::focusInEvent(event);
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason) {
        selectAll();
        // Replaces the full selection, so only the first character ends up selected; after a mouse
        // click the selection is left alone.
        setSelection(0, 1);
    }
}

void TTSDatePicker::focusOutEvent(QFocusEvent *event)
{
    TTSCharEdit::focusOutEvent(event);
    // The calendar taking the focus is not leaving the picker.
    if (isReadOnly() || event->reason() == Qt::PopupFocusReason || m_dropped)
        return;
    // Kept for comparison, so that text which leads back to the same date raises no OnChange.
    const QDate before = m_date;
    cChkDate();
    if (OnChange && m_date != before)
        OnChange(this);
}

void TTSDatePicker::mouseDoubleClickEvent(QMouseEvent *event)
{
    TTSCharEdit::mouseDoubleClickEvent(event);
    Execute();
}

} // namespace widgets
