// The processing windows' shared model: the control records of the Process
// Options, Common, Map and Section Process windows, the processing engine's
// survey object they load and process, and what a run needs of the program
// (prompts, map server, calibration folder, decimal separator). The windows are
// views over it: a user action goes through Act, which shows a failure in the
// error box and repaints every window from the records.
#pragma once

#include "orvex/processing/environment.h"
#include "orvex/processing/kav_records.h"
#include "orvex/processing/process_windows.h"
#include "orvex/surfer/builder.h"

#include <functional>
#include <string>
#include <vector>

namespace orvex {

class Prompts;

class ProcessingSession {
public:
    ProcessingSession(TKavRecords &engine, Prompts &prompts, SurferContext &surfer);
    ProcessingSession(const ProcessingSession &) = delete;
    ProcessingSession &operator=(const ProcessingSession &) = delete;

    TKavRecords &Engine;
    ProcessWindows Windows;
    ProcessingEnvironment Environment;

    char Separator() const { return Environment.DecimalSeparator; }
    bool SurveyLoaded() const { return Engine.Data.Loaded; }
    // Whether the map server was reached at start-up (set where it is connected).
    void SetSurferAvailable(bool available);

    // Each window adds its repaint; RepaintAll paints every window from the records.
    void AddView(std::function<void()> repaint);
    void RepaintAll();
    // Before the windows are destroyed.
    void ClearViews();
    // A user action: errors shown in the error box, then every window repainted.
    void Act(const std::function<void()> &handler);

    // "..." beside the data file: the open dialog, then the survey loaded into
    // the engine's survey object and the windows filled from it. Cancel changes nothing.
    void LoadSurveyThroughDialog();
    // Loads a survey as the dialog's choice would.
    void LoadSurvey(const std::string &file);
    // The output file name rebuilt from the records (once a survey is loaded).
    void BuildOutputName();

    // "Process" of the visible process window: a batch or a single run from the
    // records, as the command line runs them. During a batch `progress` is told
    // which run of how many is going, and the windows keep painting. After a run
    // that drew maps the map server's window is shown. Ignored while a run is
    // going (the windows stay usable during a batch). True when it got through.
    using Progress = std::function<void(int run, int count)>;
    bool Process(bool batch, const Progress &progress = {});
    bool Busy() const { return busy_; }

    // Shows the map server's window with the documents just drawn.
    std::function<void()> ShowMapServer;

private:
    Prompts &prompts_;
    SurferMapBuilder builder_;
    std::vector<std::function<void()>> views_;
    bool busy_ = false;
};

} // namespace orvex
