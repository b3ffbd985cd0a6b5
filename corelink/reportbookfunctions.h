#pragma once

// The functions report expressions call, one block of the account book's
// PostgreSQL schema ("-- Report functions: begin" to "-- Report functions:
// end") that replaces what it makes. A book made before gets the block as the
// schema holds it now; the new functions are callable by whoever may call the
// reports' functions there already (the reports' login), and by nobody else.

#include "corelink/corelink_export.h"

#include <QString>
#include <QStringList>

namespace platform {
class Database;
}

namespace corelink {

// The block as the schema holds it; raises platform::Exception when it has none.
CORELINK_EXPORT QString reportFunctionsBlock();
// The names of the functions it makes, in lower case.
CORELINK_EXPORT QStringList reportFunctionNames();

// Runs the block on a PostgreSQL book whose report functions are not the
// schema's (one transaction, rights as above); nothing on SQLite. Returns
// whether it ran; raises platform::Exception when the book refuses.
CORELINK_EXPORT bool bringReportFunctionsUpToDate(platform::Database &db);

} // namespace corelink
