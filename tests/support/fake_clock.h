// A fake clock for the waiting loops: time stands still until a test or the
// code under test moves it. SleepUntil jumps to the deadline at once (and runs
// the test's hook first, e.g. to press Ctrl-C during a wait); Advance stands
// for time spent working (an admin command, a slow sample).
//
//   vorn_test::FakeClock clock;
//   vorn_test::ScopedWaitClock seam(clock);
//   clock.OnSleep([&](int sleepIndex) { if (sleepIndex == 2) PressCtrlC(); });
//   ... run the loop ...
//   EXPECT_EQ(clock.Sleeps().size(), 5u);
//
// A loop that never ends (a fault that keeps the operation monitor polling)
// would sleep on this clock until the machine runs out of memory; the clock
// gives up after SleepLimit() sleeps instead and throws EndlessWait, whose
// message names the loop.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "scoped_seam.h"
#include "wait_clock.h"

namespace vorn_test {

// Thrown by a fake clock's sleep beyond its limit.
class EndlessWait : public std::runtime_error {
public:
    EndlessWait(const std::string& loop, std::size_t limit)
        : std::runtime_error("The fake clock gave up after " + std::to_string(limit) + " sleeps in " + loop +
                             ": a waiting loop that never ends") {}
};

class FakeClock {
public:
    // Far above any run of the suite: the longest, a two-hour self-test,
    // polls 7,200 times.
    static constexpr std::size_t DEFAULT_SLEEP_LIMIT = 100000;

    vorn::SteadyTime Now() const { return now_; }
    void Advance(std::chrono::nanoseconds duration) { now_ += duration; }
    // Called at the start of every sleep with its number (0, 1, ...) and deadline.
    void OnSleep(std::function<void(int sleepIndex, vorn::SteadyTime deadline)> hook) { hook_ = std::move(hook); }
    // The deadlines of every sleep, relative to the clock's start, in order.
    const std::vector<std::chrono::nanoseconds>& Sleeps() const { return sleeps_; }
    vorn::SteadyTime Start() const { return start_; }
    std::size_t SleepLimit() const { return sleepLimit_; }
    void SetSleepLimit(std::size_t limit) { sleepLimit_ = limit; }

    void SleepUntil(vorn::SteadyTime deadline, const char* loop = "a waiting loop") {
        if (sleeps_.size() >= sleepLimit_) throw EndlessWait(loop, sleepLimit_);
        const int index = static_cast<int>(sleeps_.size());
        sleeps_.push_back(deadline - start_);
        if (hook_) hook_(index, deadline);
        if (now_ < deadline) now_ = deadline;
    }

private:
    vorn::SteadyTime start_ = vorn::SteadyTime{} + std::chrono::hours(1);
    vorn::SteadyTime now_ = start_;
    std::function<void(int, vorn::SteadyTime)> hook_;
    std::vector<std::chrono::nanoseconds> sleeps_;
    std::size_t sleepLimit_ = DEFAULT_SLEEP_LIMIT;
};

// Installs a fake clock for its lifetime and restores the previous one after.
class ScopedWaitClock : public ScopedSeam<vorn::WaitClock, vorn::SetWaitClock> {
public:
    explicit ScopedWaitClock(FakeClock& clock)
        : ScopedSeam({[&clock]() { return clock.Now(); },
                      [&clock](vorn::SteadyTime deadline, const char* loop) { clock.SleepUntil(deadline, loop); }}) {}
};

}  // namespace vorn_test
