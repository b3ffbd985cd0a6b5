#pragma once

#include "pos/frontend/sale/cashierlogin.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace posfront {

class CodeCombo;

// Cashier login: operator code, password and shift. Result 1 logged in, 2 cancelled.
class TLogin_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TLogin_Frm(const QString &title, QWidget *parent = nullptr);

    CashierLogin login;
    CodeCombo *CECode = nullptr;
    QLineEdit *CEPass = nullptr;
    CodeCombo *DBLCClass = nullptr;
    QPushButton *BitOk = nullptr;
    QPushButton *BitClose = nullptr;

    // OK, as the button does.
    void BitOkClick();
    // The program must end (too many tries, no database, cancel).
    bool endProgram() const { return m_endProgram; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void follow(LoginStep step);

    bool m_endProgram = false;
};

} // namespace posfront
