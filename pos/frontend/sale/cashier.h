#pragma once

#include "pos/frontend/sale/operatorrecord.h"

#include <QString>

// The logged-in cashier and shift, and the checks every password dialog of
// the register shares: the look-up with its fall-back to the local copy,
// and the account and password check with one try counter for the run.

namespace posfront {

extern TOperator CurrentOperator;
extern int iClassID;
extern QString asClassCode;
// Failed checks in this run; the third ends the program.
extern int iLoginTries;
// The last look-up was answered by the local copy because the server failed.
extern bool bOperatorsFromLocalCopy;

constexpr int MaxLoginTries = 3;

void resetCashierState();

// Reads from the server while on line, else locally. A failed server read
// switches the register off line and reads the local copy once more. False,
// after the error message, when no database could answer.
bool LoadOperator(const QString &code, TOperator &op);

enum class PasswordCheck {
    Passed,
    NotCashier, // focus the code
    Disabled, // focus the code
    WrongPassword, // focus the password
    ChangeNotDone, // the demanded change was not completed; focus the code
    TooManyTries, // the third failure: the program must end (told already)
};

// The password change a check may demand; true when it was completed.
using PasswordChanger = bool (*)(TOperator &op);
void setPasswordChanger(PasswordChanger changer);

// The account and password check, with its messages. countTry false checks
// again without counting (the same wrong entry confirmed once more).
PasswordCheck CheckOperatorPassword(TOperator &op, const QString &typed, bool countTry = true);

// A shift code as the bill code keeps it: trimmed, one character gets a leading "0".
QString NormalizeClassCode(const QString &text);

} // namespace posfront

#include "pos/data/billcode.h"

#include <functional>

namespace posfront {

// Bill numbering's view of the sale window: the cashier and shift logged in.
class CashierBillHost : public posdata::BillNumberHost
{
public:
    std::function<bool()> onChangeCashier;
    std::function<void()> onNewBill;
    std::function<QDateTime()> onBillTime;

    posdata::BillCashier cashier() const override;
    QDateTime billTime() const override;
    bool changeCashier() override { return onChangeCashier ? onChangeCashier() : false; }
    void newBill() override
    {
        if (onNewBill)
            onNewBill();
    }
};

} // namespace posfront
