#pragma once

// The work the unit start-ups and shut-downs do; inside the library only.
namespace corelink::detail {

void createInterfaceRegistry();
void destroyInterfaceRegistry();
void setPublicGlobals();
void releasePublicGlobals();

} // namespace corelink::detail
