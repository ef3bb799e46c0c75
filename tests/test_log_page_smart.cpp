// Decoding of the SMART / Health Information log (page 02h) into parameter
// entries: counters, temperatures, critical warnings, version gates,
// thermal management and throttling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_builder.h"
#include "identify_image.h"
#include "log_capture.h"
#include "log_page_smart.h"
#include "raw_page.h"
#include "parameter_values.h"

using vorn_test::ByteBuilder;
using vorn_test::IdentifyImage;
using Uint128 = boost::multiprecision::uint128_t;

namespace {

// Versions are packed as major, minor and tertiary bytes, so 0x00010201 is 1.2.1, 0x00010300 is
// 1.3 and 0x00010400 is 1.4.
constexpr unsigned int V121 = 0x00010201u;
constexpr unsigned int V13 = 0x00010300u;
constexpr unsigned int V14 = 0x00010400u;

// Byte offsets of the page.
constexpr std::size_t CRITICAL_WARNING = 0;
// A 16-bit Kelvin value spanning bytes 1 and 2.
constexpr std::size_t COMPOSITE_TEMPERATURE = 1;
constexpr std::size_t EG_SUMMARY = 6;
// The sixteen-byte counters start here and follow every 16 bytes, up to the error-log entry count
// at 176.
constexpr std::size_t DATA_UNITS_READ = 32;
constexpr std::size_t DATA_UNITS_WRITTEN = 48;
constexpr std::size_t POWER_ON_HOURS = 128;
// The warning and critical temperature times are 32-bit minute counts.
constexpr std::size_t WARNING_TIME = 192;
constexpr std::size_t CRITICAL_TIME = 196;
// Eight 16-bit sensors, at offsets 200 through 214.
constexpr std::size_t SENSOR_1 = 200;
// The thermal management counts and times are 32-bit values, and the times are in seconds.
constexpr std::size_t TM1_COUNT = 216;
constexpr std::size_t TM2_COUNT = 220;
constexpr std::size_t TM1_TIME = 224;
constexpr std::size_t TM2_TIME = 228;

// These rows belong to NVMe 1.4. A 1.4 controller always shows them, while an older one shows them
// only when their bit is set, which also raises the carried version.
const char* const GATED_1P4[] = {"Persistent Memory Unreliable", "EG Available Space Below Threshold",
                                 "EG NVM Subsystem Unreliable", "EG Media in Read-only"};
// These rows appear only when the controller reports HCTMA.
const char* const THERMAL_MANAGEMENT[] = {"Thermal Management Temperature 1 Count", "Thermal Management Temperature 2 Count",
                                          "Thermal Management Temperature 1 Time", "Thermal Management Temperature 2 Time"};

// hctma sets bit 0 of the identify HCTMA field, which is what turns the thermal management rows
// on.
IdentifyImage Controller(unsigned int version, bool hctma = false) {
    IdentifyImage image(version);
    if (hctma) image.SetBit(IDCTRL::HCTMA, 0);
    return image;
}

class SmartLog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // Defaults to a 1.4 controller and the full 512-byte page; any smaller bytesRead makes the
    // decoder refuse the page.
    int Decode(const ByteBuilder& page, const IdentifyImage& idctrl = Controller(V14), uint32_t bytesRead = 512) {
        vorn_test::RawPage<VORN_NVME_LOGPAGE_02_DATA> raw(page.Bytes(), bytesRead);
        return vorn::ConvertLogPage2(info_, raw.Get(), idctrl, bytesRead);
    }
    const Json::Value& Parameters() const { return info_["nvme"]["parameters"]; }
    // Tells an absent row apart from one whose value is empty.
    bool Has(const std::string& name) const { return Parameters().isMember(name); }
    std::string Value(const std::string& name) const {
        return vorn_test::ParameterValue(info_, name);
    }
    // The number the decoder carries for the information document.
    unsigned int CarriedVersion() const { return Parameters()["Highest Version Detected"]["value"].asUInt(); }
    // Seeds the version the decoder starts from. A row that needs a newer version raises it, and
    // the decoder never lowers it.
    void StartWithVersion(unsigned int version) {
        info_["nvme"]["parameters"]["Highest Version Detected"]["value"] = version;
    }

    vorn_test::LogCapture log_{plog::info};
    Json::Value info_;
};

// A zeroed page, so each test writes only the fields it checks, through chained builder calls.
ByteBuilder Page() { return ByteBuilder(512); }

// ---------------------------------------------------------------------------
// Counters
// ---------------------------------------------------------------------------
TEST_F(SmartLog, DataUnitCountersAndTheirAmounts) {
    const Uint128 allOnes = ~Uint128(0);
    struct Case {
        Uint128 units;
        const char* count;
        const char* gigabytes;
        const char* terabytes;
    } cases[] = {
        {0, "0", "0.000 GB", "0.0 TB"},
        {1, "1", "0.001 GB", "0.0 TB"},  // 512,000 bytes, rounded
        {1000000, "1,000,000", "512.000 GB", "0.5 TB"},
        {3906250, "3,906,250", "2,000.000 GB", "2.0 TB"},
        // Quad precision holds 34 significant digits: the exact amount is ...065,324.26496 GB.
        {allOnes, "340,282,366,920,938,463,463,374,607,431,768,211,455",
         "174,224,571,863,520,493,293,247,799,005,065,312.000 GB", "174,224,571,863,520,493,293,247,799,005,065.3 TB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Cleared for each case, so no row left from the previous case can satisfy a check.
        info_ = Json::Value();
        ASSERT_EQ(Decode(Page().Le128(DATA_UNITS_READ, c.units).Le128(DATA_UNITS_WRITTEN, c.units)), 0);
        EXPECT_EQ(Value("Data Units Read"), c.count);
        EXPECT_EQ(Value("Data Units Written"), c.count);
        EXPECT_EQ(Value("Data Read"), c.gigabytes);
        EXPECT_EQ(Value("Data Written"), c.gigabytes);
        EXPECT_EQ(Value("Data Written TB"), c.terabytes);
    }
}

// A data unit is 512,000 bytes: one GB is 1,953.125 units (no whole number of
// them), 1,000 GB and one TB are 1,953,125. Each counter alone on the page,
// the other one zero.
TEST_F(SmartLog, DataGigabytesAtTheUnitBoundaries) {
    const struct {
        uint64_t units;
        const char* gigabytes;
    } cases[] = {
        {1952, "0.999 GB"},
        {1953, "1.000 GB"},  // 0.999936 GB, rounded up
        {1954, "1.000 GB"},  // 1.000448 GB
        {1953124, "999.999 GB"},
        {1953125, "1,000.000 GB"},
        {1953126, "1,000.001 GB"},
    };
    const struct {
        std::size_t offset;
        const char* amount;
        const char* other;
    } counters[] = {{DATA_UNITS_READ, "Data Read", "Data Written"}, {DATA_UNITS_WRITTEN, "Data Written", "Data Read"}};
    // Each counter is set alone, so reading the wrong offset would show up as the other row
    // turning nonzero.
    for (const auto& counter : counters) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(counter.amount) + " " + std::to_string(c.units));
            info_ = Json::Value();
            ASSERT_EQ(Decode(Page().Le128(counter.offset, c.units)), 0);
            EXPECT_EQ(Value(counter.amount), c.gigabytes);
            EXPECT_EQ(Value(counter.other), "0.000 GB");
        }
    }
}

// One TB is 1,953,125 data units; 0.95 TB is 1,855,468.75 of them and
// 999.95 TB 1,953,027,343.75.
TEST_F(SmartLog, DataWrittenTerabytesAtTheUnitBoundaries) {
    const struct {
        uint64_t units;
        const char* terabytes;
    } cases[] = {
        {1855468, "0.9 TB"},  // 0.949999616 TB
        {1855469, "1.0 TB"},  // 0.950000128 TB
        {1953124, "1.0 TB"},
        {1953125, "1.0 TB"},
        {1953126, "1.0 TB"},
        {1953027343, "999.9 TB"},
        {1953027344, "1,000.0 TB"},
        {1953125000, "1,000.0 TB"},
    };
    // TB are rounded to one decimal. 1,855,468 units is 0.949999616 TB and stays 0.9, while one
    // more unit crosses 0.95 and rounds to 1.0. At 1,000 the thousands separator appears.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        info_ = Json::Value();
        ASSERT_EQ(Decode(Page().Le128(DATA_UNITS_WRITTEN, c.units)), 0);  // none read
        EXPECT_EQ(Value("Data Written TB"), c.terabytes);
    }
}

// The counters sit 16 bytes apart starting at 32. Host Read Commands at 2^64 has its low eight
// bytes zero, so it reads right only if all sixteen bytes are taken. Busy time is printed in
// minutes.
TEST_F(SmartLog, EveryCounterReadsItsOwnSixteenBytes) {
    auto page = Page();
    struct Counter {
        const char* name;
        std::size_t offset;
        Uint128 value;
        const char* text;
    } counters[] = {
        {"Data Units Read", 32, 1, "1"},
        {"Data Units Written", 48, 2, "2"},
        {"Host Read Commands", 64, Uint128(1) << 64, "18,446,744,073,709,551,616"},
        {"Host Write Commands", 80, 4000, "4,000"},
        {"Controller Busy Time", 96, 5000, "5,000 Min"},
        {"Power Cycles", 112, 6, "6"},
        {"Power On Hours", 128, 7, "7"},
        {"Unsafe Shutdowns", 144, 8, "8"},
        {"Media and Data Integrity Errors", 160, 9, "9"},
        {"Number of Error Information Log Entries", 176, 1234567, "1,234,567"},
    };
    for (const Counter& c : counters) page.Le128(c.offset, c.value);
    page.Le32(WARNING_TIME, 1234).Le32(CRITICAL_TIME, 5);

    ASSERT_EQ(Decode(page), 0);
    for (const Counter& c : counters) EXPECT_EQ(Value(c.name), c.text) << c.name;
    EXPECT_EQ(Value("Warning Composite Temperature Time"), "1,234 Min");
    EXPECT_EQ(Value("Critical Composite Temperature Time"), "5 Min");
    EXPECT_EQ(Parameters()["Data Read"]["source"].asString(), "Log Page 2");
}

// Bytes 3, 4 and 5 are printed as read, with a percent sign, and nothing caps Percentage Used at
// 100.
TEST_F(SmartLog, SpareAndWearArePlainPercentages) {
    ASSERT_EQ(Decode(Page().Le8(3, 100).Le8(4, 10).Le8(5, 255)), 0);
    EXPECT_EQ(Value("Available Spare"), "100 %");
    EXPECT_EQ(Value("Available Spare Threshold"), "10 %");
    EXPECT_EQ(Value("Percentage Used"), "255 %");
}

// ---------------------------------------------------------------------------
// Temperatures
// ---------------------------------------------------------------------------
TEST_F(SmartLog, CompositeTemperatureInCelsius) {
    struct Case {
        uint16_t kelvin;
        const char* text;
    } cases[] = {{0, "-273 C"}, {273, "0 C"}, {343, "70 C"}, {0xFFFF, "65,262 C"}};
    for (const Case& c : cases) {
        ASSERT_EQ(Decode(Page().Le16(COMPOSITE_TEMPERATURE, c.kelvin)), 0);
        EXPECT_EQ(Value("Composite Temperature"), c.text) << c.kelvin;
    }
}

// A sensor gets a row only when its raw value is nonzero. Sensor 2, at offset 202 with 310 K,
// reads 37 C. In the second page, sensor 1 at 273 K, which is 0 C, still gets a row.
TEST_F(SmartLog, OnlySensorsThatReportATemperatureGetAnEntry) {
    ASSERT_EQ(Decode(Page().Le16(SENSOR_1 + 2, 310)), 0);
    EXPECT_EQ(Value("Temperature Sensor 2"), "37 C");
    for (int sensor : {1, 3, 4, 5, 6, 7, 8}) EXPECT_FALSE(Has("Temperature Sensor " + std::to_string(sensor)));

    info_ = Json::Value();
    ASSERT_EQ(Decode(Page().Le16(SENSOR_1, 273).Le16(SENSOR_1 + 14, 0xFFFF).Le32(TM1_COUNT, 0xFFFFFFFF)), 0);
    EXPECT_EQ(Value("Temperature Sensor 1"), "0 C");
    EXPECT_EQ(Value("Temperature Sensor 8"), "65,262 C");
    for (int sensor = 2; sensor <= 7; ++sensor) EXPECT_FALSE(Has("Temperature Sensor " + std::to_string(sensor)));
}

// ---------------------------------------------------------------------------
// Critical warnings and version gates
// ---------------------------------------------------------------------------
TEST_F(SmartLog, EachCriticalWarningBitHasItsOwnEntry) {
    const char* const names[] = {"Available Space Below Threshold", "Temperature Over/Under Threshold",
                                 "NVM Subsystem Unreliable", "Media in Read-only", "Volatile Memory Backup Failed",
                                 "Persistent Memory Unreliable"};
    for (unsigned int bit = 0; bit < 8; ++bit) {
        info_ = Json::Value();
        ASSERT_EQ(Decode(Page().Le8(CRITICAL_WARNING, static_cast<uint8_t>(1u << bit))), 0);
        for (unsigned int other = 0; other < 6; ++other) {
            EXPECT_EQ(Value(names[other]), other == bit ? "Yes" : "No") << "bit " << bit << ": " << names[other];
        }
        // Every other bit set: only this bit's entry says "No".
        info_ = Json::Value();
        ASSERT_EQ(Decode(Page().Le8(CRITICAL_WARNING, static_cast<uint8_t>(~(1u << bit)))), 0);
        for (unsigned int other = 0; other < 6; ++other) {
            EXPECT_EQ(Value(names[other]), other == bit ? "No" : "Yes") << "all but bit " << bit << ": " << names[other];
        }
    }
}

// 0x3F sets bit 5, Persistent Memory Unreliable, which is gated to 1.4. On a 1.3 controller the
// row still reads Yes and lifts the carried version to 1.4. The endurance group rows stay absent
// because byte 6 is zero.
TEST_F(SmartLog, EveryWarningOnAVersion13DriveRaisesTheVersion) {
    StartWithVersion(V13);
    ASSERT_EQ(Decode(Page().Le8(CRITICAL_WARNING, 0x3F), Controller(V13)), 0);
    for (const char* name : {"Available Space Below Threshold", "Temperature Over/Under Threshold", "NVM Subsystem Unreliable",
                             "Media in Read-only", "Volatile Memory Backup Failed", "Persistent Memory Unreliable"}) {
        EXPECT_EQ(Value(name), "Yes") << name;
    }
    EXPECT_FALSE(Has("EG Available Space Below Threshold"));
    EXPECT_EQ(CarriedVersion(), V14);
}

// 0x1F leaves bit 5 clear, so on a 1.3 controller none of the gated rows appear and the version
// stays at 1.3. On a 1.4 controller the same rows appear as "No", even for a zeroed page.
TEST_F(SmartLog, NewerRowsOfAnOlderDriveOnlyWhenSet) {
    StartWithVersion(V13);
    ASSERT_EQ(Decode(Page().Le8(CRITICAL_WARNING, 0x1F), Controller(V13)), 0);
    for (const char* name : GATED_1P4) EXPECT_FALSE(Has(name)) << name;
    EXPECT_EQ(CarriedVersion(), V13);

    info_ = Json::Value();
    ASSERT_EQ(Decode(Page(), Controller(V14)), 0);
    for (const char* name : GATED_1P4) EXPECT_EQ(Value(name), "No") << name;
    EXPECT_FALSE(Has("EG Critical Warnings"));
    // 24 rows for every drive, 4 of NVMe 1.4, 3 throttle rows, and the carried version.
    EXPECT_EQ(Parameters().size(), 24u + 4u + 3u + 1u);
}

// In byte 6, bit 0 drives the spare row, bit 2 the subsystem row and bit 3 the read-only row. Any
// nonzero byte, even reserved bit 1 alone, shows all three rows on a 1.2.1 controller and raises
// the version to 1.4. Persistent Memory Unreliable stays absent because byte 0 is zero.
TEST_F(SmartLog, OneEnduranceGroupGateForAllThreeRows) {
    struct Case {
        uint8_t summary;
        const char* spare;
        const char* unreliable;
        const char* readOnly;
    } cases[] = {
        {0x01, "Yes", "No", "No"},
        {0x02, "No", "No", "No"},  // a reserved bit alone still passes the gate
        {0x04, "No", "Yes", "No"},
        {0x08, "No", "No", "Yes"},
        {0xF2, "No", "No", "No"},  // bits 7:4 and 1 are reserved
        {0xFE, "No", "Yes", "Yes"},
        {0xFB, "Yes", "No", "Yes"},
        {0xF7, "Yes", "Yes", "No"},
        {0x0D, "Yes", "Yes", "Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.summary));
        info_ = Json::Value();
        StartWithVersion(V121);
        ASSERT_EQ(Decode(Page().Le8(EG_SUMMARY, c.summary), Controller(V121)), 0);
        EXPECT_EQ(Value("EG Available Space Below Threshold"), c.spare);
        EXPECT_EQ(Value("EG NVM Subsystem Unreliable"), c.unreliable);
        EXPECT_EQ(Value("EG Media in Read-only"), c.readOnly);
        EXPECT_FALSE(Has("Persistent Memory Unreliable"));
        EXPECT_EQ(CarriedVersion(), V14);
    }
}

// Bit 5 on a 1.3 controller would raise the version to 1.4, but a carried 2.0 is kept, since the
// decoder only raises the version.
TEST_F(SmartLog, CarriedVersionIsNeverLowered) {
    StartWithVersion(0x00020000u);
    ASSERT_EQ(Decode(Page().Le8(CRITICAL_WARNING, 0x20), Controller(V13, true)), 0);
    EXPECT_EQ(CarriedVersion(), 0x00020000u);
}

// A carried version held as text makes the numeric read throw Json::LogicError before any row is
// written, so only the seeded parameter remains.
TEST_F(SmartLog, ACarriedVersionTextFailsBeforeAnyEntry) {
    info_["nvme"]["parameters"]["Highest Version Detected"]["value"] = "1.4.0";
    EXPECT_THROW(Decode(Page()), Json::LogicError);
    EXPECT_EQ(Parameters().size(), 1u);
}

// ---------------------------------------------------------------------------
// Thermal management and throttling
// ---------------------------------------------------------------------------
TEST_F(SmartLog, ThermalManagementRowsOnlyWithHctma) {
    const auto page = Page().Le32(TM1_COUNT, 1000).Le32(TM2_COUNT, 2).Le32(TM1_TIME, 3600).Le32(TM2_TIME, 1800)
                          .Le128(POWER_ON_HOURS, 100);
    StartWithVersion(V121);
    ASSERT_EQ(Decode(page, Controller(V121, true)), 0);
    EXPECT_EQ(Value("Thermal Management Temperature 1 Count"), "1,000");
    EXPECT_EQ(Value("Thermal Management Temperature 2 Count"), "2");
    EXPECT_EQ(Value("Thermal Management Temperature 1 Time"), "3,600 Sec");
    EXPECT_EQ(Value("Thermal Management Temperature 2 Time"), "1,800 Sec");
    // Seconds are printed without a thousands separator, unlike the counters.
    EXPECT_EQ(Value("Seconds Throttled"), "5400");
    EXPECT_EQ(Value("Percent Throttled"), "1.0 %");
    EXPECT_EQ(CarriedVersion(), V13);

    info_ = Json::Value();
    StartWithVersion(V121);
    // Without HCTMA the TM times are left out of the throttle total, so the same page throttles 0
    // seconds and the version stays at 1.2.1.
    ASSERT_EQ(Decode(page, Controller(V121, false)), 0);
    for (const char* name : THERMAL_MANAGEMENT) EXPECT_FALSE(Has(name)) << name;
    EXPECT_EQ(Value("Seconds Throttled"), "0");
    EXPECT_EQ(CarriedVersion(), V121);
}

// Seconds throttled are (warning + critical minutes) × 60, plus both TM times when HCTMA is set.
// Minutes are that total over 60, cut to one decimal, so 100 seconds gives 1.6. Percent takes the
// seconds in whole hours over power-on hours. For example, 60 seconds is 0 hours, giving 0.0 %,
// and 3,600 seconds over 1 hour gives 100.0 %. Zero power-on hours gives 0.0 %.
TEST_F(SmartLog, ThrottleTexts) {
    constexpr uint32_t MAX = 0xFFFFFFFFu;
    struct Case {
        uint32_t warning, critical, tm1, tm2;
        bool hctma;
        Uint128 powerOnHours;
        const char* seconds;
        const char* minutes;
        const char* percent;
    } cases[] = {
        {0, 0, 0, 0, false, 0, "0", "0.0 Min", "0.0 %"},
        {1, 0, 0, 0, false, 1000, "60", "1.0 Min", "0.0 %"},  // less than one whole hour
        {120, 0, 0, 0, false, 1000, "7200", "120.0 Min", "0.2 %"},
        {59, 1, 0, 0, false, 1, "3600", "60.0 Min", "100.0 %"},
        {0, 0, 100, 0, true, 1000, "100", "1.6 Min", "0.0 %"},  // minutes are cut, not rounded
        {120, 0, 0, 0, false, 0, "7200", "120.0 Min", "0.0 %"},  // no power-on hour yet
        // Past the signed 32-bit range of seconds.
        {35791395, 0, 0, 0, false, 1000000, "2147483700", "35,791,395.0 Min", "59.6 %"},
        {MAX, MAX, MAX, MAX, true, 1, "523986009990", "8,733,100,166.5 Min", "14,555,166,900.0 %"},
        // Power-on hours beyond 64 bits (low half 0).
        {120, 0, 0, 0, false, Uint128(1) << 64, "7200", "120.0 Min", "0.0 %"},
    };
    // In the all-ones row, 2 × 4,294,967,295 × 60 + 2 × 4,294,967,295 = 523,986,009,990 seconds,
    // which is 145,551,669 whole hours over one power-on hour. Power-on hours of 2^64 have a zero
    // low half, and the percent comes out as it does with zero hours.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        info_ = Json::Value();
        auto page = Page().Le32(WARNING_TIME, c.warning).Le32(CRITICAL_TIME, c.critical).Le32(TM1_TIME, c.tm1)
                        .Le32(TM2_TIME, c.tm2).Le128(POWER_ON_HOURS, c.powerOnHours);
        ASSERT_EQ(Decode(page, Controller(V14, c.hctma)), 0);
        EXPECT_EQ(Value("Seconds Throttled"), c.seconds);
        EXPECT_EQ(Value("Minutes Throttled"), c.minutes);
        EXPECT_EQ(Value("Percent Throttled"), c.percent);
    }
}

// ---------------------------------------------------------------------------
// A page shorter than the log
// ---------------------------------------------------------------------------
TEST_F(SmartLog, ShortPageFailsWithoutReadingIt) {
    const auto page = Page().Le16(COMPOSITE_TEMPERATURE, 300).Le128(POWER_ON_HOURS, 5);
    for (uint32_t bytesRead : {0u, 100u, 511u}) {
        SCOPED_TRACE(bytesRead);
        log_.Clear();
        info_ = Json::Value();
        EXPECT_EQ(Decode(page, Controller(V14, true), bytesRead), 1);
        EXPECT_TRUE(info_.isNull());
        EXPECT_TRUE(log_.Contains(plog::error, "Failed to read log page 0x02 : " + std::to_string(bytesRead) +
                                                   " bytes read, 512 needed"));
    }
}

}  // namespace
