// The Relief Section window's controls as a plain record, and what each of its
// events does to them and to the relief section object. The Qt window copies
// clicks into the record, calls these and repaints from it; orvex-relief sets
// the same record through the same functions without a display.
#pragma once

#include "orvex/processing/process_windows.h"
#include "orvex/prompts.h"
#include "orvex/relief/graph.h"
#include "orvex/relief/relief_section.h"

#include <functional>
#include <optional>
#include <string>

namespace orvex {

inline constexpr const char *kNoInputGridFile = "No Input Grid File Name is Specified!";
inline constexpr const char *kNoReliefFile = "No Relief File Name is Specified!";
inline constexpr const char *kNoOutSurferFile = "No Out Surfer File Name is Specified!";
inline constexpr const char *kReliefSizeDiffers =
    "The Horizontal Size of Relief Differs from Corresponding Size of Section";

inline constexpr const char *kGridFileFilter =
    "Surfer Grid Files (*.grd)|*.grd|Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
inline constexpr const char *kOutFileFilter = "Surfer Files (*.srf)|*.srf|All Files (*.*)|*.*";

struct ReliefFormControls {
    EditState GridFileName;           // read-only
    EditState XMin, XMax, YMin, YMax; // "Size Info", read-only
    EditState SCoef{"", false};       // with its spin button, disabled
    EditState RelFileName{"", false}; // with its button and label
    ChoiceState IntMeth{{kInterpMethodNames.begin(), kInterpMethodNames.end()}, 0};
    EditState XMinRel, XMaxRel, YMinRel, YMaxRel; // relief "Size Info", read-only
    EditState SCoefRel{"", false};
    EditState NumCol; // "Number of Breakpoints", read-only
    EditState OutFileName;
    CheckState ShowPreview; // "Preview Relief"
};

// The controls as the window is created: coefficients " 1.0" in the user's
// decimal separator, the topographic file controls disabled, method 0.
ReliefFormControls InitialReliefForm(char separator);

// A coefficient's spin button: 0.1 up or down, shown with width 4 and one decimal.
std::string SpinCoefficient(const std::string &text, bool up, char separator);

// The events, after their file dialogs. Each throws the error of a step that
// fails, leaving the controls and the relief section as they were.
// Grid chosen: reads its extents and columns, shows them, enables the
// topographic file controls.
void OpenSectionGrid(ReliefFormControls &controls, TRSection &section, const std::string &grid,
                     char separator);
// Topographic file chosen: reads and interpolates it with the method selected
// now, shows the relief's extents and names the output after the grid.
void OpenTopoFile(ReliefFormControls &controls, TRSection &section, const std::string &topo,
                  char separator);
// The method list changed: the preview follows, the relief does not.
void SelectMethod(ReliefFormControls &controls, TGraph &graph, int index);

// The warning of the first check that fails, in their order, or nothing.
std::optional<std::string> ReliefProcessCheck(const ReliefFormControls &controls, char separator);

// Process: the checks (a warning and nothing else when one fails), the map
// server's presence, then the run. True when the document was written.
bool RunReliefProcess(const ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                      const std::function<TKavSurfOpt()> &loadOptions, char separator,
                      bool keepFiles = false);

// The dialogs of the three file buttons; each returns whether a file was chosen.
bool ChooseSectionGrid(ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                       char separator);
bool ChooseTopoFile(ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                    char separator);
bool ChooseOutFile(ReliefFormControls &controls, Prompts &prompts);

// Preview on: lays the relief out for a View window of `clientWidth` and
// fills the graph; nothing when the relief is not ready.
std::optional<PreviewLayout> StartPreview(const ReliefFormControls &controls,
                                          const TRSection &section, TGraph &graph, int clientWidth,
                                          char separator);

} // namespace orvex
