// The parameter dictionary: every parameter name quorvex can report, with the
// source of its value and a one-line description, and the start-up expansion
// of its template rows into indexed names.
#include "parameter_info.h"

#include <cstdint>
#include <iterator>
#include <vector>

#include "vorn_definitions.h"

namespace {

// One dictionary row as written in source: a parameter name, which may be a template holding "#",
// the source of its value (such as "Calculated", "Identify Controller", "Log Page 2" or "Get
// Feature 0Eh"), and a one-line description. All three point to string literals, so the rows can
// sit in a constexpr array. BuildParameterInfo hands source and description to the parameter_info
// of each map entry and uses the name as the key.
struct ParameterRow {
    // Must differ from every other row's name. The map keeps only the first row of a repeated
    // name, and ExpandParameterInfo then throws because the table is short. Each "#" marks an
    // index position that expansion fills in with decimal numbers.
    const char* name;
    // The group heading the row sits under in PARAMETER_ROWS, such as "Log Page D". Indexed names
    // copy it unchanged from their template.
    const char* source;
    // Shared unchanged by every indexed name expanded from this row, so a description must not
    // name a particular index.
    const char* description;
};

// The rows as built, grouped by source. A template row holds "#" in place of
// an index ("Namespace # LBA # ..." holds two). The description of
// "LBA Status Information Poll Interval (LSIPI)" holds U+2018 and U+2019 as
// UTF-8, so that written documents read back unchanged.
constexpr ParameterRow PARAMETER_ROWS[] = {
    // Calculated
    {"Model", "Calculated", "Model number with whitespace trimmed"},
    {"Model No Spaces", "Calculated", "Model number trimmed and spaces replaced"},
    {"Unique Description", "Calculated", "Unique combination of model, size, and location"},
    {"Health", "Calculated", "Health of device based on critical warnings, media errors, throttling"},
    {"Temp Health", "Calculated", "Health of device temperature based on throttling"},
    {"Highest Version Detected", "Calculated", "Highest NVMe version detected based on supported features"},
    {"Controller Vendor", "Calculated", "Controller vendor from PCI lookup: https://pcisig.com/membership/member-companies"},
    {"Subsystem Vendor", "Calculated", "Subsystem vendor from PCI lookup: https://pcisig.com/membership/member-companies"},
    {"OS Location", "Calculated", "Drive location reported by the Operating System"},
    {"Size", "Calculated", "Total calculated size in bytes"},
    {"Size in GiB", "Calculated", "Total calculated size in GiB (1024*1024*1024)"},
    {"Size in GB", "Calculated", "Total calculated size in GB (1000*1000*1000)"},
    {"Size in TB", "Calculated", "Total calculated size in TB (1000*1000*1000*1000)"},
    {"Driver", "Calculated", "OS driver information"},
    {"Host Timestamp", "Calculated", "Host number of milliseconds since midnight, 01-Jan-1970, UTC"},
    {"Host Timestamp Decoded", "Calculated", "Host date and time"},
    {"Host Power Source", "Calculated", "Current host power source, battery or AC"},
    {"Windows Power Plan", "Calculated", "Name of active Windows OS Power Plan"},
    {"Windows Power NVMe Timeout 1 (DC)", "Calculated", "Windows OS Power Setting. Timeout to transition NVMe to first lower power state when host on battery power"},
    {"Windows Power NVMe Timeout 2 (DC)", "Calculated", "Windows OS Power Setting. Timeout to transition NVMe to second lower power state when host on battery power"},
    {"Windows Power NVMe Latency 1 (DC)", "Calculated", "Windows OS Power Setting. Latency tolerance for first lower NVMe power state when host on battery power"},
    {"Windows Power NVMe Latency 2 (DC)", "Calculated", "Windows OS Power Setting. Latency tolerance for second lower NVMe power state when host on battery power"},
    {"Windows Power NOPPME (DC)", "Calculated", "Windows OS power setting for NOPPME when host on battery power"},
    {"Windows Power ASPM (DC)", "Calculated", "Windows OS Power Setting for PCIe ASPM when host on battery power"},
    {"Windows Power NVMe Timeout 1 (AC)", "Calculated", "Windows OS Power Setting. Timeout to transition NVMe to first lower power state when host on AC power"},
    {"Windows Power NVMe Timeout 2 (AC)", "Calculated", "Windows OS Power Setting. Timeout to transition NVMe to second lower power state when host on AC power"},
    {"Windows Power NVMe Latency 1 (AC)", "Calculated", "Windows OS Power Setting. Latency tolerance for first lower NVMe power state when host on AC power"},
    {"Windows Power NVMe Latency 2 (AC)", "Calculated", "Windows OS Power Setting. Latency tolerance for second lower NVMe power state when host on AC power"},
    {"Windows Power NOPPME (AC)", "Calculated", "Windows OS power setting for NOPPME when host on AC power"},
    {"Windows Power ASPM (AC)", "Calculated", "Windows OS Power Setting for PCIe ASPM when host on AC power"},
    {"Namespace # Active LBA Size", "Calculated", "Size in bytes of the active LBA for Namespace"},
    {"PCI Rated Bandwidth", "Calculated", "Bandwidth in GT/s device is rated for, product of speed and width"},
    {"PCI Bandwidth", "Calculated", "Bandwidth in GT/s, product of speed and width"},
    {"PCI Device ID", "Calculated", "PCI device identifier assigned for the device"},
    {"PCI Rated Width", "Calculated", "Maximum PCI bus width the device is rated for"},
    {"PCI Width", "Calculated", "Current PCI bus width in lanes"},
    {"PCI Rated Speed", "Calculated", "Maximum PCI bus speed the device is rated for"},
    {"PCI Speed", "Calculated", "Current PCI bus speed"},
    {"PCI Location", "Calculated", "PCI bus address in the system"},
    {"Root PCI Device ID", "Calculated", "PCI device identifier assigned for the root device"},
    {"Root PCI Vendor ID", "Calculated", "PCI vendor identifier assigned for the root device"},
    {"Root PCI Location", "Calculated", "PCI bus address for the root device"},

    // Identify Controller
    {"PCI Vendor ID (VID)", "Identify Controller", "Company vendor identifier assigned by the PCI SIG"},
    {"PCI Subsystem Vendor ID (SSVID)", "Identify Controller", "Company vendor identifier assigned by the PCI SIG for the subsystem"},
    {"Serial Number (SN)", "Identify Controller", "Serial number for the NVM subsystem assigned by the vendor as an ASCII string"},
    {"Model Number (MN)", "Identify Controller", "Model number for the NVM subsystem assigned by the vendor as an ASCII string"},
    {"Firmware Revision (FR)", "Identify Controller", "Currently active firmware revision for the NVM subsystem as an ASCII string"},
    {"Recommended Arbitration Burst (RAB)", "Identify Controller", "Recommended arbitration burst size as a power of two"},
    {"IEEE OUI Identifier (IEEE)", "Identify Controller", "Organization Unique Identifier (OUI) for the controller vendor: https://standards-oui.ieee.org/oui/oui.txt"},
    {"NVM Subsystem PCIe Ports", "Identify Controller", "NVM subsystem contains a single or multiple PCI Express ports"},
    {"NVM Subsystem Controllers", "Identify Controller", "NVM subsystem contains a single or multiple controllers"},
    {"Associated Function Type", "Identify Controller", "Controller is associated with a PCI function or an SR-IOV virtual function"},
    {"Asymmetric Namespace Access Reporting", "Identify Controller", "Controller support for Asymmetric Namespace Access Reporting"},
    {"Maximum Data Transfer Size (MDTS)", "Identify Controller", "Maximum data transfer size between host and controller as a power of two of the minimum memory page size"},
    {"Controller ID (CNTLID)", "Identify Controller", "NVM subsystem unique controller identifier"},
    {"Version (VER)", "Identify Controller", "NVMe version: https://nvmexpress.org/"},
    {"RTD3 Resume Latency (RTD3R)", "Identify Controller", "Expected latency in microseconds to resume from Runtime D3"},
    {"RTD3 Entry Latency (RTD3E)", "Identify Controller", "Typical latency in microseconds to enter Runtime D3"},
    {"Firmware Activation Notices", "Identify Controller", "Controller support for sending Firmware Activation Notices, from OAES"},
    {"Namespace Attribute Notices", "Identify Controller", "Controller support for sending Namespace Attribute Notices, from OAES"},
    {"Asymmetric Namespace Access Change Notices", "Identify Controller", "Controller support for sending Asymmetric Namespace Access Change Notices, from OAES"},
    {"Predictable Latency Event Log Change Notices", "Identify Controller", "Controller support for sending Predictable Latency Event Aggregate Log Change Notices, from OAES"},
    {"LBA Status Information Notices", "Identify Controller", "Controller support for sending LBA Status Information Notices, from OAES"},
    {"Endurance Group Event Log Page Change Notices", "Identify Controller", "Controller support for sending Endurance Group Event Aggregate Log Page Change Notices, from OAES"},
    {"128-bit Host Identifier", "Identify Controller", "Controller support for a 128-bit Host Identifier, from CTRATT"},
    {"Non-Operational Power State Permissive Mode", "Identify Controller", "Controller support for Non-Operational Power State Permissive Mode, from CTRATT"},
    {"NVM Sets", "Identify Controller", "Controller support for NVM Sets, from CTRATT"},
    {"Read Recovery Levels", "Identify Controller", "Controller support for Read Recovery Levels, from CTRATT"},
    {"Endurance Groups", "Identify Controller", "Controller support for Endurance Groups, from CTRATT"},
    {"Predictable Latency Mode", "Identify Controller", "Controller support for Predictable Latency Mode, from CTRATT"},
    {"Traffic Based Keep Alive Support", "Identify Controller", "Controller support for Traffic Based Keep Alive, from CTRATT"},
    {"Namespace Granularity", "Identify Controller", "Controller support for reporting Namespace Granularity, from CTRATT"},
    {"SQ Associations", "Identify Controller", "Controller support for SQ Associations, from CTRATT"},
    {"UUID List", "Identify Controller", "Controller support for a UUID List, from CTRATT"},
    {"Read Recovery Levels Supported (RRLS)", "Identify Controller", "Bit mask of the Read Recovery Levels supported, bit n set when level n is supported"},
    {"Controller Type (CNTRLTYPE)", "Identify Controller", "Type of the controller: I/O, discovery or administrative controller"},
    {"FRU Globally Unique Identifier (FGUID)", "Identify Controller", "128-bit value that is globally unique for a Field Replaceable Unit"},
    {"Command Retry Delay Time 1 (CRDT1)", "Identify Controller", "Command retry delay time in 100 millisecond units when the Command Retry Delay field is 1"},
    {"Command Retry Delay Time 2 (CRDT2)", "Identify Controller", "Command retry delay time in 100 millisecond units when the Command Retry Delay field is 2"},
    {"Command Retry Delay Time 3 (CRDT3)", "Identify Controller", "Command retry delay time in 100 millisecond units when the Command Retry Delay field is 3"},
    {"NVMe Storage Device (NVMESD)", "Identify Controller", "NVME MI: NVM subsystem is part of an NVMe Storage Device"},
    {"NVMe Enclosure (NVMEE)", "Identify Controller", "NVME MI: NVM subsystem is part of an NVMe Enclosure"},
    {"VPD Write Cycles Remaining (VWCR)", "Identify Controller", "NVME MI: Number of remaining write cycles of the Vital Product Data"},
    {"PCIe Management Endpoint (PCIEME)", "Identify Controller", "NVME MI: NVM subsystem contains a Management Endpoint on a PCIe port"},
    {"SMBus Management Endpoint (SMBUSME)", "Identify Controller", "NVME MI: NVM subsystem contains a Management Endpoint on an SMBus/I2C port"},
    {"Security Send and Security Receive Command", "Identify Controller", "Controller support for Security Send and Security Receive Commands, from OACS"},
    {"Format NVM Command", "Identify Controller", "Controller support for Format NVM Command, from OACS"},
    {"Firmware Commit and Image Download Commands", "Identify Controller", "Controller support for Firmware Commit and Firmware Image Download Commands, from OACS"},
    {"Namespace Management and Attachment Commands", "Identify Controller", "Controller support for Namespace Management and Namespace Attachment Commands, from OACS"},
    {"Device Self-test Command", "Identify Controller", "Controller support for Device Self-test Command, from OACS"},
    {"Directive Send and Directive Receive Commands", "Identify Controller", "Controller support for Directive Send and Directive Receive Commands, from OACS"},
    {"NVME MI Send/Receive Commands", "Identify Controller", "Controller support for NVMe-MI Send and NVMe-MI Receive Commands, from OACS"},
    {"Virtualization Mgt Command", "Identify Controller", "Controller support for Virtualization Management Command, from OACS"},
    {"Doorbell Buffer Config Command", "Identify Controller", "Controller support for Doorbell Buffer Config Command, from OACS"},
    {"Get LBA Status capability", "Identify Controller", "Controller support for Get LBA Status capability, from OACS"},
    {"Abort Command Limit (ACL)", "Identify Controller", "Maximum number of concurrently outstanding Abort commands"},
    {"Asynchronous Event Request Limit (AERL)", "Identify Controller", "Maximum number of concurrently outstanding Asynchronous Event Request commands"},
    {"Firmware Activation Without Reset", "Identify Controller", "Controller support for firmware activation without a reset, from FRMW"},
    {"Firmware Slots", "Identify Controller", "Number of firmware slots supported, from FRMW"},
    {"Firmware Slot 1 Read Status", "Identify Controller", "Firmware slot 1 read only or read/write, from FRMW"},
    {"SMART/Health Log Page per Namespace", "Identify Controller", "Controller support for the SMART / Health Information log page per namespace, from LPA"},
    {"Commands Supported and Effects Log Page", "Identify Controller", "Controller support for the Commands Supported and Effects log page, from LPA"},
    {"Extended Data for Get Log Page", "Identify Controller", "Controller support for extended data for Get Log Page, from LPA"},
    {"Telemetry Log Notices", "Identify Controller", "Controller support for Telemetry log pages and Telemetry Log Notices, from LPA"},
    {"Persistent Event Log", "Identify Controller", "Controller support for the Persistent Event log, from LPA"},
    {"Error Log Page Entries (ELPE)", "Identify Controller", "Maximum number of Error Information log entries stored by the controller"},
    {"Number of Power States Support (NPSS)", "Identify Controller", "Number of NVM Express power states supported by the controller"},
    {"Admin Vendor Specific command handling", "Identify Controller", "Format of all Admin Vendor Specific Commands, from AVSCC"},
    {"Autonomous Power State Transition", "Identify Controller", "Controller support for autonomous power state transitions, from APSTA"},
    {"Warning Composite Temperature Threshold (WCTEMP)", "Identify Controller", "Minimum Composite Temperature that indicates an overheating condition during which controller operation continues"},
    {"Critical Composite Temperature Threshold (CCTEMP)", "Identify Controller", "Minimum Composite Temperature that indicates a critical overheating condition"},
    {"Maximum Time for Firmware Activation (MTFA)", "Identify Controller", "Maximum time the controller stops processing commands to activate a firmware image"},
    {"Host Memory Buffer Preferred Size (HMPRE)", "Identify Controller", "Preferred size the host allocates for the Host Memory Buffer, in 4 KiB units"},
    {"Host Memory Buffer Minimum Size (HMMIN)", "Identify Controller", "Minimum size the host allocates for the Host Memory Buffer, in 4 KiB units"},
    {"Total NVM Capacity (TNVMCAP)", "Identify Controller", "Total NVM capacity of the NVM subsystem in bytes"},
    {"Unallocated NVM Capacity (UNVMCAP)", "Identify Controller", "Unallocated NVM capacity of the NVM subsystem in bytes"},
    {"Replay Protected Memory Blocks (RPMBS)", "Identify Controller", "Controller support for Replay Protected Memory Blocks"},
    {"Number of RPMB Units", "Identify Controller", "Number of Replay Protected Memory Block targets supported by the controller"},
    {"RPMB Authentication Method", "Identify Controller", "Authentication method used to access the Replay Protected Memory Block"},
    {"RPMB Total Size", "Identify Controller", "Total size of each Replay Protected Memory Block target in 128 KiB units"},
    {"RPMB Access Size", "Identify Controller", "Maximum size of each Replay Protected Memory Block access in 512 byte units"},
    {"Extended Device Self-test Time (EDSTT)", "Identify Controller", "Nominal time in minutes to complete an extended device self-test operation"},
    {"One Self-Test", "Identify Controller", "Device self-test operations run one at a time per NVM subsystem or per controller, from DSTO"},
    {"Firmware Update Granularity (FWUG)", "Identify Controller", "Granularity and alignment of firmware image updates in 4 KiB units"},
    {"Keep Alive Support (KAS)", "Identify Controller", "Granularity of the Keep Alive Timer in 100 millisecond units"},
    {"Host Controlled Thermal Management (HCTMA)", "Identify Controller", "Controller support for host controlled thermal management"},
    {"Minimum Thermal Management Temperature (MNTMT)", "Identify Controller", "Minimum temperature the host may request in the Thermal Management Temperature fields"},
    {"Maximum Thermal Management Temperature (MXTMT)", "Identify Controller", "Maximum temperature the host may request in the Thermal Management Temperature fields"},
    {"Overwrite Sanitize", "Identify Controller", "Controller support for the Overwrite sanitize operation, from SANICAP"},
    {"Block Erase Sanitize", "Identify Controller", "Controller support for the Block Erase sanitize operation, from SANICAP"},
    {"Crypto Erase Sanitize", "Identify Controller", "Controller support for the Crypto Erase sanitize operation, from SANICAP"},
    {"No-Deallocate Inhibited (NDI)", "Identify Controller", "Controller support for inhibiting the No-Deallocate After Sanitize option, from SANICAP"},
    {"No-Deallocate Modifies Media After Sanitize (NODMMAS)", "Identify Controller", "Media modification by a sanitize operation with No-Deallocate After Sanitize, from SANICAP"},
    {"Host Memory Buffer Minimum Descriptor Entry Size (HMMINDS)", "Identify Controller", "Minimum usable size of a Host Memory Buffer descriptor entry in 4 KiB units"},
    {"Host Memory Maximum Descriptors Entries (HMMAXD)", "Identify Controller", "Maximum number of Host Memory Buffer descriptor entries supported"},
    {"NVM Set Identifier Maximum (NSETIDMAX)", "Identify Controller", "Maximum value of a valid NVM Set Identifier"},
    {"Endurance Group Identifier Maximum (ENDGIDMAX)", "Identify Controller", "Maximum value of a valid Endurance Group Identifier"},
    {"ANA Transition Time (ANATT)", "Identify Controller", "Maximum time in seconds for an Asymmetric Namespace Access transition"},
    {"Report ANA Optimized state", "Identify Controller", "Controller support for reporting the ANA Optimized state, from ANACAP"},
    {"Report ANA Non-Optimized state", "Identify Controller", "Controller support for reporting the ANA Non-Optimized state, from ANACAP"},
    {"Report ANA Inaccessible state", "Identify Controller", "Controller support for reporting the ANA Inaccessible state, from ANACAP"},
    {"Report ANA Persistent Loss state", "Identify Controller", "Controller support for reporting the ANA Persistent Loss state, from ANACAP"},
    {"Report ANA Change state", "Identify Controller", "Controller support for reporting the ANA Change state, from ANACAP"},
    {"Unchanged ANAGRPID", "Identify Controller", "Controller support for an ANAGRPID that does not change while the namespace is attached, from ANACAP"},
    {"Non-zero ANAGRPID", "Identify Controller", "Controller support for a non-zero ANAGRPID in Namespace Management, from ANACAP"},
    {"ANA Group Identifier Maximum (ANAGRPMAX)", "Identify Controller", "Maximum value of a valid ANA Group Identifier"},
    {"Number of ANA Group Identifiers (NANAGRPID)", "Identify Controller", "Number of ANA Group Identifiers supported by the controller"},
    {"Persistent Event Log Size (PELS)", "Identify Controller", "Maximum reportable size of the Persistent Event log in 64 KiB units"},
    {"Maximum Submission Queue Entry Size", "Identify Controller", "Maximum Submission Queue entry size in bytes as a power of two, from SQES"},
    {"Required Submission Queue Entry Size", "Identify Controller", "Required Submission Queue entry size in bytes as a power of two, from SQES"},
    {"Maximum Completion Queue Entry Size", "Identify Controller", "Maximum Completion Queue entry size in bytes as a power of two, from CQES"},
    {"Required Completion Queue Entry Size", "Identify Controller", "Required Completion Queue entry size in bytes as a power of two, from CQES"},
    {"Maximum Outstanding Commands (MAXCMD)", "Identify Controller", "Maximum number of commands the controller processes at one time for a particular queue"},
    {"Number of Namespaces (NN)", "Identify Controller", "Maximum value of a valid namespace identifier"},
    {"Compare NVM Command", "Identify Controller", "Controller support for Compare Command, from ONCS"},
    {"Write Uncorrectable NVM Command", "Identify Controller", "Controller support for Write Uncorrectable Command, from ONCS"},
    {"Dataset Management NVM Command", "Identify Controller", "Controller support for Dataset Management Command, from ONCS"},
    {"Write Zeroes NVM Command", "Identify Controller", "Controller support for Write Zeroes Command, from ONCS"},
    {"Save/Select Fields in Features Command", "Identify Controller", "Controller support for the Save field of Set Features and the Select field of Get Features, from ONCS"},
    {"Reservations", "Identify Controller", "Controller support for reservations, from ONCS"},
    {"Timestamp Feature", "Identify Controller", "Controller support for the Timestamp feature, from ONCS"},
    {"Verify NVM Command", "Identify Controller", "Controller support for Verify Command, from ONCS"},
    {"Compare and Write Fused Operation", "Identify Controller", "Controller support for the Compare and Write fused operation, from FUSES"},
    {"Format All Namespaces", "Identify Controller", "Controller support for format operations that apply to all namespaces, from FNA"},
    {"Secure Erase All Namespaces", "Identify Controller", "Controller support for secure erase operations that apply to all namespaces, from FNA"},
    {"Crypto Erase", "Identify Controller", "Controller support for cryptographic erase as part of the secure erase function, from FNA"},
    {"Volatile Write Cache (VWC)", "Identify Controller", "Controller support for a volatile write cache, from VWC"},
    {"Volatile Write Cache Flush All NSID", "Identify Controller", "Controller support for a Flush command with the namespace identifier FFFFFFFFh, from VWC"},
    {"Atomic Write Unit Normal (AWUN)", "Identify Controller", "Size of the write operation guaranteed to be written atomically during normal operation, in logical blocks"},
    {"Atomic Write Unit Power Fail (AWUPF)", "Identify Controller", "Size of the write operation guaranteed to be written atomically across a power fail or error condition, in logical blocks"},
    {"Vendor Specific Command Configuration", "Identify Controller", "Format of all NVM Vendor Specific Commands, from NVSCC"},
    {"Write Protect Namespace States", "Identify Controller", "Controller support for the No Write Protect and Write Protect namespace states, from NWPC"},
    {"Write Protect Until Power Cycle", "Identify Controller", "Controller support for the Write Protect Until Power Cycle state, from NWPC"},
    {"Permanent Write Protect", "Identify Controller", "Controller support for the Permanent Write Protect state, from NWPC"},
    {"Atomic Compare & Write Unit (ACWU)", "Identify Controller", "Size of the write operation guaranteed to be written atomically by a Compare and Write fused operation, in logical blocks"},
    {"SGL support in NVM command", "Identify Controller", "Controller support for SGLs in the NVM Command Set"},
    {"Keyed SGL Data Block descriptor", "Identify Controller", "Controller support for the Keyed SGL Data Block descriptor"},
    {"SGL Bit Bucket descriptor", "Identify Controller", "Controller support for the SGL Bit Bucket descriptor"},
    {"SGL byte aligned buffer of metadata", "Identify Controller", "Controller support for a byte aligned contiguous buffer of metadata described by an SGL"},
    {"SGL command longer than the amount of data", "Identify Controller", "Controller support for an SGL length larger than the amount of data to be transferred"},
    {"SGL - MPTR containing an SGL Descriptor", "Identify Controller", "Controller support for a metadata pointer that holds an SGL descriptor"},
    {"SGL - Address field specifies offset", "Identify Controller", "Controller support for the SGL Address field specifying an offset"},
    {"SGL - Transport SGL Data Block Descriptor", "Identify Controller", "Controller support for the Transport SGL Data Block descriptor"},
    {"Maximum Number Allowed Namespaces (MNAN)", "Identify Controller", "Maximum number of namespaces supported by the NVM subsystem"},
    {"NVM Subsystem NVMe Qualified Name (SUBNQN)", "Identify Controller", "NVM Subsystem NVMe Qualified Name as a UTF-8 string"},
    {"Power State # Maximum Power (MP)", "Identify Controller", "Maximum power consumed in this power state"},
    {"Power State # Active Power (ACTP)", "Identify Controller", "Largest average power consumed over a 10 second period in this power state with the Active Power Workload"},
    {"Power State # Active Power Workload (APW)", "Identify Controller", "Workload used to measure the Active Power of this power state"},
    {"Power State # Idle Power (IDLP)", "Identify Controller", "Typical power consumed over a 30 second window in this power state when idle"},
    {"Power State # Entry Latency (ENLAT)", "Identify Controller", "Maximum latency in microseconds to enter this power state"},
    {"Power State # Exit Latency (EXLAT)", "Identify Controller", "Maximum latency in microseconds to exit this power state"},
    {"Power State # Non-Operational State (NOPS)", "Identify Controller", "Controller processes no I/O commands in this power state when True"},
    {"Power State # Relative Read Throughput (RRT)", "Identify Controller", "Read throughput rank of this power state relative to the other power states"},
    {"Power State # Relative Read Latency (RRL)", "Identify Controller", "Read latency rank of this power state relative to the other power states"},
    {"Power State # Relative Write Throughput (RWT)", "Identify Controller", "Write throughput rank of this power state relative to the other power states"},
    {"Power State # Relative Write Latency (RWL)", "Identify Controller", "Write latency rank of this power state relative to the other power states"},

    // Identify Namespace
    {"Namespace # Size", "Identify Namespace", "Total calculated size of the namespace in GB"},
    {"Namespace # Size in GiB", "Identify Namespace", "Total calculated size of the namespace in GiB (1024*1024*1024)"},
    {"Namespace # Size in LBA (NSZE)", "Identify Namespace", "Total size of the namespace in logical blocks"},
    {"Namespace # Capacity (NCAP)", "Identify Namespace", "Maximum number of logical blocks that may be allocated in the namespace"},
    {"Namespace # Utilization (NUSE)", "Identify Namespace", "Current number of logical blocks allocated in the namespace"},
    {"Namespace # Thin Provisioning", "Identify Namespace", "Namespace support for thin provisioning, from NSFEAT"},
    {"Namespace # Atomic Writes", "Identify Namespace", "Namespace support for the NAWUN, NAWUPF and NACWU atomic write fields, from NSFEAT"},
    {"Namespace # Logical Block Error", "Identify Namespace", "Namespace support for the Deallocated or Unwritten Logical Block error, from NSFEAT"},
    {"Namespace # NGUID/EUID Not Reused", "Identify Namespace", "NGUID and EUI64 values of the namespace are never reused, from NSFEAT"},
    {"Namespace # IO Optimize Fields", "Identify Namespace", "Namespace support for the NPWG, NPWA, NPDG, NPDA and NOWS fields, from NSFEAT"},
    {"Namespace # Number of LBA Formats (NLBAF)", "Identify Namespace", "Number of LBA data size and metadata size combinations supported by the namespace"},
    {"Namespace # Extended Data LBA", "Identify Namespace", "Metadata transferred at the end of the data LBA as an extended data LBA, from FLBAS"},
    {"Namespace # Active LBA Format", "Identify Namespace", "Index of the LBA format the namespace is formatted with, from FLBAS"},
    {"Namespace # Metadata Transfer Buffer", "Identify Namespace", "Namespace support for metadata transferred as a separate buffer, from MC"},
    {"Namespace # Metadata Transfer Extended LBA", "Identify Namespace", "Namespace support for metadata transferred as part of an extended data LBA, from MC"},
    {"Namespace # Protection Type 1", "Identify Namespace", "Namespace support for Protection Information Type 1, from DPC"},
    {"Namespace # Protection Type 2", "Identify Namespace", "Namespace support for Protection Information Type 2, from DPC"},
    {"Namespace # Protection Type 3", "Identify Namespace", "Namespace support for Protection Information Type 3, from DPC"},
    {"Namespace # Protection First", "Identify Namespace", "Namespace support for protection information in the first eight bytes of metadata, from DPC"},
    {"Namespace # Protection Last", "Identify Namespace", "Namespace support for protection information in the last eight bytes of metadata, from DPC"},
    {"Namespace # Protection Information Enabled", "Identify Namespace", "Type of end-to-end data protection enabled for the namespace, from DPS"},
    {"Namespace # Protection Information First", "Identify Namespace", "Protection information transferred in the first or last eight bytes of metadata, from DPS"},
    {"Namespace # Shared", "Identify Namespace", "Namespace may be attached to two or more controllers of the NVM subsystem, from NMIC"},
    {"Namespace # Persist Through Power Loss", "Identify Namespace", "Namespace support for the Persist Through Power Loss capability, from RESCAP"},
    {"Namespace # Write Exclusive Reservation", "Identify Namespace", "Namespace support for the Write Exclusive reservation type, from RESCAP"},
    {"Namespace # Exclusive Access Reservation", "Identify Namespace", "Namespace support for the Exclusive Access reservation type, from RESCAP"},
    {"Namespace # Write Exclusive Registrants Only Reservation", "Identify Namespace", "Namespace support for the Write Exclusive Registrants Only reservation type, from RESCAP"},
    {"Namespace # Exclusive Access Registrants Only Reservation", "Identify Namespace", "Namespace support for the Exclusive Access Registrants Only reservation type, from RESCAP"},
    {"Namespace # Write Exclusive All Registrants Reservation", "Identify Namespace", "Namespace support for the Write Exclusive All Registrants reservation type, from RESCAP"},
    {"Namespace # Exclusive Access All Registrants Reservation", "Identify Namespace", "Namespace support for the Exclusive Access All Registrants reservation type, from RESCAP"},
    {"Namespace # Ignore Existing Key Specification", "Identify Namespace", "Ignore Existing Key behaviour of the namespace as defined by NVMe 1.3 or later or by 1.2.1 or earlier, from RESCAP"},
    {"Namespace # Format Progress Indicator", "Identify Namespace", "Namespace support for the Format Progress Indicator, from FPI"},
    {"Namespace # Format Percent Complete", "Identify Namespace", "Percentage of the format operation that remains to be completed, from FPI"},
    {"Namespace # Deallocate Logical Block Value", "Identify Namespace", "Value read from a deallocated logical block, from DLFEAT"},
    {"Namespace # Deallocate Bit in Write Zeros", "Identify Namespace", "Namespace support for the Deallocate bit in the Write Zeroes command, from DLFEAT"},
    {"Namespace # Deallocate Guard Field", "Identify Namespace", "Guard field of deallocated logical blocks set to the CRC of the value read, from DLFEAT"},
    {"Namespace # Atomic Write Unit Normal (NAWUN)", "Identify Namespace", "Namespace specific size of the write operation guaranteed to be written atomically during normal operation"},
    {"Namespace # Atomic Write Unit Power Fail (NAWUPF)", "Identify Namespace", "Namespace specific size of the write operation guaranteed to be written atomically across a power fail or error condition"},
    {"Namespace # Atomic Compare & Write Unit (NACWU)", "Identify Namespace", "Namespace specific size of the write operation guaranteed to be written atomically by a Compare and Write fused operation"},
    {"Namespace # Atomic Boundary Size Normal (NABSN)", "Identify Namespace", "Atomic boundary size of the namespace for the NAWUN value, in logical blocks"},
    {"Namespace # Atomic Boundary Offset (NABO)", "Identify Namespace", "Logical block address of the first atomic boundary of the namespace"},
    {"Namespace # Optimal IO Boundary (NOIOB)", "Identify Namespace", "Optimal IO boundary of the namespace, in logical blocks"},
    {"Namespace # Atomic Boundary Size Power Fail (NABSPF)", "Identify Namespace", "Atomic boundary size of the namespace for the NAWUPF value, in logical blocks"},
    {"Namespace # NVM Capacity (NVMCAP)", "Identify Namespace", "Total size of the NVM allocated to the namespace in bytes"},
    {"Namespace # Preferred Write Granularity (NPWG)", "Identify Namespace", "Smallest recommended write granularity of the namespace, in logical blocks"},
    {"Namespace # Preferred Write Alignment (NPWA)", "Identify Namespace", "Recommended write alignment of the namespace, in logical blocks"},
    {"Namespace # Preferred Deallocate Granularity (NPDG)", "Identify Namespace", "Recommended granularity for deallocating logical blocks of the namespace, in logical blocks"},
    {"Namespace # Preferred Deallocate Alignment (NPDA)", "Identify Namespace", "Recommended alignment for deallocating logical blocks of the namespace, in logical blocks"},
    {"Namespace # Optimal Write Size (NOWS)", "Identify Namespace", "Optimal write size of the namespace, in logical blocks"},
    {"Namespace # ANA Group Identifier (ANAGRPID)", "Identify Namespace", "Identifier of the ANA group the namespace belongs to"},
    {"Namespace # Write Protected", "Identify Namespace", "Namespace is currently write protected"},
    {"Namespace # NVM Set Identifier (NVMSETID)", "Identify Namespace", "Identifier of the NVM Set the namespace belongs to"},
    {"Namespace # Endurance Group Identifier (ENDGID)", "Identify Namespace", "Identifier of the Endurance Group the namespace belongs to"},
    {"Namespace # Globally Unique Identifier (NGUID)", "Identify Namespace", "128-bit globally unique identifier assigned to the namespace"},
    {"Namespace # IEEE Extended Unique Identifier (EUI64)", "Identify Namespace", "64-bit IEEE Extended Unique Identifier assigned to the namespace"},
    {"Namespace # LBA # Data Size (LBADS)", "Identify Namespace", "Data size of this LBA format as a power of two; the active format is marked *"},
    {"Namespace # LBA # Relative Performance (RP)", "Identify Namespace", "Performance of this LBA format relative to the other formats; the active format is marked *"},
    {"Namespace # LBA # Metadata Size (MS)", "Identify Namespace", "Number of metadata bytes per logical block of this LBA format"},

    // Log Page 1
    {"Total Errors", "Log Page 1", "Total number of error entries in Log Page 1"},

    // Log Page 2
    {"Available Space Below Threshold", "Log Page 2", "Critical Warning: Available spare capacity has fallen below the threshold"},
    {"Temperature Over/Under Threshold", "Log Page 2", "Critical Warning: A temperature is above an over temperature threshold or below an under temperature threshold"},
    {"NVM Subsystem Unreliable", "Log Page 2", "Critical Warning: NVM subsystem reliability is degraded by significant media related errors or an internal error"},
    {"Media in Read-only", "Log Page 2", "Critical Warning: Media has been placed in read only mode"},
    {"Volatile Memory Backup Failed", "Log Page 2", "Critical Warning: Volatile memory backup device has failed"},
    {"Persistent Memory Unreliable", "Log Page 2", "Critical Warning: Persistent Memory Region has become read-only or unreliable"},
    {"Composite Temperature", "Log Page 2", "Current composite temperature of the controller and its namespaces"},
    {"Available Spare", "Log Page 2", "Normalized percentage of the remaining spare capacity available"},
    {"Available Spare Threshold", "Log Page 2", "Normalized percentage of available spare below which an asynchronous event is reported"},
    {"Percentage Used", "Log Page 2", "Vendor specific estimate of the percentage of NVM subsystem life used"},
    {"EG Critical Warnings", "Log Page 2", "Summary of the critical warnings of the Endurance Groups"},
    {"EG Available Space Below Threshold", "Log Page 2", "Critical Warning: Available spare capacity of one or more Endurance Groups has fallen below the threshold"},
    {"EG NVM Subsystem Unreliable", "Log Page 2", "Critical Warning: Reliability of one or more Endurance Groups is degraded"},
    {"EG Media in Read-only", "Log Page 2", "Critical Warning: Namespaces of one or more Endurance Groups have been placed in read only mode"},
    {"Data Units Read", "Log Page 2", "Number of 512,000 byte data units read from the controller; does not include metadata"},
    {"Data Read", "Log Page 2", "Data Read in GB calculated from Data Units Read"},
    {"Data Units Written", "Log Page 2", "Number of 512,000 byte data units written to the controller; does not include metadata"},
    {"Data Written", "Log Page 2", "Data Written in GB calculated from Data Units Written"},
    {"Data Written TB", "Log Page 2", "Data Written in TB calculated from Data Units Written"},
    {"Host Read Commands", "Log Page 2", "Number of read commands completed by the controller"},
    {"Host Write Commands", "Log Page 2", "Number of write commands completed by the controller"},
    {"Controller Busy Time", "Log Page 2", "Time in minutes the controller is busy with I/O commands"},
    {"Power Cycles", "Log Page 2", "Number of power cycles"},
    {"Power On Hours", "Log Page 2", "Number of power-on hours, not counting time in a non-operational power state"},
    {"Unsafe Shutdowns", "Log Page 2", "Number of unsafe shutdowns"},
    {"Media and Data Integrity Errors", "Log Page 2", "Number of unrecovered data integrity errors detected by the controller"},
    {"Number of Error Information Log Entries", "Log Page 2", "Number of Error Information log entries over the life of the controller"},
    {"Warning Composite Temperature Time", "Log Page 2", "Time in minutes the Composite Temperature has been at or above the Warning Composite Temperature Threshold"},
    {"Critical Composite Temperature Time", "Log Page 2", "Time in minutes the Composite Temperature has been at or above the Critical Composite Temperature Threshold"},
    {"Temperature Sensor #", "Log Page 2", "Current temperature reported by the temperature sensor"},
    {"Thermal Management Temperature 1 Count", "Log Page 2", "Number of times the controller lowered its power state to reduce temperature because of Thermal Management Temperature 1"},
    {"Thermal Management Temperature 2 Count", "Log Page 2", "Number of times the controller lowered its power state to reduce temperature because of Thermal Management Temperature 2"},
    {"Thermal Management Temperature 1 Time", "Log Page 2", "Number of seconds the controller spent in lower power states because of Thermal Management Temperature 1"},
    {"Thermal Management Temperature 2 Time", "Log Page 2", "Number of seconds the controller spent in lower power states because of Thermal Management Temperature 2"},
    {"Seconds Throttled", "Log Page 2", "Number of seconds operating above the lowest temperature throttle limit"},
    {"Minutes Throttled", "Log Page 2", "Number of minutes operating above the lowest temperature throttle limit"},
    {"Percent Throttled", "Log Page 2", "Total time throttled as a percent of Power On Hours"},

    // Log Page 3
    {"Firmware Pending Slot", "Log Page 3", "Firmware slot that is activated at the next controller reset, from AFI"},
    {"Firmware Active Slot", "Log Page 3", "Firmware slot from which the active firmware revision was loaded, from AFI"},
    {"Firmware Slot # Revision", "Log Page 3", "Revision of firmware in this slot, see Firmware Revision for Slot # (FRS#)"},

    // Log Page 5
    {"Supported Admin Commands", "Log Page 5", "Number of Admin commands supported in Log Page 5"},
    {"Supported IO Commands", "Log Page 5", "Number of IO commands supported in Log Page 5"},

    // Log Page 6
    {"Current Self-Test Operation", "Log Page 6", "Status of the current device self-test operation"},
    {"Current Self-Test Completion", "Log Page 6", "Percentage of the current device self-test operation that is complete"},
    {"Self-Test # Result", "Log Page 6", "Result of this device self-test"},
    {"Self-Test # Result Code", "Log Page 6", "Result code of this device self-test"},
    {"Self-Test # Type", "Log Page 6", "Type of this device self-test, short or extended"},
    {"Self-Test # Segment Number", "Log Page 6", "Number of the segment in which this device self-test failed"},
    {"Self-Test # Namespace ID", "Log Page 6", "Namespace in which the failure of this device self-test occurred"},
    {"Self-Test # Failing LBA", "Log Page 6", "Logical block address of the failing LBA of this device self-test"},
    {"Self-Test # Status Code Type", "Log Page 6", "Status Code Type of the error of this device self-test"},
    {"Self-Test # Status Code", "Log Page 6", "Status Code of the error of this device self-test"},
    {"Self-Test # Power On Hours", "Log Page 6", "Power On Hours when this device self-test completed"},
    {"Current Number Of Self-Tests", "Log Page 6", "Current number of self tests reported in log page 6"},
    {"Number Of Failed Self-Tests", "Log Page 6", "Number of self tests that failed in log page 6"},

    // Log Page D
    {"Total Events", "Log Page D", "Total events in Log Page D"},
    {"Power Cycle Count", "Log Page D", "Number of controller power cycles"},
    {"Event Log Size", "Log Page D", "Size of Log Page D"},
    {"Event Log Time", "Log Page D", "Time Log Page D was read"},
    {"Event Log Timestamp", "Log Page D", "Timestamp when Log Page D was read"},
    {"Event Log Power On Hours", "Log Page D", "Power On Hours when Log Page D was read"},
    {"Suspect Persistent Events", "Log Page D", "Number of suspect events in Log Page D"},
    {"Critical Persistent Events", "Log Page D", "Number of critical events in Log Page D"},
    {"SMART Snapshot Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Firmware Commit Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Timestamp Change Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Power On/Reset Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Hardware Error Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Change Namespace Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Format NVM Start Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Format NVM Complete Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Sanitize Start Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Sanitize Complete Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Set Feature Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Telemetry Log Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Thermal Excursion Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"Vendor Specific Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"TCG Defined Event Supported", "Log Page D", "Persistent Event Log (Log Page D) supports this event"},
    {"PCIe Correctable Errors", "Log Page D", "Number of PCIe correctable errors in Log Page D"},
    {"PCIe Uncorrectable Fatal Errors", "Log Page D", "Number of PCIe uncorrectable fatal errors in Log Page D"},
    {"PCIe Uncorrectable Non-fatal Errors", "Log Page D", "Number of PCIe uncorrectable non-fatal errors in Log Page D"},
    {"PCIe Link Status Change Events", "Log Page D", "Number of PCIe link status changes in Log Page D"},
    {"PCIe Link Inactive Events", "Log Page D", "Number of PCIe link inactive in Log Page D"},
    {"Controller Fatal Events", "Log Page D", "Number of controller fatal status errors in Log Page D"},
    {"Write Fault Errors", "Log Page D", "Number of write fault errors Log Page D"},
    {"Unrecovered Read Errors", "Log Page D", "Number of unrecovered read errors in Log Page D"},
    {"End-to-end Check Errors", "Log Page D", "Number of end-to-end check errors in Log Page D"},
    {"Miscompare Errors", "Log Page D", "Number of miscompare errors in Log Page D"},
    {"Persistent Memory Unreliable Events", "Log Page D", "Number of persistent memory region unreliable errors in Log Page D"},
    {"Volatile Backup Memory Failure Events", "Log Page D", "Number of volatile backup memory failures in Log Page D"},
    {"Media Read-only Events", "Log Page D", "Number of read-only media errors in Log Page D"},
    {"NVM Subsystem Unreliable Events", "Log Page D", "Number of NVM subsystem unreliable errors in Log Page D"},

    // Get Feature 01h
    {"Arbitration Burst (AB)", "Get Feature 01h", "Feature 01h: Maximum number of commands fetched from a submission queue at one time, as a power of two"},
    {"Low Priority Weight (LPW)", "Get Feature 01h", "Feature 01h: Number of commands that may be fetched from the low priority queues in one arbitration round"},
    {"Medium Priority Weight (MPW)", "Get Feature 01h", "Feature 01h: Number of commands that may be fetched from the medium priority queues in one arbitration round"},
    {"High Priority Weight (HPW)", "Get Feature 01h", "Feature 01h: Number of commands that may be fetched from the high priority queues in one arbitration round"},

    // Get Feature 02h
    {"Current Power State (PS)", "Get Feature 02h", "Feature 02h: Power state the controller is in"},
    {"Workload Hint (WH)", "Get Feature 02h", "Feature 02h: Type of workload the host expects"},

    // Get Feature 03h
    {"Number of LBA Ranges (NUM)", "Get Feature 03h", "Feature 03h: Number of LBA ranges specified"},
    {"LBA Range # Type", "Get Feature 03h", "Feature 03h: Type of this LBA range"},
    {"LBA Range # Overwrite", "Get Feature 03h", "Feature 03h: LBA range may be overwritten by the host"},
    {"LBA Range # Hidden", "Get Feature 03h", "Feature 03h: LBA range should be hidden from the operating system"},
    {"LBA Range # Starting LBA", "Get Feature 03h", "Feature 03h: First logical block address of this LBA range"},
    {"LBA Range # Logical Blocks", "Get Feature 03h", "Feature 03h: Number of logical blocks in this LBA range"},
    {"LBA Range # Unique Identifier", "Get Feature 03h", "Feature 03h: Unique identifier of this LBA range"},

    // Get Feature 04h
    {"Composite Temperature Under Threshold", "Get Feature 04h", "Feature 04h: Under temperature threshold of the Composite Temperature"},
    {"Composite Temperature Over Threshold", "Get Feature 04h", "Feature 04h: Over temperature threshold of the Composite Temperature"},
    {"Temperature Sensor # Over Threshold", "Get Feature 04h", "Feature 04h: Over temperature threshold of this temperature sensor"},
    {"Temperature Sensor # Under Threshold", "Get Feature 04h", "Feature 04h: Under temperature threshold of this temperature sensor"},

    // Get Feature 05h
    {"Time Limited Error Recovery (TLER)", "Get Feature 05h", "Feature 05h: Limited retry timeout for read and write commands in 100 millisecond units"},
    {"Deallocated or Unwritten Logical Block Error Enable (DULBE)", "Get Feature 05h", "Feature 05h: Deallocated or Unwritten Logical Block error enabled"},

    // Get Feature 06h
    {"Volatile Write Cache Enable (WCE)", "Get Feature 06h", "Feature 06h: Volatile write cache enabled"},

    // Get Feature 07h
    {"Number of I/O Completion Queues Allocated (NCQA)", "Get Feature 07h", "Feature 07h: Number of I/O completion queues allocated by the controller"},
    {"Number of I/O Submission Queues Allocated (NSQA)", "Get Feature 07h", "Feature 07h: Number of I/O submission queues allocated by the controller"},

    // Get Feature 08h
    {"Aggregation Time (TIME)", "Get Feature 08h", "Feature 08h: Maximum time in 100 microsecond units the controller may delay an interrupt to coalesce completions"},
    {"Aggregation Threshold (THR)", "Get Feature 08h", "Feature 08h: Minimum number of completion queue entries to aggregate per interrupt vector"},

    // Get Feature 09h
    {"Interrupt Vector # Coalescing Disable (CD)", "Get Feature 09h", "Feature 09h: Interrupt coalescing disabled for this interrupt vector"},

    // Get Feature 0Ah
    {"Disable Normal (DN)", "Get Feature 0Ah", "Feature 0Ah: Host does not require the AWUN and NAWUN atomic write guarantees"},

    // Get Feature 0Bh
    {"Telemetry Log Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Telemetry Log Notices"},
    {"Firmware Activation Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Firmware Activation Notices"},
    {"Namespace Attribute Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Namespace Attribute Notices"},
    {"SMART Critical Warning Notices Enable", "Get Feature 0Bh", "Feature 0Bh: SMART / Health Critical Warning notices, one bit per critical warning"},
    {"Asymmetric Namespace Access Change Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Asymmetric Namespace Access Change Notices"},
    {"Predictable Latency Aggregate Log Change Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Predictable Latency Event Aggregate Log Change Notices"},
    {"LBA Status Information Notices Enable", "Get Feature 0Bh", "Feature 0Bh: LBA Status Information Notices"},
    {"Endurance Group Aggregate Log Change Notices Enable", "Get Feature 0Bh", "Feature 0Bh: Endurance Group Event Aggregate Log Change Notices"},

    // Get Feature 0Ch
    {"Autonomous Power State Transition Enable (APSTE)", "Get Feature 0Ch", "Feature 0Ch: Autonomous power state transitions enabled"},
    {"Power State # Idle Transition Power State (ITPS)", "Get Feature 0Ch", "Feature 0Ch: Power state the controller transitions to after the idle time of this power state"},
    {"Power State # Idle Time Prior to Transition (ITPT)", "Get Feature 0Ch", "Feature 0Ch: Idle time in milliseconds in this power state before the transition to the Idle Transition Power State"},

    // Get Feature 0Dh
    {"Enable Host Memory (EHM)", "Get Feature 0Dh", "Feature 0Dh: Host memory buffer enabled for the controller"},
    {"Host Memory Buffer Size (HSIZE)", "Get Feature 0Dh", "Feature 0Dh: Size of the host memory buffer in memory page size units"},
    {"Host Memory Descriptor List Address (HMDLAL)", "Get Feature 0Dh", "Feature 0Dh: Lower 32 bits of the address of the host memory buffer descriptor list"},
    {"Host Memory Descriptor List Address (HMDLAU)", "Get Feature 0Dh", "Feature 0Dh: Upper 32 bits of the address of the host memory buffer descriptor list"},
    {"Host Memory Descriptor List Entry Count (HMDLEC)", "Get Feature 0Dh", "Feature 0Dh: Number of entries in the host memory buffer descriptor list"},

    // Get Feature 0Eh
    {"Timestamp", "Get Feature 0Eh", "Feature 0Eh: Number of milliseconds since controller reset or host value (midnight, 01-Jan-1970, UTC)"},
    {"Timestamp Decoded", "Get Feature 0Eh", "Feature 0Eh: Either date or time since controller reset depending on timestamp origin"},
    {"Timestamp Origin", "Get Feature 0Eh", "Feature 0Eh: Origin of the timestamp, controller reset or set by the host"},
    {"Timestamp Stopped", "Get Feature 0Eh", "Feature 0Eh: Controller may have stopped counting the timestamp while in a non-operational power state"},

    // Get Feature 0Fh
    {"Keep Alive Timeout (KATO)", "Get Feature 0Fh", "Feature 0Fh: Timeout value for the Keep Alive feature in milliseconds"},

    // Get Feature 10h
    {"Thermal Management Temperature 1 (TMT1)", "Get Feature 10h", "Feature 10h: Temperature at which the controller starts lighter throttling to lower power states"},
    {"Thermal Management Temperature 2 (TMT2)", "Get Feature 10h", "Feature 10h: Temperature at which the controller starts heavier throttling regardless of performance"},

    // Get Feature 11h
    {"Non-Operational Power State Permissive Mode Enable (NOPPME)", "Get Feature 11h", "Feature 11h: Controller may exceed the power of a non-operational power state for background operations"},

    // Get Feature 12h
    {"Read Recovery Level (RRL)", "Get Feature 12h", "Feature 12h: Read recovery level of the NVM Set"},

    // Get Feature 13h
    {"Predictable Latency Enable", "Get Feature 13h", "Feature 13h: Predictable latency mode enabled for the NVM Set"},

    // Get Feature 14h
    {"Predictable Latency Mode Window Select", "Get Feature 14h", "Feature 14h: Window the NVM Set is in, deterministic or non-deterministic"},

    // Get Feature 15h
    {"LBA Status Information Poll Interval (LSIPI)", "Get Feature 15h", "Feature 15h: Minimum amount of time that the host should wait between subsequent reads of the LBA Status Information log page with the Retain Asynchronous Event bit cleared to \xE2\x80\x98" "0\xE2\x80\x99"},
    {"LBA Status Information Report Interval (LSIRI)", "Get Feature 15h", "Feature 15h: Minimum amount of time that the controller should wait between LBA Status Information notices"},
};

// Ties the array length to PARAMETER_INFO_ROWS at compile time. It works with the run-time size
// check in ExpandParameterInfo. A row added or removed without updating the constant fails here. A
// row whose name repeats another keeps the array length right but leaves the map one entry short,
// so it fails at start-up instead.
static_assert(std::size(PARAMETER_ROWS) == vorn::PARAMETER_INFO_ROWS,
              "the parameter dictionary is built from exactly PARAMETER_INFO_ROWS rows");

// A template row whose name begins with `prefix` stands for the names with its
// first "#" replaced by first..last in decimal. Tested in this order. A name
// that still holds "#" after the replacement is expanded again: "Namespace #"
// has names for namespace 1 only, and "Namespace 1 LBA #" then stands for the
// LBA formats. A name that matches no family ("Interrupt Vector #") gets no
// indexed names and is removed with the templates.
struct IndexFamily {
    // Matched against the start of a name. "Temperature Sensor #" therefore covers both
    // "Temperature Sensor #" itself and "Temperature Sensor # Over Threshold". Each prefix ends
    // with its only "#", which is the mark that gets replaced.
    const char* prefix;
    // The first index written into the name. Some families start at 0 (power states, LBA ranges,
    // LBA formats) and others at 1 (temperature sensors, self-tests, firmware slots), matching how
    // the readers number them.
    uint32_t first;
    // Inclusive: the loop runs up to and including this value, so {1, 1} gives exactly one name,
    // index 1.
    uint32_t last;
};

// No prefix here begins another, so which entry matches does not depend on the order. A prefix
// added later that extends an existing one would have to come before it to be reachable. The
// "Namespace 1 LBA #" entry is reached by the second pass over "Namespace # LBA # ..." names,
// after "Namespace #" has written the 1.
constexpr IndexFamily INDEX_FAMILIES[] = {
    {"Power State #", 0, MAX_POWER_STATES - 1},
    {"Temperature Sensor #", 1, MAX_TEMP_SENSORS},
    {"LBA Range #", 0, MAX_LBA - 1},
    {"Self-Test #", 1, MAX_SELF_TESTS},
    {"Firmware Slot #", 1, MAXIMUM_FIRMWARE_SLOTS},
    {"Namespace #", 1, 1},
    {"Namespace 1 LBA #", 0, MAX_LBA - 1},
    {"Error #", 0, MAX_LOGPAGE1_ERRORS - 1},
};

// Any "#" anywhere in the name counts. The same test picks the templates before expansion and,
// afterwards, erases them together with any name no family could fill in.
bool IsTemplate(const std::string& name) { return name.find('#') != std::string::npos; }

// Returns the first family whose prefix begins the name, as a pointer into the static array, which
// stays valid for the whole program. Returns nullptr when no prefix matches.
const IndexFamily* FindFamily(const std::string& name) {
    for (const IndexFamily& family : INDEX_FAMILIES) {
        // compare clips the compared range at the end of the name, so a name shorter than the
        // prefix never matches and nothing is read past its end.
        if (name.compare(0, std::char_traits<char>::length(family.prefix), family.prefix) == 0) return &family;
    }
    return nullptr;
}

// Appends the names that `name` stands for, in rising index order; a name of
// no family stands for itself.
void AppendIndexedNames(const std::string& name, std::vector<std::string>& names) {
    // A name that no family claims, such as "Interrupt Vector # Coalescing Disable (CD)", is
    // passed on as it is. It still holds its "#", so ExpandParameterInfo later removes it without
    // any indexed names being added.
    const IndexFamily* family = FindFamily(name);
    if (family == nullptr) {
        names.push_back(name);
        return;
    }
    // Because the prefix matched at the start and ends with its only "#", this first "#" of the
    // name is the one the family describes. In "Namespace # LBA # Data Size (LBADS)" it is the
    // first of the two marks.
    const std::string::size_type mark = name.find('#');
    // Names come out in rising index order. For "Firmware Slot # Revision" the loop yields
    // "Firmware Slot 1 Revision" through "Firmware Slot N Revision", where N is
    // MAXIMUM_FIRMWARE_SLOTS.
    for (uint32_t index = family->first; index <= family->last; ++index) {
        std::string indexed = name;
        // Replaces the single "#" character with the full decimal text, so index 12 makes the name
        // one character longer. Names are never padded with leading zeros.
        indexed.replace(mark, 1, std::to_string(index));
        // Trace for "Namespace # LBA # Metadata Size (MS)": the "Namespace #" family writes 1 and
        // gives "Namespace 1 LBA # Metadata Size (MS)". That name still holds "#", so the
        // recursion matches "Namespace 1 LBA #" and yields "Namespace 1 LBA 0 Metadata Size (MS)"
        // up to index MAX_LBA - 1.
        if (IsTemplate(indexed)) {
            AppendIndexedNames(indexed, names);
        } else {
            // A fully indexed name with no "#" left is final.
            names.push_back(indexed);
        }
    }
}

}  // namespace

// The process-wide dictionary, built during dynamic initialization of this file from the
// constant-initialized rows. It holds only the rows as written, templates included, until
// vorn::ExpandParameterInfo() runs. It is not const because that expansion edits it in place.
// VerifyRule looks names up in it to tell a known-but-absent parameter from an unknown one.
std::map<std::string, parameter_info> PARAMETER_INFO = vorn::BuildParameterInfo();

namespace vorn {

// Builds the unexpanded table: one entry per row, keyed by name, with no indexed names. emplace
// keeps the first of two equal names, so the result has PARAMETER_INFO_ROWS entries only when
// every name is distinct. ExpandParameterInfo checks exactly that.
std::map<std::string, parameter_info> BuildParameterInfo() {
    std::map<std::string, parameter_info> table;
    for (const ParameterRow& row : PARAMETER_ROWS) {
        // emplace leaves an existing key alone, which is how a repeated name silently loses its
        // second row here.
        table.emplace(row.name, parameter_info{row.source, row.description});
    }
    return table;
}

// Turns every template into its indexed names, each sharing the template's parameter_info, then
// removes the templates. The early return makes a second call do nothing. The size check refuses a
// table that lost rows to repeated names. Any VornError is thrown before the table is changed.
void ExpandParameterInfo(std::map<std::string, parameter_info>& table) {
    // Templates are gathered before any insertion, so the expansion walks a fixed list instead of
    // a map that grows under it. The list is in map order, that is, sorted by name.
    std::vector<std::string> templates;
    for (const auto& entry : table) {
        if (IsTemplate(entry.first)) templates.push_back(entry.first);
    }
    // Placed before the size check on purpose: an expanded table is larger than
    // PARAMETER_INFO_ROWS and would fail that check on a second call. A table with no "#" names is
    // treated as already expanded.
    if (templates.empty()) return;  // already expanded
    // Checked before anything is inserted or erased, so a throw leaves the caller's table exactly
    // as it was.
    if (table.size() != PARAMETER_INFO_ROWS) {
        // A std::map keeps the first of two equal names and drops the other
        // row silently: refuse to go on with a dictionary that lost rows.
        throw VornError("Parameter dictionary holds " + std::to_string(table.size()) + " rows instead of " +
                        std::to_string(PARAMETER_INFO_ROWS));
    }
    // Templates in name order; the first template to produce a name wins and
    // an existing name is never overwritten.
    for (const std::string& name : templates) {
        // at cannot throw here because the name was read from this same table. The entry is copied
        // into a local before the inserts below.
        const parameter_info info = table.at(name);
        std::vector<std::string> names;
        // Collects every name this template stands for, through both levels of "#" where there are
        // two.
        AppendIndexedNames(name, names);
        // emplace never overwrites. A name that already exists, whether from a row or from an
        // earlier template in sorted order, keeps its first description and source.
        for (const std::string& indexed : names) table.emplace(indexed, info);
    }
    // Removes every name that still holds "#": the templates themselves and any name no family
    // filled in. erase returns the next iterator, so the walk continues without touching an erased
    // entry.
    for (auto entry = table.begin(); entry != table.end();) {
        entry = IsTemplate(entry->first) ? table.erase(entry) : std::next(entry);
    }
}

// Expands the global PARAMETER_INFO; it is meant to run once at start-up. Until it runs, an
// indexed name such as "Power State 0 Maximum Power (MP)" is missing from the dictionary.
// VerifyRule would then report a rule for such a parameter as unknown instead of skipping it.
// Later calls return early and change nothing.
void ExpandParameterInfo() { ExpandParameterInfo(PARAMETER_INFO); }

}  // namespace vorn
