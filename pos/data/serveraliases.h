#pragma once

#include "corelink/dbhelpers.h"

namespace posdata {

// Pointing a database at a server and database is Corelink's, shared with the
// server side's registration.
using corelink::setDatabaseTarget;

} // namespace posdata
