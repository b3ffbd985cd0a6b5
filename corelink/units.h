#pragma once

#include "corelink/corelink_export.h"

// Start-up and shut-down of Corelink's units. Every module that links Corelink
// starts the units it uses when it starts and shuts them down at its end; a
// unit does its work on the first start-up and on the shut-down that matches
// it, so its state lives from the first module's start to the last one's end.
// The counters behave as the old package's did: start-up counts down, shut-down
// counts up.

namespace corelink {

namespace Corelink_itf { // the bag and the interface registry
CORELINK_EXPORT void Initialize();
CORELINK_EXPORT void Finalize();
CORELINK_EXPORT int useCount();
} // namespace Corelink_itf

namespace Public { // the shared globals
CORELINK_EXPORT void Initialize();
CORELINK_EXPORT void Finalize();
CORELINK_EXPORT int useCount();
} // namespace Public

namespace Upgmacro { // the edition switches
CORELINK_EXPORT void Initialize();
CORELINK_EXPORT void Finalize();
CORELINK_EXPORT int useCount();
} // namespace Upgmacro

namespace Md5unit {
CORELINK_EXPORT void initialization();
CORELINK_EXPORT void Finalization();
CORELINK_EXPORT int useCount();
} // namespace Md5unit

namespace Corelink { // the package's own unit
CORELINK_EXPORT void Initialize();
CORELINK_EXPORT void Finalize();
CORELINK_EXPORT int useCount();
} // namespace Corelink

namespace Bootunitimpl { // the form hook
CORELINK_EXPORT void Initialize();
CORELINK_EXPORT void Finalize();
CORELINK_EXPORT int useCount();
} // namespace Bootunitimpl

// All six start-ups in the order the package lists its units, and the
// shut-downs in reverse.
CORELINK_EXPORT void startUnits();
CORELINK_EXPORT void stopUnits();

// Starts the units for its lifetime: one per module (or test fixture).
class UnitScope
{
public:
    UnitScope() { startUnits(); }
    ~UnitScope() { stopUnits(); }
    UnitScope(const UnitScope &) = delete;
    UnitScope &operator=(const UnitScope &) = delete;
};

} // namespace corelink
