/*
 * Asks an operator for the old password, the new one and its confirmation, and hands all three to
 * ChangeOperatorPassword, which decides the outcome. Enter walks through the boxes and submits
 * from the last one; the outcome then closes the dialog or puts the cursor on the box to be
 * retyped. ChangePasswordDialog wraps this for callers without a parent window and asks
 * PasswordChangeAllowed before showing anything.
 */
#include "pos/frontend/forms/tchange_frmpwd.h"

#include "pos/frontend/sale/passwordchange.h"

#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>

namespace posfront {

TChange_FrmPwd::TChange_FrmPwd(TOperator &op, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_op(op)
{
    setObjectName(QStringLiteral("Change_FrmPwd"));
    setWindowTitle(QStringLiteral("设置密码"));
    auto *form = new QFormLayout(this);
    // The boxes are created in the order they are filled in, which is also the tab order that
    // focusNextChild follows on Enter.
    for (QLineEdit **edit : { &Edit1, &Edit2, &Edit3 }) {
        *edit = new QLineEdit(this);
        (*edit)->setEchoMode(QLineEdit::Password);
        (*edit)->installEventFilter(this);
    }
    form->addRow(QStringLiteral("旧密码："), Edit1);
    form->addRow(QStringLiteral("新密码："), Edit2);
    form->addRow(QStringLiteral("确认新密码："), Edit3);
}

void TChange_FrmPwd::confirm()
{
    // Only Changed closes the dialog. A wrong old password selects Edit1, a refused new one
    // selects Edit2 for retyping, and NotStored leaves the boxes as they are.
    switch (ChangeOperatorPassword(m_op, Edit1->text(), Edit2->text(), Edit3->text())) {
    case PasswordChange::Changed:
        accept();
        break;
    case PasswordChange::WrongOld:
        Edit1->setFocus();
        Edit1->selectAll();
        break;
    case PasswordChange::TooLong:
    case PasswordChange::Unstorable:
    case PasswordChange::Mismatch:
        Edit2->setFocus();
        Edit2->selectAll();
        break;
    case PasswordChange::NotStored:
        break;
    }
}

bool TChange_FrmPwd::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            // Esc is consumed whatever the answer, since QDialog's own handling would reject
            // without asking.
            if (posdata::PosMessageBox(QStringLiteral("是否要退出修改密码窗口!"), 3) == 6)
                reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit3)
                confirm();
            else
                focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool ChangePasswordDialog(TOperator &op)
{
    if (!PasswordChangeAllowed(op))
        return false;
    TChange_FrmPwd dialog(op);
    return posdata::posHost().execDialog(dialog) == QDialog::Accepted;
}

} // namespace posfront
