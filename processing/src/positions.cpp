/*
 * Gives every result cell its plotting position once the values are converted: a map gets ground X
 * and Y, and a section gets a distance along the profile plus a depth for each channel.
 * PlaceResults dispatches on the run kind. On an orthogonal grid, positions are station and line
 * numbers times the steps. On a chaotic grid, they come from a coordinate file or from the
 * stations' own coordinates, converted to metres from the first processed station unless the
 * coordinates are global GPS. Mirroring reverses positions while the values stay in their cells.
 */
#include "orvex/processing/positions.h"

#include "float_checks.h"
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/prompts.h"
#include "orvex/text.h"

#include <cmath>
#include <numbers>
#include <sstream>
#include <utility>

namespace orvex {

namespace {

double Radians(double degrees) {
    return degrees * std::numbers::pi / 180;
}

// Reverses the X positions of row[first..last] in place, with last inclusive; the values stay
// where they are.
void MirrorX(std::vector<TKavResultCell> &row, size_t first, size_t last) {
    for (; first < last; ++first, --last)
        std::swap(row[first].X, row[last].X);
}

// Reads the X and Y of records first .. first + count - 1 from a coordinate file
// whose header announces `expected` records; false when it announces another count.
bool ReadCoordinateFile(const std::string &path, int64_t expected, int64_t first,
                        std::vector<TKavResultCell> &cells) {
    // Read whole and only from a regular file: a pipe or a device could hang
    // the run or grow without end.
    std::istringstream in(ReadWholeFile(path));
    std::string line;
    // The header's count. Only the first whitespace-separated token is read, and the rest of the
    // line is ignored.
    long long announced = 0;
    {
        std::getline(in, line);
        std::istringstream header(line);
        std::string token;
        header >> token;
        // A blank header line gets its own message instead of the not-a-number one.
        if (Trim(line).empty())
            throw ConversionError("The coordinate file \"" + path +
                                  "\" does not begin with its number of records: its first "
                                  "line is empty");
        if (!TryParseInteger(token, announced))
            throw ConversionError("The coordinate file \"" + path +
                                  "\" does not begin with its number of records: '" + Trim(line) +
                                  "' is not a whole number");
    }
    // A wrong count is not an error here; the caller warns and stops the run.
    if (announced != expected) return false;
    int64_t lineNumber = 1;
    for (int64_t skip = 0; skip < first; ++skip, ++lineNumber)
        if (!std::getline(in, line))
            throw InputOutputError("Read beyond end of file \"" + path + "\"");
    for (TKavResultCell &cell : cells) {
        ++lineNumber;
        if (!std::getline(in, line))
            throw InputOutputError("Read beyond end of file \"" + path + "\"");
        std::istringstream fields(line);
        std::string x, y;
        fields >> x >> y;
        double xValue = 0, yValue = 0;
        // Coordinates always use '.' whatever the decimal separator is, and only the first two
        // tokens count.
        if (!TryParseReal(x, '.', xValue) || !TryParseReal(y, '.', yValue))
            throw ConversionError("Line " + std::to_string(lineNumber) + " of \"" + path +
                                  "\" does not begin with two numbers: '" + Trim(line) + "'");
        cell.X = xValue;
        cell.Y = yValue;
    }
    return true;
}

bool PlaceMap(TKavRecords &records, const MapProcessFields &map, Prompts &prompts) {
    const TKavOptions &o = records.Options;
    const TKavSurveyData &data = records.Data;
    TKavResults &results = records.Results;
    // On an orthogonal grid, row r is line ProcMinLine + r and column c is station ProcMinStation
    // + c. For example, station 5 with a 2.5 step gets X = 12.5.
    if (data.ChaoticGrid == 0) {
        for (size_t r = 0; r < results.size(); ++r)
            for (size_t c = 0; c < results[r].size(); ++c) {
                results[r][c].X = (records.ProcMinStation + static_cast<double>(c)) * o.ProcXStep;
                results[r][c].Y = (records.ProcMinLine + static_cast<double>(r)) * o.ProcYStep;
            }
        // Mirroring swaps coordinates rather than cells, so each value ends up at the opposite end
        // of its row or column.
        if (o.XMirror)
            for (auto &row : results)
                if (!row.empty()) MirrorX(row, 0, row.size() - 1);
        if (o.YMirror && !results.empty())
            for (size_t c = 0; c < results[0].size(); ++c)
                for (size_t r = 0, s = results.size() - 1; r < s; ++r, --s)
                    std::swap(results[r][c].Y, results[s][c].Y);
        return true;
    }

    // A chaotic map has a single row, with one cell per processed station.
    std::vector<TKavResultCell> &row = results.at(0);
    if (!map.GPSCoord.Checked) {
        // The file must announce as many records as the survey has stations, and reading starts at
        // the record of the first processed station.
        if (ReadCoordinateFile(map.CoordFile.Text, StationCount(data), records.ProcMinStation, row))
            return true;
        prompts.Warn("The count of measurements and coordinates is different");
        return false;
    }
    const TStationRecord &origin = data.Stations.at(static_cast<size_t>(records.ProcMinStation));
    // CoordX is treated as latitude: a degree of CoordY is shortened by the cosine of the first
    // processed station's CoordX.
    const double scale = std::cos(Radians(origin.CoordX)) * kMetresPerDegree;
    for (size_t c = 0; c < row.size(); ++c) {
        const TStationRecord &record = data.Stations[records.ProcMinStation + c];
        // Global GPS keeps the raw coordinates, swapped so that CoordY becomes X. Otherwise
        // positions are metres from the first processed station, which lands at 0,0.
        if (o.CoordType == Coordinates::GlobalGps) {
            row[c].X = record.CoordY;
            row[c].Y = record.CoordX;
        } else {
            row[c].X = (record.CoordY - origin.CoordY) * scale;
            row[c].Y = (record.CoordX - origin.CoordX) * kMetresPerDegree;
        }
    }
    return true;
}

void PlaceSection(TKavRecords &records) {
    const TKavOptions &o = records.Options;
    const TKavSurveyData &data = records.Data;
    const TKavCalibration &calibration = CalibrationSet(o.Calibration, data.DeviceNumber);
    TKavResults &results = records.Results;

    ChannelArray<double> depth;
    // The depth of channel k is -DepthScale*10*sqrt(f1/fk), so channel 1 sits at -10*DepthScale
    // and higher frequencies lie shallower. For example, DepthScale 1 and fk = 4*f1 give -5.
    const double lowest = calibration.Frequencies[1];
    for (int k = 1; k <= kChannelCount; ++k) {
        const double f = calibration.Frequencies[k];
        // The negated test also rejects NaN frequencies.
        if (!(lowest >= 0 && f >= 0))
            throw InvalidOperationError("Invalid floating point operation" +
                                        detail::Where(-1, k, "a negative frequency has no depth"));
        depth[k] = detail::Quotient(-o.DepthScale * 10 * std::sqrt(lowest), std::sqrt(f), -1, k,
                                    "the frequency is zero");
    }

    std::vector<double> along(results.size());
    if (data.ChaoticGrid == 0) {
        // Along a line, positions step with stations; across lines, they step with lines, and
        // ProcMinStation then holds the first line.
        const double step = records.SectionAlongLine ? o.ProcXStep : o.ProcYStep;
        for (size_t p = 0; p < results.size(); ++p)
            along[p] = (records.ProcMinStation + static_cast<double>(p)) * step;
    } else if (!results.empty()) {
        const TStationRecord &r0 = data.Stations.at(static_cast<size_t>(SectionRecord(records, 0)));
        const double scale = std::cos(Radians(r0.CoordX)) * kMetresPerDegree;
        const auto distance = [&](const TStationRecord &a, const TStationRecord &b) {
            const double dy = b.CoordY - a.CoordY, dx = b.CoordX - a.CoordX;
            if (o.CoordType == Coordinates::GlobalGps) return std::sqrt(dy * dy + dx * dx);
            return std::hypot(dy * scale, dx * kMetresPerDegree);
        };
        const TStationRecord *previous = &data.Stations.at(0);
        double walked = 0;
        for (size_t p = 0; p < results.size(); ++p) {
            const TStationRecord &record =
                data.Stations.at(static_cast<size_t>(SectionRecord(records, int64_t(p))));
            walked += distance(*previous, record);
            along[p] = walked;
            previous = &record;
        }
    }
    // Reverses the positions only; the values stay in place.
    if (o.XMirror)
        for (size_t p = 0, q = along.size() - 1; !along.empty() && p < q; ++p, --q)
            std::swap(along[p], along[q]);

    // Every channel cell of a point gets the point's position and the channel's depth; cell 0 is
    // not touched.
    for (size_t p = 0; p < results.size(); ++p)
        for (int k = 1; k <= kChannelCount; ++k) {
            TKavResultCell &cell = results[p].at(static_cast<size_t>(k));
            cell.X = along[p];
            cell.Y = depth[k];
        }
}

} // namespace

// Maps position p of a section to a record. Along a line it walks the stations of SectionLine;
// across lines it walks the lines at SectionStation.
int64_t SectionRecord(const TKavRecords &records, int64_t p) {
    if (records.SectionAlongLine)
        return RecordIndex(records.Data, static_cast<int32_t>(records.ProcMinStation + p),
                           records.SectionLine);
    return RecordIndex(records.Data, records.SectionStation,
                       static_cast<int32_t>(records.ProcMinLine + p));
}

// Only map placement can return false, when the coordinate count differs. A run of no kind is left
// unplaced and counts as success.
bool PlaceResults(TKavRecords &records, const MapProcessFields &map, Prompts &prompts) {
    switch (records.Kind) {
    case RunKind::Map:
        return PlaceMap(records, map, prompts);
    case RunKind::Section:
        PlaceSection(records);
        return true;
    case RunKind::None:
        break;
    }
    return true;
}

} // namespace orvex
