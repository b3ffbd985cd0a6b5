/*
 * Runs a popup month calendar whose own buttons step the year and month and whose closing hands
 * back one result. Step clicks pass date() through stepYear or stepMonth into setDate, which moves
 * selection, page and labels together. A click, Enter or Esc goes through CloseCacu, which records
 * the accepted flag before close(); other ways of closing leave that flag false. Both closeEvent
 * and the destructor end in reportCloseUp, so OnCloseUp must be assigned before the popup closes
 * and runs at most once.
 */
#include "components/widgets/calbrows.h"

#include "components/widgets/datesteps.h"

#include <QCalendarWidget>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace widgets {

namespace {

QPushButton *stepButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setFixedSize(24, 20);
    // NoFocus keeps the keyboard in the calendar after a step button is clicked, so arrows, Enter
    // and Esc go on working there.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

TCalendarBrowser::TCalendarBrowser(QWidget *parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CalendarBrowser"));
    setWindowTitle(QStringLiteral("日期输入"));
    // close() also schedules deletion, so a pointer to the popup must not be used once it has
    // closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(235, 241, 246)); // 16183531
    setPalette(pal);

    BtnPrevYear = stepButton(QStringLiteral("<<"), this);
    BtnNextYear = stepButton(QStringLiteral(">>"), this);
    BtnPrevMonth = stepButton(QStringLiteral("<<"), this);
    BtnNextMonth = stepButton(QStringLiteral(">>"), this);
    StYear = new QLabel(this);
    StMonth = new QLabel(this);
    for (QLabel *label : { StYear, StMonth }) {
        label->setAlignment(Qt::AlignCenter);
        label->setMinimumWidth(48);
    }
    Calendar1 = new QCalendarWidget(this);
    Calendar1->setGridVisible(false);
    Calendar1->setFirstDayOfWeek(Qt::Sunday);
    Calendar1->setNavigationBarVisible(false);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Column heads "日" "一" ... "六", whatever the process's locale.
    Calendar1->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    Calendar1->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    QPalette white = Calendar1->palette();
    white.setColor(QPalette::Base, Qt::white);
    Calendar1->setPalette(white);
    // The calendar's inner table view takes the key presses, so Esc has to be caught there rather
    // than in this frame.
    if (auto *view = Calendar1->findChild<QTableView *>())
        view->installEventFilter(this);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(2, 2, 2, 0);
    top->setSpacing(0);
    top->addWidget(BtnPrevYear);
    top->addWidget(StYear);
    top->addWidget(BtnNextYear);
    top->addStretch();
    top->addWidget(BtnPrevMonth);
    top->addWidget(StMonth);
    top->addWidget(BtnNextMonth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(Calendar1);
    resize(240, 190);

    connect(BtnPrevYear, &QPushButton::clicked, this, &TCalendarBrowser::PrevYearClick);
    connect(BtnNextYear, &QPushButton::clicked, this, &TCalendarBrowser::NextYearClick);
    connect(BtnPrevMonth, &QPushButton::clicked, this, &TCalendarBrowser::PrevMonthClick);
    connect(BtnNextMonth, &QPushButton::clicked, this, &TCalendarBrowser::NextMonthClick);
    connect(Calendar1, &QCalendarWidget::selectionChanged, this, &TCalendarBrowser::updateLabels);
    connect(Calendar1, &QCalendarWidget::clicked, this, [this] { CloseCacu(true); });
    // A double click can emit both clicked and activated; the m_reported test in CloseCacu drops
    // the second.
    connect(Calendar1, &QCalendarWidget::activated, this, [this] { CloseCacu(true); });
    updateLabels();
}

TCalendarBrowser::~TCalendarBrowser()
{
    // Covers destruction without a close event, such as the parent being deleted; Calendar1 is
    // still alive in the destructor body, so date() works.
    reportCloseUp();
}

QDate TCalendarBrowser::date() const
{
    return Calendar1->selectedDate();
}

void TCalendarBrowser::setDate(const QDate &date)
{
    if (!date.isValid())
        return;
    Calendar1->setSelectedDate(date);
    Calendar1->setCurrentPage(date.year(), date.month());
    // An unchanged date emits no selectionChanged, so the labels are refreshed here as well.
    updateLabels();
}

void TCalendarBrowser::PrevYearClick()
{
    setDate(stepYear(date(), -1));
}

void TCalendarBrowser::NextYearClick()
{
    setDate(stepYear(date(), 1));
}

void TCalendarBrowser::PrevMonthClick()
{
    setDate(stepMonth(date(), -1));
}

void TCalendarBrowser::NextMonthClick()
{
    // The cut day is not remembered: 31 January goes to 28 February in a common year and then to
    // 28 March.
    setDate(stepMonth(date(), 1));
}

void TCalendarBrowser::CloseCacu(bool accept)
{
    if (m_reported)
        return;
    m_accepted = accept;
    close();
}

void TCalendarBrowser::updateLabels()
{
    const QDate d = date();
    StYear->setText(QString::number(d.year()) + QStringLiteral("年"));
    StMonth->setText(QString::number(d.month()) + QStringLiteral("月"));
}

void TCalendarBrowser::reportCloseUp()
{
    if (m_reported)
        return;
    // Set before the callback, so a close or delete from inside OnCloseUp cannot report a second
    // time.
    m_reported = true;
    if (OnCloseUp)
        OnCloseUp(m_accepted, date());
}

void TCalendarBrowser::closeEvent(QCloseEvent *event)
{
    reportCloseUp();
    QFrame::closeEvent(event);
}

bool TCalendarBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        CloseCacu(false);
        return true;
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace widgets
