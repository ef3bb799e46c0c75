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
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include "wait_clock.h"

namespace vorn_test {

class FakeClock {
public:
    vorn::SteadyTime Now() const { return now_; }
    void Advance(std::chrono::nanoseconds duration) { now_ += duration; }
    // Called at the start of every sleep with its number (0, 1, ...) and deadline.
    void OnSleep(std::function<void(int sleepIndex, vorn::SteadyTime deadline)> hook) { hook_ = std::move(hook); }
    // The deadlines of every sleep, relative to the clock's start, in order.
    const std::vector<std::chrono::nanoseconds>& Sleeps() const { return sleeps_; }
    vorn::SteadyTime Start() const { return start_; }

    void SleepUntil(vorn::SteadyTime deadline) {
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
};

// Installs a fake clock for its lifetime and restores the previous one after.
class ScopedWaitClock {
public:
    explicit ScopedWaitClock(FakeClock& clock)
        : previous_(vorn::SetWaitClock({[&clock]() { return clock.Now(); },
                                        [&clock](vorn::SteadyTime deadline) { clock.SleepUntil(deadline); }})) {}
    ~ScopedWaitClock() { vorn::SetWaitClock(previous_); }
    ScopedWaitClock(const ScopedWaitClock&) = delete;
    ScopedWaitClock& operator=(const ScopedWaitClock&) = delete;

private:
    vorn::WaitClock previous_;
};

}  // namespace vorn_test
