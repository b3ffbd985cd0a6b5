#pragma once

#include "components/widgets/pickers/combox.h"

#include <QCalendarWidget>
#include <QDate>

namespace widgets {

enum TDTDateFormat { dfShort, dfLong };

// The drop-down month calendar; 1950-01-01 to 2049-12-31 unless the picker says otherwise.
class TPopupCalendar : public QCalendarWidget
{
    Q_OBJECT
public:
    explicit TPopupCalendar(QWidget *parent = nullptr);
};

// A date field's combo: a month calendar drops down; the text shows the date short
// ("yyyy-M-d") or long ("yyyy年M月d日", optionally with the weekday) while not focused,
// and is typed under the mask "9999-99-99" while focused.
class TCustomTSCalendarPicker : public TDBCombox
{
    Q_OBJECT
public:
    explicit TCustomTSCalendarPicker(QWidget *parent = nullptr);
    ~TCustomTSCalendarPicker() override;

    static const QString EmptyMaskText;
    static const QString DateMask;
    static QString WeekDate(int d);

    TPopupCalendar *calendar() const { return m_calendar; }
    TDTDateFormat DateFormat() const { return m_dateFormat; }
    void SetDateFormat(TDTDateFormat f);
    QDate GetMinDate() const { return m_calendar->minimumDate(); }
    void SetMinDate(const QDate &d) { m_calendar->setMinimumDate(d); }
    QDate GetMaxDate() const { return m_calendar->maximumDate(); }
    void SetMaxDate(const QDate &d) { m_calendar->setMaximumDate(d); }
    bool ShowWeek() const { return m_showWeek; }
    void SetShowWeek(bool on);
    QDate fieldDate() const { return m_fieldDate; }

    std::function<void(QObject *sender)> OnOutDateRange;
    std::function<void(QObject *sender)> OnDateError;

    void RefreshText() override;
    void DataChange() override;
    void ShowPopup(int downOffset, int upOffset) override;
    void ChangeHeight() override;
    void ButtonMouseDown(Qt::MouseButton button, platform::ShiftState shift, int x, int y) override;
    void CalendarClick(const QDate &date);
    // Writes the typed text to the field; false when it is no date.
    bool EditDate();

protected:
    void KeyDown(int &key, platform::ShiftState shift) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    // Digits committed by an input method, ASCII or full-width, count as typed keys.
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool fieldIsNull() const;
    bool fieldReadOnly() const;
    bool isActiveControl() const;
    // Puts the data link into edit state for typing; the text being typed stays.
    void startTyping();

    TPopupCalendar *m_calendar = nullptr;
    bool m_typed = false;
    bool m_startingEdit = false;
    QDate m_fieldDate;
    TDTDateFormat m_dateFormat = dfShort;
    bool m_showWeek = false;
};

class TTSCalendarPicker : public TCustomTSCalendarPicker
{
    Q_OBJECT
public:
    using TCustomTSCalendarPicker::TCustomTSCalendarPicker;
};

} // namespace widgets
