// The decoders alone, on images already read, and AddParameter with its
// dictionary lookup: what a reading costs beyond its admin commands.
#include <benchmark/benchmark.h>

#include "identify_controller.h"
#include "identify_image.h"
#include "identify_namespace.h"
#include "log_page_error.h"
#include "log_page_firmware_effects.h"
#include "log_page_persistent_event.h"
#include "log_page_self_test.h"
#include "log_page_smart.h"
#include "nvme_images.h"
#include "raw_page.h"
#include "sample_drive.h"
#include "vorn_definitions.h"
#include "vorn_nvme.h"

namespace {

void ExpandDictionaryOnce() {
    static const bool expanded = (vorn::ExpandParameterInfo(), true);
    (void)expanded;
}

// Identify Controller of a full 1.4 drive with `npss` + 1 power states.
void DecodeIdentifyController(benchmark::State& state) {
    ExpandDictionaryOnce();
    const VORN_NVME_IDENTIFY_CONTROLLER_DATA data = vorn_test::FullImage(static_cast<uint8_t>(state.range(0))).Data();
    for (auto _ : state) {
        Json::Value info;
        unsigned int highestVersion = 0;
        benchmark::DoNotOptimize(vorn::ConvertIdentifyController(data, info, false, highestVersion));
        benchmark::DoNotOptimize(info);
    }
    state.SetLabel("NPSS " + std::to_string(state.range(0)));
}
BENCHMARK(DecodeIdentifyController)->Arg(0)->Arg(31);

// The same with the hex dump of the structure stored ("log hex data").
void DecodeIdentifyControllerWithHexData(benchmark::State& state) {
    ExpandDictionaryOnce();
    const VORN_NVME_IDENTIFY_CONTROLLER_DATA data = vorn_test::FullImage(2).Data();
    for (auto _ : state) {
        Json::Value info;
        unsigned int highestVersion = 0;
        benchmark::DoNotOptimize(vorn::ConvertIdentifyController(data, info, true, highestVersion));
        benchmark::DoNotOptimize(info);
    }
}
BENCHMARK(DecodeIdentifyControllerWithHexData);

// Identify Namespace of a namespace with five LBA formats.
void DecodeIdentifyNamespace(benchmark::State& state) {
    ExpandDictionaryOnce();
    vorn_test::NamespaceImage image;
    image.Blocks(1953525168).Formats(4, 1).Format(0, 9).Format(1, 12, 0, 1).Format(2, 12, 8, 2).Format(3, 9, 8, 3)
        .Format(4, 12, 64, 0);
    const VORN_NVME_IDENTIFY_NAMESPACE_DATA data = image.Data();
    for (auto _ : state) {
        Json::Value info;
        unsigned int highestVersion = 0x00010400u;
        benchmark::DoNotOptimize(vorn::ConvertIdentifyNamespace(data, info, false, 0x00010400u, highestVersion));
    }
}
BENCHMARK(DecodeIdentifyNamespace);

// One log page decoder on the sample drive's page, all of it read.
template <typename Page, int (*Convert)(Json::Value&, const Page*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t)>
void DecodeLogPage(benchmark::State& state, std::vector<uint8_t> (*sample)()) {
    ExpandDictionaryOnce();
    const std::vector<uint8_t> bytes = sample();
    const vorn_test::RawPage<Page> page(bytes, bytes.size());
    const vorn_test::IdentifyImage idctrl = vorn_test::SampleIdentify(1);
    for (auto _ : state) {
        Json::Value info;
        benchmark::DoNotOptimize(Convert(info, page.Get(), idctrl, page.BytesRead()));
    }
}
template <typename Page, int (*Convert)(Json::Value&, const Page*, const VORN_NVME_IDENTIFY_CONTROLLER_DATA&, uint32_t)>
void RegisterLogPage(const char* name, std::vector<uint8_t> (*sample)()) {
    benchmark::RegisterBenchmark(name, DecodeLogPage<Page, Convert>, sample);
}

const bool LOG_PAGES_REGISTERED = [] {
    RegisterLogPage<VORN_NVME_LOGPAGE_01_DATA, vorn::ConvertLogPage1>("DecodeLogPage/01h", vorn_test::SampleErrorLog);
    RegisterLogPage<VORN_NVME_LOGPAGE_02_DATA, vorn::ConvertLogPage2>("DecodeLogPage/02h", vorn_test::SampleSmartLog);
    RegisterLogPage<VORN_NVME_LOGPAGE_03_DATA, vorn::ConvertLogPage3>("DecodeLogPage/03h", vorn_test::SampleFirmwareSlotLog);
    RegisterLogPage<VORN_NVME_LOGPAGE_05_DATA, vorn::ConvertLogPage5>("DecodeLogPage/05h", vorn_test::SampleCommandEffectsLog);
    RegisterLogPage<VORN_NVME_LOGPAGE_06_DATA, vorn::ConvertLogPage6>("DecodeLogPage/06h", vorn_test::SampleSelfTestLog);
    RegisterLogPage<VORN_NVME_LOGPAGE_0D_DATA, vorn::ConvertLogPage0D>("DecodeLogPage/0Dh", vorn_test::SamplePersistentEventLog);
    return true;
}();

// One parameter entry: the dictionary lookup, four strings, the verbose log
// test. Entries go into a document that grows to `range` entries and starts
// again, as a reading's parameters object does.
void AddParameterEntry(benchmark::State& state) {
    ExpandDictionaryOnce();
    std::vector<std::string> names;
    for (const auto& entry : PARAMETER_INFO) names.push_back(entry.first);
    const std::size_t perDocument = static_cast<std::size_t>(state.range(0));
    Json::Value parameters;
    std::size_t next = 0;
    for (auto _ : state) {
        vorn::AddParameter(parameters, names[next % names.size()], "1,234 GB");
        if (++next % perDocument == 0) parameters = Json::Value();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(names.size()) + " names in the dictionary");
}
BENCHMARK(AddParameterEntry)->Arg(100)->Arg(1000);

// The lookup alone.
void DictionaryLookup(benchmark::State& state) {
    ExpandDictionaryOnce();
    const std::string name = "Power State 17 Maximum Power (MP)";
    for (auto _ : state) benchmark::DoNotOptimize(PARAMETER_INFO.find(name));
}
BENCHMARK(DictionaryLookup);

}  // namespace
