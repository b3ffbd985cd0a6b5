#pragma once

namespace posfront {

class SaleController;

// Cash put into (out false) or taken out of the drawer, behind a supervisor.
// The movement is written to TurnoverCash (the server while on line, else
// locally); the drawer total changes only once the row is written.
void CashInOut(SaleController &c, bool out);

} // namespace posfront
