// The relief preview's geometry: the world window of the relief mapped onto the
// View window's picture, the spline curve sampled every second pixel and the
// topographic points as small circles. Core only: the Relief Section window
// paints what Draw() returns. The curve is fitted once per drawing and
// evaluated at every sample (ProfileSpline), the same values as a fit per
// sample at a few hundredths of the cost.
//
// Decisions where the mappings are undefined: a flat relief (highest = lowest
// elevation) or one too flat to show at equal scales gets a world window
// widened about its middle elevation to kMinPlotHeight pixels' worth, scales
// kept equal; a section of zero width is widened by half a metre on each side;
// a negative relief coefficient is taken by its size; the picture is never
// taller than kMaxPlotHeight pixels (the scales then differ).
#pragma once

#include "orvex/relief/relief_section.h"

#include <vector>

namespace orvex {

struct PixelPoint {
    int X = 0, Y = 0;
    bool operator==(const PixelPoint &) const = default;
};

struct PixelRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const PixelRect &) const = default;
};

inline constexpr int kMinPlotHeight = 8;
inline constexpr int kMaxPlotHeight = 2000;

// What the preview draws, in picture pixels.
struct GraphDrawing {
    int Width = 0, Height = 0;                  // the picture: the canvas rectangle
    std::vector<std::vector<PixelPoint>> Curve; // polylines of the blue curve
    std::vector<PixelPoint> Points;             // centres of the red circles (radius 2)
};

// Sizes of the View window and its picture for one preview.
struct PreviewLayout {
    ReliefExtents World;
    int ImageWidth = 0;   // W
    int PlotHeight = 0;   // H
    int ClientHeight = 0; // of the View window: H + 5
    PixelRect Canvas, Plot;
};

// The layout for a View window of client width `clientWidth` (the Relief
// Section window's width) and relief scale coefficient `cRel`.
PreviewLayout LayoutPreview(const ReliefExtents &relief, int clientWidth, double cRel);

class TGraph {
public:
    TopoProfile Topo;
    TIntRelPoints Relief;
    ReliefExtents World; // x_min, y_max, x_max, y_min
    PixelRect Canvas, Plot;
    int Method = 0;

    // Empties the relief copy (the picture is cleared by whoever paints it).
    void Reset() { Relief = {}; }
    PixelPoint WorldToPixel(double x, double y) const;
    void PixelToWorld(int px, int py, double &x, double &y) const;
    // The selected spline through the topographic copy at x (0 for an unknown
    // method); throws when the spline library refuses the profile.
    double ProfileValue(double x) const { return orvex::ProfileValue(Method, Topo, x); }
    GraphDrawing Draw() const;
};

} // namespace orvex
