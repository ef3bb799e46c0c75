#include "log_page_error.h"

#include <algorithm>
#include <string>

#include "decode_table.h"

namespace vorn {

namespace {

constexpr uint32_t ENTRY_LENGTH = 64;
static_assert(sizeof(VORN_NVME_LOGPAGE_01_DATA) == ENTRY_LENGTH * MAX_LOGPAGE1_ERRORS, "256 entries of 64 bytes");

// Byte offsets within one Error Information log entry (NVMe 1.4 layout).
namespace ENTRY {
constexpr std::size_t ERROR_COUNT = 0;                 // 8 bytes; 0 marks an unused entry
constexpr std::size_t SUBMISSION_QUEUE_ID = 8;         // 2 bytes
constexpr std::size_t COMMAND_ID = 10;                 // 2 bytes
constexpr std::size_t STATUS = 12;                     // 2 bytes: bit 0 phase tag, bits 15:1 status field
constexpr std::size_t PARAMETER_ERROR_LOCATION = 14;   // 2 bytes: bits 7:0 byte, bits 10:8 bit
constexpr std::size_t LBA = 16;                        // 8 bytes
constexpr std::size_t NAMESPACE = 24;                  // 4 bytes
constexpr std::size_t VENDOR_SPECIFIC_INFO = 28;       // 0, or the log page that holds it
constexpr std::size_t TRANSPORT_TYPE = 29;
constexpr std::size_t COMMAND_SPECIFIC_INFO = 32;      // 8 bytes
constexpr std::size_t TRANSPORT_TYPE_SPECIFIC = 40;    // 2 bytes
}  // namespace ENTRY

using namespace ENTRY;

constexpr uint8_t TRANSPORT_TCP = 3;
constexpr char NOT_SPECIFIC[] = "Not Specific";
constexpr char NOT_APPLICABLE[] = "Not Applicable";
constexpr char RESERVED[] = "Reserved";

// What the decoding of one entry works with: its 64 bytes, the controller's
// version and the highest detected version that the version gates raise.
struct Context {
    const unsigned char* entry;
    unsigned int version;
    unsigned int& highestVersion;

    uint64_t Value(Field field) const { return FieldValue(entry, ENTRY_LENGTH, field); }
    bool Gate14(uint64_t field) { return IsVersion1p4(version, highestVersion, field); }
};

using Row = DecodeRow<Context>;
constexpr auto Always = vorn::Always<Context>;

bool Gate14(Context& c, uint64_t value) { return c.Gate14(value); }

std::string Number(const Context&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v)); }
std::string Plain(const Context&, uint64_t v) { return std::to_string(v); }

// `Text` for a field of all ones (the entry's "no value"), else the number.
template <uint64_t AllOnes, const char* Text>
std::string NumberUnless(const Context& c, uint64_t v) {
    return v == AllOnes ? std::string(Text) : Number(c, v);
}

// Both halves of the parameter error location read "Not Specific" when the
// whole word is FFFFh.
std::string ErrorLocation(const Context& c, uint64_t v) {
    return c.Value(Whole(PARAMETER_ERROR_LOCATION, 2)) == 0xFFFF ? std::string(NOT_SPECIFIC) : Plain(c, v);
}

std::string VendorSpecificInfo(const Context&, uint64_t v) {
    if (v == 0) return NOT_APPLICABLE;
    if (v < 0x80) return "Invalid Value";
    return ToHexString(static_cast<uint8_t>(v), 2);  // the vendor specific log page identifier
}

std::string TransportType(const Context&, uint64_t v) {
    if (v == 0xFE) return "Intra-host";
    return Choice(v, {NOT_APPLICABLE, "RDMA", "Fibre Channel", "TCP", RESERVED});
}

// Only TCP defines this word (the TCP transport's error information).
std::string TransportTypeInfo(const Context& c, uint64_t v) {
    return c.Value(Whole(TRANSPORT_TYPE, 1)) == TRANSPORT_TCP ? Number(c, v) : std::string(RESERVED);
}

// The members of one error entry, in the order written.
const Row ENTRY_ROWS[] = {
    {"Error Count", Whole(ERROR_COUNT, 8), Always, Number},
    {"Submission Queue ID", Whole(SUBMISSION_QUEUE_ID, 2), Always, NumberUnless<0xFFFF, NOT_SPECIFIC>},
    {"Command ID", Whole(COMMAND_ID, 2), Always, NumberUnless<0xFFFF, NOT_SPECIFIC>},
    {"Phase Tag", Bits(STATUS, 2, 0, 1), Always, [](const Context&, uint64_t v) { return ToHexString(v, 1); }},
    {"Status Field", Bits(STATUS, 2, 1, 15), Always, [](const Context&, uint64_t v) { return ToHexString(v, 4); }},
    {"Bit Location", Bits(PARAMETER_ERROR_LOCATION, 2, 8, 3), Always, ErrorLocation},
    {"Byte Location", Bits(PARAMETER_ERROR_LOCATION, 2, 0, 8), Always, ErrorLocation},
    {"LBA", Whole(LBA, 8), Always, NumberUnless<~uint64_t{0}, NOT_APPLICABLE>},
    {"Namespace", Whole(NAMESPACE, 4), Always, NumberUnless<0xFFFFFFFF, NOT_APPLICABLE>},
    {"Vendor Specific Info", Whole(VENDOR_SPECIFIC_INFO, 1), Always, VendorSpecificInfo},
    {"Transport Type", Whole(TRANSPORT_TYPE, 1), Gate14, TransportType},
    {"Command Specific Info", Whole(COMMAND_SPECIFIC_INFO, 8), Always, [](const Context&, uint64_t v) { return ToHexString(v, 16); }},
    // The key begins with a blank.
    {" Transport Type Info", Whole(TRANSPORT_TYPE_SPECIFIC, 2), Gate14, TransportTypeInfo},
};

}  // namespace

int ConvertLogPage1(Json::Value& info, const VORN_NVME_LOGPAGE_01_DATA* page,
                    const VORN_NVME_IDENTIFY_CONTROLLER_DATA& idctrl, uint32_t bytesRead) {
    // ELPE is 0's based: 255 gives 256 entries.
    const uint32_t entriesKept = uint32_t{idctrl.U8(IDCTRL::ELPE)} + 1u;
    const bool complete = LogPageHolds(0x01, bytesRead, uint64_t{entriesKept} * ENTRY_LENGTH);
    const uint32_t entriesRead = std::min(entriesKept, bytesRead / ENTRY_LENGTH);

    unsigned int highestVersion = ReadCarriedVersion(info);
    Json::Value& errorLog = info["nvme"]["error log"] = Json::Value(Json::arrayValue);
    const unsigned int version = idctrl.U32(IDCTRL::VER);
    unsigned int used = 0;
    for (uint32_t k = 0; k < entriesRead; ++k) {
        Context context{page->Bytes(k * ENTRY_LENGTH, ENTRY_LENGTH), version, highestVersion};
        if (context.Value(Whole(ERROR_COUNT, 8)) == 0) continue;  // unused entries may lie between used ones
        Json::Value entry(Json::objectValue);
        AddMembers(context, ENTRY_ROWS, entry);
        errorLog.append(entry);
        ++used;
    }
    // Written also for a short page: the dispatcher sizes the hex dump by it.
    AddParameter(info["nvme"]["parameters"], "Total Errors", ToNumberString(used));
    StoreCarriedVersion(info, highestVersion);
    return complete ? 0 : 1;
}

}  // namespace vorn
