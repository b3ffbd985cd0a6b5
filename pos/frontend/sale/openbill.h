#pragma once

#include "pos/frontend/sale/functionids.h"

#include "corelink/currency.h"

#include <QString>

// The bill being rung up: its state, amounts and counters. Amounts are exact
// fixed point; the discount rate and quantities are not money and stay doubles.

namespace posfront {

enum DiscountMode : int { dmNone = -1, dmBill = 0, dmItem = 1 };

struct OpenBill
{
    int iSaleState = ssSale;
    int iDiscountMode = dmNone;
    int iLineCount = 0; // 0: no bill in progress
    int iPayItemNo = 0;
    int iPrintedLines = 0;
    int iPayType = 1;
    QString asChangeText;
    QString asCardNo;
    corelink::Currency dPaid;
    corelink::Currency dAmountDue;
    corelink::Currency dTotalAmount;
    corelink::Currency dPayAmount;
    corelink::Currency dChange;
    double dQuantity = 1.0;
    double dTotalQty = 0;
    double dBillDiscountRate = 100;

    // Back to an empty bill in sale state.
    void reset();
    bool hasLines() const { return iLineCount > 0; }
};

// An amount as the window shows it: two decimals (rounded half away from
// zero), right-aligned in width characters like "%8.2f".
QString FormatMoney(corelink::Currency amount, int width = 0);

} // namespace posfront
