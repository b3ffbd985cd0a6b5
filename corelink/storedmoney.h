#pragma once

// A price or amount as the book holds it, to four decimals, rounded once from
// the decimal it reads as. PostgreSQL keeps numeric(19,4) (1.00185 stored is
// 1.0019); SQLite keeps a binary REAL whose nearest value may lie just below
// the half (1.00185 is 1.0018499...), so a REAL is read as its 15-digit
// decimal text, the text SQLite prints and PostgreSQL casts a double by.

#include "corelink/corelink_export.h"
#include "corelink/currency.h"

#include <QVariant>

#include <optional>

namespace corelink {

// A double to 15 significant digits, then to ten-thousandths halves away from
// zero. None for NaN, an infinity or what money cannot hold.
CORELINK_EXPORT std::optional<Currency> storedMoney(double value);

// A value read from either engine: a decimal text (PostgreSQL's numeric) read
// exactly, a number as above. None for NULL and for what is no number.
CORELINK_EXPORT std::optional<Currency> storedMoney(const QVariant &value);

} // namespace corelink
