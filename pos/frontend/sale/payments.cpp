// The sale controller's payments and the end of a bill.
#include "pos/frontend/sale/salecontroller.h"

#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/posfunctions.h"
#include "pos/data/posglobals.h"
#include "pos/data/storedvalue.h"
#include "pos/frontend/sale/messagekinds.h"

#include "corelink/edition.h"
#include "platform/ui/messagebox.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace posfront {

namespace {

using corelink::Currency;

constexpr int MaxCardLength = 20;
const Currency kChangeLimit = Currency::fromRaw(10000 * Currency::Scale);

QString amountText(Currency c)
{
    return QString::number(c.toDouble(), 'f', 2).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
}

// Equal to the cent.
bool sameToTheCent(Currency a, Currency b)
{
    const qint64 d = (a - b).raw;
    return d > -100 && d < 100;
}

// Paid in full (to the ten-thousandth).
bool covered(const OpenBill &bill)
{
    return bill.dPaid - bill.dAmountDue > Currency::fromRaw(-1);
}

// The number typed names no digit below the cent: no coin pays 5.999.
bool WholeCents(const QString &text)
{
    const QString typed = text.trimmed();
    static const QRegularExpression plain(QStringLiteral("^[+-]?\\d*(?:\\.(\\d*))?$"));
    if (const QRegularExpressionMatch m = plain.match(typed); m.hasMatch()) {
        QString decimals = m.captured(1);
        while (decimals.endsWith(u'0'))
            decimals.chop(1);
        return decimals.size() <= 2;
    }
    bool ok = false;
    const double cents = typed.toDouble(&ok) * 100;
    return ok && std::isfinite(cents) && std::abs(cents - std::round(cents)) <= 1e-6 + std::abs(cents) * 1e-15;
}

void TellShortfall(const OpenBill &bill)
{
    posdata::PosMessageBox(QStringLiteral("所付金额不够！还差 ") + FormatMoney(bill.dAmountDue - bill.dPaid) + QStringLiteral(" 元。"),
        Information);
}

} // namespace

QString MaskedCardNumber(const QString &number)
{
    if (number.size() <= 4)
        return number;
    return QString(number.size() - 4, QLatin1Char('*')) + number.right(4);
}

bool SaleController::TakePayment(QString &text)
{
    bill.asCardNo.clear();
    if (bill.dAmountDue == Currency()) {
        posdata::PosMessageBox(QStringLiteral("收款金额不能为0!"), Error);
        text.clear();
        return false;
    }
    if (refuseWithoutBillCode())
        return false;
    const int type = bill.iPayType;
    int vipId = 0;
    if (type == ptStoredValue) {
        if (corelink::IsNetWork() && !posdata::bOnline) {
            posdata::PosMessageBox(posdata::kStoredValueOffline, Error);
            return false;
        }
        bill.asCardNo = PayByStoredValueCard(text);
        if (bill.asCardNo.isEmpty())
            return false;
        vipId = bill.CurrentMember.VIPID;
    } else if (type == ptCash && !text.trimmed().isEmpty()) {
        const std::optional<Currency> typed = TypedAmount(text);
        if (!typed) {
            posdata::PosMessageBox(QStringLiteral("请输入正确的数"), Warning);
            return false;
        }
        // Money is taken, never paid out, by the cash key: a return pays out by its own sign.
        if (*typed < Currency()) {
            posdata::PosMessageBox(QStringLiteral("收款金额不能为负数！"), Warning);
            text.clear();
            return false;
        }
        // Nothing taken is no payment: no row, no drawer opened.
        if (*typed == Currency()) {
            posdata::PosMessageBox(QStringLiteral("收款金额不能为0!"), Error);
            text.clear();
            return false;
        }
        if (!WholeCents(text)) {
            posdata::PosMessageBox(QStringLiteral("请输入正确的数"), Warning);
            return false;
        }
        bill.dPayAmount = *typed;
    } else {
        bill.dPayAmount = bill.dAmountDue - bill.dPaid;
        text = amountText(bill.dPayAmount);
    }
    bill.dPaid += bill.dPayAmount;
    bill.dChange = bill.dPaid - bill.dAmountDue;
    if (useCustomerDisplay)
        m_host.display(3, FormatMoney(bill.dPaid));
    if ((bill.iSaleState == ssSale && bill.dChange >= kChangeLimit)
        || (bill.iSaleState == ssReturn && bill.dChange <= -kChangeLimit)) {
        posdata::PosMessageBox(QStringLiteral("收款金额过大，请重新输入。"), Warning);
        bill.dPaid -= bill.dPayAmount;
        bill.dChange = {};
        return false;
    }
    if (type == ptCash) {
        if (bill.iSaleState == ssReturn)
            bill.dPayAmount = -bill.dPayAmount;
        else if (bill.dChange > Currency::fromRaw(10))
            bill.dPayAmount -= bill.dChange;
        bill.asCardNo.clear();
    } else if (type == ptCreditCard || type == ptCheque) {
        const bool card = type == ptCreditCard;
        QString number = card ? posdata::PosInputBox(QStringLiteral("信用卡"), QStringLiteral("请输入信用卡号"), QString())
                              : posdata::PosInputBox(QStringLiteral("支票"), QStringLiteral("请输入支票号"), QString());
        number = number.trimmed();
        if (number.isEmpty()) {
            bill.dPaid -= bill.dPayAmount;
            bill.dChange = bill.dPaid - bill.dAmountDue;
            return false;
        }
        if (number.size() > MaxCardLength) {
            number.truncate(MaxCardLength);
            posdata::PosMessageBox((card ? QStringLiteral("信用卡号超过20位,已自动截短为:") : QStringLiteral("支票号超过20位,已自动截短为:"))
                    + number,
                Information);
        }
        // Card numbers are kept masked; cheque numbers as typed.
        bill.asCardNo = card ? MaskedCardNumber(number) : number;
        if (bill.dPaid > bill.dAmountDue) {
            bill.dPayAmount = bill.dAmountDue - (bill.dPaid - bill.dPayAmount);
            bill.dPaid = bill.dAmountDue;
            bill.dChange = {};
        }
    }
    openDrawer();
    bill.asChangeText = FormatMoney(bill.dChange, 8);
    if (useCustomerDisplay)
        m_host.display(4, bill.asChangeText.trimmed());
    if (!AddPaymentRow(type, bill.asCardNo, bill.dPayAmount, vipId))
        return false;
    m_host.showBill();
    if (covered(bill))
        FinishBill(); // whatever the change, so a large one is shown and the bill ends
    else
        TellShortfall(bill);
    return true;
}

bool SaleController::paidInFull() const
{
    return bill.iSaleState != ssReturn && bill.hasLines() && !bill.payments.empty() && covered(bill);
}

bool SaleController::SavePayments()
{
    Currency lineSum;
    for (const SaleLine &l : bill.lines)
        lineSum += l.MoneySum();
    Currency paySum;
    bool allCash = true;
    // A row that takes nothing is no payment; any positive amount is, a cent included.
    bool noPayment = false;
    for (const PaymentRow &p : bill.payments) {
        paySum += p.Amount;
        allCash = allCash && p.PayTypeID <= ptCash;
        noPayment = noPayment || p.Amount <= Currency();
    }
    if (bill.iSaleState == ssReturn)
        paySum = -paySum;
    if (sameToTheCent(paySum, lineSum) && sameToTheCent(lineSum, bill.dAmountDue) && !noPayment)
        return true;
    if (!sameToTheCent(lineSum, bill.dAmountDue))
        bill.dAmountDue = lineSum;
    if (sameToTheCent(paySum, lineSum) && !noPayment)
        return true;
    if (allCash) {
        bill.payments.clear();
        PaymentRow p;
        p.ITEMNO = 1;
        p.PayTypeID = ptCash;
        p.Amount = bill.iSaleState == ssReturn ? -lineSum : lineSum;
        bill.payments.push_back(p);
        bill.iPayItemNo = 1;
        return true;
    }
    posdata::PosMessageBox(QStringLiteral("收款保存错误，已收款被置0，请重新录入收款记录！"), Warning);
    bill.payments.clear();
    m_host.clearPayments();
    bill.dPayAmount = {};
    bill.dPaid = {};
    bill.dChange = -bill.dAmountDue;
    m_host.showBill();
    return false;
}

BillIdentity SaleController::identity() const
{
    BillIdentity who;
    const posdata::BillCashier cashier = posdata::billNumberHost().cashier();
    who.billCode = posdata::asBillCode;
    who.computerNoId = posdata::ComputerNoInfo.ComputerNoID;
    who.storeId = posdata::ComputerNoInfo.StoreID;
    who.filialeId = posdata::ComputerNoInfo.FilialeID;
    who.operatorId = cashier.operatorId;
    who.classId = cashier.classId;
    who.serial = posdata::iBillSerial;
    return who;
}

SaveResult SaleController::SaveBill(bool toLocal)
{
    // A bill is never written without its code.
    if (refuseWithoutBillCode())
        return SaveResult::NotSaved;
    if (store.renumber)
        return posfront::SaveBill(bill, identity(), store, toLocal, &bill.unconfirmedTransaction, &savedBillWhere);
    BillStore s = store;
    s.renumber = [&s](const BillIdentity &taken, int refused) {
        return s.local ? drawFreeBillCode(taken, s.server, *s.local, refused) : std::nullopt;
    };
    return posfront::SaveBill(bill, identity(), s, toLocal, &bill.unconfirmedTransaction, &savedBillWhere);
}

bool SaleController::storeDrawerTotal()
{
    try {
        m_host.saveSumMoney(dSumMoney);
        drawerTotalUnsaved = false;
        return true;
    } catch (const std::exception &e) {
        drawerTotalUnsaved = true;
        posdata::PosMessageBox(QStringLiteral("钱箱金额 %1 未能保存（%2），下次收款、出入款或退出时再保存。")
                                   .arg(FormatMoney(dSumMoney), QString::fromUtf8(e.what())),
            Warning);
        return false;
    }
}

void SaleController::FinishBill()
{
    if (!SavePayments())
        return;
    // Nothing is counted or printed for a bill that is not saved.
    const SaveResult saved = SaveBill(false);
    bill.saveUnconfirmed = saved == SaveResult::Unconfirmed;
    if (!bill.saveUnconfirmed)
        bill.unconfirmedTransaction.clear();
    if (saved == SaveResult::CardNotBooked) {
        // No card was charged: its payment comes off the bill. Cash tendered beyond the
        // rest may still cover it; otherwise the bill stays open for another payment.
        takeBackStoredValue();
        if (covered(bill))
            FinishBill();
        else
            TellShortfall(bill);
        return;
    }
    if (saved == SaveResult::NotSaved
        && std::any_of(bill.payments.begin(), bill.payments.end(), [](const PaymentRow &p) { return p.PayTypeID == ptStoredValue; })) {
        // Known not saved, so no card was charged: its payment comes off the bill, and the next
        // tender is what the customer pays.
        takeBackStoredValue();
        if (!covered(bill))
            TellShortfall(bill);
        return;
    }
    if (saved != SaveResult::Saved)
        return;
    savedBillCode = posdata::asBillCode; // as SaveBill left it
    if (onBillSaved)
        onBillSaved();
    Currency cash;
    for (const PaymentRow &p : bill.payments)
        if (p.PayTypeID == ptCash)
            cash += p.Amount;
    // The drawer figure counts what the day report counts: a test bill moves no money.
    if (bill.iSaleState != ssTest) {
        dSumMoney += bill.iSaleState == ssReturn ? -cash : cash;
        // The bill is saved whatever the write does: the sale goes on to its ticket.
        storeDrawerTotal();
    }
    bool printed = true;
    if (iPrintMode == 1) {
        bill.iPrintedLines = 0;
        printed = m_host.printTicketFooter();
    } else if (!bPausePrint) {
        printed = m_host.printTicketLines();
        openDrawer();
    }
    m_host.cashWindow(2);
    bill.payments.clear();
    m_host.clearPayments();
    StartNextBill();
    if (!printed)
        platform::MessageBox(QStringLiteral("单据打印失败！"), QStringLiteral("商场POS系统"), platform::MB_OK);
}

} // namespace posfront
