#pragma once

#include "corelink/currency.h"

// How the sale prices a line under a discount rate. A rate is the decimal the cashier typed
// or the book holds (90, 87.5, a member's 0.9), never the double just beside it; a price
// times a rate is an exact decimal product, rounded once to the four decimals the line
// keeps, halves away from zero. Nothing is ever rebuilt by dividing a rounded price.

namespace posfront {

// The price per sale unit at `percent` (100: none, 90: ten off) of the four-decimal `price`.
corelink::Currency DiscountedPrice(double price, double percent);

// A rate in percent as a factor (87.5 -> 0.875) and back, by moving the decimal point of the
// rate as written: 0.57 is 57 percent, not the 56.99999999999999 a binary product gives.
double PercentToFactor(double percent);
double FactorToPercent(double factor);

// qty × price ÷ divisor to the cent, rounded once (halves away from zero): the product of the
// four-decimal values is exact and the divisor is taken as the decimal it was written as. Only
// for what keeps no undiscounted price (a saved bill's lines hold the discounted one).
corelink::Currency AmountToCent(double qty, double price, double divisor);

} // namespace posfront
