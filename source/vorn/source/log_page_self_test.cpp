/*
 * Decodes the Device Self-test log into the JSON document. After checking that enough bytes were
 * read, it writes the current operation and its completion as parameters. It then walks every
 * result slot in order, skipping unused ones, and appends one object per used slot to "self-test
 * log". Each object is filled by applying RESULT_ROWS to a Context that holds that slot's 28 bytes
 * and index. The counts of listed and failed results are written last.
 */
#include "log_page_self_test.h"

#include "decode_table.h"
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
// The last slot ends exactly at the page's end, so the slot walk in ConvertLogPage6 stays inside
// the structure.
static_assert(FIRST_RESULT + RESULT_LENGTH * MAX_SELF_TESTS == LOGPAGE_06_LENGTH, "20 results fill the page");

// Fields of one result, at their offsets within it.
constexpr Field RESULT_CODE = Bits(0, 1, 0, 4);
// Byte 0 holds two nibbles: for example, 0x21 is an extended test (type 2) with result code 1,
// shown as "Aborted".
constexpr Field SELF_TEST_CODE = Bits(0, 1, 4, 4);
constexpr Field SEGMENT_NUMBER = Whole(1, 1);
// Byte offset of the Valid Diagnostic Information flags; its bits 0 to 3 gate the Namespace ID,
// Failing LBA, Status Code Type and Status Code rows through IfValid.
constexpr std::size_t VALID_DIAGNOSTIC_INFORMATION = 2;
constexpr Field POWER_ON_HOURS = Whole(4, 8);
constexpr Field NAMESPACE_ID = Whole(12, 4);
constexpr Field FAILING_LBA = Whole(16, 8);
constexpr Field STATUS_CODE_TYPE = Whole(24, 1);
constexpr Field STATUS_CODE = Whole(25, 1);
// A slot with this result code holds no result; it is neither listed nor counted.
constexpr uint64_t UNUSED_RESULT = 0xF;
constexpr uint64_t FAILED_IN_SEGMENT = 7;

// Result codes 5 to 7 count as failed; 1 to 4, 8 and 9 read "Aborted", and 10 to 14 read
// "Reserved".
bool IsFailed(uint64_t resultCode) { return resultCode >= 5 && resultCode <= 7; }

// Short, extended and vendor specific tests by their code: the current
// operation, or the type of a result.
std::string TestText(uint64_t code, const char* none, const char* shortTest, const char* extendedTest) {
    // The caller supplies the texts for codes 0 to 2, so one switch serves both the current
    // operation and each result's type.
    switch (code) {
        case 0: return none;
        case 1: return shortTest;
        case 2: return extendedTest;
        case 0xE: return "Vendor Specific";
        default: return "Reserved";
    }
}

// What the decoding of one result works with: its bytes and its slot.
struct Context {
    const unsigned char* result;
    std::size_t slot;

    // Field offsets are relative to this slot, not to the page.
    uint64_t Value(Field field) const { return FieldValue(result, RESULT_LENGTH, field); }
};

using Format = std::string (*)(const Context&, uint64_t value);
using Row = DecodeRow<Context>;
constexpr auto Always = vorn::Always<Context>;

std::string Plain(const Context&, uint64_t v) { return std::to_string(v); }
std::string Number(const Context&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v)); }

// A diagnostic field: its text when its Valid Diagnostic Information bit is
// set, else the empty text.
template <uint8_t ValidBit, Format Shown>
std::string IfValid(const Context& c, uint64_t v) {
    // For example, if byte 2 is 0x02, only Failing LBA gets a text and the other three diagnostic
    // members are empty.
    return c.Value(Bit(VALID_DIAGNOSTIC_INFORMATION, ValidBit)) == 1 ? Shown(c, v) : std::string();
}

// The members of one listed result, in the order written.
const Row RESULT_ROWS[] = {
    {"Entry", NO_FIELD, Always, [](const Context& c, uint64_t) { return std::to_string(c.slot + 1); }},
    {"Result", RESULT_CODE, Always, [](const Context&, uint64_t v) {
         if (v == 0) return std::string("Passed");
         if (IsFailed(v)) return std::string("Failed");
         return std::string(v <= 9 ? "Aborted" : "Reserved");
     }},
    {"Result Code", RESULT_CODE, Always, Plain},
    {"Type", SELF_TEST_CODE, Always, [](const Context&, uint64_t v) { return TestText(v, "Reserved", "Short", "Extended"); }},
    {"Segment Number", SEGMENT_NUMBER, Always, [](const Context& c, uint64_t v) {
         // The segment number is given only when the result code is 7; otherwise the member is
         // empty.
         return c.Value(RESULT_CODE) == FAILED_IN_SEGMENT ? std::to_string(v) : std::string();
     }},
    {"Namespace ID", NAMESPACE_ID, Always, IfValid<0, Plain>},
    {"Failing LBA", FAILING_LBA, Always, IfValid<1, Number>},
    {"Status Code Type", STATUS_CODE_TYPE, Always, IfValid<2, Plain>},
    {"Status Code", STATUS_CODE, Always, IfValid<3, Plain>},
    {"Power On Hours", POWER_ON_HOURS, Always, Number},
};

}  // namespace

int ConvertLogPage6(Json::Value& info, const VORN_NVME_LOGPAGE_06_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t bytesRead) {
    // On a short read it returns before writing anything into info.
    if (!LogPageHolds(SELF_TEST_LOG, bytesRead, sizeof(VORN_NVME_LOGPAGE_06_DATA))) return 1;
    Json::Value& parameters = info["nvme"]["parameters"];
    Json::Value& selfTestLog = info["nvme"]["self-test log"];
    // Resetting to an empty array keeps a repeated decode into the same info from appending to old
    // entries.
    selfTestLog = Json::Value(Json::arrayValue);
    AddParameter(parameters, "Current Self-Test Operation",
                 TestText(page->U8(CURRENT_OPERATION), "No Test In Progress", "Short Test In Progress",
                          "Extended Test In Progress"));
    AddParameter(parameters, "Current Self-Test Completion", std::to_string(page->U8(CURRENT_COMPLETION)));
    unsigned int listed = 0;
    unsigned int failed = 0;
    for (std::size_t slot = 0; slot < MAX_SELF_TESTS; ++slot) {
        // Slot n starts at byte 4 + 28 n; for example, slot 2 starts at byte 60.
        Context context{page->Bytes(FIRST_RESULT + RESULT_LENGTH * slot, RESULT_LENGTH), slot};
        const uint64_t resultCode = context.Value(RESULT_CODE);
        if (resultCode == UNUSED_RESULT) continue;
        ++listed;
        if (IsFailed(resultCode)) ++failed;
        Json::Value entry(Json::objectValue);
        AddMembers(context, RESULT_ROWS, entry);
        selfTestLog.append(entry);
    }
    AddParameter(parameters, "Current Number Of Self-Tests", std::to_string(listed));
    AddParameter(parameters, "Number Of Failed Self-Tests", std::to_string(failed));
    return 0;
}

}  // namespace vorn
