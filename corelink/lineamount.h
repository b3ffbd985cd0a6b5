#pragma once

// A line's money as the register reckons it: the exact product of its
// four-decimal quantity and price, rounded once, half away from zero, at the
// cent. Never through a double nor rounded twice: 69,642.44 at 15,905.9709 is
// 1,107,730,624.044996, so 1,107,730,624.04.

#include "corelink/corelink_export.h"
#include "corelink/currency.h"

#include <optional>

namespace corelink {

// None when the amount lies beyond what money holds.
CORELINK_EXPORT std::optional<Currency> lineAmount(Currency quantity, Currency price);

} // namespace corelink
