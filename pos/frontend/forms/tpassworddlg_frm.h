#pragma once

#include "pos/frontend/sale/screenlock.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace posfront {

// The screen lock. It closes only when unlocked: Alt+F4, Ctrl+Esc, Esc and the
// window's close button do nothing.
class TPasswordDlg_Frm : public QDialog
{
    Q_OBJECT
public:
    explicit TPasswordDlg_Frm(QWidget *parent = nullptr);

    QLineEdit *Password = nullptr;
    QLabel *Hint = nullptr;
    ScreenLock lock;
    // Enter in the password field.
    void passwordEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override {}

private:
    bool m_unlocked = false;
};

} // namespace posfront
