// The sale controller's functions of hung bills, reprint, cash in and out,
// discounts, salesperson, print mode and day report.
#include "pos/frontend/sale/saleextras.h"

#include "pos/frontend/sale/cashinout.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/discountentry.h"
#include "pos/frontend/sale/hungbills.h"
#include "pos/frontend/sale/registersettings.h"
#include "pos/frontend/sale/salecontroller.h"

#include "platform/settings/registry.h"
#include "platform/ui/messagebox.h"

namespace posfront {

namespace {

// Every mode other than 1 gets the whole-ticket name, the same split SwitchPrintMode uses to pick
// the other mode.
QString modeName(int mode)
{
    return mode == 1 ? QStringLiteral("逐条打印") : QStringLiteral("整张打印");
}

} // namespace

// iPrintMode is not touched here, so AddSaleLine goes on printing as before, and asking again
// before a restart offers the same change. True means the cashier agreed to the change, whatever
// the answer about leaving the program.
bool SwitchPrintMode(SaleController &c)
{
    // 1 gives 0 and any other value gives 1, so the stored mode is 0 or 1 even from an odd start
    // value.
    const int other = c.iPrintMode == 1 ? 0 : 1;
    if (platform::MessageBox(QStringLiteral("当前打印方式为") + modeName(c.iPrintMode) + QStringLiteral("\n您想更改为") + modeName(other)
                + QStringLiteral("吗?"),
            QStringLiteral("商场POS"), platform::MB_YESNO | platform::MB_ICONQUESTION)
        != platform::IDYES)
        return false;
    platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
    reg.OpenKey(SystemSetKey(), true);
    reg.WriteString(QStringLiteral("打印方式"), QString::number(other));
    // The mode in use stays until the program starts again.
    if (platform::MessageBox(QStringLiteral("改变打印方式，须退出重新启动POS系统方能生效!是否退出本系统？"), QStringLiteral("退出"),
            platform::MB_YESNO | platform::MB_DEFBUTTON2)
        == platform::IDYES)
        c.host().closeWindow();
    return true;
}

void SaleController::runExtra(int id, QString &text)
{
    // Emptied through the reference before the choice, so the caller's input line is cleared for
    // unknown ids too; the functions below get the controller, not the typed text.
    text.clear();
    switch (id) {
    case fnHangBill:
        HangBill(*this);
        break;
    case fnUnhangBill:
        UnhangBill(*this);
        break;
    case fnQueryBill:
        QueryAndReprint(*this);
        break;
    case fnCashIn:
    case fnCashOut:
        // The flag is true for cash out and false for cash in.
        CashInOut(*this, id == fnCashOut);
        break;
    case fnPriceDiscount:
        DiscountEntry(*this, deUnitPrice);
        break;
    case fnDiscountAmount:
        DiscountEntry(*this, deAmountDue);
        break;
    case fnSingleBillDiscount:
        // The line amount belongs to this id; the amount due belongs to fnDiscountAmount above.
        DiscountEntry(*this, deLineAmount);
        break;
    case fnSalesperson:
        EnterSalesperson(*this);
        break;
    case fnTodaySales:
        ShowTodaySales(*this);
        break;
    case fnPrintMode:
        SwitchPrintMode(*this);
        break;
    default:
        // An id without a case here ends up at the host.
        m_host.runElsewhere(id);
        break;
    }
}

} // namespace posfront
