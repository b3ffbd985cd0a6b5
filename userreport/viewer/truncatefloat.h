#pragma once

// Sizes and margins are shown to the user with at most two decimals; the
// rounding goes through the value's decimal text, so what the user sees is
// what the third decimal of that text says.

namespace userreport {

// Two decimals, the third decimal of the shortest 15-digit text deciding
// (half away from zero): 1.2349 -> 1.23, 1.235 -> 1.24, -0.125 -> -0.13.
// Never fails; values the text writes with an exponent give 0 below 1E-4
// and themselves from 1E15 up.
double TruncateFloat(double x);

} // namespace userreport
