#pragma once

#include <functional>

// Work that may block on the network (a connection that takes its time to
// fail) runs on a thread of its own while the calling thread keeps its windows
// painted and its timers running; keys and clicks wait until the work is done,
// so nothing the user does can run in the middle of it.

namespace platform {

// Runs `work` on another thread and returns when it has ended. Whatever `work`
// throws is its own business: it must catch it. Without an application object
// the work simply runs on the calling thread.
void runAside(const std::function<void()> &work);

} // namespace platform
