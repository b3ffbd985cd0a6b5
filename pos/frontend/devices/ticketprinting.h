#pragma once

#include "pos/frontend/sale/openbill.h"
#include "pos/frontend/sale/ticketlines.h"

#include <QList>
#include <QPair>
#include <QString>

namespace report {
class TVantrelReportStyle;
}
namespace platform {
class MemDataSet;
}

// Receipt tickets: line tickets written to the printer port, and the layout
// ticket printed through the layout engine.

namespace posfront {

class RegisterDevices;

// The shop's ticket texts and who rang the bill up.
struct TicketContext
{
    QString title;
    QString welcome;
    QString operatorCode;
    QString machineCode;
    QString billCode; // the code the bill is shown under
};

TicketHeaderData TicketHeaderFor(const OpenBill &bill, const TicketContext &ctx);
TicketFooterData TicketFooterFor(const OpenBill &bill, const TicketContext &ctx);

// Raises "打印机错误!" on any failure.
void PrintTicketHeader(RegisterDevices &devices, const TicketHeaderData &header);
// False when a line could not be printed. The amount is the line's as the bill keeps it.
bool PrintTicketItem(RegisterDevices &devices, const QString &description, const QString &batch, double qty,
    double price, corelink::Currency amount);
// In print mode 1 the port is closed and opened again afterwards.
bool PrintTicketFooter(RegisterDevices &devices, const TicketFooterData &footer);
// The whole ticket; false when the header or any item or the footer failed.
bool PrintTicketLines(RegisterDevices &devices, const OpenBill &bill, const TicketContext &ctx);
bool WriteDiscountounterItem(RegisterDevices &devices, const QString &name, double qty, double price, const QString &label);

// The layout ticket's variables, in the order they are set; the four
// conditional ones are empty when their condition does not hold.
QList<QPair<QString, QString>> LayoutTicketVars(const OpenBill &bill, const QString &billCode, const QString &discountText);
// The sale lines as the layout's detail band reads them (D.SEQU ... D.MoneySum).
void FillTicketLines(platform::MemDataSet &table, const OpenBill &bill);
// Prints the layout ticket; a failure shows "打印机错误！". The printer port
// is closed around the print when reopenPort is set (print mode 1).
void PrintTicketReport(report::TVantrelReportStyle &engine, RegisterDevices *devices, const OpenBill &bill,
    const QString &billCode, const QString &discountText, bool reopenPort);

} // namespace posfront
