/*
 * Turns the login dialog's entries into the next step: where focus goes, whether the session
 * starts, or whether the program ends. Leaving the password field and confirming both run check(),
 * which loads the operator, judges the password and, on a pass, makes him CurrentOperator. Only
 * confirm() goes on to the shift: it finds its id, tests both parts of the bill code, stores the
 * shift globals and lets startSession() number the first bill. The dialog shows no messages of its
 * own for these steps, since each refusal is told before it returns.
 */
#include "pos/frontend/sale/cashierlogin.h"

#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"

#include "corelink/edition.h"
#include "platform/db/field.h"
#include "platform/db/query.h"

#include <optional>

namespace posfront {

namespace {

const QString kTwinTill = QStringLiteral(
    "服务器上今天已有机号 %1 的单据不是本机收的，可能有两台收款机使用同一机号，请询问系统管理员！");

// The id of the shift with this code in the mode's shift table; none when it has no such shift.
std::optional<int> shiftId(const QString &classCode)
{
    platform::Query shift;
    // Chosen at the time of the call, since the operator look-up just before may have switched the
    // register off line.
    shift.setDatabaseName(posdata::bOnline ? posdata::dbServerAlias() : posdata::dbLocalAlias());
    shift.setSQL(QStringLiteral("select ClassID from Class where ClassCode=:code"));
    shift.ParamByName(QStringLiteral("code")).setAsString(classCode);
    shift.Open();
    if (shift.IsEmpty())
        return std::nullopt;
    return shift.Fields(0)->AsInteger();
}

} // namespace

// Only a blank code is stopped here; whether it exists is settled when the password is checked.
LoginStep CashierLogin::passwordEntered(const QString &code)
{
    if (!code.trimmed().isEmpty())
        return LoginStep::Stay;
    posdata::PosMessageBox(QStringLiteral("收银员编号不能为空"), 2);
    return LoginStep::FocusCode;
}

LoginStep CashierLogin::check(const QString &code, const QString &password)
{
    // An entry equal to the last failed one is judged again but not counted. A wrong password on
    // leaving the field makes one try, OK with the same entry leaves it at one, and a different
    // wrong password makes two.
    const bool sameAsFailed = m_haveFailed && code == m_failedCode && password == m_failedPassword;
    TOperator op;
    if (!LoadOperator(code, op))
        return LoginStep::EndProgram;
    const PasswordCheck result = CheckOperatorPassword(op, password, !sameAsFailed);
    switch (result) {
    case PasswordCheck::Passed:
        // After a pass the remembered entry no longer applies, so the same wrong entry typed later
        // counts anew.
        m_haveFailed = false;
        CurrentOperator = op;
        m_loggedIn = true;
        // Stay is also the answer for a pass; confirm() tells success by m_loggedIn, not by the
        // step.
        return LoginStep::Stay;
    case PasswordCheck::TooManyTries:
        return LoginStep::EndProgram;
    case PasswordCheck::ChangeNotDone:
        return LoginStep::FocusCode;
    case PasswordCheck::WrongPassword:
        m_haveFailed = true;
        m_failedCode = code;
        m_failedPassword = password;
        return LoginStep::FocusPassword;
    case PasswordCheck::NotCashier:
    case PasswordCheck::Disabled:
        // A refused account is remembered like a wrong password, so confirming it again adds no
        // try.
        m_haveFailed = true;
        m_failedCode = code;
        m_failedPassword = password;
        return LoginStep::FocusCode;
    }
    return LoginStep::Stay;
}

LoginStep CashierLogin::passwordLeft(const QString &code, const QString &password)
{
    return check(code, password);
}

LoginStep CashierLogin::confirm(const QString &code, const QString &password, const QString &classText)
{
    // Leaving the password field may already have set this; clearing it makes the test below
    // depend on this check alone.
    m_loggedIn = false;
    const LoginStep step = check(code, password);
    if (!m_loggedIn)
        return step;
    if (posdata::bOnline && corelink::IsNetWork() && sendLoginMessage)
        sendLoginMessage(CurrentOperator.OperatorName);

    const QString classCode = NormalizeClassCode(classText);
    // Stays empty both for a blank shift and for a code the table lacks; the message below tells
    // the two apart.
    std::optional<int> classId;
    if (!classCode.isEmpty()) {
        try {
            classId = shiftId(classCode);
        } catch (const std::exception &e) {
            posdata::PosMessageBox(QString::fromUtf8(e.what()), 2);
            return LoginStep::FocusClass;
        }
    }
    // A shift the book does not have is no choice of the shift box: a bill
    // must never be saved under a shift that is not there.
    if (!classId) {
        posdata::PosMessageBox(classCode.isEmpty() ? QStringLiteral("班次不能为空") : QStringLiteral("班次“%1”不存在").arg(classCode), 2);
        return LoginStep::FocusClass;
    }
    // Both parts are tested before the shift globals change, so a shift or cashier code unfit for
    // a bill code leaves the previous shift in place. Focus goes to the field that holds the bad
    // part.
    for (auto [part, text] : { std::pair { posdata::BillCodePart::Shift, classCode },
             std::pair { posdata::BillCodePart::Cashier, CurrentOperator.OperatorCode } }) {
        const QString problem = posdata::BillCodePartProblem(part, text);
        if (!problem.isEmpty()) {
            posdata::PosMessageBox(problem, 2);
            m_loggedIn = false;
            return part == posdata::BillCodePart::Shift ? LoginStep::FocusClass : LoginStep::FocusCode;
        }
    }
    // Must precede startSession(), which reads iClassID for the serial and numbers the bill under
    // this shift.
    iClassID = *classId;
    asClassCode = classCode;
    if (setNetworkStatus)
        setNetworkStatus(NetworkStatusText());
    if (!startSession()) {
        m_loggedIn = false;
        return LoginStep::FocusClass;
    }
    return LoginStep::LoggedIn;
}

bool CashierLogin::startSession()
{
    // Comes first but does not decide the outcome: the login goes on whether or not the warning
    // was shown.
    warnOfTwinTill();
    try {
        // The highest serial for this shift and cashier is fetched first, so that the next code
        // continues from it. An empty code counts as failure even when NextBillCode() reports
        // success.
        posdata::iBillSerial = posdata::GetMaxBillSerial(iClassID, CurrentOperator.OperatorID);
        return posdata::NextBillCode() && !posdata::asBillCode.isEmpty();
    } catch (const std::exception &e) {
        posdata::PosMessageBox(QString::fromUtf8(e.what()), 2);
        return false;
    }
}

void CashierLogin::warnOfTwinTill()
{
    bool twin = false;
    try {
        twin = posdata::tillSoldElsewhereToday();
    } catch (const std::exception &) {
        return; // only a warning: a failed look-up stops no login
    }
    if (twin)
        posdata::PosMessageBox(kTwinTill.arg(posdata::ComputerNoInfo.ComputerNoCode), 1);
}

// Empty in an edition without network, where there is no mode to show. The longer stand-alone text
// appears only if the latest operator look-up fell back from the server, not when the register was
// already off line.
QString NetworkStatusText()
{
    if (!corelink::IsNetWork())
        return QString();
    if (posdata::bOnline)
        return QStringLiteral("网络模式");
    return bOperatorsFromLocalCopy ? QStringLiteral("单机模式(服务器不通,按本机收银员资料登录)") : QStringLiteral("单机模式");
}

} // namespace posfront
