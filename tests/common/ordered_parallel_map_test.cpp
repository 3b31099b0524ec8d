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

}  // namespace
}  // namespace arkistomo
