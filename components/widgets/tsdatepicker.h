#pragma once

#include "components/widgets/datesteps.h"
#include "components/widgets/tscharedit.h"

#include <QDate>
#include <QPointer>
#include <functional>

namespace widgets {

class TCalendarBrowser;

// A one-line date edit with an optional underline and a small button; the
// button, a double click or typing a non-digit opens the month calendar,
// whose chosen date comes back into the edit. A text that is no date never
// raises: the previous date comes back when the edit is left.
class TTSDatePicker : public TTSCharEdit
{
    Q_OBJECT
public:
    explicit TTSDatePicker(QWidget *parent = nullptr);
    ~TTSDatePicker() override;

    int LineOffset() const { return m_lineOffset; }
    void SetLineOffset(int offset) { m_lineOffset = offset; }
    bool DefaultToday() const { return m_defaultToday; }
    void SetDefaultToday(bool on) { m_defaultToday = on; }
    QString CDate() const { return m_cdate; }
    // Re-derived from the date, whatever is given.
    void SetCDate(const QString &);
    QString InitDate() const { return m_initDate; }
    void SetInitDate(const QString &) { }
    int ModalResult() const { return m_modalResult; }
    void SetModalResult(int value) { m_modalResult = value; }

    QDate GetDate() const { return m_date; }
    void SetDate(const QDate &date);
    // Takes the typed text (cChangType of it); always true.
    bool cChkDate();
    void cChangType(const QString &text);
    // Opens the calendar under the edit, unless it is open.
    void Execute();
    void CalCloseup(QObject *sender, bool accepted, const QDate &date);
    // Replaces what the button does (after focusing the edit).
    void SetButtonClick(std::function<void(QObject *sender)> handler) { m_buttonHandler = std::move(handler); }
    void ButtonClick() override;
    // The today of the last time the window was left (InitDate).
    void Deactivate();

    bool dropped() const { return m_dropped; }
    TCalendarBrowser *calendarBrowser() const { return m_browser; }

    // The date changed by leaving the edit or by the calendar.
    std::function<void(QObject *sender)> OnChange;

protected:
    void KeyPress(QChar &key) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void apply(const PickerDate &value);

    QDate m_date;
    QString m_cdate;
    QString m_initDate;
    int m_lineOffset = 2;
    int m_modalResult = 0;
    bool m_defaultToday = false;
    bool m_dropped = false;
    QPointer<TCalendarBrowser> m_browser;
    std::function<void(QObject *sender)> m_buttonHandler;
};

} // namespace widgets
