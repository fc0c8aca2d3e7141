// orvex-maps: the Create Maps window without a display. It chooses the data
// sheets, the kind of output and the Multi Map Options and map-server options
// from its flags, through the same core the window uses, builds a multi-map
// page, single-map documents or a 3D point file, and prints the files written.
#include "map_flags.h"

#include "orvex/errors.h"
#include "orvex/prompts.h"
#include "orvex/surfer/create_maps.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/text.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace orvex;
using orvex::tools::UsageError;

namespace {

const char *kHelp = R"(Usage: orvex-maps [--multi|--single|--export-points] DATA_SHEET... [options]

Turns map data sheets (the .dat tables of map runs) into one multi-map page,
one map document per sheet, or one text file of 3D points, without a display.
The sheets are sorted by name; the page shows them in descending order (the
highest frequency number first).

Kind (one of):
  --multi                    one document with every map on a page (default)
  --single                   one .grd and .srf beside every sheet
  --export-points            x, y, the depth of the sheet's frequency and the
                             value of every line, in one .dat file

Output (--multi, --export-points):
  --out NAME                 the document or point file; a name without a
                             folder goes into the sheets' folder (default: the
                             sheets' common name and frequencies, e.g.
                             area7_f03,f02,f01.srf); the point file takes the
                             name with extension .dat

Page layout (--multi):
  --layout ROWSxCOLUMNS      cells of the page (default: one row per sheet,
                             one column)
  --gaps X,Y                 gaps between the cells, cm (default 1,0;
                             negative gaps overlap)
  --3d | --flat              3D views (default) or flat maps
  --projection perspective|orthographic      (default perspective)
  --view ROTATION,TILT,DISTANCE              (default 30,30,25)

Maps (--multi, --single):
  --columns N, --rows N      grid nodes along x and y (default: the map
                             server's, 100 along the longer side)
  --rsquared R               R squared of the gridding
  --levels N                 N contour levels from the lowest to the highest
                             value (default: the map server's)
  --color-map cyan-orange|blue-red|yellow-brown|rainbow|invert-rainbow
  --show-scale               a colour scale beside every map (--single)
  --major-interval X         spacing of the axes' major ticks
  --page A3|A4|A5            page size (default A4)
  --landscape                a landscape page
  --margins L,R,T,B          page margins, cm (default 1,1,1,1)
  --no-map-server            start as if the map server could not be created
  --help                     this text

It prints each file it wrote, one absolute path per line; messages go to
standard error. Exit status: 0 success, 1 a failure (including a sheet whose
name carries no frequency number or a line that could not be read), 2 a
usage error.
)";

struct Request {
    int kind = kMultiMapDocument;
    std::vector<std::string> sheets;
    std::optional<std::string> out;
    std::optional<std::pair<long long, long long>> layout;
    std::optional<std::pair<std::string, std::string>> gaps;
    std::optional<bool> threeD;
    std::optional<bool> perspective;
    std::optional<std::vector<std::string>> view;
    tools::MapFlags map;
    bool noMapServer = false;
};

// Parse reads the arguments left to right and does its cross-checks only after the loop, so the
// order of flags never matters to them. Any argument that does not start with '-' is a data sheet,
// so sheets and flags may be mixed freely.
Request Parse(int argc, char **argv) {
    Request r;
    bool layoutFlags = false;
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        // Consumes the next argument by advancing i, so the loop skips it. A flag given last with
        // no value throws UsageError, which main turns into exit status 2.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw UsageError(flag + " needs a value");
            return argv[++i];
        };
        if (flag == "--help") {
            std::fputs(kHelp, stdout);
            // Exits straight away, before the check for missing sheets, so --help works on its
            // own.
            std::exit(0);
        } else if (flag == "--multi" || flag == "--single" || flag == "--export-points") {
            // Only the last kind flag counts; an earlier --single is overridden by a later
            // --multi.
            r.kind = flag == "--multi"    ? kMultiMapDocument
                     : flag == "--single" ? kSingleMapDocuments
                                          : kPointExport;
        } else if (flag == "--out") {
            r.out = value();
        } else if (flag == "--layout") {
            const std::string text = value();
            // Either case of x separates the counts. For example, "2x3" gives rows "2" and columns
            // "3", and "2X3" parses the same way.
            const size_t x = text.find_first_of("xX");
            if (x == std::string::npos)
                throw UsageError("--layout takes ROWSxCOLUMNS, not '" + text + "'");
            r.layout = {tools::Integer(flag, text.substr(0, x)),
                        tools::Integer(flag, text.substr(x + 1))};
            // A layout with zero or negative rows or columns is refused before any control is
            // touched.
            if (r.layout->first < 1 || r.layout->second < 1)
                throw UsageError(std::string(kBadLayout));
            // layoutFlags remembers any page-layout flag, so that it can be refused after the loop
            // when the kind is not --multi, even if the kind flag came later.
            layoutFlags = true;
        } else if (flag == "--gaps") {
            const std::vector<std::string> parts = tools::Split(value(), ',');
            if (parts.size() != 2) throw UsageError("--gaps takes two values as X,Y");
            r.gaps = {tools::Number(flag, parts[0]), tools::Number(flag, parts[1])};
            layoutFlags = true;
        } else if (flag == "--3d" || flag == "--flat") {
            r.threeD = flag == "--3d";
            layoutFlags = true;
        } else if (flag == "--projection") {
            // True only when "perspective", the first item of the list, is chosen.
            r.perspective = tools::Choice(flag, value(), {"perspective", "orthographic"}) == 0;
            layoutFlags = true;
        } else if (flag == "--view") {
            r.view = tools::Split(value(), ',');
            if (r.view->size() != 3)
                throw UsageError("--view takes three values as ROTATION,TILT,DISTANCE");
            // Each of the three parts is replaced by the text Number gives back for it, so the
            // view fields get validated numbers.
            for (std::string &part : *r.view)
                part = tools::Number(flag, part);
            layoutFlags = true;
        } else if (flag == "--no-map-server") {
            r.noMapServer = true;
        } else if (r.map.Take(flag, value)) {
        } else if (!flag.empty() && flag[0] == '-') {
            throw UsageError("unknown option " + flag);
        } else {
            // Anything not taken as a flag, an empty argument included, is kept as a sheet in the
            // order given.
            r.sheets.push_back(flag);
        }
    }
    if (r.sheets.empty()) throw UsageError("no data sheets given");
    // --single writes one .grd and .srf beside each sheet, so a single output name has no meaning.
    if (r.kind == kSingleMapDocuments && r.out)
        throw UsageError("--out names the document of --multi or the file of --export-points; "
                         "--single writes beside every sheet");
    if (r.kind != kMultiMapDocument && layoutFlags)
        throw UsageError("--layout, --gaps, --3d, --flat, --projection and --view belong to "
                         "--multi");
    // The point file is written without gridding or drawing, so the map flags have nothing to act
    // on.
    if (r.kind == kPointExport && r.map.Any())
        throw UsageError("the map flags do not apply to --export-points");
    // r.threeD == false holds only when --flat was given. An empty threeD compares unequal to
    // false, so --projection with the default 3D view is accepted.
    if (r.perspective && r.threeD == false) throw UsageError("--projection belongs to 3D views");
    return r;
}

// Resolves against the current directory. lexically_normal only removes "." and ".." from the
// text; it neither follows links nor checks that the path exists.
std::string Absolute(const std::string &path) {
    return std::filesystem::absolute(path).lexically_normal().string();
}

int Run(const Request &r) {
    ConsolePrompts prompts;
    SurferContext surfer;
    // The point export is built without the map server, so no connection is tried. For the other
    // kinds, a failed connection becomes an Error, which gives exit status 1.
    const bool needsServer = r.kind != kPointExport;
    if (needsServer &&
        !ConnectSurfer(surfer,
                       MapEngineFactory(r.noMapServer || MapServerSwitchedOffByEnvironment()),
                       prompts, {}))
        throw Error("the map server could not be created");

    // The window's dialog gives full names.
    std::vector<std::string> sheets;
    for (const std::string &sheet : r.sheets)
        sheets.push_back(Absolute(sheet));

    TKavMaps maps;
    CreateMapsControls controls;
    MultiMapOptionsControls multiMap;
    ProcessOptionsControls options;
    // Order matters here. The kind is selected before the sheets are chosen, and the Multi Map
    // Options are shown from the chosen files before any flag is applied, so the flags overwrite
    // the defaults computed from the sheets rather than being overwritten by them.
    SelectDocumentKind(controls, r.kind);
    ChooseDataFiles(maps, controls, sheets);
    ShowMultiMapOptions(multiMap, controls.FilesChosen);
    // A bare name is left relative so that the core places it in the sheets' folder. A name with a
    // folder is made absolute against the current directory.
    if (r.out) controls.OutputFile.Text = FolderOf(*r.out).empty() ? *r.out : Absolute(*r.out);
    if (r.layout) {
        multiMap.NumRow.Text = std::to_string(r.layout->first);
        multiMap.NumCol.Text = std::to_string(r.layout->second);
    }
    if (r.gaps) {
        multiMap.XSpace.Text = r.gaps->first;
        multiMap.YSpace.Text = r.gaps->second;
    }
    if (r.threeD) {
        // The box is set and its click handler is then run, so the controls that depend on it
        // update as they do after a click in the window.
        multiMap.Apply.Checked = *r.threeD;
        OnApplyClick(multiMap);
    }
    // Applied after OnApplyClick, so anything that handler does to the projection is overwritten
    // by the flag.
    if (r.perspective) multiMap.Perspective = *r.perspective;
    if (r.view) {
        multiMap.Rot.Text = (*r.view)[0];
        multiMap.Tilt.Text = (*r.view)[1];
        multiMap.Dist.Text = (*r.view)[2];
    }
    // The shared map flags go into the process options controls that ProcessCreateMaps reads.
    r.map.Apply(options);

    TPageArea page;
    const CreateMapsOutcome outcome =
        ProcessCreateMaps(maps, page, controls, multiMap, options, '.', surfer, false, prompts);
    // Every file in Written is printed, even when the run fails, so partial output is still
    // listed.
    for (const std::string &file : outcome.Written)
        std::printf("%s\n", Absolute(file).c_str());
    return outcome.Succeeded ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    // Usage errors give status 2 with a hint to try --help. Any other std::exception gives status
    // 1 with its message.
    try {
        return Run(Parse(argc, argv));
    } catch (const UsageError &e) {
        std::fprintf(stderr, "orvex-maps: %s\nTry 'orvex-maps --help'.\n", e.what());
        return 2;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "orvex-maps: %s\n", e.what());
        return 1;
    }
}
