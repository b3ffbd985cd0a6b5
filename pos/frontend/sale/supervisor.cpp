/*
 * Decides whether a supervisor has authorised an action, with bSupervisorOK as the shared result.
 * AskSupervisor clears it, then lets the logged-in operator's own right or the installed dialog
 * set it. SupervisorCheck keeps the dialog's state between its two inputs: codeEntered loads the
 * operator and stores the digest to match, and passwordEntered compares against that digest and
 * sets the flag.
 */
#include "pos/frontend/sale/supervisor.h"

#include "pos/frontend/sale/cashier.h"

#include "pos/data/posfunctions.h"
#include "platform/ui/messagebox.h"

namespace posfront {

bool bSupervisorOK = false;
QString asSupervisorName;

namespace {

SupervisorDialog &dialog()
{
    // Built on first use, so a dialog can be installed whatever order static objects are
    // initialised in.
    static SupervisorDialog d;
    return d;
}

const QString kCaption = QStringLiteral("商场管理系统");
// No MD5 hex digest contains a blank.
const QString kNoDigest = QStringLiteral(" none ");

} // namespace

void setSupervisorDialog(SupervisorDialog d)
{
    dialog() = std::move(d);
}

bool AskSupervisor(const QString &caption, const QString &prompt)
{
    bSupervisorOK = false;
    if (CurrentOperator.bSupervisor) {
        bSupervisorOK = true;
        return true;
    }
    if (dialog())
        dialog()(caption, prompt);
    return bSupervisorOK;
}

bool SupervisorGrants(const QString &caption)
{
    const bool granted = AskSupervisor(caption, QStringLiteral("     请柜长授权"));
    // The answer is already copied into granted; clearing the flag keeps one grant from covering a
    // later action.
    bSupervisorOK = false;
    return granted;
}

SupervisorCheck::SupervisorCheck()
    : m_expectedDigest(kNoDigest)
{
    asSupervisorName.clear();
}

bool SupervisorCheck::countFailure()
{
    // Unknown codes and wrong passwords share this count: one unknown code and two wrong passwords
    // lock out.
    ++m_tries;
    if (m_tries < MaxSupervisorTries)
        return false;
    platform::MessageBox(QStringLiteral("您登录的次数超过三次！"), kCaption, platform::MB_OK | platform::MB_ICONINFORMATION);
    bSupervisorOK = false;
    return true;
}

SupervisorCheck::Step SupervisorCheck::codeEntered(const QString &code)
{
    if (code.trimmed().isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("管理员编号不能为空!"), 2);
        return Step::EmptyCode;
    }
    if (!LoadOperator(code, m_operator))
        return countFailure() ? Step::LockedOut : Step::NotSupervisor;
    if (!m_operator.bSupervisor) {
        m_expectedDigest = kNoDigest;
        platform::MessageBox(QStringLiteral("您没有柜长权限！"), kCaption, platform::MB_OK);
        return Step::NotSupervisor;
    }
    m_expectedDigest = m_operator.Pass;
    return Step::AwaitPassword;
}

SupervisorCheck::Step SupervisorCheck::passwordEntered(const QString &password)
{
    if (PasswordOpens(password, m_expectedDigest)) {
        asSupervisorName = m_operator.OperatorName;
        bSupervisorOK = true;
        return Step::Granted;
    }
    platform::MessageBox(QStringLiteral("管理员登录失败,请检查密码!"), kCaption, platform::MB_OK);
    return countFailure() ? Step::LockedOut : Step::WrongPassword;
}

} // namespace posfront
