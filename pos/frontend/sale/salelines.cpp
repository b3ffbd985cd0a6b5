// The sale controller's lines: adding, totals, deleting, payment rows.
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/billcode.h"
#include "pos/data/posfunctions.h"
#include "pos/frontend/sale/messagekinds.h"

#include <algorithm>

namespace posfront {

namespace {

constexpr int MaxCodeLength = 20;
constexpr int MaxSaleLines = 100;

} // namespace

int SaleController::EnterCommodity(const QString &text)
{
    QString code = text.trimmed();
    if (code.isEmpty()) {
        posdata::PosMessageBox(QStringLiteral("没有输入货品编码!"), Information);
        return -1;
    }
    code.truncate(MaxCodeLength);
    if (refuseWithoutBillCode()) {
        // nothing is sold without a bill code
    } else if (bill.iLineCount >= MaxSaleLines) {
        // Line numbers must not repeat: the bill is full.
        posdata::PosMessageBox(QStringLiteral("本单已有%1行货品，请先结账！").arg(MaxSaleLines), Error);
    } else {
        TCommodityInfo info;
        LookupContext ctx = lookup;
        ctx.vipId = bill.CurrentMember.VIPID;
        ctx.vipType = bill.CurrentMember.VIPType;
        if (FetchCommodity(code, info, bill.iSaleState == ssReturn, bill, ctx)) {
            // A quantity too small to cost anything of goods that have a price is no quantity
            // (a line of 0.00 would leave nothing to pay), refused as a quantity of 0 is.
            const double price = DiscountedPrice(info.Price, bill.dBillDiscountRate).toDouble();
            if (price != 0 && LineAmount(FourDecimals(bill.dQuantity), price) == corelink::Currency())
                posdata::PosMessageBox(QStringLiteral("请在输入框内正确的数量，然后按数量键!"), Information);
            else
                AddSaleLine(info);
        }
    }
    bill.dQuantity = 1.0;
    m_host.showBill();
    return 1;
}

int SaleController::AddSaleLine(const TCommodityInfo &info)
{
    if (bill.iSaleState == ssReturn)
        bill.dQuantity = -bill.dQuantity;
    ++bill.iLineCount;
    if (bill.iLineCount == 1)
        bill.dtBillTime = posdata::billNumberHost().now();
    SaleLine l;
    l.SEQU = bill.iLineCount;
    l.COMMODITYID = info.CommodityID;
    l.UNITID = info.UnitID;
    l.CODE = info.Code;
    l.UNITNAME = info.UnitName;
    l.NAME = info.Name;
    l.Spec = info.Spec;
    l.APPROVALNO = info.ApprovalNo;
    l.TRADEMARK = info.TradeMark;
    l.PHYSICTYPE = info.PhysicType;
    l.UNITQTY = FourDecimals(bill.dQuantity);
    l.UNITRATE = info.UnitRate;
    l.QUANTITY = l.UNITQTY * info.UnitRate;
    // As the bill is saved, so the amount due is what the saved lines give.
    l.UNITPRICE = DiscountedPrice(info.Price, bill.dBillDiscountRate).toDouble();
    l.SPRICE = info.UnitRate != 0 ? l.UNITPRICE / info.UnitRate : l.UNITPRICE;
    l.DiscountOUNT = PercentToFactor(bill.dBillDiscountRate);
    // A line given away whole adds nothing to the amount before discounts either.
    if (bill.dBillDiscountRate != 0)
        l.beforeDiscount = LineAmount(l.UNITQTY, info.Price);
    l.BATCHCODE = info.BatchCode;
    l.Factory = info.Factory;
    l.StorePlace = info.StorePlace;
    bill.lines.push_back(l);
    saleLinesEmpty = false;

    if (iPrintMode == 1) {
        try {
            if (++bill.iPrintedLines == 1)
                m_host.printTicketHeader();
            m_host.printTicketItem(info.Name + QLatin1Char(' ') + info.Spec + QLatin1Char(' ') + info.Factory, l.BATCHCODE,
                l.UNITQTY, l.UNITPRICE);
        } catch (const std::exception &) {
            // the line stays in the bill whatever the printer says
        }
    }
    bill.dTotalAmount += l.beforeDiscount;
    bill.dAmountDue += l.MoneySum();
    bill.dTotalQty += l.UNITQTY;
    RefreshTotals();
    return 1;
}

void SaleController::RefreshTotals()
{
    if (useCustomerDisplay)
        m_host.display(2, FormatMoney(bill.dAmountDue));
    if (bill.iDiscountMode == dmItem)
        bill.dBillDiscountRate = 100;
    m_host.showBill();
}

SaleLine *SaleController::lineByKey(int key)
{
    if (key <= 0)
        return nullptr;
    auto it = std::find_if(bill.lines.begin(), bill.lines.end(), [key](const SaleLine &l) { return l.SEQU == key; });
    return it == bill.lines.end() ? nullptr : &*it;
}

void SaleController::DeleteSaleLine()
{
    const SaleLine *current = currentSaleLine();
    if (!current)
        return;
    const auto row = bill.lines.begin() + (current - bill.lines.data());
    const SaleLine l = *current;
    if (l.COMMODITYID == 0) {
        bill.lines.erase(row);
        return;
    }
    bill.dTotalQty -= l.UNITQTY;
    const corelink::Currency amount = l.MoneySum();
    bill.dTotalAmount -= l.beforeDiscount;
    bill.dAmountDue -= amount;
    bill.dChange = bill.dPaid - bill.dAmountDue;
    bill.lines.erase(row);
    const bool empty = bill.lines.empty();
    if (!empty && bill.dChange > corelink::Currency() && bill.iSaleState != ssReturn) {
        // Paid too much now: a negative row brings the payments back to the amount due.
        if (bill.iPayType < 1)
            bill.iPayType = ptCash;
        AddPaymentRow(bill.iPayType, bill.asCardNo, -bill.dChange,
            bill.iPayType == ptStoredValue ? bill.CurrentMember.VIPID : 0);
    }
    if (iPrintMode == 1) {
        try {
            m_host.printTicketItem(l.NAME, l.BATCHCODE, -l.UNITQTY, l.UNITPRICE);
        } catch (const std::exception &) {
        }
    }
    if (useCustomerDisplay)
        m_host.display(3, FormatMoney(bill.dAmountDue));
    if (empty) {
        // Money taken for a bill that is gone goes back to the customer.
        if (!bill.payments.empty())
            refund();
        NewBill();
        return;
    }
    m_host.showBill();
    if (bill.dPaid >= bill.dAmountDue && bill.dAmountDue != corelink::Currency() && bill.iSaleState == ssSale)
        FinishBill();
}

void SaleController::refund()
{
    bill.dAmountDue = {};
    bill.dChange = bill.dPaid;
    openDrawer();
    m_host.cashWindow(2);
    bill.payments.clear();
    m_host.clearPayments();
}

bool SaleController::AddPaymentRow(int payType, const QString &card, corelink::Currency amount, int vipId)
{
    PaymentRow p;
    p.ITEMNO = ++bill.iPayItemNo;
    p.PayTypeID = payType;
    p.Card = card.left(20);
    p.Amount = amount;
    p.vipId = vipId;
    bill.payments.push_back(p);
    return true;
}

} // namespace posfront
