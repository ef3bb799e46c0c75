// Checks of what the quorvex runs of guest-run.sh wrote, run in the virtual
// machine right after them. Each run has its own log directory in the working
// directory, holding its documents, its trace log, "console.txt" and
// "exit-status". The expected values are what QEMU 7.2's emulated controller
// reports (serial number QUORVEXE2E0001, one 1 GiB namespace of 512-byte
// blocks, NN 256) and what the guest's sysfs and block layer hold.
//
// The suites named CriticalWarning* check the second boot, whose controller
// reports the temperature critical warning (smart_critical_warning=2); the
// others check the first boot.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "e2e_support.h"
#include "vorn.h"

namespace {

namespace fs = std::filesystem;
using e2e::FirstLine;
using e2e::PaddedWithBlanks;
using e2e::SYSFS_CONTROLLER;
using e2e::ValueOf;

const std::string BLOCK_DEVICE = "/dev/nvme0n1";
const std::string SYSFS_BLOCK = "/sys/block/nvme0n1/";

// The critical-warning parameters of the SMART / Health log that the rules
// file no-critical-warning.rules.json forbids.
const std::vector<std::string> CRITICAL_WARNINGS = {
    "Available Space Below Threshold", "Temperature Over/Under Threshold", "NVM Subsystem Unreliable",
    "Media in Read-only", "Volatile Memory Backup Failed"};

// The document of a file, null (after a failure) when it cannot be read.
Json::Value ReadDocument(const std::string& path) {
    Json::Value document;
    try {
        vorn::ReadJsonFile(path, document);
    } catch (const std::exception& error) {
        ADD_FAILURE() << path << ": " << error.what();
        return Json::Value();
    }
    return document;
}

int ExitStatusOf(const std::string& run) {
    const std::string text = FirstLine(run + "/exit-status");
    return text.empty() ? -1 : std::stoi(text);
}

// The files a run wrote in its log directory, besides the two of guest-run.sh.
std::set<std::string> FilesOf(const std::string& run) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(run)) names.insert(entry.path().filename().string());
    names.erase("console.txt");
    names.erase("exit-status");
    return names;
}

// "2,097,152" -> 2097152; "9 (2^9=512) *" -> 9: the leading number.
uint64_t LeadingNumber(const std::string& text) {
    std::string digits;
    for (char c : text) {
        if (c == ',') continue;
        if (c < '0' || c > '9') break;
        digits += c;
    }
    return digits.empty() ? UINT64_MAX : std::stoull(digits);
}

// A timestamp text "2026-12-14 08:07:49.032" (" DST" may follow) in
// milliseconds; only differences of two of them are used.
int64_t Milliseconds(const std::string& timestamp) {
    std::tm parts{};
    std::istringstream in(timestamp);
    in >> std::get_time(&parts, "%Y-%m-%d %H:%M:%S");
    char dot = 0;
    int milliseconds = 0;
    in >> dot >> milliseconds;
    EXPECT_FALSE(in.fail()) << timestamp;
    return static_cast<int64_t>(timegm(&parts)) * 1000 + milliseconds;
}

// The admin command names of a document, repeats of one name folded into one.
std::vector<std::string> CommandNames(const Json::Value& document) {
    std::vector<std::string> names;
    for (const Json::Value& record : document["_metadata"]["commands"]) {
        const std::string name = record["admin command"].asString();
        if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
}

template <typename Request>
uint64_t BlockDeviceValue(unsigned long request) {
    Request value{};
    const int fd = open(BLOCK_DEVICE.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0) << BLOCK_DEVICE;
    if (fd < 0) return 0;
    EXPECT_EQ(ioctl(fd, request, &value), 0);
    close(fd);
    return static_cast<uint64_t>(value);
}

void ExpectSummaryEnd(const Json::Value& summary, int code, const std::string& message) {
    EXPECT_EQ(summary["_cmd"]["return code"].asInt(), code);
    EXPECT_EQ(summary["_cmd"]["result"].asString(), code == 0 ? "PASS" : "FAIL");
    EXPECT_EQ(summary["_cmd"]["message"].asString(), message);
    EXPECT_FALSE(summary["_cmd"]["begin time"].asString().empty());
    EXPECT_FALSE(summary["_cmd"]["end time"].asString().empty());
}

// A sample's own commands all reached the summary's command times list.
void ExpectEveryCommandInTheSummary(const Json::Value& summary, const Json::Value& document) {
    std::set<std::string> times;
    for (const Json::Value& record : summary["command times"]) times.insert(record.toStyledString());
    for (const Json::Value& record : document["_metadata"]["commands"]) {
        EXPECT_EQ(times.count(record.toStyledString()), 1u) << record.toStyledString();
    }
}

// ---------------------------------------------------------------- read, one sample
// read-all.cmd.json: every read setting true, one sample.
class ReadEverything : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        document_ = ReadDocument("read-all/nvme.info.json");
        summary_ = ReadDocument("read-all/read.summary.json");
    }
    static std::string Value(const std::string& parameter) { return ValueOf(document_, parameter); }
    static Json::Value document_;
    static Json::Value summary_;
};
Json::Value ReadEverything::document_;
Json::Value ReadEverything::summary_;

TEST_F(ReadEverything, EndsWithZeroAndWritesTheDocumentSummaryAndTrace) {
    EXPECT_EQ(ExitStatusOf("read-all"), 0);
    EXPECT_EQ(FilesOf("read-all"),
              (std::set<std::string>{"nvme.info.json", "read.summary.json", "quorvex.trace.log"}));
    EXPECT_EQ(document_["_metadata"]["file type"].asString(), "nvme info");
    // The emulated controller answers every command of this reading.
    EXPECT_EQ(document_["_metadata"]["result"].asString(), "PASS");
    EXPECT_EQ(document_["_metadata"]["read status"].asString(), "All commands passed");

    ExpectSummaryEnd(summary_, 0, " No errors found ");
    const Json::Value& samples = summary_["read details"]["sample"];
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0]["message"].asString(), "PASSED");
    EXPECT_EQ(samples[0]["return code"].asInt(), 0);
    EXPECT_EQ(samples[0]["Composite Temperature"].asString(), "50 C");
    EXPECT_EQ(samples[0]["Current Power State"].asString(), "0");
    EXPECT_EQ(summary_["command times"].size(), document_["_metadata"]["commands"].size());
    ExpectEveryCommandInTheSummary(summary_, document_);
    // The copy of the settings leaves out the compare file and the rules.
    EXPECT_FALSE(summary_["_settings"].isMember("compare file"));
    EXPECT_FALSE(summary_["_settings"].isMember("rules"));
    EXPECT_EQ(summary_["_settings"]["common"]["nvme path"].asString(), e2e::DRIVE_PATH);
}

TEST_F(ReadEverything, SendsTheCommandsTheControllerSupports) {
    // Not sent, by the controller's Identify data: the Device Self-test log
    // (OACS bit 4), telemetry (LPA bit 3), the Persistent Event log (LPA bit
    // 4), and the features 0Ch, 0Dh, 0Fh, 10h and 11h (APSTA, HMPRE, KAS,
    // HCTMA and NOPSC all zero). Namespaces 1 to NN (256) are identified, of
    // which only namespace 1 is active.
    const std::vector<std::string> expected = {
        "Identify Controller", "Identify Namespace 1", "Get Log Page 0x01", "Get Log Page 0x02",
        "Get Log Page 0x03", "Get Log Page 0x04", "Get Log Page 0x05", "Get Feature 1", "Get Feature 2",
        "Get Feature 4", "Get Feature 4 (0x100000)", "Get Feature 5", "Get Feature 6", "Get Feature 8",
        "Get Feature 10", "Get Feature 11", "Get Feature 14"};
    EXPECT_EQ(CommandNames(document_), expected);
    int namespaces = 0;
    for (const Json::Value& record : document_["_metadata"]["commands"]) {
        if (record["admin command"].asString() == "Identify Namespace 1") ++namespaces;
        EXPECT_EQ(record["return code"].asInt(), 0) << record["admin command"].asString();
    }
    EXPECT_EQ(namespaces, 256);

    const struct {
        const char* parameter;
        const char* value;
    } features[] = {
        {"Arbitration Burst (AB)", "No Limit"},
        {"Current Power State (PS)", "0"},
        {"Composite Temperature Over Threshold", "70 C"},
        {"Composite Temperature Under Threshold", "-273 C"},
        {"Time Limited Error Recovery (TLER)", "No Timeout"},
        {"Volatile Write Cache Enable (WCE)", "Enabled"},
        {"Aggregation Time (TIME)", "No Delay"},
        {"Disable Normal (DN)", "Not Supported"},
        {"Namespace Attribute Notices Enable", "Enabled"},  // the kernel driver enables it
        {"Timestamp Origin", "Host Programmed"},             // the kernel driver sets the timestamp
        {"Timestamp Stopped", "False"},
    };
    for (const auto& f : features) EXPECT_EQ(Value(f.parameter), f.value) << f.parameter;
    for (const char* absent : {"Autonomous Power State Transition Enable (APSTE)", "Keep Alive Timeout (KATO)"}) {
        EXPECT_FALSE(document_["nvme"]["parameters"].isMember(absent)) << absent;
    }
    // Every log page and feature read was dumped ("log hex data" true).
    for (const char* dump : {"Identify Controller", "Identify Namespace 1", "log page 0x01", "log page 0x02",
                             "log page 0x03", "log page 0x04", "log page 0x05", "Feature 0Eh: Timestamp"}) {
        EXPECT_TRUE(document_["raw hex data"].isMember(dump)) << dump;
    }
}

TEST_F(ReadEverything, IdentifyControllerAsTheKernelDriverReadIt) {
    EXPECT_EQ(Value("PCI Vendor ID (VID)"), "0x1B36");
    EXPECT_EQ(Value("PCI Subsystem Vendor ID (SSVID)"), "0x1AF4");
    EXPECT_EQ(Value("Model Number (MN)"), FirstLine(SYSFS_CONTROLLER + "model"));
    EXPECT_EQ(Value("Model Number (MN)"), PaddedWithBlanks("QEMU NVMe Ctrl", 40));
    EXPECT_EQ(Value("Serial Number (SN)"), FirstLine(SYSFS_CONTROLLER + "serial"));
    EXPECT_EQ(Value("Serial Number (SN)"), PaddedWithBlanks("QUORVEXE2E0001", 20));
    EXPECT_EQ(Value("Firmware Revision (FR)"), FirstLine(SYSFS_CONTROLLER + "firmware_rev"));
    EXPECT_EQ(Value("Version (VER)"), "1.4.0");
    EXPECT_EQ(Value("Highest Version Detected"), "1.4.0");
    EXPECT_EQ(Value("Number of Namespaces (NN)"), "256");
    EXPECT_EQ(Value("Model"), "QEMU NVMe Ctrl");
    EXPECT_EQ(Value("Model No Spaces"), "QEMU_NVMe_Ctrl");
    EXPECT_EQ(Value("OS Location"), e2e::DRIVE_PATH);
    // The read command rewrites the description with the PCI address.
    EXPECT_EQ(Value("PCI Location"), "Bus 0, device 2, function 0");
    EXPECT_EQ(Value("Unique Description"), "NVMe 0 [0:2:0] - Unknown QEMU NVMe Ctrl 1GB");
    EXPECT_EQ(document_["_metadata"]["system"]["hostname"].asString(), "quorvex-vm");
}

TEST_F(ReadEverything, NamespaceOneAsTheBlockLayerSeesIt) {
    const uint64_t blocks = LeadingNumber(Value("Namespace 1 Size in LBA (NSZE)"));
    const std::string format = Value("Namespace 1 Active LBA Format");
    const std::string dataSize = Value("Namespace 1 LBA " + format + " Data Size (LBADS)");
    ASSERT_NE(LeadingNumber(dataSize), UINT64_MAX) << dataSize;
    const uint64_t blockBytes = uint64_t{1} << LeadingNumber(dataSize);
    EXPECT_EQ(dataSize.substr(dataSize.size() - 2), " *");  // marked as the format in use

    EXPECT_EQ(blockBytes, BlockDeviceValue<int>(BLKSSZGET));
    EXPECT_EQ(std::to_string(blockBytes), FirstLine(SYSFS_BLOCK + "queue/logical_block_size"));
    EXPECT_EQ(blocks * blockBytes, BlockDeviceValue<uint64_t>(BLKGETSIZE64));
    // sysfs counts 512-byte sectors whatever the block size.
    EXPECT_EQ(std::to_string(blocks * blockBytes / 512), FirstLine(SYSFS_BLOCK + "size"));
    EXPECT_EQ(Value("Size"), std::to_string(blocks * blockBytes) + " Bytes");
    EXPECT_EQ(Value("Size in GiB"), "1.0 GiB");
    EXPECT_EQ(Value("Namespace 1 Size in GiB"), "1.0 GiB");
    EXPECT_EQ(Value("Namespace 1 Capacity (NCAP)"), Value("Namespace 1 Size in LBA (NSZE)"));
}

TEST_F(ReadEverything, SmartHealthTemperaturesAndCriticalWarnings) {
    EXPECT_EQ(Value("Composite Temperature"), "50 C");  // QEMU reports 323 K
    EXPECT_EQ(Value("Warning Composite Temperature Threshold (WCTEMP)"), "70 C");
    EXPECT_EQ(Value("Critical Composite Temperature Threshold (CCTEMP)"), "100 C");
    EXPECT_EQ(Value("Warning Composite Temperature Time"), "0 Min");
    EXPECT_EQ(Value("Critical Composite Temperature Time"), "0 Min");
    for (const std::string& warning : CRITICAL_WARNINGS) EXPECT_EQ(Value(warning), "No") << warning;
    EXPECT_EQ(Value("Percentage Used"), "0 %");
    EXPECT_EQ(Value("Media and Data Integrity Errors"), "0");
}

TEST_F(ReadEverything, FirmwareSlotAndErrorLog) {
    EXPECT_EQ(Value("Firmware Active Slot"), "1");
    EXPECT_EQ(Value("Firmware Slots"), "1");
    // QEMU 7.2 fills slot 1 of the Firmware Slot Information log with the
    // fixed text "1.0", not with its Identify Controller FR (its version).
    EXPECT_EQ(Value("Firmware Slot 1 Revision"), PaddedWithBlanks("1.0", 8));
    EXPECT_NE(Value("Firmware Slot 1 Revision"), Value("Firmware Revision (FR)"));

    ASSERT_TRUE(document_["nvme"]["error log"].isArray());
    EXPECT_EQ(document_["nvme"]["error log"].size(), 0u);
    EXPECT_EQ(Value("Total Errors"), "0");
    EXPECT_EQ(Value("Number of Error Information Log Entries"), "0");
}

// ---------------------------------------------------------------- read, five samples
// read-samples.cmd.json: five samples at 200 ms, the rules file
// no-critical-warning, no compare file (every sample compared with sample 1),
// "log sample rate" 0, "fail limit" 10.
TEST(ReadSamples, PassTheRulesAndTheComparisonWithSampleOne) {
    EXPECT_EQ(ExitStatusOf("read-samples"), 0);
    // Samples 1 and 5 only: the first and the last, none failed.
    EXPECT_EQ(FilesOf("read-samples"), (std::set<std::string>{"nvme.info.sample-1.json", "nvme.info.sample-5.json",
                                                               "read.summary.json", "quorvex.trace.log"}));
    const Json::Value summary = ReadDocument("read-samples/read.summary.json");
    ExpectSummaryEnd(summary, 0, " No errors found on 5 samples");
    const Json::Value& samples = summary["read details"]["sample"];
    ASSERT_EQ(samples.size(), 5u);
    for (const Json::Value& sample : samples) {
        EXPECT_EQ(sample["message"].asString(), "PASSED");
        EXPECT_EQ(sample["return code"].asInt(), 0);
    }
    EXPECT_EQ(summary["read details"]["static mismatches"].asInt(), 0);
    EXPECT_EQ(summary["read details"]["counter mismatches"].asInt(), 0);
    EXPECT_EQ(summary["_settings"]["rules file"].asString(), "no-critical-warning");
    // The schedule: five intervals of 200 ms, the wait after the last included.
    EXPECT_GE(Milliseconds(summary["read details"]["end time"].asString()) -
                  Milliseconds(summary["read details"]["begin time"].asString()),
              1000 - 1);

    const Json::Value first = ReadDocument("read-samples/nvme.info.sample-1.json");
    const Json::Value last = ReadDocument("read-samples/nvme.info.sample-5.json");
    for (const Json::Value* document : {&first, &last}) {
        EXPECT_EQ((*document)["_metadata"]["result"].asString(), "PASS");
        ASSERT_TRUE((*document)["rule violations"].isArray());
        EXPECT_EQ((*document)["rule violations"].size(), 0u);
    }
    // Sample 1 is labelled, not compared; sample 5 is compared with it.
    EXPECT_FALSE(first.isMember("compare mismatches"));
    EXPECT_EQ(first["nvme"]["parameters"]["Power On Hours"]["compare type"].asString(), "counter");
    EXPECT_EQ(first["nvme"]["parameters"]["Host Timestamp"]["compare type"].asString(), "ignore");
    EXPECT_EQ(last["compare mismatches"].size(), 0u);
    EXPECT_EQ(last["static mismatches"].asInt(), 0);
    EXPECT_EQ(last["counter mismatches"].asInt(), 0);
    // What changes between samples is ignored: the host's and the drive's clocks.
    std::set<std::string> changed;
    for (const Json::Value& mismatch : last["all mismatches"]) {
        changed.insert(mismatch["name"].asString());
        EXPECT_EQ(mismatch["compare_type"].asString(), "ignore") << mismatch["name"].asString();
    }
    EXPECT_TRUE(changed.count("Host Timestamp"));
}

// ---------------------------------------------------------------- steps of the system clock
// read-samples.cmd.json at -i 2000 while the system clock was set back 10 s
// (about 3 s in) and forward an hour (about 7 s in): every elapsed time is the
// run's own, measured on the monotonic clock.

// An elapsed time text ("10.02 Seconds (10.021)", "-851.70 Milliseconds") in
// milliseconds.
double ElapsedMilliseconds(const std::string& text) {
    std::istringstream in(text);
    double number = 0;
    std::string unit;
    in >> number >> unit;
    EXPECT_FALSE(in.fail()) << text;
    const struct {
        const char* unit;
        double milliseconds;
    } units[] = {{"Milliseconds", 1}, {"Seconds", 1000}, {"Minutes", 60000}, {"Hours", 3600000}};
    for (const auto& u : units) {
        if (unit == u.unit) return number * u.milliseconds;
    }
    ADD_FAILURE() << "no elapsed time: " << text;
    return -1;
}

// The text after `marker` on each console line that holds it.
std::vector<std::string> ConsoleTextsAfter(const std::string& run, const std::string& marker) {
    std::ifstream console(run + "/console.txt");
    std::vector<std::string> texts;
    for (std::string line; std::getline(console, line);) {
        const auto at = line.find(marker);
        if (at != std::string::npos) texts.push_back(line.substr(at + marker.size()));
    }
    return texts;
}

TEST(ReadClockSteps, ElapsedTimesAreTheRunsOwn) {
    const std::string run = "read-clock-steps";
    EXPECT_EQ(ExitStatusOf(run), 0);
    const Json::Value summary = ReadDocument(run + "/read.summary.json");
    ExpectSummaryEnd(summary, 0, " No errors found on 5 samples");

    // Sample n ends its wait at n intervals of 2,000 ms; a sample takes well
    // under a second here, so each time lies within a few seconds of that.
    const double slack = 5000;
    const std::vector<std::string> progress = ConsoleTextsAfter(run, " samples completed in ");
    ASSERT_EQ(progress.size(), 5u);
    for (std::size_t i = 0; i < progress.size(); ++i) {
        const double scheduled = 2000.0 * static_cast<double>(i + 1);
        EXPECT_GE(ElapsedMilliseconds(progress[i]), scheduled) << progress[i];
        EXPECT_LT(ElapsedMilliseconds(progress[i]), scheduled + slack) << progress[i];
    }
    const std::vector<std::string> runTime = ConsoleTextsAfter(run, " Run Time:           ");
    ASSERT_EQ(runTime.size(), 1u);
    EXPECT_EQ(summary["read details"]["run time"].asString(), runTime[0]);
    EXPECT_GE(ElapsedMilliseconds(runTime[0]), 10000.0);
    EXPECT_LT(ElapsedMilliseconds(runTime[0]), 10000.0 + slack);

    for (const Json::Value& sample : summary["read details"]["sample"]) {
        const double took = ElapsedMilliseconds(sample["run time"].asString());
        EXPECT_GE(took, 0.0) << sample["run time"].asString();
        EXPECT_LT(took, slack) << sample["run time"].asString();
    }
    for (const Json::Value& record : summary["command times"]) {
        EXPECT_GE(record["time in ms"].asDouble(), 0.0) << record["admin command"].asString();
        EXPECT_LT(record["time in ms"].asDouble(), slack) << record["admin command"].asString();
    }
}

// ---------------------------------------------------------------- read against a compare file
// read-all.cmd.json with -c read-all/nvme.info.json: the first run's document.
TEST(ReadCompare, SecondRunMatchesTheFirstRunsDocument) {
    EXPECT_EQ(ExitStatusOf("read-compare"), 0);
    EXPECT_EQ(FilesOf("read-compare"),
              (std::set<std::string>{"nvme.info.json", "read.summary.json", "quorvex.trace.log"}));
    const Json::Value document = ReadDocument("read-compare/nvme.info.json");
    EXPECT_EQ(document["_metadata"]["result"].asString(), "PASS");
    ASSERT_TRUE(document["compare mismatches"].isArray());
    EXPECT_EQ(document["compare mismatches"].size(), 0u);
    EXPECT_EQ(document["static mismatches"].asInt(), 0);
    for (const Json::Value& mismatch : document["all mismatches"]) {
        EXPECT_EQ(mismatch["compare_type"].asString(), "ignore") << mismatch["name"].asString();
    }
    // Sample 1 itself was compared: every parameter carries its compare type.
    for (const Json::Value& entry : document["nvme"]["parameters"]) {
        EXPECT_TRUE(entry.isMember("compare type")) << entry["name"].asString();
    }
    EXPECT_EQ(document["nvme"]["parameters"]["Serial Number (SN)"]["compare type"].asString(), "exact");

    const Json::Value summary = ReadDocument("read-compare/read.summary.json");
    ExpectSummaryEnd(summary, 0, " No errors found ");
    EXPECT_FALSE(summary["_settings"].isMember("compare file"));
}

// ---------------------------------------------------------------- self-test and sanitize
// The emulated controller supports neither (OACS bit 4 and SANICAP are 0):
// each command ends at its capability check with its status and summary,
// having sent Identify Controller only.
void ExpectCapabilityEnd(const std::string& run, const std::string& summaryFile, const std::string& details,
                         int status, const std::string& message) {
    SCOPED_TRACE(run);
    EXPECT_EQ(ExitStatusOf(run), status);
    EXPECT_EQ(FilesOf(run), (std::set<std::string>{summaryFile, "quorvex.trace.log"}));
    const Json::Value summary = ReadDocument(run + "/" + summaryFile);
    ExpectSummaryEnd(summary, status, message);
    EXPECT_TRUE(summary.isMember(details));
    EXPECT_TRUE(summary[details].isNull());
    ASSERT_EQ(summary["command times"].size(), 1u);
    EXPECT_EQ(summary["command times"][0]["admin command"].asString(), "Identify Controller");
    EXPECT_EQ(summary["command times"][0]["return code"].asInt(), 0);
}

TEST(SelfTestCommand, EndsWithNotSupported) {
    ExpectCapabilityEnd("selftest", "selftest.summary.json", "selftest details", 30,
                        "Device does NOT support self-test");
}

TEST(SanitizeCommand, EndsWithBlockEraseNotSupported) {
    ExpectCapabilityEnd("sanitize", "sanitize.summary.json", "sanitize details", 40,
                        "Device does NOT support block erase");
}

// ---------------------------------------------------------------- second boot
// The controller reports the temperature critical warning (bit 1) from the
// start: every sample fails the rules file, fewer than the "fail limit" of
// 10, so the run ends with 21 and every failing sample is kept.
TEST(CriticalWarningReadSamples, FailTheRulesAndKeepEveryFailingSample) {
    EXPECT_EQ(ExitStatusOf("read-samples"), 21);
    std::set<std::string> expectedFiles = {"read.summary.json", "quorvex.trace.log"};
    for (int n = 1; n <= 5; ++n) expectedFiles.insert("nvme.info.sample-" + std::to_string(n) + ".json");
    EXPECT_EQ(FilesOf("read-samples"), expectedFiles);

    const Json::Value summary = ReadDocument("read-samples/read.summary.json");
    ExpectSummaryEnd(summary, 21, " Found errors on 5 samples of 5 total samples");
    const Json::Value& samples = summary["read details"]["sample"];
    ASSERT_EQ(samples.size(), 5u);
    for (Json::ArrayIndex i = 0; i < samples.size(); ++i) {
        EXPECT_EQ(samples[i]["message"].asString(), "Sample " + std::to_string(i + 1) + " failed verify");
        EXPECT_EQ(samples[i]["return code"].asInt(), 1);
    }

    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("sample " + std::to_string(n));
        const Json::Value document = ReadDocument("read-samples/nvme.info.sample-" + std::to_string(n) + ".json");
        // Every command passed: the sample fails by its rules only.
        EXPECT_EQ(document["_metadata"]["result"].asString(), "PASS");
        for (const std::string& warning : CRITICAL_WARNINGS) {
            EXPECT_EQ(ValueOf(document, warning), warning == "Temperature Over/Under Threshold" ? "Yes" : "No")
                << warning;
        }
        const Json::Value& violations = document["rule violations"];
        ASSERT_EQ(violations.size(), 1u);
        EXPECT_EQ(violations[0]["name"].asString(), "Temperature Over/Under Threshold");
        EXPECT_EQ(violations[0]["value"].asString(), "Yes");
        EXPECT_EQ(violations[0]["rule operator"].asString(), "match");
        EXPECT_EQ(violations[0]["rule limit"].asString(), "No");
        // The warning stays: samples 2 to 5 match sample 1.
        if (n > 1) {
            EXPECT_EQ(document["compare mismatches"].size(), 0u);
        }
    }
}

}  // namespace
