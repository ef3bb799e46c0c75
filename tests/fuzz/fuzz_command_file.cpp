// A command file through the program's loading path (BuildSettings, the tail
// of start-up): any text as the file, with the command-line values and the
// drive the input's first byte chooses, on a host with one NVMe drive (0).
// Failures must be the documented errors: vorn::UsageError, vorn::VornError
// and the JSON library's type errors.
//
// Input: flags (bit 0 drive "0" instead of "*", bit 1 drive "7", bit 2
// -s 5, bit 3 -i 100, bit 4 -c, bit 5 -r, bit 6 -e), then the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "command_file.h"
#include "fake_host_tree.h"
#include "fuzz_support.h"
#include "vorn_definitions.h"

namespace {

// One drive, nvme0, under a root prefix for the whole process. The prefix is
// never restored (at exit the library's own statics may be gone already); the
// tree is removed at exit.
void SetUpHostOnce() {
    static vorn_test::FakeHostTree host;
    static const vorn_test::ScopedRootPrefix* prefix = nullptr;
    if (prefix != nullptr) return;
    host.AddNvmeNamespace(vorn_test::NvmeNamespace{});
    prefix = new vorn_test::ScopedRootPrefix(host);
}

CommandLine LineFrom(uint8_t flags, const std::string& path) {
    CommandLine line;
    line.commandFileName = path;
    line.text = "quorvex " + path;
    if (flags & 0x01) line.drive = "0";
    if (flags & 0x02) line.drive = "7";
    if (flags & 0x04) line.samples = 5;
    if (flags & 0x08) line.interval = 100;
    if (flags & 0x10) line.compareFile = "earlier.json";
    if (flags & 0x20) line.rulesFile = "limits";
    line.extended = (flags & 0x40) != 0;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size) {
    vorn_fuzz::SetUpOnce();
    SetUpHostOnce();
    vorn_fuzz::FuzzReader input(bytes, size);
    const uint8_t flags = input.U8();
    const std::string path = vorn_fuzz::WriteScratchFile("fuzz.cmd.json", input.Rest());

    Json::Value settings;
    try {
        BuildSettings(LineFrom(flags, path), "/tmp/quorvex-fuzz-logs/.", settings);
    } catch (const vorn::UsageError&) {
        return 0;
    } catch (const vorn::VornError&) {
        return 0;
    } catch (const Json::Exception&) {
        return 0;
    }
    if (!settings.isObject() || !settings["common"].isObject() || !settings["common"]["nvme path"].isString()) {
        vorn_fuzz::Fail("a settings document without \"common\"/\"nvme path\"");
    }
    return 0;
}
