// Relief sections: the relief of a 1,001-point profile at the 2,000 columns of
// a section grid (one fit of the whole profile per column), a whole relief
// section of such a grid through the program's own map server, and the
// preview of a 1,000-pixel View window (a fit per second pixel).
#include "orvex/files.h"
#include "orvex/relief/graph.h"
#include "orvex/relief/relief_section.h"
#include "orvex/surfer/mapengine_server.h"

#include "mapengine/grid.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <unistd.h>

using namespace orvex;

namespace {

constexpr int kColumns = 2000, kRows = 40, kPoints = 1001;
constexpr double kLength = 4000; // metres along the line

// A levelled profile: uneven spacing, a long hill, short undulations, roughness.
TopoProfile Profile() {
    TopoProfile p;
    uint32_t state = 12345;
    for (int i = 0; i < kPoints; ++i) {
        state = state * 1664525u + 1013904223u;
        const double rough = (state >> 8) / double(1 << 24) - 0.5;
        const double x = kLength * i / (kPoints - 1) + 0.3 * std::sin(1.3 * i) * kLength / kPoints;
        p.X.push_back(std::clamp(x, 0.0, kLength));
        p.Y.push_back(150 + 30 * std::exp(-std::pow((x - 2000) / 700, 2)) + 5 * std::sin(x / 97) +
                      0.3 * rough);
    }
    return p;
}

void ReliefAtColumns(benchmark::State &state) {
    const TopoProfile profile = Profile();
    const int method = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ReliefExtents box;
        benchmark::DoNotOptimize(InterpolateRelief(method, profile, 0, kLength, kColumns, box));
    }
}
BENCHMARK(ReliefAtColumns)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// Process on a 2,000 × 40 section grid (4,000 m by 20 m deep), the relief
// read before; `range(0)` columns and 200 rows of the shifted grid (the
// server's own 100 columns along 4,000 m would leave 40 m between rows, no row
// inside a 20 m section).
void WholeReliefSection(benchmark::State &state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("orvex_relief_bench_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string grid = (dir / "section.grd").string();
    map::GridGeometry g{kColumns, kRows, 0, kLength, -20, 0};
    map::Grid section(g);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            section.Set(c, r,
                        5 + 80 * std::exp(-std::pow((g.X(c) - 2100) / 300, 2) -
                                          std::pow((g.Y(r) + 9) / 4, 2)));
    map::WriteGridFile(section, grid, map::GridFormat::GoldenBinary7);
    const std::string topo = (dir / "topo.txt").string();
    const TopoProfile p = Profile();
    std::string text = std::to_string(kPoints) + "\n";
    for (int i = 0; i < kPoints; ++i)
        text += std::to_string(p.X[size_t(i)]) + " " + std::to_string(p.Y[size_t(i)]) + "\n";
    WriteWholeFile(topo, text);

    SurferContext context;
    context.Application = std::make_shared<MapEngineSurfer>();
    TRSection relief(context);
    relief.ReadSectionGrid(grid);
    relief.LoadRelief(topo, 0);
    TKavSurfOpt options;
    options.NumColumns = static_cast<int32_t>(state.range(0));
    options.NumRows = 200;
    const TRSection::RunRequest request{grid, topo, (dir / "section.srf").string()};
    for (auto _ : state) {
        relief.Process(request, [&] { return options; });
        context.Application->Documents()->CloseAll(2);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(WholeReliefSection)->Arg(500)->Arg(kColumns)->Unit(benchmark::kMillisecond);

// The preview's curve in a View window 1,004 pixels wide: 501 samples.
void Preview(benchmark::State &state) {
    TGraph graph;
    graph.Topo = Profile();
    graph.Method = static_cast<int>(state.range(0));
    ReliefExtents box;
    graph.Relief = InterpolateRelief(0, graph.Topo, 0, kLength, kColumns, box);
    const PreviewLayout layout = LayoutPreview(box, 1004, 1.0);
    graph.World = layout.World;
    graph.Plot = layout.Plot;
    graph.Canvas = layout.Canvas;
    for (auto _ : state)
        benchmark::DoNotOptimize(graph.Draw());
}
BENCHMARK(Preview)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
