#include "nvme_compare.h"

#include <chrono>

#include "json_member.h"
#include "nvme_values.h"
#include "vorn.h"
#include "vorn_log.h"

namespace vorn {

// ---------------------------------------------------------------------------
// Compare types
// ---------------------------------------------------------------------------
namespace {

enum class RunType { Any, All, Firmware };
enum class Counters { Any, Allowed, NotAllowed };

// One rule: it applies when the run compare type, the source, the name and the
// counters flag all match; nullptr matches any source or name.
struct CompareTypeRule {
    RunType runType;
    const char* source;
    const char* name;
    bool namePrefix;  // the name begins with `name` instead of equalling it
    Counters counters;
    const std::string& result;
};

const char* const SMART_LOG = "Log Page 2";

// Tried in order; the first rule that applies gives the compare type. Every
// rule after the third is reached only when the run compare type is not "all".
const CompareTypeRule COMPARE_TYPE_RULES[] = {
    // Values that change with every reading, even under "all".
    {RunType::Any, nullptr, "Host Timestamp", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Host Timestamp Decoded", false, Counters::Any, COMPARE_IGNORE},
    {RunType::All, nullptr, nullptr, false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, nullptr, "Host Memory Descriptor List Address (HMDLAL)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Host Memory Descriptor List Address (HMDLAU)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Timestamp", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Timestamp Decoded", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Namespace 1 Utilization (NUSE)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, nullptr, "Highest Version Detected", false, Counters::Any, COMPARE_IGNORE},
    // Logs of events and history, and the power state.
    {RunType::Any, "Log Page 1", nullptr, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page 5", nullptr, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page 6", nullptr, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page D", nullptr, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Get Feature 02h", nullptr, false, Counters::Any, COMPARE_IGNORE},
    // A firmware update is expected.
    {RunType::Firmware, nullptr, "Firmware Revision (FR)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Firmware, "Log Page 3", nullptr, false, Counters::Any, COMPARE_IGNORE},
    // SMART / Health: temperatures vary, critical warnings must not change,
    // everything else is a counter of the same drive.
    {RunType::Any, SMART_LOG, "Composite Temperature", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, SMART_LOG, "Temperature Sensor", true, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, SMART_LOG, "Available Space Below Threshold", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "Media in Read-only", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "Temperature Over/Under Threshold", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "Volatile Memory Backup Failed", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "Persistent Memory Unreliable", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "NVM Subsystem Unreliable", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "EG Available Space Below Threshold", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "EG Media in Read-only", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "EG NVM Subsystem Unreliable", false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, SMART_LOG, "Percent Throttled", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, SMART_LOG, nullptr, false, Counters::Allowed, COMPARE_COUNTER},
    {RunType::Any, SMART_LOG, nullptr, false, Counters::NotAllowed, COMPARE_IGNORE},
    {RunType::Any, nullptr, nullptr, false, Counters::Any, COMPARE_EXACT},
};

bool RunTypeMatches(RunType runType, const std::string& runCompareType) {
    switch (runType) {
        case RunType::All: return runCompareType == "all";
        case RunType::Firmware: return runCompareType == "firmware";
        default: return true;
    }
}

bool NameMatches(const CompareTypeRule& rule, const std::string& name) {
    if (rule.name == nullptr) return true;
    if (rule.namePrefix) return name.compare(0, std::char_traits<char>::length(rule.name), rule.name) == 0;
    return name == rule.name;
}

bool CountersMatch(Counters counters, bool countersAllowed) {
    return counters == Counters::Any || countersAllowed == (counters == Counters::Allowed);
}

bool RuleApplies(const CompareTypeRule& rule, const std::string& runCompareType, const std::string& name,
                 const std::string& source, bool countersAllowed) {
    return RunTypeMatches(rule.runType, runCompareType) && (rule.source == nullptr || source == rule.source) &&
           NameMatches(rule, name) && CountersMatch(rule.counters, countersAllowed);
}

}  // namespace

std::string GetCompareType(const std::string& runCompareType, const std::string& name, const std::string& source,
                           bool countersAllowed) {
    for (const CompareTypeRule& rule : COMPARE_TYPE_RULES) {
        if (RuleApplies(rule, runCompareType, name, source, countersAllowed)) return rule.result;
    }
    return COMPARE_EXACT;  // not reached: the last rule applies to everything
}

// ---------------------------------------------------------------------------
// Comparison with a compare document
// ---------------------------------------------------------------------------
namespace {

// Location of the boundary handlers in the text of a rethrown exception.
const char* const COMPARE_PATH = "source/vorn/source/vorn_nvme";
constexpr int COMPARE_STD_LINE = 699;
constexpr int COMPARE_OTHER_LINE = 704;

const char* const SERIAL_NUMBER = "Serial Number (SN)";

// Both readings come from the same drive unless both name a serial number and
// the two differ.
bool IsSameDrive(const Json::Value* parameters, const Json::Value* compareParameters) {
    const Json::Value* serial = parameters == nullptr ? nullptr : FindMember(*parameters, SERIAL_NUMBER);
    const Json::Value* compareSerial =
        compareParameters == nullptr ? nullptr : FindMember(*compareParameters, SERIAL_NUMBER);
    if (serial == nullptr || compareSerial == nullptr) return true;
    return MemberText(*serial, "value") == MemberText(*compareSerial, "value");
}

// The document's "nvme"/"parameters" for writing, or null when it has none;
// neither member is added by looking.
Json::Value* FindParameters(Json::Value& info) {
    if (FindMember(info, "nvme", "parameters") == nullptr) return nullptr;
    return &info["nvme"]["parameters"];
}

Json::Value MismatchRecord(const std::string& name, const std::string& value, const std::string& compareValue,
                           const std::string& compareType, const std::string& delta, const std::string& message) {
    Json::Value record(Json::objectValue);
    record["name"] = name;
    record["value"] = value;
    record["compare_value"] = compareValue;
    record["compare_type"] = compareType;
    record["delta"] = delta;
    record["message"] = message;
    return record;
}

// The outcome of one comparison, written into the new document as it goes so
// that an exception leaves what was found so far.
class MismatchLists {
public:
    explicit MismatchLists(Json::Value& info) : info_(info) {
        info_["compare mismatches"] = Json::Value(Json::arrayValue);
        info_["all mismatches"] = Json::Value(Json::arrayValue);
        info_["static mismatches"] = 0;
        info_["counter mismatches"] = 0;
    }

    void Listed(const Json::Value& record) { info_["all mismatches"].append(record); }

    // A failure; `countMember` is the count it adds to, or null for none.
    void Failed(const Json::Value& record, const char* countMember) {
        if (countMember != nullptr) info_[countMember] = info_[countMember].asInt() + 1;
        info_["compare mismatches"].append(record);
        ++failures_;
        VLOG_ERROR("Compare fail: " + record["message"].asString());
    }

    unsigned int Failures() const { return failures_; }

private:
    Json::Value& info_;
    unsigned int failures_ = 0;
};

void CompareParameter(Json::Value& entry, const Json::Value* compareEntry, const std::string& compareType,
                      MismatchLists& lists) {
    const std::string name = MemberText(entry, "name");
    const Json::Value* valueMember = FindMember(entry, "value");
    const Json::Value value = valueMember == nullptr ? Json::Value() : *valueMember;
    const std::string valueText = value.asString();

    if (compareEntry == nullptr) {
        entry["compare type"] = COMPARE_MISSING;
        const Json::Value record = MismatchRecord(name, valueText, "", compareType, "Compare value missing",
                                                  "'" + name + "' parameter missing in compare file");
        lists.Listed(record);
        if (compareType != COMPARE_IGNORE) lists.Failed(record, nullptr);
        return;
    }

    entry["compare type"] = compareType;
    const Json::Value* compareMember = FindMember(*compareEntry, "value");
    const Json::Value compareValue = compareMember == nullptr ? Json::Value() : *compareMember;
    const std::string compareText = compareValue.asString();
    const bool differs = value != compareValue;

    const auto record = [&](const std::string& relation) {
        return MismatchRecord(name, valueText, compareText, compareType, GetDelta(valueText, compareText),
                              "'" + name + "' value '" + valueText + "' " + relation + " compare value '" +
                                  compareText + "'");
    };
    if (differs) lists.Listed(record("does not match"));
    if (compareType == COMPARE_EXACT && differs) {
        lists.Failed(record("does not match"), "static mismatches");
    } else if (compareType == COMPARE_COUNTER && !GreaterEqual(valueText, compareText)) {
        lists.Failed(record("is less than"), "counter mismatches");
    }
}

}  // namespace

bool CompareNvmeInfo(const Json::Value& compareInfo, Json::Value& info, std::string runCompareType) {
    VLOG_VERBOSE("CompareNvmeInfo started...");
    const auto start = std::chrono::system_clock::now();
    unsigned int failures = 0;
    try {
        MismatchLists lists(info);
        const Json::Value* compareParameters = FindMember(compareInfo, "nvme", "parameters");
        Json::Value* parameters = FindParameters(info);
        const bool sameDrive = IsSameDrive(parameters, compareParameters);
        VLOG_DEBUG(sameDrive ? " Comparing against the same drive" : " Comparing against different drives");

        if (parameters != nullptr) {
            for (auto it = parameters->begin(); it != parameters->end(); ++it) {
                Json::Value& entry = *it;
                const std::string compareType =
                    GetCompareType(runCompareType, MemberText(entry, "name"), MemberText(entry, "source"), sameDrive);
                const Json::Value* compareEntry =
                    compareParameters == nullptr ? nullptr : FindMember(*compareParameters, it.name());
                CompareParameter(entry, compareEntry, compareType, lists);
            }
        }
        failures = lists.Failures();
    } catch (const VornError&) {
        throw;
    } catch (const std::exception&) {
        RethrowAtBoundary("CompareNvmeInfo", COMPARE_PATH, COMPARE_STD_LINE);
    } catch (...) {
        RethrowAtBoundary("CompareNvmeInfo", COMPARE_PATH, COMPARE_OTHER_LINE);
    }
    VLOG_DEBUG("Compare Nvme Information completed in " + GetHiResDiffTimeString(start, 3) + " with " +
               std::to_string(failures) + " mismatches");
    return failures == 0;
}

}  // namespace vorn
