// A small depth section for the relief tests: 0..60 m along the line, 0..-20 m
// deep, with a conductive body at 8 m under the middle, as a section run grids it.
#pragma once

#include "mapengine/grid.h"

#include <cmath>
#include <string>

namespace orvex::testing {

inline void WriteSectionGrid(const std::string &path, int columns, int rows) {
    const map::GridGeometry g{columns, rows, 0, 60, -20, 0};
    map::Grid grid(g);
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c)
            grid.Set(c, r,
                     10 + 40 * std::exp(-(std::pow(g.X(c) - 30, 2) / 80 +
                                          std::pow(g.Y(r) + 8, 2) / 20)));
    map::WriteGridFile(grid, path, map::GridFormat::GoldenBinary7);
}

} // namespace orvex::testing
