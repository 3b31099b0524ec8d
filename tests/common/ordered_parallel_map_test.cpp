#include "common/ordered_parallel_map.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>

namespace arkistomo {
namespace {

TEST(OrderedParallelMap, GivesResultsInIndexOrderWithBoundedLookahead) {
    std::atomic<int> started{0};
    std::atomic<int> taken{0};
    std::atomic<int> most_ahead{0};
    OrderedParallelMap<int> map(
        200,
        [&](std::size_t i) {
            const int ahead = ++started - taken.load();
            int seen = most_ahead.load();
            while (ahead > seen && !most_ahead.compare_exchange_weak(seen, ahead)) {}
            // Later indices finish first now and then.
            if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(300));
            return static_cast<int>(i) * 3;
        },
        4, 8);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(map.next(), i * 3);
        ++taken;
    }
    EXPECT_LE(most_ahead.load(), 9);
}

TEST(OrderedParallelMap, RethrowsAFailureAtItsOwnIndexAndStopsCleanly) {
    OrderedParallelMap<int> map(
        50, [](std::size_t i) -> int {
            if (i == 5) throw std::runtime_error("viallinen");
            return static_cast<int>(i);
        },
        3, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(map.next(), i);
    EXPECT_THROW(map.next(), std::runtime_error);
    map.stop();  // the remaining work is dropped, the threads end
}

// A call that blocks must not hold the caller once the cancel flag is set,
// and nothing new may start after it.
TEST(OrderedParallelMap, CancelStopsTheLookAheadAndTheWait) {
    std::atomic<bool> cancel{false};
    std::atomic<bool> release{false};
    std::atomic<int> started{0};
    std::atomic<int> started_after_cancel{0};
    // Ends the blocking call in any case, so that a failure fails, not hangs.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        release = true;
    });
    {
        OrderedParallelMap<int> map(
            1000,
            [&](std::size_t i) {
                ++started;
                if (cancel) ++started_after_cancel;
                // The first call blocks until released, whatever the flag says.
                while (i == 0 && !release)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                return static_cast<int>(i);
            },
            4, 64, &cancel);
        while (started < 4) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        cancel = true;
        const auto asked = std::chrono::steady_clock::now();
        EXPECT_FALSE(map.next().has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_LE(started_after_cancel.load(), 3) << "only calls already handed out may start";
        release = true;
    }
    watchdog.join();
    EXPECT_LT(started.load(), 100);
}

}  // namespace
}  // namespace arkistomo
