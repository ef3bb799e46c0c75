#include "nvme_compare.h"

#include <chrono>
#include <string_view>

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
// The texts are views with their lengths known, so that most rules are
// passed over on a length alone: every parameter of a reading is looked up.
struct CompareTypeRule {
    RunType runType;
    std::string_view source;  // empty: any source
    std::string_view name;    // empty: any name
    bool namePrefix;          // the name begins with `name` instead of equalling it
    Counters counters;
    const std::string& result;
};

constexpr std::string_view ANY;
constexpr std::string_view SMART_LOG = "Log Page 2";

// Tried in order; the first rule that applies gives the compare type. Every
// rule after the third is reached only when the run compare type is not "all".
const CompareTypeRule COMPARE_TYPE_RULES[] = {
    // Values that change with every reading, even under "all".
    {RunType::Any, ANY, "Host Timestamp", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Host Timestamp Decoded", false, Counters::Any, COMPARE_IGNORE},
    {RunType::All, ANY, ANY, false, Counters::Any, COMPARE_EXACT},
    {RunType::Any, ANY, "Host Memory Descriptor List Address (HMDLAL)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Host Memory Descriptor List Address (HMDLAU)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Timestamp", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Timestamp Decoded", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Namespace 1 Utilization (NUSE)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, ANY, "Highest Version Detected", false, Counters::Any, COMPARE_IGNORE},
    // Logs of events and history, and the power state.
    {RunType::Any, "Log Page 1", ANY, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page 5", ANY, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page 6", ANY, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Log Page D", ANY, false, Counters::Any, COMPARE_IGNORE},
    {RunType::Any, "Get Feature 02h", ANY, false, Counters::Any, COMPARE_IGNORE},
    // A firmware update is expected.
    {RunType::Firmware, ANY, "Firmware Revision (FR)", false, Counters::Any, COMPARE_IGNORE},
    {RunType::Firmware, "Log Page 3", ANY, false, Counters::Any, COMPARE_IGNORE},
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
    {RunType::Any, SMART_LOG, ANY, false, Counters::Allowed, COMPARE_COUNTER},
    {RunType::Any, SMART_LOG, ANY, false, Counters::NotAllowed, COMPARE_IGNORE},
    {RunType::Any, ANY, ANY, false, Counters::Any, COMPARE_EXACT},
};

bool RunTypeMatches(RunType runType, std::string_view runCompareType) {
    switch (runType) {
        case RunType::All: return runCompareType == "all";
        case RunType::Firmware: return runCompareType == "firmware";
        default: return true;
    }
}

bool NameMatches(const CompareTypeRule& rule, std::string_view name) {
    if (rule.name.empty()) return true;
    if (rule.namePrefix) return name.substr(0, rule.name.size()) == rule.name;
    return name == rule.name;
}

bool CountersMatch(Counters counters, bool countersAllowed) {
    return counters == Counters::Any || countersAllowed == (counters == Counters::Allowed);
}

bool RuleApplies(const CompareTypeRule& rule, std::string_view runCompareType, std::string_view name,
                 std::string_view source, bool countersAllowed) {
    return RunTypeMatches(rule.runType, runCompareType) && (rule.source.empty() || source == rule.source) &&
           NameMatches(rule, name) && CountersMatch(rule.counters, countersAllowed);
}

// The compare type, as one of the COMPARE_ texts themselves.
const std::string& CompareTypeOf(std::string_view runCompareType, std::string_view name, std::string_view source,
                                 bool countersAllowed) {
    for (const CompareTypeRule& rule : COMPARE_TYPE_RULES) {
        if (RuleApplies(rule, runCompareType, name, source, countersAllowed)) return rule.result;
    }
    return COMPARE_EXACT;  // not reached: the last rule applies to everything
}

}  // namespace

std::string GetCompareType(const std::string& runCompareType, const std::string& name, const std::string& source,
                           bool countersAllowed) {
    return CompareTypeOf(runCompareType, name, source, countersAllowed);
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

// A text member as a view: empty when absent or not text.
std::string_view TextView(const Json::Value* member) {
    const char* begin = nullptr;
    const char* end = nullptr;
    if (member == nullptr || !member->isString() || !member->getString(&begin, &end)) return {};
    return std::string_view(begin, static_cast<std::size_t>(end - begin));
}

// The compare type of an entry: its name and source as the document holds
// them (absent, null or another type reads as its text, as MemberText does).
const std::string& EntryCompareType(const std::string& runCompareType, const Json::Value& entry, bool sameDrive) {
    const Json::Value* name = FindMember(entry, "name");
    const Json::Value* source = FindMember(entry, "source");
    if ((name == nullptr || name->isString()) && (source == nullptr || source->isString())) {
        return CompareTypeOf(runCompareType, TextView(name), TextView(source), sameDrive);
    }
    return CompareTypeOf(runCompareType, MemberText(entry, "name"), MemberText(entry, "source"), sameDrive);
}

// Raises, for a list or an object, the error that reading it as text raises;
// a value that has a text is read as text only where a record needs it.
void RequireText(const Json::Value& value) {
    if (value.isArray() || value.isObject()) (void)value.asString();
}

// The compare type is one of the COMPARE_ texts, which live as long as the
// program: the entry refers to it instead of holding a copy.
void SetCompareType(Json::Value& entry, const std::string& compareType) {
    static const Json::StaticString COMPARE_TYPE("compare type");
    entry[COMPARE_TYPE] = Json::StaticString(compareType.c_str());
}

void CompareParameter(Json::Value& entry, const Json::Value* compareEntry, const std::string& compareType,
                      MismatchLists& lists) {
    // The name was read for the compare type already: reading it cannot fail.
    const Json::Value* valueMember = FindMember(entry, "value");
    const Json::Value& value = valueMember == nullptr ? Json::Value::nullSingleton() : *valueMember;
    RequireText(value);

    if (compareEntry == nullptr) {
        const std::string nameText = MemberText(entry, "name");
        const std::string valueText = value.asString();
        SetCompareType(entry, COMPARE_MISSING);
        const Json::Value record = MismatchRecord(nameText, valueText, "", compareType, "Compare value missing",
                                                  "'" + nameText + "' parameter missing in compare file");
        lists.Listed(record);
        if (compareType != COMPARE_IGNORE) lists.Failed(record, nullptr);
        return;
    }

    SetCompareType(entry, compareType);
    const Json::Value* compareMember = FindMember(*compareEntry, "value");
    const Json::Value& compareValue = compareMember == nullptr ? Json::Value::nullSingleton() : *compareMember;
    RequireText(compareValue);
    // Equal values: no record, and a counter that stayed is no failure. The
    // texts are made only for values that differ.
    if (value == compareValue) return;
    const std::string nameText = MemberText(entry, "name");
    const std::string valueText = value.asString();
    const std::string compareText = compareValue.asString();

    const auto record = [&](const std::string& relation) {
        return MismatchRecord(nameText, valueText, compareText, compareType, GetDelta(valueText, compareText),
                              "'" + nameText + "' value '" + valueText + "' " + relation + " compare value '" +
                                  compareText + "'");
    };
    lists.Listed(record("does not match"));
    if (compareType == COMPARE_EXACT) {
        lists.Failed(record("does not match"), "static mismatches");
    } else if (compareType == COMPARE_COUNTER && !GreaterEqual(valueText, compareText)) {
        lists.Failed(record("is less than"), "counter mismatches");
    }
}

// Finds the compare document's entries for the reading's names, asked for in
// the reading's member order: both objects keep their members in the same
// (byte-wise) order, so one pass over the compare entries finds them all.
// Parameters that are no object are looked up one by one, as before.
class CompareEntries {
public:
    explicit CompareEntries(const Json::Value* parameters)
        : parameters_(parameters), inStep_(parameters != nullptr && parameters->isObject()) {
        if (inStep_) {
            next_ = parameters->begin();
            end_ = parameters->end();
        }
    }

    const Json::Value* Find(const char* name, const char* nameEnd) {
        if (!inStep_) return parameters_ == nullptr ? nullptr : parameters_->find(name, nameEnd);
        const std::string_view wanted(name, static_cast<std::size_t>(nameEnd - name));
        for (; next_ != end_; ++next_) {
            char const* keyEnd = nullptr;
            const char* key = next_.memberName(&keyEnd);
            const int order = std::string_view(key, static_cast<std::size_t>(keyEnd - key)).compare(wanted);
            if (order == 0) return &*next_;
            if (order > 0) return nullptr;
        }
        return nullptr;
    }

private:
    const Json::Value* parameters_;
    bool inStep_;
    Json::Value::const_iterator next_;
    Json::Value::const_iterator end_;
};

}  // namespace

bool CompareNvmeInfo(const Json::Value& compareInfo, Json::Value& info, std::string runCompareType) {
    VLOG_VERBOSE("CompareNvmeInfo started...");
    const auto start = vorn::SteadyNow();
    unsigned int failures = 0;
    try {
        MismatchLists lists(info);
        const Json::Value* compareParameters = FindMember(compareInfo, "nvme", "parameters");
        Json::Value* parameters = FindParameters(info);
        const bool sameDrive = IsSameDrive(parameters, compareParameters);
        VLOG_DEBUG(sameDrive ? " Comparing against the same drive" : " Comparing against different drives");

        if (parameters != nullptr) {
            CompareEntries compareEntries(compareParameters);
            for (auto it = parameters->begin(); it != parameters->end(); ++it) {
                Json::Value& entry = *it;
                const std::string& compareType = EntryCompareType(runCompareType, entry, sameDrive);
                char const* nameEnd = nullptr;
                const char* name = it.memberName(&nameEnd);
                CompareParameter(entry, compareEntries.Find(name, nameEnd), compareType, lists);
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
