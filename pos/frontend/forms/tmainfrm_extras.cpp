// The sale window's devices and receipt tickets, and the windows of hung
// bills, reprint, day report and commodity search.
#include "pos/frontend/forms/tmainfrm.h"

#include "pos/frontend/devices/registerdevices.h"
#include "pos/frontend/forms/tcommodityinfofrm.h"
#include "pos/frontend/forms/tdayprintstyleform.h"
#include "pos/frontend/forms/tsearchbill_frm.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/hungbills.h"
#include "pos/frontend/sale/supervisor.h"

#include "pos/data/billcode.h"
#include "pos/data/computernoinfo.h"
#include "pos/data/dtmdstartup.h"
#include "pos/data/posfunctions.h"
#include "pos/data/poshost.h"
#include "pos/data/posglobals.h"

#include "components/report/reportstyle.h"
#include "platform/ui/keycodes.h"

#include <QCoreApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>

namespace posfront {

namespace {

// Ties the sale window to the printer, customer display and cash drawer, and opens its bill list,
// day report and commodity dialogs. openDevices builds the device object from the settings, and
// the ticket methods then read the controller's open bill and send it there. Bill numbers on
// tickets come from ticketContext. printTicketHeader remembers the number it used so that
// printTicketFooter can notice a change. The dialogs are handed the server database only while the
// register is online.
enum MenuCommand { mcTestState = 1, mcRestoreLayout = 2, mcImport = 3, mcTodaySales = 43 };

} // namespace

// Builds the style on the first call and returns the same object afterwards, so the field and
// variable lists are filled once and not appended again for each report.
report::TVantrelReportStyle &TMainfrm::reportStyle()
{
    if (!m_reportStyle) {
        m_reportStyle = std::make_unique<report::TVantrelReportStyle>();
        const char *fields[][2] = { { "D.SEQU", "序号" }, { "D.CODE", "货品编码" }, { "D.NAME", "品名" }, { "D.UNITNAME", "单位" },
            { "D.UNITQTY", "数量" }, { "D.UNITPRICE", "单价" }, { "D.MoneySum", "金额" } };
        // The keys are plain ASCII, but the captions are Chinese and must go through fromUtf8.
        // Latin-1 would split each character into several wrong ones.
        for (const auto &f : fields)
            m_reportStyle->ReportFields.append({ QString::fromLatin1(f[0]), QString::fromUtf8(f[1]), false });
        const char *vars[][2] = { { "VarDateTime", "时间" }, { "VarComputerNoNo", "机号" }, { "VarBillNo", "单号" },
            { "VarOperator", "收款员" }, { "VarTotal_sp", "总数量" }, { "VarD_cash", "应收款" }, { "VarTotal_count", "折扣率" },
            { "VarRealmoney_count", "实收" }, { "VarBack_cash", "找赎" }, { "VarDiscountount", "折扣可视" }, { "VarBack", "找赎可视" },
            { "VarVIPCode", "会员卡卡号" } };
        for (const auto &v : vars)
            m_reportStyle->ReportVarS.append({ QString::fromLatin1(v[0]), QString::fromUtf8(v[1]) });
        // A layout changed later is used from the next start.
        m_reportStyle->SetRptFileName(posdata::exeDir() + QStringLiteral("Ticket.Rpt"));
    }
    return *m_reportStyle;
}

void TMainfrm::openDevices()
{
    DeviceSettings d;
    d.printPort = m_settings.printPort;
    d.printMode = m_settings.printMode;
    d.custPort = m_settings.custPort;
    d.baudRate = m_settings.baudRate;
    d.haveDraw = m_settings.haveDraw;
    d.drawLineCard = m_settings.drawLineCard;
    m_devices = std::make_unique<RegisterDevices>(d);
    if (!m_settings.noCust)
        m_devices->OpenCustomerDisplay(d.custPort);
    // The printer port is opened here for print mode 1 only; in other modes it stays unopened at
    // this point.
    if (d.printMode == 1)
        m_devices->OpenPrinterPort();
    // Called for its side effect: the ticket layout is set up at start and not at the first
    // printed report.
    reportStyle();
}

void TMainfrm::closeDevices()
{
    // Nothing to close if openDevices never ran. The object itself is kept after its ports are
    // closed, so the null checks in the other methods still pass afterwards.
    if (!m_devices)
        return;
    m_devices->CloseCustomerDisplay();
    m_devices->ClosePrinterPort();
}

TicketContext TMainfrm::ticketContext() const
{
    const OpenBill &b = m_controller->bill;
    // A bill loaded back from storage keeps its own number: with loadedCode "A12" the ticket says
    // A12, and with an empty loadedCode it takes the current asBillCode.
    return { m_settings.ticketTitle, m_settings.ticketWelcome, CurrentOperator.OperatorCode, posdata::ComputerNoInfo.ComputerNoCode,
        b.loadedCode.isEmpty() ? posdata::asBillCode : b.loadedCode };
}

void TMainfrm::printLine(const QString &text)
{
    // Throws where printTicketItem silently skips, so callers must be ready for the exception when
    // no devices have been opened.
    if (!m_devices)
        throw platform::Exception(QStringLiteral("打印机错误! 请在硬件设置中重新设置."));
    m_devices->PrintLine(text);
}

void TMainfrm::printTicketHeader()
{
    if (!m_devices)
        throw platform::Exception(QStringLiteral("打印机错误!"));
    // Taken once, so the number printed in the header and the one remembered for the footer are
    // the same.
    const TicketContext ctx = ticketContext();
    PrintTicketHeader(*m_devices, TicketHeaderFor(m_controller->bill, ctx));
    m_ticketHeaderCode = ctx.billCode;
}

void TMainfrm::printTicketItem(const QString &description, const QString &batch, double qty, double price)
{
    // The line rung up (or taken off, with its quantity negated) comes to the amount the bill
    // keeps for it.
    if (m_devices)
        PrintTicketItem(*m_devices, description, batch, qty, price, LineAmount(qty, price));
}

// Returns true only if devices exist and the footer was printed. For example, with a header
// printed as 0007 and a bill that is 0009 by now, savedCode becomes 0009. If no header went out,
// the remembered code is empty and savedCode is not set here.
bool TMainfrm::printTicketFooter()
{
    const TicketContext ctx = ticketContext();
    TicketFooterData footer = TicketFooterFor(m_controller->bill, ctx);
    // The header went out with the first line; a bill renumbered at its save names its code here.
    if (!m_ticketHeaderCode.isEmpty() && m_ticketHeaderCode != ctx.billCode)
        footer.savedCode = ctx.billCode;
    // Cleared before printing and whatever its result, so the next bill is not compared with this
    // bill's header.
    m_ticketHeaderCode.clear();
    return m_devices && PrintTicketFooter(*m_devices, footer);
}

bool TMainfrm::printTicketLines()
{
    return m_devices && PrintTicketLines(*m_devices, m_controller->bill, ticketContext());
}

void TMainfrm::display(int lamp, const QString &value)
{
    if (!m_devices)
        return;
    m_devices->SetDisplayLamp(lamp);
    m_devices->ShowDisplayValue(value.trimmed());
}

void TMainfrm::openDrawer()
{
    if (m_devices)
        m_devices->OpenCashDrawer();
}

void TMainfrm::saveSumMoney(corelink::Currency total)
{
    SaveSumMoney(total);
}

QString TMainfrm::chooseBill(int kind)
{
    // An empty code also stands for "nothing chosen", so callers need no separate case for a
    // missing data module.
    if (!m_module)
        return QString();
    QList<BillListRow> rows;
    {
        platform::Database *server = posdata::bOnline ? &m_module->DbServer : nullptr;
        rows = BillSearchRows(server, m_module->DBLocal, kind);
    }
    TSearchBill_Frm form(rows, kind, this);
    posdata::posHost().execDialog(form);
    // The dialog's result is not looked at: SelectedCode is filled only when a row is taken, so
    // leaving in another way gives an empty string.
    return form.SelectedCode;
}

void TMainfrm::printTicketReport(bool reopenPort)
{
    // The device pointer may be null here and is passed on as it is. The discount is the text
    // shown in the window's edit box, not a figure taken from the bill.
    PrintTicketReport(reportStyle(), m_devices.get(), m_controller->bill, ticketContext().billCode, Edit_Discountount->text(), reopenPort);
}

void TMainfrm::showDayReport()
{
    // The date comes from the bill number clock and is read once, so the figures and the form's
    // heading agree even if midnight passes in between.
    const QDate today = posdata::billNumberHost().now().date();
    // Kept in a variable so that the form is told the same source the figures were asked from,
    // even if the online state changes meanwhile.
    const bool serverRead = m_module && posdata::bOnline;
    const DayReport report = ComputeDayReport(serverRead ? &m_module->DbServer : nullptr,
        m_module ? &m_module->DBLocal : nullptr, CurrentOperator.OperatorID, today);
    TDayPrintStyleForm form(report, today, CurrentOperator.OperatorName, this, serverRead);
    posdata::posHost().execDialog(form);
}

QString TMainfrm::pickCommodity()
{
    TCommodityInfoFrm form(m_module && posdata::bOnline ? &m_module->DbServer : nullptr, m_module ? &m_module->DBLocal : nullptr,
        posdata::ComputerNoInfo.StoreID, this);
    if (posdata::posHost().execDialog(form) != QDialog::Accepted)
        return QString();
    // The dialog can be accepted before a search has run; searching now gives currentCode the
    // results of what was entered.
    if (!form.searched())
        form.SearchCommodities();
    return form.currentCode();
}

void TMainfrm::commodityInfo()
{
    const QString code = pickCommodity();
    if (code.isEmpty())
        return;
    // As if the code had been typed and Enter pressed.
    input_sale->setText(code);
    // sendEvent delivers before it returns and does not take ownership, so the event can live on
    // the stack. postEvent would need one allocated on the heap.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(input_sale, &enter);
}

void TMainfrm::restoreTicketLayout()
{
    // Only answer 6 goes on; any other answer leaves the layout untouched.
    if (posdata::PosMessageBox(QStringLiteral("确认要恢复成系统默认的样式吗?"), 3) != 6)
        return;
    // The same file that reportStyle names, so the restored layout is the one the ticket report
    // uses.
    const QString target = posdata::exeDir() + QStringLiteral("Ticket.Rpt");
    const QString factory = posdata::exeDir() + QStringLiteral("SysTicket.Rpt");
    if (!QFile::exists(factory))
        return;
    // Copy beside the target first, so a failed copy leaves the shop's layout as it was.
    const QString part = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a part file left by an interrupted restore would make
    // every later copy fail.
    QFile::remove(part);
    if (QFile::copy(factory, part)) {
        // The copy takes over the factory file's permissions. If that file is read-only, the
        // layout could not be edited afterwards without this.
        QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
        // QFile::rename refuses an existing target, so the old layout has to go first. This is
        // reached only once the copy is complete.
        QFile::remove(target);
        QFile::rename(part, target);
    }
}

void TMainfrm::menuCommand(int command)
{
    switch (command) {
    case mcTodaySales: {
        QString text;
        // The call needs a text argument, but its content is not used afterwards.
        m_controller->menuClick(fnTodaySales, text);
        break;
    }
    case mcRestoreLayout:
        restoreTicketLayout();
        break;
    case mcImport:
        // The import replaces nothing and starts nothing unless a supervisor grants it first.
        if (SupervisorGrants(QStringLiteral("导入数据授权")))
            importBaseData();
        break;
    default:
        // Commands without a case of their own, mcTestState among them, are passed on.
        runElsewhere(command);
        break;
    }
}

} // namespace posfront
