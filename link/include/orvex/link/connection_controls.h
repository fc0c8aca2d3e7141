// The Communication window's controls as a plain record, and the rules its
// handlers apply to them: the chaotic-grid switch, the step fields, the
// clock text, the output file's extension and where the window and the Port
// Settings window stand. The window copies its controls into the record and
// back; orvex-download sets the same record through the same rules.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace orvex {

// An edit with its spin button and label, which are enabled together.
struct SpinEditState {
    std::string Text;
    bool Enabled = true;
};

struct ConnectionControls {
    // "Settings"
    SpinEditState MinRecord{"0"}, MaxRecord{"0"}; // 0..9999
    std::string OutputFile;                       // read-only, chosen with "..."
    // "Site Dimentions"
    bool ChaoticGrid = false;
    SpinEditState MinStation{"0"}, MaxStation{"0"}; // 0..9999
    SpinEditState MinProfile{"0"}, MaxProfile{"0"}; // lines, 0..9999
    SpinEditState XStep{"1"}, YStep{"1"};
    std::string MinStationLabel = "Min Station", MaxStationLabel = "Max Station";
    // "Site Description": for the operator's eyes only, never stored.
    std::string SiteName, SiteOperator; // at most 16 characters
    std::string SiteTimeData;           // the clock, at most 16 characters
    std::string SiteComment;            // at most 128 characters
    int32_t KavNum = 9;                 // 5..255
    // Download feedback.
    int Progress = 0;
    bool OkEnabled = true;
    std::string OkCaption = "Ok";
    std::string Status; // what the line is doing ("waiting for the instrument", ...)
};

constexpr int kRecordFieldMax = 9999;
constexpr int kGridFieldMax = 9999;
constexpr int32_t kKavNumMin = 5, kKavNumMax = 255, kKavNumInitial = 9;
constexpr int kSiteTextMax = 16, kSiteCommentMax = 128;
constexpr double kStepIncrement = 0.1, kStepMinimum = 0.1;
constexpr const char *kOutputFileFilter = "Kav Data Files (*.kav)|*.kav|All Files (*.*)|*.*";
constexpr const char *kOkCaption = "Ok", *kSaveCaption = "Save";

// "Chaotic Grid" checked: both line fields "0" and, with the steps, disabled;
// unchecked: all enabled again, keeping their values. The station labels are
// reset either way.
void SetChaoticGrid(ConnectionControls &controls, bool checked);

// The step field's text after the user leaves it: a text that is not a number
// (with the user's separator), or a number below 0.1, gives back `onEntry`.
std::string StepFieldOnExit(const std::string &text, const std::string &onEntry, char separator);
// The step field after a spin click: up adds 0.1; down subtracts 0.1 unless the
// value is 0.1 or less. Written back in the shortest general form; a text that
// is not a number stays as it is.
std::string StepFieldSpin(const std::string &text, bool up, char separator);

// The clock text: "hh:mm/dd.mm.yyyy" of the local time given.
std::string SiteClockText(const std::tm &local);
std::string SiteClockTextNow();

// The name the output file field takes from the save dialog: with the first
// file type chosen, the name with its extension changed to ".kav"; with "All
// Files" (or a cancelled dialog) nothing changes.
std::optional<std::string> OutputFileFromDialog(const std::optional<std::string> &chosen,
                                                int chosenFilterIndex);

// Top-left corner that centres a window of size (w, h) on a screen of size
// (screenW, screenH), each coordinate rounded to the nearest integer (halves to even).
struct WindowPoint {
    int X = 0, Y = 0;
    bool operator==(const WindowPoint &) const = default;
};
WindowPoint CentredOnScreen(int screenW, int screenH, int w, int h);
// Where the Port Settings window docks: at the Communication window's right edge.
inline WindowPoint DockedAtRightEdge(int left, int top, int width) {
    return {left + width, top};
}

} // namespace orvex
