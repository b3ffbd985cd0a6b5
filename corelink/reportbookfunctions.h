#pragma once

// The functions report expressions call, one block of the account book's
// PostgreSQL schema ("-- Report functions: begin" to "-- Report functions:
// end"). The reports' login may call them, and besides their owner nobody
// else: not PUBLIC, not the registers' login (bookdefinitions.h).

#include "corelink/corelink_export.h"

#include <QString>
#include <QStringList>

namespace corelink {

// The block as the schema holds it; raises platform::Exception when it has none.
CORELINK_EXPORT QString reportFunctionsBlock();
// The names of the functions it makes, in lower case.
CORELINK_EXPORT QStringList reportFunctionNames();

} // namespace corelink
