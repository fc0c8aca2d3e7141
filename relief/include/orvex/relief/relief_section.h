// The relief section builder: shifts every column of a depth-section grid by
// the surface elevation interpolated from a topographic profile, re-grids,
// smooths and cuts the result to the ground's outline in the map server, and
// draws it as a map document with the relief line. Core only (no widgets); the
// Relief Section window and orvex-relief both drive it through
// relief_form_state.h. Every map-server operation goes through surfer's
// interface and the SurferContext shared with the grid and map builder.
//
// Decisions where the working rules leave a choice or describe a fault:
// - Topographic file: the first line holds the count N, each of the next N
//   non-empty lines a distance and an elevation (a point as decimal separator,
//   anything after the second number ignored). A count below 1 or above 1001, a
//   line that does not start with two finite numbers, or a file that ends
//   before N points are read is refused with an InputOutputError naming the file
//   and the line; the relief read before stays as it was. (Reading errors are
//   not silent: a half-read profile would be processed as if it were whole.)
// - When the spline library refuses the profile (too few points for the
//   method, two equal distances), its message is shown and nothing changes:
//   the relief read before stays, and no run goes on with unusable elevations.
// - The XYZ file of the section grid must hold whole rows of n nodes (n the
//   grid's columns); otherwise the run stops at that step naming the file.
//   Blank nodes (the blank value) are left out of the shifted XYZ file: they
//   carry no data and would be re-gridded as a huge value.
// - Numbers of the shifted XYZ and polygon files are right-aligned in 12
//   characters with 5 decimals; a number that needs all 12 characters or more
//   gets one blank before it, so that neighbouring fields never run together.
// - A map with a single level gets the first colour of the ramp, (0, 255, 255).
// - Without the map server the grid cannot be read nor a run made: both are
//   refused with kReliefNeedsMapServer.
// - A run refuses to start when one of its seven file names is the section
//   grid, the topographic file or the output document (the run would overwrite
//   and then delete it). A run that fails part-way says which step failed
//   ("The relief section failed while <step>: <reason>"); the user's grid,
//   topographic file and any earlier document stay untouched, and the run's
//   own files are deleted as after a successful run (unless they are kept).
#pragma once

#include "orvex/processing/options.h"
#include "orvex/surfer/builder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orvex {

// The most points a topographic profile holds.
inline constexpr int kMaxTopoPoints = 1001;

inline constexpr const char *kReliefNeedsMapServer =
    "The Relief Section needs the map server, which is not available.";

// The relief interpolated at the section grid's columns.
struct TIntRelPoints {
    std::vector<double> X; // abscissas
    std::vector<double> Y; // elevations
    int32_t Count = 0;
};

// Extents in the order x_min, y_max, x_max, y_min.
struct ReliefExtents {
    double XMin = 0, YMax = 0, XMax = 0, YMin = 0;
    bool operator==(const ReliefExtents &) const = default;
};

// The points of a topographic file, in file order.
struct TopoProfile {
    std::vector<double> X; // distances
    std::vector<double> Y; // elevations
    int32_t Count() const { return static_cast<int32_t>(X.size()); }
};

// The interpolation methods, by their index in the window's list.
enum class InterpMethod : int { CubicSpline, AkimaSpline, ShapePreservingSpline, SmoothingSpline };
inline constexpr std::array<const char *, 4> kInterpMethodNames = {
    "Cubic Spline", "Akima's Cubic Spline", "Shape Preserving Cubic Spline",
    "Smoothing Cubic Spline "};

// Reads a topographic file (see the header's decisions); `path` names it in messages.
TopoProfile ParseTopoText(std::string_view text, const std::string &path);
TopoProfile ReadTopoFile(const std::string &path);

// The spline of `method` (0 to 3) through the profile, evaluated at x: one fit
// of the whole profile. Another method gives 0. Throws InvalidOperationError
// with the spline library's message when it refuses the profile.
double ProfileValue(int method, const TopoProfile &profile, double x);

// The same spline fitted once and evaluated at many abscissas: the export is
// called once (its refusal is thrown as by ProfileValue), then the library's
// own fitting routine and evaluation build and evaluate the same curve, so
// every value equals ProfileValue's bit for bit at the cost of one fit.
class ProfileSpline {
public:
    ProfileSpline(int method, const TopoProfile &profile);
    ~ProfileSpline();
    ProfileSpline(const ProfileSpline &) = delete;
    ProfileSpline &operator=(const ProfileSpline &) = delete;
    // Throws InvalidOperationError where the curve is not finite.
    double operator()(double x) const;

private:
    struct Curve;
    std::unique_ptr<Curve> curve_;
};

// The abscissas of n grid columns: x_min, then a running sum of equal steps,
// the last exactly x_max.
std::vector<double> ReliefAbscissas(double xMin, double xMax, int columns);

// The relief at the columns with `method`, and its extents (first abscissa,
// highest elevation, last abscissa, lowest elevation).
TIntRelPoints InterpolateRelief(int method, const TopoProfile &profile, double xMin, double xMax,
                                int columns, ReliefExtents &reliefExtents);

// The seven files of one run, in the order of TRSection::FileNames.
struct ReliefFiles {
    std::string Xyz, ShiftedXyz, ShiftedGrid, SmoothedGrid, BlankedGrid, BandPolygon, BasePolygon;
    std::array<std::string, 7> All() const {
        return {Xyz, ShiftedXyz, ShiftedGrid, SmoothedGrid, BlankedGrid, BandPolygon, BasePolygon};
    }
};
// Named from the grid file's own name, beside it.
ReliefFiles ReliefFileNames(const std::string &gridFile);

// The shifted XYZ file's text from the section grid's XYZ text: line k of every
// block of n = relief.Count lines gets y' = cRel · elevation_k + cSec · y.
// Throws RangeError naming `xyzPath` for a malformed line or a partial row.
std::string ShiftXyzText(std::string_view xyzText, const std::string &xyzPath,
                         const TIntRelPoints &relief, double cSec, double cRel);

// The band polygon (2n + 1 vertices: the section's top and bottom edges
// following the relief) and the base polygon (n + 3 vertices: the relief line
// closed below the section), in the blanking-file format.
std::string BandPolygonText(const TIntRelPoints &relief, const ReliefExtents &section, double cRel);
std::string BasePolygonText(const TIntRelPoints &relief, const ReliefExtents &section, double cSec,
                            double cRel);

// Level i (from 1) of nLevels as r + 256·g + 65536·b: from (0, 255, 255) up to
// (255, 102, 0), halves rounded to the even neighbour.
int ReliefLevelColor(int i, int nLevels);

// The section grid as the map server reads it.
struct SectionGridInfo {
    ReliefExtents Extents;
    int Columns = 0;
};

// The one relief section object of the program: the profile and relief of the
// last topographic file, the section grid's extents, the names of the last
// run's files and the map server's references.
class TRSection {
public:
    explicit TRSection(SurferContext &surfer) : surfer_(surfer) {}

    // Reads the grid's extents and column count through a temporary document
    // of the map server, closed unwritten.
    SectionGridInfo ReadSectionGrid(const std::string &gridFile);
    // Reads the topographic file and interpolates it at the section grid's
    // columns with `method`; on any failure everything stays as it was.
    void LoadRelief(const std::string &topoFile, int method);

    // Steps of a run, each named in the error of a run that fails.
    struct RunRequest {
        std::string GridFile, TopoFile, OutFile;
        double SectionCoef = 1.0, ReliefCoef = 1.0;
        bool KeepFiles = false;
    };
    // Shifts, grids, smooths and blanks the section and writes the document;
    // `loadOptions` gives the map-server options of the run.
    void Process(const RunRequest &request, const std::function<TKavSurfOpt()> &loadOptions);

    TopoProfile Topo;
    TIntRelPoints Relief;
    ReliefExtents Section, ReliefBox;
    int Columns = 0;
    std::array<std::string, 7> FileNames;
    bool ReliefReady = false;
    std::vector<std::string> GridList;
    TKavSurfOpt SurfOpt;
    SurferContext &Surfer() { return surfer_; }

private:
    IApplication &Server();
    void DrawDocument(const ReliefFiles &files, const std::string &outFile);
    SurferContext &surfer_;
};

} // namespace orvex
