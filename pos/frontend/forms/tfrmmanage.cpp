/*
 * Asks for a supervisor's code and then the password, and reports the outcome through the global
 * bSupervisorOK. The dialog only moves the focus: each entry goes to SupervisorCheck, whose step
 * says whether to go on, try again or close. RunSupervisorDialog shows it and returns the global.
 */
#include "pos/frontend/forms/tfrmmanage.h"

#include "pos/data/poshost.h"

#include <QFormLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace posfront {

TfrmManage::TfrmManage(const QString &caption, const QString &prompt, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmManage"));
    setWindowTitle(caption);
    auto *layout = new QVBoxLayout(this);
    Lbl = new QLabel(prompt, this);
    layout->addWidget(Lbl);
    auto *form = new QFormLayout;
    Edit2 = new QLineEdit(this);
    Edit3 = new QLineEdit(this);
    Edit3->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("柜长编号:"), Edit2);
    form->addRow(QStringLiteral("密    码:"), Edit3);
    layout->addLayout(form);
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    // Clears the grant of an earlier authorisation, which would otherwise still stand when this
    // dialog is closed without one.
    bSupervisorOK = false;
}

void TfrmManage::codeEntered()
{
    // Every step other than a known code or a lock-out leaves the cursor in the code box with its
    // text selected.
    switch (check.codeEntered(Edit2->text())) {
    case SupervisorCheck::Step::AwaitPassword:
        Edit3->setFocus();
        break;
    case SupervisorCheck::Step::LockedOut:
        reject();
        break;
    default:
        Edit2->setFocus();
        Edit2->selectAll();
        break;
    }
}

void TfrmManage::passwordEntered()
{
    // Granted accepts and LockedOut rejects; anything else selects the password for another try.
    switch (check.passwordEntered(Edit3->text())) {
    case SupervisorCheck::Step::Granted:
        accept();
        break;
    case SupervisorCheck::Step::LockedOut:
        reject();
        break;
    default:
        Edit3->setFocus();
        Edit3->selectAll();
        break;
    }
}

bool TfrmManage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            bSupervisorOK = false;
            reject();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == Edit2)
                codeEntered();
            else
                passwordEntered();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool RunSupervisorDialog(const QString &caption, const QString &prompt, QWidget *parent)
{
    TfrmManage dialog(caption, prompt, parent);
    posdata::posHost().execDialog(dialog);
    // The dialog's own result is ignored; the flag cleared in the constructor is the answer.
    return bSupervisorOK;
}

} // namespace posfront
