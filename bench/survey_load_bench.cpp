// Loading a regular survey of 100,000 records (about 18 MB) and one of 1,000,000
// into memory, against reading the file's bytes. Reports how far a load raises the
// resident memory, relative to the records it makes and to the file, and how many
// plain reads of the file a load takes.
#include "KavUtils.h"
#include "orvex/files.h"
#include "orvex/survey/load.h"
#include "resident_memory.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

namespace {

// A regular survey of stations × lines records with random codes, made on first use.
std::string MakeSurvey(const char *name, int32_t stations, int32_t lines) {
    const std::string p = (std::filesystem::temp_directory_path() / name).string();
    const size_t n = size_t(stations) * size_t(lines) * 14;
    std::vector<int32_t> v1(n), v2(n), v3(n), v4(n);
    std::mt19937 random(7);
    std::uniform_int_distribution<int32_t> code(-4000000, 4000000);
    for (size_t i = 0; i < n; ++i) {
        v1[i] = code(random);
        v2[i] = code(random);
        v3[i] = code(random) / 16;
        v4[i] = code(random) / 64;
    }
    const double step = 2.5;
    if (KavFileSaveRegular(p.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, &stations, &lines, &step, &step, v1.data(), v2.data(),
                           v3.data(), v4.data(), nullptr) != 1)
        std::abort();
    return p;
}

const std::string &SurveyPath() {
    static const std::string path = MakeSurvey("orvex_bench_100k.kav", 500, 200);
    return path;
}

// 1,000,000 records (180 MB).
const std::string &MillionSurveyPath() {
    static const std::string path = MakeSurvey("orvex_bench_1m.kav", 1000, 1000);
    return path;
}

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

void BM_ReadFileBytes(benchmark::State &state) {
    for (auto _ : state) {
        std::string bytes = orvex::ReadWholeFile(SurveyPath());
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(std::filesystem::file_size(SurveyPath())));
}
BENCHMARK(BM_ReadFileBytes)->Unit(benchmark::kMillisecond);

// The same read into memory that was never touched, as a program's first
// read of a survey gets it.
void BM_ReadFileBytesIntoFreshMemory(benchmark::State &state) {
    const size_t size = std::filesystem::file_size(SurveyPath());
    for (auto _ : state) {
        orvex::SurveyArray<char> bytes(size);
        std::FILE *file = std::fopen(SurveyPath().c_str(), "rb");
        if (std::fread(bytes.data(), 1, size, file) != size) std::abort();
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}
BENCHMARK(BM_ReadFileBytesIntoFreshMemory)->Unit(benchmark::kMillisecond);

void BM_LoadSurveyFile(benchmark::State &state) {
    const std::string &path = state.range(0) == 1000000 ? MillionSurveyPath() : SurveyPath();
    long long peakAboveBaseline = 0;
    size_t records = 0;
    // Each load is paired with a plain read of the same file just before it, into
    // memory already touched (the strictest measure), so their ratio holds
    // whatever the machine's load does to both.
    std::vector<char> bytes(std::filesystem::file_size(path));
    double loadSeconds = 0, readSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto readStart = std::chrono::steady_clock::now();
        std::FILE *file = std::fopen(path.c_str(), "rb");
        if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) std::abort();
        std::fclose(file);
        benchmark::DoNotOptimize(bytes.data());
        readSeconds += Seconds(std::chrono::steady_clock::now() - readStart);
        state.ResumeTiming();
        const auto loadStart = std::chrono::steady_clock::now();
        const long long baseline = resident_memory::ResetPeak();
        {
            orvex::TKavSurveyData data;
            orvex::LoadSurveyFile(data, path);
            records = data.Stations.size();
            benchmark::DoNotOptimize(data.Stations.data());
            peakAboveBaseline = resident_memory::PeakSince(baseline);
        }
        loadSeconds += Seconds(std::chrono::steady_clock::now() - loadStart);
    }
    state.counters["load_over_read"] = loadSeconds / readSeconds;
    const double recordBytes = double(records * sizeof(orvex::TStationRecord));
    const double fileBytes = double(std::filesystem::file_size(path));
    state.counters["records"] = double(records);
    state.counters["records_MB"] = recordBytes / 1e6;
    state.counters["peak_resident_MB"] = double(peakAboveBaseline) / 1e6;
    state.counters["peak_over_records"] = double(peakAboveBaseline) / recordBytes;
    state.counters["peak_over_file"] = double(peakAboveBaseline) / fileBytes;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fileBytes));
}
BENCHMARK(BM_LoadSurveyFile)
    ->ArgName("records")
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
