#pragma once

#include "pos/frontend/sale/functionids.h"
#include "pos/frontend/sale/pricing.h"

#include "corelink/currency.h"
#include "pos/data/billuid.h"

#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

// The bill being rung up: its state, amounts and counters. Amounts are exact
// fixed point; the discount rate and quantities are not money and stay doubles.

namespace posfront {

// One line of the bill, as the sale grid shows it.
struct SaleLine
{
    int SEQU = 0;
    int COMMODITYID = 0;
    QString CODE;
    QString NAME;
    int UNITID = 0;
    double UNITRATE = 1;
    QString UNITNAME;
    double UNITQTY = 0; // negative in a return
    double UNITPRICE = 0;
    double QUANTITY = 0;
    double SPRICE = 0;
    double DiscountOUNT = 1;
    QString BATCHCODE;
    QString Factory;
    QString Spec;
    QString TRADEMARK;
    QString APPROVALNO;
    QString PHYSICTYPE;
    QString StorePlace;
    // The line before any discount, quantity × list price to the cent: 总金额 adds these and
    // takes them off again, so the amount off is always what was charged less them.
    corelink::Currency beforeDiscount;

    // The line amount, each line rounded alone to the cent.
    corelink::Currency MoneySum() const;
};

enum PayType : int { ptCash = 1, ptCheque = 2, ptCreditCard = 3, ptStoredValue = 4 };

// One payment of the bill.
struct PaymentRow
{
    int ITEMNO = 0;
    int PayTypeID = ptCash;
    QString Card;
    corelink::Currency Amount;
    // Stored value: the card it is debited from when the bill is saved.
    int vipId = 0;
};

// The member of the bill.
struct TVIPCard
{
    int VIPID = 0;
    QString Code;
    QString Name;
    QString VPassword;
    double Points = 0;
    corelink::Currency StoreMoney;
    double UsedPoints = 0;
    int VIPType = 0;
    QDate ValidityTo;
    double Rate = 1.0;
};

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
    QDateTime dtBillTime;
    std::vector<SaleLine> lines;
    std::vector<PaymentRow> payments;
    TVIPCard CurrentMember;
    // Salesperson of the bill; none when 0 or less.
    int employeeId = 0;
    // The salesperson's code as shown; the bill carries employeeId only when it is set.
    QString employeeCode;
    // A saved bill loaded for reprint: its code, shift and cashier as shown
    // instead of the current ones; empty for a bill being rung up.
    QString loadedCode;
    QString loadedClassCode;
    QString loadedCashier;
    // The last save ended without knowing whether the server holds the bill (SaveResult::
    // Unconfirmed): the bill may be neither changed nor paid again until a save is settled.
    bool saveUnconfirmed = false;
    // The server transaction of that save (PostgreSQL), asked when the bill is settled.
    QString unconfirmedTransaction;
    // The bill's own identity, given when it is made and saved with it wherever it goes.
    QString billUid = posdata::newRecordUid();

    // Back to an empty bill in sale state.
    void reset();
    bool hasLines() const { return iLineCount > 0; }
};

// A line's amount: the exact product of its four-decimal quantity and price, each line
// rounded alone to the cent, halves away from zero.
corelink::Currency LineAmount(double qty, double price);

// An amount the cashier typed, to the cent (halves away from zero, from the digits as typed);
// none when the text is no number or beyond a trillion.
std::optional<corelink::Currency> TypedAmount(const QString &text);

// A quantity or price as the bill's columns and the line ticket keep it: four decimals.
double FourDecimals(double value);

// The four-decimal price at which `qty` comes to the line amount `amount`, the one nearest
// amount ÷ qty; none when no such price exists (a large quantity moves the amount by more than
// a cent for each step of the price), with the amounts next below and above that are possible.
struct LinePrice
{
    std::optional<double> price;
    corelink::Currency below;
    corelink::Currency above;
};
LinePrice priceForLineAmount(double qty, corelink::Currency amount);

// An amount as the window shows it: two decimals (rounded half away from
// zero), right-aligned in width characters like "%8.2f".
QString FormatMoney(corelink::Currency amount, int width = 0);

} // namespace posfront
