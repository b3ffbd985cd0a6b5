/*
 * Locks the register behind a password dialog. Enter in the password field reaches passwordEntered
 * through the event filter, and the ScreenLock object decides whether to unlock, wait for another
 * try or call for a supervisor. m_unlocked is set just before the dialog is accepted, and
 * closeEvent refuses to close while it is false.
 */
#include "pos/frontend/forms/tpassworddlg_frm.h"

#include "pos/frontend/forms/tfrmmanage.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace posfront {

namespace {

bool isCloseShortcut(const QKeyEvent *key)
{
    return (key->key() == Qt::Key_F4 && key->modifiers() & Qt::AltModifier)
        || (key->key() == Qt::Key_Escape && key->modifiers() & Qt::ControlModifier);
}

} // namespace

TPasswordDlg_Frm::TPasswordDlg_Frm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("PasswordDlg_Frm"));
    setWindowTitle(QStringLiteral("锁       机"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("输入锁机收银员密码后即可继续工作."), this));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(Password);
    Hint = new QLabel(this);
    Hint->hide();
    layout->addWidget(Hint);
    // The filter sees keys before the line edit does, which lets Enter submit the password and the
    // closing shortcuts be swallowed.
    Password->installEventFilter(this);
    resize(320, 110);
}

void TPasswordDlg_Frm::passwordEntered()
{
    const ScreenLock::Step step = lock.passwordEntered(Password->text());
    // Emptied after every try, right or wrong, so the password does not stay in the field while
    // the supervisor dialog is open.
    Password->clear();
    if (step == ScreenLock::Step::SupervisorNeeded) {
        Hint->setText(QStringLiteral("密码错误已超过三次，请柜长开锁。"));
        Hint->show();
        const bool granted = RunSupervisorDialog(QStringLiteral("锁机开锁"), QStringLiteral("     请柜长授权"), this);
        // The shared flag is reset so that this grant serves the unlock alone and does not linger
        // for a later check.
        bSupervisorOK = false;
        if (lock.supervisorAnswered(granted) == ScreenLock::Step::Unlocked) {
            m_unlocked = true;
            accept();
        }
        return;
    }
    if (step == ScreenLock::Step::Unlocked) {
        m_unlocked = true;
        accept();
    }
}

bool TPasswordDlg_Frm::eventFilter(QObject *watched, QEvent *event)
{
    // Releases are filtered too, so neither half of a closing shortcut gets through. Enter acts on
    // the press only; otherwise one keystroke would count as two tries.
    if (watched == Password && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isCloseShortcut(key))
            return true;
        if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            passwordEntered();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPasswordDlg_Frm::keyPressEvent(QKeyEvent *event)
{
    // Accepting the event here keeps Esc from reaching QDialog, which would treat it as a cancel.
    if (isCloseShortcut(event) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TPasswordDlg_Frm::closeEvent(QCloseEvent *event)
{
    if (m_unlocked)
        event->accept();
    else
        event->ignore();
}

} // namespace posfront
