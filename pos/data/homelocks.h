#pragma once

#include <QString>

// The lock files in a register's home, each taken as a platform::FileLock, and what each
// keeps apart. The system drops a lock with its holder, so a crash holds nothing back.

namespace posdata {

// "TavorPos.lock": held by the register program from its start to its end. Two programs on
// one home would share the local database and the bill serials and sell under the same codes.
QString programLockFile(const QString &home);

// "TavorPos.upload.lock": held by one upload of off-line bills while it runs, so the upload
// key pressed again while the window breathes between bills never starts a second upload over
// the same local bills. A second program never gets that far: the program lock refuses it.
QString uploadLockFile(const QString &home);

} // namespace posdata
