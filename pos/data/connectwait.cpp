/*
 * Turns one tick of the wait into a verdict, using the shared countdown and server address that
 * the next tick reads again.
 */
#include "pos/data/connectwait.h"

#include "platform/settings/registry.h"
#include "pos/data/posglobals.h"

namespace posdata {

WaitTick ConnectWaitTick(const std::function<void()> &closeSocket)
{
    try {
        // Tested before the address: from 1, a tick without a reply returns Waiting and leaves 0,
        // and the next gives up.
        if (iWaitTicks <= 0) {
            asServerMainDir.clear();
            bOnline = false;
            return WaitTick::GaveUp;
        }
        if (!asServerMainDir.isEmpty()) {
            platform::Registry reg(platform::HKEY_LOCAL_MACHINE);
            reg.OpenKey(QStringLiteral("\\Software\\Vantrel\\TavorPos\\SystemSet"), true);
            reg.WriteString(QStringLiteral("VTServer"), asServerName);
            reg.WriteString(QStringLiteral("ServerPort"), QString::number(iServerPort));
            // Set only after both writes, so an exception from them leaves the flag as it was.
            bOnline = true;
            return WaitTick::Connected;
        }
        --iWaitTicks;
        return WaitTick::Waiting;
    } catch (const std::exception &) {
        if (closeSocket)
            closeSocket();
        return WaitTick::Failed;
    }
}

} // namespace posdata
