#pragma once

#include <QString>

namespace platform {
class Database;
}

namespace server {

// Releasing account-book locks in table ExclusiveLock of the index database.
// Kept apart so it can move onto the shared lock store once that offers a
// release of everything one computer holds.

// Every lock row: nobody holds a lock while the service was not running.
void clearAllLocks(platform::Database &db);
// The rows of one computer (its address), whatever it held.
int clearComputerLocks(platform::Database &db, const QString &address);

} // namespace server
