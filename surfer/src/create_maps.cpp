/*
 * Turns the user's chosen data files into map output. SetDataFiles keeps one shared state in
 * TKavMaps: DataFiles sorted ascending without regard to case, MapOrder as the same list reversed,
 * and GridFiles as the matching .grd names in MapOrder's order. ChooseDataFiles and
 * SelectDocumentKind keep the window's CreateMapsControls in step with that state and must run
 * before ProcessCreateMaps. ProcessCreateMaps then picks one of three paths by document kind: lay
 * out one multi-map page through the page functions, grid each file and make one document per
 * grid, or write every point into a single .dat text file.
 */
#include "orvex/surfer/create_maps.h"

#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/processing/collect_options.h"
#include "orvex/prompts.h"
#include "orvex/text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>

namespace orvex {

namespace {

// The name without its extension (from the last dot).
std::string Stem(const std::string &name) {
    // Callers pass a bare file name. With a folder part, a dot in the folder name with none in the
    // file would cut the string there. For example, "site_f_03.txt" gives "site_f_03", and "notes"
    // comes back unchanged.
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// Reads the first three numbers of a line: x, y and the value.
bool ReadPoint(std::string_view line, std::array<double, 3> &point) {
    // Tokens are split on spaces and tabs only. Each token must parse in full as a finite double,
    // and tokens after the third are ignored. On failure, point may already hold some new numbers.
    // For example, "1.5\t2 3 x" fills {1.5, 2, 3}, while "1,5 2 3" fails because from_chars stops
    // at the comma.
    size_t at = 0;
    for (double &number : point) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t')
            ++end;
        if (end == at) return false;
        const std::string_view token = line.substr(at, end - at);
        const auto result = std::from_chars(token.data(), token.data() + token.size(), number);
        if (result.ec != std::errc() || result.ptr != token.data() + token.size() ||
            !std::isfinite(number))
            return false;
        at = end;
    }
    return true;
}

// An empty line counts as blank, so it is skipped rather than reported as unreadable.
bool Blank(std::string_view line) {
    return std::all_of(line.begin(), line.end(),
                       [](char c) { return std::isspace(static_cast<unsigned char>(c)); });
}

// Each file is opened and closed at once, and the first folder or unopenable file throws. errno is
// cleared first so that an earlier error code is never reported. ENOENT is used when the stream
// left errno at zero.
void RequireReadable(const std::vector<std::string> &files) {
    for (const std::string &file : files) {
        if (IsDirectory(file))
            throw InputOutputError("The data file \"" + file + "\" cannot be read: it is a folder");
        errno = 0;
        std::ifstream in(file, std::ios::binary);
        if (!in)
            throw InputOutputError("The data file \"" + file +
                                   "\" cannot be read: " + std::strerror(errno ? errno : ENOENT));
    }
}

} // namespace

// The sort is stable, so names that differ only in case keep the order they were chosen in. For
// example, {"b_02.txt", "A_01.txt"} gives DataFiles {A_01, b_02}, MapOrder {b_02, A_01} and
// GridFiles {b_02.grd, A_01.grd}.
void SetDataFiles(TKavMaps &maps, std::vector<std::string> names) {
    std::stable_sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return ToLowerAscii(a) < ToLowerAscii(b);
    });
    maps.DataFiles = names;
    maps.MapOrder.assign(names.rbegin(), names.rend());
    // GridFiles is rebuilt from MapOrder, so GridFiles[i] always belongs to MapOrder[i].
    // PreparePage depends on this pairing.
    maps.GridFiles.clear();
    for (const std::string &name : maps.MapOrder)
        maps.GridFiles.push_back(ChangeExtension(name, ".grd"));
}

// The prefix is the first map's name up to its first underscore, or its stem when it has none.
// Then comes each map's text after its last underscore, without extension, joined by commas. For
// example, MapOrder {"d/site_f_03.txt", "d/site_f_01.txt"} gives "site_03,01.srf". An empty list
// gives "".
std::string DefaultDocumentName(const std::vector<std::string> &mapOrder) {
    if (mapOrder.empty()) return "";
    const std::string first = FileNameOnly(mapOrder.front());
    const size_t underscore = first.find('_');
    std::string name = underscore == std::string::npos ? Stem(first) : first.substr(0, underscore);
    name += "_";
    for (size_t i = 0; i < mapOrder.size(); ++i) {
        const std::string entry = FileNameOnly(mapOrder[i]);
        const size_t last = entry.find_last_of('_');
        if (i > 0) name += ",";
        name += Stem(last == std::string::npos ? entry : entry.substr(last + 1));
    }
    return name + ".srf";
}

std::string WorkDirectory(const TKavMaps &maps) {
    return maps.MapOrder.empty() ? std::string() : FolderOf(maps.MapOrder.front());
}

std::string DataFilesText(const TKavMaps &maps) {
    std::string text;
    for (const std::string &name : maps.MapOrder)
        text += "\"" + FileNameOnly(name) + "\"";
    return text;
}

std::string OutputNameIn(const std::string &workDirectory, const std::string &typed) {
    // The work directory is prepended as it stands, and only when the typed name has no folder
    // part.
    return FolderOf(typed).empty() ? workDirectory + typed : typed;
}

double FrequencyDepth(int k) {
    static constexpr double kDepths[14] = {-10.0,        -9.00095377,  -8.000831797, -7.001427866,
                                           -6.000959846, -5.0009999,   -4.500841399, -4.00079992,
                                           -3.500628168, -3.000587938, -2.50049995,  -2.00039996,
                                           -1.500307472, -1.060877587};
    // Only k from 1 to 14 is accepted. k = 1 returns -10.0 and k = 14 returns -1.060877587.
    if (k < 1 || k > 14) throw RangeError("There is no frequency number " + std::to_string(k));
    return kDepths[k - 1];
}

std::optional<int> FrequencyNumberOf(const std::string &dataFile) {
    // The number comes from the last two characters of the stem. For example, "x_07.txt" gives 7,
    // and a stem shorter than two characters gives nothing. The value is not range-checked here,
    // so "_99" gives 99 and the caller must reject it.
    const std::string stem = Stem(FileNameOnly(dataFile));
    if (stem.size() < 2) return std::nullopt;
    long long value = 0;
    if (!TryParseInteger(stem.substr(stem.size() - 2), value)) return std::nullopt;
    return static_cast<int>(value);
}

PointExport ExportMapPoints(const std::vector<std::string> &dataFiles,
                            const std::string &outputName, Prompts &prompts) {
    PointExport result;
    result.File = ChangeExtension(outputName, ".dat");
    OutputFile out(result.File);
    // A file without a frequency number stops the whole export. The text already written for
    // earlier files stays, and Complete becomes false. A number outside 1 to 14 skips only that
    // file. That file is still opened first, so if it cannot be read the call throws instead.
    for (const std::string &sheet : dataFiles) {
        const std::optional<int> frequency = FrequencyNumberOf(sheet);
        if (!frequency) {
            prompts.ShowError(kWrongFileName);
            result.Complete = false;
            break;
        }
        std::ifstream in(sheet, std::ios::binary);
        if (!in) throw InputOutputError("The data file \"" + sheet + "\" cannot be read");
        if (*frequency < 1 || *frequency > 14) {
            prompts.ShowError(kReadError);
            result.ReadErrors = true;
            continue;
        }
        const std::string depth = FormatFixed(FrequencyDepth(*frequency), 20, 9);
        // A file's rows are collected in text and written only after the whole file has been read.
        // A stream failure therefore throws before any part of that file reaches the output.
        std::string text, line;
        bool unreadable = false;
        std::array<double, 3> point{};
        while (std::getline(in, line)) {
            // Stripping the '\r' lets files with CRLF endings parse. Each row is written as x, y
            // and the table value, 20 wide with 9 decimals, then the point's value, 14 wide with 5
            // decimals, followed by CRLF.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (Blank(line)) continue;
            if (!ReadPoint(line, point)) {
                unreadable = true;
                continue;
            }
            text += FormatFixed(point[0], 20, 9) + FormatFixed(point[1], 20, 9) + depth +
                    FormatFixed(point[2], 14, 5) + "\r\n";
        }
        if (in.bad()) throw InputOutputError("Reading the data file \"" + sheet + "\" failed");
        out.Write(text);
        // Unreadable lines are skipped as they occur and reported once per file after reading.
        if (unreadable) {
            prompts.ShowError(kReadError);
            result.ReadErrors = true;
        }
    }
    out.Commit();
    return result;
}

void ChooseDataFiles(TKavMaps &maps, CreateMapsControls &controls, std::vector<std::string> names) {
    // FilesChosen holds the count before sorting. The output name is left untouched for single-map
    // documents, where SelectDocumentKind disables that field.
    if (names.empty()) return; // the dialog was left without a choice
    controls.FilesChosen = static_cast<int>(names.size());
    SetDataFiles(maps, std::move(names));
    controls.DataFiles = DataFilesText(maps);
    controls.WorkDir = WorkDirectory(maps);
    if (controls.Kind != kSingleMapDocuments)
        controls.OutputFile.Text = DefaultDocumentName(maps.MapOrder);
}

KindEffects SelectDocumentKind(CreateMapsControls &controls, int kind) {
    controls.Kind = kind;
    KindEffects effects;
    // The returned effects tell the caller which option windows to close. Any kind other than the
    // first two, multi-map included, enables all three controls.
    switch (kind) {
    case kSingleMapDocuments:
        controls.OutputFile.Enabled = false;
        controls.MMOptionsEnabled = false;
        controls.SurferOptionsEnabled = true;
        effects.CloseMultiMapOptions = true;
        break;
    case kPointExport:
        controls.OutputFile.Enabled = true;
        controls.MMOptionsEnabled = false;
        controls.SurferOptionsEnabled = false;
        effects.CloseMultiMapOptions = effects.CloseProcessOptions = true;
        break;
    default:
        controls.OutputFile.Enabled = true;
        controls.MMOptionsEnabled = true;
        controls.SurferOptionsEnabled = true;
        break;
    }
    return effects;
}

bool MapsBeyondLayout(int mapCount, const MultiMapSettings &settings, Prompts &prompts) {
    // The product is taken in long long so that large row and column counts cannot overflow int.
    // For example, 7 maps on 2 x 3 cells warns "1 of the 7 maps…" and returns true. Placement
    // still goes on afterwards.
    const long long cells = static_cast<long long>(settings.Rows) * settings.Columns;
    if (mapCount <= cells) return false;
    prompts.Warn(std::to_string(mapCount - cells) + " of the " + std::to_string(mapCount) +
                 " maps do not fit the layout of " + std::to_string(settings.Rows) + " x " +
                 std::to_string(settings.Columns) +
                 " cells; they are placed at the page's lower left corner.");
    return true;
}

CreateMapsOutcome
ProcessCreateMaps(TKavMaps &maps, TPageArea &page, const CreateMapsControls &controls,
                  const MultiMapOptionsControls &multiMap, const ProcessOptionsControls &options,
                  char separator, SurferContext &context, bool batchInProgress, Prompts &prompts) {
    CreateMapsOutcome outcome;
    // Without data files nothing is collected or written, and Succeeded is false.
    if (maps.DataFiles.empty()) {
        prompts.Warn(kNoDataFiles);
        outcome.Succeeded = false;
        return outcome;
    }
    CollectSurferOptions(options, maps.SurfOpt, separator);
    // Any kind that is neither multi-map nor single-map falls through to the point export branch.
    maps.DocumentKind = static_cast<uint8_t>(controls.Kind);
    const std::string outputName = OutputNameIn(WorkDirectory(maps), controls.OutputFile.Text);

    if (maps.DocumentKind == kMultiMapDocument) {
        const MultiMapSettings settings = ReadMultiMapSettings(multiMap, separator);
        // The layout is checked before any file is touched. A layout with zero rows or columns
        // could not give sizes to LayoutAreas.
        if (settings.Rows < 1 || settings.Columns < 1) {
            prompts.Warn(kBadLayout);
            outcome.Succeeded = false;
            return outcome;
        }
        // -1 stands for the server's own levels. A count of 1 would make AddMapToDocument's level
        // step divide by zero.
        if (maps.SurfOpt.NumLevels != -1 && maps.SurfOpt.NumLevels < 2)
            throw RangeError("A map needs at least 2 contour levels (or the map server's own), "
                             "not " +
                             std::to_string(maps.SurfOpt.NumLevels));
        // Files are checked before the server is used, so an unreadable file fails before
        // PreparePage closes open documents.
        RequireReadable(maps.DataFiles);
        MapsBeyondLayout(static_cast<int>(maps.MapOrder.size()), settings, prompts);
        PreparePage(page, context, maps, settings, outputName);
        PlaceFirstMap(page, context, maps, settings);
        PlaceOtherMaps(page, context, maps.SurfOpt, settings);
        FreePage(page);
        // The grid names are listed in MapOrder, followed by the page document's name.
        for (const std::string &sheet : maps.MapOrder)
            outcome.Written.push_back(ChangeExtension(sheet, ".grd"));
        outcome.Written.push_back(outputName);
    } else if (maps.DocumentKind == kSingleMapDocuments) {
        RequireReadable(maps.DataFiles);
        GridDataFiles(context, maps.DataFiles, maps.SurfOpt);
        // The grids are listed in DataFiles order, and the documents in GridFiles order, which is
        // the reverse.
        for (const std::string &sheet : maps.DataFiles)
            outcome.Written.push_back(ChangeExtension(sheet, ".grd"));
        CreateMapDocuments(context, maps.GridFiles, batchInProgress, maps.SurfOpt);
        for (const std::string &grid : maps.GridFiles)
            outcome.Written.push_back(ChangeExtension(grid, ".srf"));
    } else {
        RequireReadable(maps.DataFiles);
        const PointExport exported = ExportMapPoints(maps.DataFiles, outputName, prompts);
        outcome.Written.push_back(exported.File);
        // The .dat name is listed even when the export stopped early or skipped lines. In that
        // case only Succeeded reports the failure.
        outcome.Succeeded = exported.Complete && !exported.ReadErrors;
    }
    return outcome;
}

} // namespace orvex
