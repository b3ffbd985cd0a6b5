#pragma once

#include "pos/frontend/sale/supervisor.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace posfront {

// Supervisor authorisation: a supervisor's code and password, three tries.
class TfrmManage : public QDialog
{
    Q_OBJECT
public:
    TfrmManage(const QString &caption, const QString &prompt, QWidget *parent = nullptr);

    QLabel *Lbl = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    SupervisorCheck check;

    void codeEntered();
    void passwordEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Shows the dialog; bSupervisorOK afterwards.
bool RunSupervisorDialog(const QString &caption, const QString &prompt, QWidget *parent);

} // namespace posfront
