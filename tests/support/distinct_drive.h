// A drive whose every reported number has a value of its own: the SMART /
// Health log, the Power Management and Timestamp features, Identify
// Controller for the read, self-test and sanitize commands, the Sanitize
// Status log and the Device Self-test log. Where a summary copies a value
// from the wrong field (data read for data written, sensor for composite
// temperature, warning for critical time, block erase for crypto erase
// estimate), the copy shows, because no two of these fields hold the same
// value. The defaults below are distinct from each other; a test changes the
// ones it follows between samples or polls and writes the texts it expects
// out by hand.
//
//   vorn_test::SmartFields smart;                 // all distinct
//   smart.dataUnitsRead = 2000500;                // 1,024.256 GB
//   drive.ScriptLogPage(0x02, {Answer::Data(vorn_test::SmartLog(smart))});
#pragma once

#include <cstdint>
#include <vector>

#include "identify_image.h"

namespace vorn_test {

// The SMART / Health Information log (02h), NVMe 1.4 layout; the comment of
// each field gives its text under the defaults.
struct SmartFields {
    uint8_t criticalWarning = 0;                 // byte 0
    uint16_t compositeKelvin = 310;              // bytes 1-2: 37 C
    uint8_t availableSpare = 100;                // byte 3: 100 %
    uint8_t availableSpareThreshold = 10;        // byte 4: 10 %
    uint8_t percentageUsed = 3;                  // byte 5: 3 %
    uint64_t dataUnitsRead = 2000000;            // bytes 32-47: 1,024.000 GB
    uint64_t dataUnitsWritten = 1500000;         // bytes 48-63: 768.000 GB
    uint64_t hostReadCommands = 9000000;         // bytes 64-79
    uint64_t hostWriteCommands = 8000000;        // bytes 80-95
    uint64_t controllerBusyMinutes = 890;        // bytes 96-111: 890 Min
    uint64_t powerCycles = 66;                   // bytes 112-127
    uint64_t powerOnHours = 4321;                // bytes 128-143: 4,321
    uint64_t unsafeShutdowns = 12;               // bytes 144-159
    uint64_t mediaErrors = 2;                    // bytes 160-175
    uint64_t errorLogEntries = 41;               // bytes 176-191
    uint32_t warningTemperatureMinutes = 11;     // bytes 192-195: 11 Min
    uint32_t criticalTemperatureMinutes = 7;     // bytes 196-199: 7 Min
    uint16_t sensor1Kelvin = 301;                // bytes 200-201: 28 C
    uint16_t sensor2Kelvin = 319;                // bytes 202-203: 46 C
    uint32_t thermalManagement1Count = 5;        // bytes 216-219
    uint32_t thermalManagement2Count = 4;        // bytes 220-223
    uint32_t thermalManagement1Seconds = 1234;   // bytes 224-227: 1,234 Sec
    uint32_t thermalManagement2Seconds = 567;    // bytes 228-231: 567 Sec
};

// The 512 bytes of the log; sensors 3 to 8 not implemented (0).
std::vector<uint8_t> SmartLog(const SmartFields& fields);

// Identify Controller of a 1.4 drive for the read command: host controlled
// thermal management (HCTMA bit 0, so the thermal management times are
// decoded) and the Timestamp feature (ONCS bit 6); a serial number and a
// model of its own.
IdentifyImage ReadDriveIdentify();

// Identify Controller with the Device Self-test command (OACS bit 4) and
// the extended self-test time given in minutes (EDSTT).
IdentifyImage SelfTestDriveIdentify(uint16_t extendedMinutes);

// Identify Controller with every sanitize action (SANICAP bits 0, 1 and 2).
IdentifyImage SanitizeDriveIdentify();

// Completion dword 0 of Get Features 02h (Power Management): the power state
// in bits 4:0, the workload hint (distinct: 6) in bits 7:5.
uint32_t PowerManagementResult(uint8_t powerState);

// The 8-byte Timestamp data structure of feature 0Eh: the milliseconds in
// bytes 0-5, byte 6 Synch 0 and Timestamp Origin 1 (set by a host).
std::vector<uint8_t> TimestampData(uint64_t milliseconds);

// The Sanitize Status log (81h); defaults all distinct.
struct SanitizeStatusFields {
    uint16_t sprog = 13107;                // bytes 0-1: 20.0 percent
    uint16_t sstat = 0x0103;               // bytes 2-3: global data erased, status 3
    uint32_t scdw10 = 0x0000021A;          // bytes 4-7: 538
    uint32_t overwriteSeconds = 7201;      // bytes 8-11
    uint32_t blockEraseSeconds = 301;      // bytes 12-15
    uint32_t cryptoEraseSeconds = 45;      // bytes 16-19
};

// The 512 bytes of the log.
std::vector<uint8_t> SanitizeStatusLog(const SanitizeStatusFields& fields);

// The 564-byte Device Self-test log: the current operation and completion,
// and a newest result of the test code and result code given with its power
// on hours. Every other field of that result (segment, NSID, failing LBA,
// status code type and code) holds a value of its own; the older slots are
// unused.
std::vector<uint8_t> SelfTestLogWithNewest(uint8_t operation, uint8_t completion, uint8_t testCode,
                                           uint8_t resultCode, uint64_t powerOnHours);

}  // namespace vorn_test
