/*
 * Deletes rows of ExclusiveLock, either all or those of one address, which is bound as a
 * parameter, not put into the SQL.
 */
#include "server/locksweep.h"

#include "platform/db/database.h"

namespace server {

void clearAllLocks(platform::Database &db)
{
    db.execSQL(QStringLiteral("delete from ExclusiveLock"));
}

int clearComputerLocks(platform::Database &db, const QString &address)
{
    return db.execSQL(QStringLiteral("delete from ExclusiveLock where ComputerNoIP=:ComputerNoIP"),
        { { QStringLiteral("ComputerNoIP"), address } });
}

} // namespace server
