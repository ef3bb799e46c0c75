#include "nvme_features.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "decode_table.h"
#include "nvme_admin_command.h"
#include "vorn.h"
#include "vorn_log.h"

namespace vorn {

namespace {

using Data = VORN_NVME_IDENTIFY_CONTROLLER_DATA;

constexpr unsigned short GET_FEATURES_OPCODE = 0x0A;
// Every feature is read for namespace 1.
constexpr unsigned int FEATURE_NAMESPACE = 1;

// "Get Feature 12"; with a CDW11 that is not 0 "Get Feature 4 (0x100000)".
std::string CommandName(unsigned int fid, unsigned int cdw11) {
    std::string name = "Get Feature " + std::to_string(fid);
    if (cdw11 != 0) {
        std::ostringstream hex;
        hex << std::hex << cdw11;
        name += " (0x" + hex.str() + ")";
    }
    return name;
}

int SendGetFeatures(NVME_ID fd, unsigned int fid, unsigned int cdw11, unsigned int* result, unsigned char* data,
                    int dataLength, Json::Value& metadataCommands, Json::Value& commandTimes, bool allowed) {
    // CDW10 holds the FID in bits 7:0; SEL (bits 10:8) 0 asks for the current value.
    return NvmeAdminCommand(fd, CommandName(fid, cdw11), metadataCommands, commandTimes, GET_FEATURES_OPCODE,
                            FEATURE_NAMESPACE, fid & 0xFFu, cdw11, 0, 0, 0, 0, data, result,
                            static_cast<unsigned int>(dataLength), allowed);
}

// The FID as two upper-case hexadecimal digits ("0C").
std::string FidDigits(unsigned int fid) { return ToHexString(fid, 2).substr(2); }

// "Feature 0Ch: " + title: the key of a dump under "raw hex data".
std::string DumpKey(unsigned int fid, const std::string& title) { return "Feature " + FidDigits(fid) + "h: " + title; }

// The feature's switch in the settings document; an absent one is false.
bool SwitchOn(const Json::Value& settings, unsigned int fid) {
    return settings["read feature " + FidDigits(fid) + "h"].asBool();
}

// "Failed to get feature 1: ", and from 0Ah on with the hexadecimal form too:
// "Failed to get feature 12 (0Ch): ".
std::string FailurePrefix(unsigned int fid) {
    std::string prefix = "Failed to get feature " + std::to_string(fid);
    if (fid >= 0x0A) prefix += " (" + FidDigits(fid) + "h)";
    return prefix + ": ";
}

// One Get Features command of a feature and its completion dword.
struct FeatureCommand {
    unsigned int cdw11;
    std::string dumpKey;    // where its completion dword is dumped
    std::string parameter;  // the parameter its dword gives (feature 04h, one per command)
    unsigned int result = 0;
};

// What the commands of one feature returned.
struct Reading {
    const Data& idctrl;
    std::vector<FeatureCommand> commands;
    std::vector<unsigned char> data;  // the feature's data structure, empty when it has none
};

// The bytes a decode table reads (a completion dword as it lies in memory, or
// a data structure) and the Identify Controller data some rows depend on.
struct Fields {
    const unsigned char* bytes;
    std::size_t size;
    const Data& idctrl;

    uint64_t Value(Field field) const { return FieldValue(bytes, size, field); }
};

using Row = DecodeRow<Fields>;
constexpr auto Always = vorn::Always<Fields>;

std::array<unsigned char, 4> LittleEndianBytes(uint32_t value) {
    return {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
            static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
}

// Adds the rows of a table over the completion dword of the feature's (only) command.
template <std::size_t N>
void AddResultRows(const Reading& reading, const Row (&rows)[N], Json::Value& parameters) {
    const std::array<unsigned char, 4> dword = LittleEndianBytes(reading.commands.front().result);
    Fields fields{dword.data(), dword.size(), reading.idctrl};
    AddRows(fields, rows, parameters);
}

// A feature decoded by one table over its completion dword.
template <const auto& ROWS>
void DecodeResult(const Reading& reading, Json::Value& parameters) {
    AddResultRows(reading, ROWS, parameters);
}

// Adds the rows of a table over the feature's data structure.
template <std::size_t N>
void AddDataRows(const Reading& reading, const Row (&rows)[N], Json::Value& parameters) {
    Fields fields{reading.data.data(), reading.data.size(), reading.idctrl};
    AddRows(fields, rows, parameters);
}

// Fields of a completion dword.
constexpr Field Dword(uint8_t shift, uint8_t count) { return Bits(0, 4, shift, count); }
constexpr Field DwordBit(uint8_t bit) { return Bit(0, bit); }

// Value texts -------------------------------------------------------------------
constexpr char DISABLED[] = "Disabled";

// The fields are at most 32 bits wide and held in 64: "+1" and "x100" cannot wrap.
std::string Enabled(const Fields&, uint64_t v) { return ToEnabled(v); }
std::string Hex2(const Fields&, uint64_t v) { return ToHexString(static_cast<uint8_t>(v), 2); }
std::string Hex8(const Fields&, uint64_t v) { return ToHexString(static_cast<uint32_t>(v), 8); }
std::string Milliseconds(const Fields&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v)) + " mS"; }
// A field in units of 100 milliseconds, in plain digits.
std::string HundredMsPlain(const Fields&, uint64_t v) { return std::to_string(v * 100) + " mS"; }

using Format = std::string (*)(const Fields&, uint64_t value);

// `Text` for a field of `Special`, otherwise the text of `Otherwise`.
template <uint64_t Special, const char* Text, Format Otherwise>
std::string ValueIs(const Fields& f, uint64_t v) {
    return v == Special ? std::string(Text) : Otherwise(f, v);
}
template <const char* Text, Format Otherwise>
constexpr Format ZeroIs = ValueIs<0, Text, Otherwise>;

// Bit `B` of the Identify Controller field at `Offset` is 1.
template <std::size_t Offset, unsigned int B>
bool ControllerBit(Fields& f, uint64_t) {
    return f.idctrl.Bit(Offset, B) == 1;
}

// Decode tables (bits of the completion dword unless said otherwise) ------------
constexpr char NO_LIMIT[] = "No Limit";
constexpr char NO_TIMEOUT[] = "No Timeout";
constexpr char NO_DELAY[] = "No Delay";

const Row ARBITRATION_ROWS[] = {
    {"Arbitration Burst (AB)", Dword(0, 3), Always, ValueIs<7, NO_LIMIT, PowerOfTwo>},
    {"Low Priority Weight (LPW)", Dword(8, 8), Always, PlusOnePlain},
    {"Medium Priority Weight (MPW)", Dword(16, 8), Always, PlusOnePlain},
    {"High Priority Weight (HPW)", Dword(24, 8), Always, PlusOnePlain},
};

const Row POWER_MANAGEMENT_ROWS[] = {
    {"Current Power State (PS)", Dword(0, 5), Always, Plain},
    {"Workload Hint (WH)", Dword(5, 3), Always, Plain},
};

const Row ERROR_RECOVERY_ROWS[] = {
    {"Time Limited Error Recovery (TLER)", Dword(0, 16), Always, [](const Fields& f, uint64_t v) { return v == 0 ? std::string(NO_TIMEOUT) : Number(f, v * 100) + " mS"; }},
    {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", DwordBit(16), Always, Enabled},
};

const Row VOLATILE_WRITE_CACHE_ROWS[] = {
    {"Volatile Write Cache Enable (WCE)", DwordBit(0), Always, Enabled},
};

const Row INTERRUPT_COALESCING_ROWS[] = {
    {"Aggregation Time (TIME)", Dword(8, 8), Always, [](const Fields& f, uint64_t v) { return v == 0 ? std::string(NO_DELAY) : Number(f, v * 100) + " uS"; }},
    {"Aggregation Threshold (THR)", Dword(0, 8), Always, PlusOneNumber},
};

const Row WRITE_ATOMICITY_ROWS[] = {
    {"Disable Normal (DN)", DwordBit(0), Always, Supported},
};

// A notice's enable bit is shown only when the controller reports that notice.
const Row ASYNCHRONOUS_EVENT_ROWS[] = {
    {"Endurance Group Aggregate Log Change Notices Enable", DwordBit(14), ControllerBit<IDCTRL::OAES, 14>, Enabled},
    {"LBA Status Information Notices Enable", DwordBit(13), ControllerBit<IDCTRL::OAES, 13>, Enabled},
    {"Predictable Latency Aggregate Log Change Notices Enable", DwordBit(12), ControllerBit<IDCTRL::OAES, 12>, Enabled},
    {"Asymmetric Namespace Access Change Notices Enable", DwordBit(11), ControllerBit<IDCTRL::CMIC, 3>, Enabled},
    {"Telemetry Log Notices Enable", DwordBit(10), ControllerBit<IDCTRL::LPA, 3>, Enabled},
    {"Firmware Activation Notices Enable", DwordBit(9), ControllerBit<IDCTRL::OAES, 9>, Enabled},
    {"Namespace Attribute Notices Enable", DwordBit(8), ControllerBit<IDCTRL::OAES, 8>, Enabled},
    {"SMART Critical Warning Notices Enable", Dword(0, 8), Always, Hex2},
};

const Row APST_ROWS[] = {
    {"Autonomous Power State Transition Enable (APSTE)", DwordBit(0), Always, Enabled},
};

const Row HOST_MEMORY_BUFFER_ROWS[] = {
    {"Enable Host Memory (EHM)", DwordBit(0), Always, Enabled},
};

// Bytes of the Host Memory Buffer Attributes data structure.
const Row HOST_MEMORY_BUFFER_DATA_ROWS[] = {
    {"Host Memory Buffer Size (HSIZE)", Whole(0, 4), Always, Number},
    {"Host Memory Descriptor List Address (HMDLAL)", Whole(4, 4), Always, Hex8},
    {"Host Memory Descriptor List Address (HMDLAU)", Whole(8, 4), Always, Hex8},
    {"Host Memory Descriptor List Entry Count (HMDLEC)", Whole(12, 4), Always, Number},
};

// Bytes of the Timestamp data structure: a 48-bit count of milliseconds, then
// Synch (byte 6 bit 0) and the Timestamp Origin (byte 6 bits 3:1).
constexpr Field TIMESTAMP = Whole(0, 6);
constexpr Field TIMESTAMP_ORIGIN = Bits(6, 1, 1, 3);
constexpr Field TIMESTAMP_SYNCH = Bit(6, 0);

const Row TIMESTAMP_ROWS[] = {
    {"Timestamp", TIMESTAMP, Always, Milliseconds},
    // A host-set timestamp counts from the epoch; one that counts from the
    // controller reset is an elapsed time.
    {"Timestamp Decoded", TIMESTAMP, Always, [](const Fields& f, uint64_t t) { return f.Value(TIMESTAMP_ORIGIN) != 0 ? MillisecondsToDate(t) : MillisecondsToTimeString(static_cast<double>(t), 3); }},
    {"Timestamp Origin", TIMESTAMP_ORIGIN, Always, [](const Fields&, uint64_t v) { return std::string(v != 0 ? "Host Programmed" : "Controller Reset"); }},
    {"Timestamp Stopped", TIMESTAMP_SYNCH, Always, [](const Fields&, uint64_t v) { return std::string(v == 1 ? "True" : "False"); }},
};

const Row KEEP_ALIVE_ROWS[] = {
    {"Keep Alive Timeout (KATO)", Dword(0, 32), Always, ZeroIs<DISABLED, Milliseconds>},
};

const Row THERMAL_MANAGEMENT_ROWS[] = {
    {"Thermal Management Temperature 1 (TMT1)", Dword(16, 16), Always, ZeroIs<DISABLED, Temperature>},
    {"Thermal Management Temperature 2 (TMT2)", Dword(0, 16), Always, ZeroIs<DISABLED, Temperature>},
};

const Row NON_OPERATIONAL_POWER_STATE_ROWS[] = {
    {"Non-Operational Power State Permissive Mode Enable (NOPPME)", DwordBit(0), Always, Enabled},
};

const Row READ_RECOVERY_LEVEL_ROWS[] = {
    {"Read Recovery Level (RRL)", Dword(0, 4), Always, Plain},
};

const Row PREDICTABLE_LATENCY_CONFIG_ROWS[] = {
    {"Predictable Latency Enable", DwordBit(0), Always, Enabled},
};

const Row PREDICTABLE_LATENCY_WINDOW_ROWS[] = {
    {"Predictable Latency Mode Window Select", Dword(0, 3), Always, [](const Fields&, uint64_t v) { return Choice(v, {"Reserved", "Deterministic Window (DTWIN)", "Non-Deterministic Window (NDWIN)", "Reserved"}); }},
};

const Row LBA_STATUS_ROWS[] = {
    {"LBA Status Information Poll Interval (LSIPI)", Dword(16, 16), Always, HundredMsPlain},
    {"LBA Status Information Report Interval (LSIRI)", Dword(0, 16), Always, HundredMsPlain},
};

// Feature 04h, Temperature Threshold: one command per threshold --------------
// CDW11: TMPSEL (bits 19:16) 0 is the composite temperature, n sensor n;
// THSEL (bits 21:20) 00b the over threshold, 01b the under threshold.
constexpr unsigned int TMPSEL_SHIFT = 16;
constexpr unsigned int THSEL_UNDER = 0x00100000;

// The over and under thresholds of the composite temperature, then of each
// temperature sensor that the SMART / Health log of the same reading reported.
std::vector<FeatureCommand> ThresholdCommands(const Json::Value& parameters) {
    std::vector<FeatureCommand> commands;
    const auto addPair = [&commands](unsigned int tmpsel, const std::string& dumpName, const std::string& name) {
        const unsigned int select = tmpsel << TMPSEL_SHIFT;
        commands.push_back({select, DumpKey(0x04, dumpName + " Over Threshold"), name + " Over Threshold"});
        commands.push_back({select | THSEL_UNDER, DumpKey(0x04, dumpName + " Under Threshold"), name + " Under Threshold"});
    };
    addPair(0, "Composite", "Composite Temperature");
    for (unsigned int sensor = 1; sensor <= MAX_TEMP_SENSORS; ++sensor) {
        const std::string reported = "Temperature Sensor " + std::to_string(sensor);
        if (parameters.isMember(reported)) addPair(sensor, "Sensor " + std::to_string(sensor), reported);
    }
    return commands;
}

void AddThreshold(const FeatureCommand& command, Json::Value& parameters) {
    // TMPTH, bits 15:0, Kelvin.
    AddParameter(parameters, command.parameter, ToTemp(static_cast<uint16_t>(command.result & 0xFFFFu)));
}

// Each pair's under threshold, then its over threshold.
void DecodeThresholds(const Reading& reading, Json::Value& parameters) {
    for (std::size_t over = 0; over + 1 < reading.commands.size(); over += 2) {
        AddThreshold(reading.commands[over + 1], parameters);
        AddThreshold(reading.commands[over], parameters);
    }
}

// Feature 0Ch, Autonomous Power State Transition -----------------------------
// The data structure holds one 8-byte entry per power state, 0 to 31; the
// fields are in the entry's low dword.
constexpr uint32_t APST_ENTRY_LENGTH = 8;
constexpr uint32_t APST_ENTRIES = 32;
constexpr uint32_t APST_LENGTH = APST_ENTRY_LENGTH * APST_ENTRIES;
constexpr Field ITPT = Bits(0, 4, 8, 24);  // milliseconds
constexpr Field ITPS = Bits(0, 4, 3, 5);
static_assert(APST_ENTRIES == MAX_POWER_STATES, "the dictionary names the power states of the data structure");

std::string ItptName(uint32_t state) { return "Power State " + std::to_string(state) + " Idle Time Prior to Transition (ITPT)"; }

// The entries of power states 0 to NPSS, at most the 256 bytes of the structure.
uint32_t ApstDumpLength(const Data& idctrl) {
    return std::min<uint32_t>((uint32_t{idctrl.U8(IDCTRL::NPSS)} + 1u) * APST_ENTRY_LENGTH, APST_LENGTH);
}

void DecodeApst(const Reading& reading, Json::Value& parameters) {
    AddResultRows(reading, APST_ROWS, parameters);
    const uint32_t states = uint32_t{reading.idctrl.U8(IDCTRL::NPSS)} + 1u;
    for (uint32_t state = 0; state < states && state < APST_ENTRIES; ++state) {
        const Fields entry{reading.data.data() + APST_ENTRY_LENGTH * state, APST_ENTRY_LENGTH, reading.idctrl};
        const uint64_t itpt = entry.Value(ITPT);
        AddParameter(parameters, ItptName(state), itpt == 0 ? std::string(DISABLED) : Milliseconds(entry, itpt));
        if (itpt != 0) {
            AddParameter(parameters, "Power State " + std::to_string(state) + " Idle Transition Power State (ITPS)",
                         Number(entry, entry.Value(ITPS)));
        }
    }
    if (states > APST_ENTRIES) {
        // Power state 32 has no entry in the structure and no name in the
        // dictionary: AddParameter refuses the name with the dictionary's
        // message, which fails the feature after states 0 to 31.
        AddParameter(parameters, ItptName(APST_ENTRIES), std::string());
    }
}

// The frame of every feature -------------------------------------------------------
// The data structure a feature's command transfers, and its dump.
struct DataStructure {
    uint32_t length;                                // 0: the command transfers none
    const char* dumpSuffix;                         // after the feature's dump key
    uint32_t (*dumpLength)(const Data& idctrl);     // bytes dumped from its start
};
constexpr DataStructure NO_DATA{0, "", nullptr};

// The Identify Controller condition of an optional feature: its field is not
// 0 or, when `required` is not 0, holds exactly that value. NO_FIELD: always.
struct Capability {
    Field field;
    uint64_t required = 0;
    constexpr Capability(Field condition, uint64_t value = 0) : field(condition), required(value) {}
};

struct Feature {
    unsigned int fid;
    const char* title;  // the dump key after "Feature NNh: "
    Capability capability;  // read only when the Identify Controller data meets it
    void (*decode)(const Reading& reading, Json::Value& parameters);
    DataStructure data = NO_DATA;
    bool asksResult = true;  // false: the command asks for no completion dword
    // The commands to send; null: one command with CDW11 0.
    std::vector<FeatureCommand> (*commands)(const Json::Value& parameters) = nullptr;
};

constexpr Field ALWAYS_READ = NO_FIELD;

bool IsSupported(const Feature& feature, const Data& idctrl) {
    const Capability& capability = feature.capability;
    if (capability.field.width == 0) return true;
    const uint64_t value = FieldValue(idctrl.raw, sizeof idctrl.raw, capability.field);
    return capability.required == 0 ? value != 0 : value == capability.required;
}

std::vector<FeatureCommand> CommandsOf(const Feature& feature, const Json::Value& parameters) {
    if (feature.commands != nullptr) return feature.commands(parameters);
    return {FeatureCommand{0, feature.asksResult ? DumpKey(feature.fid, feature.title) : std::string(), std::string()}};
}

void StoreDumps(const Feature& feature, const Reading& reading, Json::Value& rawHexData) {
    if (feature.asksResult) {
        for (const FeatureCommand& command : reading.commands) {
            const std::array<unsigned char, 4> dword = LittleEndianBytes(command.result);
            FormatHexData(dword.data(), dword.size(), rawHexData[command.dumpKey]);
        }
    }
    if (!reading.data.empty()) {
        const uint32_t length = std::min<uint32_t>(feature.data.dumpLength(reading.idctrl), feature.data.length);
        FormatHexData(reading.data.data(), length,
                      rawHexData[DumpKey(feature.fid, std::string(feature.title) + feature.data.dumpSuffix)]);
    }
}

// Reads the feature when its switch is on and the controller supports it,
// dumps it when asked and decodes it. 0 when done or skipped; 1 when a command
// failed (nothing is then dumped or added) or the work threw (logged).
int ReadAndDecode(const Feature& feature, NVME_ID fd, Json::Value& info, Json::Value& commandTimes,
                  const Json::Value& settings, const Data& idctrl) {
    return RunGuarded(FailurePrefix(feature.fid), [&]() {
        Json::Value& parameters = ParameterEntries(info);
        Reading reading{idctrl, {}, std::vector<unsigned char>(feature.data.length, 0)};
        if (!SwitchOn(settings, feature.fid) || !IsSupported(feature, idctrl)) return 0;

        reading.commands = CommandsOf(feature, parameters);
        Json::Value& metadataCommands = MetadataCommands(info);
        for (FeatureCommand& command : reading.commands) {
            std::fill(reading.data.begin(), reading.data.end(), 0);
            unsigned char* data = reading.data.empty() ? nullptr : reading.data.data();
            if (ReadFeature(fd, feature.fid, command.cdw11, feature.asksResult ? &command.result : nullptr, data,
                            static_cast<int>(reading.data.size()), metadataCommands, commandTimes) != 0) {
                return 1;
            }
        }
        if (settings["log hex data"].asBool()) StoreDumps(feature, reading, info["raw hex data"]);
        feature.decode(reading, parameters);
        return 0;
    });
}

// The features ------------------------------------------------------------------------
const Feature ARBITRATION{0x01, "Arbitration", ALWAYS_READ, DecodeResult<ARBITRATION_ROWS>};
const Feature POWER_MANAGEMENT{0x02, "Power Management", ALWAYS_READ, DecodeResult<POWER_MANAGEMENT_ROWS>};
const Feature TEMPERATURE_THRESHOLD{0x04, "Temperature Threshold", ALWAYS_READ, DecodeThresholds, NO_DATA, true,
                                    ThresholdCommands};
const Feature ERROR_RECOVERY{0x05, "Error Recovery", ALWAYS_READ, DecodeResult<ERROR_RECOVERY_ROWS>};
const Feature VOLATILE_WRITE_CACHE{0x06, "Volatile Cache Enable", Bit(IDCTRL::VWC, 0),
                                   DecodeResult<VOLATILE_WRITE_CACHE_ROWS>};
const Feature INTERRUPT_COALESCING{0x08, "Interrupt Coalescing", ALWAYS_READ, DecodeResult<INTERRUPT_COALESCING_ROWS>};
const Feature WRITE_ATOMICITY{0x0A, "Write Atomicity Normal", ALWAYS_READ, DecodeResult<WRITE_ATOMICITY_ROWS>};
const Feature ASYNCHRONOUS_EVENT{0x0B, "Asynchronous Event Configuration", ALWAYS_READ,
                                 DecodeResult<ASYNCHRONOUS_EVENT_ROWS>};
const Feature APST{0x0C, "Autonomous Power State Transition", Bit(IDCTRL::APSTA, 0), DecodeApst,
                   {APST_LENGTH, " Buffer", ApstDumpLength}};
const Feature HOST_MEMORY_BUFFER{0x0D, "Host Memory Buffer", Whole(IDCTRL::HMPRE, 4),
                                 [](const Reading& r, Json::Value& p) {
                                     AddResultRows(r, HOST_MEMORY_BUFFER_ROWS, p);
                                     AddDataRows(r, HOST_MEMORY_BUFFER_DATA_ROWS, p);
                                 },
                                 {4096, " Data Buffer", [](const Data&) { return uint32_t{16}; }}};
const Feature TIMESTAMP_FEATURE{0x0E, "Timestamp", Bit(IDCTRL::ONCS, 6),
                                [](const Reading& r, Json::Value& p) { AddDataRows(r, TIMESTAMP_ROWS, p); },
                                {8, "", [](const Data&) { return uint32_t{8}; }}, /* asksResult */ false};
// Read only when KAS (the keep alive granularity, in 100 ms units) is exactly
// 1: a controller with any other granularity, 0 or not, is not asked.
const Feature KEEP_ALIVE{0x0F, "Keep Alive Timer", Capability(Whole(IDCTRL::KAS, 2), 1),
                         DecodeResult<KEEP_ALIVE_ROWS>};
const Feature THERMAL_MANAGEMENT{0x10, "Host Controlled Thermal Management", Bit(IDCTRL::HCTMA, 0),
                                 DecodeResult<THERMAL_MANAGEMENT_ROWS>};
const Feature NON_OPERATIONAL_POWER_STATE{0x11, "Non-Operational Power State Config", Bit(IDCTRL::CTRATT, 1),
                                          DecodeResult<NON_OPERATIONAL_POWER_STATE_ROWS>};
const Feature READ_RECOVERY_LEVEL{0x12, "Read Recovery Level Config", ALWAYS_READ,
                                  DecodeResult<READ_RECOVERY_LEVEL_ROWS>};
const Feature PREDICTABLE_LATENCY_CONFIG{0x13, "Predictable Latency Mode Config", ALWAYS_READ,
                                         DecodeResult<PREDICTABLE_LATENCY_CONFIG_ROWS>};
const Feature PREDICTABLE_LATENCY_WINDOW{0x14, "Predictable Latency Mode Window", ALWAYS_READ,
                                         DecodeResult<PREDICTABLE_LATENCY_WINDOW_ROWS>};
const Feature LBA_STATUS{0x15, "LBA Status Information", ALWAYS_READ, DecodeResult<LBA_STATUS_ROWS>};

}  // namespace

int ReadFeature(NVME_ID fd, unsigned int fid, unsigned int cdw11, unsigned int* result, unsigned char* data,
                int dataLength, Json::Value& metadataCommands, Json::Value& commandTimes) {
    return SendGetFeatures(fd, fid, cdw11, result, data, dataLength, metadataCommands, commandTimes, false);
}

int ReadOptionalFeature(NVME_ID fd, unsigned int fid, unsigned int cdw11, unsigned int* result, unsigned char* data,
                        int dataLength, Json::Value& metadataCommands, Json::Value& commandTimes) {
    return SendGetFeatures(fd, fid, cdw11, result, data, dataLength, metadataCommands, commandTimes, true);
}

int GetFeature01(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(ARBITRATION, fd, info, commandTimes, settings, idctrl);
}

int GetFeature02(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(POWER_MANAGEMENT, fd, info, commandTimes, settings, idctrl);
}

int GetFeature04(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    // The switch is read before the guard: a switch that is not a boolean
    // reaches the caller instead of failing the feature.
    if (!SwitchOn(settings, TEMPERATURE_THRESHOLD.fid)) return 0;
    return ReadAndDecode(TEMPERATURE_THRESHOLD, fd, info, commandTimes, settings, idctrl);
}

int GetFeature05(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(ERROR_RECOVERY, fd, info, commandTimes, settings, idctrl);
}

int GetFeature06(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(VOLATILE_WRITE_CACHE, fd, info, commandTimes, settings, idctrl);
}

int GetFeature08(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(INTERRUPT_COALESCING, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0A(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(WRITE_ATOMICITY, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0B(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(ASYNCHRONOUS_EVENT, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0C(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(APST, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0D(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(HOST_MEMORY_BUFFER, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0E(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(TIMESTAMP_FEATURE, fd, info, commandTimes, settings, idctrl);
}

int GetFeature0F(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(KEEP_ALIVE, fd, info, commandTimes, settings, idctrl);
}

int GetFeature10(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(THERMAL_MANAGEMENT, fd, info, commandTimes, settings, idctrl);
}

int GetFeature11(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(NON_OPERATIONAL_POWER_STATE, fd, info, commandTimes, settings, idctrl);
}

int GetFeature12(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(READ_RECOVERY_LEVEL, fd, info, commandTimes, settings, idctrl);
}

int GetFeature13(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(PREDICTABLE_LATENCY_CONFIG, fd, info, commandTimes, settings, idctrl);
}

int GetFeature14(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(PREDICTABLE_LATENCY_WINDOW, fd, info, commandTimes, settings, idctrl);
}

int GetFeature15(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl) {
    return ReadAndDecode(LBA_STATUS, fd, info, commandTimes, settings, idctrl);
}

}  // namespace vorn
