/*
 * Turns a sale that has just been saved into proof for the log. ReprintForDemo loads the bill back
 * into the sale window's own controller, and both tickets are printed from that copy.
 * DayReportForDemo then reads the cashier's figures and looks at the same controller to see where
 * the last bill was saved. A failure met here becomes a line in the returned list. Because the
 * reprint replaces the controller's bill, it belongs after the sale, with no basket open.
 */
#include "pos/frontend/app/demoreprint.h"

#include "pos/frontend/devices/registerdevices.h"
#include "pos/frontend/devices/ticketprinting.h"
#include "pos/frontend/forms/tmainfrm.h"
#include "pos/frontend/sale/cashier.h"
#include "pos/frontend/sale/dayreport.h"
#include "pos/frontend/sale/hungbills.h"

#include "pos/data/billcode.h"
#include "pos/data/posglobals.h"

#include "components/report/layoutbuilder.h"
#include "components/report/reportstyle.h"
#include "platform/db/database.h"

#include <QFile>

namespace posfront {

// Each ticket reports its own success, so a failed line ticket does not hold back the PDF.
QStringList ReprintForDemo(TMainfrm &window, const QString &billCode, const QString &textFile, const QString &pdfFile)
{
    // A bill that does not load ends the reprint here, before any file or the window's report
    // engine is touched.
    SaleController &c = window.controller();
    if (!LoadBill(c, billCode, true, false))
        return { QStringLiteral("reprint: bill %1 not found").arg(billCode) };
    QStringList log;
    // The printer port is a file here: it must exist, owner-only like the shop's other data.
    QFile text(textFile);
    if (text.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        text.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        text.close();
        DeviceSettings s;
        s.printPort = textFile;
        RegisterDevices printer(s);
        const bool printed = PrintTicketLines(printer, c.bill, window.ticketContext());
        log << (printed ? QStringLiteral("line ticket: %1").arg(textFile) : QStringLiteral("line ticket failed: %1").arg(textFile));
    }
    report::TVantrelReportStyle &engine = window.reportStyle();
    // A layout already loaded in the window is kept; the built-in receipt fills in when there is
    // none.
    if (engine.layout().lines.empty())
        engine.setLayout(report::makeReceiptLayout());
    engine.setPdfFileName(pdfFile);
    // The amount passed is total less due: 50 with 8 still due gives 42.
    PrintTicketReport(engine, nullptr, c.bill, window.ticketContext().billCode, FormatMoney(c.bill.dTotalAmount - c.bill.dAmountDue), false);
    // The engine belongs to the window and outlives this call, so the file name must not stay set.
    engine.setPdfFileName(QString());
    log << (QFile::exists(pdfFile) ? QStringLiteral("layout ticket: %1").arg(pdfFile) : QStringLiteral("layout ticket failed: %1").arg(pdfFile));
    // Clears the reprinted bill out of the controller.
    c.NewBill();
    return log;
}

QStringList DayReportForDemo(TMainfrm &window)
{
    // Off line the pointer is null, and the scope note below is chosen by that.
    platform::Database *server = posdata::bOnline ? platform::Database::find(posdata::dbServerAlias()) : nullptr;
    const DayReport r = ComputeDayReport(server, platform::Database::find(posdata::dbLocalAlias()), CurrentOperator.OperatorID,
        posdata::billNumberHost().now().date());
    QStringList log { QStringLiteral("day report of %1:").arg(CurrentOperator.OperatorName) };
    if (const QString note = DayReportScopeNote(server != nullptr); !note.isEmpty())
        log << QStringLiteral("  %1").arg(note);
    for (int f = 0; f < DayFigureCount; ++f)
        log << QStringLiteral("  %1 %2").arg(DayFigureCaption(f), DayFigureText(r.figures[f]));
    // The index one past the last figure is the caption of the sum to hand in.
    log << QStringLiteral("  %1 %2").arg(DayFigureCaption(DayFigureCount), DayFigureText(r.toHandIn()));
    for (const QString &e : r.errors)
        log << QStringLiteral("  error: %1").arg(e);
    // Off line, the server's book is not read: a sale saved there is missing, and the figures say so.
    const SaleController &c = window.controller();
    if (!posdata::bOnline && !c.savedBillCode.isEmpty() && c.savedBillWhere == SavedIn::Server)
        log << QStringLiteral("  error: off line: bill %1 and the rest of the server's book are not counted").arg(c.savedBillCode);
    return log;
}

} // namespace posfront
