// The multi-map page against the recording server: the cells of a layout, the
// whole call order of a flat and a 3D build, the fit of the first map and the
// maps that do not fit the layout; the Multi Map Options rules.
#include "orvex/errors.h"
#include "orvex/format.h"
#include "orvex/prompts.h"
#include "orvex/surfer/create_maps.h"
#include "orvex/surfer/multimap.h"
#include "orvex/surfer/recording_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace orvex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// One layout case. `expected` holds one area per map, and y grows upward on the page, so Top lies
// above Bottom (28.7 against 1).
struct CellCase {
    const char *name;
    int maps, rows, columns;
    double xSpace, ySpace;
    std::vector<TArea> expected; // Left, Top, Right, Bottom
};

// Test names show the case's name, not the bytes of the case.
void PrintTo(const CellCase &c, std::ostream *os) {
    *os << c.name;
}

class LayoutAreasTest : public ::testing::TestWithParam<CellCase> {};

// Only the counts and gaps are set on a fresh TPageArea. LayoutAreas must give one area per map,
// including maps beyond the layout.
TEST_P(LayoutAreasTest, CellsFillThePrintableAreaRowByRowFromTheTop) {
    const CellCase &c = GetParam();
    TPageArea page;
    page.MapCount = c.maps;
    page.Rows = c.rows;
    page.Columns = c.columns;
    page.Spaces.XSpace = c.xSpace;
    page.Spaces.YSpace = c.ySpace;
    LayoutAreas(page, TKavSurfOpt{}); // A4 portrait, margins 1
    ASSERT_EQ(page.Areas.size(), c.expected.size());
    for (size_t i = 0; i < c.expected.size(); ++i) {
        SCOPED_TRACE("cell " + std::to_string(i));
        EXPECT_NEAR(page.Areas[i].Left, c.expected[i].Left, 1e-12);
        EXPECT_NEAR(page.Areas[i].Top, c.expected[i].Top, 1e-12);
        EXPECT_NEAR(page.Areas[i].Right, c.expected[i].Right, 1e-12);
        EXPECT_NEAR(page.Areas[i].Bottom, c.expected[i].Bottom, 1e-12);
    }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    A4Portrait, LayoutAreasTest,
    ::testing::Values(
        // cw = (19 + 1) / 2 − 1 = 9, ch = 27.7 / 2 = 13.85.
        CellCase{"TwoByTwo", 4, 2, 2, 1, 0,
                 {{1, 28.7, 10, 14.85}, {11, 28.7, 20, 14.85}, {1, 14.85, 10, 1}, {11, 14.85, 20, 1}}},
        CellCase{"OneFileCoversThePrintableArea", 1, 1, 1, 1, 0, {{1, 28.7, 20, 1}}},
        // The lower right cell stays empty.
        CellCase{"ThreeOnTwoByTwo", 3, 2, 2, 1, 0,
                 {{1, 28.7, 10, 14.85}, {11, 28.7, 20, 14.85}, {1, 14.85, 10, 1}}},
        // The fifth map gets no cell: it stays at the origin.
        CellCase{"FiveOnTwoByTwo", 5, 2, 2, 1, 0,
                 {{1, 28.7, 10, 14.85}, {11, 28.7, 20, 14.85}, {1, 14.85, 10, 1},
                  {11, 14.85, 20, 1}, {0, 0, 0, 0}}},
        // A negative gap overlaps the rows: ch = (27.7 − 0.1) / 2 + 0.1 = 13.9.
        CellCase{"OverlappingRows", 2, 2, 1, 1, -0.1, {{1, 28.7, 20, 14.8}, {1, 14.9, 20, 1}}}),
    [](const ::testing::TestParamInfo<CellCase> &info) { return std::string(info.param.name); });
// clang-format on

const std::vector<std::string> kSheets = {"/w/s_f01.dat", "/w/s_f02.dat"};

// With one document already open, the expected prepare sequence includes Documents.CloseAll. Two
// server levels give the two SetFillColor calls listed in AddMapCalls.
RecordingSurfer::Script PageScript() {
    RecordingSurfer::Script script;
    script.openDocuments = 1;
    script.serverLevels = 2;
    return script;
}

// The fill colours expected in AddMapCalls rest on the colour ramp fixed here.
TKavMaps Maps(const std::vector<std::string> &sheets) {
    TKavMaps maps;
    SetDataFiles(maps, sheets);
    maps.SurfOpt.ColorMap = ColorRamp::CyanOrange;
    return maps;
}

// The calls of AddMapToDocument for one grid with two server levels.
std::vector<std::string> AddMapCalls(const std::string &grid) {
    // Thirteen calls add the map and fill its two levels; the four axes below add sixteen more, so
    // each map adds 29 calls.
    std::vector<std::string> calls = {"PlotDocument.Shapes()",
                                      "Shapes.AddContourMap(\"" + grid + "\")",
                                      "MapFrame.Layers()",
                                      "Layers.Item(1)",
                                      "Layer.SetFilled(true)",
                                      "Layer.Levels()",
                                      "Levels.Reset(1, 0, 1)",
                                      "Layer.SetShowColorScale(false)",
                                      "Levels.Count()",
                                      "Levels.Item(1)",
                                      "Level(1).SetFillColor(16776960)",
                                      "Levels.Item(2)",
                                      "Level(2).SetFillColor(25855)"};
    // Each axis is read for its first and last major tick before SetScale is called on it.
    for (int i = 1; i <= 4; ++i) {
        const std::string axis = "Axis(" + std::to_string(i) + ")";
        calls.push_back("MapFrame.Axis(" + std::to_string(i) + ")");
        calls.push_back(axis + ".FirstMajorTick()");
        calls.push_back(axis + ".LastMajorTick()");
        calls.push_back(axis + ".SetScale(null, null, null, 0, 100, null, null)");
    }
    return calls;
}

// The fold expression appends the containers in argument order, which builds the whole expected
// log from its parts.
template <typename... Parts> std::vector<std::string> Joined(const Parts &...parts) {
    std::vector<std::string> all;
    (all.insert(all.end(), parts.begin(), parts.end()), ...);
    return all;
}

// Closes the open document, opens a new one, and sets A4 portrait with 1 cm margins. It then grids
// the sheets in reverse order (f02 before f01), which is the order in which the maps are later
// added.
const std::vector<std::string> kPrepareCalls = {"Application.Documents()",
                                                "Documents.Count()",
                                                "Documents.CloseAll(1)",
                                                "Application.Documents()",
                                                "Documents.Add(1)",
                                                "PlotDocument.PageSetup()",
                                                "PageSetup.SetOrientation(1)",
                                                "PageSetup.SetWidth(21)",
                                                "PageSetup.SetHeight(29.7)",
                                                "PageSetup.SetLeftMargin(1)",
                                                "PageSetup.SetTopMargin(1)",
                                                "PageSetup.SetRightMargin(1)",
                                                "PageSetup.SetBottomMargin(1)",
                                                "Application.GridData(\"/w/s_f02.dat\")",
                                                "Application.GridData(\"/w/s_f01.dat\")"};

// The three steps in the order they depend on each other: PreparePage lays out the cells and grids
// the sheets, PlaceFirstMap fixes page.ScaleFactor, and PlaceOtherMaps applies that factor to the
// rest, then saves and shows.
void Build(TPageArea &page, SurferContext &context, const TKavMaps &maps,
           const MultiMapSettings &settings) {
    PreparePage(page, context, maps, settings, "/w/out.srf");
    PlaceFirstMap(page, context, maps, settings);
    PlaceOtherMaps(page, context, maps.SurfOpt, settings);
}

TEST(MultiMapPage, FlatBuildScalesEveryMapByTheFirstMapsFactor) {
    RecordingSurfer server(PageScript());
    SurferContext context;
    context.Application = server.Application();
    const TKavMaps maps = Maps(kSheets);
    MultiMapSettings flat;
    flat.Apply = false;
    flat.Rows = 1;
    flat.Columns = 2; // cells 9 × 27.7: the width limits
    TPageArea page;
    Build(page, context, maps, flat);

    // The box of a new map is 16 + 1.5 by 12 + 1: factor (9 − 1.5) / 17.5.
    const double factor = (9 - 1.5) / 17.5;
    // The expected strings are formatted by FormatGeneral, so they match the lengths as they
    // appear in the log.
    const std::string x = FormatGeneral(16 * factor), y = FormatGeneral(12 * factor);
    EXPECT_DOUBLE_EQ(page.ScaleFactor, factor);
    // Only the first map is measured through the selection's width and height before it is
    // resized. It is then placed at its cell's top left corner (1, 28.7).
    const std::vector<std::string> placeFirst = {
        "PlotDocument.Shapes()",      "Shapes.Item(1)",
        "Shape(1).SetSelected(true)", "PlotDocument.Selection()",
        "Selection.Width()",          "MapFrame(1).XLength()",
        "Selection.Height()",         "MapFrame(1).YLength()",
        "MapFrame(1).XLength()",      "MapFrame(1).SetXLength(" + x + ")",
        "MapFrame(1).YLength()",      "MapFrame(1).SetYLength(" + y + ")",
        "Selection.SetLeft(1)",       "Selection.SetTop(28.7)",
        "Shape(1).SetSelected(false)"};
    // The second map skips the measurements and reuses the factor. Its left is 1 + 9 + 1 = 11. The
    // save and show follow it.
    const std::vector<std::string> placeSecond = {
        "PlotDocument.Shapes()",       "Shapes.Item(2)",
        "Shape(2).SetSelected(true)",  "PlotDocument.Selection()",
        "MapFrame(2).XLength()",       "MapFrame(2).SetXLength(" + x + ")",
        "MapFrame(2).YLength()",       "MapFrame(2).SetYLength(" + y + ")",
        "Selection.SetLeft(11)",       "Selection.SetTop(28.7)",
        "Shape(2).SetSelected(false)", "PlotDocument.SaveAs(\"/w/out.srf\", 0, -3)",
        "Application.SetVisible(true)"};
    // Each map is added and placed before the next one is added: f02 first, then f01.
    EXPECT_EQ(server.Calls(), Joined(kPrepareCalls, AddMapCalls("/w/s_f02.grd"), placeFirst,
                                     AddMapCalls("/w/s_f01.grd"), placeSecond));
    const auto shapes = server.PageShapes();
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_DOUBLE_EQ(shapes[1].left, 11);
    EXPECT_DOUBLE_EQ(shapes[1].top, 28.7);
    EXPECT_FALSE(shapes[0].selected || shapes[1].selected);
}

TEST(MultiMapPage, ThreeDBuildBisectsTheFirstMapsLengthIntoItsCell) {
    // Without and with reuse of lengths measured before: the same page, fewer
    // measurements.
    std::vector<double> lengths;
    // Per run: the count of fit measurements (page.FitEvaluations) and of fit calls
    // (page.FitCalls).
    std::vector<int> evaluations, calls;
    for (bool reuse : {false, true}) {
        RecordingSurfer server(PageScript());
        SurferContext context;
        context.Application = server.Application();
        const TKavMaps maps = Maps(kSheets);
        MultiMapSettings view; // Apply ticked, perspective, 30, 30, 25
        view.Rows = 1;
        view.Columns = 2;
        TPageArea page;
        page.ReuseFits = reuse;
        Build(page, context, maps, view);

        const std::vector<std::string> &log = server.Calls();
        // 15 prepare calls plus 29 calls for adding the first map gives index 44, where the 3D
        // view setup starts. The grid name does not change the count.
        const size_t added = kPrepareCalls.size() + AddMapCalls("").size();
        // In 3D the application is shown before the view is applied: rotation 30, eye distance 25,
        // tilt 30 and projection 1. The selection is measured after that.
        const std::vector<std::string> viewAndMeasure = {"Application.SetVisible(true)",
                                                         "MapFrame(1).SetViewRotation(30)",
                                                         "MapFrame(1).SetEyeDistance(25)",
                                                         "MapFrame(1).SetViewTilt(30)",
                                                         "MapFrame(1).SetProjection(1)",
                                                         "PlotDocument.Shapes()",
                                                         "Shapes.Item(1)",
                                                         "Shape(1).SetSelected(true)",
                                                         "PlotDocument.Selection()",
                                                         "Selection.Width()",
                                                         "Selection.Height()",
                                                         "MapFrame(1).XLength()"};
        ASSERT_GT(log.size(), added + viewAndMeasure.size());
        EXPECT_EQ(std::vector<std::string>(log.begin() + added,
                                           log.begin() + added + viewAndMeasure.size()),
                  viewAndMeasure);
        // The first measurement is at lo = 1 along x (the width limits).
        EXPECT_EQ(log[added + viewAndMeasure.size() + 6], "MapFrame(1).SetXLength(1)");
        // The second map gets its view after it is selected, before it is scaled.
        const auto second = std::find(log.begin(), log.end(), "Shape(2).SetSelected(true)");
        ASSERT_NE(second, log.end());
        EXPECT_EQ(*(second + 2), "MapFrame(2).SetViewRotation(30)");
        // The final show comes from PlaceOtherMaps, after the save.
        EXPECT_EQ(log.back(), "Application.SetVisible(true)");

        // The box is 1.25 × length + 1.5 wide: 9 cm at length 6.
        const auto shapes = server.PageShapes();
        ASSERT_EQ(shapes.size(), 2u);
        // The tolerance of 0.1 allows the bisection to stop short of the exact width.
        EXPECT_NEAR(shapes[0].width, 9, 0.1);
        EXPECT_DOUBLE_EQ(shapes[0].left, 1);
        EXPECT_DOUBLE_EQ(shapes[0].top, 28.7);
        EXPECT_DOUBLE_EQ(shapes[1].left, 11);
        EXPECT_DOUBLE_EQ(shapes[1].xLength, shapes[0].xLength);
        // 16 is a new map's x length, as in the flat build, so the factor is the ratio of the
        // fitted length to it.
        EXPECT_DOUBLE_EQ(page.ScaleFactor, shapes[0].xLength / 16);
        lengths.push_back(shapes[0].xLength);
        evaluations.push_back(page.FitEvaluations);
        calls.push_back(page.FitCalls);
    }
    // Reuse may only skip measurements: the fitted length and the number of fit calls must stay
    // the same.
    EXPECT_EQ(lengths[0], lengths[1]);
    EXPECT_EQ(calls[0], calls[1]);
    // FitCalls = 3 × passes + 1. Example: 31 calls give 10 passes, so 31 measurements without
    // reuse and 13 with reuse.
    const int passes = (calls[0] - 1) / 3;
    EXPECT_EQ(evaluations[0], 3 * passes + 1);
    EXPECT_EQ(evaluations[1], passes + 3);
}

TEST(MultiMapPage, AMapTooLargeForItsCellEvenAtItsShortestIsKeptShort) {
    RecordingSurfer server(PageScript());
    SurferContext context;
    context.Application = server.Application();
    MultiMapSettings view;
    view.Rows = 1;
    // cw = 20 / 12 − 1 ≈ 0.667 cm, smaller than the 1.5 cm of labels, so no length fits. The map
    // must end near the bisection's lower end of 1.
    view.Columns = 12; // cells 0.67 cm wide: the labels alone are 1.5 cm
    TPageArea page;
    Build(page, context, Maps(kSheets), view);
    EXPECT_LT(server.PageShapes()[0].xLength, 1.1);
}

// A single map leaves PlaceOtherMaps nothing to place, so its only calls are the save and the
// show.
TEST(MultiMapPage, OneMapIsOnlyWrittenAndShownAfterTheFirst) {
    RecordingSurfer server(PageScript());
    SurferContext context;
    context.Application = server.Application();
    const TKavMaps maps = Maps({"/w/s_f01.dat"});
    MultiMapSettings flat;
    flat.Apply = false;
    TPageArea page;
    PreparePage(page, context, maps, flat, "/w/one.srf");
    PlaceFirstMap(page, context, maps, flat);
    const size_t before = server.Calls().size();
    PlaceOtherMaps(page, context, maps.SurfOpt, flat);
    EXPECT_THAT(
        std::vector<std::string>(server.Calls().begin() + before, server.Calls().end()),
        ElementsAre("PlotDocument.SaveAs(\"/w/one.srf\", 0, -3)", "Application.SetVisible(true)"));
    // FreePage empties both the cell list and the map list.
    FreePage(page);
    EXPECT_TRUE(page.Areas.empty() && page.Maps.MapList.empty());
}

TEST(MultiMapPage, MapsBeyondTheLayoutAreWarnedOfAndPlacedAtTheOrigin) {
    RecordingSurfer server(PageScript());
    SurferContext context;
    context.Application = server.Application();
    std::vector<std::string> sheets;
    for (int k = 1; k <= 5; ++k)
        sheets.push_back("/w/s_f0" + std::to_string(k) + ".dat");
    const TKavMaps maps = Maps(sheets);
    MultiMapSettings flat;
    flat.Apply = false;
    flat.Rows = flat.Columns = 2;
    ScriptedPrompts prompts;
    // Five maps on four cells report the one map left over through the prompts; four maps fit, so
    // the call returns false.
    EXPECT_TRUE(MapsBeyondLayout(5, flat, prompts));
    EXPECT_THAT(prompts.Texts(), ElementsAre(HasSubstr("1 of the 5 maps do not fit")));
    EXPECT_FALSE(MapsBeyondLayout(4, flat, prompts));
    TPageArea page;
    Build(page, context, maps, flat);
    const auto shapes = server.PageShapes();
    ASSERT_EQ(shapes.size(), 5u);
    EXPECT_DOUBLE_EQ(shapes[4].left, 0);
    EXPECT_DOUBLE_EQ(shapes[4].top, 0);
    // Every map is drawn at the first map's scale, whatever its cell.
    for (const auto &shape : shapes)
        EXPECT_DOUBLE_EQ(shape.xLength, shapes[0].xLength);
}

// The row and column counts are checked before the first server call, so the log stays empty.
TEST(MultiMapPage, RowsOrColumnsBelowOneAreRefusedBeforeAnyServerCall) {
    RecordingSurfer server(PageScript());
    SurferContext context;
    context.Application = server.Application();
    MultiMapSettings settings;
    settings.Columns = 0;
    TPageArea page;
    EXPECT_THROW(PreparePage(page, context, Maps(kSheets), settings, "/w/x.srf"), RangeError);
    EXPECT_TRUE(server.Calls().empty());
}

TEST(MultiMapPage, AServerFailureEndsTheBuildWithItsMessage) {
    RecordingSurfer::Script script = PageScript();
    // The scripted failure hits the first map's SetTop(28.7). MapServerError escapes from Build,
    // and no call is logged after it.
    script.failOn = "Selection.SetTop";
    RecordingSurfer server(script);
    SurferContext context;
    context.Application = server.Application();
    MultiMapSettings flat;
    flat.Apply = false;
    TPageArea page;
    EXPECT_THROW(Build(page, context, Maps(kSheets), flat), MapServerError);
    EXPECT_EQ(server.Calls().back(), "Selection.SetTop(28.7)");
}

TEST(MultiMapOptions, ControlsFollowTheirRules) {
    MultiMapOptionsControls c;
    // ViewEnabled follows the Apply box through OnApplyClick.
    EXPECT_TRUE(c.ViewEnabled);
    c.Apply.Checked = false;
    OnApplyClick(c);
    EXPECT_FALSE(c.ViewEnabled);

    // Gaps step by 0.1 with no lower bound.
    StepSpace(c.YSpace, false, '.');
    EXPECT_EQ(c.YSpace.Text, "-0.1");
    StepSpace(c.XSpace, true, '.');
    EXPECT_EQ(c.XSpace.Text, "1.1");
    c.XSpace.Text = "wide";
    // Text that does not parse throws ConversionError and is left as it was.
    EXPECT_THROW(StepSpace(c.XSpace, true, '.'), ConversionError);
    EXPECT_EQ(c.XSpace.Text, "wide");
    c.XSpace.Text = "1.5";

    // Counts step by 1 within their bounds.
    StepCount(c.NumRow, false, 1);
    EXPECT_EQ(c.NumRow.Text, "1");
    c.Rot.Text = "100";
    // Stepping Rot up from 100 leaves it at 100.
    StepCount(c.Rot, true, 0);
    EXPECT_EQ(c.Rot.Text, "100");

    // The count given is written into NumRow as it stands, 0 included.
    ShowMultiMapOptions(c, 0);
    EXPECT_EQ(c.NumRow.Text, "0");
    ShowMultiMapOptions(c, 5);
    EXPECT_EQ(c.NumRow.Text, "5");

    c.Perspective = false;
    c.Tilt.Text = "45.5";
    const MultiMapSettings s = ReadMultiMapSettings(c, '.');
    EXPECT_EQ(s.Rows, 5);
    // With Perspective off, Projection is read as 2; the default perspective view sends projection
    // 1 to the server.
    EXPECT_EQ(s.Projection, 2);
    EXPECT_DOUBLE_EQ(s.Tilt, 45.5);
    EXPECT_FALSE(s.Apply);
    // Counts must be whole numbers, so "1.5" is refused.
    c.NumCol.Text = "1.5";
    EXPECT_THROW(ReadMultiMapSettings(c, '.'), ConversionError);
}

} // namespace
