#pragma once

#include <QDate>
#include <QFrame>
#include <functional>

class QCalendarWidget;
class QLabel;
class QPushButton;

namespace widgets {

// "日期输入": the date picker's borderless month calendar. A click or Enter in
// the month takes the date; Esc, a click outside or losing activation close it
// without. It frees itself on close and reports through OnCloseUp once.
class TCalendarBrowser : public QFrame
{
    Q_OBJECT
public:
    explicit TCalendarBrowser(QWidget *parent = nullptr);
    ~TCalendarBrowser() override;

    QPushButton *BtnPrevYear;
    QPushButton *BtnNextYear;
    QPushButton *BtnPrevMonth;
    QPushButton *BtnNextMonth;
    QLabel *StYear;
    QLabel *StMonth;
    QCalendarWidget *Calendar1;

    QDate date() const;
    void setDate(const QDate &date);
    bool accepted() const { return m_accepted; }

    // Called with the accepted flag and the calendar's date when it closes.
    std::function<void(bool accepted, const QDate &date)> OnCloseUp;

    // "<<" and ">>" of the year and of the month.
    void PrevYearClick();
    void NextYearClick();
    void PrevMonthClick();
    void NextMonthClick();
    // Takes the date and closes.
    void CloseCacu(bool accept);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLabels();
    void reportCloseUp();

    bool m_accepted = false;
    bool m_reported = false;
};

} // namespace widgets
