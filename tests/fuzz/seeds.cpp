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
#include "nvme_images.h"
#include "sample_drive.h"
#include "sample_pages.h"
#include "vorn_definitions.h"

namespace {

using vorn_fuzz::FuzzWriter;

// One corpus file, written to DIRECTORY/target/name with bytes as its whole content.
struct Seed {
    std::string target;
    std::string name;
    std::vector<uint8_t> bytes;
};

std::vector<Seed> IdentifyControllerSeeds() {
    // The input is one flags byte followed by the raw Identify Controller image.
    auto seed = [](const char* name, uint8_t flags, const std::vector<uint8_t>& image) {
        return Seed{"identify_controller", name, FuzzWriter().U8(flags).Bytes(image).Data()};
    };
    // VER packs major, minor and tertiary into bytes, so 0x00010201 is 1.2.1 and 0x00010200 is
    // 1.2. The last two seeds sit on either side of that boundary.
    return {
        seed("full-1.4", 1, vorn_test::FullImage(2).Bytes()),
        seed("full-32-power-states", 0, vorn_test::FullImage(31).Bytes()),
        seed("plain-1.2.1", 0, vorn_test::IdentifyImage(0x00010201u).Bytes()),
        seed("too-old-1.2", 0, vorn_test::IdentifyImage(0x00010200u).Bytes()),
    };
}

// Identify Namespace: flags, VER, NSID, the data.
std::vector<Seed> IdentifyNamespaceSeeds() {
    vorn_test::NamespaceImage plain;
    // plain declares a single format. formats declares several formats and sets NSFEAT and DPC to
    // 0x1F and RESCAP to 0xFF, so every one of their low bits is set for the decoder.
    plain.Blocks(1000215216).Format(0, 9);
    vorn_test::NamespaceImage formats;
    formats.Blocks(250000000).Formats(4, 1).Format(0, 9).Format(1, 12, 0, 1).Format(2, 12, 8, 2).Format(3, 9, 8, 3)
        .Format(4, 12, 64, 0);
    formats.Le8(IDNS::NSFEAT, 0x1F).Le8(IDNS::DPC, 0x1F).Le8(IDNS::NMIC, 1).Le8(IDNS::RESCAP, 0xFF)
        .Le64(IDNS::EUI64, 0x0123456789ABCDEFull).Fill(IDNS::NGUID, 16, 0x5A);
    // Layout: flags byte, 32-bit VER, 32-bit NSID, then the data. The third seed reuses the
    // formats data with an older version and NSID 7.
    auto seed = [](const char* name, uint8_t flags, uint32_t version, uint32_t nsid, const std::vector<uint8_t>& data) {
        return Seed{"identify_namespace", name, FuzzWriter().U8(flags).U32(version).U32(nsid).Bytes(data).Data()};
    };
    return {
        seed("plain-1.4", 0, 0x00010400u, 1, plain.Bytes()),
        seed("formats-1.3-hex", 1, 0x00010300u, 1, formats.Bytes()),
        seed("formats-1.2.1-ns7", 0, 0x00010201u, 7, formats.Bytes()),
    };
}

// Log pages ------------------------------------------------------------------
// Flags of fuzz_log_page.cpp: bit 0 "log hex data", bit 1 the decoder
// directly, bits 3:2 the size (0: the size a reading passes).
constexpr uint8_t LOG_HEX_DATA = 1;
// DIRECTLY is bit 1. GIVEN_SIZE puts the value 1 into the size field in bits 3:2, and the short
// seed pairs it with an explicit size.
constexpr uint8_t DIRECTLY = 2;
constexpr uint8_t GIVEN_SIZE = 4;

std::vector<uint8_t> LogInput(uint8_t flags, uint32_t size, const std::vector<std::pair<uint16_t, uint8_t>>& patches,
                              const std::vector<uint8_t>& log) {
    FuzzWriter input;
    // Layout: flags, a 32-bit size (0 in the seeds that take the reading's size), the Identify
    // patches, then the page bytes.
    input.U8(flags).U32(size);
    vorn_fuzz::WriteIdentifyPatches(input, patches);
    return input.Bytes(log).Data();
}

// Seeds of one page: read through GetLogPage with the size of a reading (with
// and without the hex dump), decoded directly, and read with a short size.
std::vector<Seed> LogSeeds(const std::string& target, const std::vector<uint8_t>& log,
                           const std::vector<std::pair<uint16_t, uint8_t>>& patches = {}) {
    // The short seed halves the sample's length; a 512-byte page, for example, is offered with
    // size 256.
    return {
        {target, "read", LogInput(0, 0, patches, log)},
        {target, "read-hex", LogInput(LOG_HEX_DATA, 0, patches, log)},
        {target, "direct", LogInput(DIRECTLY, 0, patches, log)},
        {target, "short", LogInput(GIVEN_SIZE, static_cast<uint32_t>(log.size() / 2), patches, log)},
    };
}

// Byte offsets of ELPE and PELS in the Identify Controller data. The 01h seeds set ELPE to 3 and
// the 0Dh seeds set PELS to 1, so those decoders see nonzero values there.
constexpr uint16_t ELPE_OFFSET = 262;
constexpr uint16_t PELS_OFFSET = 352;

std::vector<Seed> LogPageSeeds() {
    std::vector<Seed> seeds;
    for (const std::vector<Seed>& group :
         {LogSeeds("log_page_01", vorn_test::SampleErrorLog(), {{ELPE_OFFSET, 3}}), LogSeeds("log_page_02", vorn_test::SampleSmartLog()),
          LogSeeds("log_page_03", vorn_test::SampleFirmwareSlotLog()), LogSeeds("log_page_05", vorn_test::SampleCommandEffectsLog()),
          LogSeeds("log_page_06", vorn_test::SampleSelfTestLog()), LogSeeds("log_page_0D", vorn_test::SamplePersistentEventLog(), {{PELS_OFFSET, 1}})}) {
        // Each page adds its four seeds in the order read, read-hex, direct, short.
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

// Layout: flags, sensors byte, an empty patch list (count 0), the answer count, then for each
// answer its kind, 32-bit result, 16-bit data length and data. The length is cast to 16 bits, so
// data must stay under 65536 bytes.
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
        {"0C", {{0, 0x00000001, vorn_test::SampleApstTable()}}},
        {"0D", {{0, 0x00000001, vorn_test::SampleHostMemoryBufferAttributes()}}},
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
        // The two answered seeds differ only in the flags byte (0 or 1), and both pass 0x03 as the
        // sensors byte.
        seeds.push_back({target, "answered", FeatureInput(0, 0x03, feature.answers)});
        seeds.push_back({target, "answered-hex", FeatureInput(1, 0x03, feature.answers)});
        // The failed seed passes 0 as the sensors byte and, in place of the feature's own answers,
        // a single kind-1 answer with result 0x4002.
        seeds.push_back({target, "failed", FeatureInput(0, 0, {{1, 0x4002, {}}})});
    }
    return seeds;
}

// Texts -----------------------------------------------------------------------
std::vector<uint8_t> Texts(const std::vector<std::string>& texts) {
    // Each text is written with the NUL delimiter that the number_unit and rule_check targets
    // split on. The pair "5" and "5.5", for example, becomes two NUL-delimited texts.
    FuzzWriter input;
    for (const std::string& text : texts) input.Text(text, '\0');
    return input.Data();
}

// The text's bytes as they are, with no delimiter, for targets that read the whole input as one
// file.
std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::vector<Seed> NumberUnitSeeds() {
    // The pairs cover thousands commas, decimals, trailing words, padding, differing units,
    // non-numeric words, hex, leading zeros, an empty text, repeated spaces, parentheses, a
    // 39-digit number, nan, infinities and near-overflow reals.
    const std::pair<const char*, const char*> pairs[] = {
        {"1,234 GB", "1,200 GB"}, {"1.5 GB", "1.2 GB"}, {"12 MB used", "10 MB free"}, {"  5 GB ", "5 GB"},
        {"5", "5.5"}, {"5 GB", "5 TB"}, {"Not Supported", "Supported"}, {"Yes", "Yes"}, {"0x1F", "0x0F"},
        {"010", "1"}, {"09", "07"}, {"", "5"}, {"100 %", "100  %"}, {"9 (2^9=512)", "10 (2^10=1024)"},
        {"340,282,366,920,938,463,463,374,607,431,768,211,455", "-1"}, {"1.5 MB", "101.5 MB"}, {"nan", "5"},
        {"inf", "-inf"}, {"1e308", "-1e308"},
    };
    std::vector<Seed> seeds;
    int n = 0;
    // Names are numbered from 1 in table order, so the nineteen pairs become pair-1 to pair-19.
    for (const auto& pair : pairs) seeds.push_back({"number_unit", "pair-" + std::to_string(++n), Texts({pair.first, pair.second})});
    return seeds;
}

std::vector<Seed> RuleCheckSeeds() {
    // Each rule is parameter, operator, limit and value, in the order fuzz_rule_check reads them.
    // The fourteen rules cover units on one side only, commas, padding, text operators, an unknown
    // operator "~", nan, a limit beyond double range and the 64-bit integer bounds.
    const std::vector<std::vector<std::string>> rules = {
        {"Percentage Used", "<=", "80 %", "3 %"}, {"Percentage Used", "<=", "80", "3 %"},
        {"Media and Data Integrity Errors", "=", "0", "1,024"}, {"Model Number (MN)", "match", "X", "X  "},
        {"A", "=", "5.0", "5"}, {"A", "=", "ABC", "XYZ"}, {"A", "=", "1", "N/A"}, {"A", "=", "1", "Not Supported"},
        {"A", "=", "31", "0x1F"}, {"A", "~", "1", "2"}, {"A", "!=", "5", "nan"}, {"A", "<", "1e5000", "3"},
        {"A", "not-match", "Yes", "Yes"}, {"A", ">=", "-9223372036854775808", "9223372036854775807"},
    };
    std::vector<Seed> seeds;
    int n = 0;
    for (const auto& rule : rules) seeds.push_back({"rule_check", "rule-" + std::to_string(++n), Texts(rule)});
    return seeds;
}

std::vector<Seed> RulesFileSeeds() {
    // The files include valid rules, missing spaces, a missing limit, a tab, a leading space in
    // the name, an upper-case operator, non-text entries, a non-array "rules", a missing "rules",
    // object-form rules, a root array, null, and comments with trailing commas.
    const char* files[] = {
        R"({"rules": []})",
        R"({"rules": ["'Percentage Used' <= 80 %", "  'Model Number (MN)' match Example NVMe Drive 1TB",)"
        R"( "'Temperature Sensor 1' < 350 C", "'Power On Hours' >= 1"]})",
        "{\"rules\": [\"'Percentage Used'<=80 %\", \"'Model' match\", \"'Model'\\tmatch x\", \"' Model' match x\","
        " \"'Percentage Used' MATCH 1\", 5, null]}",
        R"({"rules": "x"})",
        R"({"no rules": 1})",
        R"({"rules": [{"parameter": "Percentage Used", "operator": "<=", "limit": "80 %", "rule": "r"}]})",
        "[1, 2]",
        "null",
        "// a comment\n{\"rules\": [ \"'Power On Hours' >= 1\", ], }",
    };
    std::vector<Seed> seeds;
    int n = 0;
    for (const char* file : files) seeds.push_back({"rules_file", "file-" + std::to_string(++n), Bytes(file)});
    return seeds;
}

std::vector<Seed> CompareFileSeeds() {
    const Json::Value& reading = vorn_fuzz::SampleReading();
    // Each copy changes the sample reading. changed alters two values and removes Percentage Used,
    // otherDrive replaces the serial number, and wrongType changes the file type.
    Json::Value changed = reading;
    changed["nvme"]["parameters"]["Power On Hours"]["value"] = "9,000";
    changed["nvme"]["parameters"]["Firmware Revision (FR)"]["value"] = "2.0.0   ";
    changed["nvme"]["parameters"].removeMember("Percentage Used");
    Json::Value otherDrive = reading;
    otherDrive["nvme"]["parameters"]["Serial Number (SN)"]["value"] = "OTHER";
    Json::Value wrongType = reading;
    wrongType["_metadata"]["file type"] = "summary";
    Json::StreamWriterBuilder writer;
    // With an empty indentation each document is written on one line. A seed is then the compare
    // type, a newline and that single JSON line.
    writer["indentation"] = "";
    auto seed = [&](const char* name, const std::string& type, const Json::Value& document) {
        return Seed{"compare_file", name, Bytes(type + "\n" + Json::writeString(writer, document))};
    };
    return {seed("same", "default", reading), seed("changed", "default", changed),
            seed("changed-firmware", "firmware", changed), seed("changed-all", "all", changed),
            seed("other-drive", "default", otherDrive), seed("wrong-type", "default", wrongType)};
}

// Command files: flags (fuzz_command_file.cpp), then the file.
Json::Value CommandFile(const std::string& type, const std::vector<std::string>& members) {
    Json::Value file(Json::objectValue);
    file["command type"] = type;
    // Every listed member starts false, so all readers are off until a seed turns on the ones it
    // wants.
    for (const std::string& member : members) file[member] = false;
    file["short description"] = "fuzz seed";
    return file;
}

std::vector<Seed> CommandFileSeeds() {
    Json::Value read = CommandFile("read", READINFO_PARAMETERS);
    read["samples"] = 2;
    read["interval in ms"] = 1000;
    read["compare type"] = "default";
    read["compare file"] = "";
    read["rules file"] = "";
    read["read identify controller"] = true;
    read["read log page 02h"] = true;
    // readMissing drops one reader member and "samples", so the target sees a file that lacks
    // members the full one has.
    Json::Value readMissing = read;
    readMissing.removeMember("read feature 16h");
    readMissing.removeMember("samples");
    Json::Value selfTest = CommandFile("self-test", SELFTEST_PARAMETERS);
    selfTest["abort time"] = 0;
    selfTest["display sample interval in sec"] = 10;
    selfTest["rules file"] = "";
    Json::Value sanitize = CommandFile("sanitize", SANITIZE_PARAMETERS);
    sanitize["sanitize type"] = "block";
    Json::Value merged = read;
    // merged adds a "common" object with a member of its own and an empty "_input" object on top
    // of the read file.
    merged["common"]["own member"] = 1;
    merged["_input"] = Json::Value(Json::objectValue);
    // Layout: one flags byte, then the file text. The flag values come from fuzz_command_file.cpp.
    auto seed = [](const char* name, uint8_t flags, const std::string& text) {
        return Seed{"command_file", name, FuzzWriter().U8(flags).Bytes(Bytes(text)).Data()};
    };
    // This builder keeps its default indentation, unlike the one-line compare seeds.
    Json::StreamWriterBuilder writer;
    return {
        seed("read", 0x00, Json::writeString(writer, read)),
        seed("read-drive-0-options", 0x3D, Json::writeString(writer, read)),
        seed("read-missing", 0x00, Json::writeString(writer, readMissing)),
        seed("self-test", 0x01, Json::writeString(writer, selfTest)),
        seed("self-test-samples", 0x05, Json::writeString(writer, selfTest)),
        seed("sanitize-drive-7", 0x02, Json::writeString(writer, sanitize)),
        seed("merged-members", 0x01, Json::writeString(writer, merged)),
        seed("wrong-type", 0x00, R"({"command type": "Read"})"),
        seed("root-array", 0x00, "[1, 2]"),
        seed("root-null", 0x00, "null"),
        seed("comments", 0x00, "// comment\n{\"command type\": 5, }"),
    };
}

// The document writer: JSON texts (mode 0) and values built from bytes (mode 1).
std::vector<Seed> JsonWriterSeeds() {
    const Json::Value& reading = vorn_fuzz::SampleReading();
    Json::Value parameters(Json::objectValue);
    // Only four parameter entries are copied, which keeps the first text seed small.
    for (const char* name : {"Serial Number (SN)", "Composite Temperature", "Power On Hours", "Percentage Used"}) {
        parameters[name] = reading["nvme"]["parameters"][name];
    }
    const std::string texts[] = {
        Json::writeString(Json::StreamWriterBuilder(), parameters),
        "{\"text\": \"\\u00e9 \\ud83d\\ude00 \\u0001 \\\" \\\\\", \"reals\": [0.1, -0.0, 1e300, 5e-324, 3]}",
        "{\"integers\": [-9223372036854775808, 18446744073709551615, 0], \"empty\": [[], {}, null, true]}",
        "// a comment\n{\"a\": 1 /* inside */, \"b\": [2]}",
    };
    std::vector<Seed> seeds;
    int n = 0;
    // Mode byte 0 comes before each JSON text.
    for (const std::string& text : texts) {
        seeds.push_back({"json_writer", "text-" + std::to_string(++n), FuzzWriter().U8(0).Bytes(Bytes(text)).Data()});
    }
    // An object of a text with bytes beyond ASCII, a real and a list of an integer.
    seeds.push_back({"json_writer", "built", FuzzWriter()
                                                 .U8(1)
                                                 .U8(7).U8(3)
                                                 .Text("name \xC3\xA9", '\0').U8(0).Text("\xF0\x9F\x98\x80 \xC0\x80 \xED\xA0\x80", '\0')
                                                 .Text("real", '\0').U8(1).U32(0x9999999A).U32(0x3FB99999)
                                                 .Text("list", '\0').U8(6).U8(1).U8(2).U32(0xFFFFFFFF).U32(0x7FFFFFFF)
                                                 .Data()});
    return seeds;
}

std::vector<Seed> AllSeeds() {
    std::vector<Seed> seeds;
    // Group functions run in this fixed order, and each group's seeds are moved into one list.
    for (auto* group : {&IdentifyControllerSeeds, &IdentifyNamespaceSeeds, &LogPageSeeds, &FeatureSeeds, &NumberUnitSeeds, &RuleCheckSeeds,
                        &RulesFileSeeds, &CompareFileSeeds, &CommandFileSeeds, &JsonWriterSeeds}) {
        for (Seed& seed : group()) seeds.push_back(std::move(seed));
    }
    return seeds;
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 on a usage error, 1 when a file cannot be written, and 0 otherwise.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
        return 2;
    }
    for (const Seed& seed : AllSeeds()) {
        const std::filesystem::path directory = std::filesystem::path(argv[1]) / seed.target;
        // create_directories accepts an existing directory, so a second run rewrites the seeds in
        // place; trunc drops any longer old content.
        std::filesystem::create_directories(directory);
        std::ofstream file(directory / seed.name, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        // The stream is checked right after each write, so the run stops at the first seed it
        // cannot write.
        if (!file) {
            std::fprintf(stderr, "cannot write %s\n", (directory / seed.name).c_str());
            return 1;
        }
    }
    return 0;
}
