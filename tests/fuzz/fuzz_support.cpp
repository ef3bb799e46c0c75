/*
 * Shared setup and checks for the fuzz targets. SetUpOnce expands the parameter dictionary and
 * sends both loggers to a sink that converts each record and then discards it.
 * ReadIdentifyWithPatches and WriteIdentifyPatches read and write the same patch layout: a count,
 * then an offset and a byte per patch. CheckDocument walks a written document and calls Fail on
 * the first structural fault; Fail prints the finding and aborts, so the fuzzer keeps the input.
 * WriteScratchFile creates its temporary directory on the first call, and the static's destructor
 * removes it on normal exit.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include <spdlog/details/null_mutex.h>
#include <spdlog/sinks/base_sink.h>

#include "identify_image.h"
#include "vorn_definitions.h"
#include "vorn_log.h"

namespace vorn_fuzz {

namespace {

class FormattingNullSink : public spdlog::sinks::base_sink<spdlog::details::null_mutex> {
protected:
    // Each record goes through the same conversion the trace file uses, so that code runs on every
    // warning and failure text. A record whose function name is empty is a finding; any other
    // record is dropped.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        const plog::Record record = vorn::logging::ToRecord(msg);
        if (record.func.empty()) Fail("a log record without its function name");
    }
    void flush_() override {}
};

class ScratchDirectory {
public:
    ScratchDirectory() {
        // mkdtemp fills in the six X characters in place, so the pattern must be a writable array.
        // The created path is then read back from that array.
        char pattern[] = "/tmp/quorvex-fuzz-XXXXXX";
        if (mkdtemp(pattern) == nullptr) Fail("cannot create a scratch directory");
        path_ = pattern;
    }
    ~ScratchDirectory() {
        // The error_code overload stops a failed removal from throwing inside the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// While the log pages are decoded, the highest detected version travels as
// the bare number "Highest Version Detected"/"value" (vorn_nvme.h).
bool IsCarriedVersion(const std::string& name, const Json::Value& entry) {
    // The carried version is a single member, an unsigned integer under "value". It is therefore
    // exempt from the four-string check that ordinary entries get.
    return name == "Highest Version Detected" && entry.size() == 1 && entry["value"].isUInt();
}

}  // namespace

void Fail(const std::string& message) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", message.c_str());
    std::abort();
}

void SetUpOnce() {
    // A function-local flag makes the setup run only on the first call; each later fuzz iteration
    // returns at once.
    static bool done = false;
    if (done) return;
    done = true;
    vorn::ExpandParameterInfo();
    vorn::logging::InitLoggers(std::make_shared<FormattingNullSink>(),
                               std::make_shared<vorn::logging::TraceFileSink>(""));
    vorn::logging::SetMaxSeverity(vorn::logging::TRACE_LOGGER, plog::warning);
    vorn::logging::SetMaxSeverity(vorn::logging::MAIN_LOGGER, plog::warning);
}

VORN_NVME_IDENTIFY_CONTROLLER_DATA ReadIdentifyWithPatches(FuzzReader& input) {
    VORN_NVME_IDENTIFY_CONTROLLER_DATA data = vorn_test::FullImage(2).Data();
    // The count runs from 0 to 8. For example, an input byte of 20 gives 20 % 9 = 2 patches.
    const unsigned int count = input.U8() % 9u;
    for (unsigned int i = 0; i < count; ++i) {
        // Offsets wrap into the raw image. For example, with 4096 raw bytes an offset of 5000
        // patches byte 904.
        const std::size_t offset = input.U16() % sizeof data.raw;
        data.raw[offset] = input.U8();
    }
    return data;
}

void WriteIdentifyPatches(FuzzWriter& output, const std::vector<std::pair<uint16_t, uint8_t>>& patches) {
    // The count is stored as one byte, and ReadIdentifyWithPatches reads it back modulo 9. Only
    // lists of at most eight patches replay exactly as written.
    output.U8(static_cast<uint8_t>(patches.size()));
    for (const auto& patch : patches) output.U16(patch.first).U8(patch.second);
}

Json::Value SettingsWith(const std::string& key, bool logHexData) {
    Json::Value settings(Json::objectValue);
    settings[key] = true;
    settings["log hex data"] = logHexData;
    return settings;
}

void CheckDocument(const Json::Value& info) {
    if (info.isNull()) return;  // nothing written
    if (!info.isObject()) Fail("the document is not an object");
    const Json::Value& nvme = info["nvme"];
    // A missing or non-object "nvme" gives the null value. Its member-name list is empty, so the
    // loop below does nothing.
    const Json::Value& parameters = nvme.isObject() ? nvme["parameters"] : Json::Value::nullSingleton();
    if (!parameters.isNull() && !parameters.isObject()) Fail("\"parameters\" is not an object");
    for (const std::string& name : parameters.getMemberNames()) {
        const Json::Value& entry = parameters[name];
        if (!entry.isObject()) Fail("parameter entry '" + name + "' is not an object");
        if (IsCarriedVersion(name, entry)) continue;
        for (const char* member : {"name", "value", "description", "source"}) {
            if (!entry[member].isString()) Fail("parameter entry '" + name + "' lacks the string " + member);
        }
        if (entry["name"].asString() != name) Fail("parameter entry '" + name + "' has another name");
    }
    const Json::Value& metadata = info["_metadata"];
    const Json::Value& commands = metadata.isObject() ? metadata["commands"] : Json::Value::nullSingleton();
    // Iterating a null value visits nothing, so a document without commands passes. Each element
    // of an array or object is checked in turn.
    for (const Json::Value& record : commands) {
        if (!record.isObject()) Fail("an admin command record is not an object");
    }
}

std::string WriteScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    // One directory serves the whole process. Writing the same name again overwrites the earlier
    // file, because of trunc.
    static ScratchDirectory directory;
    const std::string path = directory.Path() + "/" + name;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) Fail("cannot write the scratch file " + path);
    return path;
}

}  // namespace vorn_fuzz
