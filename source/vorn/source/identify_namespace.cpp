/*
 * Reads the Identify Namespace data structure with an admin command and turns namespace 1's copy
 * into "Namespace 1 ..." parameter entries. GetIdentifyNamespace reads through
 * ReadIdentifyNamespace and decodes through ConvertIdentifyNamespace only when the namespace is 1.
 * Decoding first walks NAMESPACE_ROWS in order; each row gives a label, a field, a gate and a text
 * format. All rows share one Context that holds the data, the controller version and the caller's
 * highestVersion. The LBA format entries come next, and the active format's data size they return
 * decides whether the byte-size entries are added last.
 */
#include "identify_namespace.h"

#include <chrono>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "decode_table.h"
#include "nvme_admin_command.h"
#include "vorn_log.h"

namespace vorn {

namespace {

using Data = VORN_NVME_IDENTIFY_NAMESPACE_DATA;
using namespace IDNS;

using Context = GatedContext<Data>;
using Format = std::string (*)(const Context&, uint64_t value);
using Row = DecodeRow<Context>;
// The row gates, instantiated for this file's Context so that table entries can name them
// directly.
constexpr auto Always = vorn::Always<Context>;
constexpr auto Gate13 = vorn::Gate13<Context>;
constexpr auto Gate14 = vorn::Gate14<Context>;

// Conditions -----------------------------------------------------------------

constexpr Field ATOMIC_WRITES = Bit(NSFEAT, 1);
// Used twice: as the "IO Optimize Fields" row and as the condition IoOptimizeField checks before
// it shows NPWG to NOWS.
constexpr Field IO_OPTIMIZE_FIELDS = Bit(NSFEAT, 4);
// Used twice: as the "Format Progress Indicator" row and as the gate HasFormatProgress applies to
// the percent-complete row.
constexpr Field FORMAT_PROGRESS_SUPPORTED = Bit(FPI, 7);

// Shows "Format Percent Complete" only when FPI bit 7 is set. The row's value is ignored, so FPI
// 0x32 (bit 7 clear) hides the percentage 50.
bool HasFormatProgress(Context& c, uint64_t) { return c.Value(FORMAT_PROGRESS_SUPPORTED) == 1; }
// The three Deallocate rows share one gate on the whole DLFEAT byte: the same
// gate on the same byte gives the same answer each time.
bool DeallocateGate(Context& c, uint64_t) { return c.Gate13(c.Value(Whole(DLFEAT, 1))); }

// Value texts ----------------------------------------------------------------
constexpr char RESERVED[] = "Reserved";
// These texts are namespace-scope arrays so that they can be template arguments of ZeroIs and
// AtomicUnit.
constexpr char NO_BOUNDARIES[] = "No boundaries";
constexpr char SAME_AS_AWUN[] = "Same as AWUN";
constexpr char SAME_AS_AWUPF[] = "Same as AWUPF";
constexpr char SAME_AS_ACWU[] = "Same as ACWU";

// Widened before the addition: NLBAF 255 gives 256, a field of FFFFh 65,536.

// `ZeroText` for a field of 0, otherwise the text of `Otherwise`.
template <const char* ZeroText, Format Otherwise>
std::string ZeroIs(const Context& c, uint64_t v) {
    // Example: NABSN 0 gives "No boundaries", while NABSN 8 gives whatever Otherwise (Number in
    // the table) makes of 8.
    return v == 0 ? std::string(ZeroText) : Otherwise(c, v);
}

// NAWUN, NAWUPF and NACWU are defined only when NSFEAT says so; 0 defers to
// the controller's value.
template <const char* ZeroText>
std::string AtomicUnit(const Context& c, uint64_t v) {
    // NSFEAT bit 1 decides first. If it is clear, the text is "Reserved" whatever the field holds.
    // If it is set, NAWUN 0 gives "Same as AWUN" and NAWUN 7 gives Number's text for 7.
    return c.Value(ATOMIC_WRITES) != 1 ? std::string(RESERVED) : ZeroIs<ZeroText, Number>(c, v);
}

// NPWG to NOWS (0's based) are defined only when NSFEAT says so.
std::string IoOptimizeField(const Context& c, uint64_t v) {
    // If NSFEAT bit 4 is clear, each of the five fields reads "Reserved". If it is set, the stored
    // value is shown plus one, so NPWG 7 is reported as 8.
    return c.Value(IO_OPTIMIZE_FIELDS) != 1 ? std::string(RESERVED) : PlusOneNumber(c, v);
}

// Field parameters, in the order written.
const Row NAMESPACE_ROWS[] = {
    {"Namespace 1 Size in LBA (NSZE)", Whole(NSZE, 8), Always, Number},
    {"Namespace 1 Capacity (NCAP)", Whole(NCAP, 8), Always, Number},
    {"Namespace 1 Utilization (NUSE)", Whole(NUSE, 8), Always, Number},
    {"Namespace 1 Thin Provisioning", Bit(NSFEAT, 0), Always, Supported},
    {"Namespace 1 Atomic Writes", ATOMIC_WRITES, Always, Supported},
    {"Namespace 1 Logical Block Error", Bit(NSFEAT, 2), Always, Supported},
    {"Namespace 1 NGUID/EUID Not Reused", Bit(NSFEAT, 3), Gate13, Supported},
    {"Namespace 1 IO Optimize Fields", IO_OPTIMIZE_FIELDS, Gate14, Supported},
    {"Namespace 1 Number of LBA Formats (NLBAF)", Whole(NLBAF, 1), Always, PlusOnePlain},
    {"Namespace 1 Extended Data LBA", Bit(FLBAS, 4), Always, Supported},
    {"Namespace 1 Active LBA Format", Bits(FLBAS, 1, 0, 4), Always, Plain},
    {"Namespace 1 Metadata Transfer Buffer", Bit(MC, 1), Always, Supported},
    {"Namespace 1 Metadata Transfer Extended LBA", Bit(MC, 0), Always, Supported},
    {"Namespace 1 Protection Type 1", Bit(DPC, 0), Always, Supported},
    {"Namespace 1 Protection Type 2", Bit(DPC, 1), Always, Supported},
    {"Namespace 1 Protection Type 3", Bit(DPC, 2), Always, Supported},
    {"Namespace 1 Protection First", Bit(DPC, 3), Always, Supported},
    {"Namespace 1 Protection Last", Bit(DPC, 4), Always, Supported},
    {"Namespace 1 Protection Information Enabled", Bits(DPS, 1, 0, 3), Always, [](const Context&, uint64_t v) { return Choice(v, {"Disabled", "Type 1", "Type 2", "Type 3", "Reserved"}); }},
    {"Namespace 1 Protection Information First", Bit(DPS, 3), Always, [](const Context&, uint64_t v) { return Choice(v, {"Last 8 Bytes", "First 8 Bytes"}); }},
    {"Namespace 1 Shared", Bit(NMIC, 0), Always, Supported},
    {"Namespace 1 Persist Through Power Loss", Bit(RESCAP, 0), Always, Supported},
    {"Namespace 1 Write Exclusive Reservation", Bit(RESCAP, 1), Always, Supported},
    {"Namespace 1 Exclusive Access Reservation", Bit(RESCAP, 2), Always, Supported},
    {"Namespace 1 Write Exclusive Registrants Only Reservation", Bit(RESCAP, 3), Always, Supported},
    {"Namespace 1 Exclusive Access Registrants Only Reservation", Bit(RESCAP, 4), Always, Supported},
    {"Namespace 1 Write Exclusive All Registrants Reservation", Bit(RESCAP, 5), Always, Supported},
    {"Namespace 1 Exclusive Access All Registrants Reservation", Bit(RESCAP, 6), Always, Supported},
    {"Namespace 1 Ignore Existing Key Specification", Bit(RESCAP, 7), Gate13, [](const Context&, uint64_t v) { return Choice(v, {"1.2.1 or earlier", "1.3 or later"}); }},
    {"Namespace 1 Format Progress Indicator", FORMAT_PROGRESS_SUPPORTED, Always, Supported},
    {"Namespace 1 Format Percent Complete", Bits(FPI, 1, 0, 7), HasFormatProgress, Number},
    {"Namespace 1 Deallocate Guard Field", Bit(DLFEAT, 4), DeallocateGate, Supported},
    {"Namespace 1 Deallocate Bit in Write Zeros", Bit(DLFEAT, 3), DeallocateGate, Supported},
    {"Namespace 1 Deallocate Logical Block Value", Bits(DLFEAT, 1, 0, 3), DeallocateGate, [](const Context&, uint64_t v) { return Choice(v, {"Not Reported", "All 00h", "All FFh", "Reserved"}); }},
    {"Namespace 1 Atomic Write Unit Normal (NAWUN)", Whole(NAWUN, 2), Always, AtomicUnit<SAME_AS_AWUN>},
    {"Namespace 1 Atomic Write Unit Power Fail (NAWUPF)", Whole(NAWUPF, 2), Always, AtomicUnit<SAME_AS_AWUPF>},
    {"Namespace 1 Atomic Compare & Write Unit (NACWU)", Whole(NACWU, 2), Always, AtomicUnit<SAME_AS_ACWU>},
    {"Namespace 1 Atomic Boundary Size Normal (NABSN)", Whole(NABSN, 2), Always, ZeroIs<NO_BOUNDARIES, Number>},
    {"Namespace 1 Atomic Boundary Offset (NABO)", Whole(NABO, 2), Always, Number},
    {"Namespace 1 Atomic Boundary Size Power Fail (NABSPF)", Whole(NABSPF, 2), Always, ZeroIs<NO_BOUNDARIES, Number>},
    {"Namespace 1 Optimal IO Boundary (NOIOB)", Whole(NOIOB, 2), Gate13, ZeroIs<NOT_REPORTED, Number>},
    {"Namespace 1 NVM Capacity (NVMCAP)", NO_FIELD, Always, [](const Context& c, uint64_t) { return ToBigNumberString(To128bitNumber(c.data.Bytes(NVMCAP, 16))); }},
    {"Namespace 1 Preferred Write Granularity (NPWG)", Whole(NPWG, 2), Gate14, IoOptimizeField},
    {"Namespace 1 Preferred Write Alignment (NPWA)", Whole(NPWA, 2), Gate14, IoOptimizeField},
    {"Namespace 1 Preferred Deallocate Granularity (NPDG)", Whole(NPDG, 2), Gate14, IoOptimizeField},
    {"Namespace 1 Preferred Deallocate Alignment (NPDA)", Whole(NPDA, 2), Gate14, IoOptimizeField},
    {"Namespace 1 Optimal Write Size (NOWS)", Whole(NOWS, 2), Gate14, IoOptimizeField},
    {"Namespace 1 ANA Group Identifier (ANAGRPID)", Whole(ANAGRPID, 4), Gate14, ZeroIs<NOT_REPORTED, Number>},
    {"Namespace 1 Write Protected", Bit(NSATTR, 0), Gate14, [](const Context&, uint64_t v) { return ToYes(v); }},
    {"Namespace 1 NVM Set Identifier (NVMSETID)", Whole(NVMSETID, 2), Gate14, ZeroIs<NOT_SUPPORTED, Number>},
    {"Namespace 1 Endurance Group Identifier (ENDGID)", Whole(ENDGID, 2), Gate14, ZeroIs<NOT_SUPPORTED, Number>},
    {"Namespace 1 Globally Unique Identifier (NGUID)", NO_FIELD, Always, [](const Context& c, uint64_t) { return GetNguid(c.data.Bytes(NGUID, 16)); }},
    {"Namespace 1 IEEE Extended Unique Identifier (EUI64)", NO_FIELD, Always, [](const Context& c, uint64_t) { return GetEuid(c.data.Bytes(EUI64, 8)); }},
};

// LBA formats 0 to NLBAF. Returns the active format's data size in bytes: 0
// when the active index lies beyond NLBAF, or when its LBADS of 32 or more
// names no size a namespace can have. The dictionary names formats 0 to 15
// only, so a 17th format fails at its first name.
uint64_t AddLbaFormatParameters(const Data& data, Json::Value& parameters) {
    // Held as unsigned int so that NLBAF 255 gives 256 formats instead of wrapping. The header's
    // static_assert keeps format 255 inside the structure.
    const unsigned int formats = data.U8(NLBAF) + 1u;
    // FLBAS bits 3:0, so the active index is 0 to 15. An index of NLBAF or more never matches in
    // the loop, which leaves the size at 0.
    const unsigned int active = data.U8(FLBAS) & 0x0Fu;
    uint64_t activeDataSize = 0;
    for (unsigned int index = 0; index < formats; ++index) {
        // Each format is 4 bytes. Example: format 2 starts at 128 + 4 × 2 = 136, with MS at 136,
        // LBADS at 138 and RP at 139.
        const std::size_t format = LBAF + LBAF_LENGTH * index;
        const std::string prefix = "Namespace 1 LBA " + std::to_string(index);
        const uint16_t ms = data.U16(format + LBAF_MS);
        const uint8_t lbads = data.U8(format + LBAF_LBADS);
        const std::string marker = index == active ? " *" : "";
        // LBADS is a power-of-two exponent. LBADS 9 gives 512 bytes and 12 gives 4096. Values of
        // 32 or more give 0, so the size entries are skipped.
        if (index == active) activeDataSize = lbads < 32 ? uint64_t{1} << lbads : 0;
        // An MS of 0 adds no metadata entry. An LBADS of 0 adds no data size entry, so that
        // format's " *" marker then appears only on RP.
        if (ms != 0) AddParameter(parameters, prefix + " Metadata Size (MS)", std::to_string(ms));
        if (lbads != 0) AddParameter(parameters, prefix + " Data Size (LBADS)", ToPowerOfTwo(lbads) + marker);
        // Bits 1:0 hold four values, and each one has a name.
        const unsigned int rp = data.U8(format + LBAF_RP) & 0x03u;
        AddParameter(parameters, prefix + " Relative Performance (RP)",
                     Choice(rp, {"Best Performance", "Better Performance", "Good Performance", "Degraded Performance"}) +
                         marker);
    }
    return activeDataSize;
}

// Fixed notation with exactly `decimals` digits after the point, rounded by the stream.
std::string Fixed(double value, int decimals) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(decimals) << value;
    return text.str();
}

// NSZE blocks of the active data size, as a double: a product that does not
// fit 64 bits gives a large size, never a small wrapped one. The data size is
// a power of two, so the product is exact wherever the 64-bit one would be.
void AddSizeParameters(const Data& data, uint64_t activeDataSize, Json::Value& parameters) {
    // Example: NSZE 1,953,525,168 × 512 = 1,000,204,886,016 bytes. That is "1000 GB" (powers of
    // 1000, no decimals) and "931.5 GiB" (powers of 1024, one decimal).
    const double bytes = static_cast<double>(data.U64(NSZE)) * static_cast<double>(activeDataSize);
    AddParameter(parameters, "Namespace 1 Size", Fixed(bytes / 1000 / 1000 / 1000, 0) + " GB");
    AddParameter(parameters, "Namespace 1 Size in GiB", Fixed(bytes / 1024 / 1024 / 1024, 1) + " GiB");
}

// The log prefix RunGuarded uses when reading or decoding fails.
const std::string FAILURE = "Failed identify namespace: ";

}  // namespace

// The command's name says namespace 1 even when `nsid` is another namespace, so every read is
// recorded under that one name.
int ReadIdentifyNamespace(NVME_ID fd, int nsid, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, Json::Value& metadataCommands,
                          Json::Value& commandTimes) {
    constexpr unsigned short IDENTIFY_OPCODE = 0x06;
    constexpr unsigned int CNS_IDENTIFY_NAMESPACE = 0x00;
    // Zeroed before the command, so bytes the drive does not return read as 0 instead of an
    // earlier namespace's data.
    std::memset(data.raw, 0, sizeof data.raw);
    // The namespace id and CNS 00h (as CDW10) are the only non-zero command dwords. The 4096-byte
    // buffer is the transfer, and no metadata buffer is used.
    return NvmeAdminCommand(fd, "Identify Namespace 1", metadataCommands, commandTimes, IDENTIFY_OPCODE,
                            static_cast<unsigned int>(nsid), CNS_IDENTIFY_NAMESPACE, 0, 0, 0, 0, 0, data.raw, nullptr,
                            sizeof data.raw, false);
}

int ConvertIdentifyNamespace(const VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, Json::Value& info, bool logHexData,
                             unsigned int version, unsigned int& highestVersion) {
    // Any throw inside becomes 1 with FAILURE logged. Entries already added to `info` stay in
    // place.
    return RunGuarded(FAILURE, [&]() {
        const auto start = vorn::SteadyNow();
        if (logHexData) {
            // Stored before decoding starts, so the dump is present even when a later step throws.
            FormatHexData(data.raw, sizeof data.raw, info["raw hex data"]["Identify Namespace 1"]);
        }
        // The non-const operator[] creates "nvme" and "parameters" when they are missing, so the
        // first command to run sets up the list.
        Json::Value& parameters = info["nvme"]["parameters"];
        // highestVersion is held by reference. The gates evaluated in AddRows can raise it for the
        // caller.
        Context context{data, version, highestVersion};
        AddRows(context, NAMESPACE_ROWS, parameters);
        const uint64_t activeDataSize = AddLbaFormatParameters(data, parameters);
        // Runs only when the active format is listed and its LBADS is below 32. Otherwise the two
        // size entries are absent rather than reading 0.
        if (activeDataSize != 0) AddSizeParameters(data, activeDataSize, parameters);
        VLOG_VERBOSE("Identify namespace 1 binary data converted to JSON in " + GetHiResDiffTimeString(start, 3));
        return 0;
    });
}

int GetIdentifyNamespace(NVME_ID fd, VORN_NVME_IDENTIFY_NAMESPACE_DATA& data, unsigned int nsid, Json::Value& info,
                         bool logHexData, unsigned int version, unsigned int& highestVersion,
                         Json::Value& commandTimes) {
    constexpr unsigned int DECODED_NAMESPACE = 1;
    return RunGuarded(FAILURE, [&]() {
        ParameterEntries(info);
        // Both the read and the decode must use the command record under
        // info["_metadata"]["commands"].
        Json::Value& commands = MetadataCommands(info);
        // A failed read returns 1 before any decoding; `data` is then left all zero.
        if (ReadIdentifyNamespace(fd, static_cast<int>(nsid), data, commands, commandTimes) != 0) return 1;
        // The "Namespace 1" names describe namespace 1. Drives commonly report
        // many namespace ids with only the first active; decoding the others
        // would overwrite namespace 1's values with their zeros.
        if (nsid != DECODED_NAMESPACE) return 0;
        return ConvertIdentifyNamespace(data, info, logHexData, version, highestVersion);
    });
}

}  // namespace vorn
