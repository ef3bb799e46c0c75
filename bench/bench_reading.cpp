// One full reading on the simulated controller, as the read command takes it
// per sample: GetNvmeInfo with every setting on, rule verification,
// comparison with the first reading, and the document written. The
// simulated controller's own work (copying the fixture into the buffers)
// counts as the ioctls would; it is measured apart in SimulatedCommandsOnly.
//
// Counters: admin commands per reading, bytes of the document written,
// parameters per reading.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "getinfo.h"
#include "log_result.h"
#include "nvme_admin_command.h"
#include "nvme_compare.h"
#include "nvme_info.h"
#include "nvme_rules.h"
#include "sample_drive.h"
#include "simulated_controller.h"
#include "vorn.h"
#include "vorn_definitions.h"

namespace {

constexpr NVME_ID DRIVE_FD = 3;

// Rules a lab keeps: wear, spare, temperature, errors, model.
Json::Value SampleRules() {
    Json::Value rules;
    const char* const records[][3] = {
        {"Percentage Used", "<=", "80 %"},
        {"Available Spare", ">=", "10 %"},
        {"Composite Temperature", "<", "70 C"},
        {"Media and Data Integrity Errors", "=", "0"},
        {"Model Number (MN)", "match", "Example NVMe Drive 1TB"},
    };
    for (const auto& record : records) {
        Json::Value rule;
        rule["parameter"] = record[0];
        rule["operator"] = record[1];
        rule["limit"] = record[2];
        rule["rule"] = std::string("'") + record[0] + "' " + record[1] + " " + record[2];
        rules["rules"].append(rule);
    }
    return rules;
}

class Reading {
public:
    Reading(uint32_t numberOfNamespaces, bool logHexData) : settings_(vorn_test::SampleSettings(logHexData)) {
        vorn::ExpandParameterInfo();
        vorn_test::ServeSampleDrive(drive_, numberOfNamespaces);
        path_ = (std::filesystem::temp_directory_path() / ("quorvex-bench-" + std::to_string(getpid()) + ".json")).string();
        Json::Value first;
        Read(first);
        compare_ = first;
    }
    ~Reading() { std::remove(path_.c_str()); }

    bool Read(Json::Value& info) {
        commandTimes_ = Json::Value(Json::arrayValue);
        return vorn::GetNvmeInfo(DRIVE_FD, idctrl_, settings_, commandTimes_, info);
    }

    // One sample: read, verify, compare, write. Returns the bytes written.
    std::uintmax_t Sample(Json::Value& info) {
        Read(info);
        Verify(info);
        Compare(info);
        Write(info);
        return std::filesystem::file_size(path_);
    }

    void Verify(Json::Value& info) { vorn::VerifyNvmeInfo(info, rules_); }
    void Compare(Json::Value& info) { vorn::CompareNvmeInfo(compare_, info, "default"); }
    void Write(const Json::Value& info) { vorn::WriteJsonFile(path_, info); }

    vorn_test::SimulatedNvmeController& Drive() { return drive_; }
    Json::Value& CommandTimes() { return commandTimes_; }

private:
    vorn_test::SimulatedNvmeController drive_;
    vorn_test::ScopedIoctl seam_{drive_};
    VORN_NVME_IDENTIFY_CONTROLLER_DATA idctrl_;
    Json::Value settings_;
    Json::Value commandTimes_{Json::arrayValue};
    Json::Value compare_;
    Json::Value rules_ = SampleRules();
    std::string path_;
};

// User and system CPU time of the process so far, in milliseconds.
struct CpuTimes {
    double user;
    double system;
};
CpuTimes ProcessCpuTimes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// The user and system CPU time per iteration, as counters: the benchmark's
// own CPU time counts both, and the goal is on user time.
class CpuCounters {
public:
    explicit CpuCounters(benchmark::State& state) : state_(state), start_(ProcessCpuTimes()) {}
    ~CpuCounters() {
        const CpuTimes end = ProcessCpuTimes();
        const double iterations = static_cast<double>(std::max<benchmark::IterationCount>(state_.iterations(), 1));
        state_.counters["user ms"] = (end.user - start_.user) / iterations;
        state_.counters["system ms"] = (end.system - start_.system) / iterations;
    }

private:
    benchmark::State& state_;
    CpuTimes start_;
};

// state.range(0): NN; state.range(1): "log hex data".
void FullReading(benchmark::State& state) {
    Reading reading(static_cast<uint32_t>(state.range(0)), state.range(1) != 0);
    std::uintmax_t bytes = 0;
    std::size_t commands = 0;
    std::size_t parameters = 0;
    CpuCounters cpu(state);
    for (auto _ : state) {
        reading.Drive().ClearCommands();
        Json::Value info;
        bytes = reading.Sample(info);
        commands = reading.Drive().Commands().size();
        parameters = info["nvme"]["parameters"].size();
    }
    state.counters["admin commands"] = static_cast<double>(commands);
    state.counters["bytes written"] = static_cast<double>(bytes);
    state.counters["parameters"] = static_cast<double>(parameters);
    state.SetLabel("NN " + std::to_string(state.range(0)) + (state.range(1) ? ", hex data" : ""));
}
BENCHMARK(FullReading)->Args({1, 0})->Args({1, 1})->Args({32, 0})->Unit(benchmark::kMicrosecond);

// A reading as the read command takes most samples of a long run: read,
// verify, compare, and no document written (it writes the first, the last,
// the failed and every "log sample rate"-th sample's).
void ReadingWithoutDocument(benchmark::State& state) {
    Reading reading(static_cast<uint32_t>(state.range(0)), false);
    CpuCounters cpu(state);
    for (auto _ : state) {
        reading.Drive().ClearCommands();
        Json::Value info;
        reading.Read(info);
        reading.Verify(info);
        reading.Compare(info);
    }
    state.SetLabel("NN " + std::to_string(state.range(0)));
}
BENCHMARK(ReadingWithoutDocument)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// GetNvmeInfo alone.
void GetNvmeInfoOnly(benchmark::State& state) {
    Reading reading(static_cast<uint32_t>(state.range(0)), false);
    CpuCounters cpu(state);
    for (auto _ : state) {
        reading.Drive().ClearCommands();
        Json::Value info;
        benchmark::DoNotOptimize(reading.Read(info));
    }
    state.SetLabel("NN " + std::to_string(state.range(0)));
}
BENCHMARK(GetNvmeInfoOnly)->Arg(1)->Arg(32)->Unit(benchmark::kMicrosecond);

// The steps after GetNvmeInfo apart, on one reading with NN 1: 0 verify,
// 1 compare, 2 write (the document serialised, written and synced).
void SampleStep(benchmark::State& state) {
    Reading reading(1, false);
    Json::Value info;
    reading.Read(info);
    const char* const names[] = {"verify", "compare", "write"};
    for (auto _ : state) {
        state.PauseTiming();
        Json::Value copy = info;
        state.ResumeTiming();
        switch (state.range(0)) {
            case 0: reading.Verify(copy); break;
            case 1: reading.Compare(copy); break;
            default: reading.Write(copy); break;
        }
    }
    state.SetLabel(names[state.range(0)]);
}
BENCHMARK(SampleStep)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// The simulated controller answering a reading's commands, without decoding:
// what the benchmarks above count beyond the real ioctls' own cost.
void SimulatedCommandsOnly(benchmark::State& state) {
    Reading reading(1, false);
    std::vector<vorn_test::ReceivedCommand> commands = reading.Drive().Commands();
    std::vector<uint8_t> buffer(1u << 20);
    for (auto _ : state) {
        reading.Drive().ClearCommands();
        for (const vorn_test::ReceivedCommand& command : commands) {
            unsigned char raw[72];
            std::copy(command.raw.begin(), command.raw.end(), raw);
            const uint64_t address = reinterpret_cast<uint64_t>(buffer.data());
            std::copy(reinterpret_cast<const unsigned char*>(&address), reinterpret_cast<const unsigned char*>(&address) + 8,
                      raw + 24);
            benchmark::DoNotOptimize(reading.Drive().Ioctl(DRIVE_FD, command.request, raw));
        }
    }
    state.counters["admin commands"] = static_cast<double>(commands.size());
}
BENCHMARK(SimulatedCommandsOnly)->Unit(benchmark::kMicrosecond);

// Memory a long run keeps for the read command's summary: one admin command
// record per command of every sample for "command times", one sample record
// per sample for "read details"/"sample", both kept in the summary's spool
// files in a temporary directory as the read command keeps them.
// The heap's growth over 10,000 readings (from the first one on), per sample
// and projected to 24 hours at 1 Hz; range(0) 0 counts both, 1 the command
// times alone, 2 the sample records alone; range(1) is NN.
// Heap bytes in use: the arena's and those of blocks mapped on their own
// (large blocks, such as a long vector's, are mapped).
std::size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void SummaryPerSample(benchmark::State& state) {
    constexpr int SAMPLES = 10000;
    const bool commandTimes = state.range(0) != 2;
    const bool samples = state.range(0) != 1;
    Reading reading(static_cast<uint32_t>(state.range(1)), false);
    const std::filesystem::path directory = std::filesystem::temp_directory_path();
    for (auto _ : state) {
        SummaryRecords records(directory.string());
        std::size_t before = 0;  // after the first sample: what a run holds from its start is not growth
        for (int sample = 0; sample < SAMPLES; ++sample) {
            if (sample == 1) before = HeapInUse();
            const auto start = vorn::SteadyNow();
            reading.Drive().ClearCommands();
            Json::Value info;
            reading.Read(info);
            if (commandTimes) records.TakeCommandTimes(reading.CommandTimes());
            if (samples) records.AppendSample(GetSampleInfo(0, "PASSED", info, start, vorn::GetTimestamp(false)));
            if (!records.Written()) state.SkipWithError("the summary records could not be written");
        }
        const double perSample = (static_cast<double>(HeapInUse()) - static_cast<double>(before)) / (SAMPLES - 1);
        state.counters["bytes per sample"] = perSample;
        state.counters["MB per 24 h at 1 Hz"] = perSample * 86400 / 1e6;
    }
    const char* const labels[] = {"command times and sample records", "command times", "sample records"};
    state.SetLabel(std::string(labels[state.range(0)]) + ", NN " + std::to_string(state.range(1)));
}
BENCHMARK(SummaryPerSample)
    ->ArgsProduct({{0, 1, 2}, {1, 256}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
