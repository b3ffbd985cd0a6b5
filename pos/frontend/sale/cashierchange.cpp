/*
 * Hands the register from one cashier to the next within a running session. VerifyLeavingCashier
 * compares the entries with the session globals and changes nothing; SwitchCashier overwrites
 * those globals, tries to number a bill under them, and puts them back if that fails.
 */
#include "pos/frontend/sale/cashierchange.h"

#include "pos/frontend/sale/cashier.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"

namespace posfront {

bool VerifyLeavingCashier(const QString &code, const QString &password, const QString &classText)
{
    // An empty shift is refused outright; otherwise, with the session's shift at "01", both "1"
    // and "01" match. The operator code is compared untrimmed.
    const QString shift = classText.trimmed();
    return code == CurrentOperator.OperatorCode && PasswordOpens(password, CurrentOperator.Pass)
        && !shift.isEmpty() && (shift == asClassCode || QLatin1Char('0') + shift == asClassCode);
}

CashierSwitch SwitchCashier(const TOperator &op, int classId, const QString &classText)
{
    const TOperator previousOperator = CurrentOperator;
    const int previousClassId = iClassID;
    const QString previousClassCode = asClassCode;
    const QString previousBillCode = posdata::asBillCode;
    const int previousSerial = posdata::iBillSerial;

    // The new cashier and shift go in first because CashierBillHost reports these globals to bill
    // numbering.
    CurrentOperator = op;
    iClassID = classId;
    asClassCode = NormalizeClassCode(classText);
    bool made = false;
    try {
        if (posdata::BillCodePartProblem(posdata::BillCodePart::Shift, asClassCode).isEmpty()
            && posdata::BillCodePartProblem(posdata::BillCodePart::Cashier, op.OperatorCode).isEmpty()) {
            // The serial is set before the code is built from it.
            posdata::iBillSerial = posdata::GetMaxBillSerial(iClassID, op.OperatorID);
            made = posdata::NextBillCode() && !posdata::asBillCode.isEmpty();
        }
    } catch (const std::exception &) {
        // An exception ends like a refused code, in the restore below.
        made = false;
    }
    if (made)
        return CashierSwitch::Switched;

    posdata::PosMessageBox(QStringLiteral("单号初始化失败!"), 2);
    // All five values go back together; a serial left from the new shift would not belong to the
    // old bill code.
    CurrentOperator = previousOperator;
    iClassID = previousClassId;
    asClassCode = previousClassCode;
    posdata::asBillCode = previousBillCode;
    posdata::iBillSerial = previousSerial;
    return CashierSwitch::Restored;
}

} // namespace posfront
