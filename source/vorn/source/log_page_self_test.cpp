#include "log_page_self_test.h"

#include "decode_table.h"
#include "log_page.h"
#include "vorn_nvme.h"

namespace vorn {

namespace {

// Device Self-test log (NVMe 1.4, Figures 208 and 209): a 4-byte header, then
// MAX_SELF_TESTS results of 28 bytes, the newest first.
constexpr unsigned int SELF_TEST_LOG = 0x06;
constexpr std::size_t CURRENT_OPERATION = 0;
constexpr std::size_t CURRENT_COMPLETION = 1;
constexpr std::size_t FIRST_RESULT = 4;
constexpr std::size_t RESULT_LENGTH = 28;
static_assert(FIRST_RESULT + RESULT_LENGTH * MAX_SELF_TESTS == LOGPAGE_06_LENGTH, "20 results fill the page");

// Fields of one result, at their offsets within it.
constexpr Field RESULT_CODE = Bits(0, 1, 0, 4);
constexpr Field SELF_TEST_CODE = Bits(0, 1, 4, 4);
constexpr Field SEGMENT_NUMBER = Whole(1, 1);
constexpr Field POWER_ON_HOURS = Whole(4, 8);
constexpr uint64_t UNUSED_RESULT = 0xF;
constexpr uint64_t FAILED_IN_SEGMENT = 7;

bool IsFailed(uint64_t resultCode) { return resultCode >= 5 && resultCode <= 7; }

std::string ResultText(uint64_t resultCode) {
    if (resultCode == 0) return "Passed";
    if (IsFailed(resultCode)) return "Failed";
    if (resultCode <= 9) return "Aborted";
    return "Reserved";
}

// Short, extended and vendor specific tests by their code; Operation texts
// the current operation, Type the code of a result.
std::string TestText(uint64_t code, const char* none, const char* shortTest, const char* extendedTest) {
    switch (code) {
        case 0: return none;
        case 1: return shortTest;
        case 2: return extendedTest;
        case 0xE: return "Vendor Specific";
        default: return "Reserved";
    }
}

// A diagnostic field of a result, shown only when its Valid Diagnostic
// Information bit is set.
struct DiagnosticField {
    const char* key;
    unsigned int validBit;
    Field field;
    std::string (*format)(uint64_t value);
};

const DiagnosticField DIAGNOSTIC_FIELDS[] = {
    {"Namespace ID", 0, Whole(12, 4), [](uint64_t v) { return std::to_string(v); }},
    {"Failing LBA", 1, Whole(16, 8), [](uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v)); }},
    {"Status Code Type", 2, Whole(24, 1), [](uint64_t v) { return std::to_string(v); }},
    {"Status Code", 3, Whole(25, 1), [](uint64_t v) { return std::to_string(v); }},
};
constexpr std::size_t VALID_DIAGNOSTIC_INFORMATION = 2;

Json::Value ResultEntry(const unsigned char* result, std::size_t slot) {
    const auto value = [result](Field field) { return FieldValue(result, RESULT_LENGTH, field); };
    const uint64_t resultCode = value(RESULT_CODE);
    Json::Value entry(Json::objectValue);
    entry["Entry"] = std::to_string(slot + 1);
    entry["Result"] = ResultText(resultCode);
    entry["Result Code"] = std::to_string(resultCode);
    entry["Type"] = TestText(value(SELF_TEST_CODE), "Reserved", "Short", "Extended");
    entry["Segment Number"] = resultCode == FAILED_IN_SEGMENT ? std::to_string(value(SEGMENT_NUMBER)) : std::string();
    for (const DiagnosticField& diagnostic : DIAGNOSTIC_FIELDS) {
        const bool valid = value(Bit(VALID_DIAGNOSTIC_INFORMATION, static_cast<uint8_t>(diagnostic.validBit))) == 1;
        entry[diagnostic.key] = valid ? diagnostic.format(value(diagnostic.field)) : std::string();
    }
    entry["Power On Hours"] = ToNumberString(static_cast<unsigned long long>(value(POWER_ON_HOURS)));
    return entry;
}

}  // namespace

int ConvertLogPage6(Json::Value& info, const VORN_NVME_LOGPAGE_06_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t bytesRead) {
    if (!LogPageHolds(SELF_TEST_LOG, sizeof(VORN_NVME_LOGPAGE_06_DATA), bytesRead)) return 1;
    Json::Value& parameters = info["nvme"]["parameters"];
    Json::Value& selfTestLog = info["nvme"]["self-test log"];
    selfTestLog = Json::Value(Json::arrayValue);
    AddParameter(parameters, "Current Self-Test Operation",
                 TestText(page->U8(CURRENT_OPERATION), "No Test In Progress", "Short Test In Progress",
                          "Extended Test In Progress"));
    AddParameter(parameters, "Current Self-Test Completion", std::to_string(page->U8(CURRENT_COMPLETION)));
    unsigned int listed = 0;
    unsigned int failed = 0;
    for (std::size_t slot = 0; slot < MAX_SELF_TESTS; ++slot) {
        const unsigned char* result = page->Bytes(FIRST_RESULT + RESULT_LENGTH * slot, RESULT_LENGTH);
        const uint64_t resultCode = FieldValue(result, RESULT_LENGTH, RESULT_CODE);
        if (resultCode == UNUSED_RESULT) continue;
        ++listed;
        if (IsFailed(resultCode)) ++failed;
        selfTestLog.append(ResultEntry(result, slot));
    }
    AddParameter(parameters, "Current Number Of Self-Tests", std::to_string(listed));
    AddParameter(parameters, "Number Of Failed Self-Tests", std::to_string(failed));
    return 0;
}

}  // namespace vorn
