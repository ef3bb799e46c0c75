// A simulated drive in use, for the fuzz seeds and the benchmarks: the log
// pages, feature data and namespaces of a realistic drive, and a controller
// that answers every command a reading sends.
//
//   vorn_test::SimulatedNvmeController drive;
//   vorn_test::ServeSampleDrive(drive, 32);    // NN 32: 32 namespaces
//   vorn::GetNvmeInfo(fd, idctrl, vorn_test::SampleSettings(), commandTimes, info);
#pragma once

#include <cstdint>
#include <vector>

#include <json/json.h>

#include "identify_image.h"
#include "simulated_controller.h"

namespace vorn_test {

// Log pages.
std::vector<uint8_t> SampleErrorLog();           // 01h: four entries (ELPE 3), three used
std::vector<uint8_t> SampleSmartLog();           // 02h: warnings, counters, two sensors
std::vector<uint8_t> SampleFirmwareSlotLog();    // 03h: slot 1 active, slots 1 and 2 filled
std::vector<uint8_t> SampleCommandEffectsLog();  // 05h: a few admin and I/O commands with effects
std::vector<uint8_t> SampleSelfTestLog();        // 06h: a test running, two results
std::vector<uint8_t> SamplePersistentEventLog(); // 0Dh: one event of most kinds, PCIe blocks
// Feature data: Autonomous Power State Transition (0Ch), 32 entries of which
// three with an idle time and a target state; Host Memory Buffer attributes
// (0Dh).
std::vector<uint8_t> SampleApstTable();
std::vector<uint8_t> SampleHostMemoryBufferAttributes();

// The full 1.4 Identify Controller test image with NN namespaces and ELPE 3,
// PELS 1, KAS 1.
IdentifyImage SampleIdentify(uint32_t numberOfNamespaces);

// Serves Identify Controller (SampleIdentify), namespaces 1 to NN (1 TB each
// in 512-byte blocks), every log page and every feature a reading asks for.
void ServeSampleDrive(SimulatedNvmeController& drive, uint32_t numberOfNamespaces);

// A settings document with every read setting on, "log hex data" as given,
// and drive 0.
Json::Value SampleSettings(bool logHexData);

}  // namespace vorn_test
