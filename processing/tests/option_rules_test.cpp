/*
 * Checks the processing options window. Handlers such as OnOutputUnitsClick and UpdateOptionRules
 * change the enabled and checked state and the item lists of plain control structs according to
 * the chosen units, component, signal type and layout. CollectOptions later reads those controls
 * into the records' options. The Collection fixture writes a calibration file for device 9 into a
 * scratch folder, because collecting also loads that device's calibration and frequency captions.
 * Collected boxes count only while enabled, limits and values only while switched on, and the
 * first field that is not a number stops the collection with ConversionError.
 */
#include "orvex/errors.h"
#include "orvex/processing/collect_options.h"
#include "orvex/processing/option_rules.h"
#include "orvex/prompts.h"
#include "orvex/testing/scratch_dir.h"
#include "test_survey.h"

#include <gtest/gtest.h>

using namespace orvex;

namespace {

using Items = std::vector<std::string>;

TEST(OptionRules, UnitsLockTheCorrectionsAndShortenTheLists) {
    ProcessOptionsControls c;
    // "App. Cond." locks the corrections and opens the apparent limits and the filter.
    c.OutputUnits.ItemIndex = 1;
    c.Freq2Norm.Checked = true;
    // Freq2Norm is ticked first to show that the click clears it.
    OnOutputUnitsClick(c);
    for (const CheckState *box : {&c.PhaseCorrection, &c.CurrentNorm, &c.MinusAir}) {
        EXPECT_TRUE(box->Checked);
        EXPECT_FALSE(box->Enabled);
    }
    EXPECT_FALSE(c.Freq2Norm.Checked);
    EXPECT_FALSE(c.Freq2Norm.Enabled);
    EXPECT_TRUE(c.AppLimits.Enabled);
    EXPECT_TRUE(c.SFilter.Enabled);
    EXPECT_FALSE(c.SignalType.Enabled);
    // The inversion layout is dropped for apparent units, leaving three layouts.
    EXPECT_EQ(c.OutputFormat.Items.size(), 3u);

    // "PPM" while "&Phs" is chosen: three items, the selection on "&Inph".
    c.FieldComponent.ItemIndex = 3;
    c.OutputUnits.ItemIndex = 3;
    OnOutputUnitsClick(c);
    // PPM has no phase, so the selected phase moves to the last item left.
    EXPECT_EQ(c.FieldComponent.Items, (Items{"&Mod", "&Quad", "&Inph"}));
    EXPECT_EQ(c.FieldComponent.ItemIndex, 2);

    // "Signal" with "ADC Custom" unlocks the four boxes without changing them.
    c.OutputUnits.ItemIndex = 0;
    c.SignalType.ItemIndex = 1;
    c.AppLimits.Checked = true;
    OnOutputUnitsClick(c);
    for (const CheckState *box : {&c.PhaseCorrection, &c.CurrentNorm, &c.MinusAir, &c.Freq2Norm})
        EXPECT_TRUE(box->Enabled);
    EXPECT_TRUE(c.PhaseCorrection.Checked);
    EXPECT_FALSE(c.Freq2Norm.Checked);
    EXPECT_FALSE(c.AppLimits.Enabled) << "no apparent limits for signals";
    EXPECT_FALSE(c.AppMin.Enabled);
    EXPECT_TRUE(c.SignalType.Enabled);
    EXPECT_EQ(c.OutputFormat.Items.back(), "1D &Inversion");
    EXPECT_EQ(c.FieldComponent.Items.size(), 4u);

    // "ADC Standart" keeps them locked; the inversion layout locks the signal type.
    c.SignalType.ItemIndex = 0;
    // Layout index 3 is the inversion layout, which exists only under Signal.
    c.OutputFormat.ItemIndex = 3;
    UpdateOptionRules(c);
    EXPECT_FALSE(c.CurrentNorm.Enabled);
    EXPECT_FALSE(c.SignalType.Enabled);

    // The phase sets "ADC Standart" and locks "By Freq.".
    c.OutputFormat.ItemIndex = 0;
    c.SignalType.ItemIndex = 1;
    c.FieldComponent.ItemIndex = 3;
    UpdateOptionRules(c);
    EXPECT_EQ(c.SignalType.ItemIndex, 0);
    EXPECT_FALSE(c.Freq2Norm.Enabled);
    EXPECT_FALSE(c.SignalType.Enabled);

    // Leaving "Signal" with the inversion layout chosen moves it to the last layout left.
    c.FieldComponent.ItemIndex = 0;
    c.OutputFormat.ItemIndex = 3;
    c.OutputUnits.ItemIndex = 2;
    OnOutputUnitsClick(c);
    // Index 2 is App. Res., which offers three layouts, so layout 3 moves to 2.
    EXPECT_EQ(c.OutputFormat.ItemIndex, 2);
}

TEST(OptionRules, NumberFieldsClampAndStepWithinTheirLimits) {
    struct Case {
        const char *text;
        const char *clamped;   // left with this text; nullptr: no integer
        const char *up, *down; // after one step of the spin button
    };
    // Within limits 1 and 120, a step first clamps the typed value and then moves one unit without
    // leaving the limits. So "-3" stepped up gives 2, and "5000" stepped up stays 120.
    const SpinLimits limits{1, 120};
    for (const Case &c : std::vector<Case>{{"5000", "120", "120", "119"},
                                           {"-3", "1", "2", "1"},
                                           {"60", "60", "61", "59"},
                                           {"120", "120", "120", "119"},
                                           {"x", nullptr, nullptr, nullptr}}) {
        SCOPED_TRACE(c.text);
        EditState field{c.text}, up{c.text}, down{c.text};
        if (!c.clamped) {
            // A text that is not an integer throws and leaves the field as typed.
            EXPECT_THROW(ClampField(field, limits), ConversionError);
            EXPECT_THROW(StepSpinField(up, limits, true), ConversionError);
            EXPECT_EQ(field.Text, c.text) << "the text stays as typed";
            continue;
        }
        ClampField(field, limits);
        StepSpinField(up, limits, true);
        StepSpinField(down, limits, false);
        EXPECT_EQ(field.Text, c.clamped);
        EXPECT_EQ(up.Text, c.up);
        EXPECT_EQ(down.Text, c.down);
    }

    // Enter in "Line Number": clamped, or refused without touching the text.
    SectionProcessFields section;
    section.LineLimits = {0, 24};
    section.LineNumber.Text = "77";
    // The Enter handler returns false for a bad text instead of throwing.
    EXPECT_TRUE(ClampLineNumberOnEnter(section));
    EXPECT_EQ(section.LineNumber.Text, "24");
    section.LineNumber.Text = "twelve";
    EXPECT_FALSE(ClampLineNumberOnEnter(section));
    EXPECT_EQ(section.LineNumber.Text, "twelve");
}

TEST(OptionRules, CheckBoxHandlers) {
    ProcessOptionsControls c;
    c.OutputUnits.ItemIndex = 0;
    c.SignalType.ItemIndex = 1;
    c.PhaseCorrection.Checked = false;
    c.CurrentNorm.Checked = false;
    OnOutputUnitsClick(c);
    // With CurrentNorm unticked, By Freq. is disabled.
    OnCurrentNormClick(c);
    EXPECT_FALSE(c.Freq2Norm.Enabled);

    c.PhaseCorrection.Checked = true;
    // Ticking the phase correction ticks and locks CurrentNorm and MinusAir, while unticking only
    // unlocks them.
    OnPhaseCorrectionClick(c);
    EXPECT_TRUE(c.CurrentNorm.Checked && c.MinusAir.Checked);
    EXPECT_FALSE(c.CurrentNorm.Enabled || c.MinusAir.Enabled);
    c.PhaseCorrection.Checked = false;
    OnPhaseCorrectionClick(c);
    EXPECT_TRUE(c.CurrentNorm.Enabled && c.MinusAir.Enabled);
    EXPECT_TRUE(c.CurrentNorm.Checked) << "clearing leaves the boxes ticked";

    c.NumBreaksDefault.Checked = false;
    // Clearing the breaks default opens the row and column fields but not NumLevels, which has its
    // own default box.
    UpdateDefaultBoxes(c);
    EXPECT_TRUE(c.NumRows.Enabled && c.NumColumns.Enabled);
    EXPECT_FALSE(c.NumLevels.Enabled);

    EditState margin{"1"};
    // Both steps move by 0.1, but the processing step refuses to go below 0.05: 0.15 goes down to
    // 0.05 and no further, and 0,1 cannot step down at all.
    StepMargin(margin, true, '.');
    EXPECT_EQ(margin.Text, "1.1");
    EditState step{"0.15"};
    StepProcessingStep(step, false, '.');
    EXPECT_EQ(step.Text, "0.05");
    StepProcessingStep(step, false, '.');
    EXPECT_EQ(step.Text, "0.05");
    step.Text = "0,1";
    // With a comma separator, the text is read and written with commas.
    StepProcessingStep(step, false, ',');
    EXPECT_EQ(step.Text, "0,1");
    StepProcessingStep(step, true, ',');
    EXPECT_EQ(step.Text, "0,2");
}

TEST(OptionRules, CancelRestoresTheSnapshotsItemsOnly) {
    ProcessOptionsControls c;
    OptionSnapshot snapshot;
    // Snapshot of the controls as constructed: colour map 3, units 2, rows 100.
    SaveOptionSnapshot(c, snapshot, '.');
    c.ColorMap.ItemIndex = 0;
    c.PageSize.ItemIndex = 2;
    c.OutputUnits.ItemIndex = 0;
    c.LogValues.Checked = true;
    c.NumBreaksDefault.Checked = false;
    c.NumRows.Text = "40";
    // The click applies the Signal rules, so restoring must undo them as well.
    OnOutputUnitsClick(c);
    RestoreOptionSnapshot(c, snapshot, '.');
    EXPECT_EQ(c.ColorMap.ItemIndex, 3);
    // PageSize and LogValues are not in the snapshot and keep their new values.
    EXPECT_EQ(c.PageSize.ItemIndex, 2);
    EXPECT_EQ(c.OutputUnits.ItemIndex, 2);
    EXPECT_TRUE(c.LogValues.Checked);
    EXPECT_EQ(c.NumRows.Text, "100");
    EXPECT_FALSE(c.NumRows.Enabled);
    EXPECT_FALSE(c.SignalType.Enabled) << "the rules follow the restored units";

    c.MajorInterval.Text = "2.5";
    c.ShowScale.Checked = true;
    // 2.5 is refused for MajorInterval, so the save stops part-way, after ShowScale has already
    // been taken.
    EXPECT_THROW(SaveOptionSnapshot(c, snapshot, '.'), ConversionError);
    EXPECT_TRUE(snapshot.ShowScale) << "taken before the bad value";
    EXPECT_EQ(snapshot.MajorInterval, 1) << "the snapshot stops at it";
}

TEST(OptionRules, OutputFormatSteersUseSurferOnceASurveyIsLoaded) {
    ProcessOptionsControls c;
    CommonProcessFields common;
    c.OutputFormat.ItemIndex = 1;
    // The third argument says whether a survey is loaded and the fourth whether the map server is
    // available; without a survey, Use Surfer is cleared.
    OnOutputFormatClick(c, common, false, true);
    EXPECT_FALSE(common.UseSurfer.Checked);
    common.UseSurfer = {true, true};
    // Ticking Use Surfer ticks and enables Create Map and ticks Create Grid.
    OnUseSurferClick(common);
    EXPECT_TRUE(common.CreateMap.Checked && common.CreateMap.Enabled && common.CreateGrid.Checked);
    // Layout 1 with a survey loaded clears and disables both Use Surfer and Create Map.
    OnOutputFormatClick(c, common, true, true);
    EXPECT_FALSE(common.UseSurfer.Checked || common.UseSurfer.Enabled);
    EXPECT_FALSE(common.CreateMap.Checked || common.CreateMap.Enabled);
    c.OutputFormat.ItemIndex = 0;
    OnOutputFormatClick(c, common, true, false);
    EXPECT_FALSE(common.UseSurfer.Checked) << "no map server, no Use Surfer";
    OnOutputFormatClick(c, common, true, true);
    // Layout 0 with both flags set ticks Use Surfer and Create Map again.
    EXPECT_TRUE(common.UseSurfer.Checked && common.CreateMap.Checked);
}

class Collection : public ::testing::Test {
protected:
    void SetUp() override {
        // The calibration sets frequency 2.5, which the collection turns into captions.
        orvex::testing::WriteCalibrationFile(dir / CalibrationFileName(9), {{"Frequencies", 2.5}});
        records.Data.DeviceNumber = 9;
        environment.CalibrationFolder = dir.path().string() + "/";
    }
    void Collect() { CollectOptions(records, windows, environment); }
    orvex::testing::ScratchDir dir;
    ScriptedPrompts prompts;
    // prompts is declared before environment, which is built from it, so it already exists when
    // environment is constructed.
    ProcessingEnvironment environment{prompts};
    TKavRecords records;
    ProcessWindows windows;
};

TEST_F(Collection, InitialControlsGiveTheDefaultOptions) {
    Collect();
    const TKavOptions defaults;
    const TKavOptions &o = records.Options;
    // Collecting from untouched controls gives AppResistivity and the option defaults.
    EXPECT_EQ(o.OutputUnits, Units::AppResistivity);
    EXPECT_EQ(o.PhaseCorrection, defaults.PhaseCorrection);
    EXPECT_EQ(o.CurrentNorm, defaults.CurrentNorm);
    EXPECT_EQ(o.MinusAir, defaults.MinusAir);
    EXPECT_EQ(o.SurfOpt, TKavSurfOpt{});
    EXPECT_EQ(o.SFilterNPoints, 5);
    EXPECT_DOUBLE_EQ(o.DepthScale, 1.0);
    EXPECT_EQ(o.ScaleCoef, defaults.ScaleCoef);
    EXPECT_DOUBLE_EQ(o.ScaleCoef[1], 0.2);
    EXPECT_DOUBLE_EQ(o.ScaleCoef[14], 0.5);
    // Captions count from 0 and frequencies from 1, so caption 13 belongs to Frequencies[14].
    EXPECT_EQ(windows.Section.FreqCaptions[13], "2.5") << "captions from the calibration";
    EXPECT_DOUBLE_EQ(o.Calibration[9].Frequencies[14], 2.5);
}

// The window as created obeys the rules before the first click: the apparent
// units it starts on convert with the phase correction, as every later run with
// the same visible choices does.
TEST_F(Collection, RulesHoldFromCreationSoTheFirstRunMatchesLaterOnes) {
    // The rules applied at creation match those that a click on the shown units applies.
    ApplyRulesOnCreation(windows.Options);
    const ProcessOptionsControls &c = windows.Options;
    for (const CheckState *box : {&c.PhaseCorrection, &c.CurrentNorm, &c.MinusAir})
        EXPECT_EQ(*box, (CheckState{true, false}));
    EXPECT_EQ(c.Freq2Norm, (CheckState{false, false}));
    EXPECT_TRUE(c.AppLimits.Enabled);
    EXPECT_FALSE(c.AppMin.Enabled);
    EXPECT_FALSE(c.SignalType.Enabled);
    Collect();
    const TKavOptions first = records.Options;
    EXPECT_TRUE(first.PhaseCorrection);

    // A click on the units already shown changes nothing a run reads.
    windows.Options.OutputUnits.ItemIndex = 2;
    OnOutputUnitsClick(windows.Options);
    Collect();
    EXPECT_EQ(records.Options.PhaseCorrection, first.PhaseCorrection);
    EXPECT_EQ(records.Options.CurrentNorm, first.CurrentNorm);
    EXPECT_EQ(records.Options.MinusAir, first.MinusAir);
    EXPECT_EQ(records.Options.Freq2Norm, first.Freq2Norm);
}

TEST_F(Collection, BoxesCountOnlyWhileEnabledAndValuesOnlyWhileSwitchedOn) {
    // XMirror is ticked but disabled, while YMirror is ticked and enabled.
    windows.Common.XMirror = {true, false};
    windows.Common.YMirror = {true, true};
    windows.Options.OutputUnits.ItemIndex = 0;
    OnOutputUnitsClick(windows.Options);
    // These are ticked after the Signal rules disabled them, so collection ignores them.
    windows.Options.AppLimits.Checked = windows.Options.SFilter.Checked = true;
    windows.Options.VoltLimits.Checked = true;
    windows.Options.VoltMin.Text = "2";
    Collect();
    EXPECT_FALSE(records.Options.XMirror) << "checked but disabled";
    EXPECT_TRUE(records.Options.YMirror);
    EXPECT_FALSE(records.Options.AppLimits) << "locked under Signal";
    EXPECT_FALSE(records.Options.SFilter);
    EXPECT_DOUBLE_EQ(records.Options.VoltMin, 2);

    // Off, the limits keep their values, and back on they are read again.
    windows.Options.VoltLimits.Checked = false;
    // With VoltLimits off the text is not parsed, so a non-number raises no error and VoltMin
    // stays 2.
    windows.Options.VoltMin.Text = "not read";
    Collect();
    EXPECT_DOUBLE_EQ(records.Options.VoltMin, 2);
    windows.Options.VoltMin.Text = "2";
    windows.Options.VoltLimits.Checked = true;
    Collect();
    EXPECT_DOUBLE_EQ(records.Options.VoltMin, 2);

    // Section frequencies are read only while the Section Process window is visible.
    windows.Section.Visible = true;
    // Freq[2] maps to SectionFreq[3]. Changes made while the window is hidden are not read, so 3
    // stays on and 4 stays off.
    windows.Section.Freq[2].Checked = true;
    Collect();
    windows.Section.Visible = false;
    windows.Section.Freq[2].Checked = false;
    windows.Section.Freq[3].Checked = true;
    Collect();
    EXPECT_TRUE(records.Options.SectionFreq[3]);
    EXPECT_FALSE(records.Options.SectionFreq[4]);
}

TEST_F(Collection, SurferOptionsAndPageSizes) {
    ProcessOptionsControls &c = windows.Options;
    // Rows are typed, but the breaks default is on, so neither rows nor columns are set.
    c.NumRows.Text = "7";
    c.NumBreaksDefault.Checked = true;
    c.PageSize.ItemIndex = 2;
    c.Landscape = true;
    c.RSquaredDefault.Checked = false;
    c.RSquared.Text = "0,25";
    c.NumLevelsDefault.Checked = false;
    c.ColorMap.ItemIndex = 1;
    // The comma separator is set both for parsing and on the windows' fields.
    environment.DecimalSeparator = ',';
    UseDecimalSeparator(windows, ',');
    Collect();
    const TKavSurfOpt &s = records.Options.SurfOpt;
    EXPECT_FALSE(s.NumRows.has_value());
    EXPECT_FALSE(s.NumColumns.has_value());
    EXPECT_DOUBLE_EQ(s.PageWidth, 21);
    EXPECT_DOUBLE_EQ(s.PageHeight, 14.8);
    EXPECT_EQ(s.Landscape, 1);
    EXPECT_EQ(s.RSquared, 0.25);
    EXPECT_EQ(s.NumLevels, 25);
    EXPECT_EQ(s.ColorMap, ColorRamp::BlueRed);
    EXPECT_FALSE(s.MajorInterval.has_value());

    // With no page size selected, the page is zero by zero.
    c.PageSize.ItemIndex = -1;
    Collect();
    EXPECT_EQ(records.Options.SurfOpt.PageWidth, 0);
    EXPECT_EQ(records.Options.SurfOpt.PageHeight, 0);
}

TEST_F(Collection, ANonNumberStopsTheCollectionAtItsField) {
    // Units are collected before the voltage limits and the component after them.
    windows.Options.OutputUnits.ItemIndex = 1;
    windows.Options.FieldComponent.ItemIndex = 2;
    windows.Options.VoltLimits.Checked = true;
    // "1e" has no exponent digits and is refused.
    windows.Options.VoltMax.Text = "1e";
    EXPECT_THROW(Collect(), ConversionError);
    EXPECT_EQ(records.Options.OutputUnits, Units::AppCond) << "read before the bad field";
    EXPECT_EQ(records.Options.FieldComponent, Component::Modulus) << "after it: not read";

    windows.Options.VoltMax.Text = "100";
    windows.Options.ApplyScaleCoef.Checked = true;
    // Thirteen scale lines stop the collection, and adding a fourteenth lets it finish.
    windows.Options.ScaleCoefLines.resize(13);
    EXPECT_THROW(Collect(), ConversionError);
    windows.Options.ScaleCoefLines.push_back("0.2");
    Collect();
    EXPECT_DOUBLE_EQ(records.Options.ScaleCoef[1], 0.2);
    EXPECT_DOUBLE_EQ(records.Options.ScaleCoef[14], 0.5);
}

} // namespace
