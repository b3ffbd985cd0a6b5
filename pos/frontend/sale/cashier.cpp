/*
 * Holds the session's cashier and shift as globals and answers who may use the register.
 * LoadOperator fills an operator record from the server or the local copy, and
 * CheckOperatorPassword then judges that record against the typed password; neither touches
 * CurrentOperator, which the caller sets after a pass. CashierBillHost hands the same globals to
 * bill numbering, so they must be right before a bill code is built.
 */
#include "pos/frontend/sale/cashier.h"

#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/poshost.h"
#include "pos/frontend/sale/messagekinds.h"

#include "platform/exception.h"

namespace posfront {

TOperator CurrentOperator;
int iClassID = 0;
QString asClassCode;
int iLoginTries = 0;
// Set before the local read is tried, so it tells where the look-up went, not that it succeeded.
bool bOperatorsFromLocalCopy = false;

namespace {

PasswordChanger passwordChanger = nullptr;

} // namespace

void resetCashierState()
{
    CurrentOperator = TOperator();
    iClassID = 0;
    asClassCode.clear();
    iLoginTries = 0;
    bOperatorsFromLocalCopy = false;
}

void setPasswordChanger(PasswordChanger changer)
{
    passwordChanger = changer;
}

bool LoadOperator(const QString &code, TOperator &op)
{
    const QString failed = QStringLiteral("读数据库错误，系统不能确认您的身份，请联系系统管理员");
    // Cleared on each look-up, so a fall-back from an earlier one is not reported again.
    bOperatorsFromLocalCopy = false;
    if (posdata::bOnline) {
        try {
            ReadOperator(posdata::dbServerAlias(), code, op);
            return true;
        } catch (const std::exception &) {
            posdata::posHost().switchToStandAlone();
            // Still on line after the switch means the register did not leave the server, so the
            // local copy is not consulted.
            if (posdata::bOnline) {
                posdata::PosMessageBox(failed, Error);
                return false;
            }
            bOperatorsFromLocalCopy = true;
        }
    }
    try {
        ReadOperator(posdata::dbLocalAlias(), code, op);
        return true;
    } catch (const std::exception &) {
        posdata::PosMessageBox(failed, Error);
        return false;
    }
}

// The account is judged before the password: a non-cashier or disabled account is refused whatever
// was typed, and counts as a try too.
PasswordCheck CheckOperatorPassword(TOperator &op, const QString &typed, bool countTry)
{
    PasswordCheck result = PasswordCheck::Passed;
    if (!op.bCashier) {
        posdata::PosMessageBox(QStringLiteral("对不起，你不是收银员。"), Error);
        result = PasswordCheck::NotCashier;
    } else if (!op.bInUse) {
        posdata::PosMessageBox(QStringLiteral("帐号已停用，请联系系统管理员"), Warning);
        result = PasswordCheck::Disabled;
    } else if (!PasswordOpens(typed, op.Pass)) {
        posdata::PosMessageBox(QStringLiteral("输入密码错误！"), Warning);
        result = PasswordCheck::WrongPassword;
    } else if (op.bMustChangePass) {
        // The password was right, so earlier failures are forgotten even if the change is then
        // abandoned.
        iLoginTries = 0;
        posdata::PosMessageBox(QStringLiteral("你必须更改密码！"), Information);
        // With no changer set the demanded change cannot be done, and the check ends here without
        // counting a try.
        if (!passwordChanger || !passwordChanger(op))
            return PasswordCheck::ChangeNotDone;
        op.bMustChangePass = false;
    }
    if (result == PasswordCheck::Passed) {
        iLoginTries = 0;
        return result;
    }
    if (countTry)
        ++iLoginTries;
    // Tested even when this try was not counted, so once the limit is reached a repeated entry is
    // refused as well.
    if (iLoginTries >= MaxLoginTries) {
        posdata::PosMessageBox(QStringLiteral("你的输入已经超过三次,系统强制性退出."), Error);
        return PasswordCheck::TooManyTries;
    }
    return result;
}

// " 1 " becomes "01", "12" stays as it is, and blank text stays empty for the caller to refuse.
QString NormalizeClassCode(const QString &text)
{
    const QString code = text.trimmed();
    return code.size() == 1 ? QLatin1Char('0') + code : code;
}

} // namespace posfront

namespace posfront {

posdata::BillCashier CashierBillHost::cashier() const
{
    return { iClassID, asClassCode, CurrentOperator.OperatorID, CurrentOperator.OperatorCode };
}

QDateTime CashierBillHost::billTime() const
{
    return onBillTime ? onBillTime() : now();
}

} // namespace posfront
