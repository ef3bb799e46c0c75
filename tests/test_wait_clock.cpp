#include <gtest/gtest.h>

#include "fake_clock.h"
#include "wait_clock.h"

namespace {

using namespace std::chrono_literals;

TEST(WaitClock, RealClockSleepsUntilTheDeadlineAndNotForAPastOne) {
    const auto start = vorn::SteadyNow();
    vorn::SleepUntil(start + 20ms);
    EXPECT_GE(vorn::SteadyNow() - start, 20ms);
    const auto before = vorn::SteadyNow();
    vorn::SleepUntil(before - 1s);
    EXPECT_LT(vorn::SteadyNow() - before, 1s);
}

TEST(WaitClock, FakeClockJumpsToDeadlinesRunsItsHookAndIsRestored) {
    {
        vorn_test::FakeClock clock;
        vorn_test::ScopedWaitClock seam(clock);
        std::vector<int> hooked;
        clock.OnSleep([&](int index, vorn::SteadyTime) { hooked.push_back(index); });
        const auto t0 = vorn::SteadyNow();
        clock.Advance(300ms);  // work past the first deadline: no wait
        vorn::SleepUntil(t0 + 200ms);
        EXPECT_EQ(vorn::SteadyNow() - t0, 300ms);
        vorn::SleepUntil(t0 + 400ms);
        EXPECT_EQ(vorn::SteadyNow() - t0, 400ms);
        EXPECT_EQ(clock.Sleeps(), (std::vector<std::chrono::nanoseconds>{200ms, 400ms}));
        EXPECT_EQ(hooked, (std::vector<int>{0, 1}));
    }
    // The real clock is back: it moves on its own.
    const auto a = vorn::SteadyNow();
    vorn::SleepUntil(a + 1ms);
    EXPECT_GT(vorn::SteadyNow(), a);
}

}  // namespace
