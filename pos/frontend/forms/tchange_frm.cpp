/*
 * Hands the register from one cashier to another in a single dialog. The leaving cashier's code,
 * password and shift are verified first, then the new cashier's shift, code and password, and only
 * then is the switch made. An event filter on all six inputs drives the order: Enter moves on or
 * triggers a check, Esc asks whether to leave, and gaining focus can send the user back.
 */
#include "pos/frontend/forms/tchange_frm.h"

#include "pos/frontend/forms/codecombo.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/cashierchange.h"

#include "pos/data/localchecks.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"

#include "platform/ui/messagebox.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>

namespace posfront {

TChange_Frm::TChange_Frm(posdata::TDtMdStartUp *module, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_module(module)
{
    setObjectName(QStringLiteral("Change_Frm"));
    setWindowTitle(QStringLiteral("收款员换班"));
    auto *layout = new QVBoxLayout(this);
    // The pointers are taken by reference, so each call fills three of the dialog's members and
    // both cashiers get identical boxes.
    auto section = [&](const QString &title, CodeCombo *&code, QLineEdit *&pass, CodeCombo *&shift) {
        auto *box = new QGroupBox(title, this);
        auto *form = new QFormLayout(box);
        code = new CodeCombo(box);
        code->fillOperators();
        pass = new QLineEdit(box);
        pass->setEchoMode(QLineEdit::Password);
        shift = new CodeCombo(box);
        shift->fillShifts();
        form->addRow(QStringLiteral("收银员编号："), code);
        form->addRow(QStringLiteral("密      码："), pass);
        form->addRow(QStringLiteral("班      次："), shift);
        layout->addWidget(box);
        for (QWidget *w : { static_cast<QWidget *>(code), static_cast<QWidget *>(pass), static_cast<QWidget *>(shift) })
            w->installEventFilter(this);
    };
    section(QStringLiteral("原收款员:"), CECode, CEPass, DBLCClass);
    section(QStringLiteral("新收款员:"), DBCBUpgOperate, EdUpgOperatePassWord, DBLCUpgClass);
}

bool TChange_Frm::askClose()
{
    return platform::MessageBox(QStringLiteral("是否要退出换收款员窗口!"), QStringLiteral("退出"), platform::MB_YESNO | platform::MB_ICONQUESTION)
        == platform::IDYES;
}

bool TChange_Frm::leavingConfirmed()
{
    // On failure the focus returns to the old cashier's code, so callers only need to stop.
    if (!VerifyLeavingCashier(CECode->code(), CEPass->text(), DBLCClass->code())) {
        posdata::PosMessageBox(QStringLiteral("原收款员退出失败,请重新输入!"), 2);
        CECode->setFocus();
        return false;
    }
    return true;
}

void TChange_Frm::newCashierConfirmed()
{
    // Again here: the mouse reaches the new cashier's boxes past every other check.
    if (!leavingConfirmed())
        return;
    // The shift is checked before the password, so a missing shift does not use up a password try.
    if (DBLCUpgClass->code().isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("请选择班次!"), 0);
        return;
    }
    TOperator op;
    if (!LoadOperator(DBCBUpgOperate->code(), op))
        return;
    const PasswordCheck result = CheckOperatorPassword(op, EdUpgOperatePassWord->text());
    // The flag is set before the dialog closes, so it is already in place when the caller regains
    // control.
    if (result == PasswordCheck::TooManyTries) {
        m_endProgram = true;
        reject();
        return;
    }
    // Any other failed check leaves the dialog open for another attempt.
    if (result != PasswordCheck::Passed)
        return;
    // Reached only after every check has passed; an accepted dialog therefore means the cashier
    // was switched.
    SwitchCashier(op, DBLCUpgClass->id(), DBLCUpgClass->code());
    accept();
}

bool TChange_Frm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // The result is not needed here, because a failed check has already moved the focus back
        // to the old cashier.
        if (watched == DBCBUpgOperate) {
            leavingConfirmed();
        } else if (watched == DBLCUpgClass && DBCBUpgOperate->code().isEmpty()) {
            posdata::PosMessageBox(QStringLiteral("新操作员的编号为空!"), 0);
            DBCBUpgOperate->setFocus();
        }
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key == Qt::Key_Escape) {
        if (askClose())
            reject();
        return true;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    if (watched == DBLCClass) {
        // Enter in the old shift box verifies before the held bills are deleted. Without a module
        // that deletion is skipped and the change goes on. Moving the focus then raises FocusIn on
        // the new cashier's box, which runs the same check once more.
        if (leavingConfirmed()) {
            if (m_module)
                posdata::DeleteHangedBills(*m_module);
            DBCBUpgOperate->setFocus();
        }
    } else if (watched == DBCBUpgOperate) {
        if (DBCBUpgOperate->code().isEmpty())
            posdata::PosMessageBox(QStringLiteral("请选择编号！"), 0);
        else
            EdUpgOperatePassWord->setFocus();
    } else if (watched == DBLCUpgClass) {
        newCashierConfirmed();
    } else {
        // The old code box and both password boxes simply pass the focus on; their contents are
        // checked later.
        focusNextChild();
    }
    // Enter is consumed here in every case, so the dialog's own key handling does not see it.
    return true;
}

} // namespace posfront
