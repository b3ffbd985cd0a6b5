#pragma once

#include "pos/frontend/sale/dayreport.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace posfront {

// The cashier's day takings; the figures are worked out before it is shown.
class TDayPrintStyleForm : public QDialog
{
    Q_OBJECT
public:
    // `serverRead`: the figures hold the server's book too; without it the form says they do not.
    TDayPrintStyleForm(const DayReport &report, const QDate &day, const QString &operatorName, QWidget *parent = nullptr,
        bool serverRead = true);

    QLabel *DateLabel = nullptr;
    QLabel *OperatorNameLabel = nullptr;
    // Off line only: the server's bills are not in the figures.
    QLabel *ScopeLabel = nullptr;
    QLabel *labSale = nullptr;
    QLabel *labGathering = nullptr;
    QLabel *labCash = nullptr;
    QLabel *labCheck = nullptr;
    QLabel *labCredit = nullptr;
    QLabel *labInAmount = nullptr;
    QLabel *labOutAmount = nullptr;
    QLabel *labTotal = nullptr;
    QPushButton *BitOk = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace posfront
