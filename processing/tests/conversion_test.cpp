/*
 * Checks how a record's raw channel codes become one output value. PrepareConversion builds
 * per-record working values from the stations. ConvertValue or ConvertMeasurement then combines
 * them with the calibration of the record's device and with the options, giving a cell that holds
 * a value, a current and a validity flag. The fixture holds one record whose numbers let each
 * option's effect be traced by hand, and FieldTransform is checked on its own for the apparent
 * units. A zero current or a zero calibration value surfaces as ZeroDivideError or RangeError,
 * naming the record or the calibration key.
 */
#include "orvex/errors.h"
#include "orvex/processing/conversion.h"
#include "test_survey.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace orvex;
using orvex::testing::MakeGrid;

namespace {

// Converts radians to degrees; corrected phases are expected in degrees, uncorrected ones in
// radians.
constexpr double kDegrees = 180 / std::numbers::pi;

// One record whose channels hold raw codes 14, 12 at current code 4, with a
// calibration that makes the numbers easy: I = 2, air per ampere (1, 2), so the
// air-free per-ampere components are (6, 4); primary phase (0.6, 0.8).
class Conversion : public ::testing::Test {
protected:
    void SetUp() override {
        // Column 1 (Comp1) gets 14, column 2 gets 12, and every other column, the current
        // included, gets 4.
        records = MakeGrid(0, 0, 0, 0, [](int64_t, int, int c) {
            return c == 1 ? 14 : c == 2 ? 12 : 4;
        });
        TKavCalibration &cal = records.Options.Calibration[9];
        for (int k = 1; k <= kChannelCount; ++k) {
            cal.Frequencies[k] = 4;
            cal.CurrentCoef[k] = 0.5;
            // IAir 4 at CurrentCoef 0.5 is an air current of 2, so XAir 2 and YAir 4 give the air
            // per ampere (1, 2) named above.
            cal.IAir[k] = 4;
            cal.XAir[k] = 2;
            cal.YAir[k] = 4;
            cal.XPrimary[k] = 0.6;
            cal.YPrimary[k] = 0.8;
            cal.GainFactor[k] = 0.001;
            cal.M1[k] = 1;
            cal.M2[k] = 4.6296296296296298;
        }
        cal.r1 = 1.2;
        cal.r2 = 2;
        cal.rt = 0.5;
        cal.nt = 10;
        TKavOptions &o = records.Options;
        o.OutputUnits = Units::Signal;
        o.SignalType = SignalKind::InVolts;
        // Every correction starts off, and each case switches on what it needs.
        o.PhaseCorrection = o.MinusAir = o.CurrentNorm = false;
    }
    // PrepareConversion runs again on every call, so options changed between calls take effect.
    TKavResultCell Convert(int k = 1) {
        PrepareConversion(records);
        TKavResultCell cell;
        ConvertValue(records, 0, k, cell);
        return cell;
    }
    TKavRecords records;
};

struct ComponentCase {
    Component component;
    bool phaseCorrection, minusAir, currentNorm;
    int device;
    double expected;
};

TEST_F(Conversion, EachComponentTakesTheFirstMatchingColumn) {
    // With phase correction the primary (0.6, 0.8) turns the air-free per-ampere (6, 4) into
    // quadrature 6×0.8 − 4×0.6 = 2.4 and in-phase 6×0.6 + 4×0.8 = 6.8, whatever MinusAir and
    // CurrentNorm say, and device 11 flips that quadrature's sign. Without correction, MinusAir
    // alone gives (12, 8), CurrentNorm alone gives (7, 6), and neither gives the raw (14, 12).
    const ComponentCase cases[] = {
        {Component::Modulus, true, true, true, 9,
         std::sqrt(52.0)}, // corrected, not normalised twice
        {Component::Quadrature, true, false, false, 9, 2.4},
        {Component::InPhase, true, true, true, 9, 6.8},
        {Component::Phase, true, true, true, 9, std::atan2(6.8, 2.4) * kDegrees},
        {Component::Quadrature, true, true, true, 11, -2.4},
        {Component::Phase, true, true, true, 11, std::atan2(6.8, -2.4) * kDegrees},
        {Component::InPhase, true, true, true, 11, 6.8},
        {Component::Modulus, false, true, true, 9, std::sqrt(52.0)},
        {Component::Quadrature, false, true, true, 9, 6},
        {Component::InPhase, false, true, true, 9, 4},
        {Component::Phase, false, true, true, 9, std::atan2(6.0, 4.0)},
        {Component::Modulus, false, true, false, 9, std::sqrt(208.0)},
        {Component::Quadrature, false, true, false, 9, 12},
        {Component::Phase, false, true, false, 9, std::atan2(12.0, 8.0)},
        {Component::Modulus, false, false, true, 9, std::sqrt(85.0)},
        {Component::InPhase, false, false, true, 9, 6},
        {Component::Phase, false, false, true, 9, std::atan2(7.0, 6.0)},
        {Component::Modulus, false, false, false, 9, std::sqrt(340.0)},
        {Component::Phase, false, false, false, 9, std::atan2(14.0, 12.0)},
    };
    for (const ComponentCase &c : cases) {
        // SetUp runs again so that each case starts from the fixture's records and calibration.
        SetUp();
        records.Data.DeviceNumber = c.device;
        // Device 11 gets a copy of device 9's set, so only the device number differs between the
        // cases.
        records.Options.Calibration[c.device] = records.Options.Calibration[9];
        records.Options.FieldComponent = c.component;
        records.Options.PhaseCorrection = c.phaseCorrection;
        records.Options.MinusAir = c.minusAir;
        records.Options.CurrentNorm = c.currentNorm;
        const TKavResultCell cell = Convert();
        SCOPED_TRACE(::testing::Message()
                     << "component " << int(c.component) << " PC " << c.phaseCorrection << " MA "
                     << c.minusAir << " CN " << c.currentNorm << " device " << c.device);
        EXPECT_TRUE(cell.Valid);
        EXPECT_NEAR(cell.Value, c.expected, 1e-12);
        // The current is 4 × 0.5 in every case.
        EXPECT_DOUBLE_EQ(cell.Current, 2);
    }
}

TEST_F(Conversion, SignalScalingFrequencyNormScaleAndLogarithm) {
    TKavOptions &o = records.Options;
    o.MinusAir = o.CurrentNorm = true;
    o.FieldComponent = Component::Quadrature; // 6 per ampere
    o.SignalType = SignalKind::AdcStandard;
    EXPECT_DOUBLE_EQ(Convert().Value, 12) << "times the mean current 2";
    o.SignalType = SignalKind::AdcCustom;
    EXPECT_DOUBLE_EQ(Convert().Value, 0.012) << "times gain and mean current";
    o.OutputFormat = TableLayout::Inversion1D;
    EXPECT_DOUBLE_EQ(Convert().Value, 0.006) << "times the gain whatever the signal type";
    o.OutputFormat = TableLayout::DataSheet;
    o.SignalType = SignalKind::InVolts;

    o.Freq2Norm = true;
    // At frequency 4 the quadrature 6 is divided by 16 and the in-phase 4 by 32.
    EXPECT_DOUBLE_EQ(Convert().Value, 6.0 / 16);
    o.FieldComponent = Component::InPhase;
    EXPECT_DOUBLE_EQ(Convert().Value, 4.0 / 32);
    o.FieldComponent = Component::Phase;
    EXPECT_DOUBLE_EQ(Convert().Value, std::atan2(6.0, 4.0)) << "the phase is not normalised";
    o.Freq2Norm = false;

    o.ApplyScaleCoef = true;
    o.ScaleCoef[1] = 0.5;
    EXPECT_DOUBLE_EQ(Convert().Value, 0.5 * std::atan2(6.0, 4.0)) << "also the phase";
    o.ApplyScaleCoef = false;

    o.LogValues = true;
    o.MinusAir = o.CurrentNorm = false;
    o.FieldComponent = Component::Quadrature;
    // Uncorrected and unnormalised, the quadrature is the raw code, so 100 gives log10 = 2 and
    // zero or negative codes give 0.
    for (auto [raw, expected] : {std::pair{100, 2.0}, {0, 0.0}, {-5, 0.0}}) {
        records.Data.Stations[0].RawComp1[1] = raw;
        EXPECT_DOUBLE_EQ(Convert().Value, expected) << raw;
    }
}

TEST_F(Conversion, VoltageLimitsTestTheMeasuredMicrovolts) {
    TKavOptions &o = records.Options;
    o.VoltLimits = true;
    o.MinusAir = o.CurrentNorm = true;
    // Modulus: I × √52 × gain = 14422.2 µV, with or without phase correction.
    for (bool corrected : {false, true}) {
        o.PhaseCorrection = corrected;
        o.VoltMin = 14422;
        o.VoltMax = 14423;
        EXPECT_TRUE(Convert().Valid) << corrected;
        o.VoltMin = 0.5;
        o.VoltMax = 100;
        // 14422.2 µV lies outside the window from 0.5 to 100.
        EXPECT_FALSE(Convert().Valid) << corrected;
    }
    // Quadrature of the corrected components: 2 × 2.4 × 1000 = 4800 µV; the
    // phase is tested by its modulus.
    o.PhaseCorrection = true;
    o.FieldComponent = Component::Quadrature;
    o.VoltMin = 4799.999;
    o.VoltMax = 4800.001;
    EXPECT_TRUE(Convert().Valid);
    o.FieldComponent = Component::Phase;
    // The phase is judged by its modulus 14422.2, which falls outside the quadrature's narrow
    // window.
    EXPECT_FALSE(Convert().Valid);
    o.VoltMin = 14422;
    o.VoltMax = 14423;
    EXPECT_TRUE(Convert().Valid);
    // A negative quadrature fails any positive lower limit.
    records.Options.Calibration[9].XPrimary[1] = -0.6;
    records.Options.Calibration[9].YPrimary[1] = -0.8;
    // With the primary at (−0.6, −0.8) the quadrature is 6×(−0.8) − 4×(−0.6) = −2.4.
    o.FieldComponent = Component::Quadrature;
    o.VoltMin = 0.5;
    o.VoltMax = 1e9;
    EXPECT_FALSE(Convert().Valid);
}

TEST_F(Conversion, UnusedChannelIsInvalidWithoutAVoltageTest) {
    records.Options.VoltLimits = true;
    records.Data.Stations[0].ChannelUsed[3] = 0;
    records.Data.Stations[0].RawCurrent[3] = 0;
    // Channel 3 is marked unused with a zero current; the cell comes back invalid without
    // throwing, although the voltage test is on.
    const TKavResultCell cell = Convert(3);
    EXPECT_FALSE(cell.Valid);
}

TEST_F(Conversion, FloatingPointFaultsStopWithAClearError) {
    TKavOptions &o = records.Options;
    // Channel 2 gets a zero current, so normalising by it divides by zero.
    records.Data.Stations[0].RawCurrent[2] = 0;
    // Its working values would be left from an earlier run, whatever the column.
    for (bool corrected : {false, true}) {
        o.PhaseCorrection = corrected;
        EXPECT_THROW(Convert(2), ZeroDivideError) << corrected;
    }
    o.PhaseCorrection = false;
    try {
        Convert(2);
    } catch (const ZeroDivideError &e) {
        // Records are numbered from 1 in the message, so index 0 is reported as record 1.
        EXPECT_STREQ(e.what(), "Floating point division by zero (record 1, channel 2: the "
                               "transmitter current is zero)");
    }

    o.MinusAir = o.CurrentNorm = true;
    // With MinusAir and CurrentNorm on, a zero IAir also throws, and so does a zero frequency
    // under Freq2Norm.
    records.Options.Calibration[9].IAir[1] = 0;
    EXPECT_THROW(Convert(1), ZeroDivideError);
    records.Options.Calibration[9].IAir[1] = 4;

    o.Freq2Norm = true;
    records.Options.Calibration[9].Frequencies[1] = 0;
    EXPECT_THROW(Convert(1), ZeroDivideError);
}

// The working values are made by the first run, outlive it where a later run
// leaves a channel alone, and go with the records.
TEST_F(Conversion, WorkingValuesLiveFromTheFirstRunToTheNextClear) {
    TKavResultCell cell;
    // Without PrepareConversion no current is set, so converting divides by zero and creates no
    // working block.
    EXPECT_THROW(ConvertValue(records, 0, 1, cell), ZeroDivideError) << "no current set yet";
    EXPECT_TRUE(records.Data.Work.empty()) << "converting alone makes no working block";

    EXPECT_DOUBLE_EQ(Convert(1).Current, 2);
    // PrepareConversion makes one working entry per station, holding the raw codes.
    ASSERT_EQ(records.Data.Work.size(), records.Data.Stations.size());
    EXPECT_DOUBLE_EQ(records.Data.Work[0].Comp1[1], 14);

    records.Data.Stations[0].ChannelUsed[1] = 0;
    // A current code of 40 would give 20 A, but the unused channel is not refreshed, so the cell
    // keeps 2.
    records.Data.Stations[0].RawCurrent[1] = 40;
    const TKavResultCell unused = Convert(1);
    EXPECT_FALSE(unused.Valid);
    EXPECT_DOUBLE_EQ(unused.Current, 2) << "an unused channel keeps the last run's current";

    ClearDataPart(records.Data);
    EXPECT_TRUE(records.Data.Work.empty());
}

TEST_F(Conversion, MeanCurrentWithoutRecordsIsAFaultOnlyWhereItIsUsed) {
    records.Data.Stations[0].ChannelUsed[1] = 0;
    records.Options.SignalType = SignalKind::AdcStandard;
    // Channel 1 of the only record is unused, and AdcStandard then throws for channel 2. InVolts
    // converts the same channel to √(14² + 12²).
    EXPECT_THROW(Convert(2), ZeroDivideError);
    records.Options.SignalType = SignalKind::InVolts;
    EXPECT_DOUBLE_EQ(Convert(2).Value, std::sqrt(340.0));
}

TEST_F(Conversion, FieldTransformUnitsAndApparentLimits) {
    PrepareConversion(records);
    const double cond = FieldTransform(records, Units::AppCond, 5, Component::Modulus, 2e-3);
    const double res = FieldTransform(records, Units::AppResistivity, 5, Component::Modulus, 2e-3);
    EXPECT_GT(cond, 0);
    // For the same input, apparent conductivity in mS/m times apparent resistivity in Ohm·m is
    // 1000.
    EXPECT_NEAR(cond * res, 1000, 1e-9) << "mS/m against Ohm·m";

    const double perUnit = FieldTransform(records, Units::Ppm, 5, Component::Modulus, 1);
    // PPM scales linearly with the value.
    EXPECT_NEAR(FieldTransform(records, Units::Ppm, 5, Component::Modulus, 3), 3 * perUnit,
                1e-9 * perUnit);
    records.Options.AppLimits = true;
    records.Options.AppMin = 1;
    records.Options.AppMax = 300;
    // 1000 ppm is clamped to AppMax 300, and 0.5 ppm is clamped to AppMin 1.
    EXPECT_DOUBLE_EQ(FieldTransform(records, Units::Ppm, 5, Component::Modulus, 1000 / perUnit),
                     300);
    EXPECT_DOUBLE_EQ(FieldTransform(records, Units::Ppm, 5, Component::Modulus, 0.5 / perUnit), 1);
    records.Options.AppMin = 0; // a zero limit is no limit
    EXPECT_NEAR(FieldTransform(records, Units::Ppm, 5, Component::Modulus, 0.5 / perUnit), 0.5,
                1e-12);
}

TEST_F(Conversion, CorrectedPhaseReachesTheFieldTransformInItsRange) {
    TKavOptions &o = records.Options;
    o.PhaseCorrection = o.MinusAir = o.CurrentNorm = true;
    o.FieldComponent = Component::Phase;
    o.OutputUnits = Units::AppCond;
    // The rotation (-0.8, 0.6) turns (6, 4) into (6.8, -2.4): -19.44 degrees.
    records.Options.Calibration[9].XPrimary[1] = -0.8;
    records.Options.Calibration[9].YPrimary[1] = 0.6;
    // −19.44 degrees reaches FieldTransform as 340.56, shifted by 360 into the non-negative range.
    const double degrees = std::atan2(-2.4, 6.8) * kDegrees;
    const TKavResultCell cell = Convert();
    EXPECT_DOUBLE_EQ(cell.Value,
                     FieldTransform(records, Units::AppCond, 1, Component::Phase, degrees + 360));
    EXPECT_NE(cell.Value, FieldTransform(records, Units::AppCond, 1, Component::Phase, degrees));
    o.OutputUnits = Units::Signal;
    EXPECT_DOUBLE_EQ(Convert().Value, degrees) << "the table keeps the signed angle";
}

// Channels 1..4 hold the values of `values` (quadrature in code units), the others are unused.
TEST_F(Conversion, SoundingCurveFilterReadsTheUnfilteredValues) {
    struct FilterCase {
        std::vector<int> values;
        std::vector<bool> valid;
    };
    const FilterCase cases[] = {
        {{10, 10, 40, 10}, {true, false, false, true}},
        {{-10, 50, -10}, {true, true, true}}, // a negative smaller value never rejects
        {{10, 12, 10, 12}, {true, true, true, true}},
    };
    records.Options.FieldComponent = Component::Quadrature;
    records.Options.SFilter = true;
    records.Options.SFilterNPoints = 3;
    records.Options.SFilterDegree = 50;
    for (const FilterCase &c : cases) {
        TStationRecord &record = records.Data.Stations[0];
        for (int k = 1; k <= kChannelCount; ++k) {
            record.ChannelUsed[k] = k <= int(c.values.size());
            // Only used channels get a code; with every correction off, the quadrature is the raw
            // code itself.
            if (record.ChannelUsed[k]) record.RawComp1[k] = c.values[size_t(k - 1)];
        }
        // Preparation repeats for each case because the codes have changed.
        PrepareConversion(records);
        MeasurementCells cells;
        ConvertMeasurement(records, 0, cells);
        for (int k = 1; k <= kChannelCount; ++k)
            EXPECT_EQ(cells[size_t(k)].Valid, k <= int(c.valid.size()) && c.valid[size_t(k - 1)])
                << "channel " << k << " of case " << c.values[0] << "," << c.values[1];
    }
}

} // namespace

namespace {

// A calibration value of zero that makes the conversion meaningless stops the
// conversion with its name instead of giving every record the same number.
TEST_F(Conversion, ZeroCalibrationValuesThatMakeAConversionMeaninglessAreReported) {
    struct Case {
        const char *key;
        void (*zero)(TKavCalibration &);
        Units units;
        SignalKind signal;
    };
    // Each case zeros one calibration value that the chosen units or signal type rely on. The
    // RangeError names the section and key, and also the device's file.
    const Case cases[] = {
        {"GainFactor GF1", [](TKavCalibration &c) { c.GainFactor[1] = 0; }, Units::AppCond,
         SignalKind::InVolts},
        {"GainFactor GF1", [](TKavCalibration &c) { c.GainFactor[1] = 0; }, Units::Signal,
         SignalKind::AdcCustom},
        {"r r1", [](TKavCalibration &c) { c.r1 = 0; }, Units::AppResistivity, SignalKind::InVolts},
        {"r r2", [](TKavCalibration &c) { c.r2 = 0; }, Units::Ppm, SignalKind::InVolts},
        {"r rt", [](TKavCalibration &c) { c.rt = 0; }, Units::AppCond, SignalKind::InVolts},
        {"r nt", [](TKavCalibration &c) { c.nt = 0; }, Units::AppCond, SignalKind::InVolts},
        {"Frequencies F1", [](TKavCalibration &c) { c.Frequencies[1] = 0; }, Units::AppCond,
         SignalKind::InVolts},
    };
    for (const Case &c : cases) {
        // Resets the fixture so that each case zeros only its own value.
        SetUp();
        SCOPED_TRACE(c.key);
        records.Options.OutputUnits = c.units;
        records.Options.SignalType = c.signal;
        c.zero(records.Options.Calibration[9]);
        try {
            Convert(1);
            ADD_FAILURE() << "converted";
        } catch (const RangeError &error) {
            // For example, the message contains "(GainFactor GF1) of 0".
            EXPECT_NE(std::string(error.what()).find(std::string("(") + c.key + ") of 0"),
                      std::string::npos)
                << error.what();
            EXPECT_NE(std::string(error.what()).find("Orvex_Kav#9.ini"), std::string::npos);
        }
    }
    // A zero gain does not matter to the phase, which it does not scale.
    SetUp();
    records.Options.OutputUnits = Units::AppCond;
    records.Options.FieldComponent = Component::Phase;
    records.Options.Calibration[9].GainFactor[1] = 0;
    EXPECT_NO_THROW(Convert(1));
}

} // namespace
