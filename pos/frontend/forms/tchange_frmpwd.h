#pragma once

#include "pos/frontend/sale/operatorrecord.h"

#include <QDialog>

class QLineEdit;

namespace posfront {

// Change of an operator's own password: old, new, confirmation.
class TChange_FrmPwd : public QDialog
{
    Q_OBJECT
public:
    TChange_FrmPwd(TOperator &op, QWidget *parent = nullptr);

    QLineEdit *Edit1 = nullptr;
    QLineEdit *Edit2 = nullptr;
    QLineEdit *Edit3 = nullptr;
    // Enter in the confirmation.
    void confirm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOperator &m_op;
};

// The password change the login demands: allowed checks, then the dialog.
bool ChangePasswordDialog(TOperator &op);

} // namespace posfront
