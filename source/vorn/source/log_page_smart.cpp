#include "log_page_smart.h"

#include <string>

#include <boost/multiprecision/cpp_bin_float.hpp>
#include <boost/multiprecision/cpp_int.hpp>

#include "decode_table.h"

namespace vorn {

namespace {

using boost::multiprecision::cpp_bin_float_quad;
using boost::multiprecision::uint128_t;
using Page = VORN_NVME_LOGPAGE_02_DATA;

// Byte offsets of the SMART / Health Information log (NVMe 1.4 layout).
namespace SMART {
constexpr std::size_t CRITICAL_WARNING = 0;
constexpr std::size_t COMPOSITE_TEMPERATURE = 1;  // 2 bytes, Kelvin
constexpr std::size_t AVAILABLE_SPARE = 3;
constexpr std::size_t AVAILABLE_SPARE_THRESHOLD = 4;
constexpr std::size_t PERCENTAGE_USED = 5;
constexpr std::size_t EG_CRITICAL_WARNING_SUMMARY = 6;
// 16-byte counters
constexpr std::size_t DATA_UNITS_READ = 32;  // units of 1000 blocks of 512 bytes
constexpr std::size_t DATA_UNITS_WRITTEN = 48;
constexpr std::size_t HOST_READ_COMMANDS = 64;
constexpr std::size_t HOST_WRITE_COMMANDS = 80;
constexpr std::size_t CONTROLLER_BUSY_TIME = 96;  // minutes
constexpr std::size_t POWER_CYCLES = 112;
constexpr std::size_t POWER_ON_HOURS = 128;
constexpr std::size_t UNSAFE_SHUTDOWNS = 144;
constexpr std::size_t MEDIA_ERRORS = 160;
constexpr std::size_t ERROR_LOG_ENTRIES = 176;
// 4-byte fields
constexpr std::size_t WARNING_TEMPERATURE_TIME = 192;   // minutes
constexpr std::size_t CRITICAL_TEMPERATURE_TIME = 196;  // minutes
constexpr std::size_t TEMPERATURE_SENSOR = 200;         // 2 bytes, Kelvin; sensor i + 1 at 200 + 2 i
constexpr std::size_t THERMAL_MANAGEMENT_1_COUNT = 216;
constexpr std::size_t THERMAL_MANAGEMENT_2_COUNT = 220;
constexpr std::size_t THERMAL_MANAGEMENT_1_TIME = 224;  // seconds
constexpr std::size_t THERMAL_MANAGEMENT_2_TIME = 228;  // seconds

static_assert(TEMPERATURE_SENSOR + 2 * MAX_TEMP_SENSORS == THERMAL_MANAGEMENT_1_COUNT, "eight sensors");
}  // namespace SMART

using namespace SMART;

// What one decoding works with: the page, the controller's version, the
// highest detected version that the version gates raise, and whether the
// controller supports host controlled thermal management (HCTMA bit 0).
struct Context {
    const Page& page;
    unsigned int version;
    unsigned int& highestVersion;
    bool thermalManagement;

    uint64_t Value(Field field) const { return FieldValue(page.raw, sizeof page.raw, field); }
    bool Gate14(uint64_t field) { return IsVersion1p4(version, highestVersion, field); }
    uint128_t Counter(std::size_t offset) const { return To128bitNumber(page.Bytes(offset, 16)); }
};

using Row = DecodeRow<Context>;
constexpr auto Always = vorn::Always<Context>;

// Conditions -----------------------------------------------------------------
bool Gate14(Context& c, uint64_t value) { return c.Gate14(value); }
// The three Endurance Group rows share one gate on the whole summary byte.
bool EnduranceGroupGate(Context& c, uint64_t) { return c.Gate14(c.Value(Whole(EG_CRITICAL_WARNING_SUMMARY, 1))); }

// Value texts ----------------------------------------------------------------
std::string Percent(const Context&, uint64_t v) { return std::to_string(v) + " %"; }
std::string Minutes(const Context& c, uint64_t v) { return Number(c, v) + " Min"; }
std::string Seconds(const Context& c, uint64_t v) { return Number(c, v) + " Sec"; }

template <std::size_t Offset>
std::string BigNumber(const Context& c, uint64_t) {
    return ToBigNumberString(c.Counter(Offset));
}

template <std::size_t Offset>
std::string BigMinutes(const Context& c, uint64_t v) {
    return BigNumber<Offset>(c, v) + " Min";
}

// Gigabytes (10^9 bytes) of a data unit counter: one unit is 512,000 bytes.
cpp_bin_float_quad Gigabytes(const uint128_t& dataUnits) {
    return cpp_bin_float_quad(dataUnits) * 512.0 / 1000.0 / 1000.0;
}

template <std::size_t Offset>
std::string DataGigabytes(const Context& c, uint64_t) {
    return DataUnitsInGigabytes(c.Counter(Offset));
}

template <std::size_t Offset>
std::string DataTerabytes(const Context& c, uint64_t) {
    return ToBigFloatNumberString(Gigabytes(c.Counter(Offset)) / 1000.0, 1) + " TB";
}

// Critical warnings, temperatures, spare, wear and the counters.
const Row HEALTH_ROWS[] = {
    {"Available Space Below Threshold", Bit(CRITICAL_WARNING, 0), Always, YesNo},
    {"Temperature Over/Under Threshold", Bit(CRITICAL_WARNING, 1), Always, YesNo},
    {"NVM Subsystem Unreliable", Bit(CRITICAL_WARNING, 2), Always, YesNo},
    {"Media in Read-only", Bit(CRITICAL_WARNING, 3), Always, YesNo},
    {"Volatile Memory Backup Failed", Bit(CRITICAL_WARNING, 4), Always, YesNo},
    {"Persistent Memory Unreliable", Bit(CRITICAL_WARNING, 5), Gate14, YesNo},
    {"Composite Temperature", Whole(COMPOSITE_TEMPERATURE, 2), Always, Temperature},
    {"Available Spare", Whole(AVAILABLE_SPARE, 1), Always, Percent},
    {"Available Spare Threshold", Whole(AVAILABLE_SPARE_THRESHOLD, 1), Always, Percent},
    {"Percentage Used", Whole(PERCENTAGE_USED, 1), Always, Percent},
    {"EG Available Space Below Threshold", Bit(EG_CRITICAL_WARNING_SUMMARY, 0), EnduranceGroupGate, YesNo},
    {"EG NVM Subsystem Unreliable", Bit(EG_CRITICAL_WARNING_SUMMARY, 2), EnduranceGroupGate, YesNo},
    {"EG Media in Read-only", Bit(EG_CRITICAL_WARNING_SUMMARY, 3), EnduranceGroupGate, YesNo},
    {"Data Units Read", NO_FIELD, Always, BigNumber<DATA_UNITS_READ>},
    {"Data Read", NO_FIELD, Always, DataGigabytes<DATA_UNITS_READ>},
    {"Data Units Written", NO_FIELD, Always, BigNumber<DATA_UNITS_WRITTEN>},
    {"Data Written", NO_FIELD, Always, DataGigabytes<DATA_UNITS_WRITTEN>},
    {"Data Written TB", NO_FIELD, Always, DataTerabytes<DATA_UNITS_WRITTEN>},
    {"Host Read Commands", NO_FIELD, Always, BigNumber<HOST_READ_COMMANDS>},
    {"Host Write Commands", NO_FIELD, Always, BigNumber<HOST_WRITE_COMMANDS>},
    {"Controller Busy Time", NO_FIELD, Always, BigMinutes<CONTROLLER_BUSY_TIME>},
    {"Power Cycles", NO_FIELD, Always, BigNumber<POWER_CYCLES>},
    {"Power On Hours", NO_FIELD, Always, BigNumber<POWER_ON_HOURS>},
    {"Unsafe Shutdowns", NO_FIELD, Always, BigNumber<UNSAFE_SHUTDOWNS>},
    {"Media and Data Integrity Errors", NO_FIELD, Always, BigNumber<MEDIA_ERRORS>},
    {"Number of Error Information Log Entries", NO_FIELD, Always, BigNumber<ERROR_LOG_ENTRIES>},
    {"Warning Composite Temperature Time", Whole(WARNING_TEMPERATURE_TIME, 4), Always, Minutes},
    {"Critical Composite Temperature Time", Whole(CRITICAL_TEMPERATURE_TIME, 4), Always, Minutes},
};

// Written only for a controller with host controlled thermal management.
const Row THERMAL_MANAGEMENT_ROWS[] = {
    {"Thermal Management Temperature 1 Count", Whole(THERMAL_MANAGEMENT_1_COUNT, 4), Always, Number},
    {"Thermal Management Temperature 2 Count", Whole(THERMAL_MANAGEMENT_2_COUNT, 4), Always, Number},
    {"Thermal Management Temperature 1 Time", Whole(THERMAL_MANAGEMENT_1_TIME, 4), Always, Seconds},
    {"Thermal Management Temperature 2 Time", Whole(THERMAL_MANAGEMENT_2_TIME, 4), Always, Seconds},
};

// Time spent throttled: the minutes above the warning and critical composite
// temperatures, plus the thermal management times (already seconds) when the
// controller has them. 64 bits hold every sum of these 32-bit fields.
uint64_t SecondsThrottled(const Context& c) {
    uint64_t seconds = (c.Value(Whole(WARNING_TEMPERATURE_TIME, 4)) + c.Value(Whole(CRITICAL_TEMPERATURE_TIME, 4))) * 60u;
    if (c.thermalManagement) {
        seconds += c.Value(Whole(THERMAL_MANAGEMENT_1_TIME, 4)) + c.Value(Whole(THERMAL_MANAGEMENT_2_TIME, 4));
    }
    return seconds;
}

// Whole hours throttled as a percentage of the power-on hours. A drive that has
// not yet been on for an hour has not been throttled for a whole hour either.
std::string PercentThrottled(const Context& c) {
    const uint128_t powerOnHours = c.Counter(POWER_ON_HOURS);
    if (powerOnHours == 0) return "0.0 %";
    const double hoursThrottled = static_cast<double>(SecondsThrottled(c) / 3600);
    return ToFloatNumberString(hoursThrottled * 100.0 / powerOnHours.convert_to<double>(), 1) + " %";
}

const Row THROTTLE_ROWS[] = {
    {"Seconds Throttled", NO_FIELD, Always, [](const Context& c, uint64_t) { return std::to_string(SecondsThrottled(c)); }},
    {"Minutes Throttled", NO_FIELD, Always, [](const Context& c, uint64_t) { return ToFloatNumberString(SecondsThrottled(c) / 60.0, 1) + " Min"; }},
    {"Percent Throttled", NO_FIELD, Always, [](const Context& c, uint64_t) { return PercentThrottled(c); }},
};

// "Temperature Sensor 1" to "Temperature Sensor 8" for the sensors that report
// a temperature; a sensor word of 0 means the sensor is not implemented.
void AddTemperatureSensors(const Page& page, Json::Value& parameters) {
    for (uint32_t i = 0; i < MAX_TEMP_SENSORS; ++i) {
        const uint16_t kelvin = page.U16(TEMPERATURE_SENSOR + 2 * i);
        if (kelvin != 0) AddParameter(parameters, "Temperature Sensor " + std::to_string(i + 1), ToTemp(kelvin));
    }
}

}  // namespace

int ConvertLogPage2(Json::Value& info, const VORN_NVME_LOGPAGE_02_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead) {
    if (!LogPageHolds(0x02, bytesRead, sizeof page->raw)) return 1;
    unsigned int highestVersion = ReadCarriedVersion(info);
    Json::Value& parameters = info["nvme"]["parameters"];
    const unsigned int version = idctrl.U32(IDCTRL::VER);
    const bool thermalManagement = idctrl.Bit(IDCTRL::HCTMA, 0) == 1;
    Context context{*page, version, highestVersion, thermalManagement};

    AddRows(context, HEALTH_ROWS, parameters);
    AddTemperatureSensors(*page, parameters);
    if (thermalManagement) {
        IsVersion1p3(version, highestVersion, 1);  // thermal management came with NVMe 1.3
        AddRows(context, THERMAL_MANAGEMENT_ROWS, parameters);
    }
    StoreCarriedVersion(info, highestVersion);
    AddRows(context, THROTTLE_ROWS, parameters);
    return 0;
}

std::string DataUnitsInGigabytes(const uint128_t& dataUnits) {
    return ToBigFloatNumberString(Gigabytes(dataUnits), 3) + " GB";
}

}  // namespace vorn
