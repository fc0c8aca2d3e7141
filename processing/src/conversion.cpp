#include "orvex/processing/conversion.h"

#include "fieldconv.h"
#include "float_checks.h"
#include "orvex/errors.h"
#include "orvex/text.h"

#include <cmath>
#include <numbers>
#include <string>

namespace orvex {

namespace {

using detail::DivisionFault;
using detail::Finite;
using detail::Quotient;
using detail::Where;

constexpr double kRootTolerance = 1e-10; // V/A, handed to the inversion

const TKavCalibration &Calibration(const TKavRecords &records) {
    return CalibrationSet(records.Options.Calibration, records.Data.DeviceNumber);
}

const TStationRecord &Record(const TKavRecords &records, int64_t m) {
    if (m < 0 || m >= static_cast<int64_t>(records.Data.Stations.size()))
        throw RangeError("Record " + std::to_string(m + 1) + " lies outside the survey's " +
                         std::to_string(records.Data.Stations.size()) + " records");
    return records.Data.Stations[static_cast<size_t>(m)];
}

// The working values of record m (zeros while no run has set them).
const TStationWork &Work(const TKavRecords &records, int64_t m) {
    Record(records, m); // refuses a record outside the survey
    return StationWork(records.Data, static_cast<size_t>(m));
}

// The working components of a used channel are current-normalised only by the
// preparation of this run; a zero current left them from an earlier one.
double CurrentOf(const TStationWork &work, int64_t m, int k) {
    const double current = work.Current[k];
    if (current == 0)
        throw ZeroDivideError("Floating point division by zero" +
                              Where(m, k, "the transmitter current is zero"));
    return current;
}

// The numerical library's report as an operator should read it: its first
// line without the banner, and without the advice on the routine's own tuning
// constants (TOL, BGSTEP, precision), which no one running the program can set.
std::string ForOperator(const std::string &report) {
    std::string line = Trim(report.substr(0, report.find('\n')));
    if (line.rfind("***", 0) == 0) {
        const size_t banner = line.find(".  ");
        line = banner == std::string::npos ? "" : line.substr(banner + 3);
    }
    std::string kept;
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find(". ", start);
        if (end == std::string::npos) end = line.size();
        const std::string sentence = Trim(line.substr(start, end - start));
        if (!sentence.empty() && sentence.find("TOL") == std::string::npos &&
            sentence.find("BGSTEP") == std::string::npos &&
            sentence.find("precision") == std::string::npos)
            kept += (kept.empty() ? "" : ". ") + sentence;
        start = end + 2;
    }
    if (!kept.empty() && kept.back() == '.') kept.pop_back();
    return kept;
}

struct Pair {
    double x, y;
};

// The air signal per ampere of air current.
Pair AirPerAmpere(const TKavCalibration &c, int64_t m, int k) {
    return {Quotient(c.XAir[k], c.AirCurrent[k], m, k, "the air current is zero"),
            Quotient(c.YAir[k], c.AirCurrent[k], m, k, "the air current is zero")};
}

// Air-free, current-normalised components of the stored (unrotated) values.
Pair RemoveAir(const TKavRecords &records, const TStationWork &work, int64_t m, int k,
               double current) {
    const Pair air = AirPerAmpere(Calibration(records), m, k);
    return {work.Comp1[k] / current - air.x, work.Comp2[k] / current - air.y};
}

double MeanCurrentOf(const TKavRecords &records, int64_t m, int k) {
    if (records.MeanCurrentRecords == 0)
        DivisionFault(records.MeanCurrent[k], m, k,
                      "no record has channel 1 used, so there is no mean current");
    return records.MeanCurrent[k];
}

// A calibration value of zero that leaves a conversion without meaning (every
// value would come out the same) stops the run, naming the value and its file.
void RequireNonZero(const TKavRecords &records, double value, const std::string &key,
                    const char *what, int64_t m, int k) {
    if (value != 0) return;
    throw RangeError("The calibration file " + CalibrationFileName(records.Data.DeviceNumber) +
                     " gives " + what + " (" + key +
                     ") of 0, which makes the conversion meaningless" +
                     detail::Where(m, k, "mend the calibration file"));
}

double FieldTransformAt(const TKavRecords &records, Units units, int k, Component component,
                        double x, int64_t m) {
    const TKavCalibration &c = Calibration(records);
    const std::string n = std::to_string(k);
    if (component != Component::Phase)
        RequireNonZero(records, c.GainFactor[k], "GainFactor GF" + n, "a gain factor", m, k);
    RequireNonZero(records, c.Frequencies[k], "Frequencies F" + n, "a frequency", m, k);
    RequireNonZero(records, c.r1, "r r1", "a coil separation", m, k);
    RequireNonZero(records, c.r2, "r r2", "a coil separation", m, k);
    RequireNonZero(records, c.rt, "r rt", "a transmitter loop radius", m, k);
    RequireNonZero(records, c.nt, "r nt", "a transmitter loop turn count", m, k);
    if (component != Component::Phase) x *= c.GainFactor[k];
    const double moment = c.nt * std::numbers::pi * (c.rt * c.rt);
    const double frequency = c.Frequencies[k] * 1000;
    double result = 0;
    if (units == Units::Ppm) {
        result = GETPPM(moment, frequency, c.M1[k], c.M2[k], c.r1, c.r2, x);
        Finite(result, m, k, "the ppm value");
    } else {
        const double sigma = GETSIGMA(moment, frequency, c.M1[k], c.M2[k], c.r1, c.r2, x,
                                      kRootTolerance, static_cast<int32_t>(component));
        if (std::isnan(sigma)) {
            // The library's message without its traceback, which it prints itself.
            const std::string why = ForOperator(FIELDCONV_LASTERROR());
            throw InvalidOperationError("Invalid floating point operation" +
                                        Where(m, k,
                                              "the field transform found no conductivity" +
                                                  (why.empty() ? std::string() : ": " + why)));
        }
        Finite(sigma, m, k, "the conductivity");
        result = units == Units::AppCond
                     ? sigma * 1000
                     : Quotient(1, sigma, m, k, "a zero conductivity has no resistivity");
    }
    const TKavOptions &o = records.Options;
    if (o.AppLimits) {
        if (o.AppMin != 0 && result < o.AppMin) result = o.AppMin;
        if (o.AppMax != 0 && result > o.AppMax) result = o.AppMax;
    }
    return result;
}

} // namespace

void PrepareConversion(TKavRecords &records) {
    TKavCalibration &c = CalibrationSet(records.Options.Calibration, records.Data.DeviceNumber);
    for (int k = 1; k <= kChannelCount; ++k) {
        c.AirCurrent[k] = c.CurrentCoef[k] * c.IAir[k];
        records.MeanCurrent[k] = 0;
    }
    int64_t count = 0;
    const bool phaseCorrection = records.Options.PhaseCorrection;
    const auto &stations = records.Data.Stations;
    auto &block = StationWorkBlock(records.Data);
    for (size_t m = 0; m < stations.size(); ++m) {
        const TStationRecord &record = stations[m];
        TStationWork &work = block[m];
        if (record.ChannelUsed[1]) ++count;
        for (int k = 1; k <= kChannelCount; ++k) {
            if (!record.ChannelUsed[k]) continue;
            const double current = record.RawCurrent[k] * c.CurrentCoef[k];
            work.Current[k] = current;
            records.MeanCurrent[k] += current;
            if (current == 0) continue;
            if (phaseCorrection) {
                CorrectPhase(records, k, static_cast<int64_t>(m));
            } else {
                work.Comp1[k] = record.RawComp1[k];
                work.Comp2[k] = record.RawComp2[k];
            }
        }
    }
    // With no record to divide by, the means stay sums and any use of them is a
    // division fault reported where it happens.
    records.MeanCurrentRecords = count;
    if (count > 0)
        for (int k = 1; k <= kChannelCount; ++k)
            records.MeanCurrent[k] /= static_cast<double>(count);
}

void CorrectPhase(TKavRecords &records, int k, int64_t m) {
    const TKavCalibration &c = Calibration(records);
    const TStationRecord &record = records.Data.Stations[static_cast<size_t>(m)];
    TStationWork &work = StationWork(records.Data, static_cast<size_t>(m));
    const double current = CurrentOf(work, m, k);
    const Pair air = AirPerAmpere(c, m, k);
    const double u = record.RawComp1[k] / current - air.x;
    const double w = record.RawComp2[k] / current - air.y;
    work.Comp1[k] = u * c.YPrimary[k] - w * c.XPrimary[k];
    work.Comp2[k] = u * c.XPrimary[k] + w * c.YPrimary[k];
    if (records.Data.DeviceNumber == 11) work.Comp1[k] = -work.Comp1[k];
}

bool VoltageInLimits(const TKavRecords &records, int64_t m, int k) {
    const TKavOptions &o = records.Options;
    if (!o.VoltLimits) return true;
    const TStationWork &work = Work(records, m);
    const double current = CurrentOf(work, m, k);
    // Phase-corrected components are already air-free and per ampere.
    const Pair a = o.PhaseCorrection ? Pair{work.Comp1[k], work.Comp2[k]}
                                     : RemoveAir(records, work, m, k, current);
    double signal = 0;
    switch (o.FieldComponent) {
    case Component::Quadrature:
        signal = current * a.x;
        break;
    case Component::InPhase:
        signal = current * a.y;
        break;
    case Component::Modulus:
    case Component::Phase:
        signal = current * std::sqrt(a.x * a.x + a.y * a.y);
        break;
    }
    const double microvolts = signal * Calibration(records).GainFactor[k] * 1000000;
    return o.VoltMin <= microvolts && microvolts <= o.VoltMax;
}

void ConvertValue(const TKavRecords &records, int64_t m, int k, TKavResultCell &cell) {
    const TStationRecord &record = Record(records, m);
    const TStationWork &work = StationWork(records.Data, static_cast<size_t>(m));
    const TKavOptions &o = records.Options;
    cell.Current = work.Current[k];
    cell.Valid = record.ChannelUsed[k] != 0 && VoltageInLimits(records, m, k);
    if (!cell.Valid) return;

    const double current = CurrentOf(work, m, k);
    // Phase-corrected components are already air-free and per ampere.
    double x = work.Comp1[k], y = work.Comp2[k];
    if (!o.PhaseCorrection) {
        if (o.MinusAir && o.CurrentNorm) {
            const Pair a = RemoveAir(records, work, m, k, current);
            x = a.x;
            y = a.y;
        } else if (o.MinusAir) {
            const TKavCalibration &c = Calibration(records);
            x -= c.XAir[k];
            y -= c.YAir[k];
        } else if (o.CurrentNorm) {
            x /= current;
            y /= current;
        }
    }
    double v = 0;
    switch (o.FieldComponent) {
    case Component::Modulus:
        v = std::sqrt(x * x + y * y);
        break;
    case Component::Quadrature:
        v = x;
        break;
    case Component::InPhase:
        v = y;
        break;
    case Component::Phase:
        // Phase-corrected: the angle of (X, Y) in degrees; otherwise the angle of
        // the point (second, first) in radians.
        v = o.PhaseCorrection ? std::atan2(y, x) * 180 / std::numbers::pi : std::atan2(x, y);
        break;
    }

    const TKavCalibration &c = Calibration(records);
    if (o.Freq2Norm && o.FieldComponent != Component::Phase) {
        const double f = c.Frequencies[k];
        const double divisor = o.FieldComponent == Component::InPhase ? std::pow(f, 2.5) : f * f;
        v = Quotient(v, divisor, m, k, "the frequency is zero");
    }

    if (o.OutputUnits == Units::Signal) {
        if (o.FieldComponent != Component::Phase) {
            if (o.OutputFormat == TableLayout::Inversion1D || o.SignalType == SignalKind::AdcCustom)
                RequireNonZero(records, c.GainFactor[k], "GainFactor GF" + std::to_string(k),
                               "a gain factor", m, k);
            if (o.OutputFormat == TableLayout::Inversion1D)
                v *= c.GainFactor[k];
            else if (o.SignalType == SignalKind::AdcStandard)
                v *= MeanCurrentOf(records, m, k);
            else if (o.SignalType == SignalKind::AdcCustom)
                v *= c.GainFactor[k] * MeanCurrentOf(records, m, k);
        }
    } else {
        // The field transform reads a phase in [0, 360) degrees; the corrected
        // phase comes in (-180, 180].
        if (o.PhaseCorrection && o.FieldComponent == Component::Phase && v < 0) v += 360;
        v = FieldTransformAt(records, o.OutputUnits, k, o.FieldComponent, v, m);
    }
    if (o.ApplyScaleCoef) v *= o.ScaleCoef[k];
    if (o.LogValues) v = v > 0 ? std::log10(v) : 0;
    cell.Value = Finite(v, m, k, "the converted value");
}

double FieldTransform(const TKavRecords &records, Units units, int k, Component component,
                      double x) {
    return FieldTransformAt(records, units, k, component, x, -1);
}

void ConvertMeasurement(const TKavRecords &records, int64_t m, MeasurementCells &cells) {
    MeasurementCells unfiltered{};
    for (int k = 1; k <= kChannelCount; ++k)
        ConvertValue(records, m, k, unfiltered[static_cast<size_t>(k)]);
    FilterMeasurement(records, m, unfiltered, cells);
}

void FilterMeasurement(const TKavRecords &records, int64_t m, const MeasurementCells &unfiltered,
                       MeasurementCells &cells) {
    for (int k = 1; k <= kChannelCount; ++k)
        cells[static_cast<size_t>(k)] = unfiltered[static_cast<size_t>(k)];
    const TKavOptions &o = records.Options;
    if (!o.SFilter) return;
    const int h = o.SFilterNPoints / 2;
    for (int k = 1; k <= kChannelCount; ++k) {
        const TKavResultCell &cell = unfiltered[static_cast<size_t>(k)];
        if (!cell.Valid) continue;
        double sum = 0;
        int count = 0;
        for (int j = std::max(1, k - h); j <= std::min(kChannelCount, k + h); ++j)
            if (j != k && unfiltered[static_cast<size_t>(j)].Valid) {
                sum += unfiltered[static_cast<size_t>(j)].Value;
                ++count;
            }
        if (count < 2) continue;
        const double mean = sum / count;
        const double deviation = Quotient(std::fabs(cell.Value - mean), std::min(mean, cell.Value),
                                          m, k, "the filter compares with a zero value") *
                                 100;
        if (deviation > o.SFilterDegree) cells[static_cast<size_t>(k)].Valid = false;
    }
}

} // namespace orvex
