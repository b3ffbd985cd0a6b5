/*
 * Puts a typed discount on the highlighted line and sets the bill's salesperson. DiscountEntry
 * takes the typed value as a unit price, a line amount or the amount due of the bill, reduces each
 * to a new unit price, and then updates line, amount due and change together before the display
 * and printer follow. Its refusals come before the first write to the bill, so a false result
 * leaves the bill unchanged.
 */
#include "pos/frontend/sale/discountentry.h"

#include "pos/frontend/sale/salecontroller.h"
#include "pos/frontend/sale/supervisor.h"
#include "pos/frontend/sale/ticketlines.h"

#include "pos/data/posfunctions.h"
#include "pos/data/sqlhelpers.h"
#include "pos/frontend/sale/messagekinds.h"

#include <cmath>
#include <optional>

namespace posfront {

namespace {

using corelink::Currency;

constexpr double Tiny = 0.000001;
constexpr int NoSalesperson = -8888;
const QString kNoSuchPrice = QStringLiteral("本行数量下单价只保留四位小数，%1得不到 %2，只能是 %3 或 %4！");

QString label(int mode)
{
    switch (mode) {
    case deUnitPrice:
        return QStringLiteral("优惠单价");
    case deAmountDue:
        return QStringLiteral("优惠金额");
    default:
        return QStringLiteral("单品优惠");
    }
}

void printLines(SaleHost &host, const QStringList &lines)
{
    for (const QString &l : lines)
        host.printLine(l);
}

} // namespace

QString DiscountText(double discountount)
{
    // 0.85 gives 85.00%, padded to eight places before the percent sign.
    return QString::asprintf("%8.2f", discountount * 100) + QLatin1Char('%');
}

bool DiscountEntry(SaleController &c, int mode)
{
    OpenBill &b = c.bill;
    SaleHost &host = c.host();
    if (!b.hasLines())
        return false;
    if (!AskSupervisor(QStringLiteral("直接输入优惠金额"), QStringLiteral("     请柜长授权"))) {
        bSupervisorOK = false;
        return false;
    }
    // The flag is cleared whether or not the supervisor agreed, so the grant does not outlast this
    // entry.
    bSupervisorOK = false;
    // The highlighted line, by its key: the boxes below may let the grid move meanwhile.
    const int key = host.currentLineKey();
    if (!c.lineByKey(key))
        return false;
    const QString name = label(mode);
    const QString typed = posdata::PosInputBox(name, QStringLiteral("请输入") + name, QString()).trimmed();
    if (typed.isEmpty())
        return false;
    const std::optional<Currency> amount = TypedAmount(typed);
    if (!amount) {
        posdata::PosMessageBox(QStringLiteral("您输入的数据不规范！"), Error);
        return false;
    }
    const double value = amount->toDouble();
    if (b.iSaleState == ssSale && value < 0) {
        posdata::PosMessageBox(QStringLiteral("销售时") + name + QStringLiteral("不能小于零！"), Error);
        return false;
    }
    if (std::abs(value) < Tiny) {
        posdata::PosMessageBox(name + QStringLiteral("不能为零！"), Error);
        return false;
    }
    // Looked up again by key, since the line may have gone or moved while the boxes were open.
    SaleLine *current = c.lineByKey(key);
    if (!current)
        return false;
    SaleLine &l = *current;
    const double p = l.UNITPRICE;
    const double r = l.DiscountOUNT;
    // Either one at zero would lead to a division by zero in the new discount rate.
    if (std::abs(p) < Tiny || std::abs(r) < Tiny) {
        posdata::PosMessageBox(QStringLiteral("该货品单价或折扣为零，不能优惠！"), Error);
        return false;
    }
    double price = value;
    // The line amount the value asks for, and what the rest of the bill adds to it.
    std::optional<Currency> lineAmount;
    Currency others;
    if (mode == deLineAmount) {
        if (std::abs(l.UNITQTY) < Tiny) {
            posdata::PosMessageBox(QStringLiteral("该货品数量为零，不能优惠！"), Error);
            return false;
        }
        lineAmount = Currency::fromDouble(value);
    } else if (mode == deAmountDue) {
        // The difference goes on the line's amount, so the lines add up to the value typed.
        if (std::trunc(l.QUANTITY) == 0 || std::abs(l.UNITQTY) < Tiny) {
            posdata::PosMessageBox(QStringLiteral("该货品数量不足一个，不能优惠金额！"), Error);
            return false;
        }
        // With 100 due and this line at 30, the others make 70; typing 95 asks 25 of this line, a
        // price of 5 at quantity 5.
        others = b.dAmountDue - l.MoneySum();
        lineAmount = Currency::fromDouble(value) - others;
    }
    if (lineAmount)
        price = lineAmount->toDouble() / l.UNITQTY;
    // Outside a sale negative values get this far: -10 on a quantity of -2 is a price of 5, which
    // passes.
    if (price < 0) {
        posdata::PosMessageBox(QStringLiteral("优惠后单价不能小于零！"), Error);
        return false;
    }
    if (lineAmount) {
        // The bill is saved with four-decimal prices: the amount due is what the saved lines give.
        const LinePrice stored = priceForLineAmount(l.UNITQTY, *lineAmount);
        // At quantity 1000 one step of 0.0001 in the price moves the line by 0.1, so 10.05 falls
        // between 10.00 and 10.10; the message then offers the amounts on either side.
        if (!stored.price) {
            posdata::PosMessageBox(kNoSuchPrice.arg(name, FormatMoney(Currency::fromDouble(value)), FormatMoney(stored.below + others),
                                       FormatMoney(stored.above + others)),
                Error);
            return false;
        }
        price = *stored.price;
    }
    const Currency before = l.MoneySum();
    l.UNITPRICE = price;
    l.SPRICE = l.UNITRATE != 0 ? price / l.UNITRATE : price;
    // p / r is the price before discount: 8 at 0.8 is 10, so a new price of 7 stores 0.7.
    l.DiscountOUNT = price / (p / r);
    // Adding just this line's difference leaves the share of the other lines as it is. The change
    // is worked out from the new amount due and so must follow it.
    b.dAmountDue += l.MoneySum() - before;
    b.dChange = b.dPaid - b.dAmountDue;
    host.showBill();
    if (mode == deAmountDue) {
        if (c.useCustomerDisplay)
            host.display(2, FormatMoney(b.dAmountDue));
        if (c.iPrintMode == 1) {
            posdata::PosMessageBox(QStringLiteral("输入了优惠金额，本单将重新打印！"), Information);
            try {
                host.printLine(QStringLiteral("输入了优惠金额，本单将重新打印\n\n"));
            } catch (const std::exception &) {
            }
            try {
                host.printTicketHeader();
            } catch (const std::exception &) {
                // The bill already carries the discount when this is raised. A failure of the note
                // above is ignored, a failure of the header is not.
                throw platform::Exception(QStringLiteral("打印机错误!"));
            }
            for (const SaleLine &each : b.lines)
                host.printTicketItem(each.NAME, each.BATCHCODE, each.UNITQTY, each.UNITPRICE);
        }
    } else if (c.iPrintMode == 1) {
        try {
            printLines(host, DiscountItemLines(l.NAME, l.UNITQTY, l.UNITPRICE, QStringLiteral("优惠价"), l.MoneySum()));
        } catch (const std::exception &) {
            // the discount stands whatever the printer says
        }
    }
    return true;
}

void EnterSalesperson(SaleController &c)
{
    const QString code = posdata::PosInputBox(QStringLiteral("营业员"), QStringLiteral("请输入营业员编号"), QString()).trimmed();
    // An empty answer keeps the present salesperson, while an unknown code clears it.
    if (code.isEmpty())
        return;
    const int id = posdata::GetEmployeeIDByEmpCode(code);
    if (id == NoSalesperson) {
        posdata::PosMessageBox(QStringLiteral("该营业员不存在或已离职！"), Error);
        c.bill.employeeCode.clear();
        c.bill.employeeId = NoSalesperson;
    } else {
        c.bill.employeeCode = code;
        c.bill.employeeId = id;
    }
    c.host().showBill();
}

} // namespace posfront
