// orvex-process: the processing engine without a display. It loads a survey,
// sets the controls of the Process Options, Common Process and Map or Section
// Process windows from its flags through the same option rules the windows
// use, runs a map or section (or a batch of them), hands the data sheets to the
// map server when asked, and prints the files it wrote.
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/processing/kav_records.h"
#include "orvex/processing/option_rules.h"
#include "orvex/processing/runs.h"
#include "orvex/processing/writers.h"
#include "orvex/prompts.h"
#include "orvex/surfer/builder.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/survey/load.h"
#include "orvex/text.h"

#include "map_flags.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace orvex;
using namespace orvex::tools;

namespace {

// The defaults named here are not applied by Parse. They come from the windows' own initial
// states, so this text has to be kept in step with those by hand.
const char *kHelp = R"(Usage: orvex-process SURVEY [options]

Processes a survey data file (.kav) or legacy file into the tables the
workbench writes, without a display. The defaults are the initial states of
the processing windows: a map of frequency 1 over the whole survey, apparent
resistivity, modulus, Surfer data sheet.

What to process (one of):
  --map                      a map of one frequency (the default)
  --along LINE               a section along line LINE
  --across STATION           a section across the lines at station STATION
  --freq K                   map: frequency number 1..14 (default 1)
  --stations A:B             map or section along a line: stations A to B
  --lines A:B                map or section across lines: lines A to B
  --all                      a batch: from the frequency, line or station given
                             up to 14, the last line or the last station
  --section-freqs K,K,...    section frequencies (default: the channels of the
                             survey's first record)

Process options:
  --units signal|cond|res|ppm          output units (default res)
  --component mod|quad|inph|phase      field component (default mod)
  --format sheet|sounding|profile|inversion
                                       table layout (default sheet; inversion
                                       only with signal units)
  --signal-type standard|custom|volts  signal scaling under signal units
  --phase-correction on|off            (free only with signal units and custom)
  --by-current on|off
  --by-freq on|off
  --subtract-zero on|off
  --log10                              write decimal logarithms
  --volt-limits MIN:MAX                accepted voltage range, microvolts
  --app-limits MIN:MAX                 clamp of apparent values
  --filter NPOINTS:DEGREE              sounding-curve filter, NPOINTS 3..9
  --scale-coefs C1,...,C14             per-frequency coefficients, frequency 1
                                       first; switches them on
  --coord-type local|gps               coordinates of a chaotic survey
  --coord-file FILE.crd                chaotic map: positions from FILE
                                       instead of the records' GPS coordinates
  --log-file                           also write the .log file
  --current-file                       also write the .cur file

Maps (with the data sheet layout; sections are gridded in the plane of
position and depth):
  --use-surfer               grid the data sheet into the .grd file of the
                             same name beside it ("Use Surfer")
  --create-map               also draw the grid into the .srf map document of
                             the same name ("Create and Show Map"; implies
                             --use-surfer); orvex-render DOCUMENT PICTURE.png
                             draws the document as a picture
  --columns N, --rows N      grid nodes along x and y; either one clears "D"
                             for both, and the other keeps its field's 100
                             (default: the map server's, 100 along the longer
                             side)
  --rsquared R               R squared of the gridding (default: the server's)
  --levels N                 N contour levels from the grid's lowest to its
                             highest value, N from 2 (default: the map
                             server's, a round interval)
  --color-map cyan-orange|blue-red|yellow-brown|rainbow|invert-rainbow
                             level colours (default rainbow)
  --show-scale               draw the colour scale beside the map
  --major-interval X         spacing of the axes' major ticks (default: the
                             map server's)
  --page A3|A4|A5            page size (default A4)
  --landscape                a landscape page (default portrait)
  --margins L,R,T,B          page margins, cm (default 1,1,1,1)
  --no-map-server            start as if the map server could not be created
                             (so does the environment ORVEX_NO_MAP_SERVER=1)

Common options:
  --x-step S, --y-step S     station and line steps of the positions, m
                             (default: the survey's)
  --depth-scale D            vertical scale of sections (default 1.0)
  --x-mirror, --y-mirror     turn the X or Y positions round
  --xy-change                swap the X and Y columns of a map data sheet
  --out FILE-OR-FOLDER       the output file, or the folder for the built name
                             (default: the built name beside the survey)
  --calibration-dir DIR      folder of the Orvex_Kav#N.ini files (default: the
                             folder of this program)
  --help                     this text

The option rules of the windows apply: a control they lock keeps its state,
and the tool says so on standard error. It prints each file it wrote and the
closing message; the map server's grids and documents follow their data
sheet. Exit status: 0 success, 1 the run failed, 2 usage error.
)";

// Notes go to standard error, so they never mix with the list of written files on standard output.
void Note(const std::string &text) {
    std::fprintf(stderr, "orvex-process: note: %s\n", text.c_str());
}

// Information goes to standard output with the files; warnings and errors to
// standard error.
class ToolPrompts : public ConsolePrompts {
public:
    // Information messages are printed to standard output and answered Ok without waiting for
    // input. Every other message type keeps the console behaviour of ConsolePrompts.
    ModalResult Message(const MessageRequest &request) override {
        if (request.type != MessageType::Information) return ConsolePrompts::Message(request);
        std::printf("%s\n", request.text.c_str());
        return ModalResult::Ok;
    }
};

// Range holds both ends as parsed from A:B. Their order is not checked; each end is later clamped
// on its own, so first may exceed last.
struct Range {
    long long first, last;
};

// Request holds the parsed flags. Every optional stays empty unless its flag was given, so only
// the controls the user named are changed, and the rest keep the states the windows gave them.
struct Request {
    std::string survey;
    enum class Kind { Map, Along, Across } kind = Kind::Map;
    // Holds a line number for --along or a station number for --across. For a map it is not read.
    long long sectionNumber = 0;
    std::optional<long long> freq;
    std::optional<Range> stations, lines;
    bool all = false;
    std::optional<std::vector<int>> sectionFreqs;
    // Each holds the position of the chosen word in its flag's list, and that position is written
    // straight into the radio group. For example, --units res gives 2.
    std::optional<int> units, component, format, signalType, coordType;
    std::optional<bool> phaseCorrection, byCurrent, byFreq, subtractZero;
    bool log10 = false, logFile = false, currentFile = false;
    // The values are kept as the validated text that is written into the edit fields. For filter,
    // the first member is the point count in decimal.
    std::optional<std::pair<std::string, std::string>> voltLimits, appLimits, filter;
    std::optional<std::vector<std::string>> scaleCoefs;
    std::optional<std::string> xStep, yStep, depthScale, coordFile, out, calibrationDir;
    bool xMirror = false, yMirror = false, xyChange = false;
    // --create-map also sets useSurfer, so createMap implies useSurfer.
    bool useSurfer = false, createMap = false, noMapServer = false;
    // The "SurfOpt" and "SurfPage" controls asked for.
    MapFlags map;
};

// Splits on ':' and requires exactly two parts, so "5" and "1:2:3" are refused. The parts
// themselves are checked by the caller.
std::pair<std::string, std::string> Pair(const std::string &flag, const std::string &text) {
    const std::vector<std::string> parts = Split(text, ':');
    if (parts.size() != 2) throw UsageError(flag + " takes two values as A:B, not '" + text + "'");
    return {parts[0], parts[1]};
}

// Both ends must be integers; their order and bounds are left to the field clamping in SetRange.
Range IntegerRange(const std::string &flag, const std::string &text) {
    const auto [a, b] = Pair(flag, text);
    return {Integer(flag, a), Integer(flag, b)};
}

// Same scheme as the other tool's parser: value() consumes the next argument, --help exits at
// once, and the cross-flag checks run only after the loop.
Request Parse(int argc, char **argv) {
    Request r;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(flag + " needs a value");
            return argv[++i];
        };
        // "off" is at position 0 and "on" at position 1, so the lambda returns true only for "on".
        const auto onOff = [&] { return Choice(flag, value(), {"off", "on"}) == 1; };
        if (flag == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (flag == "--map") {
            r.kind = Request::Kind::Map;
        } else if (flag == "--along" || flag == "--across") {
            r.kind = flag == "--along" ? Request::Kind::Along : Request::Kind::Across;
            // A later --map keeps this number, but a map never reads it.
            r.sectionNumber = Integer(flag, value());
        } else if (flag == "--freq") {
            r.freq = Integer(flag, value());
            if (*r.freq < 1 || *r.freq > 14) throw UsageError("--freq takes 1 to 14");
        } else if (flag == "--stations") {
            r.stations = IntegerRange(flag, value());
        } else if (flag == "--lines") {
            r.lines = IntegerRange(flag, value());
        } else if (flag == "--all") {
            r.all = true;
        } else if (flag == "--section-freqs") {
            // emplace starts an empty list, so a repeated --section-freqs replaces the earlier
            // one. A frequency repeated within one list just ticks the same box twice.
            r.sectionFreqs.emplace();
            for (const std::string &part : Split(value(), ',')) {
                const long long k = Integer(flag, part);
                if (k < 1 || k > 14) throw UsageError("--section-freqs takes frequencies 1 to 14");
                r.sectionFreqs->push_back(static_cast<int>(k));
            }
        } else if (flag == "--units") {
            r.units = Choice(flag, value(), {"signal", "cond", "res", "ppm"});
        } else if (flag == "--component") {
            r.component = Choice(flag, value(), {"mod", "quad", "inph", "phase"});
        } else if (flag == "--format") {
            r.format = Choice(flag, value(), {"sheet", "sounding", "profile", "inversion"});
        } else if (flag == "--signal-type") {
            r.signalType = Choice(flag, value(), {"standard", "custom", "volts"});
        } else if (flag == "--phase-correction") {
            r.phaseCorrection = onOff();
        } else if (flag == "--by-current") {
            r.byCurrent = onOff();
        } else if (flag == "--by-freq") {
            r.byFreq = onOff();
        } else if (flag == "--subtract-zero") {
            r.subtractZero = onOff();
        } else if (flag == "--log10") {
            r.log10 = true;
        } else if (flag == "--volt-limits" || flag == "--app-limits") {
            auto [a, b] = Pair(flag, value());
            (flag == "--volt-limits" ? r.voltLimits : r.appLimits) =
                std::pair{Number(flag, a), Number(flag, b)};
        } else if (flag == "--filter") {
            auto [n, degree] = Pair(flag, value());
            // The point count is checked against 3..9 and stored as decimal text. The degree is
            // only checked to be a number.
            const long long points = Integer(flag, n);
            if (points < 3 || points > 9) throw UsageError("--filter takes 3 to 9 points");
            r.filter = std::pair{std::to_string(points), Number(flag, degree)};
        } else if (flag == "--scale-coefs") {
            r.scaleCoefs = Split(value(), ',');
            // Exactly 14 values are needed, one per frequency, with frequency 1 first;
            // SetProcessOptions reverses them.
            if (r.scaleCoefs->size() != 14)
                throw UsageError("--scale-coefs takes 14 coefficients, frequency 1 first");
            for (std::string &c : *r.scaleCoefs)
                c = Number(flag, c);
        } else if (flag == "--coord-type") {
            r.coordType = Choice(flag, value(), {"local", "gps"});
        } else if (flag == "--coord-file") {
            r.coordFile = value();
        } else if (flag == "--log-file") {
            r.logFile = true;
        } else if (flag == "--current-file") {
            r.currentFile = true;
        } else if (flag == "--x-step" || flag == "--y-step" || flag == "--depth-scale") {
            (flag == "--x-step"   ? r.xStep
             : flag == "--y-step" ? r.yStep
                                  : r.depthScale) = Number(flag, value());
        } else if (flag == "--x-mirror") {
            r.xMirror = true;
        } else if (flag == "--y-mirror") {
            r.yMirror = true;
        } else if (flag == "--xy-change") {
            r.xyChange = true;
        } else if (flag == "--out") {
            r.out = value();
        } else if (flag == "--calibration-dir") {
            r.calibrationDir = value();
        } else if (flag == "--use-surfer") {
            r.useSurfer = true;
        } else if (flag == "--create-map") {
            r.useSurfer = r.createMap = true;
        } else if (flag == "--no-map-server") {
            r.noMapServer = true;
        } else if (r.map.Take(flag, value)) {
        } else if (!flag.empty() && flag[0] == '-') {
            throw UsageError("unknown option " + flag);
        } else if (r.survey.empty()) {
            r.survey = flag;
        } else {
            throw UsageError("more than one survey given: " + flag);
        }
    }
    if (r.survey.empty()) throw UsageError("no survey given");
    // These checks run after the loop, so they apply whatever order the flags were given in.
    if (r.kind != Request::Kind::Map && (r.freq || r.coordFile))
        throw UsageError("--freq and --coord-file belong to maps");
    if (r.kind == Request::Kind::Map && r.sectionFreqs)
        throw UsageError("--section-freqs belongs to sections");
    const MapFlags &m = r.map;
    // Because --create-map also sets useSurfer, the gridding flags are accepted with either
    // --use-surfer or --create-map.
    if (!r.useSurfer && (m.columns || m.rows || m.rSquared))
        throw UsageError("--columns, --rows and --rsquared belong to --use-surfer");
    if (!r.createMap && (m.levels || m.majorInterval || m.colorMap || m.showScale || m.page ||
                         m.landscape || m.margins))
        throw UsageError("--levels, --color-map, --show-scale, --major-interval, --page, "
                         "--landscape and --margins belong to --create-map");
    return r;
}

// A check box the user asks for: ticked through its handler when enabled,
// otherwise left as the rules hold it, with a note when that is not what was asked.
void Tick(CheckState &box, bool wanted, const char *caption,
          void (*handler)(ProcessOptionsControls &), ProcessOptionsControls &controls) {
    // Returns without a note when the box already has the wanted state, even if it is locked. When
    // the state differs and the box is disabled, the note names the state it is locked in.
    // Otherwise the box is set and its handler runs; a null handler means no other control follows
    // this box.
    if (box.Checked == wanted) return;
    if (!box.Enabled) {
        Note(std::string("\"") + caption + "\" is locked " + (box.Checked ? "on" : "off") +
             " by the other options");
        return;
    }
    box.Checked = wanted;
    if (handler) handler(controls);
}

// An item of a radio group the rules may have shortened: asking for one that is
// not offered is a usage error, as the window offers no way to choose it.
void Select(ChoiceState &choice, int index, const char *flag) {
    // Only positions past the end of the offered items are refused. The index comes from Choice
    // and is never negative.
    if (index >= static_cast<int>(choice.Items.size()))
        throw UsageError(std::string(flag) + " asks for a choice these units do not offer");
    choice.ItemIndex = index;
}

// The radio groups go first, in the order units, component, signal type, format. Each is followed
// by its click handler or UpdateOptionRules, so the next step checks the items and enabled states
// left by the previous one. The check boxes come after the radio groups, so they are judged
// against the final rules.
void SetProcessOptions(const Request &r, ProcessOptionsControls &c) {
    if (r.units) {
        c.OutputUnits.ItemIndex = *r.units;
        OnOutputUnitsClick(c);
    }
    if (r.component) {
        Select(c.FieldComponent, *r.component, "--component phase");
        UpdateOptionRules(c);
    }
    if (r.signalType) {
        // A locked group is left as it is when it differs from the request, with a note naming the
        // item it keeps. When the request equals the locked item, the assignment changes nothing.
        if (!c.SignalType.Enabled && c.SignalType.ItemIndex != *r.signalType)
            Note("\"Signal Type\" is locked on \"" +
                 c.SignalType.Items[size_t(c.SignalType.ItemIndex)] + "\" by the other options");
        else
            c.SignalType.ItemIndex = *r.signalType;
        UpdateOptionRules(c);
    }
    if (r.format) {
        Select(c.OutputFormat, *r.format, "--format inversion");
        UpdateOptionRules(c);
    }
    if (r.phaseCorrection)
        Tick(c.PhaseCorrection, *r.phaseCorrection, "Phase Correction", OnPhaseCorrectionClick, c);
    if (r.byCurrent) Tick(c.CurrentNorm, *r.byCurrent, "By Current", OnCurrentNormClick, c);
    if (r.byFreq) Tick(c.Freq2Norm, *r.byFreq, "By Freq.", nullptr, c);
    if (r.subtractZero) Tick(c.MinusAir, *r.subtractZero, "Substract Zero", nullptr, c);
    // Set unconditionally, so the box is cleared when --log10 is absent.
    c.LogValues.Checked = r.log10;
    if (r.voltLimits) {
        // Unlike the apparent limits, this box is ticked directly, with no check of Enabled and no
        // handler.
        c.VoltLimits.Checked = true;
        c.VoltMin.Text = r.voltLimits->first;
        c.VoltMax.Text = r.voltLimits->second;
    }
    if (r.appLimits) {
        // Min and max are written even when Tick left the box locked off.
        Tick(c.AppLimits, true, "Apparent Limits", nullptr, c);
        c.AppMin.Text = r.appLimits->first;
        c.AppMax.Text = r.appLimits->second;
    }
    if (r.filter) {
        Tick(c.SFilter, true, "Sounding Curve Filter", nullptr, c);
        c.SFilterNPoints.Text = r.filter->first;
        c.SFilterDegree.Text = r.filter->second;
    }
    // Runs after all three limit boxes are settled, so each set of limit fields follows its box's
    // final state.
    UpdateLimitControls(c);
    if (r.scaleCoefs) {
        c.ApplyScaleCoef.Checked = true;
        // The lines are kept highest frequency first. For example, C1..C14 on the command line
        // become lines C14..C1.
        c.ScaleCoefLines.assign(r.scaleCoefs->rbegin(), r.scaleCoefs->rend()); // highest first
    }
    if (r.coordType) c.CoordType.ItemIndex = *r.coordType;
    c.CreateLogFile.Checked = r.logFile;
    c.CreateCurrentFile.Checked = r.currentFile;

    // The map flags go in last, into the same option controls.
    r.map.Apply(c);
}

// A number typed into a station or line field and then left: the field clamps it
// to the survey's bounds.
std::string Clamped(long long value, int32_t lo, int32_t hi, const char *what) {
    // A one-off field holds the number as text, and ClampField bounds it as the window does when
    // the field is left. If the text comes back changed, for example for 120 in a field bounded
    // 1..100, a note reports the value used.
    EditState field{std::to_string(value)};
    ClampField(field, {lo, hi});
    if (field.Text != std::to_string(value))
        Note(std::string(what) + " " + std::to_string(value) + " lies outside the survey's " +
             std::to_string(lo) + ".." + std::to_string(hi) + "; " + field.Text + " is used");
    return field.Text;
}

// Without a range, the fields keep what loading put in them. With one, each end is clamped to the
// survey's bounds on its own.
void SetRange(const std::optional<Range> &range, EditState &first, EditState &last, int32_t lo,
              int32_t hi, const char *what) {
    if (!range) return;
    first.Text = Clamped(range->first, lo, hi, what);
    last.Text = Clamped(range->last, lo, hi, what);
}

void SetProcessWindow(const Request &r, const TKavSurveyData &data, ProcessWindows &w) {
    // A non-zero ChaoticGrid selects the chaotic map fields and the coordinate handling; zero
    // selects the orthogonal grid.
    const bool chaotic = data.ChaoticGrid != 0;
    if (r.kind == Request::Kind::Map) {
        MapProcessFields &map = w.Map;
        if (chaotic) {
            if (r.freq) map.ChaNFreq.Text = std::to_string(*r.freq);
            // Set whether or not --all was given, so a missing --all clears the box.
            map.ChaAllFreq.Checked = r.all;
            SetRange(r.stations, map.ChaMinStation, map.ChaMaxStation, data.MinStation,
                     data.MaxStation, "station");
            if (r.lines) Note("a chaotic survey has no lines; --lines is ignored");
            if (r.coordFile) {
                map.GPSCoord.Checked = false; // the box's handler enables the file field
                map.CoordFile = {*r.coordFile, true};
            }
        } else {
            if (r.freq) map.OrtNFreq.Text = std::to_string(*r.freq);
            map.AllFreq.Checked = r.all;
            SetRange(r.stations, map.MinStation, map.MaxStation, data.MinStation, data.MaxStation,
                     "station");
            SetRange(r.lines, map.MinLine, map.MaxLine, data.MinLine, data.MaxLine, "line");
            if (r.coordFile)
                Note("an orthogonal survey is placed by its grid; --coord-file is ignored");
        }
        return;
    }
    SectionProcessFields &section = w.Section;
    if (r.kind == Request::Kind::Along) {
        // Along a line, the section number is a line, so it is clamped to the line bounds, and the
        // range given is over stations.
        section.LineNumber.Text = Clamped(r.sectionNumber, data.MinLine, data.MaxLine, "line");
        SetRange(r.stations, section.MinStation, section.MaxStation, data.MinStation,
                 data.MaxStation, "station");
        if (r.lines) Note("a section along a line covers stations; --lines is ignored");
    } else {
        // Across the lines, the section number is a station, so it is clamped to the station
        // bounds, and the range given is over lines.
        section.StationNumber.Text =
            Clamped(r.sectionNumber, data.MinStation, data.MaxStation, "station");
        SetRange(r.lines, section.MinLine, section.MaxLine, data.MinLine, data.MaxLine, "line");
        if (r.stations) Note("a section across lines covers lines; --stations is ignored");
    }
    // Like the map's all-frequencies box, this is set on every run and cleared without --all.
    section.AllSections.Checked = r.all;
    if (r.sectionFreqs) {
        // Every box is cleared first, so the list replaces the default channels instead of adding
        // to them. Parse keeps each k within 1..14, so the index runs 0..13.
        for (CheckState &box : section.Freq)
            box.Checked = false;
        for (int k : *r.sectionFreqs)
            section.Freq[size_t(k - 1)].Checked = true;
    }
    if (r.depthScale) section.DepthScale.Text = *r.depthScale;
}

void SetCommonWindow(const Request &r, bool chaotic, CommonProcessFields &common) {
    // Loading ticked "Use Surfer" wherever the layout and the map server allow it.
    if (r.useSurfer && !common.UseSurfer.Enabled)
        throw UsageError("--use-surfer needs the data sheet layout (--format sheet)");
    // The box is set, then its handler runs, and CreateMap is written after that. This keeps the
    // handler from overriding what --create-map asked for.
    common.UseSurfer.Checked = r.useSurfer;
    OnUseSurferClick(common);
    common.CreateMap.Checked = r.createMap;
    // This lambda only ever turns a box on. A box that is not available only draws a note, unlike
    // Use Surfer above.
    const auto tick = [](CheckState &box, bool wanted, const char *caption) {
        if (!wanted) return;
        if (box.Enabled)
            box.Checked = true;
        else
            Note(std::string("\"") + caption + "\" is not available for this layout and window");
    };
    tick(common.XMirror, r.xMirror, "X Mirror");
    tick(common.YMirror, r.yMirror, "Y Mirror");
    tick(common.XYChange, r.xyChange, "XY Change");
    // The steps are still written into their fields; the note only says they have no effect here.
    if ((r.xStep || r.yStep) && chaotic)
        Note("a chaotic survey is placed by its coordinates; the steps play no part");
    if (r.xStep) common.XStep.Text = *r.xStep;
    if (r.yStep) common.YStep.Text = *r.yStep;
}

// Prints the grids and documents the map server wrote, after the tables.
class PrintingMapBuilder : public MapBuilder {
public:
    // Forwards each call to the wrapped builder, then prints the names derived from its inputs: a
    // .grd beside each data sheet and a .srf beside each grid. The printed names come from
    // ChangeExtension, not from checking the disk. If the wrapped call throws, nothing is printed
    // for it.
    explicit PrintingMapBuilder(MapBuilder &builder) : builder_(builder) {}
    void GridDataFiles(const std::vector<std::string> &dataFiles,
                       const TKavSurfOpt &options) override {
        builder_.GridDataFiles(dataFiles, options);
        for (const std::string &file : dataFiles)
            std::printf("%s\n", ChangeExtension(file, ".grd").c_str());
    }
    void CreateMapDocuments(const std::vector<std::string> &gridFiles, bool batchInProgress,
                            const TKavSurfOpt &options) override {
        builder_.CreateMapDocuments(gridFiles, batchInProgress, options);
        for (const std::string &file : gridFiles)
            std::printf("%s\n", ChangeExtension(file, ".srf").c_str());
    }
    // Forwarded only; closing documents writes no file to report.
    void CloseOpenDocuments() override { builder_.CloseOpenDocuments(); }

private:
    // Not owned. In Process the wrapped builder is a local declared before this one, so it
    // outlives it.
    MapBuilder &builder_;
};

// Order matters. The environment and map server come first, then the options rules, then the
// survey load, then the window fields from the flags. The output name is built before --out may
// replace it, and the run comes last.
int Process(const Request &r) {
    ToolPrompts prompts;
    ProcessingEnvironment environment(prompts);
    // The map server, created as the workbench creates it at start-up; without a
    // display its window is never drawn.
    SurferContext surfer;
    // A failed connection only matters when --use-surfer is asked for. Otherwise the run goes on,
    // and the windows see the server as unavailable.
    environment.SurferAvailable = ConnectSurfer(
        surfer, MapEngineFactory(r.noMapServer || MapServerSwitchedOffByEnvironment()), prompts,
        {});
    if (r.useSurfer && !environment.SurferAvailable)
        throw Error("--use-surfer needs the map server, which could not be created");
    SurferMapBuilder builder(surfer);
    PrintingMapBuilder printing(builder);
    // Points at a local of this function, so it stays valid only for this call.
    environment.Maps = &printing;
    if (r.calibrationDir)
        environment.CalibrationFolder = r.calibrationDir->empty() || r.calibrationDir->back() == '/'
                                            ? *r.calibrationDir
                                            : *r.calibrationDir + "/";
    // Table names are printed as the run reports them; unlike orvex-maps, they are not made
    // absolute.
    environment.TablesWritten = [](const std::vector<std::string> &files) {
        for (const std::string &file : files)
            std::printf("%s\n", file.c_str());
    };

    auto records = std::make_unique<TKavRecords>();
    auto windows = std::make_unique<ProcessWindows>();
    // The creation rules run before the flags are applied, so SetProcessOptions sees the windows'
    // initial enabled states.
    ApplyRulesOnCreation(windows->Options);
    SetProcessOptions(r, windows->Options);
    windows->Map.Visible = r.kind == Request::Kind::Map;
    windows->Section.Visible = !windows->Map.Visible;
    // True for maps as well, but only the section window reads it, and that window is hidden for
    // maps.
    windows->Section.AlongLine = r.kind != Request::Kind::Across;

    LoadSurveyFile(records->Data, r.survey);
    // A survey that cannot be read ends the run with exit status 1, before any window field is set
    // from the flags.
    if (!records->Data.Loaded) throw InputOutputError("\"" + r.survey + "\" could not be read");
    windows->Common.InputFile = r.survey;
    // Loading fills the fields from the survey first, and the flags then overwrite them.
    // BuildOutputName comes after both, so the built name reflects the final settings.
    FillWindowsAfterLoad(*records, *windows, environment);
    SetCommonWindow(r, records->Data.ChaoticGrid != 0, windows->Common);
    SetProcessWindow(r, records->Data, *windows);
    BuildOutputName(*records, *windows, environment);

    if (r.out) {
        // An existing folder only redirects the built names. With --all, a file name is refused
        // because each run of the batch writes its own table. A bare name gets "./" in front, so
        // "t.dat" becomes "./t.dat" and carries a folder part.
        if (IsDirectory(*r.out)) {
            environment.OutputFolder = *r.out;
        } else if (r.all) {
            throw UsageError("with --all, --out names the folder the tables go to");
        } else {
            windows->Common.OutFile.Text = FolderOf(*r.out).empty() ? "./" + *r.out : *r.out;
        }
    }
    // --all hands the whole batch to RunBatch; otherwise a single RunProcessing call is made. A
    // false result from either gives exit status 1.
    const bool done = r.all ? RunBatch(*records, *windows, environment)
                            : RunProcessing(*records, *windows, environment);
    return done ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    // As in orvex-maps, usage errors give status 2 with a hint, and every other std::exception
    // gives status 1.
    try {
        return Process(Parse(argc, argv));
    } catch (const UsageError &e) {
        std::fprintf(stderr, "orvex-process: %s\nTry 'orvex-process --help'.\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvex-process: %s\n", e.what());
        return 1;
    }
}
