// A batch of maps over all fourteen frequencies of a 100,000-record survey in
// apparent conductivity, run two ways: through the workbench's windows (the
// Map Process window's "Process" with "All Frequencies", which repaints the
// windows and lets pending events run between the runs) and as orvex-process
// runs it (the same records and rules, no windows). The windows' path should
// cost no more than the headless one.
#include "orvex/app/workbench.h"
#include "orvex/processing/option_rules.h"
#include "orvex/processing/runs.h"
#include "orvex/processing/writers.h"
#include "orvex/prompts.h"
#include "tiled_survey.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

using namespace orvex;

namespace {

constexpr int32_t kStations = 500, kLines = 200; // 100,000 records

const std::string kOutput =
    (std::filesystem::temp_directory_path() / "orvex_bench_process_windows").string();

QApplication &Application() {
    static int argc = 1;
    static char name[] = "process_windows_bench";
    static char *argv[] = {name, nullptr};
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static QApplication application(argc, argv);
    return application;
}

// The demo survey's records repeated over the larger grid, as if loaded.
void Tile(TKavSurveyData &data) {
    bench::TileDemoSurvey(data, kStations, kLines);
    data.Loaded = true;
}

void Configure(ProcessingEnvironment &environment) {
    std::filesystem::create_directories(kOutput);
    environment.CalibrationFolder = std::string(ORVEX_DATA_DIR) + "/demo/";
    environment.OutputFolder = kOutput;
}

void BM_MapBatchThroughTheWindows(benchmark::State &state) {
    Application();
    ScriptedPrompts prompts;
    TWorkbench workbench(prompts, BuiltToolWindows(), MapEngineFactory(true));
    workbench.CreateWindows();
    ProcessingSession &session = workbench.Processing();
    Configure(session.Environment);
    workbench.MainForm().show();
    workbench.MainForm().findChild<QAction *>("Action_MapProcess")->trigger();
    Tile(workbench.Engine().Data);
    session.Windows.Common.InputFile = "bench.kav";
    FillWindowsAfterLoad(workbench.Engine(), session.Windows, session.Environment);
    session.RepaintAll();
    QWidget *options = workbench.Window(ToolWindow::ProcessOptions);
    QWidget *map = workbench.Window(ToolWindow::MapProcess);
    // Apparent conductivity, all frequencies, as the user clicks them.
    for (auto *button : options->findChildren<QAbstractButton *>())
        if (button->text() == "App. Cond.") button->click();
    map->findChild<QCheckBox *>("CheckBox_AllFreq")->click();
    auto *process = map->findChild<QPushButton *>("Button_MapProcess");
    for (auto _ : state) {
        state.PauseTiming();
        session.Windows.Map.OrtNFreq.Text = "1";
        session.RepaintAll();
        state.ResumeTiming();
        process->click();
    }
    if (prompts.messages.back().text != kBatchCompleted) state.SkipWithError("the batch failed");
    workbench.Window(ToolWindow::CommonProcess)->close();
}
BENCHMARK(BM_MapBatchThroughTheWindows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_MapBatchAsOrvexProcessRunsIt(benchmark::State &state) {
    ScriptedPrompts prompts;
    ProcessingEnvironment environment(prompts);
    Configure(environment);
    auto records = std::make_unique<TKavRecords>();
    auto windows = std::make_unique<ProcessWindows>();
    ApplyRulesOnCreation(windows->Options);
    windows->Options.OutputUnits.ItemIndex = 1;
    OnOutputUnitsClick(windows->Options);
    windows->Map.Visible = true;
    Tile(records->Data);
    windows->Common.InputFile = "bench.kav";
    FillWindowsAfterLoad(*records, *windows, environment);
    windows->Map.AllFreq.Checked = true;
    for (auto _ : state) {
        state.PauseTiming();
        windows->Map.OrtNFreq.Text = "1";
        state.ResumeTiming();
        if (!RunBatch(*records, *windows, environment)) state.SkipWithError("the batch failed");
    }
}
BENCHMARK(BM_MapBatchAsOrvexProcessRunsIt)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
