// The monotonic clock of the waiting loops (the read command's sampling
// schedule, the operation monitor's polls) and of every elapsed time text, so
// that a step of the system clock neither stalls nor hurries a schedule nor
// goes into a duration. Time-of-day texts stay on the system clock. The test
// suite replaces the clock so that no test sleeps for real, and the durations
// then follow the replacement exactly.
#pragma once

#include <chrono>
#include <functional>

namespace vorn {

using SteadyTime = std::chrono::steady_clock::time_point;

struct WaitClock {
    std::function<SteadyTime()> now;  // the current time
    // Returns once now() >= deadline; loop names the waiting loop that sleeps.
    std::function<void(SteadyTime deadline, const char* loop)> sleepUntil;
};

// The current time of the monotonic clock (the waiting loops' and the
// elapsed times').
SteadyTime SteadyNow();

// Sleeps until `deadline`; returns at once when it has passed. A signal does
// not shorten the wait: an interrupted sleep resumes for the rest of the time.
// `loop` names the waiting loop (a clock that stands in for the real one
// reports it when the loop never ends).
void SleepUntil(SteadyTime deadline, const char* loop);

// Replaces the clock (an empty member restores the real one for that member);
// returns the clock it replaces.
WaitClock SetWaitClock(WaitClock clock);

}  // namespace vorn
