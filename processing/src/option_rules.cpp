/*
 * Keeps the processing option controls consistent with each other: which boxes are enabled or
 * forced, which items each choice lists, and which limits a typed or spun number may take. Most
 * click handlers call UpdateLimitControls and then UpdateOptionRules, and each pass rewrites
 * Enabled, Checked and Items from the current selections, so the passes can run again at any time.
 * All state lives in the control structs passed in. A snapshot copies the options out and back,
 * and after a restore the same rule passes run again so the restored values obey the rules.
 */
#include "orvex/processing/option_rules.h"

#include "orvex/format.h"
#include "orvex/text.h"

namespace orvex {

namespace {

// Item positions within OutputUnits, compared with its ItemIndex through Selected.
constexpr int kSignal = 0, kPpm = 3;
// Item positions within SignalType.
constexpr int kAdcStandard = 0, kAdcCustom = 1;
// Item positions within FieldComponent and OutputFormat; the same value serves both lists.
constexpr int kPhase = 3, kInversion = 3;

// Forces a box to a value and disables it, so the user cannot change what the rules fix.
void Lock(CheckState &box, bool checked) {
    box.Checked = checked;
    box.Enabled = false;
}

// Replaces the items of a choice; a selection past the new end moves to the last item.
void SetItems(ChoiceState &choice, std::vector<std::string> items) {
    choice.Items = std::move(items);
    // On an empty list last is -1, so any selection above -1 becomes -1.
    const int last = static_cast<int>(choice.Items.size()) - 1;
    if (choice.ItemIndex > last) choice.ItemIndex = last;
}

bool Selected(const ChoiceState &choice, int index) {
    // The size check keeps a stale ItemIndex from matching: index 3 of a three-item list is never
    // selected, even when ItemIndex is 3.
    return choice.ItemIndex == index && index < static_cast<int>(choice.Items.size());
}

} // namespace

// Voltage limits depend only on their own box. Apparent limits and the S filter apply only when
// the output units are not the first item, and their value fields open only when their box is also
// checked. For example, with units at item 0, AppLimits, AppMin, AppMax, SFilter and its two
// fields are all disabled.
void UpdateLimitControls(ProcessOptionsControls &c) {
    c.VoltMin.Enabled = c.VoltMax.Enabled = c.VoltLimits.Checked;
    const bool apparent = !Selected(c.OutputUnits, kSignal);
    c.AppLimits.Enabled = apparent;
    c.AppMin.Enabled = c.AppMax.Enabled = apparent && c.AppLimits.Checked;
    c.SFilter.Enabled = apparent;
    c.SFilterNPoints.Enabled = c.SFilterDegree.Enabled = apparent && c.SFilter.Checked;
}

// FieldComponent's list is replaced before its selection is read, so a selection of the fourth
// item, which the shorter list drops, has already moved to the third item when phase is tested.
void UpdateOptionRules(ProcessOptionsControls &c) {
    const bool signal = Selected(c.OutputUnits, kSignal);
    // Custom counts only with signal units, so a left-over custom SignalType under other units
    // still locks the boxes below.
    const bool custom = signal && Selected(c.SignalType, kAdcCustom);
    if (custom) {
        c.PhaseCorrection.Enabled = c.CurrentNorm.Enabled = true;
        c.MinusAir.Enabled = c.Freq2Norm.Enabled = true;
    } else {
        // Outside the custom case, the three corrections are forced on and Freq2Norm is forced
        // off, and all four are disabled.
        Lock(c.PhaseCorrection, true);
        Lock(c.CurrentNorm, true);
        Lock(c.MinusAir, true);
        Lock(c.Freq2Norm, false);
    }

    // Only signal units offer the fourth format. Leaving them drops it, and a selection of it
    // moves to the third item.
    if (signal)
        SetItems(c.OutputFormat,
                 {"&Surfer D.Sheet", "S&ound. Curves", "&Prof. Curves", "1D &Inversion"});
    else
        SetItems(c.OutputFormat, {"&Surfer D.Sheet", "S&ound. Curves", "&Prof. Curves"});
    // With OutputUnits at kPpm the fourth component is not offered.
    if (Selected(c.OutputUnits, kPpm))
        SetItems(c.FieldComponent, {"&Mod", "&Quad", "&Inph"});
    else
        SetItems(c.FieldComponent, {"&Mod", "&Quad", "&Inph", "&Phs"});

    const bool phase = Selected(c.FieldComponent, kPhase);
    // Choosing the fourth component resets SignalType to standard and disables Freq2Norm. Only
    // without it does the custom case re-enable Freq2Norm.
    if (phase) {
        c.SignalType.ItemIndex = kAdcStandard;
        c.Freq2Norm.Enabled = false;
    } else if (custom) {
        c.Freq2Norm.Enabled = true;
    }
    // "Signal Type" steers only signals of a layout other than the inversion file.
    c.SignalType.Enabled = signal && !phase && !Selected(c.OutputFormat, kInversion);
}

// Runs both rule passes so that a freshly created set of controls starts consistent.
void ApplyRulesOnCreation(ProcessOptionsControls &controls) {
    UpdateLimitControls(controls);
    UpdateOptionRules(controls);
}

void OnOutputUnitsClick(ProcessOptionsControls &controls) {
    UpdateLimitControls(controls);
    UpdateOptionRules(controls);
}

// Only a loaded survey changes the Surfer box. Any format but the first disables and clears it.
// The first format re-enables and checks it only when Surfer is available; otherwise the box keeps
// its state. OnUseSurferClick then carries the change to CreateGrid and CreateMap.
void OnOutputFormatClick(ProcessOptionsControls &controls, CommonProcessFields &common,
                         bool surveyLoaded, bool surferAvailable) {
    UpdateOptionRules(controls);
    if (!surveyLoaded) return;
    if (controls.OutputFormat.ItemIndex != 0) {
        common.UseSurfer.Enabled = false;
        common.UseSurfer.Checked = false;
        OnUseSurferClick(common);
    } else if (surferAvailable) {
        common.UseSurfer.Enabled = true;
        common.UseSurfer.Checked = true;
        OnUseSurferClick(common);
    }
}

// Acts only with signal units. Checking phase correction forces current normalization and
// minus-air on and disables them; unchecking enables them again without changing their values.
void OnPhaseCorrectionClick(ProcessOptionsControls &c) {
    if (!Selected(c.OutputUnits, kSignal)) return;
    if (c.PhaseCorrection.Checked) c.CurrentNorm.Checked = c.MinusAir.Checked = true;
    c.CurrentNorm.Enabled = c.MinusAir.Enabled = !c.PhaseCorrection.Checked;
}

// Freq2Norm can be on only while CurrentNorm is. Unchecking CurrentNorm disables and clears it,
// and checking CurrentNorm re-enables it but leaves it unchecked.
void OnCurrentNormClick(ProcessOptionsControls &c) {
    c.Freq2Norm.Enabled = c.CurrentNorm.Checked;
    if (!c.CurrentNorm.Checked) c.Freq2Norm.Checked = false;
}

// Each default box disables the value fields it stands for; one box covers both rows and columns.
void UpdateDefaultBoxes(ProcessOptionsControls &c) {
    c.NumLevels.Enabled = !c.NumLevelsDefault.Checked;
    c.NumRows.Enabled = c.NumColumns.Enabled = !c.NumBreaksDefault.Checked;
    c.RSquared.Enabled = !c.RSquaredDefault.Checked;
    c.MajorInterval.Enabled = !c.MajorIntervalDefault.Checked;
}

// Grid and map creation follow the Surfer box in both directions, and the map box is enabled only
// while Surfer is checked.
void OnUseSurferClick(CommonProcessFields &common) {
    common.CreateGrid.Checked = common.CreateMap.Checked = common.UseSurfer.Checked;
    common.CreateMap.Enabled = common.UseSurfer.Checked;
}

// Steps by 0.1 in either direction with no bound; for example, 1.5 stepped up becomes
// FormatGeneral(1.6). The separator is used both to read and to write the text.
void StepMargin(EditState &margin, bool up, char separator) {
    const double value = ParseReal(margin.Text, separator);
    margin.Text = FormatGeneral(up ? value + 0.1 : value - 0.1, separator);
}

// A value of 0.1 or less does not step down, so a step that starts above 0.1 stays positive.
void StepProcessingStep(EditState &step, bool up, char separator) {
    const double value = ParseReal(step.Text, separator);
    if (up)
        step.Text = FormatGeneral(value + 0.1, separator);
    else if (value > 0.1)
        step.Text = FormatGeneral(value - 0.1, separator);
}

// The coordinate file is needed only when positions do not come from GPS.
void OnGPSCoordClick(MapProcessFields &map) {
    map.CoordFile.Enabled = !map.GPSCoord.Checked;
}

// Along a line, the line number and the station range are editable; across lines, the station
// number and the line range are.
void OnSectionDirectionClick(SectionProcessFields &s, bool alongLine) {
    s.AlongLine = alongLine;
    s.LineNumber.Enabled = s.MinStation.Enabled = s.MaxStation.Enabled = alongLine;
    s.StationNumber.Enabled = s.MinLine.Enabled = s.MaxLine.Enabled = !alongLine;
}

// YMirror stays disabled while the section window is shown. Closing the window re-enables it only
// when a survey is loaded.
void OnSectionWindowShown(ProcessWindows &windows) {
    windows.Section.Visible = true;
    windows.Common.YMirror.Enabled = false;
}

void OnSectionWindowClosed(ProcessWindows &windows, bool surveyLoaded) {
    windows.Section.Visible = false;
    if (surveyLoaded) windows.Common.YMirror.Enabled = true;
}

void StepSpinField(EditState &field, SpinLimits limits, bool up) {
    // The spin button's position never leaves its limits, whatever was typed.
    const auto clamp = [limits](long long value) {
        return value > limits.Max ? limits.Max : value < limits.Min ? limits.Min : value;
    };
    // The typed value is clamped both before and after stepping. With limits 1..10, a typed 50
    // stepped up gives 10 rather than 51, and stepped down gives 9.
    field.Text = std::to_string(clamp(clamp(ParseInteger(field.Text)) + (up ? 1 : -1)));
}

// Moves an out-of-range value to the nearest limit and leaves text within range untouched; for
// example, -5 with limits 0..20 becomes 0.
void ClampField(EditState &field, SpinLimits limits) {
    const long long value = ParseInteger(field.Text);
    if (value > limits.Max)
        field.Text = std::to_string(limits.Max);
    else if (value < limits.Min)
        field.Text = std::to_string(limits.Min);
}

// Returns false and leaves the text alone when it is not a whole number; otherwise clamps it to
// the line limits.
bool ClampLineNumberOnEnter(SectionProcessFields &section) {
    long long value = 0;
    if (!TryParseInteger(section.LineNumber.Text, value)) return false;
    ClampField(section.LineNumber, section.LineLimits);
    return true;
}

// Stores the selections and the numeric fields as numbers, parsing RSquared with the given
// separator.
void SaveOptionSnapshot(const ProcessOptionsControls &c, OptionSnapshot &s, char separator) {
    s.OutputUnits = c.OutputUnits.ItemIndex;
    s.FieldComponent = c.FieldComponent.ItemIndex;
    s.CurrentNorm = c.CurrentNorm.Checked;
    s.Freq2Norm = c.Freq2Norm.Checked;
    s.MinusAir = c.MinusAir.Checked;
    s.CreateCurrentFile = c.CreateCurrentFile.Checked;
    s.CreateLogFile = c.CreateLogFile.Checked;
    s.ShowScale = c.ShowScale.Checked;
    s.NumBreaksDefault = c.NumBreaksDefault.Checked;
    s.RSquaredDefault = c.RSquaredDefault.Checked;
    s.MajorIntervalDefault = c.MajorIntervalDefault.Checked;
    s.ColorMap = c.ColorMap.ItemIndex;
    s.NumRows = ParseInteger(c.NumRows.Text);
    s.NumColumns = ParseInteger(c.NumColumns.Text);
    s.MajorInterval = ParseInteger(c.MajorInterval.Text);
    s.RSquared = ParseReal(c.RSquared.Text, separator);
}

// After restoring, the three rule passes run again so that enabled states and lists match the
// restored selections. A restored FieldComponent index past its list's end is pulled back by
// SetItems during UpdateOptionRules.
void RestoreOptionSnapshot(ProcessOptionsControls &c, const OptionSnapshot &s, char separator) {
    c.OutputUnits.ItemIndex = s.OutputUnits;
    c.FieldComponent.ItemIndex = s.FieldComponent;
    c.CurrentNorm.Checked = s.CurrentNorm;
    c.Freq2Norm.Checked = s.Freq2Norm;
    c.MinusAir.Checked = s.MinusAir;
    c.CreateCurrentFile.Checked = s.CreateCurrentFile;
    c.CreateLogFile.Checked = s.CreateLogFile;
    c.ShowScale.Checked = s.ShowScale;
    c.NumBreaksDefault.Checked = s.NumBreaksDefault;
    c.RSquaredDefault.Checked = s.RSquaredDefault;
    c.MajorIntervalDefault.Checked = s.MajorIntervalDefault;
    c.ColorMap.ItemIndex = s.ColorMap;
    c.NumRows.Text = std::to_string(s.NumRows);
    c.NumColumns.Text = std::to_string(s.NumColumns);
    c.MajorInterval.Text = std::to_string(s.MajorInterval);
    c.RSquared.Text = FormatGeneral(s.RSquared, separator);
    UpdateLimitControls(c);
    UpdateOptionRules(c);
    UpdateDefaultBoxes(c);
}

} // namespace orvex
