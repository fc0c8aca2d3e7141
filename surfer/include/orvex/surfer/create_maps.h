// Create Maps: turns map data sheets that earlier map runs wrote into one
// multi-map document (multimap.h), one single-map document per sheet
// (builder.h), or one text file of 3D points in which every sheet's values lie
// at a depth standing for its frequency. TKavMaps holds the chosen sheets; the
// Create Maps window and orvex-maps fill the controls record below and call
// the same functions.
//
// Decisions where the working rules leave a choice:
// - "Process" with no data sheets chosen warns kNoDataFiles and writes nothing.
// - Rows or columns below 1 are refused with kBadLayout before any server call.
// - Maps beyond rows × columns are placed at the page origin as the layout
//   says, after a warning that they do not fit the layout (MapsBeyondLayout).
// - The default document name: a name without "_" gives its whole name
//   without extension as prefix or suffix; the suffix drops the extension
//   from its last dot (the four characters of ".dat").
// - Every chosen sheet must be readable before anything is written: a
//   missing or unreadable one raises InputOutputError first.
// - The 3D point export reports an unreadable line or a frequency number
//   outside 1..14 once per sheet (not once per line), skips those lines and
//   reads on; a sheet whose name has no frequency number stops the export
//   with kWrongFileName, the points of the sheets before it kept in the file.
//   Blank lines are skipped without a message.
#pragma once

#include "orvex/processing/options.h"
#include "orvex/processing/process_windows.h"
#include "orvex/surfer/builder.h"
#include "orvex/surfer/multimap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvex {

class Prompts;

inline constexpr const char *kWrongFileName = "Wrong file name. Pelnor map file is needed.";
inline constexpr const char *kReadError = "Read error! Wrong file format!";
inline constexpr const char *kNoDataFiles =
    "No data files are chosen. Choose the map data files first.";
inline constexpr const char *kBadLayout =
    "The Number of Rows and the Number of Columns must be 1 or more.";

enum DocumentKindCode : uint8_t {
    kMultiMapDocument = 0,
    kSingleMapDocuments = 1,
    kPointExport = 2
};

struct TKavMaps {
    std::vector<std::string> DataFiles; // full names, ascending, case-insensitive
    std::vector<std::string> MapOrder;  // the same, descending
    TKavSurfOpt SurfOpt;                // collected at each "Process"
    uint8_t DocumentKind = kMultiMapDocument;
    std::vector<std::string> GridFiles; // MapOrder with extension ".grd"
};

// Sorts the chosen full names into DataFiles and MapOrder and names the grids.
void SetDataFiles(TKavMaps &maps, std::vector<std::string> names);
// "area7_RES_Mod_Surf_f01.dat" … "_f03.dat" in MapOrder give "area7_f03,f02,f01.srf".
std::string DefaultDocumentName(const std::vector<std::string> &mapOrder);
// The folder of MapOrder's first entry with its trailing separator.
std::string WorkDirectory(const TKavMaps &maps);
// The chosen names without folders, each in double quotes, in MapOrder order.
std::string DataFilesText(const TKavMaps &maps);
// The output name as typed: used as it is when it names a folder, else in the
// work directory.
std::string OutputNameIn(const std::string &workDirectory, const std::string &typed);

// The depth at which frequency number k (1 the lowest … 14) is exported.
double FrequencyDepth(int k);
// The two characters just before the extension read as a whole number, or
// nothing when they are not one.
std::optional<int> FrequencyNumberOf(const std::string &dataFile);

struct PointExport {
    std::string File;        // the file written (the output name with ".dat")
    bool Complete = true;    // false: stopped at a sheet without frequency number
    bool ReadErrors = false; // a line or a frequency could not be read
};
// Writes x, y, the depth of each sheet's frequency and the value of every
// line of the sheets in order, CR LF line ends; the messages go to `prompts`.
PointExport ExportMapPoints(const std::vector<std::string> &dataFiles,
                            const std::string &outputName, Prompts &prompts);

// The Create Maps window's controls.
struct CreateMapsControls {
    std::string WorkDir;   // read-only
    std::string DataFiles; // read-only
    int Kind = kMultiMapDocument;
    EditState OutputFile{""}; // with its button and label
    bool MMOptionsEnabled = true;
    bool SurferOptionsEnabled = true;
    int FilesChosen = 0; // in the last data-file dialog
};

// Files chosen in the dialog: the lists, the two read-only fields and, unless
// "Single Map Document" is selected, the default document name. The window
// then sets the Multi Map Options' rows to FilesChosen.
void ChooseDataFiles(TKavMaps &maps, CreateMapsControls &controls, std::vector<std::string> names);

// What selecting a kind does to the companion windows.
struct KindEffects {
    bool CloseMultiMapOptions = false;
    bool CloseProcessOptions = false;
};
KindEffects SelectDocumentKind(CreateMapsControls &controls, int kind);

// Warns when maps do not fit rows × columns; true when some do not.
bool MapsBeyondLayout(int mapCount, const MultiMapSettings &settings, Prompts &prompts);

// What "Process" wrote, in order, and whether all went as asked.
struct CreateMapsOutcome {
    std::vector<std::string> Written;
    bool Succeeded = true;
};

// "Process": collects the map-server options from the Process Options
// controls, then builds the chosen kind. Server and file failures raise their
// errors (files written before stay); warnings go to `prompts`.
CreateMapsOutcome ProcessCreateMaps(TKavMaps &maps, TPageArea &page,
                                    const CreateMapsControls &controls,
                                    const MultiMapOptionsControls &multiMap,
                                    const ProcessOptionsControls &options, char separator,
                                    SurferContext &context, bool batchInProgress, Prompts &prompts);

} // namespace orvex
