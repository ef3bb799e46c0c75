/*
 * Builds the byte images of a drive whose every field holds a value of its own. SmartLog and
 * SanitizeStatusLog lay their field structs out with ByteBuilder at fixed offsets of 512-byte
 * pages. The Identify helpers set capability bits and fields on an IdentifyImage, and the feature
 * helpers pack the Power Management and Timestamp values. SelfTestLogWithNewest fills one result
 * slot and hands it to SelfTestLog.
 */
#include "distinct_drive.h"

#include <string>

#include "byte_builder.h"
#include "nvme_images.h"

namespace vorn_test {

// The 64-bit counter fields go through Le128's low half, so the high eight bytes of each 16-byte
// counter stay zero. Bytes 6-31, 204-215 and everything after 231 are left zero, so sensors 3 to 8
// read 0.
std::vector<uint8_t> SmartLog(const SmartFields& f) {
    // Offsets of the NVMe 1.4 SMART / Health Information log (Figure 194).
    return ByteBuilder(512)
        .Le8(0, f.criticalWarning)
        .Le16(1, f.compositeKelvin)
        .Le8(3, f.availableSpare)
        .Le8(4, f.availableSpareThreshold)
        .Le8(5, f.percentageUsed)
        .Le128(32, f.dataUnitsRead)
        .Le128(48, f.dataUnitsWritten)
        .Le128(64, f.hostReadCommands)
        .Le128(80, f.hostWriteCommands)
        .Le128(96, f.controllerBusyMinutes)
        .Le128(112, f.powerCycles)
        .Le128(128, f.powerOnHours)
        .Le128(144, f.unsafeShutdowns)
        .Le128(160, f.mediaErrors)
        .Le128(176, f.errorLogEntries)
        .Le32(192, f.warningTemperatureMinutes)
        .Le32(196, f.criticalTemperatureMinutes)
        .Le16(200, f.sensor1Kelvin)
        .Le16(202, f.sensor2Kelvin)
        .Le32(216, f.thermalManagement1Count)
        .Le32(220, f.thermalManagement2Count)
        .Le32(224, f.thermalManagement1Seconds)
        .Le32(228, f.thermalManagement2Seconds)
        .Bytes();
}

IdentifyImage ReadDriveIdentify() {
    IdentifyImage image(0x00010400u);
    // The serial number and model carry their blank padding inside the strings themselves: 20 and
    // 40 characters.
    image.Le16(IDCTRL::VID, 0x144D)
        .Le16(IDCTRL::SSVID, 0x144D)
        .Text(IDCTRL::SN, "DISTINCT0042        ")
        .Text(IDCTRL::MN, "Distinct Numbers SSD" + std::string(20, ' '))
        .SetBit(IDCTRL::HCTMA, 0)
        .SetBit(IDCTRL::ONCS, 6);
    return image;
}

IdentifyImage SelfTestDriveIdentify(uint16_t extendedMinutes) {
    IdentifyImage image;
    image.SetBit(IDCTRL::OACS, 4).Le16(IDCTRL::EDSTT, extendedMinutes);
    return image;
}

IdentifyImage SanitizeDriveIdentify() {
    IdentifyImage image;
    image.Le32(IDCTRL::SANICAP, 0x7);
    return image;
}

// The workload hint 6 in bits 7:5 is 0xC0, so power state 3 gives 0xC3. A power state above 31 is
// cut to its low five bits.
uint32_t PowerManagementResult(uint8_t powerState) { return (6u << 5) | (powerState & 0x1Fu); }

std::vector<uint8_t> TimestampData(uint64_t milliseconds) {
    ByteBuilder data(8);
    // Only bytes 0-5 take the milliseconds, so bits at or above 2^48 are lost. Byte 6 is set to 2:
    // the Synch bit (bit 0) stays clear and the Timestamp Origin field in bits 3:1 is 1.
    for (std::size_t i = 0; i < 6; ++i) data.Le8(i, static_cast<uint8_t>(milliseconds >> (8 * i)));
    return data.Le8(6, 1u << 1).Bytes();
}

std::vector<uint8_t> SanitizeStatusLog(const SanitizeStatusFields& f) {
    // Bytes 20 to 511 stay zero.
    return ByteBuilder(512)
        .Le16(0, f.sprog)
        .Le16(2, f.sstat)
        .Le32(4, f.scdw10)
        .Le32(8, f.overwriteSeconds)
        .Le32(12, f.blockEraseSeconds)
        .Le32(16, f.cryptoEraseSeconds)
        .Bytes();
}

std::vector<uint8_t> SelfTestLogWithNewest(uint8_t operation, uint8_t completion, uint8_t testCode,
                                           uint8_t resultCode, uint64_t powerOnHours) {
    // The test code goes to the upper nibble and the result code to the lower: test code 2 and
    // result 7 give 0x27.
    SelfTestResult newest{static_cast<uint8_t>((testCode << 4) | (resultCode & 0xFu))};
    newest.segment = 3;
    newest.valid = 0x0F;
    newest.powerOnHours = powerOnHours;
    newest.nsid = 9;
    newest.failingLba = 777777;
    newest.statusCodeType = 2;
    newest.statusCode = 0x81;
    return SelfTestLog(operation, completion, {newest}).Bytes();
}

}  // namespace vorn_test
