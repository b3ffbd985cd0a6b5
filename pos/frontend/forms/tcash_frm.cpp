/*
 * Shows three amounts of a bill in large figures and closes on a key press, keeping that key for
 * the next input. The mode decides which amounts fill the three rows. The key handler turns the
 * key into text, passes it through CashWindowKeyText and stores the result for typed() before
 * closing.
 */
#include "pos/frontend/forms/tcash_frm.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace posfront {

namespace {

QLabel *bigLabel(QWidget *parent, Qt::Alignment align)
{
    auto *l = new QLabel(parent);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(48);
    l->setFont(f);
    l->setMinimumHeight(64);
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

} // namespace

// Only a single character can pass: "5" and "A" are kept, "a" gives an empty string, and so does a
// key without text or with several characters.
QString CashWindowKeyText(const QString &keyText)
{
    if (keyText.size() != 1)
        return QString();
    const QChar c = keyText.at(0);
    if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QChar(27) || c == QChar(13))
        return QString();
    return keyText;
}

TCash_Frm::TCash_Frm(const OpenBill &bill, int mode, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    auto *layout = new QVBoxLayout(this);
    Label4 = new QLabel(QStringLiteral("     欢迎光临"), this);
    QFont welcome(QStringLiteral("宋体"));
    welcome.setPixelSize(28);
    Label4->setFont(welcome);
    layout->addWidget(Label4);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    layout->addWidget(rule);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    Label1 = bigLabel(this, Qt::AlignLeft);
    Label2 = bigLabel(this, Qt::AlignLeft);
    Label3 = bigLabel(this, Qt::AlignLeft);
    Cash_Frm_demand_cash = bigLabel(this, Qt::AlignRight);
    Cash_Frm_real_cash = bigLabel(this, Qt::AlignRight);
    Cash_Frm_back_cash = bigLabel(this, Qt::AlignRight);
    // One label and its amount per grid row, in the order shown on screen.
    QLabel *pairs[3][2] = { { Label1, Cash_Frm_demand_cash }, { Label2, Cash_Frm_real_cash }, { Label3, Cash_Frm_back_cash } };
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(pairs[i][0], i, 0);
        grid->addWidget(pairs[i][1], i, 1);
    }
    const corelink::Currency due = bill.dAmountDue;
    // The amount labels are shared by both modes, so their names fit only mode 2. In other modes
    // Cash_Frm_demand_cash holds the total, Cash_Frm_real_cash the amount due and
    // Cash_Frm_back_cash the amount already paid.
    if (mode == 2) {
        setWindowTitle(QStringLiteral("                  收      款"));
        Label1->setText(QStringLiteral("应收款"));
        Cash_Frm_demand_cash->setText(FormatMoney(due, 8));
        Label2->setText(QStringLiteral("实收款"));
        Cash_Frm_real_cash->setText(FormatMoney(bill.dPaid, 8));
        Label3->setText(QStringLiteral("找  赎"));
        Cash_Frm_back_cash->setText(FormatMoney(bill.dChange, 8));
    } else {
        setWindowTitle(QStringLiteral("             金  额  显  示"));
        Label1->setText(QStringLiteral("总金额"));
        Cash_Frm_demand_cash->setText(FormatMoney(bill.dTotalAmount, 8));
        Label2->setText(QStringLiteral("应收款"));
        Cash_Frm_real_cash->setText(FormatMoney(due, 8));
        Label3->setText(QStringLiteral("已收款"));
        Cash_Frm_back_cash->setText(FormatMoney(bill.dPaid, 8));
    }
    setMinimumWidth(460);
}

void TCash_Frm::keyPressEvent(QKeyEvent *event)
{
    QString text = event->text();
    // Esc and both Enter keys are mapped to characters 27 and 13, so they are swallowed whatever
    // text the key event carries.
    if (event->key() == Qt::Key_Escape)
        text = QString(QChar(27));
    else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        text = QString(QChar(13));
    m_typed = CashWindowKeyText(text);
    // Esc accepts too, unlike in a plain QDialog, so the dialog's result does not tell which key
    // closed it.
    accept();
}

} // namespace posfront
