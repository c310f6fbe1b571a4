#include "engine/async/signals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qv {
namespace {

// Waits up to ten seconds for `done`.
template <class Done>
bool Eventually(const Done& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// One post wakes as many of the sleeping threads as it has signals, and no more; signals that no thread waited for
// are kept, one for each take.
TEST(Signals, APostWakesAsManySleepersAsItHasSignals) {
    Signals signals;
    std::atomic<int> woken = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
        threads.emplace_back([&] {
            signals.Take();
            ++woken;
        });
    }
    // Asleep by then, most likely; a thread that comes to its take later finds its signal waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    signals.Post(3);
    ASSERT_TRUE(Eventually([&] { return woken.load() == 3; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(woken.load(), 3);
    EXPECT_FALSE(signals.TryTake());
    signals.Post(1);
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(woken.load(), 4);

    signals.Post(2);
    EXPECT_TRUE(signals.TryTake());
    signals.Take();
    EXPECT_FALSE(signals.TryTake());
}

}  // namespace
}  // namespace qv
