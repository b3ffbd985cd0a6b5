#pragma once

#include <QString>

namespace posfront {

class SaleController;

// Amount discounts on the line under the cursor, behind a supervisor.
enum DiscountEntryMode : int {
    deUnitPrice = 0, // new unit price of the line
    deAmountDue = 1, // new amount due of the bill, taken off the line
    deLineAmount = 3, // new amount of the line
};

// True when the discount was applied. A price, rate or whole quantity of 0
// is refused, and no discount makes a unit price negative.
bool DiscountEntry(SaleController &c, int mode);
// Asks the salesperson's code; an unknown one clears the salesperson.
void EnterSalesperson(SaleController &c);
// The discount column: 0.9 shows as "   90.00%".
QString DiscountText(double discountount);

} // namespace posfront
