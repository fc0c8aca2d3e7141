/*
 * Drives a processing run from the form fields to the written files. RunProcessing checks the
 * required file names, collects the options, prepares the conversion and starts a map or a section
 * run, depending on which window is visible. Each run reads and checks its ranges, fills Results
 * with converted values, and then FinishRun places, writes and hands the results to the map
 * server. RunBatch repeats RunProcessing while stepping one field up to its last value, with
 * BatchScope marking the batch in the records. The remaining functions fill the windows once a
 * survey is loaded.
 */
#include "orvex/processing/runs.h"

#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/processing/collect_options.h"
#include "orvex/processing/conversion.h"
#include "orvex/processing/map_builder.h"
#include "orvex/processing/option_rules.h"
#include "orvex/processing/positions.h"
#include "orvex/processing/writers.h"
#include "orvex/prompts.h"
#include "orvex/text.h"

#include <climits>

namespace orvex {

namespace {

// The whole number in a field; a text that is none names the field it is in.
int32_t FieldNumber(const EditState &field, const char *name) {
    // A number outside int32 is rejected like text that is not a number, with the same message.
    long long value = 0;
    if (!TryParseInteger(field.Text, value) || value < INT32_MIN || value > INT32_MAX)
        throw ConversionError("'" + field.Text + "' is not a valid integer value (field \"" + name +
                              "\")");
    return static_cast<int32_t>(value);
}

// A stretch first..last of stations or lines must lie inside the survey's
// lo..hi and hold at least one position; no record outside the survey is read.
void CheckStretch(int32_t first, int32_t last, int32_t lo, int32_t hi, const char *what) {
    // A survey whose hi lies below lo has nothing to process. For example, with lo..hi = 1..20, a
    // first of 0 fails as outside, and first 5 with last 3 fails as reversed.
    if (hi < lo)
        throw RangeError(std::string("The survey holds no records: there is no ") + what +
                         " to process");
    const auto outside = [&](int32_t n) {
        return RangeError(std::string(what) + " " + std::to_string(n) +
                          " lies outside the survey's " + what + "s " + std::to_string(lo) + ".." +
                          std::to_string(hi));
    };
    if (first < lo || first > hi) throw outside(first);
    if (last < lo || last > hi) throw outside(last);
    if (last < first)
        throw RangeError(std::string("The last ") + what + " (" + std::to_string(last) +
                         ") lies before the first (" + std::to_string(first) + ")");
}

// Grids every sheet file and, when a map is asked for, builds map documents from the grids. It
// runs after the files are written, so a missing map server throws with the tables already on
// disk.
void HandToMapServer(TKavRecords &records, const ProcessingEnvironment &environment) {
    const TKavOptions &o = records.Options;
    if (!o.UseSurfer) return;
    if (environment.Maps == nullptr)
        throw MapServerError("The map server is not available to grid " + records.SheetFiles.at(0));
    environment.Maps->GridDataFiles(records.SheetFiles, o.SurfOpt);
    if (o.CreateMap)
        environment.Maps->CreateMapDocuments(records.GridFiles, records.BatchInProgress, o.SurfOpt);
}

// No file the run writes may replace one it reads (the survey, the calibration,
// the coordinate file) or another file it writes: checked before anything is written.
void RequireOutputsApart(const TKavRecords &records, const ProcessWindows &windows,
                         const ProcessingEnvironment &environment, const std::string &fileName) {
    const TKavOptions &o = records.Options;
    // Each option adds the output name with its own extension: .log, .cur, .grd, and .srf only
    // when Surfer is used as well.
    std::vector<std::string> outputs{fileName};
    if (o.CreateLogFile) outputs.push_back(ChangeExtension(fileName, ".log"));
    if (o.CreateCurrentFile) outputs.push_back(ChangeExtension(fileName, ".cur"));
    if (o.UseSurfer) outputs.push_back(ChangeExtension(fileName, ".grd"));
    if (o.UseSurfer && o.CreateMap) outputs.push_back(ChangeExtension(fileName, ".srf"));
    std::vector<std::pair<std::string, std::string>> inputs{
        {"survey data file", windows.Common.InputFile},
        {"calibration file",
         environment.CalibrationFolder + CalibrationFileName(records.Data.DeviceNumber)}};
    // The coordinate file counts as an input only on a chaotic map run that reads it instead of
    // GPS positions.
    if (records.Kind == RunKind::Map && records.Data.ChaoticGrid && !windows.Map.GPSCoord.Checked)
        inputs.emplace_back("coordinate file", windows.Map.CoordFile.Text);
    RequireDistinctOutputs(inputs, outputs);
}

// Places, writes and hands on the results of the run; false when the positions
// could not be read.
bool FinishRun(TKavRecords &records, ProcessWindows &windows, ProcessingEnvironment &environment) {
    // The clash check comes before placement and writing, so a clash throws before any file is
    // touched, and a false from PlaceResults stops the run before writing.
    const std::string fileName =
        OutputPath(windows.Common.InputFile, windows.Common.OutFile.Text, environment.OutputFolder);
    RequireOutputsApart(records, windows, environment, fileName);
    if (!PlaceResults(records, windows.Map, environment.Messages)) return false;
    const std::vector<std::string> written =
        WriteOutput(records, fileName, environment.DecimalSeparator);
    // TablesWritten is optional and receives the list of written files.
    if (environment.TablesWritten) environment.TablesWritten(written);
    HandToMapServer(records, environment);
    return true;
}

bool MapRun(TKavRecords &records, ProcessWindows &windows, ProcessingEnvironment &environment) {
    const TKavSurveyData &data = records.Data;
    const MapProcessFields &map = windows.Map;
    const bool chaotic = data.ChaoticGrid != 0;
    // The frequency comes from the orthogonal or the chaotic field, depending on the survey's
    // grid, and must be a channel within 1..kChannelCount.
    const int32_t k = FieldNumber(chaotic ? map.ChaNFreq : map.OrtNFreq, "Frequency");
    if (k < 1 || k > kChannelCount)
        throw RangeError("Frequency number " + std::to_string(k) + " lies outside 1..14");
    if (chaotic) {
        records.ProcMinStation = FieldNumber(map.ChaMinStation, "First Station");
        records.ProcMaxStation = FieldNumber(map.ChaMaxStation, "Last Station");
        // Lines are set to 0..0, which gives one result row.
        records.ProcMinLine = records.ProcMaxLine = 0;
    } else {
        records.ProcMinStation = FieldNumber(map.MinStation, "First Station");
        records.ProcMaxStation = FieldNumber(map.MaxStation, "Last Station");
        records.ProcMinLine = FieldNumber(map.MinLine, "First Line");
        records.ProcMaxLine = FieldNumber(map.MaxLine, "Last Line");
    }
    // Both stretches are checked before any cell is converted, so the counts below are at least
    // one.
    CheckStretch(records.ProcMinStation, records.ProcMaxStation, data.MinStation, data.MaxStation,
                 "station");
    CheckStretch(records.ProcMinLine, records.ProcMaxLine, data.MinLine, data.MaxLine, "line");

    records.Kind = RunKind::Map;
    records.MapFrequency = k;
    const size_t nS = static_cast<size_t>(records.ProcMaxStation - records.ProcMinStation + 1);
    const size_t nL = static_cast<size_t>(records.ProcMaxLine - records.ProcMinLine + 1);
    records.Results.assign(nL, std::vector<TKavResultCell>(nS));
    for (size_t r = 0; r < nL; ++r)
        for (size_t c = 0; c < nS; ++c) {
            const int32_t station = records.ProcMinStation + static_cast<int32_t>(c);
            // A chaotic grid indexes records by station number directly, while an orthogonal grid
            // looks up the record at that station and line.
            const int64_t m =
                chaotic ? station
                        : RecordIndex(data, station, records.ProcMinLine + static_cast<int32_t>(r));
            ConvertValue(records, m, k, records.Results[r][c]);
        }
    if (!FinishRun(records, windows, environment)) return false;
    // A single run reports completion itself; a batch reports once, at its end.
    if (!records.BatchInProgress)
        environment.Messages.Inform(records.Options.UseSurfer ? kMapsShown : kProcessingCompleted);
    return true;
}

bool SectionRun(TKavRecords &records, ProcessWindows &windows, ProcessingEnvironment &environment) {
    const TKavSurveyData &data = records.Data;
    const SectionProcessFields &section = windows.Section;
    records.SectionAlongLine = section.AlongLine;
    if (section.AlongLine) {
        records.ProcMinStation = FieldNumber(section.MinStation, "First Station");
        records.ProcMaxStation = FieldNumber(section.MaxStation, "Last Station");
        records.SectionLine = FieldNumber(section.LineNumber, "Line");
        CheckStretch(records.ProcMinStation, records.ProcMaxStation, data.MinStation,
                     data.MaxStation, "station");
        CheckStretch(records.SectionLine, records.SectionLine, data.MinLine, data.MaxLine, "line");
    } else {
        // Across lines, the line range is also stored as the station range, so the point count
        // below works for either direction.
        records.ProcMinLine = records.ProcMinStation = FieldNumber(section.MinLine, "First Line");
        records.ProcMaxLine = records.ProcMaxStation = FieldNumber(section.MaxLine, "Last Line");
        records.SectionStation = FieldNumber(section.StationNumber, "Station");
        CheckStretch(records.ProcMinLine, records.ProcMaxLine, data.MinLine, data.MaxLine, "line");
        CheckStretch(records.SectionStation, records.SectionStation, data.MinStation,
                     data.MaxStation, "station");
    }

    records.Kind = RunKind::Section;
    const size_t nP = static_cast<size_t>(records.ProcMaxStation - records.ProcMinStation + 1);
    // Each point has kChannelCount + 1 cells so that channels index from 1; cell 0 stays unused.
    records.Results.assign(nP, std::vector<TKavResultCell>(kChannelCount + 1));
    // Every record's fourteen channels as ConvertMeasurement gives them, converted
    // channel by channel: the field transform then meets one frequency call after
    // call and reuses its search for the extrema of the response.
    std::vector<MeasurementCells> unfiltered(nP);
    for (int k = 1; k <= kChannelCount; ++k)
        for (size_t p = 0; p < nP; ++p)
            ConvertValue(records, SectionRecord(records, static_cast<int64_t>(p)), k,
                         unfiltered[p][static_cast<size_t>(k)]);
    MeasurementCells cells;
    // Filtering works on one record's full channel set. Only channels chosen in SectionFreq are
    // copied into Results, and the rest keep default cells.
    for (size_t p = 0; p < nP; ++p) {
        FilterMeasurement(records, SectionRecord(records, static_cast<int64_t>(p)), unfiltered[p],
                          cells);
        for (int k = 1; k <= kChannelCount; ++k)
            if (records.Options.SectionFreq[k])
                records.Results[p][static_cast<size_t>(k)] = cells[static_cast<size_t>(k)];
    }
    if (!FinishRun(records, windows, environment)) return false;
    if (!records.BatchInProgress)
        environment.Messages.Inform(records.Options.UseSurfer ? kSectionsShown
                                                              : kProcessingCompleted);
    return true;
}

// Spin buttons hold 16-bit limits.
SpinLimits Limits(int32_t lo, int32_t hi, const char *what) {
    // For example, stations 1..40000 throw, because 40000 exceeds 32767.
    if (lo < -32768 || hi > 32767 || hi < -32768 || lo > 32767)
        throw RangeError(std::string("The survey's ") + what + "s " + std::to_string(lo) + ".." +
                         std::to_string(hi) +
                         " lie outside the range -32768..32767 of a spin button");
    return {lo, hi};
}

// BatchInProgress for the life of a batch, reset also when a run fails.
class BatchScope {
public:
    explicit BatchScope(TKavRecords &records) : records_(records) {
        records_.BatchInProgress = true;
    }
    // The destructor runs on every exit, exceptions included, so a failed batch does not leave
    // single-run messages suppressed.
    ~BatchScope() { records_.BatchInProgress = false; }
    BatchScope(const BatchScope &) = delete;
    BatchScope &operator=(const BatchScope &) = delete;

private:
    TKavRecords &records_;
};

} // namespace

// The first missing name is put into StatusText. The coordinate file is required only on a chaotic
// survey with its field enabled.
bool CheckRunInputs(TKavRecords &records, const ProcessWindows &windows) {
    if (windows.Common.InputFile.empty())
        records.StatusText = "The Input File is not Specified!";
    else if (windows.Common.OutFile.Text.empty())
        records.StatusText = "The Out File is not Specified!";
    else if (records.Data.ChaoticGrid && windows.Map.CoordFile.Enabled &&
             windows.Map.CoordFile.Text.empty())
        records.StatusText = "The Coordinate File is not Specified!";
    else
        return true;
    return false;
}

bool RunProcessing(TKavRecords &records, ProcessWindows &windows,
                   ProcessingEnvironment &environment) {
    if (!CheckRunInputs(records, windows)) {
        environment.Messages.Warn(records.StatusText);
        return false;
    }
    // Loaded is checked after the names, so a missing name gives a warning, but a missing survey
    // throws.
    if (!records.Data.Loaded) throw Error("No survey is loaded");
    CollectOptions(records, windows, environment);
    PrepareConversion(records);
    // The map window takes precedence when both windows are visible; with neither, nothing runs
    // and false is returned.
    if (windows.Map.Visible) return MapRun(records, windows, environment);
    if (windows.Section.Visible) return SectionRun(records, windows, environment);
    return false;
}

bool RunBatch(TKavRecords &records, ProcessWindows &windows, ProcessingEnvironment &environment) {
    BatchScope batch(records);
    // Open map documents are closed once, before the batch starts.
    if (environment.SurferAvailable && environment.Maps) environment.Maps->CloseOpenDocuments();
    const auto runs = [&](EditState &field, const char *name, int32_t last) {
        // Starts from the number in the field and writes each value back into it, so that
        // BuildOutputName and RunProcessing read it like a user entry. The first failed run ends
        // the batch. For example, a field at 12 with a last of 14 runs 12, 13 and 14.
        for (int32_t n = FieldNumber(field, name); n <= last; ++n) {
            field.Text = std::to_string(n);
            // Lets the caller handle pending window messages before each run.
            if (environment.ProcessPendingMessages) environment.ProcessPendingMessages(windows);
            BuildOutputName(records, windows, environment);
            if (!RunProcessing(records, windows, environment)) return false;
        }
        return true;
    };
    if (windows.Map.Visible) {
        MapProcessFields &map = windows.Map;
        // A map batch steps the frequency field of the grid kind shown, up to the last channel.
        if (!runs(map.OrtGrid ? map.OrtNFreq : map.ChaNFreq, "Frequency", kChannelCount))
            return false;
        environment.Messages.Inform(records.Options.UseSurfer ? kBatchMapsShown : kBatchCompleted);
        return true;
    }
    if (windows.Section.Visible) {
        SectionProcessFields &section = windows.Section;
        const bool along = section.AlongLine;
        // A section batch steps the line number along lines, or the station number across lines,
        // up to the window's last line or station.
        if (!runs(along ? section.LineNumber : section.StationNumber, along ? "Line" : "Station",
                  FieldNumber(along ? section.MaxLine : section.MaxStation,
                              along ? "Last Line" : "Last Station")))
            return false;
        environment.Messages.Inform(records.Options.UseSurfer ? kSectionsShown : kBatchCompleted);
        return true;
    }
    return false;
}

void ShowSurveyInfo(const TKavRecords &records, ProcessWindows &windows,
                    const ProcessingEnvironment &environment) {
    const TKavSurveyData &data = records.Data;
    if (!data.Loaded) return;
    CommonProcessFields &common = windows.Common;
    const bool orthogonal = data.ChaoticGrid == 0;
    common.ControlsEnabled = true;
    common.XStep.Enabled = common.YStep.Enabled = orthogonal;
    common.DataInfo = std::to_string(data.MinStation) + " -:- " + std::to_string(data.MaxStation);
    if (orthogonal)
        common.DataInfo +=
            " x " + std::to_string(data.MinLine) + " -:- " + std::to_string(data.MaxLine);
    common.MeasGridType = orthogonal ? "Orthogonal" : "Chaotic";
    common.DeviceNumber = std::to_string(data.DeviceNumber);
    common.XStep.Text = FormatFixed(data.XStep, 0, 3, environment.DecimalSeparator);
    common.YStep.Text = FormatFixed(data.YStep, 0, 3, environment.DecimalSeparator);
    common.OutFile.Enabled = true;
    // Surfer options open only for the first output format with Surfer available, and YMirror and
    // XYChange open only for a map.
    if (windows.Options.OutputFormat.ItemIndex == 0 && environment.SurferAvailable) {
        common.XMirror.Enabled = true;
        if (windows.Map.Visible) common.YMirror.Enabled = common.XYChange.Enabled = true;
        common.UseSurfer.Enabled = common.UseSurfer.Checked = true;
        OnUseSurferClick(common);
    }
}

// Preselects the channels that the first station record uses, and clears all of them when there
// are no stations. Freq is 0-based while channels count from 1.
void SelectSectionChannels(const TKavRecords &records, ProcessWindows &windows) {
    const auto &stations = records.Data.Stations;
    for (int k = 1; k <= kChannelCount; ++k)
        windows.Section.Freq[static_cast<size_t>(k - 1)].Checked =
            !stations.empty() && stations[0].ChannelUsed[k] != 0;
}

void PrepareProcessWindows(const TKavRecords &records, ProcessWindows &windows) {
    const TKavSurveyData &data = records.Data;
    if (!data.Loaded) return;
    // Limits throws before any field changes when the survey's ranges do not fit a spin button.
    const SpinLimits stations = Limits(data.MinStation, data.MaxStation, "station");
    const SpinLimits lines = Limits(data.MinLine, data.MaxLine, "line");
    // The orthogonal and chaotic groups exclude each other: each field is enabled only for the
    // survey's grid kind, and a frequency field only while its all-frequencies box is off.
    if (windows.Map.Visible) {
        MapProcessFields &map = windows.Map;
        const bool orthogonal = data.ChaoticGrid == 0;
        map.ProcessEnabled = true;
        map.OrtGrid = orthogonal;
        map.OrtGroupEnabled = orthogonal;
        map.ChaoticGroupEnabled = !orthogonal;
        for (EditState *field : {&map.MinStation, &map.MaxStation, &map.MinLine, &map.MaxLine})
            field->Enabled = orthogonal;
        map.AllFreq.Enabled = orthogonal;
        map.OrtNFreq.Enabled = orthogonal && !map.AllFreq.Checked;
        for (EditState *field : {&map.ChaMinStation, &map.ChaMaxStation})
            field->Enabled = !orthogonal;
        map.ChaAllFreq.Enabled = map.GPSCoord.Enabled = !orthogonal;
        map.ChaNFreq.Enabled = !orthogonal && !map.ChaAllFreq.Checked;
        map.CoordFile.Enabled = !orthogonal && !map.GPSCoord.Checked;
        // The fields are filled with the survey's full range, and the spin limits are set to the
        // same range.
        if (orthogonal) {
            map.MinStation.Text = std::to_string(data.MinStation);
            map.MaxStation.Text = std::to_string(data.MaxStation);
            map.MinLine.Text = std::to_string(data.MinLine);
            map.MaxLine.Text = std::to_string(data.MaxLine);
            map.StationLimits = stations;
            map.LineLimits = lines;
        } else {
            map.ChaMinStation.Text = std::to_string(data.MinStation);
            map.ChaMaxStation.Text = std::to_string(data.MaxStation);
            map.ChaStationLimits = stations;
        }
    }
    if (windows.Section.Visible) {
        SectionProcessFields &section = windows.Section;
        section.ProcessEnabled = true;
        section.DepthScale.Enabled = true;
        section.MinStation.Enabled = section.MaxStation.Enabled = section.AlongLine;
        section.MinLine.Enabled = section.MaxLine.Enabled = !section.AlongLine;
        // The direction and the single line or station field open only when not all sections are
        // processed.
        if (!section.AllSections.Checked) {
            section.DirectionEnabled = true;
            (section.AlongLine ? section.LineNumber : section.StationNumber).Enabled = true;
        }
        section.AllSections.Enabled = true;
        SelectSectionChannels(records, windows);
        for (CheckState &box : section.Freq)
            box.Enabled = true;
        // The fields of both directions are filled so that switching direction finds survey values
        // ready, and the single line and station start at the lowest.
        section.MinStation.Text = section.StationNumber.Text = std::to_string(data.MinStation);
        section.MaxStation.Text = std::to_string(data.MaxStation);
        section.MinLine.Text = section.LineNumber.Text = std::to_string(data.MinLine);
        section.MaxLine.Text = std::to_string(data.MaxLine);
        section.StationLimits = stations;
        section.LineLimits = lines;
    }
}

void FillWindowsAfterLoad(TKavRecords &records, ProcessWindows &windows,
                          const ProcessingEnvironment &environment) {
    // The output name is built before the windows are filled. ShowSurveyInfo and
    // PrepareProcessWindows do nothing without a loaded survey.
    BuildOutputName(records, windows, environment);
    ShowSurveyInfo(records, windows, environment);
    PrepareProcessWindows(records, windows);
}

} // namespace orvex
