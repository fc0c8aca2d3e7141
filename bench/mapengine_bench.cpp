// Gridding 10,000 scattered points to 100 × 100 and 100,000 to 500 × 500, and
// drawing an A4 single-map document to a 150 dpi PNG: a smooth field, and a busy
// one as surveys give it (100,000 stations over several bodies and the noise of
// the readings, 20 levels in rainbow colours, a line at every level).
//
// With ORVEX_BUSY_MAP_DIR set, the busy documents are also left there as
// busy_100x80.srf and busy_500x500.srf, so pictures drawn before and after a
// change can be compared.
#include "mapengine/gridding.h"
#include "mapengine/model.h"
#include "mapengine/render.h"

#include "orvex/files.h"
#include "orvex/format.h"

#include <QBuffer>
#include <QColor>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>

namespace {

using namespace orvex::map;

// A field with two anomalies over a 1000 × 600 m area, sampled at random.
double Field(double x, double y) {
    return 100 + 0.02 * x - 60 * std::exp(-(std::pow(x - 350, 2) + std::pow(y - 300, 2)) / 2e4) +
           80 * std::exp(-(std::pow(x - 750, 2) + std::pow(y - 420, 2)) / 8e3);
}

ScatteredData RandomPoints(int count) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> ux(0, 1000), uy(0, 600);
    ScatteredData data;
    for (int i = 0; i < count; ++i) {
        const double x = ux(random), y = uy(random);
        data.x.push_back(x);
        data.y.push_back(y);
        data.z.push_back(Field(x, y));
    }
    return data;
}

std::string Scratch(const std::string &name) {
    const auto dir = std::filesystem::temp_directory_path() / "mapengine-bench";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

void GridScattered(benchmark::State &state) {
    const ScatteredData data = RandomPoints(static_cast<int>(state.range(0)));
    const int nodes = static_cast<int>(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(GridScatteredData(data, {nodes, nodes, 0, 1000, 0, 600}));
}
BENCHMARK(GridScattered)->Args({10'000, 100})->Args({100'000, 500})->Unit(benchmark::kMillisecond);

// The whole gridding call: the data sheet read, gridded and the grid written.
void GridDataSheet(benchmark::State &state) {
    const ScatteredData data = RandomPoints(100'000);
    std::string sheet;
    for (size_t i = 0; i < data.x.size(); ++i)
        sheet += orvex::FormatFixed(data.x[i], 20, 10) + orvex::FormatFixed(data.y[i], 20, 10) +
                 orvex::FormatFixed(data.z[i], 20, 10) + orvex::FormatInt(i, 10) + "\r\n";
    orvex::WriteWholeFile(Scratch("sheet.dat"), sheet);
    GridDataRequest request;
    request.dataFile = Scratch("sheet.dat");
    request.columns = 500;
    request.rows = 500;
    for (auto _ : state)
        benchmark::DoNotOptimize(GridDataFile(request));
}
BENCHMARK(GridDataSheet)->Unit(benchmark::kMillisecond);

// Opening an A4 document with one filled, lined map with its colour scale and
// drawing it to a 150 dpi PNG (in memory), the contours computed afresh.
void RenderA4Png(benchmark::State &state) {
    WriteGridFile(GridScatteredData(RandomPoints(10'000), {100, 60, 0, 1000, 0, 600}),
                  Scratch("map.grd"), GridFormat::GoldenBinary7);
    Application server;
    {
        PlotDocument &document = server.Documents().Add(1);
        ContourLayer &layer =
            document.Shapes().AddContourMap(Scratch("map.grd")).Layers().ContourLayerAt(1);
        layer.SetFilled(true);
        layer.SetShowColourScale(true);
        document.Close(1, Scratch("map.srf"));
    }
    for (auto _ : state) {
        PlotDocument &document = server.Documents().Open(Scratch("map.srf"));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        RenderImage(document, 150).save(&png, "PNG");
        benchmark::DoNotOptimize(png.data().size());
        state.counters["png_kB"] = double(png.data().size()) / 1000;
        document.Close(2);
    }
}
BENCHMARK(RenderA4Png)->Unit(benchmark::kMillisecond);

// A survey of 500 stations every 5 m on 200 lines every 5 m: a resistive host with
// six conductive bodies of different sizes and strikes, a clay channel and eighty
// small lenses of clay and weathering, read with 3 % noise plus 1 mS/m, as the
// apparent conductivity (mS/m) of one frequency of a map run.
ScatteredData BusySurvey() {
    struct Body {
        double x, y, length, width, strike, excess;
    };
    std::vector<Body> bodies = {{400, 300, 140, 40, 35, 80},   {900, 650, 90, 30, -20, 55},
                                {1300, 250, 220, 25, 70, 40},  {1750, 700, 60, 50, 0, 95},
                                {2100, 350, 160, 35, -50, 65}, {2350, 800, 80, 20, 15, 30}};
    std::mt19937 random(23);
    std::uniform_real_distribution<double> u(0, 1);
    for (int k = 0; k < 80; ++k)
        bodies.push_back({2500 * u(random), 1000 * u(random), 15 + 45 * u(random),
                          10 + 25 * u(random), 180 * u(random), 3 + 15 * u(random)});
    std::normal_distribution<double> noise(0, 1);
    ScatteredData data;
    for (int line = 0; line < 200; ++line)
        for (int station = 0; station < 500; ++station) {
            const double x = station * 5.0, y = line * 5.0;
            double sigma = 4 + 0.002 * x;
            for (const Body &b : bodies) {
                const double a = b.strike * M_PI / 180, dx = x - b.x, dy = y - b.y;
                const double along = dx * std::cos(a) + dy * std::sin(a);
                const double across = -dx * std::sin(a) + dy * std::cos(a);
                const double r2 = std::pow(along / b.length, 2) + std::pow(across / b.width, 2);
                if (r2 < 30) sigma += b.excess * std::exp(-r2);
            }
            const double channel = (x - 0.6 * y - 600) / 25;
            sigma += 25 * std::exp(-channel * channel);
            data.x.push_back(x);
            data.y.push_back(y);
            data.z.push_back(sigma * (1 + 0.03 * noise(random)) + noise(random));
        }
    return data;
}

// The busy map as the grid and map builder makes it: the survey gridded to
// columns × rows, filled, 20 levels from the lowest to the highest value in
// rainbow colours, a line at every level, the colour scale, A4 landscape.
std::string BusyDocument(int columns, int rows) {
    const std::string dir = qEnvironmentVariableIsEmpty("ORVEX_BUSY_MAP_DIR")
                                ? Scratch("")
                                : qEnvironmentVariable("ORVEX_BUSY_MAP_DIR").toStdString() + "/";
    const std::string name = "busy_" + std::to_string(columns) + "x" + std::to_string(rows);
    const Grid grid = GridScatteredData(BusySurvey(), {columns, rows, 0, 2495, 0, 995});
    WriteGridFile(grid, dir + name + ".grd", GridFormat::GoldenBinary7);
    double zMin = HUGE_VAL, zMax = -HUGE_VAL;
    for (double z : grid.Values())
        if (!IsBlank(z)) zMin = std::min(zMin, z), zMax = std::max(zMax, z);
    Application server;
    PlotDocument &document = server.Documents().Add(1);
    document.PageSetup().SetOrientation(2);
    ContourLayer &layer =
        document.Shapes().AddContourMap(dir + name + ".grd").Layers().ContourLayerAt(1);
    layer.SetFilled(true);
    layer.SetShowColourScale(true);
    constexpr int kLevels = 20;
    layer.Levels().Regenerate(zMin, zMax, (zMax - zMin) / (kLevels - 1));
    for (int k = 1; k <= layer.Levels().Count(); ++k) {
        // Blue through cyan, green and yellow to red.
        const double h = 240.0 * (1 - double(k - 1) / (layer.Levels().Count() - 1));
        const QColor c = QColor::fromHsvF(h / 360, 1, 1);
        layer.Levels().Item(k).SetFillColour(c.red() + 256 * c.green() + 65536 * c.blue());
    }
    document.Close(1, dir + name + ".srf");
    return dir + name + ".srf";
}

// Opening the busy document and drawing it to a 150 dpi PNG (in memory); the
// drawing alone is reported as render_ms.
void RenderBusyPng(benchmark::State &state) {
    const std::string path = BusyDocument(int(state.range(0)), int(state.range(1)));
    Application server;
    double renderSeconds = 0;
    for (auto _ : state) {
        PlotDocument &document = server.Documents().Open(path);
        const auto start = std::chrono::steady_clock::now();
        const QImage image = RenderImage(document, 150);
        renderSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        WritePng(image, png);
        benchmark::DoNotOptimize(png.data().size());
        state.counters["png_kB"] = double(png.data().size()) / 1000;
        document.Close(2);
    }
    state.counters["render_ms"] = 1000 * renderSeconds / double(state.iterations());
}
BENCHMARK(RenderBusyPng)
    ->ArgNames({"columns", "rows"})
    ->Args({100, 80})
    ->Args({500, 500})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "mapengine-bench");
    return 0;
}
