#include "wait_clock.h"

#include <thread>
#include <utility>

namespace vorn {

namespace {

SteadyTime RealNow() { return std::chrono::steady_clock::now(); }

// std::this_thread::sleep_until restarts an interrupted nanosleep itself; the
// loop only guards against an early return.
void RealSleepUntil(SteadyTime deadline, const char* /*loop*/) {
    while (std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_until(deadline);
}

WaitClock& CurrentClock() {
    static WaitClock clock{RealNow, RealSleepUntil};
    return clock;
}

}  // namespace

SteadyTime SteadyNow() { return CurrentClock().now(); }

void SleepUntil(SteadyTime deadline, const char* loop) { CurrentClock().sleepUntil(deadline, loop); }

WaitClock SetWaitClock(WaitClock clock) {
    WaitClock previous = CurrentClock();
    CurrentClock().now = clock.now ? std::move(clock.now) : RealNow;
    CurrentClock().sleepUntil = clock.sleepUntil ? std::move(clock.sleepUntil) : RealSleepUntil;
    return previous;
}

}  // namespace vorn
