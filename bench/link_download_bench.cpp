// Decoding a received block of 10,000 records and saving it as a survey data
// file, as the Communication window does once the block is in: the newer
// family's 176-byte records (1.76 MB) and the older family's 112-byte ones.
// Target: under 50 ms for the whole step.
#include "orvex/link/download.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <numeric>
#include <random>

namespace {

using namespace orvex;

constexpr size_t kRecords = 10000;

// Fills 10,000 records from a generator seeded with 11, so every run encodes the same block, then
// encodes them in storage order and returns the encoded bytes.
std::vector<uint8_t> ReceivedBlock(int32_t device) {
    BlockValues values;
    values.Reset(kRecords);
    std::mt19937 random(11);
    // Narrow records get a signal range of ±2,000,000 instead of ±8,000,000, and their fourth
    // value is always 0.
    const bool narrow = RecordBytes(device) == kNarrowRecordBytes;
    std::uniform_int_distribution<int32_t> signal(narrow ? -2000000 : -8000000,
                                                  narrow ? 2000000 : 8000000);
    std::uniform_int_distribution<int32_t> current(0, 1023);
    for (size_t i = 0; i < values.Value1.size(); ++i) {
        values.Value1[i] = signal(random);
        values.Value2[i] = signal(random);
        values.Value3[i] = current(random);
        values.Value4[i] = narrow ? 0 : current(random);
    }
    // Identity order 0, 1, …, 9,999, so the block holds the records in the order they were
    // generated.
    std::vector<size_t> order(kRecords);
    std::iota(order.begin(), order.end(), 0);
    const std::string block = EncodeBlock(values, device, order);
    return {block.begin(), block.end()};
}

void DecodeOnly(benchmark::State &state) {
    const auto device = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> block = ReceivedBlock(device);
    BlockValues values;
    // `values` is reused across iterations, so each decode writes into the storage left by the
    // previous one.
    for (auto _ : state) {
        DecodeBlock(block, device, kRecords, values);
        benchmark::DoNotOptimize(values.Value1.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

void DecodeAndSave(benchmark::State &state) {
    const auto device = static_cast<int32_t>(state.range(0));
    const std::vector<uint8_t> block = ReceivedBlock(device);
    const std::string file =
        (std::filesystem::temp_directory_path() / "orvex_bench_download.kav").string();
    const DownloadGrid grid{1, 100, 1, 100, 2.5, 10};
    BlockValues values;
    for (auto _ : state) {
        DecodeBlock(block, device, kRecords, values);
        std::string why;
        // Each iteration overwrites the same temporary file; a failed save reports its reason and
        // ends the run early.
        if (!SaveDownloadedSurvey(file, grid, device, {}, values, why)) {
            state.SkipWithError(why.c_str());
            break;
        }
    }
    // The file is removed after the loop, whether the loop finished or stopped on an error.
    std::filesystem::remove(file);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * block.size()));
}

// Both benchmarks run once for device code 9 and once for device code 7.
BENCHMARK(DecodeOnly)->Arg(9)->Arg(7)->Unit(benchmark::kMillisecond);
BENCHMARK(DecodeAndSave)->Arg(9)->Arg(7)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
