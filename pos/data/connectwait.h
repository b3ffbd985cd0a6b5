#pragma once

#include <functional>

// The wait for the server's information reply after the register opened its
// connection, one tick a second, apart from the window that shows it.

namespace posdata {

enum class WaitTick {
    Waiting, // no reply yet, a tick used
    Connected, // the reply arrived: server remembered, register on line
    GaveUp, // no ticks left: register off line
    Failed, // remembering the server failed: connection closed, on-line state unchanged
};

// One tick: reads and counts down iWaitTicks, reads asServerMainDir (filled
// by the reply), writes "VTServer"/"ServerPort" of the register's settings key
// and bOnline. closeSocket closes the sale window's connection on a failure.
WaitTick ConnectWaitTick(const std::function<void()> &closeSocket);

} // namespace posdata
