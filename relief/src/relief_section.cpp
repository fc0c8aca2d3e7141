/*
 * TRSection builds a relief section in stages. ReadSectionGrid stores the grid's extents and
 * column count. LoadRelief then parses a topographic file and fits a spline through it, evaluated
 * at those columns. Process converts the grid to XYZ text through the map server and rewrites each
 * node's y, shifted by its column's elevation. It then grids, smooths and blanks the result with
 * the two polygons and draws the document. Each step is wrapped so its failure names it, and the
 * run's files are deleted afterwards. Words, ForEachLine and Field are shared by the topographic
 * parser and the XYZ and polygon writers, and every map-server call writes its objects into the
 * shared SurferContext.
 */
#include "orvex/relief/relief_section.h"

#include "curvefit.h"
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/text.h"
#include "splines.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace orvex {

namespace {

// The blank value of the map server's grids (as written in its XYZ files).
constexpr double kBlankNode = 1.70141e38;
// Every written line ends with a carriage return and a line feed.
constexpr const char *kLineEnd = "\r\n";

// The blank-separated words of a line.
std::vector<std::string_view> Words(std::string_view line) {
    // Splits on blanks and tabs only, and runs of them give no empty words. "  1.5\t 20 x" gives
    // "1.5", "20", "x".
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

bool FiniteNumber(std::string_view word, double &value) {
    // A leading '+' is removed before parsing, so "+3" reads as 3. Infinite and NaN values are
    // refused.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    return TryParseReal(word, '.', value) && std::isfinite(value);
}

// Splits text into lines, a trailing carriage return dropped.
template <typename Each> void ForEachLine(std::string_view text, Each each) {
    // Lines are numbered from 1. A last line without '\n' is still visited, and a final '\n' adds
    // no empty line.
    int number = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A callback that returns false stops the walk, so the rest of the text is never split.
        if (!each(++number, line)) return;
        start = end + 1;
    }
}

std::string FileLine(const std::string &path, int line) {
    return "\"" + path + "\", line " + std::to_string(line);
}

// R(12.5), with a blank before a number that fills its field.
std::string Field(double value) {
    // Example: 123456.12345 takes all 12 characters, so it becomes " 123456.12345". 1.5 is already
    // padded and stays "     1.50000".
    std::string text = FormatFixed(value, 12, 5);
    if (text.front() != ' ') text.insert(text.begin(), ' ');
    return text;
}

std::string Vertex(double x, double y) {
    return Field(x) + Field(y) + kLineEnd;
}

// Runs one step of a run; a failure names the step.
template <typename Step> void RunStep(const char *what, Step step) {
    try {
        step();
    } catch (const std::exception &error) {
        throw Error(std::string("The relief section failed while ") + what + ": " + error.what());
    }
}

} // namespace

TopoProfile ParseTopoText(std::string_view text, const std::string &path) {
    TopoProfile profile;
    // -1 means the count line has not been read. The count must be on the very first line, and a
    // blank first line is refused.
    long long count = -1;
    int lastLine = 0;
    ForEachLine(text, [&](int number, std::string_view line) {
        lastLine = number;
        const std::vector<std::string_view> words = Words(line);
        if (count < 0) {
            if (words.empty() || !TryParseInteger(words[0], count))
                throw InputOutputError("The topographic file " + FileLine(path, number) +
                                       ": the first line must hold the number of points");
            if (count < 1 || count > kMaxTopoPoints)
                throw InputOutputError("The topographic file " + FileLine(path, number) +
                                       ": it announces " + std::to_string(count) +
                                       " points, but a profile holds 1 to " +
                                       std::to_string(kMaxTopoPoints));
            profile.X.reserve(static_cast<size_t>(count));
            profile.Y.reserve(static_cast<size_t>(count));
            return true;
        }
        // Blank lines between points are skipped and not counted.
        if (words.empty()) return true;
        double x = 0, y = 0;
        if (words.size() < 2 || !FiniteNumber(words[0], x) || !FiniteNumber(words[1], y))
            throw InputOutputError("The topographic file " + FileLine(path, number) +
                                   ": a distance and an elevation are expected, not \"" +
                                   std::string(line) + "\"");
        profile.X.push_back(x);
        profile.Y.push_back(y);
        // Returning false after the count-th point leaves anything further in the file unread.
        return profile.Count() < count;
    });
    // Empty text visits no line, so the count stays -1.
    if (count < 0) throw InputOutputError("The topographic file \"" + path + "\" is empty");
    if (profile.Count() < count)
        throw InputOutputError("The topographic file " + FileLine(path, lastLine + 1) +
                               ": the file ends after " + std::to_string(profile.Count()) +
                               " of its " + std::to_string(count) + " points");
    return profile;
}

TopoProfile ReadTopoFile(const std::string &path) {
    return ParseTopoText(ReadWholeFile(path), path);
}

double ProfileValue(int method, const TopoProfile &profile, double x) {
    using Spline = double (*)(int32_t, const double *, const double *, double);
    // The order matches InterpMethod and kInterpMethodNames, so a list index selects its own
    // spline.
    static constexpr std::array<Spline, 4> kSplines = {CSPLNSMPL, CSPLNAKM, CSPLNCON, CSPLNSMTH};
    if (method < 0 || method >= static_cast<int>(kSplines.size())) return 0;
    const double value = kSplines[static_cast<size_t>(method)](profile.Count(), profile.X.data(),
                                                               profile.Y.data(), x);
    // NaN is how the export signals a refusal. Trailing newlines and blanks are trimmed from the
    // library's message before it is shown.
    if (std::isnan(value)) {
        std::string message = CURVEFIT_LASTERROR();
        while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
            message.pop_back();
        throw InvalidOperationError(std::string("The spline library refused the topographic "
                                                "profile for the ") +
                                    kInterpMethodNames[static_cast<size_t>(method)] + ":\n" +
                                    message);
    }
    return value;
}

struct ProfileSpline::Curve {
    int method = -1; // outside 0..3: the value is 0
    curvefit::PiecewiseCubic cubic;
};

ProfileSpline::ProfileSpline(int method, const TopoProfile &profile)
    : curve_(std::make_unique<Curve>()) {
    // Out-of-range methods leave curve_->method at -1, so operator() returns 0, the same as
    // ProfileValue.
    if (method < 0 || method > 3) return;
    // The export first: it refuses the profile with the library's own message.
    ProfileValue(method, profile, profile.Count() > 0 ? profile.X[0] : 0.0);
    const int n = profile.Count();
    const double *x = profile.X.data(), *f = profile.Y.data();
    curvefit::PiecewiseCubic &cubic = curve_->cubic;
    bool fitted = false;
    // The cases follow the same method order as kSplines.
    switch (method) {
    case 0:
        fitted = curvefit::SPLENDS(n, x, f, {}, {}, cubic);
        break;
    case 1:
        fitted = curvefit::SPLAKIMA(n, x, f, cubic);
        break;
    case 2:
        fitted = curvefit::SPLSHAPE(n, x, f, cubic);
        break;
    case 3:
        fitted = curvefit::SPLSMOOTH(n, x, f, nullptr, 0.0, cubic);
        break;
    }
    if (!fitted)
        throw InvalidOperationError(std::string("The spline library could not fit the ") +
                                    kInterpMethodNames[static_cast<size_t>(method)] +
                                    " to the topographic profile");
    // Set only after a successful fit, so a throw above leaves no half-built curve in use.
    curve_->method = method;
}

ProfileSpline::~ProfileSpline() = default;

double ProfileSpline::operator()(double x) const {
    if (curve_->method < 0) return 0;
    const double value = curvefit::SPLEVAL(curve_->cubic, x);
    if (!std::isfinite(value))
        throw InvalidOperationError(
            "The " + std::string(kInterpMethodNames[size_t(curve_->method)]) +
            " of the topographic profile is not finite at " + FormatGeneral(x));
    return value;
}

std::vector<double> ReliefAbscissas(double xMin, double xMax, int columns) {
    // Fewer than two columns would make the step below divide by zero or less.
    if (columns < 2)
        throw RangeError("A section grid needs at least 2 columns, not " + std::to_string(columns));
    std::vector<double> x(static_cast<size_t>(columns));
    const double step = (xMax - xMin) / (columns - 1);
    x.front() = xMin;
    // Example: from 0 to 1 with 11 columns, the step is 0.1. The summed tenth value would be
    // 0.9999999999999999, so the last column is set to 1 exactly below.
    for (size_t k = 1; k + 1 < x.size(); ++k)
        x[k] = x[k - 1] + step;
    x.back() = xMax;
    return x;
}

TIntRelPoints InterpolateRelief(int method, const TopoProfile &profile, double xMin, double xMax,
                                int columns, ReliefExtents &reliefExtents) {
    TIntRelPoints relief;
    relief.X = ReliefAbscissas(xMin, xMax, columns);
    relief.Y.resize(relief.X.size());
    const ProfileSpline spline(method, profile);
    for (size_t k = 0; k < relief.X.size(); ++k)
        relief.Y[k] = spline(relief.X[k]);
    relief.Count = columns;
    // The relief has at least two values here, because ReliefAbscissas refused fewer columns.
    const auto [low, high] = std::minmax_element(relief.Y.begin(), relief.Y.end());
    reliefExtents = {relief.X.front(), *high, relief.X.back(), *low};
    return relief;
}

ReliefFiles ReliefFileNames(const std::string &gridFile) {
    // Five names come from the grid's path without its extension. The two polygon names depend
    // only on the grid's folder, so grids in one folder share them.
    const std::string base = ChangeExtension(gridFile, "");
    const std::string dir = FolderOf(gridFile);
    ReliefFiles files;
    files.Xyz = base + "_XYZ.dat";
    files.ShiftedXyz = base + "_XYZ" + "_Rel.dat";
    files.ShiftedGrid = ChangeExtension(files.ShiftedXyz, ".grd");
    files.SmoothedGrid = base + "_Rel_Smth.grd";
    files.BlankedGrid = base + "_Rel_Blanked.grd";
    files.BandPolygon = dir + "ReliefBln.bln";
    files.BasePolygon = dir + "ReliefBase.bln";
    return files;
}

std::string ShiftXyzText(std::string_view xyzText, const std::string &xyzPath,
                         const TIntRelPoints &relief, double cSec, double cRel) {
    // n is the grid's column count, the length of each row.
    const size_t n = relief.Y.size();
    if (n == 0) throw RangeError("No relief has been interpolated");
    std::string out;
    out.reserve(xyzText.size() * 2);
    size_t k = 0;
    ForEachLine(xyzText, [&](int number, std::string_view line) {
        const std::vector<std::string_view> words = Words(line);
        // Blank lines are skipped and do not advance the column.
        if (words.empty()) return true;
        double x = 0, y = 0, z = 0;
        if (words.size() < 3 || !TryParseReal(words[0], '.', x) ||
            !TryParseReal(words[1], '.', y) || !TryParseReal(words[2], '.', z))
            throw RangeError("The XYZ file " + FileLine(xyzPath, number) +
                             ": three numbers x y z are expected");
        if (!(std::abs(z) >= kBlankNode * 0.999999))
            out += Field(x) + Field(cRel * relief.Y[k] + cSec * y) + Field(z) + kLineEnd;
        // k advances for blank nodes too, so the k-th node of every row stays matched with column
        // k's elevation.
        k = (k + 1) % n;
        return true;
    });
    // A non-zero k after the last line means a row was cut short.
    if (k != 0)
        throw RangeError("The XYZ file \"" + xyzPath + "\" does not hold whole rows of " +
                         std::to_string(n) + " nodes (" + std::to_string(k) +
                         " nodes of a row are left over)");
    return out;
}

std::string BandPolygonText(const TIntRelPoints &relief, const ReliefExtents &section,
                            double cRel) {
    const size_t n = relief.Y.size();
    // The header holds the vertex count: n along the top edge, n back along the bottom, and one
    // closing vertex.
    std::string text = FormatInt(static_cast<int64_t>(2 * n + 1)) + " 0" + kLineEnd;
    for (size_t k = 0; k < n; ++k)
        text += Vertex(relief.X[k], cRel * (cRel * relief.Y[k] + section.YMax));
    for (size_t k = n; k-- > 0;)
        text += Vertex(relief.X[k], cRel * (cRel * relief.Y[k] + section.YMin));
    text += Vertex(relief.X[0], cRel * relief.Y[0]);
    return text;
}

std::string BasePolygonText(const TIntRelPoints &relief, const ReliefExtents &section, double cSec,
                            double cRel) {
    const size_t n = relief.Y.size();
    std::string text = FormatInt(static_cast<int64_t>(n + 3)) + " 0" + kLineEnd;
    // lowest ends as the smallest scaled elevation and sets how far below the relief the base
    // closes.
    double lowest = cRel * relief.Y[0];
    for (size_t k = 0; k < n; ++k) {
        const double s = cRel * relief.Y[k];
        lowest = std::min(lowest, s);
        text += Vertex(relief.X[k], cRel * s);
    }
    // Example: cRel 1, lowest 50, cSec 1 and a section 200 high give a base at -150.
    const double b = cRel * (lowest - cSec * (section.YMax - section.YMin));
    // The right corner comes before the left one, so the outline runs back under the relief to its
    // start.
    text += Vertex(section.XMax, b);
    text += Vertex(section.XMin, b);
    text += Vertex(relief.X[0], cRel * cRel * relief.Y[0]);
    return text;
}

int ReliefLevelColor(int i, int nLevels) {
    // Also covers zero or negative level counts.
    if (nLevels < 2) return 0 + 256 * 255 + 65536 * 255;
    // Every quotient here is a small integer ratio: an exact half stays exact,
    // and nearbyint rounds it to the even neighbour.
    const int r = static_cast<int>(std::nearbyint((i - 1) * 255.0 / (nLevels - 1)));
    const int g = 255 - static_cast<int>(std::nearbyint((i - 1) * 153.0 / (nLevels - 1)));
    const int b = 255 - r;
    return r + 256 * g + 65536 * b;
}

IApplication &TRSection::Server() {
    // Every server operation goes through here and fails with kReliefNeedsMapServer when the
    // server is absent.
    if (!SurferAvailable(surfer_)) throw MapServerError(kReliefNeedsMapServer);
    return *surfer_.Application;
}

SectionGridInfo TRSection::ReadSectionGrid(const std::string &gridFile) {
    IApplication &server = Server();
    SectionGridInfo info;
    surfer_.PlotDocument = server.Documents()->Add(1);
    surfer_.MapFrame = surfer_.PlotDocument->Shapes()->AddContourMap(gridFile);
    surfer_.Layers = surfer_.MapFrame->Layers();
    surfer_.Layer = surfer_.Layers->Item(1);
    const std::shared_ptr<IGrid> grid = surfer_.Layer->Grid();
    info.Extents.XMin = grid->XMin();
    info.Extents.YMax = grid->YMax();
    info.Extents.XMax = grid->XMax();
    info.Extents.YMin = grid->YMin();
    info.Columns = grid->Columns();
    surfer_.PlotDocument->Close(2, gridFile);
    server.ReleaseResources();
    // Section and Columns change only after every server call has succeeded.
    Section = info.Extents;
    Columns = info.Columns;
    return info;
}

void TRSection::LoadRelief(const std::string &topoFile, int method) {
    // The profile and relief are built in locals and committed together at the end. Without a grid
    // read first, Columns is 0 and ReliefAbscissas throws.
    TopoProfile profile = ReadTopoFile(topoFile);
    ReliefExtents box;
    TIntRelPoints relief =
        InterpolateRelief(method, profile, Section.XMin, Section.XMax, Columns, box);
    Topo = std::move(profile);
    Relief = std::move(relief);
    ReliefBox = box;
    ReliefReady = true;
}

void TRSection::DrawDocument(const ReliefFiles &files, const std::string &outFile) {
    IApplication &server = Server();
    // The server is hidden while the document is built and shown again once the saved document is
    // opened.
    server.SetVisible(false);
    surfer_.PlotDocument = server.Documents()->Add(1);
    surfer_.MapFrame = surfer_.PlotDocument->Shapes()->AddContourMap(files.BlankedGrid);
    surfer_.Layers = surfer_.MapFrame->Layers();
    surfer_.Layer = surfer_.Layers->Item(1);
    surfer_.Layer->SetFilled(true);
    surfer_.Levels = surfer_.Layer->Levels();
    surfer_.Levels->Reset(1, 0, 1);
    surfer_.Layer->SetShowColorScale(true);
    // The count is read after the reset, and each level is recoloured along the ramp.
    const int levels = surfer_.Levels->Count();
    for (int i = 1; i <= levels; ++i) {
        surfer_.Level = surfer_.Levels->Item(i);
        surfer_.Level->SetFillColor(ReliefLevelColor(i, levels));
    }
    // All four axes of the map frame get the same tick and label settings.
    for (int i = 1; i <= 4; ++i) {
        surfer_.Axis = surfer_.MapFrame->Axis(i);
        surfer_.Axis->SetMinorTicks(0);
        surfer_.Axis->SetShowMajorTicks(true);
        surfer_.Axis->SetShowLabels(true);
    }
    if (!files.BasePolygon.empty())
        surfer_.MapFrame = surfer_.PlotDocument->Shapes()->AddBaseMap(files.BasePolygon, 0);
    // Saves the document under the output name and reopens it in the server for viewing.
    surfer_.PlotDocument->Close(1, outFile);
    server.Documents()->Open(outFile, 0);
    server.SetVisible(true);
}

void TRSection::Process(const RunRequest &request,
                        const std::function<TKavSurfOpt()> &loadOptions) {
    // The server check comes before the relief check, so a missing server is reported first.
    IApplication &server = Server();
    if (!ReliefReady) throw RangeError("No relief has been interpolated");
    const ReliefFiles files = ReliefFileNames(request.GridFile);
    // Each of the seven run files is compared with the grid, the topographic file and the output
    // document.
    for (const std::string &file : files.All())
        for (const std::string &own : {request.GridFile, request.TopoFile, request.OutFile})
            if (SameFile(file, own))
                throw RangeError("The relief section would overwrite \"" + own +
                                 "\" with one of its own files; rename it first");
    // Recorded before the first step, so removeFiles deletes this run's files even when an early
    // step fails.
    FileNames = files.All();
    // The only input to gridding is the shifted XYZ file. The smoothing step reads
    // files.ShiftedGrid, the same name ending in ".grd".
    GridList = {files.ShiftedXyz};

    // Errors are ignored, so files never created by a failed run are skipped silently.
    const auto removeFiles = [&] {
        if (request.KeepFiles) return;
        for (const std::string &file : FileNames) {
            std::error_code ignored;
            std::filesystem::remove(file, ignored);
        }
    };
    try {
        // With no loader, default options are used. Either way they are kept in SurfOpt.
        SurfOpt = loadOptions ? loadOptions() : TKavSurfOpt{};
        const TKavSurfOpt options = SurfOpt;
        RunStep("writing the section grid as XYZ text",
                [&] { server.ConvertGrid(request.GridFile, files.Xyz, 4); });
        RunStep("shifting the section by the relief", [&] {
            WriteWholeFile(files.ShiftedXyz,
                           ShiftXyzText(ReadWholeFile(files.Xyz), files.Xyz, Relief,
                                        request.SectionCoef, request.ReliefCoef));
        });
        RunStep("gridding the shifted section", [&] { GridDataFiles(surfer_, GridList, options); });
        RunStep("smoothing the shifted grid",
                [&] { server.FilterGrid(files.ShiftedGrid, 4, 4, 1, files.SmoothedGrid, 3); });
        RunStep("writing the relief polygons", [&] {
            // The polygons use the extents stored by the last ReadSectionGrid.
            WriteWholeFile(files.BandPolygon, BandPolygonText(Relief, Section, request.ReliefCoef));
            WriteWholeFile(files.BasePolygon, BasePolygonText(Relief, Section, request.SectionCoef,
                                                              request.ReliefCoef));
        });
        RunStep("cutting the grid to the section's outline", [&] {
            server.BlankGrid(files.SmoothedGrid, files.BandPolygon, files.BlankedGrid, 3);
        });
        RunStep("drawing the relief section document",
                [&] { DrawDocument(files, request.OutFile); });
    } catch (...) {
        removeFiles();
        throw;
    }
    // After success the run's files are deleted too, unless KeepFiles is set.
    removeFiles();
}

} // namespace orvex
