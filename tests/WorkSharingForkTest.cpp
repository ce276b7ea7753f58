// Sharing a loop in a child process made by fork, which gets none of its parent's threads: the
// loop's threads are its own, started for the loop, so it shares loops like any process.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "Base/WorkSharing.h"

namespace {

TEST(WorkSharing, AChildMadeByForkSharesLoopsBetweenThreadsOfItsOwn) {
    std::atomic<int> parentSteps{0};
    Kvetra::ForEachIndex(64, 3, [&](std::size_t) { ++parentSteps; });
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool good = true;
        for (int loop = 0; loop < 100 && good; ++loop) {
            std::vector<std::atomic<int>> hits(50);
            Kvetra::ForEachIndex(50, 3, [&](std::size_t i) { ++hits[i]; });
            good = std::all_of(hits.begin(), hits.end(), [](const auto& h) { return h == 1; });
        }
        ::_exit(good ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(parentSteps, 64);
}

}  // namespace
