#include "orvex/relief/graph.h"

#include <algorithm>
#include <cmath>

namespace orvex {

namespace {

// The nearest integer, halves to the even neighbour, kept within what a
// picture coordinate can sensibly be (an extrapolated curve may shoot off).
int NearestPixel(double value) {
    constexpr double kFar = 1e6;
    if (std::isnan(value)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(value, -kFar, kFar)));
}

} // namespace

PreviewLayout LayoutPreview(const ReliefExtents &relief, int clientWidth, double cRel) {
    PreviewLayout layout;
    layout.World = relief;
    ReliefExtents &w = layout.World;
    if (!(w.XMax > w.XMin)) {
        w.XMin -= 0.5;
        w.XMax += 0.5;
    }
    layout.ImageWidth = std::max(clientWidth - 4, 1);
    const double k = std::abs(cRel) * layout.ImageWidth / (w.XMax - w.XMin);
    const double height = (w.YMax - w.YMin) * k;
    if (!(height >= kMinPlotHeight) && k > 0) {
        const double middle = (w.YMax + w.YMin) / 2, half = kMinPlotHeight / (2 * k);
        w.YMax = middle + half;
        w.YMin = middle - half;
    }
    layout.PlotHeight =
        std::clamp(NearestPixel((w.YMax - w.YMin) * k), kMinPlotHeight, kMaxPlotHeight);
    if (!(w.YMax > w.YMin)) { // a coefficient of 0: nothing to scale by
        w.YMax += 0.5;
        w.YMin -= 0.5;
    }
    layout.ClientHeight = layout.PlotHeight + 5;
    layout.Plot = {0, 0, layout.ImageWidth, layout.PlotHeight};
    layout.Canvas = {0, 0, clientWidth - 4, layout.ClientHeight - 4};
    return layout;
}

PixelPoint TGraph::WorldToPixel(double x, double y) const {
    const ReliefExtents &w = World;
    return {
        NearestPixel((x - w.XMin) / (w.XMax - w.XMin) * (Plot.Right - Plot.Left) + Plot.Left),
        NearestPixel((w.YMin - y) / (w.YMax - w.YMin) * (Plot.Bottom - Plot.Top) + Plot.Bottom)};
}

void TGraph::PixelToWorld(int px, int py, double &x, double &y) const {
    const ReliefExtents &w = World;
    x = w.XMin + double(px - Plot.Left) / (Plot.Right - Plot.Left) * (w.XMax - w.XMin);
    y = w.YMin + double(Plot.Bottom - py) / (Plot.Bottom - Plot.Top) * (w.YMax - w.YMin);
}

GraphDrawing TGraph::Draw() const {
    GraphDrawing drawing;
    drawing.Width = Canvas.Right;
    drawing.Height = Canvas.Bottom;
    const bool haveRelief = !Relief.X.empty();
    const double first = haveRelief ? Relief.X.front() : World.XMin;
    const double last = haveRelief ? Relief.X.back() : World.XMax;
    bool drawn = false;
    const ProfileSpline spline(Method, Topo); // one fit for every sample
    for (int px = Plot.Left; px <= Plot.Right; px += 2) {
        double x = 0, unused = 0;
        PixelToWorld(px, Plot.Bottom, x, unused);
        const PixelPoint p = WorldToPixel(x, spline(x));
        if (x >= first && x <= last && drawn) {
            drawing.Curve.back().push_back(p);
        } else {
            // A move: a line starts here (from a point outside the relief, the
            // next point inside draws to it, as a pen that was only moved would).
            drawing.Curve.push_back({p});
            drawn = drawn || (x >= first && x <= last);
        }
    }
    std::erase_if(drawing.Curve, [](const auto &line) { return line.size() < 2; });
    for (int32_t i = 0; i < Topo.Count(); ++i)
        drawing.Points.push_back(
            WorldToPixel(Topo.X[static_cast<size_t>(i)], Topo.Y[static_cast<size_t>(i)]));
    return drawing;
}

} // namespace orvex
