#pragma once

// The register's function ids: what a key, a menu item or a typed escape asks
// the sale window to do. The key tables of the local database store them.

namespace posfront {

enum FunctionId : int {
    fnNone = 0,
    fnHelp = 1,
    fnItemDiscount = 2,
    fnBillDiscount = 3,
    fnStoredValueCard = 5,
    fnCashIn = 9,
    fnCashOut = 10,
    fnCashPayment = 11,
    fnChequePayment = 12,
    fnCreditCard = 13,
    fnDeleteLine = 14,
    fnClearBill = 15,
    fnQuantity = 16,
    fnChangePassword = 17,
    fnReturnMode = 18,
    fnLock = 19,
    fnChangeCashier = 20,
    fnShowAmount = 21,
    fnOpenDrawer = 23,
    fnFunctionChoice = 25,
    fnQueryBill = 29,
    fnHotKeys = 30,
    fnSystemSettings = 31,
    fnPrintMode = 32,
    fnHangBill = 34,
    fnUnhangBill = 35,
    fnHardwareSettings = 36,
    fnPrintPause = 37,
    fnMemberCard = 38,
    fnTicketDesigner = 39,
    fnDiscountAmount = 40,
    fnPriceDiscount = 41,
    fnSalesperson = 42,
    fnTodaySales = 43,
    fnEditBillCode = 44,
    fnSingleBillDiscount = 45,
    // Function choice (id 25) with a number typed in the input line.
    fnUpload = 102,
    fnSwitchMode = 103,
    fnDownload = 104,
    fnImport = 105,
    fnCommodityInfo = 106,
};

constexpr int MaxKeyFunctionId = 45;

// Sale states of the open bill.
enum SaleState : int { ssSale = 10, ssReturn = 20, ssTest = 30 };

} // namespace posfront
