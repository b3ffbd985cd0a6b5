#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class TParams;
}

namespace server {

// The entry of the outside account-book maintenance package, loaded by name:
// mode and the parameter list; the result is not used.
using UpgradeFunction = int (*)(int mode, platform::TParams *params);

// The 19 string parameters the package is handed, in their order (the last,
// "Result", an output nobody reads).
void fillMaintenanceParams(platform::TParams &params);

// Where the package is looked for: the program's folder, the library folder
// beside it, then the system's search path.
QStringList maintenancePackageCandidates();

// Loads "Ledgerkeep", calls its Upgrade with the mode and the parameters and
// unloads it. False with the reason when the package or its entry is missing.
bool RunAccountBookMaintenance(int mode, QString *error = nullptr, const QStringList &candidates = {});

} // namespace server
