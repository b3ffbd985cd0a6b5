/*
 * Collects the cashier's code, password and shift, and lets CashierLogin decide what happens next.
 * Every check returns a LoginStep, and follow turns it into a focus change or a closed dialog.
 * Checks run when the password box is entered, when it is left and when OK is pressed. A caller
 * reads the result code and endProgram, which is set on cancel and on the EndProgram step.
 */
#include "pos/frontend/forms/tlogin_frm.h"

#include "pos/frontend/forms/codecombo.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace posfront {

TLogin_Frm::TLogin_Frm(const QString &title, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Login_Frm"));
    setWindowTitle(title);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CECode = new CodeCombo(this);
    CECode->setObjectName(QStringLiteral("CECode"));
    CECode->fillOperators();
    CEPass = new QLineEdit(this);
    CEPass->setObjectName(QStringLiteral("CEPass"));
    CEPass->setEchoMode(QLineEdit::Password);
    DBLCClass = new CodeCombo(this);
    DBLCClass->setObjectName(QStringLiteral("DBLCClass"));
    DBLCClass->fillShifts();
    form->addRow(QStringLiteral("收银员编号："), CECode);
    form->addRow(QStringLiteral("密      码："), CEPass);
    form->addRow(QStringLiteral("班      次："), DBLCClass);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BitOk = new QPushButton(QStringLiteral("确定"), this);
    BitClose = new QPushButton(QStringLiteral("取消"), this);
    BitOk->setAutoDefault(false);
    BitClose->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(BitOk);
    buttons->addWidget(BitClose);
    layout->addLayout(buttons);
    connect(BitOk, &QPushButton::clicked, this, [this] { BitOkClick(); });
    connect(BitClose, &QPushButton::clicked, this, [this] {
        // The flag is set before done, so it is already valid when the caller's modal loop
        // returns. Result 2 also differs from the 0 of a plain reject.
        m_endProgram = true;
        done(2);
    });
    CEPass->installEventFilter(this);
    DBLCClass->installEventFilter(this);
    CECode->installEventFilter(this);
}

// Setting the focus raises focus events that eventFilter sees in turn, so following one step into
// or out of the password box can ask the login again.
void TLogin_Frm::follow(LoginStep step)
{
    switch (step) {
    case LoginStep::FocusCode:
        CECode->setFocus();
        break;
    case LoginStep::FocusPassword:
        CEPass->setFocus();
        CEPass->selectAll();
        break;
    case LoginStep::FocusClass:
        DBLCClass->setFocus();
        break;
    case LoginStep::LoggedIn:
        done(1);
        break;
    case LoginStep::EndProgram:
        m_endProgram = true;
        done(2);
        break;
    case LoginStep::Stay:
        break;
    }
}

void TLogin_Frm::BitOkClick()
{
    // The whole entry is checked again here, whichever checks ran while the focus moved.
    follow(login.confirm(CECode->code(), CEPass->text(), DBLCClass->code()));
}

bool TLogin_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched == CEPass) {
        // The code is checked as soon as the password box gets the focus; the answer may send the
        // cashier back to the code.
        const LoginStep step = login.passwordEntered(CECode->code());
        if (step != LoginStep::Stay)
            follow(step);
    } else if (event->type() == QEvent::FocusOut && watched == CEPass && !isHidden()
        && static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason && !CECode->code().isEmpty()
        && focusWidget() != BitOk && focusWidget() != BitClose) {
        // Leaving the box checks the password, with exceptions: a hidden dialog, a popup that only
        // borrows the focus, no code yet, or a move to one of the buttons. OK runs its own full
        // check, and cancel must work with a wrong password.
        follow(login.passwordLeft(CECode->code(), CEPass->text()));
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter goes from box to box and confirms from the shift box, the last one. It is
            // consumed, so QDialog does not see it.
            if (watched == DBLCClass)
                BitOkClick();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLogin_Frm::keyPressEvent(QKeyEvent *event)
{
    // QDialog would reject with 0 here; Esc has to give the same result 2 and the same flag as the
    // cancel button.
    if (event->key() == Qt::Key_Escape) {
        m_endProgram = true;
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace posfront
