/*
 * Reads the Identify Controller structure from a drive and turns it into named parameter entries.
 * ReadIdentifyController zero-fills the 4096-byte buffer and sends the admin command.
 * ConvertIdentifyController checks VER, then walks CONTROLLER_ROWS through AddRows and appends one
 * group of entries per power state descriptor. Each row pairs a name with a field, a condition and
 * a formatter. A condition may consult other fields or run a version gate that lifts the highest
 * detected version, so the table order is both the output order and the order in which those lifts
 * happen. GetIdentifyController chains read and convert inside RunGuarded so that any failure
 * becomes a return value.
 */
#include "identify_controller.h"

#include <chrono>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "decode_table.h"
#include "nvme_admin_command.h"
#include "vorn.h"
#include "vorn_log.h"

namespace vorn {

namespace {

using Data = VORN_NVME_IDENTIFY_CONTROLLER_DATA;

// What one decoding works with: the data, the controller's version and the
// highest detected version that the version gates raise.
struct Context : GatedContext<Data> {
    // The bytes as they are: blanks and NUL bytes stay.
    std::string RawText(std::size_t offset, std::size_t length) const {
        // Copies exactly `length` bytes, so embedded NULs and padding stay. A 20-byte SN always
        // yields a 20-character string.
        return std::string(reinterpret_cast<const char*>(data.Bytes(offset, length)), length);
    }
};

using Format = std::string (*)(const Context&, uint64_t value);
using Row = DecodeRow<Context>;
// These aliases bind the shared row conditions to this Context, so rows can name them without
// template arguments.
constexpr auto Always = vorn::Always<Context>;

// A gate is called with the row's field value and returns a bool that decides the row, as HasHctma
// and the EDSTT row use it; per the Context comment it also raises the highest detected version.
constexpr auto Gate13 = vorn::Gate13<Context>;
constexpr auto Gate14 = vorn::Gate14<Context>;

// Value texts ----------------------------------------------------------------
std::string MicroSeconds(const Context&, uint64_t v) { return ToMicroSecondString(static_cast<uint32_t>(v)); }
// The cast keeps all bits: HMPRE, HMMIN and HMMINDS, the fields formatted this way, are 4 bytes
// wide.
std::string FourKib(const Context&, uint64_t v) { return To4KibString(static_cast<uint32_t>(v)); }
// The 16-bit ID is first formatted with four hex digits, and that text is the key looked up.
std::string Vendor(const Context&, uint64_t v) { return LookupPciVendor(ToHexString(static_cast<uint16_t>(v), 4)); }
// The whole 32-bit VER field goes to the version text, with no masking here.
std::string Version(const Context&, uint64_t v) { return GetNvmeVersion(static_cast<unsigned long>(v)); }
// A field in units of 100 milliseconds.
std::string HundredMs(const Context&, uint64_t v) { return ToNumberString(static_cast<unsigned long long>(v * 100)) + " mS"; }
// A count of 100 millisecond units with its time: "5 (500 mS)".
std::string RetryDelay(const Context& c, uint64_t v) { return Number(c, v) + " (" + HundredMs(c, v) + ")"; }
// TNVMCAP and UNVMCAP are 16 bytes and do not fit the uint64_t a Field yields. Their rows
// therefore use NO_FIELD and read the bytes here by offset.
std::string BigNumber(const Context& c, std::size_t offset) { return ToBigNumberString(To128bitNumber(c.data.Bytes(offset, 16))); }

// These are namespace-scope char arrays rather than string literals because ZeroIs takes its text
// as a pointer template argument, and only such objects can bind there.
constexpr char UNRESTRICTED[] = "Unrestricted";
constexpr char UNDEFINED[] = "Undefined";
constexpr char NO_LIMITATIONS[] = "No limitations";

// `ZeroText` for a field of 0, otherwise the text of `Otherwise`.
template <const char* ZeroText, Format Otherwise>
std::string ZeroIs(const Context& c, uint64_t v) {
    // Example: MDTS uses ZeroIs<UNRESTRICTED, PowerOfTwo>, so a byte of 0 gives "Unrestricted" and
    // any other value goes to PowerOfTwo.
    return v == 0 ? std::string(ZeroText) : Otherwise(c, v);
}

// Conditions on other fields.
constexpr Field OACS_NAMESPACE_MANAGEMENT = Bit(IDCTRL::OACS, 3);
// These Fields serve as conditions for other rows. HCTMA_SUPPORTED, RPMB_UNITS,
// FUSES_COMPARE_WRITE and SGL_SUPPORT are also the fields of their own rows.
constexpr Field OACS_SELF_TEST = Bit(IDCTRL::OACS, 4);
constexpr Field LPA_PERSISTENT_EVENT_LOG = Bit(IDCTRL::LPA, 4);
constexpr Field HCTMA_SUPPORTED = Bit(IDCTRL::HCTMA, 0);
// RPMB_UNITS is the low three bits of the 4-byte RPMBS. It both forms the RPMBS row and gates the
// four RPMB detail rows.
constexpr Field RPMB_UNITS = Bits(IDCTRL::RPMBS, 4, 0, 3);
constexpr Field FUSES_COMPARE_WRITE = Bit(IDCTRL::FUSES, 0);
constexpr Field SGL_SUPPORT = Bits(IDCTRL::SGLS, 4, 0, 2);
// NVMSR_ANY takes bits 0 and 1 together, so it is nonzero when either NVMESD or NVMEE is set. Both
// rows then appear together or neither does.
constexpr Field NVMSR_ANY = Bits(IDCTRL::NVMSR, 1, 0, 2);
// VWCI bit 7 must be 1 before the VWCR count in bits 0 to 6 is written.
constexpr Field VWCI_VALID = Bit(IDCTRL::VWCI, 7);

// A unit count of 0 leaves the RPMBS row saying NOT_SUPPORTED and hides the unit count,
// authentication method and size rows.
bool HasRpmbUnits(Context& c, uint64_t) { return c.Value(RPMB_UNITS) != 0; }
// The SGL descriptor rows appear only when the two SGL support bits are not both zero. A value of
// 1, 2 or 3 shows them.
bool HasSgl(Context& c, uint64_t) { return c.Value(SGL_SUPPORT) != 0; }
// MNTMT and MXTMT are written exactly when the HCTMA row was: the same gate on
// the same bit gives the same answer, and lifting the version again changes nothing.
bool HasHctma(Context& c, uint64_t) { return c.Gate13(c.Value(HCTMA_SUPPORTED)); }

// The sum is 0 only when every byte is 0, because unsigned bytes cannot cancel. The FGUID row uses
// it as its presence test and as the value given to Gate13.
uint64_t ByteSum(const Context& c, std::size_t offset, std::size_t length) {
    const unsigned char* bytes = c.data.Bytes(offset, length);
    uint64_t sum = 0;
    // There is no overflow risk: the sum is at most 255 × length, or 4080 for the 16 FGUID bytes.
    for (std::size_t i = 0; i < length; ++i) sum += bytes[i];
    return sum;
}

using namespace IDCTRL;

// Parameters of bytes 0 to 1023, in the order written.
const Row CONTROLLER_ROWS[] = {
    // Controller capabilities and features (bytes 0 to 255)
    {"Controller Vendor", Whole(VID, 2), Always, Vendor},
    {"Subsystem Vendor", Whole(SSVID, 2), Always, Vendor},
    {"PCI Vendor ID (VID)", Whole(VID, 2), Always, Hex4},
    {"PCI Subsystem Vendor ID (SSVID)", Whole(SSVID, 2), Always, Hex4},
    {"Serial Number (SN)", NO_FIELD, Always, [](const Context& c, uint64_t) { return c.RawText(SN, 20); }},
    {"Model Number (MN)", NO_FIELD, Always, [](const Context& c, uint64_t) { return c.RawText(MN, 40); }},
    {"Firmware Revision (FR)", NO_FIELD, Always, [](const Context& c, uint64_t) { return c.RawText(FR, 8); }},
    {"Recommended Arbitration Burst (RAB)", Whole(RAB, 1), Always, PowerOfTwo},
    {"IEEE OUI Identifier (IEEE)", NO_FIELD, Always, [](const Context& c, uint64_t) { return GetIeeeOui(c.data.Bytes(IEEE, 3)); }},
    {"NVM Subsystem PCIe Ports", Bit(CMIC, 0), Always, [](const Context&, uint64_t v) { return Choice(v, {"Single", "Multiple"}); }},
    {"NVM Subsystem Controllers", Bit(CMIC, 1), Always, [](const Context&, uint64_t v) { return Choice(v, {"Single", "Multiple"}); }},
    {"Associated Function Type", Bit(CMIC, 2), Always, [](const Context&, uint64_t v) { return Choice(v, {"PCI", "SR-IOV Virtual"}); }},
    {"Asymmetric Namespace Access Reporting", Bit(CMIC, 3), Gate14, Supported},
    {"Maximum Data Transfer Size (MDTS)", Whole(MDTS, 1), Always, ZeroIs<UNRESTRICTED, PowerOfTwo>},
    {"Controller ID (CNTLID)", Whole(CNTLID, 2), Always, Plain},
    {"Version (VER)", Whole(VER, 4), Always, Version},
    {"RTD3 Resume Latency (RTD3R)", Whole(RTD3R, 4), Always, ZeroIs<NOT_REPORTED, MicroSeconds>},
    {"RTD3 Entry Latency (RTD3E)", Whole(RTD3E, 4), Always, ZeroIs<NOT_REPORTED, MicroSeconds>},
    {"Firmware Activation Notices", Bit(OAES, 9), Always, Supported},
    {"Namespace Attribute Notices", Bit(OAES, 8), Always, Supported},
    {"Asymmetric Namespace Access Change Notices", Bit(OAES, 11), Gate14, Supported},
    {"Predictable Latency Event Log Change Notices", Bit(OAES, 12), Gate14, Supported},
    {"LBA Status Information Notices", Bit(OAES, 13), Gate14, Supported},
    {"Endurance Group Event Log Page Change Notices", Bit(OAES, 14), Gate14, Supported},
    {"128-bit Host Identifier", Bit(CTRATT, 0), Always, Supported},
    {"Non-Operational Power State Permissive Mode", Bit(CTRATT, 1), Gate13, Supported},
    {"NVM Sets", Bit(CTRATT, 2), Gate14, Supported},
    {"Read Recovery Levels", Bit(CTRATT, 3), Gate14, Supported},
    {"Endurance Groups", Bit(CTRATT, 4), Gate14, Supported},
    {"Predictable Latency Mode", Bit(CTRATT, 5), Gate14, Supported},
    {"Traffic Based Keep Alive Support", Bit(CTRATT, 6), Gate14, Supported},
    {"Namespace Granularity", Bit(CTRATT, 7), Gate14, Supported},
    {"SQ Associations", Bit(CTRATT, 8), Gate14, Supported},
    {"UUID List", Bit(CTRATT, 9), Gate14, Supported},
    {"Read Recovery Levels Supported (RRLS)", Whole(RRLS, 2), Gate14, Hex4},
    {"Controller Type (CNTRLTYPE)", Whole(CNTRLTYPE, 1), Gate14, [](const Context&, uint64_t v) { return Choice(v, {"Not Reported", "I/O Controller", "Discovery Controller", "Admin Controller", "Reserved"}); }},
    {"FRU Globally Unique Identifier (FGUID)", NO_FIELD, [](Context& c, uint64_t) { return c.Gate13(ByteSum(c, FGUID, 16)); }, [](const Context& c, uint64_t) { return GetFguid(c.data.Bytes(FGUID, 16)); }},
    {"Command Retry Delay Time 1 (CRDT1)", Whole(CRDT1, 2), Gate14, RetryDelay},
    {"Command Retry Delay Time 2 (CRDT2)", Whole(CRDT2, 2), Gate14, RetryDelay},
    {"Command Retry Delay Time 3 (CRDT3)", Whole(CRDT3, 2), Gate14, RetryDelay},
    {"NVMe Storage Device (NVMESD)", Bit(NVMSR, 0), [](Context& c, uint64_t) { return c.Value(NVMSR_ANY) != 0; }, Supported},
    {"NVMe Enclosure (NVMEE)", Bit(NVMSR, 1), [](Context& c, uint64_t) { return c.Value(NVMSR_ANY) != 0; }, Supported},
    {"VPD Write Cycles Remaining (VWCR)", Bits(VWCI, 1, 0, 7), [](Context& c, uint64_t) { return c.Value(VWCI_VALID) == 1; }, Number},
    {"PCIe Management Endpoint (PCIEME)", Bit(MEC, 1), Always, Supported},
    {"SMBus Management Endpoint (SMBUSME)", Bit(MEC, 0), Always, Supported},

    // Admin command set attributes and optional controller capabilities (bytes 256 to 511)
    {"Namespace Management and Attachment Commands", Bit(OACS, 3), Always, Supported},
    {"Firmware Commit and Image Download Commands", Bit(OACS, 2), Always, Supported},
    {"Format NVM Command", Bit(OACS, 1), Always, Supported},
    {"Security Send and Security Receive Command", Bit(OACS, 0), Always, Supported},
    {"Device Self-test Command", Bit(OACS, 4), Gate13, Supported},
    {"Directive Send and Directive Receive Commands", Bit(OACS, 5), Gate13, Supported},
    {"NVME MI Send/Receive Commands", Bit(OACS, 6), Gate13, Supported},
    {"Virtualization Mgt Command", Bit(OACS, 7), Gate13, Supported},
    {"Doorbell Buffer Config Command", Bit(OACS, 8), Gate13, Supported},
    {"Get LBA Status capability", Bit(OACS, 9), Gate14, Supported},
    {"Abort Command Limit (ACL)", Whole(ACL, 1), Always, PlusOneNumber},
    {"Asynchronous Event Request Limit (AERL)", Whole(AERL, 1), Always, PlusOneNumber},
    {"Firmware Activation Without Reset", Bit(FRMW, 4), Always, Supported},
    {"Firmware Slots", Bits(FRMW, 1, 1, 3), Always, Plain},
    {"Firmware Slot 1 Read Status", Bit(FRMW, 0), Always, [](const Context&, uint64_t v) { return Choice(v, {"Read/Write", "Read only"}); }},
    {"SMART/Health Log Page per Namespace", Bit(LPA, 0), Always, Supported},
    {"Commands Supported and Effects Log Page", Bit(LPA, 1), Always, Supported},
    {"Extended Data for Get Log Page", Bit(LPA, 2), Always, Supported},
    {"Telemetry Log Notices", Bit(LPA, 3), Gate13, Supported},
    // Always written; the gate still lifts the highest detected version.
    {"Persistent Event Log", Bit(LPA, 4), [](Context& c, uint64_t v) { c.Gate14(v); return true; }, Supported},
    {"Error Log Page Entries (ELPE)", Whole(ELPE, 1), Always, PlusOnePlain},
    {"Number of Power States Support (NPSS)", Whole(NPSS, 1), Always, PlusOnePlain},
    {"Admin Vendor Specific command handling", Bit(AVSCC, 0), Always, [](const Context&, uint64_t v) { return Choice(v, {"Vendor Specific", "Not Vendor Specific"}); }},
    {"Autonomous Power State Transition", Bit(APSTA, 0), Always, Supported},
    {"Warning Composite Temperature Threshold (WCTEMP)", Whole(WCTEMP, 2), Always, ZeroIs<NOT_REPORTED, Temperature>},
    {"Critical Composite Temperature Threshold (CCTEMP)", Whole(CCTEMP, 2), Always, ZeroIs<NOT_REPORTED, Temperature>},
    {"Maximum Time for Firmware Activation (MTFA)", Whole(MTFA, 2), Always, ZeroIs<UNDEFINED, HundredMs>},
    {"Host Memory Buffer Preferred Size (HMPRE)", Whole(HMPRE, 4), Always, ZeroIs<NOT_SUPPORTED, FourKib>},
    {"Host Memory Buffer Minimum Size (HMMIN)", Whole(HMMIN, 4), Always, [](const Context& c, uint64_t v) { return c.data.U32(HMPRE) == 0 ? std::string(NOT_SUPPORTED) : v == 0 ? std::string("Any Amount") : FourKib(c, v); }},
    {"Total NVM Capacity (TNVMCAP)", NO_FIELD, [](Context& c, uint64_t) { return c.Value(OACS_NAMESPACE_MANAGEMENT) == 1; }, [](const Context& c, uint64_t) { return BigNumber(c, TNVMCAP); }},
    {"Unallocated NVM Capacity (UNVMCAP)", NO_FIELD, [](Context& c, uint64_t) { return c.Value(OACS_NAMESPACE_MANAGEMENT) == 1; }, [](const Context& c, uint64_t) { return BigNumber(c, UNVMCAP); }},
    {"Replay Protected Memory Blocks (RPMBS)", RPMB_UNITS, Always, [](const Context&, uint64_t v) { return std::string(v != 0 ? "Supported" : NOT_SUPPORTED); }},
    {"Number of RPMB Units", RPMB_UNITS, HasRpmbUnits, Plain},
    {"RPMB Authentication Method", Bits(RPMBS, 4, 3, 3), HasRpmbUnits, [](const Context&, uint64_t v) { return Choice(v, {"HMAC SHA - 256", "Reserved"}); }},
    {"RPMB Total Size", Bits(RPMBS, 4, 16, 8), HasRpmbUnits, [](const Context& c, uint64_t v) { return PlusOneNumber(c, v) + " (128KiB units)"; }},
    {"RPMB Access Size", Bits(RPMBS, 4, 24, 8), HasRpmbUnits, [](const Context& c, uint64_t v) { return PlusOneNumber(c, v) + " (512B units)"; }},
    // The gate runs first (it may lift the version), then the capability decides.
    {"Extended Device Self-test Time (EDSTT)", Whole(EDSTT, 2), [](Context& c, uint64_t v) { return c.Gate13(v) && c.Value(OACS_SELF_TEST) == 1; }, [](const Context& c, uint64_t v) { return Number(c, v) + " Min"; }},
    {"One Self-Test", Whole(DSTO, 1), Gate13, [](const Context&, uint64_t v) { return std::string(v != 0 ? "Per System" : "Per Controller"); }},
    {"Firmware Update Granularity (FWUG)", Whole(FWUG, 1), Gate13, [](const Context& c, uint64_t v) { return v == 0xFF ? std::string(UNRESTRICTED) : v == 0 ? std::string(NOT_REPORTED) : Number(c, v * 4) + " KiB"; }},
    {"Keep Alive Support (KAS)", Whole(KAS, 2), Always, ZeroIs<NOT_SUPPORTED, HundredMs>},
    {"Host Controlled Thermal Management (HCTMA)", HCTMA_SUPPORTED, Gate13, Supported},
    {"Minimum Thermal Management Temperature (MNTMT)", Whole(MNTMT, 2), HasHctma, ZeroIs<NOT_REPORTED, Temperature>},
    {"Maximum Thermal Management Temperature (MXTMT)", Whole(MXTMT, 2), HasHctma, ZeroIs<NOT_REPORTED, Temperature>},
    {"Overwrite Sanitize", Bit(SANICAP, 2), Always, Supported},
    {"Block Erase Sanitize", Bit(SANICAP, 1), Always, Supported},
    {"Crypto Erase Sanitize", Bit(SANICAP, 0), Always, Supported},
    {"No-Deallocate Inhibited (NDI)", Bit(SANICAP, 29), Gate14, Supported},
    {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", Bits(SANICAP, 4, 30, 2), Gate14, [](const Context&, uint64_t v) { return Choice(v, {"Media modification undefined", "Media not modified", "Media modified", "Reserved"}); }},
    {"Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)", Whole(HMMINDS, 4), Gate14, ZeroIs<NO_LIMITATIONS, FourKib>},
    {"Host Memory Maximum Descriptors Entries (HMMAXD)", Whole(HMMAXD, 2), Gate14, ZeroIs<NOT_REPORTED, Number>},
    {"NVM Set Identifier Maximum (NSETIDMAX)", Whole(NSETIDMAX, 2), Gate14, Number},
    {"Endurance Group Identifier Maximum (ENDGIDMAX)", Whole(ENDGIDMAX, 2), Gate14, Number},
    {"ANA Transition Time (ANATT)", Whole(ANATT, 1), Gate14, [](const Context& c, uint64_t v) { return v == 0 ? std::string(NOT_SUPPORTED) : Number(c, v) + " sec"; }},
    {"Report ANA Optimized state", Bit(ANACAP, 0), Gate14, Supported},
    {"Report ANA Non-Optimized state", Bit(ANACAP, 1), Gate14, Supported},
    {"Report ANA Inaccessible state", Bit(ANACAP, 2), Gate14, Supported},
    {"Report ANA Persistent Loss state", Bit(ANACAP, 3), Gate14, Supported},
    {"Report ANA Change state", Bit(ANACAP, 4), Gate14, Supported},
    {"Unchanged ANAGRPID", Bit(ANACAP, 6), Gate14, Supported},
    {"Non-zero ANAGRPID", Bit(ANACAP, 7), Gate14, Supported},
    {"ANA Group Identifier Maximum (ANAGRPMAX)", Whole(ANAGRPMAX, 4), Gate14, ZeroIs<NOT_SUPPORTED, Number>},
    {"Number of ANA Group Identifiers (NANAGRPID)", Whole(NANAGRPID, 4), Gate14, ZeroIs<NOT_SUPPORTED, Number>},
    // 64 KiB units; the product is taken in 64 bits so that large sizes do not wrap.
    {"Persistent Event Log Size (PELS)", Whole(PELS, 4), [](Context& c, uint64_t v) { return c.Gate14(v) && c.Value(LPA_PERSISTENT_EVENT_LOG) == 1; }, [](const Context& c, uint64_t v) { return Number(c, v * 64) + " KiB"; }},

    // NVM command set attributes (bytes 512 to 767)
    {"Maximum Submission Queue Entry Size", Bits(SQES, 1, 4, 4), Always, PowerOfTwo},
    {"Required Submission Queue Entry Size", Bits(SQES, 1, 0, 4), Always, PowerOfTwo},
    {"Maximum Completion Queue Entry Size", Bits(CQES, 1, 4, 4), Always, PowerOfTwo},
    {"Required Completion Queue Entry Size", Bits(CQES, 1, 0, 4), Always, PowerOfTwo},
    {"Maximum Outstanding Commands (MAXCMD)", Whole(MAXCMD, 2), Always, ZeroIs<NOT_SUPPORTED, Plain>},
    {"Number of Namespaces (NN)", Whole(NN, 4), Always, Plain},
    {"Compare NVM Command", Bit(ONCS, 0), Always, Supported},
    {"Write Uncorrectable NVM Command", Bit(ONCS, 1), Always, Supported},
    {"Dataset Management NVM Command", Bit(ONCS, 2), Always, Supported},
    {"Write Zeroes NVM Command", Bit(ONCS, 3), Always, Supported},
    {"Save/Select Fields in Features Command", Bit(ONCS, 4), Always, Supported},
    {"Reservations", Bit(ONCS, 5), Always, Supported},
    {"Timestamp Feature", Bit(ONCS, 6), Gate13, Supported},
    {"Verify NVM Command", Bit(ONCS, 7), Gate14, Supported},
    {"Compare and Write Fused Operation", FUSES_COMPARE_WRITE, Always, Supported},
    {"Format All Namespaces", Bit(FNA, 0), Always, Supported},
    {"Secure Erase All Namespaces", Bit(FNA, 1), Always, Supported},
    {"Crypto Erase", Bit(FNA, 2), Always, Supported},
    {"Volatile Write Cache (VWC)", Bit(VWC, 0), Always, Supported},
    {"Volatile Write Cache Flush All NSID", Bits(VWC, 1, 1, 2), Gate14, [](const Context&, uint64_t v) { return Choice(v, {"Not Reported", "Reserved", "Not Supported", "Supported"}); }},
    {"Atomic Write Unit Normal (AWUN)", Whole(AWUN, 2), Always, [](const Context& c, uint64_t v) { return v == 0xFFFF ? std::string("All Commands") : PlusOnePlain(c, v); }},
    {"Atomic Write Unit Power Fail (AWUPF)", Whole(AWUPF, 2), Always, PlusOnePlain},
    {"Vendor Specific Command Configuration", Bit(NVSCC, 0), Always, [](const Context&, uint64_t v) { return Choice(v, {"Vendor Specific", "Not Vendor Specific"}); }},
    {"Write Protect Namespace States", Bit(NWPC, 0), Gate14, Supported},
    {"Write Protect Until Power Cycle", Bit(NWPC, 1), Gate14, Supported},
    {"Permanent Write Protect", Bit(NWPC, 2), Gate14, Supported},
    {"Atomic Compare & Write Unit (ACWU)", Whole(ACWU, 2), [](Context& c, uint64_t) { return c.Value(FUSES_COMPARE_WRITE) == 1; }, PlusOneNumber},
    // The form follows VER itself, not a gate: the version is not lifted here.
    {"SGL support in NVM command", SGL_SUPPORT, Always, [](const Context& c, uint64_t v) { return c.version < NVME_VERSION_1_3 ? ToSupported(v & 1) : Choice(v, {"Not Supported", "Supported", "Supported With Requirement", "Reserved"}); }},
    {"Keyed SGL Data Block descriptor", Bit(SGLS, 2), HasSgl, Supported},
    {"SGL Bit Bucket descriptor", Bit(SGLS, 16), HasSgl, Supported},
    {"SGL byte aligned buffer of metadata", Bit(SGLS, 17), HasSgl, Supported},
    {"SGL command longer than the amount of data", Bit(SGLS, 18), HasSgl, Supported},
    {"SGL - MPTR containing an SGL Descriptor", Bit(SGLS, 19), HasSgl, Supported},
    {"SGL - Address field specifies offset", Bit(SGLS, 20), HasSgl, Supported},
    {"SGL - Transport SGL Data Block Descriptor", Bit(SGLS, 21), [](Context& c, uint64_t v) { return HasSgl(c, v) && c.Gate14(v); }, Supported},
    {"Maximum Number Allowed Namespaces (MNAN)", Whole(MNAN, 4), Gate14, Number},

    // NVM subsystem NVMe qualified name (bytes 768 to 1023): up to the first NUL.
    {"NVM Subsystem NVMe Qualified Name (SUBNQN)", NO_FIELD, Always, [](const Context& c, uint64_t) {
         // The subsystem name fills at most the 256 bytes starting at 768.
         const char* text = reinterpret_cast<const char*>(c.data.Bytes(SUBNQN, SUBNQN_LENGTH));
         // memchr stops at the first NUL inside the field and never reads past SUBNQN_LENGTH.
         const void* nul = std::memchr(text, 0, SUBNQN_LENGTH);
         // With "abc" followed by NULs the length is 3. With no NUL at all the full 256 bytes are
         // kept.
         return std::string(text, nul ? static_cast<const char*>(nul) - text : SUBNQN_LENGTH);
     }},
};

// Power state descriptors --------------------------------------------------------
// Power in watts of a 16-bit field at a scale: written as a standard stream
// writes a double (six significant digits, no trailing zeros).
std::string Watts(uint16_t field, double scale) {
    // The stream's default formatting keeps floating residue out of the text. 2500 × 0.01 prints
    // as "25", not a long fraction.
    std::ostringstream text;
    // Example: a field of 2500 at scale 0.0001 gives "0.25 Watts".
    text << static_cast<double>(field) * scale << " Watts";
    return text.str();
}

// ACTP and IDLP: scale 1 is 0.0001 W, scale 2 is 0.01 W, 0 and 3 are invalid.
std::string ScaledPower(uint16_t field, unsigned int scale) {
    // A zero power field is reported as not reported whatever its scale bits say.
    if (field == 0) return NOT_REPORTED;
    // The scale comes from the top two bits of the scale byte (>> 6), so only the values 0 to 3
    // can arrive here.
    if (scale == 1) return Watts(field, 0.0001);
    if (scale == 2) return Watts(field, 0.01);
    // Scales 0 and 3 fall through to this text; a nonzero field is not formatted for them.
    return "Invalid Power Scale";
}

// ENLAT and EXLAT in microseconds.
std::string Latency(uint32_t microseconds) {
    // A zero latency means the drive did not report one, rather than meaning 0 µS.
    return microseconds == 0 ? std::string(NOT_REPORTED) : ToMicroSecondString(microseconds);
}

// One parameter of a power state: the name after "Power State <i>" and the
// value text of the descriptor that begins at byte `d`.
struct PowerStateRow {
    // Appended to "Power State <i>", for example "Power State 0 Maximum Power (MP)".
    const char* suffix;
    // The formatter receives the descriptor start rather than a field value, because each row
    // reads its own offsets within the 32 bytes.
    std::string (*format)(const Data& data, std::size_t d);
};

// Offsets are relative to the descriptor start `d`. MP is at d, its flags byte at d+3 (bit 0 picks
// the MP scale, bit 1 is NOPS), and ENLAT and EXLAT are at d+4 and d+8. RRT to RWL are bytes d+12
// to d+15 (low five bits). IDLP is at d+16 with its scale at d+18, and ACTP at d+20 with its scale
// and APW at d+22. MP 900 with flag bit 0 clear gives 9 Watts.
const PowerStateRow POWER_STATE_ROWS[] = {
    {" Maximum Power (MP)", [](const Data& data, std::size_t d) { const uint16_t mp = data.U16(d); return mp == 0 ? std::string(NOT_REPORTED) : Watts(mp, data.Bit(d + 3, 0) ? 0.0001 : 0.01); }},
    {" Active Power (ACTP)", [](const Data& data, std::size_t d) { return ScaledPower(data.U16(d + 20), data.U8(d + 22) >> 6); }},
    {" Active Power Workload (APW)", [](const Data& data, std::size_t d) { return Choice(data.U8(d + 22) & 0x07u, {"No workload", "Workload #1", "Workload #2", "Reserved"}); }},
    {" Idle Power (IDLP)", [](const Data& data, std::size_t d) { return ScaledPower(data.U16(d + 16), data.U8(d + 18) >> 6); }},
    {" Non-Operational State (NOPS)", [](const Data& data, std::size_t d) { return std::string(data.Bit(d + 3, 1) ? "True" : "False"); }},
    {" Entry Latency (ENLAT)", [](const Data& data, std::size_t d) { return Latency(data.U32(d + 4)); }},
    {" Exit Latency (EXLAT)", [](const Data& data, std::size_t d) { return Latency(data.U32(d + 8)); }},
    {" Relative Read Throughput (RRT)", [](const Data& data, std::size_t d) { return std::to_string(data.U8(d + 12) & 0x1Fu); }},
    {" Relative Read Latency (RRL)", [](const Data& data, std::size_t d) { return std::to_string(data.U8(d + 13) & 0x1Fu); }},
    {" Relative Write Throughput (RWT)", [](const Data& data, std::size_t d) { return std::to_string(data.U8(d + 14) & 0x1Fu); }},
    {" Relative Write Latency (RWL)", [](const Data& data, std::size_t d) { return std::to_string(data.U8(d + 15) & 0x1Fu); }},
};

// States 0 to NPSS. The dictionary names power states 0 to 31 only, so an NPSS
// of 32 or more fails at the first name of state 32, whose value reads only
// the first bytes of the (still in-bounds) descriptor at byte 3072.
void AddPowerStateParameters(const Data& data, Json::Value& parameters) {
    // NPSS counts from zero, so a value of 0 still writes state 0.
    const uint8_t npss = data.U8(NPSS);
    // The counter is wider than npss, so `state <= npss` ends even at 255, where an 8-bit counter
    // would wrap and loop forever.
    for (uint16_t state = 0; state <= npss; ++state) {
        const std::string prefix = "Power State " + std::to_string(state);
        // Example: state 1 starts at 2048 + 32 = 2080.
        const std::size_t descriptor = PSD + PSD_LENGTH * state;
        for (const PowerStateRow& row : POWER_STATE_ROWS) {
            // All rows of one state are written before the next state begins, so entries group by
            // state in table order.
            const std::string value = row.format(data, descriptor);
            AddParameter(parameters, prefix + row.suffix, value);
        }
    }
}

// The prefix both guarded entry points pass to RunGuarded for their failure text.
const std::string FAILURE = "Failed identify controller: ";

}  // namespace

// Only reads; it neither decodes nor touches highestVersion.
int ReadIdentifyController(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& metadataCommands,
                           Json::Value& commandTimes) {
    constexpr unsigned short IDENTIFY_OPCODE = 0x06;
    constexpr unsigned int CNS_IDENTIFY_CONTROLLER = 0x01;
    // The buffer is cleared before the command, so none of its earlier contents remain in `data`.
    std::memset(data.raw, 0, sizeof data.raw);
    // data.raw serves as the transfer buffer with its full size. The call's return value is passed
    // through unchanged.
    return NvmeAdminCommand(fd, "Identify Controller", metadataCommands, commandTimes, IDENTIFY_OPCODE, 0,
                            CNS_IDENTIFY_CONTROLLER, 0, 0, 0, 0, 0, data.raw, nullptr, sizeof data.raw, false);
}

// Can be called without a drive, on data already in memory.
int ConvertIdentifyController(const VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& info, bool logHexData,
                              unsigned int& highestVersion) {
    // The lambda's return value becomes the result. The version refusal below leaves by throwing,
    // which RunGuarded turns into the failure return.
    return RunGuarded(FAILURE, [&]() {
        const unsigned int version = data.U32(VER);
        // The raise happens before the check, so even a refused drive's VER is recorded. With
        // highestVersion 0x00010200 and VER 0x00010300, it becomes 0x00010300.
        if (highestVersion < version) highestVersion = version;
        // VER packs major, minor and tertiary numbers into bytes 2, 1 and 0. Plain integer
        // comparison therefore orders versions; 1.2.1 is 0x00010201.
        if (version < NVME_VERSION_1_2_1) {
            throw VornError("Only NVMe drives with NVMe version 1.2.1 and above supported");
        }
        // The timing covers the optional hex dump as well as every row.
        const auto start = vorn::SteadyNow();
        if (logHexData) {
            // The dump is written before any parameter, so it is present even when row decoding
            // later fails.
            FormatHexData(data.raw, sizeof data.raw, info["raw hex data"]["Identify Controller"]);
        }
        // Rows and power states add their entries to this one object, in order.
        Json::Value& parameters = info["nvme"]["parameters"];
        // Context adds no members, so it is initialised through its single base from the data, VER
        // and highestVersion.
        Context context{{data, version, highestVersion}};
        // Rows are evaluated in table order. A gate on an earlier row has therefore already lifted
        // the version before later rows are checked.
        AddRows(context, CONTROLLER_ROWS, parameters);
        // Power states come after all controller rows and use no version gates.
        AddPowerStateParameters(data, parameters);
        VLOG_VERBOSE("Identify controller binary data converted to JSON in " + GetHiResDiffTimeString(start, 3));
        return 0;
    });
}

int GetIdentifyController(NVME_ID fd, VORN_NVME_IDENTIFY_CONTROLLER_DATA& data, Json::Value& info, bool logHexData,
                          unsigned int& highestVersion, Json::Value& commandTimes) {
    // Reading and converting share one guard, so a failure in either reports through the same
    // prefix.
    return RunGuarded(FAILURE, [&]() {
        ParameterEntries(info);
        // The read's command record goes into the list that MetadataCommands returns from `info`.
        Json::Value& commands = MetadataCommands(info);
        // A failed read returns 1 with nothing decoded, and highestVersion is left unchanged.
        if (ReadIdentifyController(fd, data, commands, commandTimes) != 0) return 1;
        // The inner call is itself guarded, so a decoding failure comes back here as 1 rather than
        // as an exception.
        return ConvertIdentifyController(data, info, logHexData, highestVersion);
    });
}

}  // namespace vorn
