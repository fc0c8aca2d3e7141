/*
 * The handlers ask the relief section object to do the work before they write any control text. A
 * throw from TRSection therefore leaves the record as it was. Each Choose function runs a dialog
 * through Prompts and passes the first file chosen to the matching Open handler. RunReliefProcess
 * checks the fields and then the map server, and only then builds a RunRequest from the texts.
 * StartPreview copies the section's profile, relief and layout into the TGraph that the View
 * window draws. Numbers are shown with the user's separator and parsed back with the same one.
 */
#include "orvex/relief/relief_form_state.h"

#include "orvex/errors.h"
#include "orvex/format.h"
#include "orvex/text.h"

namespace orvex {

namespace {

std::string Shown(double value, char separator) {
    return FormatGeneral(value, separator);
}

// The numbers two fields show are the same (the texts, when one is no number).
bool SameNumber(const std::string &a, const std::string &b, char separator) {
    // Compares as numbers when both texts parse, so "10,0" and "10" match with ',' as separator.
    // Two fields that fail to parse are compared as trimmed text, so two empty fields match.
    double x = 0, y = 0;
    if (TryParseReal(a, separator, x) && TryParseReal(b, separator, y)) return x == y;
    return Trim(a) == Trim(b);
}

} // namespace

ReliefFormControls InitialReliefForm(char separator) {
    ReliefFormControls controls;
    // Width 4 with one decimal gives " 1.0". Both coefficients start from that same text.
    controls.SCoef.Text = FormatFixed(1.0, 4, 1, separator);
    controls.SCoefRel.Text = controls.SCoef.Text;
    return controls;
}

std::string SpinCoefficient(const std::string &text, bool up, char separator) {
    // Example: " 1.0" up gives " 1.1". Down from " 0.0" gives "-0.1", which fills all four
    // characters.
    return FormatFixed(ParseReal(text, separator) + (up ? 0.1 : -0.1), 4, 1, separator);
}

void OpenSectionGrid(ReliefFormControls &controls, TRSection &section, const std::string &grid,
                     char separator) {
    // The grid is read before any control changes, so a grid the map server cannot read leaves the
    // previous grid's fields in place.
    const SectionGridInfo info = section.ReadSectionGrid(grid);
    controls.GridFileName.Text = grid;
    controls.XMin.Text = Shown(info.Extents.XMin, separator);
    controls.YMax.Text = Shown(info.Extents.YMax, separator);
    controls.XMax.Text = Shown(info.Extents.XMax, separator);
    controls.YMin.Text = Shown(info.Extents.YMin, separator);
    controls.NumCol.Text = std::to_string(info.Columns);
    // A topographic file can be chosen only after a grid, because LoadRelief needs the grid's
    // extents and columns.
    controls.RelFileName.Enabled = true;
}

void OpenTopoFile(ReliefFormControls &controls, TRSection &section, const std::string &topo,
                  char separator) {
    // The relief is interpolated with the method selected now. A later SelectMethod changes only
    // the preview, so a run keeps this method until the file is opened again.
    section.LoadRelief(topo, controls.IntMeth.ItemIndex);
    controls.RelFileName.Text = topo;
    const ReliefExtents &box = section.ReliefBox;
    controls.XMinRel.Text = Shown(box.XMin, separator);
    controls.YMaxRel.Text = Shown(box.YMax, separator);
    controls.XMaxRel.Text = Shown(box.XMax, separator);
    controls.YMinRel.Text = Shown(box.YMin, separator);
    // Replaces any output name chosen earlier with the grid's name ending in ".srf".
    controls.OutFileName.Text = ChangeExtension(controls.GridFileName.Text, ".srf");
}

void SelectMethod(ReliefFormControls &controls, TGraph &graph, int index) {
    controls.IntMeth.ItemIndex = index;
    graph.Method = index;
}

std::optional<std::string> ReliefProcessCheck(const ReliefFormControls &controls, char separator) {
    if (controls.GridFileName.Text.empty()) return kNoInputGridFile;
    if (controls.RelFileName.Text.empty()) return kNoReliefFile;
    if (controls.OutFileName.Text.empty()) return kNoOutSurferFile;
    // Only the x extents are compared. ReliefAbscissas makes the relief's first and last abscissas
    // exactly the grid's XMin and XMax, so a mismatch shows that another grid was opened after the
    // topographic file.
    if (!SameNumber(controls.XMin.Text, controls.XMinRel.Text, separator) ||
        !SameNumber(controls.XMax.Text, controls.XMaxRel.Text, separator))
        return kReliefSizeDiffers;
    return std::nullopt;
}

bool RunReliefProcess(const ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                      const std::function<TKavSurfOpt()> &loadOptions, char separator,
                      bool keepFiles) {
    // The field checks come before the map-server check, so a missing file name is reported even
    // without the server.
    if (const std::optional<std::string> warning = ReliefProcessCheck(controls, separator)) {
        prompts.Warn(*warning);
        return false;
    }
    if (!SurferAvailable(section.Surfer())) {
        prompts.Warn(kReliefNeedsMapServer);
        return false;
    }
    TRSection::RunRequest request;
    request.GridFile = controls.GridFileName.Text;
    request.TopoFile = controls.RelFileName.Text;
    request.OutFile = controls.OutFileName.Text;
    // Coefficients are parsed from the texts as shown, including any spin-button changes.
    request.SectionCoef = ParseReal(controls.SCoef.Text, separator);
    request.ReliefCoef = ParseReal(controls.SCoefRel.Text, separator);
    request.KeepFiles = keepFiles;
    // A failed step propagates as an exception, so true is returned only after the document is
    // written.
    section.Process(request, loadOptions);
    return true;
}

bool ChooseSectionGrid(ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                       char separator) {
    // The server is checked before the dialog because reading the grid needs it.
    if (!SurferAvailable(section.Surfer())) {
        prompts.Warn(kReliefNeedsMapServer);
        return false;
    }
    FileDialogRequest request;
    request.filter = kGridFileFilter;
    // Starts the dialog on the first filter pair, the grid files; ChooseTopoFile starts on the
    // second, the text files.
    request.filterIndex = 1;
    const std::vector<std::string> files = prompts.OpenFiles(request);
    if (files.empty()) return false;
    // Only the first of the chosen files is used.
    OpenSectionGrid(controls, section, files.front(), separator);
    return true;
}

bool ChooseTopoFile(ReliefFormControls &controls, TRSection &section, Prompts &prompts,
                    char separator) {
    FileDialogRequest request;
    request.filter = kGridFileFilter;
    request.filterIndex = 2;
    const std::vector<std::string> files = prompts.OpenFiles(request);
    if (files.empty()) return false;
    OpenTopoFile(controls, section, files.front(), separator);
    return true;
}

bool ChooseOutFile(ReliefFormControls &controls, Prompts &prompts) {
    FileDialogRequest request;
    request.filter = kOutFileFilter;
    request.filterIndex = 1;
    request.fileName = controls.OutFileName.Text;
    request.defaultExt = "srf";
    request.overwritePrompt = true;
    const std::optional<std::string> file = prompts.SaveFile(request);
    if (!file) return false;
    controls.OutFileName.Text = *file;
    return true;
}

std::optional<PreviewLayout> StartPreview(const ReliefFormControls &controls,
                                          const TRSection &section, TGraph &graph, int clientWidth,
                                          char separator) {
    // Before a topographic file has loaded, nothing is laid out and the graph is left untouched.
    if (!section.ReliefReady) return std::nullopt;
    graph.Reset();
    const PreviewLayout layout =
        LayoutPreview(section.ReliefBox, clientWidth, ParseReal(controls.SCoefRel.Text, separator));
    graph.World = layout.World;
    graph.Plot = layout.Plot;
    graph.Canvas = layout.Canvas;
    // The graph gets its own copies, so a later LoadRelief does not change a preview already
    // drawn.
    graph.Topo = section.Topo;
    graph.Relief = section.Relief;
    return layout;
}

} // namespace orvex
