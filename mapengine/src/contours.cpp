#include "mapengine/contours.h"

#include "orvex/errors.h"
#include "orvex/format.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace orvex::map {

double NiceStep(double range, int maxIntervals) {
    double step = std::pow(10.0, std::floor(std::log10(range / maxIntervals)));
    // A range that overflowed, underflowed or is no number has no such step;
    // the power of ten found fits within two rounds when there is one.
    if (std::isfinite(range) && range > 0 && std::isfinite(step) && step > 0)
        for (int round = 0; round < 3; ++round, step *= 10)
            for (double factor : {1.0, 2.0, 5.0})
                if (range / (step * factor) <= maxIntervals * (1 + 1e-9)) return step * factor;
    throw MapServerError("A range of " + FormatGeneral(range) +
                         " cannot be divided into levels or ticks: it is too large or too small "
                         "to be drawn");
}

std::vector<double> NiceLevels(double zMin, double zMax) {
    if (!std::isfinite(zMin) || !std::isfinite(zMax))
        throw MapServerError("The grid's values run from " + FormatGeneral(zMin) + " to " +
                             FormatGeneral(zMax) + ": contour levels cannot be drawn");
    if (!(zMax > zMin)) return {zMin};
    const double step = NiceStep(zMax - zMin, 18);
    const double first = std::floor(zMin / step + 1e-9), last = std::ceil(zMax / step - 1e-9);
    // Multiples of the step so far from zero that adding one changes nothing
    // (a narrow range at a huge offset) cannot be counted up to `last`.
    constexpr double kExactCounts = 9007199254740992.0; // 2^53
    if (!(std::fabs(first) < kExactCounts && std::fabs(last) < kExactCounts && last - first < 100))
        throw MapServerError("The grid's values from " + FormatGeneral(zMin) + " to " +
                             FormatGeneral(zMax) +
                             " are too close together for their size to be drawn in levels");
    std::vector<double> levels;
    for (double n = first; n <= last; ++n)
        levels.push_back(n * step);
    return levels;
}

int GreyRampColour(int k, int n) {
    const int grey = n < 2 ? 255 : static_cast<int>(std::lround(80 + 175.0 * k / (n - 1)));
    return grey + 256 * grey + 65536 * grey;
}

void PackedLines::Add(std::span<const double> points) {
    xy.insert(xy.end(), points.begin(), points.end());
    start.push_back(static_cast<uint32_t>(xy.size() / 2));
}

namespace {

struct Vertex {
    double x, y, z;
    uint32_t id; // node number, or a cell's centre numbered after all nodes
};

struct Triangle {
    Vertex v[3];
};

// The triangles of a cell: four through its centre, one when a corner is
// blank, none with more blanks.
class CellCutter {
public:
    explicit CellCutter(const Grid &grid) : grid_(grid), g_(grid.Geometry()) {
        for (int c = 0; c < g_.columns; ++c)
            x_.push_back(g_.X(c));
        for (int r = 0; r < g_.rows; ++r)
            y_.push_back(g_.Y(r));
    }
    double X(int column) const { return x_[size_t(column)]; }
    double Y(int row) const { return y_[size_t(row)]; }

    int Cut(int column, int row, Triangle *out, double &zLow, double &zHigh) const {
        const int cs[4] = {column, column + 1, column + 1, column};
        const int rs[4] = {row, row, row + 1, row + 1};
        Vertex corner[4];
        int valid = 0;
        zLow = HUGE_VAL, zHigh = -HUGE_VAL;
        for (int k = 0; k < 4; ++k) {
            const double z = grid_.At(cs[k], rs[k]);
            if (IsBlank(z)) continue;
            corner[valid++] = {X(cs[k]), Y(rs[k]), z,
                               static_cast<uint32_t>(rs[k] * g_.columns + cs[k])};
            zLow = std::min(zLow, z);
            zHigh = std::max(zHigh, z);
        }
        if (valid < 3) return 0;
        if (valid == 3) {
            out[0] = {{corner[0], corner[1], corner[2]}};
            return 1;
        }
        const Vertex centre{
            (corner[0].x + corner[1].x) / 2, (corner[1].y + corner[2].y) / 2,
            (corner[0].z + corner[1].z + corner[2].z + corner[3].z) / 4,
            static_cast<uint32_t>(g_.columns * g_.rows + row * (g_.columns - 1) + column)};
        for (int k = 0; k < 4; ++k)
            out[k] = {{corner[k], corner[(k + 1) % 4], centre}};
        return 4;
    }

private:
    const Grid &grid_;
    const GridGeometry &g_;
    std::vector<double> x_, y_; // the node coordinates, as GridGeometry gives them
};

// Where the surface crosses `level` on the edge a–b, computed from the endpoint
// with the lower number so both triangles sharing the edge get the same point.
void Crossing(const Vertex &a, const Vertex &b, double level, double &x, double &y) {
    const Vertex &p = a.id < b.id ? a : b;
    const Vertex &q = a.id < b.id ? b : a;
    const double t = (level - p.z) / (q.z - p.z);
    x = p.x + t * (q.x - p.x);
    y = p.y + t * (q.y - p.y);
}

// The part of the triangle at or above `level`: at most four vertices.
int ClipAbove(const Triangle &t, double level, double *xy) {
    int n = 0;
    for (int k = 0; k < 3; ++k) {
        const Vertex &a = t.v[k], &b = t.v[(k + 1) % 3];
        const bool aIn = a.z >= level, bIn = b.z >= level;
        if (aIn) xy[2 * n] = a.x, xy[2 * n + 1] = a.y, ++n;
        if (aIn != bIn) {
            Crossing(a, b, level, xy[2 * n], xy[2 * n + 1]);
            ++n;
        }
    }
    return n;
}

void AddRectangle(PackedLines &out, double x0, double y0, double x1, double y1) {
    const double xy[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    out.Add(xy);
}

uint64_t EdgeKey(uint32_t a, uint32_t b) {
    return a < b ? (uint64_t{a} << 32) | b : (uint64_t{b} << 32) | a;
}

struct Segment {
    uint64_t key[2];
    double xy[4];
};

// The segment where `level` crosses the triangle, if it does.
bool CrossingSegment(const Triangle &t, double level, Segment &s) {
    int found = 0;
    for (int e = 0; e < 3 && found < 2; ++e) {
        const Vertex &a = t.v[e], &b = t.v[(e + 1) % 3];
        if ((a.z >= level) == (b.z >= level)) continue;
        s.key[found] = EdgeKey(a.id, b.id);
        Crossing(a, b, level, s.xy[2 * found], s.xy[2 * found + 1]);
        ++found;
    }
    return found == 2;
}

// The contour lines of one level: its segments, in the order of their cells,
// joined into polylines through the edges they share.
PackedLines JoinSegments(const std::vector<Segment> &segments) {
    // Each crossing point is shared by at most the two triangles of its edge: an
    // open-addressed table from edge to its segments (no edge has key 0, since an
    // edge joins two different vertices), a quarter full at most.
    struct Slot {
        uint64_t key = 0;
        int first = -1, second = -1;
    };
    size_t capacity = 16;
    while (capacity < segments.size() * 8)
        capacity *= 2;
    std::vector<Slot> table(capacity);
    const int shift = 64 - std::countr_zero(capacity);
    auto find = [&](uint64_t key) -> Slot & {
        size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
        while (table[i].key != 0 && table[i].key != key)
            i = (i + 1) & (capacity - 1);
        return table[i];
    };
    for (int i = 0; i < static_cast<int>(segments.size()); ++i)
        for (uint64_t key : segments[i].key) {
            Slot &slot = find(key);
            if (slot.key == 0)
                slot = {key, i, -1};
            else
                slot.second = i;
        }
    auto other = [&](uint64_t key, int segment) {
        const Slot &slot = find(key);
        return slot.first == segment ? slot.second : slot.first;
    };

    PackedLines out;
    std::vector<char> used(segments.size(), 0);
    std::vector<double> forward, backward;
    for (int first = 0; first < static_cast<int>(segments.size()); ++first) {
        if (used[first]) continue;
        used[first] = 1;
        // Walk on from the segment's second end, then back from its first.
        auto walk = [&](int side, std::vector<double> &points) {
            points.clear();
            int current = first;
            uint64_t key = segments[first].key[side];
            for (;;) {
                const int next = other(key, current);
                if (next < 0 || used[next]) return next == first;
                used[next] = 1;
                const Segment &s = segments[next];
                const int enter = s.key[0] == key ? 0 : 1;
                points.push_back(s.xy[2 * (1 - enter)]);
                points.push_back(s.xy[2 * (1 - enter) + 1]);
                key = s.key[1 - enter];
                current = next;
            }
        };
        const bool closed = walk(1, forward);
        std::vector<double> line;
        if (!closed) {
            walk(0, backward);
            for (size_t k = backward.size(); k >= 2; k -= 2)
                line.insert(line.end(), {backward[k - 2], backward[k - 1]});
        }
        line.insert(line.end(), segments[first].xy, segments[first].xy + 4);
        line.insert(line.end(), forward.begin(), forward.end()); // a loop ends on its start
        out.Add(line);
    }
    return out;
}

} // namespace

// One pass over the cells builds every level: each cell is cut once and its
// triangles go to the regions and lines of the levels they reach. Each level's
// region is made row by row, cells wholly at or above the level joined into one
// rectangle per run, and its lines from the segments in cell order.
ContourGeometry BuildContourGeometry(const Grid &grid, std::span<const double> levels,
                                     std::span<const char> wantLines) {
    const GridGeometry &g = grid.Geometry();
    const CellCutter cutter(grid);
    const size_t n = levels.size();
    ContourGeometry geometry;
    geometry.regions.resize(n);
    geometry.lines.resize(n);
    std::vector<char> lines(n);
    for (size_t k = 0; k < n; ++k)
        lines[k] = wantLines.empty() || (k < wantLines.size() && wantLines[k]);
    std::vector<std::vector<Segment>> segments(n);
    std::vector<int> runStart(n); // per level: first column of the run of whole cells, or −1
    Triangle triangles[4];
    double xy[8];
    for (int row = 0; row + 1 < g.rows; ++row) {
        const double y0 = cutter.Y(row), y1 = cutter.Y(row + 1);
        std::fill(runStart.begin(), runStart.end(), -1);
        for (int column = 0; column + 1 < g.columns; ++column) {
            double zLow, zHigh;
            const int count = cutter.Cut(column, row, triangles, zLow, zHigh);
            for (size_t k = 0; k < n; ++k) {
                // The region at or above the level (every cell with data for level 0).
                const bool everything = k == 0;
                const double level = levels[k];
                PackedLines &region = geometry.regions[k];
                if (count == 4 && (everything || zLow >= level)) {
                    if (runStart[k] < 0) runStart[k] = column;
                } else {
                    if (runStart[k] >= 0) {
                        AddRectangle(region, cutter.X(runStart[k]), y0, cutter.X(column), y1);
                        runStart[k] = -1;
                    }
                    if (count > 0 && (everything || zHigh >= level)) {
                        for (int t = 0; t < count; ++t) {
                            const int corners = everything ? 3 : ClipAbove(triangles[t], level, xy);
                            if (everything)
                                for (int v = 0; v < 3; ++v)
                                    xy[2 * v] = triangles[t].v[v].x,
                                           xy[2 * v + 1] = triangles[t].v[v].y;
                            if (corners >= 3) region.Add(std::span<const double>(xy, 2 * corners));
                        }
                    }
                }
                if (!lines[k] || count == 0 || zLow >= level || zHigh < level) continue;
                for (int t = 0; t < count; ++t) {
                    Segment s;
                    if (CrossingSegment(triangles[t], level, s)) segments[k].push_back(s);
                }
            }
        }
        for (size_t k = 0; k < n; ++k)
            if (runStart[k] >= 0)
                AddRectangle(geometry.regions[k], cutter.X(runStart[k]), y0,
                             cutter.X(g.columns - 1), y1);
    }
    for (size_t k = 0; k < n; ++k)
        if (lines[k]) geometry.lines[k] = JoinSegments(segments[k]);
    return geometry;
}

} // namespace orvex::map
