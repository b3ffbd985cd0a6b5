#pragma once

#include <functional>
#include <vector>

namespace benchsupport {

// The hooks atExit collected; the shared main runs them after the benchmarks.
std::vector<std::function<void()>> &exitHooks();

} // namespace benchsupport
