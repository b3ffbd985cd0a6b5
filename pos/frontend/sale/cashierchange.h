#pragma once

#include "pos/frontend/sale/operatorrecord.h"

#include <QString>

// Change of cashier and shift without restarting: the leaving cashier proves
// who he is, the coming one logs in, and the bill numbering moves to the new
// shift and cashier. A switch that cannot number bills leaves everything
// (cashier, shift, bill code and serial) as it was.

namespace posfront {

// The leaving cashier's code, password and shift match the session; a shift
// typed without its leading "0" matches too.
bool VerifyLeavingCashier(const QString &code, const QString &password, const QString &classText);

enum class CashierSwitch { Switched, Restored };

// Makes the operator (already checked) the cashier of that shift and builds
// the next bill code. On failure "单号初始化失败!" and the previous state back.
CashierSwitch SwitchCashier(const TOperator &op, int classId, const QString &classText);

} // namespace posfront
