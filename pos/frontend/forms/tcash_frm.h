#pragma once

#include "pos/frontend/sale/openbill.h"

#include <QDialog>

class QLabel;

namespace posfront {

// The cash window: the bill's amounts in large figures. Mode 2 after a
// payment (due, paid, change), any other mode the amounts of the open bill.
class TCash_Frm : public QDialog
{
    Q_OBJECT
public:
    TCash_Frm(const OpenBill &bill, int mode, QWidget *parent = nullptr);

    // The key typed on the window, to become the start of the next input ("" when swallowed).
    QString typed() const { return m_typed; }

    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Cash_Frm_demand_cash = nullptr;
    QLabel *Cash_Frm_real_cash = nullptr;
    QLabel *Cash_Frm_back_cash = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_typed;
};

// What a key typed on the cash window leaves in the input line: lower-case
// letters, Esc and Enter are swallowed.
QString CashWindowKeyText(const QString &keyText);

} // namespace posfront
