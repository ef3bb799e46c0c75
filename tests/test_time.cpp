// Time texts, with the time zone pinned per test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string>

#include "fake_clock.h"
#include "scoped_time_zone.h"
#include "vorn.h"

using namespace vorn;

namespace {

// Central European time: standard time UTC+1, daylight saving time UTC+2.
constexpr const char* CET = "CET-1CEST,M3.5.0,M10.5.0/3";

// Each test owns a ScopedTimeZone built with "UTC0" as a member, so every test starts with local
// time equal to UTC, whatever the machine's zone.
class PinnedTimeZone : public ::testing::Test {
protected:
    // Switches the zone in the middle of a test through the static ScopedTimeZone::Use, leaving
    // the fixture's member as it is.
    static void Use(const char* zone) { vorn_test::ScopedTimeZone::Use(zone); }

private:
    vorn_test::ScopedTimeZone zone_{"UTC0"};
};

}  // namespace

TEST_F(PinnedTimeZone, TimestampForms) {
    // regex_match must match the whole text, so a timestamp with the " UTC" suffix fails the local
    // pattern and one without it fails the UTC pattern.
    const std::regex local(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3})");
    const std::regex utc(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} UTC)");
    EXPECT_TRUE(std::regex_match(GetTimestamp(false), local)) << GetTimestamp(false);
    EXPECT_TRUE(std::regex_match(GetTimestamp(true), utc)) << GetTimestamp(true);
    EXPECT_TRUE(std::regex_match(GetTimeDateString(), std::regex(R"(\d{8}_\d{6})")));
}

TEST_F(PinnedTimeZone, MillisecondsToDateInLocalTimeWithDaylightSaving) {
    // Under UTC0, epoch 0 reads as midnight on 1970-01-01, and the milliseconds are always three
    // digits: 999 gives .999 and 7 gives .007.
    EXPECT_EQ(MillisecondsToDate(0), "1970-01-01 00:00:00.000");
    EXPECT_EQ(MillisecondsToDate(999), "1970-01-01 00:00:00.999");
    EXPECT_EQ(MillisecondsToDate(1709647629042ull), "2024-03-05 14:07:09.042");
    EXPECT_EQ(MillisecondsToDate(7), "1970-01-01 00:00:00.007");
    Use(CET);
    // 1704067200000 is 2024-01-01 00:00 UTC; CET winter time adds one hour and no suffix.
    EXPECT_EQ(MillisecondsToDate(1704067200000ull), "2024-01-01 01:00:00.000");
    // 1719835200500 is 182.5 days after the value above: 2024-07-01 12:00:00.5 UTC. Summer time
    // adds two hours and appends " DST".
    EXPECT_EQ(MillisecondsToDate(1719835200500ull), "2024-07-01 14:00:00.500 DST");
    // Far beyond any calendar: no crash, some text.
    EXPECT_FALSE(MillisecondsToDate(std::numeric_limits<unsigned long long>::max()).empty());
}

TEST_F(PinnedTimeZone, TimestampToMillisecondsReadsLocalDstAndUtcTexts) {
    Use(CET);
    // The DST text, the UTC text two hours earlier, and the plain text read as CET standard time
    // in the next check all map back to the instants used above.
    EXPECT_EQ(TimestampToMilliseconds("2024-07-01 14:00:00.042 DST"), 1719835200042ull);
    EXPECT_EQ(TimestampToMilliseconds("2024-07-01 12:00:00.042 UTC"), 1719835200042ull);
    EXPECT_EQ(TimestampToMilliseconds("2024-01-01 01:00:00.007"), 1704067200007ull);
    EXPECT_THROW(TimestampToMilliseconds("2024-01-01 01:00:00.abc"), std::invalid_argument);
    unsigned long long elapsed = 0;
    // A local timestamp made just now should come back as well under five seconds in elapsed, and
    // the text is expected in Milliseconds.
    const std::string text = GetSystemDiffTimeString(GetTimestamp(false), 3, elapsed);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_NE(text.find("Milliseconds"), std::string::npos);
}

TEST(TimeStrings, ElapsedTimeTexts) {
    const struct {
        double ms;
        unsigned int precision;
        const char* text;
    } cases[] = {
        {12.3456, 2, "12.35 Milliseconds"},
        {999.9999, 3, "1000.000 Milliseconds"},
        {1000, 3, "1.000 Seconds (1.000)"},
        {1500, 3, "1.500 Seconds (1.500)"},
        {10000, 2, "10.00 Seconds (10.000)"},
        {30001, 1, "30.0 Seconds (30.001)"},
        {59999.9, 1, "60.0 Seconds (59.999)"},
        {90500, 2, "1.51 Minutes (1:30.500)"},
        {3600000, 2, "1.00 Hours (1:00:00.000)"},
        {90061001, 2, "25.02 Hours (25:01:01.001)"},
        {-5.5, 1, "-5.5 Milliseconds"},
        {-120000, 0, "-120000 Milliseconds"},
    };
    // The unit is picked from the raw value before rounding, so 999.9999 at precision 3 stays
    // "1000.000 Milliseconds". For 90500 ms, 90500/60000 = 1.5083 prints as "1.51 Minutes" with
    // the clock form 1:30.500. Negative values stay in milliseconds.
    for (const auto& c : cases) EXPECT_EQ(MillisecondsToTimeString(c.ms, c.precision), c.text) << c.ms;
}

// Just below, at and just above one second, one minute and one hour: a unit
// starts at exactly its size, the leading number is rounded (so it may read as
// the next unit's size) while the clock form is cut.
TEST(TimeStrings, ElapsedTimeTextsAtEveryUnitBoundary) {
    const struct {
        double ms;
        unsigned int precision;
        const char* text;
    } cases[] = {
        {999, 0, "999 Milliseconds"},
        {999.999999, 2, "1000.00 Milliseconds"},
        {1000, 0, "1 Seconds (1.000)"},
        {1000.9, 3, "1.001 Seconds (1.000)"},
        {1001, 2, "1.00 Seconds (1.001)"},
        {59999, 3, "59.999 Seconds (59.999)"},
        {59999, 2, "60.00 Seconds (59.999)"},
        {60000, 3, "1.000 Minutes (1:00.000)"},
        {60000.9, 0, "1 Minutes (1:00.000)"},
        {60001, 5, "1.00002 Minutes (1:00.001)"},
        {3599999, 2, "60.00 Minutes (59:59.999)"},
        {3599999.9, 1, "60.0 Minutes (59:59.999)"},
        {3600000, 0, "1 Hours (1:00:00.000)"},
        {3600000.5, 3, "1.000 Hours (1:00:00.000)"},
        {3600001, 7, "1.0000003 Hours (1:00:00.001)"},
    };
    // The leading number rounds but the clock form is cut. For 1000.9 at precision 3 this gives
    // "1.001 Seconds (1.000)". For 3600001, dividing by 3600000 gives 1.00000028, which at seven
    // digits is 1.0000003.
    for (const auto& c : cases) {
        EXPECT_EQ(MillisecondsToTimeString(c.ms, c.precision), c.text) << std::fixed << c.ms << ", " << c.precision;
    }
}

// The test expects NaN to fall to Milliseconds, and infinity and 1e300 to fall to Hours, without
// throwing.
TEST(TimeStrings, ElapsedTimeOfNonFiniteOrHugeValuesIsDefined) {
    EXPECT_NE(MillisecondsToTimeString(std::nan(""), 2).find("Milliseconds"), std::string::npos);
    EXPECT_NE(MillisecondsToTimeString(std::numeric_limits<double>::infinity(), 2).find("Hours"), std::string::npos);
    EXPECT_NE(MillisecondsToTimeString(1e300, 2).find("Hours"), std::string::npos);
}

// Elapsed times are read on the monotonic clock of vorn::SteadyNow(): on the
// real one a start 1.5 s back, on a stand-in exactly the time it moved.
TEST(TimeStrings, HiResDiffOfAStartPoint) {
    // A start 1.5 s back on the real clock reads as 1.5xx Seconds, as long as the test runs the
    // check within well under a second.
    const std::string text = GetHiResDiffTimeString(SteadyNow() - std::chrono::milliseconds(1500), 3);
    EXPECT_EQ(text.find("1."), 0u) << text;
    EXPECT_NE(text.find(" Seconds (1."), std::string::npos) << text;

    vorn_test::FakeClock clock;
    // While seam lives, SteadyNow reads the fake clock, which stands still until Advance is
    // called.
    vorn_test::ScopedWaitClock seam(clock);
    const SteadyTime start = SteadyNow();
    EXPECT_EQ(GetHiResDiffTimeString(start, 3), "0.000 Milliseconds");
    clock.Advance(std::chrono::microseconds(90500250));
    // 90500250 µs is 90500.25 ms. Divided by 60000 that is 1.50834, printed as "1.508 Minutes",
    // with the clock form cut to 1:30.500.
    EXPECT_EQ(GetHiResDiffTimeString(start, 3), "1.508 Minutes (1:30.500)");
    // Adding two hours gives 7290500.25 ms. Divided by 3600000 that is 2.025, which at precision 1
    // prints as "2.0 Hours (2:01:30.500)".
    EXPECT_EQ(GetHiResDiffTimeString(start - std::chrono::hours(2), 1), "2.0 Hours (2:01:30.500)");
}
