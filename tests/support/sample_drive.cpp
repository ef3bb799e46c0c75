/*
 * Builds the fixture bytes of a realistic drive and loads them into a simulated controller. Each
 * Sample function returns a little-endian byte image made with ByteBuilder, EventLogBuilder or
 * SelfTestLog. ServeSampleDrive registers Identify data, namespaces, log pages and features as
 * rules of the controller. Because the newest matching rule wins, a test that registers its own
 * rule for the same command afterwards replaces the sample's answer. SampleSettings gives the
 * settings document for a reading of this drive.
 */
#include "sample_drive.h"

#include <string>
#include <utility>

#include "byte_builder.h"
#include "event_log_builder.h"
#include "nvme_images.h"
#include "vorn_definitions.h"

namespace vorn_test {

std::vector<uint8_t> SampleErrorLog() {
    // Four 64-byte entries. The entries at offsets 0, 64 and 128 get content, and the fourth stays
    // all zero.
    ByteBuilder page(4 * 64);
    page.Le64(0, 3).Le16(8, 0xFFFF).Le16(10, 0xFFFF).Le16(14, 0xFFFF).Le64(16, ~uint64_t{0}).Le32(24, 0xFFFFFFFF);
    page.Le64(64, 2).Le16(72, 2).Le16(74, 0x1234).Le16(76, 0x4003).Le16(78, 0x0305).Le64(80, 1000000)
        .Le32(88, 1).Le8(92, 0xC0).Le8(93, 3).Le64(96, 0x0123456789ABCDEFull).Le16(104, 1234);
    page.Le64(128, 1).Le8(157, 0xFE);
    return page.Bytes();
}

std::vector<uint8_t> SampleSmartLog() {
    ByteBuilder page(512);
    page.Le8(0, 0x02).Le16(1, 310).Le8(3, 100).Le8(4, 10).Le8(5, 3).Le8(6, 0x01)
        .Le128(32, 123456789).Le128(48, 98765432).Le128(64, 5000000).Le128(80, 4000000).Le128(96, 1200)
        .Le128(112, 350).Le128(128, 8760).Le128(144, 12).Le128(160, 1).Le128(176, 42)
        .Le32(192, 30).Le32(196, 2).Le16(200, 305).Le16(202, 315).Le16(214, 0xFFFF)
        .Le32(216, 7).Le32(220, 1).Le32(224, 3600).Le32(228, 60);
    return page.Bytes();
}

std::vector<uint8_t> SampleFirmwareSlotLog() {
    return ByteBuilder(512).Le8(0, 0x21).Text(8, "1.0.0", 8).Text(16, "0.9.8", 8).Bytes();
}

std::vector<uint8_t> SampleCommandEffectsLog() {
    ByteBuilder page(4096);
    // Admin command entries sit at 4 × opcode, so opcode 0x84 lands at byte 528. Every listed
    // opcode first gets the value 1.
    for (unsigned int opcode : {0x02u, 0x06u, 0x09u, 0x0Au, 0x10u, 0x14u, 0x84u}) page.Le32(4 * opcode, 0x00000001);
    // This overwrites the entries of opcodes 0x10 and 0x84 that the loop above set, so the two
    // lines must stay in this order.
    page.Le32(4 * 0x10, 0x00010013).Le32(4 * 0x84, 0x0002001F);
    // I/O command entries start at byte 1024, so I/O opcode 0x09 sits at 1024 + 36 = 1060.
    for (unsigned int opcode : {0x00u, 0x01u, 0x02u, 0x08u, 0x09u}) page.Le32(1024 + 4 * opcode, 0x00000003);
    return page.Bytes();
}

std::vector<uint8_t> SamplePersistentEventLog() {
    const uint64_t march2024 = 1709647629042ull;
    std::vector<uint8_t> timestampChange(16, 0);
    // Copies the six low bytes of the timestamp, lowest first, into the start of the 16-byte event
    // data; the other ten bytes stay zero.
    for (unsigned int i = 0; i < 6; ++i) timestampChange[i] = static_cast<uint8_t>(march2024 >> (8 * i));
    EventLogBuilder log;
    log.Timestamp(march2024).PowerOnHours(8760).PowerCycles(42);
    // Marks as supported every event type added below, and also several types that get no event.
    for (uint8_t type : {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0D}) log.Supports(type);
    // Only the first three events are given the timestamp, and the first hardware error also takes
    // one further argument; the later events are added without them.
    log.Event(0x01, std::vector<uint8_t>(16, 0), march2024)
        .Event(0x03, timestampChange, march2024)
        .Event(0x05, HardwareErrorData(1, PcieErrorInfo(0x9, 1, 0x41)), march2024, 1)
        .Event(0x05, HardwareErrorData(2, PcieErrorInfo(0x2, 1, 0x00040000)))
        .Event(0x05, HardwareErrorData(6, InformationWord(0x0020)))
        .Event(0x05, HardwareErrorData(0x0A, InformationWord(0x0082)))
        .Event(0x0D, {0x05, 0x01})
        .Event(0x0D, {0x83, 0x88})
        .Event(0x02, std::vector<uint8_t>(24, 0x31));
    return log.Bytes();
}

std::vector<uint8_t> SampleApstTable() {
    ByteBuilder table(256);
    for (unsigned int state = 0; state < 3; ++state) {
        // Only entries 0 to 2 of the 32 eight-byte entries are filled. Entry 0 is (100 << 8) | (3
        // << 3) = 25624, and entry 2 is (300 << 8) | (5 << 3) = 76840.
        table.Le64(8 * state, (uint64_t{100u * (state + 1)} << 8) | ((state + 3) << 3));
    }
    return table.Bytes();
}

std::vector<uint8_t> SampleHostMemoryBufferAttributes() {
    return ByteBuilder(4096).Le32(0, 8192).Le32(4, 0x12345000).Le32(8, 0).Le32(12, 4).Bytes();
}

std::vector<uint8_t> SampleSelfTestLog() {
    return SelfTestLog(1, 45, {{0x27, 3, 0x0F, 8760, 1, 123456, 2, 0x81}, {0x10}}).Bytes();
}

IdentifyImage SampleIdentify(uint32_t numberOfNamespaces) {
    IdentifyImage image = FullImage(2);
    // KAS 1: the Keep Alive Timer feature is read only for that granularity.
    image.Le32(IDCTRL::NN, numberOfNamespaces).U8(IDCTRL::ELPE, 3).Le32(IDCTRL::PELS, 1).Le16(IDCTRL::KAS, 1);
    return image;
}

void ServeSampleDrive(SimulatedNvmeController& drive, uint32_t numberOfNamespaces) {
    drive.SetIdentifyController(SampleIdentify(numberOfNamespaces).Bytes());
    NamespaceImage space;
    // 1953525168 blocks of 512 bytes come to 1,000,204,886,016 bytes.
    space.Blocks(1953525168).Formats(1, 0).Format(0, 9).Format(1, 12, 0, 1);
    // Every namespace ID from 1 to NN gets the same image; with NN 0 the loop adds none.
    for (uint32_t nsid = 1; nsid <= numberOfNamespaces; ++nsid) drive.SetIdentifyNamespace(nsid, space.Bytes());
    drive.SetLogPage(0x01, SampleErrorLog());
    drive.SetLogPage(0x02, SampleSmartLog());
    drive.SetLogPage(0x03, SampleFirmwareSlotLog());
    drive.SetLogPage(0x04, std::vector<uint8_t>(4096, 0));
    drive.SetLogPage(0x05, SampleCommandEffectsLog());
    drive.SetLogPage(0x06, SampleSelfTestLog());
    // Telemetry: headers with no data area 3 (a reading then reads nothing more).
    drive.SetLogPage(0x07, ByteBuilder(512).Le8(0, 0x07).Bytes());
    drive.SetLogPage(0x08, ByteBuilder(512).Le8(0, 0x08).Bytes());
    // Rules match on the log identifier and the LSP together. So 0Dh with LSP 1 returns the event
    // log, while LSP 2 gets a bare success with no data.
    drive.SetLogPage(0x0D, SamplePersistentEventLog(), 1);
    drive.SetLogPage(0x0D, Answer::Success(), 2);
    const std::pair<uint8_t, Answer> features[] = {
        {0x01, Answer::Result(0x03020103)}, {0x02, Answer::Result(0x00000002)}, {0x04, Answer::Result(0x0000015D)},
        {0x05, Answer::Result(0x0001000A)}, {0x06, Answer::Result(0x00000001)}, {0x08, Answer::Result(0x00000A05)},
        {0x0A, Answer::Result(0x00000001)}, {0x0B, Answer::Result(0x0000031F)},
        {0x0C, Answer::Result(0x00000001, SampleApstTable())},
        {0x0D, Answer::Result(0x00000001, SampleHostMemoryBufferAttributes())},
        {0x0E, Answer::Result(0, ByteBuilder(8).Le32(0, 0x5F5E1000).Le16(4, 0x0171).Le8(6, 0x02).Bytes())},
        {0x0F, Answer::Result(0x00002710)}, {0x10, Answer::Result(0x01590163)}, {0x11, Answer::Result(0x00000001)},
    };
    // Each feature identifier gets one rule, whose answer repeats for every Get Features with that
    // identifier whatever its CDW11.
    for (const auto& feature : features) drive.SetFeature(feature.first, feature.second);
}

Json::Value SampleSettings(bool logHexData) {
    Json::Value settings(Json::objectValue);
    for (const std::string& key : READINFO_PARAMETERS) {
        // Only keys beginning with "read " are set; every other reading parameter stays absent
        // from the document.
        if (key.rfind("read ", 0) == 0) settings[key] = true;
    }
    settings["log hex data"] = logHexData;
    settings["common"]["drive"] = "0";
    settings["common"]["nvme path"] = "/dev/nvme0";
    return settings;
}

}  // namespace vorn_test
