// A multi-map page of fourteen frequencies from the data sheets of a
// 10,000-station survey (100 lines of 100 stations), gridding included, flat
// and in 3D views; the 3D page with and without reuse of the map lengths the
// fit has already measured. Counters: FitMapLength calls per page, and how
// many of them measured on the map server.
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/prompts.h"
#include "orvex/surfer/create_maps.h"
#include "orvex/surfer/mapengine_server.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>

namespace {

using namespace orvex;

// Fourteen data sheets of one survey: a conductive dyke and a resistive body
// seen more or less strongly at each frequency.
std::vector<std::string> Sheets() {
    static const std::vector<std::string> sheets = [] {
        const auto dir = std::filesystem::temp_directory_path() / "multimap-bench";
        std::filesystem::create_directories(dir);
        std::vector<std::string> names;
        for (int k = 1; k <= 14; ++k) {
            std::string text;
            int n = 0;
            for (int line = 0; line < 100; ++line)
                for (int station = 0; station < 100; ++station) {
                    const double x = station * 2.5, y = line * 2.5;
                    const double dyke = std::exp(-std::pow((x + y - 200) / 25, 2));
                    const double body =
                        std::exp(-(std::pow(x - 150, 2) + std::pow(y - 130, 2)) / (800 + 60 * k));
                    const double value = 120 - 80 * dyke * (15 - k) / 14 + 150 * body * k / 14;
                    text += FormatFixed(x, 20, 10) + FormatFixed(y, 20, 10) +
                            FormatFixed(value, 20, 10) + FormatInt(n++, 10) + "\r\n";
                }
            names.push_back(
                (dir / ("bench_RES_Mod_Surf_f" + FormatIntZeros(k, 2) + ".dat")).string());
            WriteWholeFile(names.back(), text);
        }
        return names;
    }();
    return sheets;
}

void FourteenMapPage(benchmark::State &state) {
    const bool threeD = state.range(0) != 0, reuse = state.range(1) != 0;
    SurferContext surfer;
    surfer.Application = std::make_shared<MapEngineSurfer>();
    ScriptedPrompts prompts;
    TKavMaps maps;
    CreateMapsControls controls;
    MultiMapOptionsControls multiMap;
    ChooseDataFiles(maps, controls, Sheets());
    multiMap.NumRow.Text = "5";
    multiMap.NumCol.Text = "3";
    multiMap.Apply.Checked = threeD;
    ProcessOptionsControls options;
    TPageArea page;
    page.ReuseFits = reuse;
    for (auto _ : state)
        ProcessCreateMaps(maps, page, controls, multiMap, options, '.', surfer, false, prompts);
    state.counters["FitMapLength calls"] = page.FitCalls;
    state.counters["measured"] = page.FitEvaluations;
}
BENCHMARK(FourteenMapPage)
    ->ArgNames({"3d", "reuse"})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
