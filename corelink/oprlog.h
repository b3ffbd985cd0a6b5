#pragma once

#include "corelink/corelink_export.h"

#include <QChar>
#include <QString>

// The operation log and the account-book locks of the current computer.

namespace corelink {

// Appends one row to OprateLog on the database gDefaultDatabaseName, with this
// computer's name, address, user and port and the logged-in user. Never throws:
// the caller's work goes on, but a failed write returns false and leaves a
// warning in the program's log.
CORELINK_EXPORT bool WriteLog(
    QChar typeCode, int operation, QChar resultCode, const QString &formName, const QString &billLevelCode);

// Takes (lock true) or releases (lock false) the lock named lockName (any
// letter case, one of the twelve ExclusiveLock kinds) for LocalComputerIP on
// the account book AccountID. The database comes from the host through
// "GETACCOUNTBOOKSDB"; the host's "ExclusiveLock_T" dataset, when it gives one,
// is closed afterwards so it never shows stale flags. True when taken or
// released (or when the computer had no row to release, or the name is no
// lock kind); false when refused (the text is shown with AppShowMessage when
// showMessage is true) or when anything failed (nothing is shown then).
CORELINK_EXPORT bool SetLock(const QString &lockName, bool lock, bool showMessage);

} // namespace corelink
