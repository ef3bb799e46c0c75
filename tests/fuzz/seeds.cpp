// Writes the seed corpora of the fuzz targets from the test fixtures:
//   quorvex_fuzz_seeds DIRECTORY   -> DIRECTORY/TARGET/NAME for every seed
// The committed corpora under tests/fuzz/corpus/ are its output; run-fuzz.sh
// --seeds writes them again.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fuzz_input.h"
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

std::vector<Seed> AllSeeds() {
    std::vector<Seed> seeds;
    for (auto* group : {&IdentifyControllerSeeds}) {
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
