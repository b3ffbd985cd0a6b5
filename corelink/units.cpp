#include "corelink/units.h"

#include "corelink/unitwork.h"

namespace corelink {

namespace {

// Start-up works when the counter was 0, shut-down when it was -1.
struct UnitCounter
{
    int count = 0;
    bool start() { return count-- == 0; }
    bool stop() { return count++ == -1; }
};

UnitCounter itfCounter, publicCounter, upgmacroCounter, md5Counter, corelinkCounter, bootCounter;

} // namespace

namespace Corelink_itf {
void Initialize()
{
    if (itfCounter.start())
        detail::createInterfaceRegistry();
}
void Finalize()
{
    if (itfCounter.stop())
        detail::destroyInterfaceRegistry();
}
int useCount()
{
    return itfCounter.count;
}
} // namespace Corelink_itf

namespace Public {
void Initialize()
{
    if (publicCounter.start())
        detail::setPublicGlobals();
}
void Finalize()
{
    if (publicCounter.stop())
        detail::releasePublicGlobals();
}
int useCount()
{
    return publicCounter.count;
}
} // namespace Public

// The old unit made five texts here that nothing read; only the count is kept.
namespace Upgmacro {
void Initialize()
{
    upgmacroCounter.start();
}
void Finalize()
{
    upgmacroCounter.stop();
}
int useCount()
{
    return upgmacroCounter.count;
}
} // namespace Upgmacro

namespace Md5unit {
void initialization()
{
    md5Counter.start();
}
void Finalization()
{
    md5Counter.stop();
}
int useCount()
{
    return md5Counter.count;
}
} // namespace Md5unit

namespace Corelink {
void Initialize()
{
    corelinkCounter.start();
}
void Finalize()
{
    corelinkCounter.stop();
}
int useCount()
{
    return corelinkCounter.count;
}
} // namespace Corelink

namespace Bootunitimpl {
void Initialize()
{
    bootCounter.start();
}
void Finalize()
{
    bootCounter.stop();
}
int useCount()
{
    return bootCounter.count;
}
} // namespace Bootunitimpl

void startUnits()
{
    Md5unit::initialization();
    Corelink_itf::Initialize();
    Upgmacro::Initialize();
    Public::Initialize();
    Bootunitimpl::Initialize();
    Corelink::Initialize();
}

void stopUnits()
{
    Corelink::Finalize();
    Bootunitimpl::Finalize();
    Public::Finalize();
    Upgmacro::Finalize();
    Corelink_itf::Finalize();
    Md5unit::Finalization();
}

} // namespace corelink
