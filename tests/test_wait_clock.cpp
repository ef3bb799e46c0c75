#include <gtest/gtest.h>

#include <string>

#include "fake_clock.h"
#include "wait_clock.h"

namespace {

using namespace std::chrono_literals;

TEST(WaitClock, RealClockSleepsUntilTheDeadlineAndNotForAPastOne) {
    const auto start = vorn::SteadyNow();
    vorn::SleepUntil(start + 20ms, "a test's wait");
    EXPECT_GE(vorn::SteadyNow() - start, 20ms);
    const auto before = vorn::SteadyNow();
    vorn::SleepUntil(before - 1s, "a test's wait");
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
        vorn::SleepUntil(t0 + 200ms, "a test's wait");
        EXPECT_EQ(vorn::SteadyNow() - t0, 300ms);
        vorn::SleepUntil(t0 + 400ms, "a test's wait");
        EXPECT_EQ(vorn::SteadyNow() - t0, 400ms);
        EXPECT_EQ(clock.Sleeps(), (std::vector<std::chrono::nanoseconds>{200ms, 400ms}));
        EXPECT_EQ(hooked, (std::vector<int>{0, 1}));
    }
    // The real clock is back: it moves on its own.
    const auto a = vorn::SteadyNow();
    vorn::SleepUntil(a + 1ms, "a test's wait");
    EXPECT_GT(vorn::SteadyNow(), a);
}

// A loop that never ends fails its test instead of sleeping on the fake clock
// until memory runs out: the sleep beyond the limit throws, naming the loop.
TEST(WaitClock, FakeClockGivesUpAfterItsLimitNamingTheLoop) {
    vorn_test::FakeClock clock;
    EXPECT_EQ(clock.SleepLimit(), 100000u);
    vorn_test::ScopedWaitClock seam(clock);
    clock.SetSleepLimit(3);
    const auto t0 = vorn::SteadyNow();
    for (int second = 1; second <= 3; ++second) vorn::SleepUntil(t0 + second * 1s, "the polls under test");
    try {
        vorn::SleepUntil(t0 + 4s, "the polls under test");
        ADD_FAILURE() << "the fourth sleep returned";
    } catch (const vorn_test::EndlessWait& e) {
        EXPECT_STREQ(e.what(),
                     "The fake clock gave up after 3 sleeps in the polls under test: a waiting loop that never ends");
    }
    EXPECT_EQ(clock.Sleeps().size(), 3u);
    EXPECT_EQ(vorn::SteadyNow() - t0, 3s);
}

}  // namespace
