#pragma once

#include <QString>

// The windows the sale controller opens for hung bills, reprints, the day
// report and the commodity search; tests answer them without a window.

namespace posfront {

class ExtrasHost
{
public:
    virtual ~ExtrasHost();
    // The bill search list (0 all bills, 1 saved, 2 hung): the code taken, empty when none.
    virtual QString chooseBill(int kind) { (void)kind; return QString(); }
    // The layout ticket of the bill on screen; reopenPort in print mode 1.
    virtual void printTicketReport(bool reopenPort) { (void)reopenPort; }
    // The day report window of the cashier logged in.
    virtual void showDayReport() {}
    // The commodity search window: the code picked, empty when cancelled.
    virtual QString pickCommodity() { return QString(); }
    // The factory ticket layout over the shop's own.
    virtual void restoreTicketLayout() {}
};

class SaleController;

// Asks for the other print mode and stores it for the next start; true when changed.
bool SwitchPrintMode(SaleController &c);

} // namespace posfront
