/*
 * Wraps the processing engine, its window state and its environment for the GUI. Commands run
 * through RunCommand with the user prompts, and then every registered view repaints. Process
 * blocks re-entry with busy_ and installs a ProcessPendingMessages hook so a long single or batch
 * run can report progress, repaint and pump Qt events between steps. It removes the hook before
 * returning. Loading a survey stores the path in the common window state, reads the file, then
 * refills the windows from the engine.
 */
#include "orvex/app/processing_session.h"

#include "orvex/app/error_handler.h"
#include "orvex/processing/option_rules.h"
#include "orvex/processing/runs.h"
#include "orvex/processing/writers.h"
#include "orvex/prompts.h"
#include "orvex/survey/load.h"
#include "orvex/text.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>

namespace orvex {

namespace {

const char *const kSurveyFilter = "Kav Data files (*.kav)|*.kav";

// Only a single ASCII decimal point can be kept in the char the environment holds; any other point
// falls back to '.'.
char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

// The number field a batch steps and the last number it runs to.
std::pair<const EditState *, long long> BatchField(const ProcessWindows &w) {
    long long last = 0;
    // A visible map window wins and steps OrtNFreq when OrtGrid is set, else ChaNFreq, up to
    // kChannelCount. Otherwise the section window steps the line or station number up to MaxLine
    // or MaxStation. A hidden section window or an unparsable maximum yields no field.
    if (w.Map.Visible) return {w.Map.OrtGrid ? &w.Map.OrtNFreq : &w.Map.ChaNFreq, kChannelCount};
    if (!w.Section.Visible) return {nullptr, 0};
    const bool along = w.Section.AlongLine;
    if (!TryParseInteger((along ? w.Section.MaxLine : w.Section.MaxStation).Text, last))
        return {nullptr, 0};
    return {along ? &w.Section.LineNumber : &w.Section.StationNumber, last};
}

} // namespace

ProcessingSession::ProcessingSession(TKavRecords &engine, Prompts &prompts, SurferContext &surfer)
    : Engine(engine), Environment(prompts), prompts_(prompts), builder_(surfer) {
    Environment.DecimalSeparator = SystemDecimalSeparator();
    Environment.Maps = &builder_;
    // Runs after the environment's separator is set, so the windows get the same character.
    UseDecimalSeparator(Windows, Environment.DecimalSeparator);
}

void ProcessingSession::SetSurferAvailable(bool available) {
    Environment.SurferAvailable = available;
}

void ProcessingSession::AddView(std::function<void()> repaint) {
    views_.push_back(std::move(repaint));
}

void ProcessingSession::ClearViews() {
    views_.clear();
}

void ProcessingSession::RepaintAll() {
    for (const auto &repaint : views_)
        repaint();
}

void ProcessingSession::Act(const std::function<void()> &handler) {
    RunCommand(prompts_, handler);
    RepaintAll();
}

void ProcessingSession::LoadSurveyThroughDialog() {
    FileDialogRequest request;
    request.filter = kSurveyFilter;
    const std::vector<std::string> chosen = prompts_.OpenFiles(request);
    if (!chosen.empty()) LoadSurvey(chosen.front());
}

void ProcessingSession::LoadSurvey(const std::string &file) {
    Windows.Common.InputFile = file;
    LoadSurveyFile(Engine.Data, file);
    FillWindowsAfterLoad(Engine, Windows, Environment);
}

void ProcessingSession::BuildOutputName() {
    orvex::BuildOutputName(Engine, Windows, Environment);
}

bool ProcessingSession::Process(bool batch, const Progress &progress) {
    // A call made while a run is in progress returns false and does nothing; processEvents in the
    // hook below can dispatch such a call.
    if (busy_) return false;
    busy_ = true;
    const auto [field, last] = BatchField(Windows);
    long long first = 0;
    const bool counted = batch && field && TryParseInteger(field->Text, first) && first <= last;
    // The hook captures progress, first and counted by reference, and rereads the field text on
    // each call because the batch advances that field.
    Environment.ProcessPendingMessages = [&, field = field, last = last](ProcessWindows &) {
        long long current = 0;
        if (progress && counted && TryParseInteger(field->Text, current))
            progress(static_cast<int>(current - first + 1), static_cast<int>(last - first + 1));
        RepaintAll();
        QCoreApplication::processEvents();
    };
    bool done = false;
    // The windows stay usable; the cursor says that work is going on.
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    RunCommand(prompts_, [&] {
        done = batch ? RunBatch(Engine, Windows, Environment)
                     : RunProcessing(Engine, Windows, Environment);
    });
    QGuiApplication::restoreOverrideCursor();
    // Cleared before returning, since the hook refers to locals of this call.
    Environment.ProcessPendingMessages = nullptr;
    busy_ = false;
    if (progress) progress(0, 0);
    RepaintAll();
    // The map server window is raised only after a successful run that uses the map server and
    // created a map, and only when ShowMapServer is set.
    if (done && Engine.Options.UseSurfer && Engine.Options.CreateMap && ShowMapServer)
        ShowMapServer();
    return done;
}

} // namespace orvex
