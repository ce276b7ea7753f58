#include "Base/WorkSharing.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "Platform/Termination.h"

namespace Kvetra {

unsigned SharingThreads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
}

namespace Detail {

void RunShared(std::size_t count, unsigned threads, void (*step)(void*, std::size_t) noexcept,
               void* context) {
    std::atomic<std::size_t> next{0};
    const auto work = [&next, count, step, context]() noexcept {
        for (std::size_t i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed)) {
            step(context, i);
        }
    };
    std::vector<std::thread> helpers;
    // More threads than steps would only wait: each helper should find at least one step.
    const std::size_t wanted =
        count > 1 && threads > 1 ? std::min<std::size_t>(threads - 1, count - 1) : 0;
    try {
        helpers.reserve(wanted);
        for (std::size_t i = 0; i < wanted; ++i) {
            helpers.emplace_back([&work] {
                // Ending signals (Ctrl+C) are the main thread's to take: it holds them off
                // while it writes a report and saves what must be saved when one arrives.
                Platform::KeepEndingSignalsFromThisThread();
                work();
            });
        }
    } catch (const std::system_error&) {
        // Out of threads (a container's process limit, say): those that started, and this
        // thread, do the steps.
    } catch (const std::bad_alloc&) {
    }
    work();
    for (std::thread& helper : helpers) {
        helper.join();
    }
}

}  // namespace Detail
}  // namespace Kvetra
