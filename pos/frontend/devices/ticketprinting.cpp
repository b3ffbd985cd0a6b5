/*
 * Puts a bill on paper in one of two ways. The line path builds header, item and footer texts from
 * the bill and its context and writes them to the printer port line by line. The layout path
 * copies the sale lines into an in-memory table, sets named variables on the report engine and
 * lets the engine print. Line functions report failure as false, apart from the header, which
 * throws; the layout path shows its own message and returns nothing.
 */
#include "pos/frontend/devices/ticketprinting.h"

#include "pos/frontend/devices/registerdevices.h"

#include "components/report/reportstyle.h"
#include "platform/db/datasource.h"
#include "platform/db/memdataset.h"
#include "platform/ui/messagebox.h"

#include <QDebug>

namespace posfront {

namespace {

// PrintLine raises on failure, so the first bad line ends the loop and the rest are not tried.
void printAll(RegisterDevices &devices, const QStringList &lines)
{
    for (const QString &l : lines)
        devices.PrintLine(l);
}

// Turns a raised failure into false. Lines sent before the failing one have already gone out, so
// false does not mean that nothing was printed.
bool printQuietly(RegisterDevices &devices, const QStringList &lines)
{
    try {
        printAll(devices, lines);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool hasChange(double change)
{
    // The band around zero absorbs rounding left by floating-point sums: 0.00005 counts as no
    // change, while 0.01 and -0.01 both count.
    return change > 0.0001 || change < -0.0001;
}

} // namespace

TicketHeaderData TicketHeaderFor(const OpenBill &bill, const TicketContext &ctx)
{
    // The values are matched by position, so their order must follow the members of
    // TicketHeaderData. The code printed is the context's, not one taken from the bill.
    return { ctx.title, bill.dtBillTime, ctx.operatorCode, ctx.machineCode, ctx.billCode };
}

TicketFooterData TicketFooterFor(const OpenBill &bill, const TicketContext &ctx)
{
    TicketFooterData f;
    f.totalQty = bill.dTotalQty;
    f.amountDue = bill.dAmountDue.toDouble();
    f.paid = bill.dPaid.toDouble();
    f.change = bill.dChange.toDouble();
    f.discountRate = bill.dBillDiscountRate;
    f.welcome = ctx.welcome;
    return f;
}

void PrintTicketHeader(RegisterDevices &devices, const TicketHeaderData &header)
{
    try {
        printAll(devices, TicketHeaderLines(header));
    } catch (const std::exception &) {
        // The cause is replaced by one fixed text, so callers see the same message whichever
        // header line failed.
        throw platform::Exception(QStringLiteral("打印机错误!"));
    }
}

bool PrintTicketItem(RegisterDevices &devices, const QString &description, const QString &batch, double qty,
    double price, corelink::Currency amount)
{
    // The caller's amount is printed as given and not worked out again from quantity and price,
    // which keeps the ticket in step with the bill.
    return printQuietly(devices, TicketItemLines(description, batch, qty, price, amount));
}

bool PrintTicketFooter(RegisterDevices &devices, const TicketFooterData &footer)
{
    const bool ok = printQuietly(devices, TicketFooterLines(footer));
    // The result is already kept in ok, so the port is cycled after a failed footer as well, and
    // the cycling does not alter what is returned.
    if (devices.settings().printMode == 1) {
        devices.ClosePrinterPort();
        devices.OpenPrinterPort();
    }
    return ok;
}

bool PrintTicketLines(RegisterDevices &devices, const OpenBill &bill, const TicketContext &ctx)
{
    devices.OpenPrinterPort();
    bool ok = true;
    // A header failure throws past the items and the footer, but the port is still closed below
    // because the exception ends here.
    try {
        PrintTicketHeader(devices, TicketHeaderFor(bill, ctx));
        // The print call stands left of && on purpose: with ok first, one failed item would stop
        // the later ones from being printed. If item 1 fails and item 2 succeeds, both are
        // attempted and ok stays false.
        for (const SaleLine &l : bill.lines)
            ok = PrintTicketItem(devices, TicketDescription(l.NAME, l.Spec, l.Factory), l.BATCHCODE, l.UNITQTY,
                     l.UNITPRICE, l.MoneySum())
                && ok;
        ok = PrintTicketFooter(devices, TicketFooterFor(bill, ctx)) && ok;
    } catch (const std::exception &) {
        ok = false;
    }
    devices.ClosePrinterPort();
    return ok;
}

bool WriteDiscountounterItem(RegisterDevices &devices, const QString &name, double qty, double price, const QString &label)
{
    // No amount is passed in here, so it is derived from quantity and price by LineAmount, unlike
    // in PrintTicketItem.
    return printQuietly(devices, DiscountItemLines(name, qty, price, label, LineAmount(qty, price)));
}

QList<QPair<QString, QString>> LayoutTicketVars(const OpenBill &bill, const QString &billCode, const QString &discountText)
{
    const double change = bill.dChange.toDouble();
    const double due = bill.dAmountDue.toDouble();
    const TVIPCard &m = bill.CurrentMember;
    bool isNumber = false;
    // Text that is not a number leaves isNumber false, and the discount variable then stays empty.
    // Trimming serves the parse only; the text shown is the caller's, unchanged.
    const double discount = discountText.trimmed().toDouble(&isNumber);
    // The till, cashier and bill numbers are cut from fixed positions counted from 0: with
    // "ABCDEFGHIJKLMNOPQRST" they are "IJK", "NOP" and "QRST". A shorter code gives shorter or
    // empty pieces, not an error. The amount received is rebuilt as due plus change, so 87.5 due
    // with 12.5 change gives 100. A bill rate of 90 produces a discount text, while 100 leaves it
    // empty.
    QList<QPair<QString, QString>> v {
        { QStringLiteral("VarDateTime"), bill.dtBillTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) },
        { QStringLiteral("VarComputerNoNo"), billCode.mid(8, 3) },
        { QStringLiteral("VarBillNo"), billCode.mid(16, 4) },
        { QStringLiteral("VarOperator"), billCode.mid(13, 3) },
        { QStringLiteral("VarTotal_sp"), TicketQuantity(bill.dTotalQty) },
        { QStringLiteral("VarD_cash"), TicketNumber(due) },
        { QStringLiteral("VarVIPCode"), QStringLiteral("会员卡：") + m.Code },
        { QStringLiteral("VarVIPName"), QStringLiteral("会员名：") + m.Name },
        { QStringLiteral("VarVIPCurrAmount"), QStringLiteral("会员积分：") + TicketNumber(m.Points - m.UsedPoints) },
        { QStringLiteral("VIPStoreMoney"), QStringLiteral("会员余额：") + TicketNumber(m.StoreMoney.toDouble()) },
        { QStringLiteral("VarEmpCode"), bill.employeeCode },
        { QStringLiteral("VarTotal_count"),
            bill.dBillDiscountRate < 100 ? QStringLiteral("折扣率：") + TicketNumber(bill.dBillDiscountRate) + QLatin1Char('%') : QString() },
        { QStringLiteral("VarDiscounValue"), isNumber && discount > 0.00001 ? QStringLiteral("折额：") + discountText : QString() },
        { QStringLiteral("VarRealmoney_count"), TicketNumber(due + change) },
        { QStringLiteral("VarBack"), hasChange(change) ? QStringLiteral("找赎:") : QString() },
        { QStringLiteral("VarBack_cash"), hasChange(change) ? TicketNumber(change) : QString() },
    };
    return v;
}

void FillTicketLines(platform::MemDataSet &table, const OpenBill &bill)
{
    // A name wraps in the layout's name cell: one longer than the column holds would make its
    // line taller than the page, and the figures below would fall off the ticket.
    constexpr int NameLength = 80;
    // The columns are defined only on first use. A table that is already active keeps its own,
    // which must match this order because the records below are appended by position.
    if (!table.Active()) {
        table.addField(QStringLiteral("SEQU"), platform::ftInteger);
        table.addField(QStringLiteral("CODE"), platform::ftString, 20);
        table.addField(QStringLiteral("NAME"), platform::ftString, NameLength);
        table.addField(QStringLiteral("UNITNAME"), platform::ftString, 20);
        table.addField(QStringLiteral("UNITQTY"), platform::ftFloat);
        table.addField(QStringLiteral("UNITPRICE"), platform::ftFloat);
        table.addField(QStringLiteral("MoneySum"), platform::ftFloat);
        table.CreateDataSet();
    }
    // Rows of an earlier bill are dropped, so the table can be reused without mixing tickets.
    table.EmptyDataSet();
    // With a name over 80 units, a high surrogate at index 79 has its other half at index 80, so
    // the cut moves back to 79. Names of 80 units or fewer pass whole.
    for (const SaleLine &l : bill.lines) {
        // Never half of a character outside the basic plane.
        const qsizetype cut = l.NAME.size() > NameLength && l.NAME.at(NameLength - 1).isHighSurrogate() ? NameLength - 1 : NameLength;
        table.AppendRecord({ l.SEQU, l.CODE, l.NAME.left(cut), l.UNITNAME, l.UNITQTY, l.UNITPRICE, l.MoneySum().toDouble() });
    }
    // Appending leaves the cursor at the last row, so it is moved back for whoever reads the table
    // next.
    table.First();
}

namespace {

// What each variable holds, so a cell too narrow for it draws it as such: codes, numbers of the
// till, the bill and the cashier, and names are texts (cut with a mark, never "###"); amounts,
// quantities and the time are figures.
report::CellTextKind ticketVarKind(const QString &name)
{
    // A name missing from this list counts as a figure, so a new text variable has to be added
    // here. Labelled amounts such as VIPStoreMoney are figures too, despite their leading words.
    static const QStringList texts { QStringLiteral("VarComputerNoNo"), QStringLiteral("VarBillNo"), QStringLiteral("VarOperator"),
        QStringLiteral("VarVIPCode"), QStringLiteral("VarVIPName"), QStringLiteral("VarEmpCode"), QStringLiteral("VarBack") };
    return texts.contains(name) ? report::CellTextKind::Text : report::CellTextKind::Figure;
}

} // namespace

void PrintTicketReport(report::TVantrelReportStyle &engine, RegisterDevices *devices, const OpenBill &bill,
    const QString &billCode, const QString &discountText, bool reopenPort)
{
    // A null devices pointer is allowed and makes reopenPort ineffective.
    if (reopenPort && devices)
        devices->ClosePrinterPort();
    platform::MemDataSet lines;
    platform::DataSource source(&lines);
    // The engine outlives this call but the table and its source do not, so the earlier source is
    // remembered and put back before they are destroyed.
    platform::DataSource *previous = engine.GetDataSource();
    try {
        FillTicketLines(lines, bill);
        engine.SetDataSource(&source);
        for (const auto &[name, value] : LayoutTicketVars(bill, billCode, discountText))
            engine.SetVarValue(name, value, ticketVarKind(name));
        // Errors from filling, setting variables or printing end in the handler below, so the
        // source is restored and the port reopened after a failure as well.
        engine.Print();
    } catch (const std::exception &e) {
        qWarning().noquote() << "layout ticket:" << e.what();
        platform::MessageBox(QStringLiteral("打印机错误！"), QStringLiteral("商场POS系统"), platform::MB_OK | platform::MB_ICONWARNING);
    }
    engine.SetDataSource(previous);
    // The next ticket shows these only when its own conditions hold.
    for (const char *name : { "VarDiscounValue", "VarTotal_count", "VarBack", "VarBack_cash" })
        engine.SetVarValue(QString::fromLatin1(name), QString(), ticketVarKind(QString::fromLatin1(name)));
    if (reopenPort && devices)
        devices->OpenPrinterPort();
}

} // namespace posfront
