// orvex-relief: the Relief Section window without a display. It sets the
// window's controls through the same rules and drives the same relief section
// object the window does, runs Process, and prints the section's and the
// relief's extents and the document written.
#include "orvex/errors.h"
#include "orvex/format.h"
#include "orvex/processing/collect_options.h"
#include "orvex/processing/option_rules.h"
#include "orvex/prompts.h"
#include "orvex/relief/relief_form_state.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/text.h"

#include <cstdio>
#include <optional>
#include <string>

using namespace orvex;

namespace {

// Printed verbatim by --help, which then exits with status 0 before any other argument is checked.
const char *kHelp = R"(Usage: orvex-relief SECTION.grd TOPO.txt [options]

Builds a relief section without a display, as the Relief Section window does:
every column of the depth-section grid SECTION.grd is shifted by the surface
elevation interpolated from the topographic profile TOPO.txt (first line the
number of points, then one "distance elevation" pair per line), re-gridded,
smoothed, cut to the ground's outline and drawn with the relief line into a
map document (orvex-render DOCUMENT PICTURE.png draws it as a picture).

Options:
  --method cubic|akima|shape|smoothing
                        interpolation of the profile (default cubic: "Cubic
                        Spline"; akima: "Akima's Cubic Spline", shape: "Shape
                        Preserving Cubic Spline", smoothing: "Smoothing Cubic
                        Spline")
  --out DOCUMENT.srf    the document (default: the grid's name with .srf)
  --keep-files          keep the run's seven files (XYZ, shifted XYZ,
                        shifted, smoothed and blanked grids, band and base
                        polygons) and print their names
  --columns N, --rows N grid nodes of the shifted section along x and y
                        (default: the map server's, 100 along the longer side)
  --rsquared R          R squared of the gridding (default: the server's)
  --no-map-server       start as if the map server could not be created (so
                        does the environment ORVEX_NO_MAP_SERVER=1)
  --help                this text

It prints the section's and the relief's extents and the document written.
Exit status: 0 success, 1 the relief section failed, 2 usage error.
)";

// Separates command-line mistakes from run failures so that main can report them with a hint and
// exit status 2 instead of 1.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct Request {
    std::string grid, topo;
    // Index into the four names accepted by --method, 0 "cubic" through 3 "smoothing"; Run uses it
    // both for SelectMethod and to index kInterpMethodNames.
    int method = 0;
    // Gridding values are kept as text because SurferOptions types them into edit controls; an
    // empty optional leaves the control's default in place.
    std::optional<std::string> out, columns, rows, rSquared;
    bool keepFiles = false, noMapServer = false;
};

// Flags may appear anywhere among the two positional paths, which are taken in order: grid first,
// topographic file second.
Request Parse(int argc, char **argv) {
    Request r;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Consumes the next argument by advancing i, so the loop skips it; a flag given last with
        // no value is a usage error.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(flag + " needs a value");
            return argv[++i];
        };
        const auto whole = [&](std::optional<std::string> &into) {
            long long n = 0;
            const std::string text = value();
            // Anything below 2 is rejected, e.g. "--rows 1" or "--rows abc"; "--rows 050" is
            // stored as "50" after the round trip through a number.
            if (!TryParseInteger(text, n) || n < 2)
                throw UsageError(flag + ": '" + text + "' is not a whole number from 2");
            into = std::to_string(n);
        };
        if (flag == "--help") {
            std::fputs(kHelp, stdout);
            std::exit(0);
        } else if (flag == "--method") {
            const std::string m = value();
            const char *names[] = {"cubic", "akima", "shape", "smoothing"};
            // Starts invalid so that a name matching none of the four entries is caught just
            // below.
            r.method = -1;
            for (int k = 0; k < 4; ++k)
                if (m == names[k]) r.method = k;
            if (r.method < 0)
                throw UsageError("--method takes cubic, akima, shape or smoothing, not '" + m +
                                 "'");
        } else if (flag == "--out") {
            r.out = value();
        } else if (flag == "--keep-files") {
            r.keepFiles = true;
        } else if (flag == "--columns") {
            whole(r.columns);
        } else if (flag == "--rows") {
            whole(r.rows);
        } else if (flag == "--rsquared") {
            const std::string text = value();
            double ignored = 0;
            // The parsed number is discarded; only the check matters, and the trimmed original
            // text is stored so the control receives what the user wrote.
            if (!TryParseReal(text, '.', ignored))
                throw UsageError("--rsquared: '" + text + "' is not a number");
            r.rSquared = Trim(text);
        } else if (flag == kNoMapServerSwitch) {
            r.noMapServer = true;
        } else if (StartsWith(flag, "--")) {
            throw UsageError("unknown option " + flag);
        } else {
            files.push_back(flag);
        }
    }
    // Exactly two positional arguments are required, e.g. one or three paths both fail here.
    if (files.size() != 2) throw UsageError("a section grid and a topographic file are needed");
    r.grid = files[0];
    r.topo = files[1];
    return r;
}

// The map-server options of the run, from the Process Options window's initial
// controls with the gridding flags typed in (a value clears its "D" box).
TKavSurfOpt SurferOptions(const Request &r) {
    ProcessOptionsControls c;
    const auto set = [](const std::optional<std::string> &value, EditState &edit,
                        CheckState &defaultBox) {
        if (!value) return;
        defaultBox.Checked = false;
        edit.Text = *value;
    };
    set(r.columns, c.NumColumns, c.NumBreaksDefault);
    set(r.rows, c.NumRows, c.NumBreaksDefault);
    set(r.rSquared, c.RSquared, c.RSquaredDefault);
    // Called after the boxes are cleared so the controls agree with the typed values before they
    // are collected.
    UpdateDefaultBoxes(c);
    TKavSurfOpt options;
    CollectSurferOptions(c, options, '.');
    return options;
}

// Joins two formatted values with " .. ", e.g. from 0 and to 250 gives "0 .. 250" if FormatGeneral
// writes them plainly.
std::string Range(double from, double to) {
    return FormatGeneral(from) + " .. " + FormatGeneral(to);
}

int Run(const Request &r) {
    ConsolePrompts prompts;
    SurferContext surfer;
    ConnectSurfer(surfer, MapEngineFactory(r.noMapServer || MapServerSwitchedOffByEnvironment()),
                  prompts, {});
    // Without a map server nothing further can run; the Error reaches main's std::exception
    // handler and gives exit status 1.
    if (!SurferAvailable(surfer)) throw Error(kReliefNeedsMapServer);

    TRSection section(surfer);
    TGraph preview;
    ReliefFormControls controls = InitialReliefForm('.');
    SelectMethod(controls, preview, r.method);

    // The section's extents and column count are printed only after this call has read the grid
    // into section.
    OpenSectionGrid(controls, section, r.grid, '.');
    std::printf("Section %s: x %s, y %s, %d columns\n", r.grid.c_str(),
                Range(section.Section.XMin, section.Section.XMax).c_str(),
                Range(section.Section.YMin, section.Section.YMax).c_str(), section.Columns);
    OpenTopoFile(controls, section, r.topo, '.');
    std::printf("Relief %s (%s, %d points): x %s, elevation %s\n", r.topo.c_str(),
                kInterpMethodNames[static_cast<size_t>(r.method)], section.Topo.Count(),
                Range(section.ReliefBox.XMin, section.ReliefBox.XMax).c_str(),
                Range(section.ReliefBox.YMin, section.ReliefBox.YMax).c_str());
    // Applied after both files are opened, so the user's name replaces whatever name the controls
    // hold at that point.
    if (r.out) controls.OutFileName.Text = *r.out;

    // Built once before the process; the lambda hands RunReliefProcess this same value each time
    // it asks.
    const TKavSurfOpt options = SurferOptions(r);
    // A false result means the process failed, reported as exit status 1 without printing a
    // document name.
    if (!RunReliefProcess(
            controls, section, prompts, [&] { return options; }, '.', r.keepFiles))
        return 1;
    std::printf("Document %s\n", controls.OutFileName.Text.c_str());
    // FileNames is listed only when --keep-files was given.
    if (r.keepFiles)
        for (const std::string &file : section.FileNames)
            std::printf("Kept %s\n", file.c_str());
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    try {
        return Run(Parse(argc, argv));
    } catch (const UsageError &e) {
        std::fprintf(stderr, "orvex-relief: %s\nTry 'orvex-relief --help'.\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvex-relief: %s\n", e.what());
        return 1;
    }
}
