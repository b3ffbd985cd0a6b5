#pragma once

// The functions report expressions call, one block of the account book's
// PostgreSQL schema ("-- Report functions: begin" to "-- Report functions:
// end") that replaces what it makes. A book made before gets the block as the
// schema holds it now. The reports' login may call them, and besides their
// owner nobody else: not PUBLIC, not the registers' login an older set-up
// granted every function of the book to.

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

// On a PostgreSQL book (nothing on SQLite): runs the block in one transaction
// when one of its functions is missing or differs from the schema's text, and,
// when `reportsLogin` is given, leaves the functions callable by that login
// alone. Without it the rights stay as they are. Returns whether it changed
// the book; raises platform::Exception naming the function the book refused,
// with the server's own words.
CORELINK_EXPORT bool bringReportFunctionsUpToDate(platform::Database &db, const QString &reportsLogin = {});

} // namespace corelink
