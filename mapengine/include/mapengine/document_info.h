// A plot document described as JSON, for scripts and tests: the page, and for
// every shape its box on the page as the selection measures it, its map's
// rectangle, grid, levels and 3D view. Page centimetres, origin at the lower
// left corner, y upward; numbers in their shortest round-trip form.
#pragma once

#include "mapengine/model.h"

#include <string>

namespace orvex::map {

std::string DocumentInfoJson(const PlotDocument &document);

} // namespace orvex::map
