// Sharing a loop of independent steps between the calling thread and a few threads started for it.
//
// Reading a directory tree is bound by the system's per-file lookups, which the kernel serves on
// several cores at once. The threads live for one loop only: they claim steps from a shared
// counter, so uneven steps spread by themselves, and nothing outlives the call (a child process
// made by fork, which gets none of its parent's threads, loops like any other process).
#pragma once

#include <cstddef>
#include <type_traits>

namespace Kvetra {

// How many threads a loop uses by default: one per core, at most four.
unsigned SharingThreads();

// Calls step(i) for every i in [0, count) exactly once and returns when every call has returned.
// The calls run on the calling thread and on up to threads - 1 threads started for the loop (none
// for a loop of one step, fewer when the system refuses to start more). Steps must not throw (a
// step that does ends the program) and must not touch what other steps touch.
template <typename TStep>
void ForEachIndex(std::size_t count, unsigned threads, TStep&& step);

namespace Detail {
void RunShared(std::size_t count, unsigned threads, void (*step)(void*, std::size_t) noexcept,
               void* context);
}  // namespace Detail

template <typename TStep>
void ForEachIndex(std::size_t count, unsigned threads, TStep&& step) {
    struct TAdapter {
        static void Call(void* context, std::size_t index) noexcept {
            (*static_cast<std::remove_reference_t<TStep>*>(context))(index);
        }
    };
    Detail::RunShared(count, threads, &TAdapter::Call, &step);
}

}  // namespace Kvetra
