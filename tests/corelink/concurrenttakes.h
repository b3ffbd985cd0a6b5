#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace corelinktest {

// What many takers got at once: every value, and how many of them failed with an exception.
template <typename T>
struct ConcurrentTakes
{
    std::vector<T> values;
    int failures = 0;
};

// Calls take `each` times on each of `threads` threads running together.
template <typename T>
ConcurrentTakes<T> takeConcurrently(int threads, int each, const std::function<T()> &take)
{
    std::vector<std::vector<T>> got(static_cast<size_t>(threads));
    std::atomic<int> failures { 0 };
    std::vector<std::thread> running;
    for (int i = 0; i < threads; ++i) {
        running.emplace_back([&, i] {
            try {
                for (int n = 0; n < each; ++n)
                    got[size_t(i)].push_back(take());
            } catch (...) {
                ++failures;
            }
        });
    }
    for (auto &t : running)
        t.join();
    ConcurrentTakes<T> result;
    result.failures = failures.load();
    for (const auto &list : got)
        result.values.insert(result.values.end(), list.begin(), list.end());
    return result;
}

} // namespace corelinktest
