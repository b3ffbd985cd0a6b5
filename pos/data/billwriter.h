#pragma once

#include "platform/db/database.h"

#include <QString>

namespace posdata {

// Whether the server's bill with this code was written by that transaction (an id from
// platform::currentTransaction, which the bill's header is stamped with). A committed id alone
// may be another bill's after a server crash. Raises the database's error when the server
// cannot be read.
bool billWrittenBy(platform::Database &server, const QString &billCode, const QString &transaction);

} // namespace posdata
