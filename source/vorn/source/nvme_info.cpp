#include "nvme_info.h"

#include <chrono>
#include <iomanip>
#include <limits>
#include <sstream>

#include "log_page.h"
#include "nvme_features.h"
#include "vorn_log.h"

namespace vorn {

namespace {

using IdentifyData = VORN_NVME_IDENTIFY_CONTROLLER_DATA;
using NamespaceData = VORN_NVME_IDENTIFY_NAMESPACE_DATA;

// The location of the rethrown exceptions. The texts and line numbers are
// part of the messages that users and scripts see; they are fixed, not taken
// from this file's layout.
const char* const BOUNDARY_NAME = "GetNvmeInfo";
const char* const BOUNDARY_PATH = "source/vorn/source/vorn_nvme";
constexpr int BOUNDARY_STD_LINE = 416;
constexpr int BOUNDARY_OTHER_LINE = 421;

// Identify Namespace fields (NVMe 1.4, Figure 249).
constexpr std::size_t NS_NSZE = 0;    // 8 bytes
constexpr std::size_t NS_FLBAS = 26;  // bits 3:0 select the LBA format in use
constexpr std::size_t NS_LBAF = 128;  // LBA format i at NS_LBAF + 4 i; byte 2 is LBADS
constexpr std::size_t LBAF_LENGTH = 4;
constexpr std::size_t LBAF_LBADS = 2;

// Telemetry log header (NVMe 1.4, Figure 205): Data Area 3 Last Block.
constexpr std::size_t TELEMETRY_DA3LB = 12;  // 2 bytes
constexpr uint32_t TELEMETRY_BLOCK = 512;
using TelemetryHeader = RawStructure<TELEMETRY_BLOCK>;

constexpr uint32_t ERROR_LOG_ENTRY_LENGTH = 64;
constexpr uint64_t PERSISTENT_EVENT_LOG_UNIT = 64 * 1024;  // PELS counts 64 KiB units

constexpr uint64_t LARGEST_SIZE = std::numeric_limits<uint64_t>::max();

// The member `key` of `object`, or a null value when absent: a read-only
// lookup that adds nothing (the settings document and the parameters are
// only read here). A null `object` has no members; any other non-object
// throws Json::LogicError.
const Json::Value& Member(const Json::Value& object, const std::string& key) {
    const Json::Value* found = object.find(key.data(), key.data() + key.size());
    return found != nullptr ? *found : Json::Value::nullSingleton();
}

// A boolean setting: absent or null is false, a number is true when not 0,
// any other type throws Json::LogicError.
bool Setting(const Json::Value& settings, const std::string& key) {
    return Member(settings, key).asBool();
}

// A text of the settings document's "common" object.
std::string CommonSetting(const Json::Value& settings, const std::string& key) {
    return Member(Member(settings, "common"), key).asString();
}

Json::Value& Commands(Json::Value& info) {
    return info["_metadata"]["commands"];
}

Json::Value& Parameters(Json::Value& info) {
    return info["nvme"]["parameters"];
}

// Whether the admin commands recorded from index `first` on are at least one
// and all succeeded: a reader's result does not tell a failed read from a
// failed decoding of data that was read.
bool CommandsSucceededSince(const Json::Value& commands, Json::ArrayIndex first) {
    if (commands.size() <= first) return false;
    for (Json::ArrayIndex i = first; i < commands.size(); ++i) {
        if (Member(commands[i], "return code").asInt() != 0) return false;
    }
    return true;
}

// `value` in fixed notation with `decimals` decimals, rounded.
std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// A text field of Identify Controller data without its padding.
std::string WithoutPadding(std::string text) {
    TrimPadding(text);
    return text;
}

// Step: Identify Controller decoded into the parameters, with "Model" and
// "Model No Spaces" from its "Model Number (MN)". Returns the reader's result;
// `readSucceeded` tells whether the drive delivered the data.
int ReadControllerParameters(NVME_ID fd, IdentifyData& data, Json::Value& info, bool logHexData,
                             unsigned int& highestVersion, Json::Value& commandTimes, bool& readSucceeded) {
    const Json::ArrayIndex first = Commands(info).size();
    const int result = GetIdentifyController(fd, data, info, logHexData, highestVersion, commandTimes);
    readSucceeded = CommandsSucceededSince(Commands(info), first);

    const Json::Value& modelNumber = Member(Member(Member(info, "nvme"), "parameters"), "Model Number (MN)");
    // The parameter keeps the field's raw 40 bytes; the model is without the
    // blanks or NUL bytes that pad it.
    const std::string model = WithoutPadding(Member(modelNumber, "value").asString());
    std::string modelNoSpaces = model;
    for (char& c : modelNoSpaces) {
        if (c == ' ') c = '_';
    }
    Json::Value& parameters = Parameters(info);
    AddParameter(parameters, "Model", model);
    AddParameter(parameters, "Model No Spaces", modelNoSpaces);
    return result;
}

// Step: the namespaces 1 to NN (at most MAX_NAMESPACES_READ of them), one
// zeroed buffer at a time. Every namespace whose Identify Namespace command
// succeeded adds its size; the size parameters follow. Returns the number of
// failed namespaces; `sizeText` receives the size text. The bound is told
// only when `tellBound`: once a run, not at every sample of a day-long run.
int ReadNamespaces(NVME_ID fd, const IdentifyData& idctrl, Json::Value& info, bool logHexData,
                   unsigned int& highestVersion, Json::Value& commandTimes, bool tellBound, std::string& sizeText) {
    const unsigned int controllerVersion = idctrl.U32(IDCTRL::VER);
    const uint32_t reported = idctrl.U32(IDCTRL::NN);
    const uint32_t last = LastNamespaceId(reported);
    if (last < reported && tellBound) {
        VLOG_WARNING("The controller reports " + std::to_string(reported) +
                     " namespaces (NN); a reading identifies at most " + std::to_string(MAX_NAMESPACES_READ) +
                     ", so namespaces 1 to " + std::to_string(last) + " are read");
    }
    int errors = 0;
    uint64_t total = 0;
    bool saturated = false;
    for (uint32_t nsid = 1; nsid <= last; ++nsid) {
        NamespaceData data;
        const Json::ArrayIndex first = Commands(info).size();
        errors += GetIdentifyNamespace(fd, data, nsid, info, logHexData, controllerVersion, highestVersion,
                                       commandTimes);
        if (!CommandsSucceededSince(Commands(info), first)) continue;
        const boost::multiprecision::uint128_t bytes = NamespaceSizeBytes(data, nsid);
        if (bytes > LARGEST_SIZE - total) {
            total = LARGEST_SIZE;
            saturated = true;
        } else {
            total += static_cast<uint64_t>(bytes);
        }
    }
    if (saturated) {
        VLOG_WARNING("The namespaces hold more than " + ToNumberString(LARGEST_SIZE) +
                     " bytes; the size is given as that largest 64-bit value");
    }
    sizeText = AddSizeParameters(total, Parameters(info));
    return errors;
}

// The two-stage read of a telemetry log (07h or 08h) when its setting is true:
// the 512-byte header, then the log up to the last block of Data Area 3. A
// failed header read skips the log without counting (its record still fails
// the verdict). Returns the log reader's result.
int ReadTelemetryLog(unsigned int logId, NVME_ID fd, Json::Value& info, Json::Value& commandTimes,
                     const Json::Value& settings, const IdentifyData& idctrl) {
    if (!Setting(settings, "read log page " + ToHexString(logId, 2).substr(2) + "h")) return 0;
    TelemetryHeader header;
    if (ReadLogPage(logId, TELEMETRY_BLOCK, fd, header.raw, Commands(info), commandTimes, 0) != 0) return 0;
    FormatHexData(header.raw, TELEMETRY_BLOCK, info["raw hex data"]["log page " + std::to_string(logId) + " pre"]);
    // Blocks 0 (the header) to DA3LB: at most 65,536 blocks of 512 bytes.
    const uint32_t size = (static_cast<uint32_t>(header.U16(TELEMETRY_DA3LB)) + 1u) * TELEMETRY_BLOCK;
    return GetLogPage(logId, size, fd, info, commandTimes, settings, idctrl);
}

// The Persistent Event Log, PELS × 64 KiB but at most LOGPAGE_0D_LENGTH; a
// PELS of 0 gives nothing to read.
int ReadPersistentEventLog(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                           const IdentifyData& idctrl) {
    const uint64_t size = static_cast<uint64_t>(idctrl.U32(IDCTRL::PELS)) * PERSISTENT_EVENT_LOG_UNIT;
    if (size == 0) {
        if (Setting(settings, "read log page 0Dh")) {
            VLOG_WARNING("Persistent Event Log not read: the controller reports a size (PELS) of 0");
        }
        return 0;
    }
    const uint32_t bounded = size > LOGPAGE_0D_LENGTH ? LOGPAGE_0D_LENGTH : static_cast<uint32_t>(size);
    return GetLogPage(0x0D, bounded, fd, info, commandTimes, settings, idctrl);
}

// Step: the log pages in their order, each gated by its capability bit.
int ReadLogPages(NVME_ID fd, Json::Value& info, Json::Value& commandTimes, const Json::Value& settings,
                 const IdentifyData& idctrl) {
    const auto page = [&](unsigned int logId, uint32_t size) {
        return GetLogPage(logId, size, fd, info, commandTimes, settings, idctrl);
    };
    // ELPE is 0's based: 1 to 256 entries.
    const uint32_t errorLogSize = (static_cast<uint32_t>(idctrl.U8(IDCTRL::ELPE)) + 1u) * ERROR_LOG_ENTRY_LENGTH;
    int errors = page(0x01, errorLogSize);
    errors += page(0x02, LOGPAGE_02_LENGTH);
    errors += page(0x03, LOGPAGE_03_LENGTH);
    if (idctrl.Bit(IDCTRL::OAES, 8)) errors += page(0x04, LOGPAGE_04_LENGTH);
    if (idctrl.Bit(IDCTRL::LPA, 1)) errors += page(0x05, LOGPAGE_05_LENGTH);
    if (idctrl.Bit(IDCTRL::OACS, 4)) errors += page(0x06, LOGPAGE_06_LENGTH);
    if (idctrl.Bit(IDCTRL::LPA, 3)) {
        errors += ReadTelemetryLog(0x07, fd, info, commandTimes, settings, idctrl);
        errors += ReadTelemetryLog(0x08, fd, info, commandTimes, settings, idctrl);
    }
    if (idctrl.Bit(IDCTRL::LPA, 4)) errors += ReadPersistentEventLog(fd, info, commandTimes, settings, idctrl);
    return errors;
}

using FeatureReader = int (*)(NVME_ID, Json::Value&, Json::Value&, const Json::Value&, const IdentifyData&);

// In reading order. They follow the log pages: the Temperature Threshold
// feature (04h) reads the sensors that the SMART / Health log added.
const FeatureReader FEATURE_READERS[] = {
    GetFeature01, GetFeature02, GetFeature04, GetFeature05, GetFeature06, GetFeature08, GetFeature0A,
    GetFeature0B, GetFeature0C, GetFeature0D, GetFeature0E, GetFeature0F, GetFeature10, GetFeature11,
};

// Step: the calculated parameters of the end of a reading.
void AddCalculatedParameters(const IdentifyData& idctrl, const Json::Value& settings, unsigned int highestVersion,
                             const std::string& sizeText, Json::Value& parameters) {
    AddParameter(parameters, "Highest Version Detected", GetNvmeVersion(highestVersion));
    AddParameter(parameters, "OS Location", CommonSetting(settings, "nvme path"));
    const uint64_t now = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                   std::chrono::system_clock::now().time_since_epoch())
                                                   .count());
    AddParameter(parameters, "Host Timestamp", ToNumberString(now) + " mS");
    AddParameter(parameters, "Host Timestamp Decoded", MillisecondsToDate(now));
    AddParameter(parameters, "Unique Description",
                 GetUniqueDescription(idctrl, CommonSetting(settings, "drive"), sizeText));
}

// The body of GetNvmeInfo, inside its exception boundary.
bool ReadNvmeInfo(NVME_ID fd, IdentifyData& idctrl, const Json::Value& settings, Json::Value& commandTimes,
                  Json::Value& info) {
    VLOG_VERBOSE(std::string("GetNvmeInfo started..."));
    const auto start = vorn::SteadyNow();
    int errors = 0;
    unsigned int highestVersion = 0;
    std::string sizeText;

    const bool logHexData = Setting(settings, "log hex data");
    const bool fillCapabilities = AllZeros(idctrl.raw, sizeof idctrl.raw);

    info["_metadata"]["file type"] = "nvme info";
    info["nvme"]["health status"] = "Unknown";
    info["nvme"]["temp status"] = "Unknown";
    Commands(info) = Json::Value(Json::arrayValue);

    // The capability data is taken only from a read the drive completed: after
    // a failed command the buffer holds nothing to trust. A version that the
    // decoder refuses still fills it.
    IdentifyData controller;
    if (Setting(settings, "read identify controller")) {
        bool readSucceeded = false;
        errors += ReadControllerParameters(fd, controller, info, logHexData, highestVersion, commandTimes,
                                           readSucceeded);
        if (fillCapabilities && readSucceeded) idctrl = controller;
    } else if (fillCapabilities) {
        if (ReadIdentifyController(fd, controller, Commands(info), commandTimes) == 0) {
            idctrl = controller;
        } else {
            ++errors;
        }
    }

    const unsigned int controllerVersion = idctrl.U32(IDCTRL::VER);
    if (highestVersion == 0) highestVersion = controllerVersion;

    if (Setting(settings, "read identify namespace")) {
        // NN comes from the stored capability data, the same at every reading
        // of a run: the reading that stored it is the first to hit the bound.
        errors += ReadNamespaces(fd, idctrl, info, logHexData, highestVersion, commandTimes, fillCapabilities,
                                 sizeText);
    }
    errors += ReadLogPages(fd, info, commandTimes, settings, idctrl);
    for (const FeatureReader read : FEATURE_READERS) {
        errors += read(fd, info, commandTimes, settings, idctrl);
    }

    AddCalculatedParameters(idctrl, settings, highestVersion, sizeText, Parameters(info));
    SetReadVerdict(info);
    VLOG_DEBUG("Get Nvme Information completed in " + GetHiResDiffTimeString(start, 3));
    return errors == 0;
}

}  // namespace

bool GetNvmeInfo(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, const Json::Value& settings,
                 Json::Value& commandTimes, Json::Value& info) {
    try {
        return ReadNvmeInfo(fd, idctrl, settings, commandTimes, info);
    } catch (const VornError&) {
        throw;
    } catch (const std::exception&) {
        RethrowAtBoundary(BOUNDARY_NAME, BOUNDARY_PATH, BOUNDARY_STD_LINE);
    } catch (...) {
        RethrowAtBoundary(BOUNDARY_NAME, BOUNDARY_PATH, BOUNDARY_OTHER_LINE);
    }
}

uint32_t LastNamespaceId(uint32_t numberOfNamespaces) {
    return numberOfNamespaces < MAX_NAMESPACES_READ ? numberOfNamespaces : MAX_NAMESPACES_READ;
}

boost::multiprecision::uint128_t NamespaceSizeBytes(const VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, uint64_t nsid) {
    const unsigned int format = data.U8(NS_FLBAS) & 0x0Fu;
    const unsigned int lbads = data.U8(NS_LBAF + LBAF_LENGTH * format + LBAF_LBADS);
    if (lbads >= 64) {
        VLOG_WARNING("Namespace " + std::to_string(nsid) + " reports logical blocks of 2^" + std::to_string(lbads) +
                     " bytes; its size is not counted");
        return 0;
    }
    return boost::multiprecision::uint128_t(data.U64(NS_NSZE)) << lbads;
}

std::string AddSizeParameters(uint64_t totalBytes, Json::Value& parameters) {
    const double total = static_cast<double>(totalBytes);
    AddParameter(parameters, "Size", std::to_string(totalBytes) + " Bytes");
    AddParameter(parameters, "Size in GiB", Fixed(total / 1024 / 1024 / 1024, 1) + " GiB");
    AddParameter(parameters, "Size in GB", Fixed(total / 1000 / 1000 / 1000, 1) + " GB");
    AddParameter(parameters, "Size in TB", Fixed(total / 1000 / 1000 / 1000 / 1000, 1) + " TB");
    return Fixed(total / 1000 / 1000 / 1000, 0) + "GB";
}

std::string GetUniqueDescription(const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, const std::string& drive,
                                 const std::string& sizeText) {
    const std::string vendor = LookupPciVendor(ToHexString(idctrl.U16(IDCTRL::SSVID), 4));
    const std::string model =
        WithoutPadding(std::string(reinterpret_cast<const char*>(idctrl.Bytes(IDCTRL::MN, 40)), 40));
    return "NVMe " + drive + " : " + VendorModelText(vendor, model, sizeText);
}

void SetReadVerdict(Json::Value& info) {
    std::string failed;
    for (const Json::Value& record : Commands(info)) {
        if (Member(record, "return code").asInt() != 0 && !Member(record, "allowed").asBool()) {
            failed += (failed.empty() ? "" : ", ") + Member(record, "admin command").asString();
        }
    }
    info["_metadata"]["result"] = failed.empty() ? "PASS" : "FAIL";
    info["_metadata"]["read status"] = failed.empty() ? "All commands passed" : failed + " failed";
}

}  // namespace vorn
