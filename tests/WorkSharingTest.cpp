// Sharing a loop between threads: every step once, whatever the number of threads, with the
// threads started for the loop really taking part, and loops from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "Base/WorkSharing.h"

namespace {

TEST(WorkSharing, EveryIndexIsDoneExactlyOnceWhateverTheNumberOfThreads) {
    for (unsigned threads : {0u, 1u, 2u, 4u, 9u}) {
        for (std::size_t count : {0u, 1u, 2u, 7u, 1000u}) {
            std::vector<std::atomic<int>> hits(count);
            Kvetra::ForEachIndex(count, threads, [&](std::size_t i) { ++hits[i]; });
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_EQ(hits[i], 1)
                    << "index " << i << " of " << count << ", " << threads << " threads";
            }
        }
    }
    EXPECT_GE(Kvetra::SharingThreads(), 1u);
    EXPECT_LE(Kvetra::SharingThreads(), 4u);
}

TEST(WorkSharing, TheThreadsStartedForALoopTakePart) {
    // Each step waits (up to a generous limit) until another thread has entered a step too: with
    // a second thread taking part, the two meet.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    Kvetra::ForEachIndex(2, 2, [&](std::size_t) {
        {
            const std::lock_guard lock(mutex);
            threads.insert(std::this_thread::get_id());
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                const std::lock_guard lock(mutex);
                if (threads.size() == 2) {
                    return;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(threads.size(), 2u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 1u) << "the caller takes part";
}

TEST(WorkSharing, LoopsFromSeveralThreadsRunSideBySide) {
    std::atomic<int> total{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t) {
        callers.emplace_back([&] {
            for (int loop = 0; loop < 50; ++loop) {
                Kvetra::ForEachIndex(100, 3, [&](std::size_t) { ++total; });
            }
        });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    EXPECT_EQ(total, 4 * 50 * 100);
}

}  // namespace
