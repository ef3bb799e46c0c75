// Writes the seed corpora of the fuzz targets from the test fixtures:
//   quorvex_fuzz_seeds DIRECTORY   -> DIRECTORY/TARGET/NAME for every seed
// The committed corpora under tests/fuzz/corpus/ are its output; run-fuzz.sh
// --seeds writes them again.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "fuzz_input.h"
#include "fuzz_support.h"
#include "identify_image.h"

namespace {

using vorn_fuzz::FuzzWriter;

struct Seed {
    std::string target;
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<Seed> IdentifyControllerSeeds() {
    auto seed = [](const char* name, uint8_t flags, const std::vector<uint8_t>& image) {
        return Seed{"identify_controller", name, FuzzWriter().U8(flags).Bytes(image).Data()};
    };
    return {
        seed("full-1.4", 1, vorn_test::FullImage(2).Bytes()),
        seed("full-32-power-states", 0, vorn_test::FullImage(31).Bytes()),
        seed("plain-1.2.1", 0, vorn_test::IdentifyImage(0x00010201u).Bytes()),
        seed("too-old-1.2", 0, vorn_test::IdentifyImage(0x00010200u).Bytes()),
    };
}

// Log pages ------------------------------------------------------------------
// Flags of fuzz_log_page.cpp: bit 0 "log hex data", bit 1 the decoder
// directly, bits 3:2 the size (0: the size a reading passes).
constexpr uint8_t LOG_HEX_DATA = 1;
constexpr uint8_t DIRECTLY = 2;
constexpr uint8_t GIVEN_SIZE = 4;

std::vector<uint8_t> LogInput(uint8_t flags, uint32_t size, const std::vector<std::pair<uint16_t, uint8_t>>& patches,
                              const std::vector<uint8_t>& log) {
    FuzzWriter input;
    input.U8(flags).U32(size);
    vorn_fuzz::WriteIdentifyPatches(input, patches);
    return input.Bytes(log).Data();
}

// Seeds of one page: read through GetLogPage with the size of a reading (with
// and without the hex dump), decoded directly, and read with a short size.
std::vector<Seed> LogSeeds(const std::string& target, const std::vector<uint8_t>& log,
                           const std::vector<std::pair<uint16_t, uint8_t>>& patches = {}) {
    return {
        {target, "read", LogInput(0, 0, patches, log)},
        {target, "read-hex", LogInput(LOG_HEX_DATA, 0, patches, log)},
        {target, "direct", LogInput(DIRECTLY, 0, patches, log)},
        {target, "short", LogInput(GIVEN_SIZE, static_cast<uint32_t>(log.size() / 2), patches, log)},
    };
}

// Error Information: three used entries of 64 bytes (ELPE 3: four entries).
std::vector<uint8_t> ErrorLog() {
    vorn_test::ByteBuilder page(4 * 64);
    page.Le64(0, 3).Le16(8, 0xFFFF).Le16(10, 0xFFFF).Le16(14, 0xFFFF).Le64(16, ~uint64_t{0}).Le32(24, 0xFFFFFFFF);
    page.Le64(64, 2).Le16(72, 2).Le16(74, 0x1234).Le16(76, 0x4003).Le16(78, 0x0305).Le64(80, 1000000)
        .Le32(88, 1).Le8(92, 0xC0).Le8(93, 3).Le64(96, 0x0123456789ABCDEFull).Le16(104, 1234);
    page.Le64(128, 1).Le8(157, 0xFE);
    return page.Bytes();
}

// SMART / Health Information of a drive in use.
std::vector<uint8_t> SmartLog() {
    vorn_test::ByteBuilder page(512);
    page.Le8(0, 0x02).Le16(1, 310).Le8(3, 100).Le8(4, 10).Le8(5, 3).Le8(6, 0x01)
        .Le128(32, 123456789).Le128(48, 98765432).Le128(64, 5000000).Le128(80, 4000000).Le128(96, 1200)
        .Le128(112, 350).Le128(128, 8760).Le128(144, 12).Le128(160, 1).Le128(176, 42)
        .Le32(192, 30).Le32(196, 2).Le16(200, 305).Le16(202, 315).Le16(214, 0xFFFF)
        .Le32(216, 7).Le32(220, 1).Le32(224, 3600).Le32(228, 60);
    return page.Bytes();
}

constexpr uint16_t ELPE_OFFSET = 262;

std::vector<Seed> LogPageSeeds() {
    std::vector<Seed> seeds;
    for (const std::vector<Seed>& group :
         {LogSeeds("log_page_01", ErrorLog(), {{ELPE_OFFSET, 3}}), LogSeeds("log_page_02", SmartLog()),
          LogSeeds("log_page_03", std::vector<uint8_t>(512)), LogSeeds("log_page_05", std::vector<uint8_t>(4096)),
          LogSeeds("log_page_06", std::vector<uint8_t>(564)), LogSeeds("log_page_0D", std::vector<uint8_t>(512))}) {
        seeds.insert(seeds.end(), group.begin(), group.end());
    }
    return seeds;
}

// Features -------------------------------------------------------------------
// fuzz_feature.cpp: flags, temperature sensors, Identify patches, answers.
struct FeatureAnswer {
    uint8_t kind;  // 0 data, 1 NVMe status, 2 errno
    uint32_t result;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> FeatureInput(uint8_t flags, uint8_t sensors, const std::vector<FeatureAnswer>& answers) {
    FuzzWriter input;
    input.U8(flags).U8(sensors);
    vorn_fuzz::WriteIdentifyPatches(input, {});
    input.U8(static_cast<uint8_t>(answers.size()));
    for (const FeatureAnswer& answer : answers) {
        input.U8(answer.kind).U32(answer.result).U16(static_cast<uint16_t>(answer.data.size())).Bytes(answer.data);
    }
    return input.Data();
}

// Autonomous Power State Transition data: 32 entries of 8 bytes, the first
// three with an idle time and a target state.
std::vector<uint8_t> ApstTable() {
    vorn_test::ByteBuilder table(256);
    for (unsigned int state = 0; state < 3; ++state) {
        table.Le64(8 * state, (uint64_t{100u * (state + 1)} << 8) | ((state + 3) << 3));
    }
    return table.Bytes();
}

// Host Memory Buffer attributes: buffer size, descriptor entries, address.
std::vector<uint8_t> HostMemoryBufferAttributes() {
    return vorn_test::ByteBuilder(4096).Le32(0, 8192).Le32(4, 0x12345000).Le32(8, 0).Le32(12, 4).Bytes();
}

std::vector<Seed> FeatureSeeds() {
    const struct {
        const char* fid;
        std::vector<FeatureAnswer> answers;
    } features[] = {
        {"01", {{0, 0x03020103, {}}}},
        {"02", {{0, 0x00000022, {}}}},
        // Composite over and under, then sensors 1 and 2 over and under.
        {"04", {{0, 0x0000015D, {}}, {0, 0x0000010F, {}}, {0, 0x00000163, {}}, {0, 0x00000111, {}},
                {0, 0x00000165, {}}, {1, 0x00000000, {}}}},
        {"05", {{0, 0x0001000A, {}}}},
        {"06", {{0, 0x00000001, {}}}},
        {"08", {{0, 0x00000A05, {}}}},
        {"0A", {{0, 0x00000001, {}}}},
        {"0B", {{0, 0x0000031F, {}}}},
        {"0C", {{0, 0x00000001, ApstTable()}}},
        {"0D", {{0, 0x00000001, HostMemoryBufferAttributes()}}},
        {"0E", {{0, 0x00000000, vorn_test::ByteBuilder(8).Le32(0, 0x5F5E1000).Le16(4, 0x0171).Le8(6, 0x02).Bytes()}}},
        {"0F", {{0, 0x00002710, {}}}},
        {"10", {{0, 0x01590163, {}}}},
        {"11", {{0, 0x00000001, {}}}},
        {"12", {{0, 0x00000001, {}}}},
        {"13", {{0, 0x00000001, {}}}},
        {"14", {{0, 0x00000001, {}}}},
        {"15", {{0, 0x00000001, {}}}},
    };
    std::vector<Seed> seeds;
    for (const auto& feature : features) {
        const std::string target = std::string("feature_") + feature.fid;
        seeds.push_back({target, "answered", FeatureInput(0, 0x03, feature.answers)});
        seeds.push_back({target, "answered-hex", FeatureInput(1, 0x03, feature.answers)});
        seeds.push_back({target, "failed", FeatureInput(0, 0, {{1, 0x4002, {}}})});
    }
    return seeds;
}

std::vector<Seed> AllSeeds() {
    std::vector<Seed> seeds;
    for (auto* group : {&IdentifyControllerSeeds, &LogPageSeeds, &FeatureSeeds}) {
        for (Seed& seed : group()) seeds.push_back(std::move(seed));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const Seed& seed : AllSeeds()) {
        const std::filesystem::path directory = std::filesystem::path(argv[1]) / seed.target;
        std::filesystem::create_directories(directory);
        std::ofstream file(directory / seed.name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", (directory / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}
