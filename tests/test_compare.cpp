// Compare types and the comparison of a reading with a compare document.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include <json/json.h>

#include "log_capture.h"
#include "nvme_compare.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace {

// Checks how a compare type is chosen for each parameter and how vorn::CompareNvmeInfo compares a
// new reading with a compare document. The table test passes a run type, name, source and counter
// flag to vorn::GetCompareType and expects the text given in the row. The fixture builds both
// documents from one list of name pairs. Each comparison test then calls CompareNvmeInfo once and
// checks what it writes into the reading: the "all mismatches" and "compare mismatches" records,
// the static and counter counts, and the "compare type" label on each parameter entry. The compare
// document must come out unchanged.
struct CompareTypeCase {
    // The run compare type. The last three rows show that a differently cased or empty text gets
    // the default rules: "All" gives ignore for Total Errors, where "all" gives exact.
    const char* run;
    const char* name;
    const char* source;
    // With false, Power On Hours under the default rules becomes "ignore" instead of "counter".
    // The Log Page 2 warning flags listed with false stay "exact".
    bool countersAllowed;
    const char* expected;
};

// One row or more for each rule, in rule order.
const CompareTypeCase COMPARE_TYPE_CASES[] = {
    {"all", "Host Timestamp", "Calculated", true, "ignore"},
    {"all", "Host Timestamp Decoded", "Calculated", true, "ignore"},
    {"all", "Total Errors", "Log Page 1", true, "exact"},
    {"all", "Power On Hours", "Log Page 2", true, "exact"},
    {"all", "Firmware Revision (FR)", "Identify Controller", true, "exact"},
    {"default", "Host Memory Descriptor List Address (HMDLAL)", "Get Feature 0Dh", true, "ignore"},
    {"default", "Host Memory Descriptor List Address (HMDLAU)", "Get Feature 0Dh", true, "ignore"},
    {"default", "Timestamp", "Get Feature 0Eh", true, "ignore"},
    {"default", "Timestamp Decoded", "Get Feature 0Eh", true, "ignore"},
    {"default", "Namespace 1 Utilization (NUSE)", "Identify Namespace", true, "ignore"},
    {"default", "Highest Version Detected", "Calculated", true, "ignore"},
    {"default", "Total Errors", "Log Page 1", true, "ignore"},
    {"default", "Supported Admin Commands", "Log Page 5", true, "ignore"},
    {"default", "Current Self-Test Operation", "Log Page 6", true, "ignore"},
    {"default", "Total Events", "Log Page D", true, "ignore"},
    {"default", "Current Power State (PS)", "Get Feature 02h", true, "ignore"},
    {"firmware", "Firmware Revision (FR)", "Identify Controller", true, "ignore"},
    {"default", "Firmware Revision (FR)", "Identify Controller", true, "exact"},
    {"firmware", "Firmware Slot 1 Revision", "Log Page 3", true, "ignore"},
    {"default", "Firmware Slot 1 Revision", "Log Page 3", true, "exact"},
    {"default", "Composite Temperature", "Log Page 2", true, "ignore"},
    {"default", "Temperature Sensor 3", "Log Page 2", true, "ignore"},
    {"default", "Temperature Sensor 3 Over Threshold", "Get Feature 04h", true, "exact"},
    {"default", "Available Space Below Threshold", "Log Page 2", false, "exact"},
    {"default", "Media in Read-only", "Log Page 2", false, "exact"},
    {"default", "Temperature Over/Under Threshold", "Log Page 2", false, "exact"},
    {"default", "Volatile Memory Backup Failed", "Log Page 2", false, "exact"},
    {"default", "Persistent Memory Unreliable", "Log Page 2", false, "exact"},
    {"default", "NVM Subsystem Unreliable", "Log Page 2", false, "exact"},
    {"default", "EG Available Space Below Threshold", "Log Page 2", false, "exact"},
    {"default", "EG Media in Read-only", "Log Page 2", false, "exact"},
    {"default", "EG NVM Subsystem Unreliable", "Log Page 2", false, "exact"},
    {"default", "Percent Throttled", "Log Page 2", true, "ignore"},
    {"default", "Power On Hours", "Log Page 2", true, "counter"},
    {"firmware", "Data Units Written", "Log Page 2", true, "counter"},
    {"default", "Power On Hours", "Log Page 2", false, "ignore"},
    {"default", "Model", "Calculated", true, "exact"},
    {"default", "Arbitration Burst (AB)", "Get Feature 01h", true, "exact"},
    // Run compare types are exact texts: anything else gives the default rules.
    {"All", "Total Errors", "Log Page 1", true, "ignore"},
    {"FIRMWARE", "Firmware Revision (FR)", "Identify Controller", true, "exact"},
    {"", "Power On Hours", "Log Page 2", true, "counter"},
};

// Each row is checked on its own, and a failure names its row through the streamed run, name,
// source and flag. Pairs of rows such as Firmware Revision under firmware and under default show
// which rule wins for each run.
TEST(GetCompareType, EveryRuleInOrder) {
    for (const CompareTypeCase& c : COMPARE_TYPE_CASES) {
        EXPECT_EQ(vorn::GetCompareType(c.run, c.name, c.source, c.countersAllowed), c.expected)
            << c.run << " / " << c.name << " / " << c.source << " / " << c.countersAllowed;
    }
}

// ---------------------------------------------------------------------------
// Comparison
// ---------------------------------------------------------------------------
class CompareNvmeInfo : public ::testing::Test {
protected:
    // Google Test calls this once before the first test of the suite, so ExpandParameterInfo is
    // shared by every comparison below and is not repeated before each test.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }

    // An earlier reading and a new one of the same drive: a firmware update,
    // a counter that grew and one that fell, a new temperature and timestamp,
    // a changed firmware slot, and an error log the earlier reading lacked.
    void SetUp() override {
        // Each pair gives one parameter's value in the compare document (before) and in the new
        // reading (now). Serial Number and Media in Read-only are equal on both sides; the other
        // six differ.
        const struct {
            const char* name;
            const char* before;
            const char* now;
        } pairs[] = {
            {"Serial Number (SN)", "S123", "S123"},
            {"Firmware Revision (FR)", "1.0", "1.1"},
            {"Power Cycles", "10", "11"},
            {"Power On Hours", "1,235", "1,234"},
            {"Composite Temperature", "35 C", "40 C"},
            {"Host Timestamp", "1,000 mS", "2,000 mS"},
            {"Firmware Slot 1 Revision", "A", "B"},
            {"Media in Read-only", "No", "No"},
        };
        for (const auto& pair : pairs) {
            vorn::AddParameter(compare_["nvme"]["parameters"], pair.name, pair.before);
            vorn::AddParameter(info_["nvme"]["parameters"], pair.name, pair.now);
        }
        // Total Errors exists only in the new reading, so it is the one parameter missing from the
        // compare document.
        vorn::AddParameter(info_["nvme"]["parameters"], "Total Errors", "0");
    }

    // Builds a mismatch record with the six keys the comparison writes, so a whole expected record
    // can be compared with EXPECT_EQ. A record with an extra or a missing key would differ.
    static Json::Value Record(const std::string& name, const std::string& value, const std::string& compareValue,
                              const std::string& type, const std::string& delta, const std::string& message) {
        Json::Value record;
        record["name"] = name;
        record["value"] = value;
        record["compare_value"] = compareValue;
        record["compare_type"] = type;
        record["delta"] = delta;
        record["message"] = message;
        return record;
    }

    // The message of an ordinary mismatch. For example, Differs("Power Cycles", "11", "10") gives
    // 'Power Cycles' value '11' does not match compare value '10'.
    static std::string Differs(const std::string& name, const std::string& value, const std::string& compareValue) {
        return "'" + name + "' value '" + value + "' does not match compare value '" + compareValue + "'";
    }

    // Lists the names of mismatch records in their stored order, for tests that check only which
    // parameters appear.
    static std::vector<std::string> Names(const Json::Value& records) {
        std::vector<std::string> names;
        for (const Json::Value& record : records) names.push_back(record["name"].asString());
        return names;
    }

    // Reads the "compare type" label (with a space, unlike the records' "compare_type") that the
    // comparison writes onto each parameter entry of the reading.
    std::string TypeOf(const std::string& name) { return info_["nvme"]["parameters"][name]["compare type"].asString(); }

    Json::Value compare_;
    Json::Value info_;
};

TEST_F(CompareNvmeInfo, DefaultRules) {
    // A copy taken before the call, so the test can show afterwards that the comparison only reads
    // the compare document.
    const Json::Value compareBefore = compare_;
    // Captures every level down to verbose, so the debug line about the same drive can be checked
    // along with the error lines.
    vorn_test::LogCapture log(plog::verbose);
    // Returns false because three parameters fail; the other mismatches are only listed.
    EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "default"));

    const std::string fr = "Firmware Revision (FR)";
    const std::string poh = "Power On Hours";
    const std::string slot = "Firmware Slot 1 Revision";
    // Records come in name order, which is the order in which jsoncpp keeps the reading's members.
    // They include every difference whatever its compare type: ignored ones, a counter that rose
    // and the missing Total Errors.
    Json::Value all(Json::arrayValue);
    all.append(Record("Composite Temperature", "40 C", "35 C", "ignore", "5", Differs("Composite Temperature", "40 C", "35 C")));
    // Numeric text gives a numeric delta: 1.1 minus 1.0 is 0.100. The letters of the slot revision
    // give "Mismatch" instead.
    all.append(Record(fr, "1.1", "1.0", "exact", "0.100", Differs(fr, "1.1", "1.0")));
    all.append(Record(slot, "B", "A", "exact", "Mismatch", Differs(slot, "B", "A")));
    // Thousands separators and the unit are handled in the delta: 2,000 mS minus 1,000 mS gives
    // 1,000.
    all.append(Record("Host Timestamp", "2,000 mS", "1,000 mS", "ignore", "1,000", Differs("Host Timestamp", "2,000 mS", "1,000 mS")));
    all.append(Record("Power Cycles", "11", "10", "counter", "1", Differs("Power Cycles", "11", "10")));
    all.append(Record(poh, "1,234", "1,235", "counter", "-1", Differs(poh, "1,234", "1,235")));
    // A parameter with no compare entry keeps its rule's compare type in the record (ignore for
    // Total Errors under the default rules). It gets its own message and an empty compare value.
    all.append(Record("Total Errors", "0", "", "ignore", "Compare value missing", "'Total Errors' parameter missing in compare file"));
    EXPECT_EQ(info_["all mismatches"], all);

    // Only failures go here: the two exact mismatches and the counter that fell. Power Cycles rose
    // from 10 to 11, so it passes.
    Json::Value failures(Json::arrayValue);
    failures.append(all[1]);
    failures.append(all[2]);
    // A counter that fell has the same fields as all[5] but a message of its own.
    failures.append(Record(poh, "1,234", "1,235", "counter", "-1", "'Power On Hours' value '1,234' is less than compare value '1,235'"));
    EXPECT_EQ(info_["compare mismatches"], failures);
    // The static count holds the two exact failures (firmware revision and slot), and the counter
    // count holds the fallen counter. The missing parameter is in neither.
    EXPECT_EQ(info_["static mismatches"], 2);
    EXPECT_EQ(info_["counter mismatches"], 1);

    EXPECT_EQ(TypeOf("Serial Number (SN)"), "exact");
    EXPECT_EQ(TypeOf("Power Cycles"), "counter");
    EXPECT_EQ(TypeOf("Host Timestamp"), "ignore");
    // The entry without a compare value is labelled missing rather than with its rule's type.
    EXPECT_EQ(TypeOf("Total Errors"), "missing");
    EXPECT_EQ(compare_, compareBefore);  // only read
    // One error line per failure, each with the failure's message after "Compare fail: ".
    EXPECT_EQ(log.Messages(plog::error).size(), 3u);
    EXPECT_TRUE(log.Contains(plog::error, "Compare fail: " + failures[2]["message"].asString()));
    // Equal serial numbers mark the same drive, which lets counters be compared.
    EXPECT_TRUE(log.Contains(plog::debug, " Comparing against the same drive"));
}

// Under firmware rules both firmware revisions are ignored, so only the fallen Power On Hours
// fails. The seven listed mismatches are the same as under the default rules.
TEST_F(CompareNvmeInfo, FirmwareRulesIgnoreTheFirmware) {
    EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "firmware"));
    EXPECT_EQ(Names(info_["compare mismatches"]), std::vector<std::string>{"Power On Hours"});
    EXPECT_EQ(info_["all mismatches"].size(), 7u);
    EXPECT_EQ(info_["static mismatches"], 0);
    EXPECT_EQ(info_["counter mismatches"], 1);
    EXPECT_EQ(TypeOf("Firmware Revision (FR)"), "ignore");
    EXPECT_EQ(TypeOf("Firmware Slot 1 Revision"), "ignore");
}

// Under all rules every mismatch except Host Timestamp fails, including those the default rules
// ignore or treat as counters.
TEST_F(CompareNvmeInfo, AllRulesCompareEverythingButTheHostTimestamp) {
    EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "all"));
    EXPECT_EQ(Names(info_["compare mismatches"]),
              (std::vector<std::string>{"Composite Temperature", "Firmware Revision (FR)", "Firmware Slot 1 Revision",
                                        "Power Cycles", "Power On Hours", "Total Errors"}));
    EXPECT_EQ(info_["static mismatches"], 5);  // the missing parameter is in neither count
    // Zero because no parameter is a counter under all rules; Power Cycles and Power On Hours are
    // among the five static mismatches.
    EXPECT_EQ(info_["counter mismatches"], 0);
    EXPECT_EQ(TypeOf("Host Timestamp"), "ignore");
    // Total Errors, last by name, fails as exact even though it has no compare value to match.
    EXPECT_EQ(info_["compare mismatches"][5]["compare_type"], "exact");
}

// A different serial number in the compare document marks different drives. Counters become
// ignore, and the serial number itself fails as exact.
TEST_F(CompareNvmeInfo, DifferentDrivesIgnoreTheCounters) {
    compare_["nvme"]["parameters"]["Serial Number (SN)"]["value"] = "S999";
    vorn_test::LogCapture log(plog::verbose);
    EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "default"));
    EXPECT_EQ(Names(info_["compare mismatches"]),
              (std::vector<std::string>{"Firmware Revision (FR)", "Firmware Slot 1 Revision", "Serial Number (SN)"}));
    // The three exact failures are firmware revision, slot and serial number; no counter can fail
    // while counters are ignored.
    EXPECT_EQ(info_["static mismatches"], 3);
    EXPECT_EQ(info_["counter mismatches"], 0);
    EXPECT_EQ(TypeOf("Power On Hours"), "ignore");
    EXPECT_TRUE(log.Contains(plog::debug, " Comparing against different drives"));
}

// Without a serial number on either side (a reading taken without Identify
// Controller) nothing says the drives differ: the counters are compared, and
// the Power On Hours that fell fails.
TEST_F(CompareNvmeInfo, ReadingWithoutASerialNumberCountsAsTheSameDrive) {
    // Each pass removes the serial number from one side or both: "compare document" strips it from
    // compare_ only, "new reading" from info_ only, and "both" from each.
    for (const char* side : {"compare document", "new reading", "both"}) {
        // SetUp runs again so each pass starts from the fixture's pairs rather than from the
        // previous pass's documents.
        SetUp();
        SCOPED_TRACE(side);
        if (std::string(side) != "new reading") compare_["nvme"]["parameters"].removeMember("Serial Number (SN)");
        if (std::string(side) != "compare document") info_["nvme"]["parameters"].removeMember("Serial Number (SN)");
        vorn_test::LogCapture log(plog::verbose);
        EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "default"));
        EXPECT_EQ(TypeOf("Power On Hours"), "counter");
        EXPECT_EQ(info_["counter mismatches"], 1);
        EXPECT_TRUE(log.Contains(plog::debug, " Comparing against the same drive"));
    }
}

// A reading equal to its compare document passes with empty lists, and every entry still gets a
// compare type.
TEST_F(CompareNvmeInfo, IdenticalReadingsPass) {
    info_ = compare_;
    EXPECT_TRUE(vorn::CompareNvmeInfo(compare_, info_, "default"));
    EXPECT_EQ(info_["all mismatches"], Json::Value(Json::arrayValue));
    EXPECT_EQ(info_["compare mismatches"], Json::Value(Json::arrayValue));
    EXPECT_EQ(info_["static mismatches"], 0);
    for (const Json::Value& entry : info_["nvme"]["parameters"]) EXPECT_TRUE(entry.isMember("compare type"));
}

// Model is exact under firmware rules and absent from the compare document, so it fails. It sorts
// before Power On Hours, the other failure.
TEST_F(CompareNvmeInfo, MissingExactParameterFailsWithoutCounting) {
    vorn::AddParameter(info_["nvme"]["parameters"], "Model", "Example");
    vorn::CompareNvmeInfo(compare_, info_, "firmware");
    const Json::Value& failures = info_["compare mismatches"];
    ASSERT_EQ(failures.size(), 2u);
    EXPECT_EQ(failures[0], Record("Model", "Example", "", "exact", "Compare value missing",
                                  "'Model' parameter missing in compare file"));
    EXPECT_EQ(TypeOf("Model"), "missing");
    // The missing parameter fails without raising the static count. The count stays at zero
    // because firmware rules ignore both firmware revisions.
    EXPECT_EQ(info_["static mismatches"], 0);
}

// Entries are matched by name whatever the compare document holds around
// them: names before, between and after the reading's, names that begin
// with another name, and bytes beyond ASCII (which sort after every letter).
TEST_F(CompareNvmeInfo, EveryEntryFindsItsCompareEntryByName) {
    // Compare-only names surround the reading's names. "A" sorts first, "Power" and "Power On" are
    // prefixes of reading names, "Power Cycles Extra" extends one, and the non-ASCII names sort
    // after every letter.
    Json::Value& reading = info_["nvme"]["parameters"];
    Json::Value& earlier = compare_["nvme"]["parameters"];
    for (const char* name : {"A", "Power", "Power Cycles Extra", "Power On", "Zz", "\xC3\xA9"}) {
        earlier[name]["name"] = name;
        earlier[name]["value"] = "1";
    }
    // A reading name that begins with the compare-only non-ASCII name but is longer. It has no
    // entry of its own, so it must come out missing.
    reading["\xC3\xA9t\xC3\xA9"]["name"] = "\xC3\xA9t\xC3\xA9";
    reading["\xC3\xA9t\xC3\xA9"]["value"] = "2";
    reading["\xC3\xA9"] = earlier["\xC3\xA9"];
    // Power On exists on both sides, 1 against 2, so it is compared and listed alongside Power On
    // Hours, which follows it.
    reading["Power On"] = earlier["Power On"];
    reading["Power On"]["value"] = "2";
    vorn::CompareNvmeInfo(compare_, info_, "all");
    std::vector<std::string> missing;
    for (const std::string& name : reading.getMemberNames()) {
        if (TypeOf(name) == "missing") missing.push_back(name);
    }
    // Only the two names without a compare entry are missing. The equal non-ASCII entry and every
    // prefix name found their own entries.
    EXPECT_EQ(missing, (std::vector<std::string>{"Total Errors", "\xC3\xA9t\xC3\xA9"}));
    EXPECT_EQ(Names(info_["all mismatches"]),
              (std::vector<std::string>{"Composite Temperature", "Firmware Revision (FR)", "Firmware Slot 1 Revision",
                                        "Host Timestamp", "Power Cycles", "Power On", "Power On Hours",
                                        "Total Errors", "\xC3\xA9t\xC3\xA9"}));
}

TEST_F(CompareNvmeInfo, EditedNumberValueDiffersAsJson) {
    compare_["nvme"]["parameters"]["Media in Read-only"]["value"] = 5;
    compare_["nvme"]["parameters"]["Power Cycles"]["value"] = 11;
    // The number 5 and the text "5" are different JSON values, so the exact Media in Read-only
    // fails.
    info_["nvme"]["parameters"]["Media in Read-only"]["value"] = "5";
    EXPECT_FALSE(vorn::CompareNvmeInfo(compare_, info_, "default"));
    const std::vector<std::string> failed = Names(info_["compare mismatches"]);
    EXPECT_NE(std::find(failed.begin(), failed.end(), "Media in Read-only"), failed.end());  // exact: fails
    EXPECT_EQ(std::find(failed.begin(), failed.end(), "Power Cycles"), failed.end());       // counter: "11" >= "11"
    const std::vector<std::string> listed = Names(info_["all mismatches"]);
    // Power Cycles passes as a counter but is still listed, because the number 11 and the text
    // "11" differ as JSON values.
    EXPECT_NE(std::find(listed.begin(), listed.end(), "Power Cycles"), listed.end());
}

TEST_F(CompareNvmeInfo, NothingIsAddedByLooking) {
    // The compare document lacks the serial number and the new one has no
    // parameters at all: neither gains a member.
    compare_["nvme"]["parameters"].removeMember("Serial Number (SN)");
    const Json::Value compareBefore = compare_;
    Json::Value info;
    info["_metadata"]["result"] = "PASS";
    // Returns true because a reading with no parameters cannot fail. The comparison adds only its
    // four result members and no "nvme" member.
    EXPECT_TRUE(vorn::CompareNvmeInfo(compare_, info, "default"));
    EXPECT_EQ(compare_, compareBefore);
    EXPECT_EQ(info.getMemberNames(), (std::vector<std::string>{"_metadata", "all mismatches", "compare mismatches",
                                                               "counter mismatches", "static mismatches"}));
}

TEST_F(CompareNvmeInfo, CompareDocumentWithoutParametersMissesEverything) {
    // A null document has no parameters, so all nine parameters of the reading are missing and
    // listed.
    EXPECT_FALSE(vorn::CompareNvmeInfo(Json::Value(), info_, "default"));
    EXPECT_EQ(info_["all mismatches"].size(), info_["nvme"]["parameters"].size());
    EXPECT_EQ(TypeOf("Power On Hours"), "missing");
}

// A parameters member that is a string makes the JSON access inside CompareNvmeInfo throw. The
// boundary turns this into a std::runtime_error whose text ends with a location line.
TEST_F(CompareNvmeInfo, MalformedCompareDocumentEndsWithTheLocationLine) {
    compare_["nvme"]["parameters"] = "not an object";
    try {
        vorn::CompareNvmeInfo(compare_, info_, "default");
        FAIL() << "no exception";
    } catch (const vorn::VornError&) {
        FAIL() << "a JSON type error is no library error";
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        // The location is appended as "\n @ function file line", the same format checked in
        // tests/test_errors.cpp.
        const std::string location = "\n @ CompareNvmeInfo source/vorn/source/vorn_nvme 699";
        ASSERT_GE(what.size(), location.size());
        EXPECT_EQ(what.substr(what.size() - location.size()), location);
    }
}

}  // namespace
