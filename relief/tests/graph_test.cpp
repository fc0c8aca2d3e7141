// The relief preview's geometry: its layout in the View window, the mappings,
// and the curve and points it draws.
#include "orvex/relief/graph.h"
#include "orvex/relief/relief_form_state.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace orvex;

namespace {

// The distances are out of order, so a drawing that keeps file order can be told from one that
// sorts; they span 0 to 60 m with elevations 100 to 108.
TopoProfile Hill() {
    return {{40, 0, 20, 60, 10, 30, 50}, {105, 100, 104, 101, 101, 108, 102}};
}

// The graph as the preview fills it for a relief interpolated over 0..60 m.
TGraph Filled(int method, int clientWidth, ReliefExtents &box, PreviewLayout &layout) {
    TGraph graph;
    graph.Topo = Hill();
    // Method 0 with 61 values over 0..60 m puts one relief value at each metre and fills box with
    // the relief's extents, from which the layout then sizes the window.
    graph.Relief = InterpolateRelief(0, graph.Topo, 0, 60, 61, box);
    graph.Method = method;
    // The three rectangles are copied from the layout so WorldToPixel and Draw use the same
    // mapping the form would.
    layout = LayoutPreview(box, clientWidth, 1.0);
    graph.World = layout.World;
    graph.Plot = layout.Plot;
    graph.Canvas = layout.Canvas;
    return graph;
}

TEST(PreviewLayout, EqualScalesAtCoefficientOne) {
    const ReliefExtents relief{0, 110, 600, 100};
    // A client 604 pixels wide leaves a 600-pixel image; the client height is the plot height plus
    // 5, and the canvas is one row taller than the plot.
    const PreviewLayout l = LayoutPreview(relief, 604, 1.0);
    EXPECT_EQ(l.ImageWidth, 600);
    EXPECT_EQ(l.PlotHeight, 10); // (110 − 100) · 600 / 600
    EXPECT_EQ(l.ClientHeight, 15);
    EXPECT_EQ(l.Plot, (PixelRect{0, 0, 600, 10}));
    EXPECT_EQ(l.Canvas, (PixelRect{0, 0, 600, 11}));
    EXPECT_EQ(l.World, relief);
    // A coefficient of 2 doubles the height.
    EXPECT_EQ(LayoutPreview(relief, 604, 2.0).PlotHeight, 20);
}

TEST(PreviewLayout, FlatReliefOrZeroWidthStillGetsADrawableSize) {
    struct Case {
        ReliefExtents relief;
        double cRel;
    };
    // Cases: flat, nearly flat, zero width, negative and zero coefficients, and a 1e6 m rise over
    // 1 m; each must give a plot height inside the limits and a world window with positive width
    // and height.
    for (const Case &c : {Case{{0, 100, 600, 100}, 1.0}, Case{{0, 100.001, 600, 100}, 1.0},
                          Case{{5, 110, 5, 100}, 1.0}, Case{{0, 110, 600, 100}, -1.0},
                          Case{{0, 110, 600, 100}, 0.0}, Case{{0, 1e6, 1, 0}, 1.0}}) {
        const PreviewLayout l = LayoutPreview(c.relief, 521, c.cRel);
        EXPECT_GE(l.PlotHeight, kMinPlotHeight);
        EXPECT_LE(l.PlotHeight, kMaxPlotHeight);
        EXPECT_GT(l.World.XMax, l.World.XMin);
        EXPECT_GT(l.World.YMax, l.World.YMin);
    }
    // Flat: the window is widened about the elevation, scales kept equal.
    const PreviewLayout flat = LayoutPreview({0, 100, 600, 100}, 604, 1.0);
    // With 600 pixels over 600 m and the window as many metres tall as the minimum plot is pixels,
    // one metre is one pixel both ways.
    EXPECT_EQ(flat.PlotHeight, kMinPlotHeight);
    EXPECT_DOUBLE_EQ(flat.World.YMax - flat.World.YMin, kMinPlotHeight);
    EXPECT_DOUBLE_EQ((flat.World.YMax + flat.World.YMin) / 2, 100);
}

TEST(Graph, WorldAndPixelMapOntoEachOther) {
    TGraph g;
    g.World = {0, 110, 600, 100};
    g.Plot = {0, 0, 600, 10};
    // The y axis is flipped: elevation 100, the window's bottom, maps to row 10 and 110 to row 0,
    // so 105 lands halfway at row 5.
    EXPECT_EQ(g.WorldToPixel(0, 100), (PixelPoint{0, 10}));
    EXPECT_EQ(g.WorldToPixel(600, 110), (PixelPoint{600, 0}));
    EXPECT_EQ(g.WorldToPixel(300.5, 105), (PixelPoint{300, 5})); // half to even
    double x = 0, y = 0;
    // Back from pixel (150, 4): x stays 150, and y is 110 − 4 · (10 m / 10 rows) = 106.
    g.PixelToWorld(150, 4, x, y);
    EXPECT_DOUBLE_EQ(x, 150);
    EXPECT_DOUBLE_EQ(y, 106);
}

TEST(Graph, TheCurveSpansTheImageAndThePointsAreTheTopography) {
    ReliefExtents box;
    PreviewLayout layout;
    const TGraph g = Filled(0, 604, box, layout);
    const GraphDrawing d = g.Draw();
    EXPECT_EQ(d.Width, 600);
    EXPECT_EQ(d.Height, layout.ClientHeight - 4);
    ASSERT_EQ(d.Curve.size(), 1u);
    ASSERT_EQ(d.Curve[0].size(), 301u); // every second pixel from 0 to 600
    EXPECT_EQ(d.Curve[0].front().X, 0);
    EXPECT_EQ(d.Curve[0].back().X, 600);
    // Each curve point may stray one pixel above or below the plot, no more.
    for (const PixelPoint &p : d.Curve[0]) {
        EXPECT_GE(p.Y, -1);
        EXPECT_LE(p.Y, layout.PlotHeight + 1);
    }
    ASSERT_EQ(d.Points.size(), 7u); // in file order
    // Points[0] and Points[5] are Hill's first and sixth entries, (40, 105) and (30, 108), not the
    // leftmost points.
    EXPECT_EQ(d.Points[0], g.WorldToPixel(40, 105));
    EXPECT_EQ(d.Points[5], g.WorldToPixel(30, 108));
}

TEST(Graph, ChangingTheMethodChangesThePreviewNotTheRelief) {
    ReliefFormControls controls = InitialReliefForm('.');
    SurferContext context;
    TRSection section(context);
    section.Topo = Hill();
    section.Relief = InterpolateRelief(0, section.Topo, 0, 60, 61, section.ReliefBox);
    section.ReliefReady = true;
    // A copy of the relief values, compared at the end to show that previewing never rewrites the
    // section.
    const std::vector<double> relief = section.Relief.Y;

    TGraph graph;
    ASSERT_TRUE(StartPreview(controls, section, graph, 604, '.'));
    const GraphDrawing cubic = graph.Draw();
    // Method 2 goes to the graph only; StartPreview is called again to refill it before drawing.
    SelectMethod(controls, graph, 2);
    ASSERT_TRUE(StartPreview(controls, section, graph, 604, '.'));
    const GraphDrawing shape = graph.Draw();
    EXPECT_EQ(graph.Method, 2);
    // The curve changes with the method, while the points, drawn from the topography, and the
    // section's relief stay as they were.
    EXPECT_NE(cubic.Curve, shape.Curve);
    EXPECT_EQ(cubic.Points, shape.Points);
    EXPECT_EQ(section.Relief.Y, relief);

    // Once the relief is marked not ready, StartPreview refuses to start.
    section.ReliefReady = false;
    EXPECT_FALSE(StartPreview(controls, section, graph, 604, '.'));
}

} // namespace
