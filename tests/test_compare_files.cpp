// Compare files (-c) and rules files (-r) as they lie on disk, through the
// whole program: a reading writes nvme.info.json, later readings of the same
// drive in another state (and of another drive) are compared with that file,
// and a rules file written by hand is checked against readings. Each case
// looks at the verdict in read.summary.json, the sample document written and
// the exit status. The drives are the fixtures of
// tests/program/compare_fixtures.cpp.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "read_command_file.h"
#include "vorn_definitions.h"

namespace {

using vorn_test::ProgramRun;
using vorn_test::ProgramWorkspace;

// A read command file as a user keeps it: Identify Controller and the SMART /
// Health log, one sample, no compare file and no rules file of its own.
Json::Value ReadCommandFile(const std::string& compareType, unsigned int failLimit) {
    Json::Value file = vorn_test::ReadCommandFile("bench drive");
    file["compare type"] = compareType;
    file["interval in ms"] = 0;
    file["fail limit"] = failLimit;
    return file;
}

Json::Value ParseJson(const std::string& text) {
    Json::Value document;
    std::string errors;
    std::istringstream stream(text);
    EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), stream, &document, &errors)) << errors;
    return document;
}

Json::Value ReadJson(const std::string& path) { return ParseJson(vorn_test::ReadWholeFile(path)); }

bool HasLine(const ProgramRun& run, const std::string& line) {
    return ("\n" + run.console).find("\n" + line + "\n") != std::string::npos;
}

// The "message" of every record of a mismatch list.
std::vector<std::string> Messages(const Json::Value& records) {
    std::vector<std::string> messages;
    for (const Json::Value& record : records) messages.push_back(record["message"].asString());
    return messages;
}

// Every record of "all mismatches" as "name | compare_type | delta", without
// the Host Timestamp pair: it changes between any two runs and is ignored.
std::vector<std::string> Differences(const Json::Value& records) {
    std::vector<std::string> differences;
    for (const Json::Value& record : records) {
        const std::string name = record["name"].asString();
        if (name == "Host Timestamp" || name == "Host Timestamp Decoded") {
            EXPECT_EQ(record["compare_type"].asString(), "ignore");
            continue;
        }
        differences.push_back(name + " | " + record["compare_type"].asString() + " | " + record["delta"].asString());
    }
    return differences;
}

const Json::Value& Parameter(const Json::Value& document, const std::string& name) {
    return document["nvme"]["parameters"][name];
}

// The reading the later runs compare with: one sample of the base drive,
// written to base/nvme.info.json.
void WriteBaseReading(ProgramWorkspace& w) {
    w.CommandFile("read.cmd.json", ReadCommandFile("default", 1));
    const ProgramRun run = w.Run({"read", "-n", "0", "-d", "base"}, "compare-base");
    ASSERT_EQ(run.status, 0) << run.console;
}

struct CompareCase {
    const char* name;
    const char* controller;
    const char* compareType;  // the command file's "compare type"
    // One sample: a failed one reaches a fail limit of 1 (status 22) and stays
    // below a fail limit of 2 (status 21).
    unsigned int failLimit;
    int status;
    const char* sampleMessage;  // of the sample record in read.summary.json
    int returnCode;
    int staticMismatches;  // "read details" of read.summary.json, and the document
    int counterMismatches;
    std::vector<std::string> compareMismatches;  // their messages
    std::vector<std::string> allMismatches;      // Differences() of "all mismatches"
    const char* powerOnHoursCompareType;         // the document's entry
};

TEST(CompareFiles, ReadingsComparedWithAnEarlierReadingOnDisk) {
    ProgramWorkspace w;
    w.Drive("0");
    ASSERT_NO_FATAL_FAILURE(WriteBaseReading(w));
    const std::string compareFile = w.Path("base/nvme.info.json");
    // The file on disk labels every entry with the default compare type of
    // the same drive: a comparison must work its compare types out afresh.
    const Json::Value base = ReadJson(compareFile);
    ASSERT_EQ(Parameter(base, "Power On Hours")["value"].asString(), "4,321");
    ASSERT_EQ(Parameter(base, "Power On Hours")["compare type"].asString(), "counter");
    ASSERT_EQ(Parameter(base, "Firmware Revision (FR)")["compare type"].asString(), "exact");

    const CompareCase cases[] = {
        {"the same drive, nothing changed", "compare-base", "default", 1, 0, "PASSED", 0, 0, 0, {}, {}, "counter"},
        {"Power On Hours rose", "compare-hours-rose", "default", 1, 0, "PASSED", 0, 0, 0, {},
         {"Power On Hours | counter | 24"}, "counter"},
        {"Power On Hours fell: a failure at the fail limit", "compare-hours-fell", "default", 1, 22,
         "Sample 1 failed compare", 1, 0, 1,
         {"'Power On Hours' value '4,298' is less than compare value '4,321'"},
         {"Power On Hours | counter | -23"}, "counter"},
        {"the firmware revision changed: a failure below the fail limit", "compare-firmware-changed", "default", 2, 21,
         "Sample 1 failed compare", 1, 1, 0,
         {"'Firmware Revision (FR)' value '2.1.5   ' does not match compare value '2.1.4   '"},
         {"Firmware Revision (FR) | exact | Mismatch"}, "counter"},
        {"the firmware revision changed, compare type firmware", "compare-firmware-changed", "firmware", 1, 0, "PASSED",
         0, 0, 0, {}, {"Firmware Revision (FR) | ignore | Mismatch"}, "counter"},
        {"the composite temperature changed", "compare-hotter", "default", 1, 0, "PASSED", 0, 0, 0, {},
         {"Composite Temperature | ignore | 10"}, "counter"},
        {"another drive whose counters are lower", "compare-other-drive", "default", 1, 22, "Sample 1 failed compare",
         1, 1, 0,
         {"'Serial Number (SN)' value 'QVX0582OTHER        ' does not match compare value 'QVX0417BASE         '"},
         {"Data Units Written | ignore | -31,289", "Data Written | ignore | -16.020", "Percentage Used | ignore | -2",
          "Power Cycles | ignore | -45", "Power On Hours | ignore | -3,114", "Serial Number (SN) | exact | Mismatch"},
         "ignore"},
    };
    for (const CompareCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = std::string("run-") + c.controller + "-" + c.compareType;
        w.CommandFile("read.cmd.json", ReadCommandFile(c.compareType, c.failLimit));
        const ProgramRun run = w.Run({"read", "-n", "0", "-d", directory, "-c", "base/nvme.info.json"}, c.controller);
        EXPECT_EQ(run.status, c.status) << run.console;
        EXPECT_TRUE(HasLine(run, " Compare File:       " + compareFile)) << run.console;

        const Json::Value summary = ReadJson(w.Path(directory + "/read.summary.json"));
        const Json::Value& details = summary["read details"];
        ASSERT_EQ(details["sample"].size(), 1u);
        EXPECT_EQ(details["sample"][0]["message"].asString(), c.sampleMessage);
        EXPECT_EQ(details["sample"][0]["return code"], c.returnCode);
        EXPECT_EQ(details["static mismatches"], c.staticMismatches);
        EXPECT_EQ(details["counter mismatches"], c.counterMismatches);

        const Json::Value document = ReadJson(w.Path(directory + "/nvme.info.json"));
        EXPECT_EQ(Messages(document["compare mismatches"]), c.compareMismatches);
        EXPECT_EQ(Differences(document["all mismatches"]), c.allMismatches);
        EXPECT_EQ(document["static mismatches"], c.staticMismatches);
        EXPECT_EQ(document["counter mismatches"], c.counterMismatches);
        EXPECT_EQ(Parameter(document, "Power On Hours")["compare type"].asString(), c.powerOnHoursCompareType);
    }
    // The compare file is read, never written.
    EXPECT_EQ(ReadJson(compareFile), base);
}

// A rules file as a user writes it: comments, a limit with thousands
// separators, limits with their units.
const char* const BENCH_RULES = R"(// Limits for the drives on the test bench.
{
    "rules": [
        "'Power On Hours' < 50,000",
        /* hotter than this in the rack means a fan has failed */
        "'Composite Temperature' <= 45 C",
        "'Percentage Used' <= 80 %",
        "'Power Cycles' >= 20"
    ]
}
)";

struct RulesCase {
    const char* name;
    const char* controller;
    unsigned int failLimit;
    int status;
    const char* sampleMessage;
    const char* ruleViolations;  // the document's, as JSON text
};

TEST(RulesFiles, ReadingsCheckedAgainstARulesFileWrittenByHand) {
    ProgramWorkspace w;
    w.Drive("0").File("bench.rules.json", BENCH_RULES);
    const RulesCase cases[] = {
        {"every rule holds", "compare-base", 1, 0, "PASSED", "[]"},
        {"the temperature rule fails, at the fail limit", "compare-hotter", 1, 22, "Sample 1 failed verify",
         R"([{"name": "Composite Temperature", "value": "47 C", "rule operator": "<=", "rule limit": "45 C",
              "rule": "'Composite Temperature' <= 45 C",
              "msg": " Failed rule 'Composite Temperature <= 45 C' with value '47 C'"}])"},
        {"the power cycles rule fails, below the fail limit", "compare-other-drive", 2, 21, "Sample 1 failed verify",
         R"([{"name": "Power Cycles", "value": "12", "rule operator": ">=", "rule limit": "20",
              "rule": "'Power Cycles' >= 20", "msg": " Failed rule 'Power Cycles >= 20' with value '12'"}])"},
    };
    for (const RulesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string directory = std::string("run-") + c.controller;
        w.CommandFile("read.cmd.json", ReadCommandFile("default", c.failLimit));
        // The extension is completed: "bench" names bench.rules.json.
        const ProgramRun run = w.Run({"read", "-n", "0", "-d", directory, "-r", "bench"}, c.controller);
        EXPECT_EQ(run.status, c.status) << run.console;
        EXPECT_TRUE(HasLine(run, " Rules File:         " + w.Path("bench.rules.json"))) << run.console;

        const Json::Value summary = ReadJson(w.Path(directory + "/read.summary.json"));
        const Json::Value& sample = summary["read details"]["sample"][0];
        EXPECT_EQ(sample["message"].asString(), c.sampleMessage);
        EXPECT_EQ(sample["return code"], c.status == 0 ? 0 : 1);
        const Json::Value document = ReadJson(w.Path(directory + "/nvme.info.json"));
        EXPECT_EQ(document["rule violations"], ParseJson(c.ruleViolations));
    }
}

}  // namespace
