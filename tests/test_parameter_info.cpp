// The parameter dictionary as built, its start-up expansion, and the command
// parameter lists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "parameter_info.h"
#include "vorn_definitions.h"

namespace {

using Table = std::map<std::string, parameter_info>;
using ::testing::IsEmpty;

// A name is a template when it holds '#'; only names are tested, so a '#' inside a description, as
// in the firmware slot row, does not count.
bool IsTemplate(const std::string& name) { return name.find('#') != std::string::npos; }

// compare with a length of prefix.size() stops at the end of a shorter text, which then compares
// unequal, so a short text yields false without throwing.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The size guard comes first because text.size() - suffix.size() is unsigned and would wrap around
// for a text shorter than the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Every row of the dictionary as built, by source, in the order the rows are
// listed.
const std::vector<std::pair<std::string, std::vector<std::string>>> ROWS_BY_SOURCE = {
    {"Calculated",
     {"Model", "Model No Spaces", "Unique Description", "Health", "Temp Health", "Highest Version Detected",
      "Controller Vendor", "Subsystem Vendor", "OS Location", "Size", "Size in GiB", "Size in GB", "Size in TB",
      "Driver", "Host Timestamp", "Host Timestamp Decoded", "Host Power Source", "Windows Power Plan",
      "Windows Power NVMe Timeout 1 (DC)", "Windows Power NVMe Timeout 2 (DC)", "Windows Power NVMe Latency 1 (DC)",
      "Windows Power NVMe Latency 2 (DC)", "Windows Power NOPPME (DC)", "Windows Power ASPM (DC)",
      "Windows Power NVMe Timeout 1 (AC)", "Windows Power NVMe Timeout 2 (AC)", "Windows Power NVMe Latency 1 (AC)",
      "Windows Power NVMe Latency 2 (AC)", "Windows Power NOPPME (AC)", "Windows Power ASPM (AC)",
      "Namespace # Active LBA Size", "PCI Rated Bandwidth", "PCI Bandwidth", "PCI Device ID", "PCI Rated Width",
      "PCI Width", "PCI Rated Speed", "PCI Speed", "PCI Location", "Root PCI Device ID", "Root PCI Vendor ID",
      "Root PCI Location"}},
    {"Identify Controller",
     {"PCI Vendor ID (VID)", "PCI Subsystem Vendor ID (SSVID)", "Serial Number (SN)", "Model Number (MN)",
      "Firmware Revision (FR)", "Recommended Arbitration Burst (RAB)", "IEEE OUI Identifier (IEEE)",
      "NVM Subsystem PCIe Ports", "NVM Subsystem Controllers", "Associated Function Type",
      "Asymmetric Namespace Access Reporting", "Maximum Data Transfer Size (MDTS)", "Controller ID (CNTLID)",
      "Version (VER)", "RTD3 Resume Latency (RTD3R)", "RTD3 Entry Latency (RTD3E)", "Firmware Activation Notices",
      "Namespace Attribute Notices", "Asymmetric Namespace Access Change Notices",
      "Predictable Latency Event Log Change Notices", "LBA Status Information Notices",
      "Endurance Group Event Log Page Change Notices", "128-bit Host Identifier",
      "Non-Operational Power State Permissive Mode", "NVM Sets", "Read Recovery Levels", "Endurance Groups",
      "Predictable Latency Mode", "Traffic Based Keep Alive Support", "Namespace Granularity", "SQ Associations",
      "UUID List", "Read Recovery Levels Supported (RRLS)", "Controller Type (CNTRLTYPE)",
      "FRU Globally Unique Identifier (FGUID)", "Command Retry Delay Time 1 (CRDT1)",
      "Command Retry Delay Time 2 (CRDT2)", "Command Retry Delay Time 3 (CRDT3)", "NVMe Storage Device (NVMESD)",
      "NVMe Enclosure (NVMEE)", "VPD Write Cycles Remaining (VWCR)", "PCIe Management Endpoint (PCIEME)",
      "SMBus Management Endpoint (SMBUSME)", "Security Send and Security Receive Command", "Format NVM Command",
      "Firmware Commit and Image Download Commands", "Namespace Management and Attachment Commands",
      "Device Self-test Command", "Directive Send and Directive Receive Commands", "NVME MI Send/Receive Commands",
      "Virtualization Mgt Command", "Doorbell Buffer Config Command", "Get LBA Status capability",
      "Abort Command Limit (ACL)", "Asynchronous Event Request Limit (AERL)", "Firmware Activation Without Reset",
      "Firmware Slots", "Firmware Slot 1 Read Status", "SMART/Health Log Page per Namespace",
      "Commands Supported and Effects Log Page", "Extended Data for Get Log Page", "Telemetry Log Notices",
      "Persistent Event Log", "Error Log Page Entries (ELPE)", "Number of Power States Support (NPSS)",
      "Admin Vendor Specific command handling", "Autonomous Power State Transition",
      "Warning Composite Temperature Threshold (WCTEMP)", "Critical Composite Temperature Threshold (CCTEMP)",
      "Maximum Time for Firmware Activation (MTFA)", "Host Memory Buffer Preferred Size (HMPRE)",
      "Host Memory Buffer Minimum Size (HMMIN)", "Total NVM Capacity (TNVMCAP)",
      "Unallocated NVM Capacity (UNVMCAP)", "Replay Protected Memory Blocks (RPMBS)", "Number of RPMB Units",
      "RPMB Authentication Method", "RPMB Total Size", "RPMB Access Size", "Extended Device Self-test Time (EDSTT)",
      "One Self-Test", "Firmware Update Granularity (FWUG)", "Keep Alive Support (KAS)",
      "Host Controlled Thermal Management (HCTMA)", "Minimum Thermal Management Temperature (MNTMT)",
      "Maximum Thermal Management Temperature (MXTMT)", "Overwrite Sanitize", "Block Erase Sanitize",
      "Crypto Erase Sanitize", "No-Deallocate Inhibited (NDI)",
      "No-Deallocate Modifies Media After Sanitize (NODMMAS)",
      "Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)",
      "Host Memory Maximum Descriptors Entries (HMMAXD)", "NVM Set Identifier Maximum (NSETIDMAX)",
      "Endurance Group Identifier Maximum (ENDGIDMAX)", "ANA Transition Time (ANATT)", "Report ANA Optimized state",
      "Report ANA Non-Optimized state", "Report ANA Inaccessible state", "Report ANA Persistent Loss state",
      "Report ANA Change state", "Unchanged ANAGRPID", "Non-zero ANAGRPID",
      "ANA Group Identifier Maximum (ANAGRPMAX)", "Number of ANA Group Identifiers (NANAGRPID)",
      "Persistent Event Log Size (PELS)", "Maximum Submission Queue Entry Size",
      "Required Submission Queue Entry Size", "Maximum Completion Queue Entry Size",
      "Required Completion Queue Entry Size", "Maximum Outstanding Commands (MAXCMD)", "Number of Namespaces (NN)",
      "Compare NVM Command", "Write Uncorrectable NVM Command", "Dataset Management NVM Command",
      "Write Zeroes NVM Command", "Save/Select Fields in Features Command", "Reservations", "Timestamp Feature",
      "Verify NVM Command", "Compare and Write Fused Operation", "Format All Namespaces",
      "Secure Erase All Namespaces", "Crypto Erase", "Volatile Write Cache (VWC)",
      "Volatile Write Cache Flush All NSID", "Atomic Write Unit Normal (AWUN)",
      "Atomic Write Unit Power Fail (AWUPF)", "Vendor Specific Command Configuration",
      "Write Protect Namespace States", "Write Protect Until Power Cycle", "Permanent Write Protect",
      "Atomic Compare & Write Unit (ACWU)", "SGL support in NVM command", "Keyed SGL Data Block descriptor",
      "SGL Bit Bucket descriptor", "SGL byte aligned buffer of metadata",
      "SGL command longer than the amount of data", "SGL - MPTR containing an SGL Descriptor",
      "SGL - Address field specifies offset", "SGL - Transport SGL Data Block Descriptor",
      "Maximum Number Allowed Namespaces (MNAN)", "NVM Subsystem NVMe Qualified Name (SUBNQN)",
      "Power State # Maximum Power (MP)", "Power State # Active Power (ACTP)",
      "Power State # Active Power Workload (APW)", "Power State # Idle Power (IDLP)",
      "Power State # Entry Latency (ENLAT)", "Power State # Exit Latency (EXLAT)",
      "Power State # Non-Operational State (NOPS)", "Power State # Relative Read Throughput (RRT)",
      "Power State # Relative Read Latency (RRL)", "Power State # Relative Write Throughput (RWT)",
      "Power State # Relative Write Latency (RWL)"}},
    {"Identify Namespace",
     {"Namespace # Size", "Namespace # Size in GiB", "Namespace # Size in LBA (NSZE)",
      "Namespace # Capacity (NCAP)", "Namespace # Utilization (NUSE)", "Namespace # Thin Provisioning",
      "Namespace # Atomic Writes", "Namespace # Logical Block Error", "Namespace # NGUID/EUID Not Reused",
      "Namespace # IO Optimize Fields", "Namespace # Number of LBA Formats (NLBAF)",
      "Namespace # Extended Data LBA", "Namespace # Active LBA Format", "Namespace # Metadata Transfer Buffer",
      "Namespace # Metadata Transfer Extended LBA", "Namespace # Protection Type 1",
      "Namespace # Protection Type 2", "Namespace # Protection Type 3", "Namespace # Protection First",
      "Namespace # Protection Last", "Namespace # Protection Information Enabled",
      "Namespace # Protection Information First", "Namespace # Shared", "Namespace # Persist Through Power Loss",
      "Namespace # Write Exclusive Reservation", "Namespace # Exclusive Access Reservation",
      "Namespace # Write Exclusive Registrants Only Reservation",
      "Namespace # Exclusive Access Registrants Only Reservation",
      "Namespace # Write Exclusive All Registrants Reservation",
      "Namespace # Exclusive Access All Registrants Reservation", "Namespace # Ignore Existing Key Specification",
      "Namespace # Format Progress Indicator", "Namespace # Format Percent Complete",
      "Namespace # Deallocate Logical Block Value", "Namespace # Deallocate Bit in Write Zeros",
      "Namespace # Deallocate Guard Field", "Namespace # Atomic Write Unit Normal (NAWUN)",
      "Namespace # Atomic Write Unit Power Fail (NAWUPF)", "Namespace # Atomic Compare & Write Unit (NACWU)",
      "Namespace # Atomic Boundary Size Normal (NABSN)", "Namespace # Atomic Boundary Offset (NABO)",
      "Namespace # Optimal IO Boundary (NOIOB)", "Namespace # Atomic Boundary Size Power Fail (NABSPF)",
      "Namespace # NVM Capacity (NVMCAP)", "Namespace # Preferred Write Granularity (NPWG)",
      "Namespace # Preferred Write Alignment (NPWA)", "Namespace # Preferred Deallocate Granularity (NPDG)",
      "Namespace # Preferred Deallocate Alignment (NPDA)", "Namespace # Optimal Write Size (NOWS)",
      "Namespace # ANA Group Identifier (ANAGRPID)", "Namespace # Write Protected",
      "Namespace # NVM Set Identifier (NVMSETID)", "Namespace # Endurance Group Identifier (ENDGID)",
      "Namespace # Globally Unique Identifier (NGUID)", "Namespace # IEEE Extended Unique Identifier (EUI64)",
      "Namespace # LBA # Data Size (LBADS)", "Namespace # LBA # Relative Performance (RP)",
      "Namespace # LBA # Metadata Size (MS)"}},
    {"Log Page 1",
     {"Total Errors"}},
    {"Log Page 2",
     {"Available Space Below Threshold", "Temperature Over/Under Threshold", "NVM Subsystem Unreliable",
      "Media in Read-only", "Volatile Memory Backup Failed", "Persistent Memory Unreliable",
      "Composite Temperature", "Available Spare", "Available Spare Threshold", "Percentage Used",
      "EG Critical Warnings", "EG Available Space Below Threshold", "EG NVM Subsystem Unreliable",
      "EG Media in Read-only", "Data Units Read", "Data Read", "Data Units Written", "Data Written",
      "Data Written TB", "Host Read Commands", "Host Write Commands", "Controller Busy Time", "Power Cycles",
      "Power On Hours", "Unsafe Shutdowns", "Media and Data Integrity Errors",
      "Number of Error Information Log Entries", "Warning Composite Temperature Time",
      "Critical Composite Temperature Time", "Temperature Sensor #", "Thermal Management Temperature 1 Count",
      "Thermal Management Temperature 2 Count", "Thermal Management Temperature 1 Time",
      "Thermal Management Temperature 2 Time", "Seconds Throttled", "Minutes Throttled", "Percent Throttled"}},
    {"Log Page 3",
     {"Firmware Pending Slot", "Firmware Active Slot", "Firmware Slot # Revision"}},
    {"Log Page 5",
     {"Supported Admin Commands", "Supported IO Commands"}},
    {"Log Page 6",
     {"Current Self-Test Operation", "Current Self-Test Completion", "Self-Test # Result",
      "Self-Test # Result Code", "Self-Test # Type", "Self-Test # Segment Number", "Self-Test # Namespace ID",
      "Self-Test # Failing LBA", "Self-Test # Status Code Type", "Self-Test # Status Code",
      "Self-Test # Power On Hours", "Current Number Of Self-Tests", "Number Of Failed Self-Tests"}},
    {"Log Page D",
     {"Total Events", "Power Cycle Count", "Event Log Size", "Event Log Time", "Event Log Timestamp",
      "Event Log Power On Hours", "Suspect Persistent Events", "Critical Persistent Events",
      "SMART Snapshot Event Supported", "Firmware Commit Event Supported", "Timestamp Change Event Supported",
      "Power On/Reset Event Supported", "Hardware Error Event Supported", "Change Namespace Event Supported",
      "Format NVM Start Event Supported", "Format NVM Complete Event Supported", "Sanitize Start Event Supported",
      "Sanitize Complete Event Supported", "Set Feature Event Supported", "Telemetry Log Event Supported",
      "Thermal Excursion Event Supported", "Vendor Specific Event Supported", "TCG Defined Event Supported",
      "PCIe Correctable Errors", "PCIe Uncorrectable Fatal Errors", "PCIe Uncorrectable Non-fatal Errors",
      "PCIe Link Status Change Events", "PCIe Link Inactive Events", "Controller Fatal Events",
      "Write Fault Errors", "Unrecovered Read Errors", "End-to-end Check Errors", "Miscompare Errors",
      "Persistent Memory Unreliable Events", "Volatile Backup Memory Failure Events", "Media Read-only Events",
      "NVM Subsystem Unreliable Events"}},
    {"Get Feature 01h",
     {"Arbitration Burst (AB)", "Low Priority Weight (LPW)", "Medium Priority Weight (MPW)",
      "High Priority Weight (HPW)"}},
    {"Get Feature 02h",
     {"Current Power State (PS)", "Workload Hint (WH)"}},
    {"Get Feature 03h",
     {"Number of LBA Ranges (NUM)", "LBA Range # Type", "LBA Range # Overwrite", "LBA Range # Hidden",
      "LBA Range # Starting LBA", "LBA Range # Logical Blocks", "LBA Range # Unique Identifier"}},
    {"Get Feature 04h",
     {"Composite Temperature Under Threshold", "Composite Temperature Over Threshold",
      "Temperature Sensor # Over Threshold", "Temperature Sensor # Under Threshold"}},
    {"Get Feature 05h",
     {"Time Limited Error Recovery (TLER)", "Deallocated or Unwritten Logical Block Error Enable (DULBE)"}},
    {"Get Feature 06h",
     {"Volatile Write Cache Enable (WCE)"}},
    {"Get Feature 07h",
     {"Number of I/O Completion Queues Allocated (NCQA)", "Number of I/O Submission Queues Allocated (NSQA)"}},
    {"Get Feature 08h",
     {"Aggregation Time (TIME)", "Aggregation Threshold (THR)"}},
    {"Get Feature 09h",
     {"Interrupt Vector # Coalescing Disable (CD)"}},
    {"Get Feature 0Ah",
     {"Disable Normal (DN)"}},
    {"Get Feature 0Bh",
     {"Telemetry Log Notices Enable", "Firmware Activation Notices Enable", "Namespace Attribute Notices Enable",
      "SMART Critical Warning Notices Enable", "Asymmetric Namespace Access Change Notices Enable",
      "Predictable Latency Aggregate Log Change Notices Enable", "LBA Status Information Notices Enable",
      "Endurance Group Aggregate Log Change Notices Enable"}},
    {"Get Feature 0Ch",
     {"Autonomous Power State Transition Enable (APSTE)", "Power State # Idle Transition Power State (ITPS)",
      "Power State # Idle Time Prior to Transition (ITPT)"}},
    {"Get Feature 0Dh",
     {"Enable Host Memory (EHM)", "Host Memory Buffer Size (HSIZE)", "Host Memory Descriptor List Address (HMDLAL)",
      "Host Memory Descriptor List Address (HMDLAU)", "Host Memory Descriptor List Entry Count (HMDLEC)"}},
    {"Get Feature 0Eh",
     {"Timestamp", "Timestamp Decoded", "Timestamp Origin", "Timestamp Stopped"}},
    {"Get Feature 0Fh",
     {"Keep Alive Timeout (KATO)"}},
    {"Get Feature 10h",
     {"Thermal Management Temperature 1 (TMT1)", "Thermal Management Temperature 2 (TMT2)"}},
    {"Get Feature 11h",
     {"Non-Operational Power State Permissive Mode Enable (NOPPME)"}},
    {"Get Feature 12h",
     {"Read Recovery Level (RRL)"}},
    {"Get Feature 13h",
     {"Predictable Latency Enable"}},
    {"Get Feature 14h",
     {"Predictable Latency Mode Window Select"}},
    {"Get Feature 15h",
     {"LBA Status Information Poll Interval (LSIPI)", "LBA Status Information Report Interval (LSIRI)"}},
};

// Descriptions fixed word for word.
const std::vector<std::pair<std::string, std::string>> EXACT_DESCRIPTIONS = {
    {"Model", "Model number with whitespace trimmed"},
    {"Model No Spaces", "Model number trimmed and spaces replaced"},
    {"Unique Description", "Unique combination of model, size, and location"},
    {"Health", "Health of device based on critical warnings, media errors, throttling"},
    {"Temp Health", "Health of device temperature based on throttling"},
    {"Highest Version Detected", "Highest NVMe version detected based on supported features"},
    {"OS Location", "Drive location reported by the Operating System"},
    {"Size", "Total calculated size in bytes"},
    {"Size in GiB", "Total calculated size in GiB (1024*1024*1024)"},
    {"Size in GB", "Total calculated size in GB (1000*1000*1000)"},
    {"Size in TB", "Total calculated size in TB (1000*1000*1000*1000)"},
    {"Driver", "OS driver information"},
    {"Host Timestamp", "Host number of milliseconds since midnight, 01-Jan-1970, UTC"},
    {"Host Timestamp Decoded", "Host date and time"},
    {"Host Power Source", "Current host power source, battery or AC"},
    {"Namespace # Active LBA Size", "Size in bytes of the active LBA for Namespace"},
    {"PCI Rated Bandwidth", "Bandwidth in GT/s device is rated for, product of speed and width"},
    {"PCI Bandwidth", "Bandwidth in GT/s, product of speed and width"},
    {"PCI Device ID", "PCI device identifier assigned for the device"},
    {"PCI Rated Width", "Maximum PCI bus width the device is rated for"},
    {"PCI Width", "Current PCI bus width in lanes"},
    {"PCI Rated Speed", "Maximum PCI bus speed the device is rated for"},
    {"PCI Speed", "Current PCI bus speed"},
    {"PCI Location", "PCI bus address in the system"},
    {"Root PCI Device ID", "PCI device identifier assigned for the root device"},
    {"Root PCI Vendor ID", "PCI vendor identifier assigned for the root device"},
    {"Root PCI Location", "PCI bus address for the root device"},
    {"Firmware Slot 1 Read Status", "Firmware slot 1 read only or read/write, from FRMW"},
    {"Namespace # Size", "Total calculated size of the namespace in GB"},
    {"Namespace # Size in GiB", "Total calculated size of the namespace in GiB (1024*1024*1024)"},
    {"Total Errors", "Total number of error entries in Log Page 1"},
    {"Data Units Read", "Number of 512,000 byte data units read from the controller; does not include metadata"},
    {"Data Read", "Data Read in GB calculated from Data Units Read"},
    {"Data Units Written", "Number of 512,000 byte data units written to the controller; does not include metadata"},
    {"Data Written", "Data Written in GB calculated from Data Units Written"},
    {"Data Written TB", "Data Written in TB calculated from Data Units Written"},
    {"Temperature Sensor #", "Current temperature reported by the temperature sensor"},
    {"Seconds Throttled", "Number of seconds operating above the lowest temperature throttle limit"},
    {"Minutes Throttled", "Number of minutes operating above the lowest temperature throttle limit"},
    {"Percent Throttled", "Total time throttled as a percent of Power On Hours"},
    {"Firmware Slot # Revision", "Revision of firmware in this slot, see Firmware Revision for Slot # (FRS#)"},
    {"Supported Admin Commands", "Number of Admin commands supported in Log Page 5"},
    {"Supported IO Commands", "Number of IO commands supported in Log Page 5"},
    {"Current Number Of Self-Tests", "Current number of self tests reported in log page 6"},
    {"Number Of Failed Self-Tests", "Number of self tests that failed in log page 6"},
    {"Total Events", "Total events in Log Page D"},
    {"Power Cycle Count", "Number of controller power cycles"},
    {"Event Log Size", "Size of Log Page D"},
    {"Event Log Time", "Time Log Page D was read"},
    {"Event Log Timestamp", "Timestamp when Log Page D was read"},
    {"Event Log Power On Hours", "Power On Hours when Log Page D was read"},
    {"Suspect Persistent Events", "Number of suspect events in Log Page D"},
    {"Critical Persistent Events", "Number of critical events in Log Page D"},
    {"PCIe Correctable Errors", "Number of PCIe correctable errors in Log Page D"},
    {"PCIe Uncorrectable Fatal Errors", "Number of PCIe uncorrectable fatal errors in Log Page D"},
    {"PCIe Uncorrectable Non-fatal Errors", "Number of PCIe uncorrectable non-fatal errors in Log Page D"},
    {"PCIe Link Status Change Events", "Number of PCIe link status changes in Log Page D"},
    {"PCIe Link Inactive Events", "Number of PCIe link inactive in Log Page D"},
    {"Controller Fatal Events", "Number of controller fatal status errors in Log Page D"},
    {"Write Fault Errors", "Number of write fault errors Log Page D"},
    {"Unrecovered Read Errors", "Number of unrecovered read errors in Log Page D"},
    {"End-to-end Check Errors", "Number of end-to-end check errors in Log Page D"},
    {"Miscompare Errors", "Number of miscompare errors in Log Page D"},
    {"Persistent Memory Unreliable Events", "Number of persistent memory region unreliable errors in Log Page D"},
    {"Volatile Backup Memory Failure Events", "Number of volatile backup memory failures in Log Page D"},
    {"Media Read-only Events", "Number of read-only media errors in Log Page D"},
    {"NVM Subsystem Unreliable Events", "Number of NVM subsystem unreliable errors in Log Page D"},
    {"Timestamp", "Feature 0Eh: Number of milliseconds since controller reset or host value (midnight, 01-Jan-1970, UTC)"},
    {"Timestamp Decoded", "Feature 0Eh: Either date or time since controller reset depending on timestamp origin"},
    {"Windows Power Plan", "Name of active Windows OS Power Plan"},
    {"Windows Power NVMe Timeout 1 (DC)",
     "Windows OS Power Setting. Timeout to transition NVMe to first lower power state when host on battery power"},
    {"Windows Power NOPPME (DC)", "Windows OS power setting for NOPPME when host on battery power"},
    {"Windows Power ASPM (DC)", "Windows OS Power Setting for PCIe ASPM when host on battery power"},
    {"Device Self-test Command", "Controller support for Device Self-test Command, from OACS"},
    {"Keep Alive Timeout (KATO)", "Feature 0Fh: Timeout value for the Keep Alive feature in milliseconds"},
    {"Power State # Maximum Power (MP)", "Maximum power consumed in this power state"},
    // The quotes around the 0 are U+2018 and U+2019 in UTF-8.
    {"LBA Status Information Poll Interval (LSIPI)",
     "Feature 15h: Minimum amount of time that the host should wait between subsequent reads of the LBA Status "
     "Information log page with the Retain Asynchronous Event bit cleared to \xE2\x80\x98" "0\xE2\x80\x99"},
};

// ---------------------------------------------------------------------------
// As built
// ---------------------------------------------------------------------------

TEST(ParameterInfoAsBuilt, HoldsExactlyTheListedNamesWithTheirSources) {
    // expected maps each listed name to its source, while listed counts every entry, so a name
    // listed twice makes the two differ.
    std::map<std::string, std::string> expected;
    std::size_t listed = 0;
    for (const auto& [source, names] : ROWS_BY_SOURCE) {
        for (const std::string& name : names) {
            expected.emplace(name, source);
            ++listed;
        }
    }
    // The list must hold as many names as the library's declared row count.
    ASSERT_EQ(listed, vorn::PARAMETER_INFO_ROWS);
    // emplace keeps the first row of a duplicate name, so the map ends up one smaller than listed
    // for each name repeated.
    ASSERT_EQ(expected.size(), listed) << "the list itself holds a name twice";

    // Checking both directions, collecting names instead of stopping at the first, lets one
    // failure report every missing, extra or misfiled name.
    const Table built = vorn::BuildParameterInfo();
    std::vector<std::string> missing, unexpected, wrongSource;
    for (const auto& [name, source] : expected) {
        const auto found = built.find(name);
        if (found == built.end()) {
            missing.push_back(name);
        } else if (found->second.source != source) {
            // Records the name together with the source actually found, for example "Model -> Log
            // Page 2".
            wrongSource.push_back(name + " -> " + found->second.source);
        }
    }
    for (const auto& entry : built) {
        if (expected.count(entry.first) == 0) unexpected.push_back(entry.first);
    }
    EXPECT_THAT(missing, IsEmpty());
    EXPECT_THAT(unexpected, IsEmpty());
    EXPECT_THAT(wrongSource, IsEmpty());
    // 402 is the sum of the per-source rows checked in the next test: 42 + 154 + 58 + 1 + 37 + 3 +
    // 2 + 13 + 37 + 55.
    EXPECT_EQ(built.size(), 402u);
}

TEST(ParameterInfoAsBuilt, RowsAndTemplateRowsPerSource) {
    struct SourceCount {
        // Rows from each "Get Feature NNh" source are folded into this one group before counting.
        std::string source;  // "Get Feature" stands for the 21 feature sources together
        std::size_t rows;
        std::size_t templates;
    };
    const std::vector<SourceCount> counts = {
        {"Calculated", 42, 1},         {"Identify Controller", 154, 11}, {"Identify Namespace", 58, 58},
        {"Log Page 1", 1, 0},          {"Log Page 2", 37, 1},            {"Log Page 3", 3, 1},
        {"Log Page 5", 2, 0},          {"Log Page 6", 13, 9},            {"Log Page D", 37, 0},
        {"Get Feature", 55, 11},
    };
    // Per group, first counts all rows and second counts template rows.
    std::map<std::string, std::pair<std::size_t, std::size_t>> actual;
    std::set<std::string> featureSources;
    std::size_t templates = 0;
    // Each feature source is recorded in featureSources before being folded, so the exact set of
    // feature sources can still be checked afterwards.
    for (const auto& [name, info] : vorn::BuildParameterInfo()) {
        std::string group = info.source;
        if (StartsWith(group, "Get Feature ")) {
            featureSources.insert(group);
            group = "Get Feature";
        }
        // operator[] creates a zeroed pair the first time a group is seen.
        ++actual[group].first;
        if (IsTemplate(name)) {
            ++actual[group].second;
            ++templates;
        }
    }
    // operator[] here inserts any expected group that never appeared, with zero counts, so a
    // missing source fails its own count check.
    for (const SourceCount& count : counts) {
        EXPECT_EQ(actual[count.source].first, count.rows) << count.source;
        EXPECT_EQ(actual[count.source].second, count.templates) << count.source;
    }
    // Every expected group is in the map by now, so a size above the list's length can only come
    // from a source outside it.
    EXPECT_EQ(actual.size(), counts.size()) << "a source outside the known set";
    // 92 is the sum of the template column: 1 + 11 + 58 + 0 + 1 + 1 + 0 + 9 + 0 + 11; the
    // remaining 402 - 92 = 310 rows are plain.
    EXPECT_EQ(templates, 92u);
    // Features 01h to 15h, each written with two upper-case hex digits and "h".
    std::set<std::string> expectedFeatures;
    // 21 ids; each yields a high and a low hex digit, e.g. 0x0A gives '0' and 'A', so "Get Feature
    // 0Ah", and 0x15 gives "Get Feature 15h".
    for (unsigned id = 0x01; id <= 0x15; ++id) {
        expectedFeatures.insert(std::string("Get Feature ") + "0123456789ABCDEF"[id >> 4] + "0123456789ABCDEF"[id & 15] + "h");
    }
    // Set equality means all 21 feature sources occur and no other feature source does.
    EXPECT_EQ(featureSources, expectedFeatures);
}

TEST(ParameterInfoAsBuilt, ExactDescriptions) {
    const Table built = vorn::BuildParameterInfo();
    // ASSERT_NE stops the test at the first listed name that is absent, since reading its
    // description would be meaningless.
    for (const auto& [name, description] : EXACT_DESCRIPTIONS) {
        const auto found = built.find(name);
        ASSERT_NE(found, built.end()) << name;
        EXPECT_EQ(found->second.description, description) << name;
    }
}

TEST(ParameterInfoAsBuilt, DescriptionsEndingInAWebAddress) {
    // Each description is the prefix followed directly by a web address.
    const std::vector<std::pair<std::string, std::string>> prefixes = {
        {"Controller Vendor", "Controller vendor from PCI lookup: "},
        {"Subsystem Vendor", "Subsystem vendor from PCI lookup: "},
        {"IEEE OUI Identifier (IEEE)", "Organization Unique Identifier (OUI) for the controller vendor: "},
        {"Version (VER)", "NVMe version: "},
    };
    const Table built = vorn::BuildParameterInfo();
    for (const auto& [name, prefix] : prefixes) {
        // at() throws if the name is absent, which gtest reports as a failure of this test.
        const std::string& description = built.at(name).description;
        ASSERT_TRUE(StartsWith(description, prefix)) << name;
        // The remainder after the prefix must start with the scheme and hold no space, so the
        // address runs to the end of the description.
        const std::string address = description.substr(prefix.size());
        EXPECT_TRUE(StartsWith(address, "https://")) << name;
        EXPECT_EQ(address.find(' '), std::string::npos) << name;
    }
    // Both vendor rows point at the same list.
    EXPECT_EQ(built.at("Controller Vendor").description.substr(std::string("Controller").size()),
              built.at("Subsystem Vendor").description.substr(std::string("Subsystem").size()));
}

// The patterns the descriptions follow, checked over every row.
TEST(ParameterInfoAsBuilt, DescriptionsFollowTheirPatterns) {
    // Field abbreviations an Identify Controller row may name after ", from ".
    const std::set<std::string> controllerFields = {"OAES", "CTRATT", "OACS", "FRMW",    "LPA", "AVSCC",
                                                    "APSTA", "DSTO",  "SANICAP", "ANACAP", "SQES", "CQES",
                                                    "ONCS", "FUSES",  "FNA",  "VWC",     "NVSCC", "NWPC"};
    // Field abbreviations an Identify Namespace row may name after ", from ".
    const std::set<std::string> namespaceFields = {"NSFEAT", "FLBAS", "MC",  "DPC",   "DPS",
                                                   "NMIC",   "RESCAP", "FPI", "DLFEAT"};
    // The nine rows whose descriptions must start with "Critical Warning: "; no other row may.
    const std::set<std::string> criticalWarnings = {
        "Available Space Below Threshold", "Temperature Over/Under Threshold", "NVM Subsystem Unreliable",
        "Media in Read-only",               "Volatile Memory Backup Failed",    "Persistent Memory Unreliable",
        "EG Available Space Below Threshold", "EG NVM Subsystem Unreliable",    "EG Media in Read-only"};
    // The five rows whose descriptions must start with "NVME MI: ".
    const std::set<std::string> managementInterface = {
        "NVMe Storage Device (NVMESD)", "NVMe Enclosure (NVMEE)", "VPD Write Cycles Remaining (VWCR)",
        "PCIe Management Endpoint (PCIEME)", "SMBus Management Endpoint (SMBUSME)"};
    // This row is exempt from the printable-ASCII check because its description holds the
    // multi-byte quote characters noted in EXACT_DESCRIPTIONS.
    const std::string lsipi = "LBA Status Information Poll Interval (LSIPI)";

    // Counters checked after the loop, so a pattern that matches too many or too few rows fails as
    // well.
    std::size_t eventSupported = 0, windowsRows = 0, criticalRows = 0, miRows = 0;
    for (const auto& [name, info] : vorn::BuildParameterInfo()) {
        const std::string& text = info.description;
        EXPECT_FALSE(text.empty()) << name;
        if (name != lsipi) {
            for (char c : text) {
                const unsigned char byte = static_cast<unsigned char>(c);
                // Only bytes 0x20 to 0x7E pass, so tabs, newlines and any non-ASCII byte fail.
                EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << name << ": not printable ASCII";
            }
        }
        if (StartsWith(info.source, "Get Feature ")) {
            // substr(12) drops "Get Feature " and keeps the id, so a "Get Feature 0Fh" row must
            // begin "Feature 0Fh: ", as the KATO description does.
            EXPECT_TRUE(StartsWith(text, "Feature " + info.source.substr(12) + ": ")) << name;
        }
        if (StartsWith(name, "Windows Power ")) {
            ++windowsRows;
            if (EndsWith(name, "(DC)")) {
                EXPECT_TRUE(EndsWith(text, "when host on battery power")) << name;
            }
            if (EndsWith(name, "(AC)")) {
                EXPECT_TRUE(EndsWith(text, "when host on AC power")) << name;
            }
            // Only Timeout and Latency rows need this prefix; the plan, NOPPME and ASPM rows are
            // held only to their battery or AC ending.
            if (name.find("Timeout") != std::string::npos || name.find("Latency") != std::string::npos) {
                EXPECT_TRUE(StartsWith(text, "Windows OS Power Setting. ")) << name;
            }
        }
        if (criticalWarnings.count(name) != 0) {
            ++criticalRows;
            EXPECT_TRUE(StartsWith(text, "Critical Warning: ")) << name;
        } else {
            EXPECT_FALSE(StartsWith(text, "Critical Warning: ")) << name;
        }
        if (managementInterface.count(name) != 0) {
            ++miRows;
            EXPECT_TRUE(StartsWith(text, "NVME MI: ")) << name;
        }
        if (info.source == "Log Page D" && EndsWith(name, "Event Supported")) {
            ++eventSupported;
            EXPECT_EQ(text, "Persistent Event Log (Log Page D) supports this event") << name;
        }
        // A row that reports a bit or sub-field names its field at the end.
        const std::string::size_type from = text.rfind(", from ");
        if (from != std::string::npos) {
            // 7 skips the seven characters of ", from "; for "Controller support for Device
            // Self-test Command, from OACS" the field is "OACS".
            const std::string field = text.substr(from + 7);
            if (info.source == "Identify Controller") {
                EXPECT_EQ(controllerFields.count(field), 1u) << name;
            } else if (info.source == "Identify Namespace") {
                EXPECT_EQ(namespaceFields.count(field), 1u) << name;
            } else {
                // Any other source that names a field must name AFI.
                EXPECT_EQ(field, "AFI") << name;
            }
        }
        // This wording is reserved for Identify Controller rows.
        if (StartsWith(text, "Controller support for ")) {
            EXPECT_EQ(info.source, "Identify Controller") << name;
        }
    }
    // 15 Log Page D rows end in "Event Supported", from the SMART snapshot row to the TCG row.
    EXPECT_EQ(eventSupported, 15u);
    // The Windows Power Plan row plus six DC and six AC setting rows.
    EXPECT_EQ(windowsRows, 13u);
    EXPECT_EQ(criticalRows, 9u);
    EXPECT_EQ(miRows, 5u);
}

// ---------------------------------------------------------------------------
// Expansion
// ---------------------------------------------------------------------------

class ParameterInfoExpanded : public ::testing::Test {
protected:
    // Runs once before any test of this suite, so all of its tests read the same expanded global
    // PARAMETER_INFO, and none of them restores it.
    static void SetUpTestSuite() { vorn::ExpandParameterInfo(); }
};

TEST_F(ParameterInfoExpanded, HoldsAllIndexedNamesAndNoTemplate) {
    // 310 plain rows plus 827 expanded names: 416 + 24 + 96 + 180 + 7 + 104.
    EXPECT_EQ(PARAMETER_INFO.size(), 1137u);
    std::vector<std::string> templates;
    for (const auto& entry : PARAMETER_INFO) {
        // After expansion no '#' name is left, including the interrupt-vector template, which
        // produces no names at all.
        if (IsTemplate(entry.first)) templates.push_back(entry.first);
    }
    EXPECT_THAT(templates, IsEmpty());
}

TEST_F(ParameterInfoExpanded, NamesPerFamily) {
    // The trailing space in "Namespace 1 " keeps "Namespace 10" and the like out; the "Namespace 1
    // LBA " family is a subset of it, so 56 + 48 = 104.
    const std::vector<std::pair<std::string, std::size_t>> families = {
        {"Power State ", 416},      // 13 rows x 32 power states
        {"Temperature Sensor ", 24},  // 3 rows x 8 sensors
        {"LBA Range ", 96},         // 6 rows x 16 ranges
        {"Self-Test ", 180},        // 9 rows x 20 results
        {"Firmware Slot ", 8},      // 7 revisions and "Firmware Slot 1 Read Status"
        {"Namespace 1 ", 104},      // 56 rows and 3 rows x 16 LBA formats
        {"Namespace 1 LBA ", 48},
        {"Namespace 0", 0},
        {"Namespace 2", 0},         // namespace 1 only
        {"Interrupt Vector", 0},
        {"Error 0", 0},
    };
    for (const auto& [prefix, expected] : families) {
        // count_if returns a signed difference, cast to match the size_t expectation.
        const std::size_t count = static_cast<std::size_t>(std::count_if(
            PARAMETER_INFO.begin(), PARAMETER_INFO.end(),
            [&prefix = prefix](const auto& entry) { return StartsWith(entry.first, prefix); }));
        EXPECT_EQ(count, expected) << prefix;
    }
}

TEST_F(ParameterInfoExpanded, IndexedNamesPresentOrAbsent) {
    // Pairs of names just inside and just outside each index range, plus zero-padded indexes, the
    // template names themselves and names that differ only in case or a trailing space.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"Power State 0 Maximum Power (MP)", true},
        {"Power State 31 Maximum Power (MP)", true},
        {"Power State 32 Maximum Power (MP)", false},
        {"Power State 31 Idle Time Prior to Transition (ITPT)", true},
        {"Power State 32 Idle Time Prior to Transition (ITPT)", false},
        {"Power State 01 Maximum Power (MP)", false},
        {"Temperature Sensor 0", false},
        {"Temperature Sensor 1", true},
        {"Temperature Sensor 8", true},
        {"Temperature Sensor 9", false},
        {"Temperature Sensor 8 Over Threshold", true},
        {"Temperature Sensor 9 Under Threshold", false},
        {"Self-Test 0 Result", false},
        {"Self-Test 1 Result", true},
        {"Self-Test 20 Power On Hours", true},
        {"Self-Test 21 Result", false},
        {"Firmware Slot 0 Revision", false},
        {"Firmware Slot 1 Revision", true},
        {"Firmware Slot 7 Revision", true},
        {"Firmware Slot 8 Revision", false},
        {"Firmware Slot 1 Read Status", true},
        {"LBA Range 0 Type", true},
        {"LBA Range 15 Unique Identifier", true},
        {"LBA Range 16 Type", false},
        {"Namespace 1 Size", true},
        {"Namespace 1 Active LBA Size", true},
        {"Namespace 0 Size", false},
        {"Namespace 2 Size", false},
        {"Namespace 1 LBA 0 Data Size (LBADS)", true},
        {"Namespace 1 LBA 15 Relative Performance (RP)", true},
        {"Namespace 1 LBA 15 Metadata Size (MS)", true},
        {"Namespace 1 LBA 16 Relative Performance (RP)", false},
        {"Namespace 2 LBA 0 Data Size (LBADS)", false},
        {"Interrupt Vector 0 Coalescing Disable (CD)", false},
        {"Interrupt Vector # Coalescing Disable (CD)", false},
        {"Error 0", false},
        {"Number Of Failed Self-Tests", true},
        {"Number of Failed Self-Tests", false},
        {"Model", true},
        {"Model ", false},
        {"model", false},
    };
    for (const auto& [name, present] : cases) {
        // A std::map holds a key at most once, so count returns 0 or 1.
        EXPECT_EQ(PARAMETER_INFO.count(name), present ? 1u : 0u) << name;
    }
}

TEST_F(ParameterInfoExpanded, IndexedNamesCarryTheirTemplatesRecord) {
    // A fresh, unexpanded build still holds the template rows, which serve as the reference for
    // each expanded name.
    const Table built = vorn::BuildParameterInfo();
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Power State 7 Maximum Power (MP)", "Power State # Maximum Power (MP)"},
        {"Power State 31 Idle Time Prior to Transition (ITPT)", "Power State # Idle Time Prior to Transition (ITPT)"},
        {"Temperature Sensor 8", "Temperature Sensor #"},
        {"Temperature Sensor 8 Under Threshold", "Temperature Sensor # Under Threshold"},
        {"Firmware Slot 3 Revision", "Firmware Slot # Revision"},
        {"Self-Test 20 Result", "Self-Test # Result"},
        {"LBA Range 15 Hidden", "LBA Range # Hidden"},
        {"Namespace 1 Size", "Namespace # Size"},
        {"Namespace 1 Active LBA Size", "Namespace # Active LBA Size"},
        {"Namespace 1 LBA 9 Data Size (LBADS)", "Namespace # LBA # Data Size (LBADS)"},
    };
    for (const auto& [name, templateName] : cases) {
        ASSERT_EQ(PARAMETER_INFO.count(name), 1u) << name;
        EXPECT_EQ(PARAMETER_INFO.at(name).source, built.at(templateName).source) << name;
        // Source and description are taken from the template unchanged; the index is filled into
        // the name only.
        EXPECT_EQ(PARAMETER_INFO.at(name).description, built.at(templateName).description) << name;
    }
    // Descriptions are copied as they are, "#" included.
    EXPECT_EQ(PARAMETER_INFO.at("Firmware Slot 3 Revision").description,
              "Revision of firmware in this slot, see Firmware Revision for Slot # (FRS#)");
    // Two templates begin "Temperature Sensor #" but come from different sources, and each
    // expanded name keeps the source of its own template.
    EXPECT_EQ(PARAMETER_INFO.at("Temperature Sensor 1").source, "Log Page 2");
    EXPECT_EQ(PARAMETER_INFO.at("Temperature Sensor 1 Over Threshold").source, "Get Feature 04h");
}

TEST_F(ParameterInfoExpanded, PlainRowsAreKeptUnchanged) {
    std::size_t plain = 0;
    for (const auto& [name, info] : vorn::BuildParameterInfo()) {
        if (IsTemplate(name)) continue;
        ++plain;
        const auto found = PARAMETER_INFO.find(name);
        ASSERT_NE(found, PARAMETER_INFO.end()) << name;
        EXPECT_EQ(found->second.source, info.source) << name;
        EXPECT_EQ(found->second.description, info.description) << name;
    }
    // 402 rows less the 92 templates leaves 310 plain rows, each copied as is.
    EXPECT_EQ(plain, 310u);
}

TEST_F(ParameterInfoExpanded, NamesStandInByteWiseOrder) {
    std::vector<std::string> names;
    for (const auto& entry : PARAMETER_INFO) names.push_back(entry.first);
    // Compares as unsigned bytes, so any byte above 0x7F sorts after all ASCII.
    const auto byteLess = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
    };
    // A strictly increasing sequence also proves no name occurs twice.
    for (std::size_t i = 1; i < names.size(); ++i) {
        EXPECT_TRUE(byteLess(names[i - 1], names[i])) << names[i - 1] << " / " << names[i];
    }
    // Index of the name in the sorted list, or names.size() when it is not there.
    const auto position = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    // Digits compare as characters; upper case before lower case.
    EXPECT_LT(position("Power State 10 Active Power (ACTP)"), position("Power State 2 Active Power (ACTP)"));
    // 'O' (0x4F) sorts before 'o' (0x6F), so the capitalised name comes first.
    EXPECT_LT(position("Number Of Failed Self-Tests"), position("Number of Error Information Log Entries"));
    // 'B' (0x42) sorts before 'i' (0x69).
    EXPECT_LT(position("Size in GB"), position("Size in GiB"));
}

TEST_F(ParameterInfoExpanded, ExpandingAgainChangesNothing) {
    // A copy of the expanded global, to compare against after a second expansion.
    const Table before = PARAMETER_INFO;
    // This call gets the already expanded table of 1137 rows, and must neither throw nor add, drop
    // or alter a row.
    vorn::ExpandParameterInfo();
    ASSERT_EQ(PARAMETER_INFO.size(), before.size());
    for (const auto& [name, info] : before) {
        const auto found = PARAMETER_INFO.find(name);
        ASSERT_NE(found, PARAMETER_INFO.end()) << name;
        EXPECT_EQ(found->second.source, info.source) << name;
        EXPECT_EQ(found->second.description, info.description) << name;
    }
}

TEST_F(ParameterInfoExpanded, AFreshBuildExpandsToTheSameDictionary) {
    Table table = vorn::BuildParameterInfo();
    // The overload taking a table expands that table instead of the global.
    vorn::ExpandParameterInfo(table);
    ASSERT_EQ(table.size(), PARAMETER_INFO.size());
    for (const auto& [name, info] : table) {
        ASSERT_EQ(PARAMETER_INFO.count(name), 1u) << name;
        // Only descriptions are compared here; sources are covered by the tests above.
        EXPECT_EQ(PARAMETER_INFO.at(name).description, info.description) << name;
    }
}

// A row lost before the expansion (a duplicate name keeps only one row of the
// two) is refused, and the table is left as it was.
TEST(ParameterInfoExpansion, RefusesATableThatLostARow) {
    // One plain row and one template row, so a loss is caught whichever kind of row it is.
    for (const std::string lost : {"Model", "Power State # Maximum Power (MP)"}) {
        Table table = vorn::BuildParameterInfo();
        // erase returns the number removed, so 1 confirms the name was there before the expansion
        // is tried.
        ASSERT_EQ(table.erase(lost), 1u);
        try {
            vorn::ExpandParameterInfo(table);
            // FAIL() is a fatal failure and leaves the test at once.
            FAIL() << "expansion accepted a table of " << table.size() << " rows";
        } catch (const vorn::VornError& e) {
            // The message gives the row count found and the 402 required.
            EXPECT_STREQ(e.what(), "Parameter dictionary holds 401 rows instead of 402");
        }
        // The table is unchanged after the refusal: still 401 rows, the template still present and
        // no expanded name added, so the count is checked before anything is expanded.
        EXPECT_EQ(table.size(), 401u);
        EXPECT_EQ(table.count("Namespace # Size"), 1u);
        EXPECT_EQ(table.count("Namespace 1 Size"), 0u);
    }
}

// ---------------------------------------------------------------------------
// Command parameter lists
// ---------------------------------------------------------------------------

TEST(CommandParameterLists, ReadListHoldsFeature16hTwiceAndNo17h) {
    // 56 entries but 55 distinct names: "read feature 16h" appears twice and is the only repeat.
    ASSERT_EQ(READINFO_PARAMETERS.size(), 56u);
    EXPECT_EQ(std::set<std::string>(READINFO_PARAMETERS.begin(), READINFO_PARAMETERS.end()).size(), 55u);
    EXPECT_EQ(READINFO_PARAMETERS[27], "read feature 16h");
    EXPECT_EQ(READINFO_PARAMETERS[28], "read feature 16h");
    // std::count returns a signed count, hence the comparison with int 0.
    EXPECT_EQ(std::count(READINFO_PARAMETERS.begin(), READINFO_PARAMETERS.end(), "read feature 17h"), 0);
    EXPECT_EQ(READINFO_PARAMETERS.front(), "short description");
    // The two 16h entries are followed directly by 18h, with no 17h between them.
    EXPECT_EQ(READINFO_PARAMETERS[29], "read feature 18h");
    EXPECT_EQ(READINFO_PARAMETERS.back(), "high resolution timer");

    // Features 01h to 15h at positions 7 to 27, log pages 01h to 10h at 31 to 46.
    const auto hex = [](unsigned value) {
        return std::string(1, "0123456789ABCDEF"[value >> 4]) + "0123456789ABCDEF"[value & 15] + "h";
    };
    for (unsigned id = 0x01; id <= 0x15; ++id) {
        // Indexes here count from 0: 01h lands at [6] and 15h at [26], so the 16h entries at [27]
        // and [28] follow directly.
        EXPECT_EQ(READINFO_PARAMETERS[6 + id - 1], "read feature " + hex(id));
    }
    for (unsigned id = 0x01; id <= 0x10; ++id) {
        // Log page 01h lands at [30] and 10h at [45].
        EXPECT_EQ(READINFO_PARAMETERS[30 + id - 1], "read log page " + hex(id));
    }
}

TEST(CommandParameterLists, SelfTestAndSanitizeLists) {
    // Order matters, since vector equality compares element by element; self-test carries
    // "extended self-test" and "abort time" where sanitize carries "sanitize type".
    EXPECT_EQ(SELFTEST_PARAMETERS,
              (std::vector<std::string>{"short description", "display sample interval in sec", "extended self-test",
                                        "read command times", "read smart data", "abort time", "high priority",
                                        "high resolution timer"}));
    // These are the members CommandFile in the program tests sets for a sanitize command.
    EXPECT_EQ(SANITIZE_PARAMETERS,
              (std::vector<std::string>{"short description", "display sample interval in sec", "sanitize type",
                                        "read command times", "read smart data", "high priority",
                                        "high resolution timer"}));
}

}  // namespace
