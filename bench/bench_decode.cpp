// The decoders alone, on images already read, and AddParameter with its
// dictionary lookup: what a reading costs beyond its admin commands.
#include <benchmark/benchmark.h>

#include "identify_controller.h"
#include "identify_image.h"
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
