// The grid and map builder against the recording server: the colour ramps, the
// gridding call's arguments, the order of a map build, start-up without a server.
#include "orvex/errors.h"
#include "orvex/format.h"
#include "orvex/prompts.h"
#include "orvex/surfer/builder.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/surfer/recording_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>

using namespace orvex;
using ::testing::HasSubstr;

namespace {

struct Rgb {
    int r, g, b;
};

// Packs each colour as r + 256·g + 65536·b. For example, {255, 0, 0} gives 255 and {0, 0, 255}
// gives 16711680.
std::vector<int> Colors(std::initializer_list<Rgb> colors) {
    std::vector<int> encoded;
    for (const Rgb &c : colors)
        encoded.push_back(c.r + 256 * c.g + 65536 * c.b);
    return encoded;
}

// The colour the recording server gives any level that nothing has coloured.
constexpr int kGrey = RecordingSurfer::kServerColor;

// A context whose only connection is the server's application, the starting point for the gridding
// and map tests.
SurferContext Connected(const RecordingSurfer &server) {
    SurferContext context;
    context.Application = server.Application();
    return context;
}

// A script that makes the first call whose text starts with call throw MapServerError.
RecordingSurfer::Script FailingOn(const std::string &call) {
    RecordingSurfer::Script script;
    script.failOn = call;
    return script;
}

// The ten levels of "Rainbow" with two steps per segment.
const std::vector<int> kRainbowOfTen = Colors({{255, 0, 0},
                                               {255, 255, 0},
                                               {255, 255, 0},
                                               {0, 255, 0},
                                               {0, 255, 0},
                                               {0, 255, 255},
                                               {0, 255, 255},
                                               {0, 0, 255},
                                               {0, 0, 255},
                                               {255, 0, 255}});

std::vector<int> Concat(std::vector<int> a, const std::vector<int> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not exceed a.size().
std::vector<int> First(const std::vector<int> &a, size_t n) {
    return {a.begin(), a.begin() + n};
}

struct RampCase {
    const char *name;
    // Cast to ColorRamp without checking. Code 7 expects every level to keep kGrey.
    int code;
    int levels;
    std::vector<int> expected;
};

// Test names show the case's name, not the bytes of the case.
void PrintTo(const RampCase &c, std::ostream *os) {
    *os << c.name;
}

class FillLevelColorsTest : public ::testing::TestWithParam<RampCase> {};

TEST_P(FillLevelColorsTest, ColoursEveryLevelTheRampReaches) {
    const RampCase &c = GetParam();
    RecordingSurfer server;
    SurferContext context;
    // The context has no application, so the colours can only come from the given levels.
    FillLevelColors(context, static_cast<ColorRamp>(c.code), server.Levels(c.levels));
    EXPECT_EQ(server.LevelColors(), c.expected);
    // Levels are asked for only while they exist.
    for (const std::string &call : server.Calls())
        EXPECT_NE(call, "Levels.Item(" + std::to_string(c.levels + 1) + ")");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Ramps, FillLevelColorsTest,
    ::testing::Values(
        RampCase{"RainbowOfTen", 3, 10, kRainbowOfTen},
        // Two steps per segment still: levels past ten keep the server's colour.
        RampCase{"RainbowOfTwelve", 3, 12, Concat(kRainbowOfTen, {kGrey, kGrey})},
        // The tenth step finds no level 10 and is skipped.
        RampCase{"RainbowOfNine", 3, 9, First(kRainbowOfTen, 9)},
        // Three steps per segment: the middle step is truncated toward zero, so
        // 255 − 127.5 gives 128 going down.
        RampCase{"RainbowOfFifteen", 3, 15,
                 Colors({{255, 0, 0},   {255, 127, 0}, {255, 255, 0},
                         {255, 255, 0}, {128, 255, 0}, {0, 255, 0},
                         {0, 255, 0},   {0, 255, 127}, {0, 255, 255},
                         {0, 255, 255}, {0, 128, 255}, {0, 0, 255},
                         {0, 0, 255},   {127, 0, 255}, {255, 0, 255}})},
        RampCase{"InvertRainbowOfTen", 4, 10,
                 Colors({{255, 0, 255}, {0, 0, 255},   {0, 0, 255},   {0, 255, 255},
                         {0, 255, 255}, {0, 255, 0},   {0, 255, 0},   {255, 255, 0},
                         {255, 255, 0}, {255, 0, 0}})},
        // One step per segment (3 to 7 levels): each segment gives its start colour.
        RampCase{"RainbowOfFive", 3, 5,
                 Colors({{255, 0, 0}, {255, 255, 0}, {0, 255, 0}, {0, 255, 255}, {0, 0, 255}})},
        RampCase{"InvertRainbowOfSeven", 4, 7,
                 Concat(Colors({{255, 0, 255}, {0, 0, 255}, {0, 255, 255}, {0, 255, 0},
                                {255, 255, 0}}),
                        {kGrey, kGrey})},
        RampCase{"RainbowOfThree", 3, 3, Colors({{255, 0, 0}, {255, 255, 0}, {0, 255, 0}})},
        // Two levels round to no step per segment: nothing is coloured.
        RampCase{"RainbowOfTwo", 3, 2, {kGrey, kGrey}},
        // 127.5, −77.5 and −127.5 round to 128, −78 and −128.
        RampCase{"CyanOrangeOfThree", 0, 3, Colors({{0, 255, 255}, {128, 177, 127}, {255, 100, 0}})},
        // Negative halves go to the even neighbour too: −82.5 → −82, −102.5 → −102.
        RampCase{"YellowBrownOfFive", 2, 5,
                 Colors({{255, 255, 50}, {214, 204, 39}, {173, 153, 28}, {131, 101, 16},
                         {90, 50, 5}})},
        RampCase{"BlueRedOfTwo", 1, 2, Colors({{0, 0, 255}, {255, 0, 0}})},
        // A single level of a two-colour ramp takes the start colour.
        RampCase{"CyanOrangeOfOne", 0, 1, Colors({{0, 255, 255}})},
        RampCase{"NoLevels", 3, 0, {}},
        RampCase{"NoLevelsTwoColour", 1, 0, {}},
        RampCase{"UnknownCode", 7, 4, {kGrey, kGrey, kGrey, kGrey}}),
    [](const ::testing::TestParamInfo<RampCase> &info) { return std::string(info.param.name); });
// clang-format on

TEST(FillLevelColors, LeavesTheLastLevelColouredAsTheCurrentLevel) {
    RecordingSurfer server;
    SurferContext context;
    FillLevelColors(context, ColorRamp::Rainbow, server.Levels(12));
    ASSERT_NE(context.Level, nullptr);
    // SetFillColor records the level number it was made for, so the last call shows which level
    // context.Level refers to. After twelve Rainbow levels, that is level 10, the last one
    // coloured, since levels 11 and 12 stay grey.
    context.Level->SetFillColor(1);
    EXPECT_EQ(server.Calls().back(), "Level(10).SetFillColor(1)");
}

// ---- gridding ---------------------------------------------------------------

TEST(GridDataFiles, PassesThePositionalArgumentsForEveryDataSheetInOrder) {
    RecordingSurfer server;
    SurferContext context = Connected(server);
    TKavSurfOpt options;
    options.NumColumns = 120;
    options.NumRows = 80;
    options.RSquared = 0.25;
    // Each data file is gridded with its own call, in the given order.
    GridDataFiles(context, {"/w/map1.dat", "/w/run.2/map2.dat"}, options);
    ASSERT_EQ(server.GridDataCalls().size(), 2u);

    const std::vector<ServerArgument> &a = server.GridDataCalls()[0];
    // Positions never set below stay default-constructed, which is monostate and so null. The
    // comparison therefore also requires every other position to be null.
    ASSERT_EQ(a.size(), 57u);
    std::vector<ServerArgument> expected(57);
    expected[0] = std::string("/w/map1.dat");
    expected[1] = 1;
    expected[2] = 2;
    expected[3] = 3;
    // NumColumns 120 and NumRows 80 land at indexes 8 and 9, RSquared 0.25 at index 48, and the
    // grid name at index 49. The grid name is the data path with .dat replaced by .grd.
    expected[8] = 120;
    expected[9] = 80;
    expected[14] = 9;
    expected[15] = false;
    expected[48] = 0.25;
    expected[49] = std::string("/w/map1.grd");
    expected[50] = 3;
    EXPECT_EQ(a, expected);

    // Options left at their defaults are null; the grid is named from the
    // file's own name, not from a dot in its folder.
    const std::vector<ServerArgument> b = GridDataArguments("/w/run.2/map2.dat", TKavSurfOpt{});
    EXPECT_EQ(server.GridDataCalls()[1][49], ServerArgument(std::string("/w/run.2/map2.grd")));
    for (int position : {9, 10, 49})
        EXPECT_TRUE(std::holds_alternative<std::monostate>(b[size_t(position - 1)])) << position;
}

TEST(GridDataFiles, AServerFailureNamesTheSheetAndEndsTheList) {
    // Only the second sheet's gridding call fails.
    RecordingSurfer server(FailingOn("Application.GridData(\"/w/b.dat\")"));
    SurferContext context = Connected(server);
    try {
        GridDataFiles(context, {"/w/a.dat", "/w/b.dat", "/w/c.dat"}, {});
        FAIL() << "no error";
    } catch (const MapServerError &error) {
        // The builder's message names the sheet and then gives the server's own message.
        EXPECT_STREQ(error.what(), "The map server could not grid \"/w/b.dat\": "
                                   "Application.GridData(\"/w/b.dat\") failed");
    }
    // a and b were both handed to the server, since arguments are stored before the failure. c was
    // never tried.
    EXPECT_EQ(server.GridDataCalls().size(), 2u);

    SurferContext none;
    // Without an application, a non-empty list is an error but an empty list does nothing.
    EXPECT_THROW(GridDataFiles(none, {"/w/a.dat"}, {}), MapServerError);
    EXPECT_NO_THROW(GridDataFiles(none, {}, {}));
}

// ---- map documents ----------------------------------------------------------

// The calls that build the map of one grid, up to and including its levels'
// colours, for options with the levels left to the server or set.
std::vector<std::string> MapCalls(const std::string &grid, const TKavSurfOpt &o) {
    // The order the builder must follow up to the levels. It sets up the page, adds a contour map
    // of grid + ".grd", turns on filling and resets the levels to the server's defaults.
    // Orientation 2 stands for Landscape and 1 otherwise. Page sizes and margins are printed the
    // way the recording server prints doubles.
    std::vector<std::string> calls = {
        "Application.Documents()",
        "Documents.Add(1)",
        "PlotDocument.PageSetup()",
        o.Landscape ? "PageSetup.SetOrientation(2)" : "PageSetup.SetOrientation(1)",
        "PageSetup.SetWidth(" + FormatGeneral(o.PageWidth) + ")",
        "PageSetup.SetHeight(" + FormatGeneral(o.PageHeight) + ")",
        "PageSetup.SetLeftMargin(" + FormatGeneral(o.MarginLeft) + ")",
        "PageSetup.SetTopMargin(" + FormatGeneral(o.MarginTop) + ")",
        "PageSetup.SetRightMargin(" + FormatGeneral(o.MarginRight) + ")",
        "PageSetup.SetBottomMargin(" + FormatGeneral(o.MarginBottom) + ")",
        "PlotDocument.Shapes()",
        "Shapes.AddContourMap(\"" + grid + ".grd\")",
        "MapFrame.Layers()",
        "Layers.Item(1)",
        "Layer.SetFilled(true)",
        "Layer.Levels()",
        "Levels.Reset(1, 0, 1)",
        o.ShowScale ? "Layer.SetShowColorScale(true)" : "Layer.SetShowColorScale(false)",
    };
    return calls;
}

// "Blue - Red" over `levels` levels, level by level.
std::vector<std::string> ColorCalls(int levels) {
    // The builder asks for the count first, then fetches and colours each level in turn.
    std::vector<std::string> calls = {"Levels.Count()"};
    for (int k = 1; k <= levels; ++k) {
        // Requires levels ≥ 2. With 5 levels, k = 3 gives a step of 127.5. nearbyint rounds halves
        // to even under the default mode, so red is 128 and blue is 255 − 128 = 127.
        const double step = 255.0 * (k - 1) / (levels - 1);
        const int red = static_cast<int>(std::nearbyint(step)); // halves to even
        const int blue = 255 + static_cast<int>(std::nearbyint(-step));
        calls.push_back("Levels.Item(" + std::to_string(k) + ")");
        calls.push_back("Level(" + std::to_string(k) + ").SetFillColor(" +
                        std::to_string(Colors({{red, 0, blue}})[0]) + ")");
    }
    return calls;
}

// Each of the four axes is fetched, its ticks read, and its scale set with the scripted ticks −200
// and 800 as first and last major tick. The interval is "null" when none is set. The document is
// then closed to grid + ".srf", reopened and shown.
std::vector<std::string> AxisAndCloseCalls(const std::string &grid, const std::string &interval) {
    std::vector<std::string> calls;
    for (int i = 1; i <= 4; ++i) {
        const std::string axis = "Axis(" + std::to_string(i) + ")";
        calls.push_back("MapFrame.Axis(" + std::to_string(i) + ")");
        calls.push_back(axis + ".FirstMajorTick()");
        calls.push_back(axis + ".LastMajorTick()");
        calls.push_back(axis + ".SetScale(null, null, " + interval + ", -200, 800, null, null)");
    }
    calls.push_back("PlotDocument.Close(1, \"" + grid + ".srf\")");
    calls.push_back("Application.Documents()");
    calls.push_back("Documents.Open(\"" + grid + ".srf\", 0)");
    calls.push_back("Application.SetVisible(true)");
    return calls;
}

class CreateMapDocumentsTest : public ::testing::Test {
protected:
    // Two open documents, so the closing step runs. Reset leaves 11 levels, the grid spans 10 to
    // 90, and every axis reports ticks −200 and 800.
    RecordingSurfer::Script script = [] {
        RecordingSurfer::Script s;
        s.openDocuments = 2;
        s.serverLevels = 11;
        s.zMin = 10;
        s.zMax = 90;
        s.firstTick = -200;
        s.lastTick = 800;
        return s;
    }();
    TKavSurfOpt options = [] {
        TKavSurfOpt o;
        o.ColorMap = ColorRamp::BlueRed; // levels checkable one by one
        o.Landscape = 1;
        o.PageWidth = 29.7;
        o.PageHeight = 21.0;
        o.MarginLeft = 1;
        o.MarginRight = 2;
        o.MarginTop = 3;
        o.MarginBottom = 4;
        return o;
    }();
};

TEST_F(CreateMapDocumentsTest, ServerLevelsAndAxisIntervals) {
    RecordingSurfer server(script);
    SurferContext context = Connected(server);
    CreateMapDocuments(context, {"W/map1.grd"}, false, options);

    // Outside a batch with documents open, the build first counts and closes them.
    std::vector<std::string> expected = {"Application.Documents()", "Documents.Count()",
                                         "Documents.CloseAll(1)"};
    for (const auto &part :
         {MapCalls("W/map1", options), ColorCalls(11), AxisAndCloseCalls("W/map1", "null")})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(server.Calls(), expected);
    // CloseAll sets the count to 0, Add makes it 1, Close 0 and Open 1.
    EXPECT_EQ(server.OpenDocuments(), 1);
    EXPECT_TRUE(server.Visible());

    // The references now designate the objects of the document just built.
    ASSERT_NE(context.Axis, nullptr);
    context.Axis->FirstMajorTick();
    // context.Axis is axis 4, the last one whose scale was set.
    EXPECT_EQ(server.Calls().back(), "Axis(4).FirstMajorTick()");
    for (const bool held :
         {context.PlotDocument != nullptr, context.MapFrame != nullptr, context.Layers != nullptr,
          context.Layer != nullptr, context.Levels != nullptr, context.Level != nullptr})
        EXPECT_TRUE(held);
}

TEST_F(CreateMapDocumentsTest, LevelsSpanTheGridAndTheMajorIntervalIsSet) {
    // Five levels over the grid's 10 to 90 give Regenerate(10, 90, 20), since (90 − 10) / (5 − 1)
    // = 20. The recording server then holds 5 levels.
    options.NumLevels = 5;
    options.MajorInterval = 50;
    options.ShowScale = true;
    options.Landscape = 0;
    options.PageWidth = 21.0;
    options.PageHeight = 29.7;
    RecordingSurfer server(script);
    SurferContext context = Connected(server);
    CreateMapDocuments(context, {"W/map1.grd"}, false, options);

    std::vector<std::string> expected = {"Application.Documents()", "Documents.Count()",
                                         "Documents.CloseAll(1)"};
    for (const auto &part : {MapCalls("W/map1", options),
                             std::vector<std::string>{"Layer.Grid()", "Grid.ZMin()", "Grid.ZMax()",
                                                      "Levels.Regenerate(10, 90, 20)"},
                             ColorCalls(5), AxisAndCloseCalls("W/map1", "50")})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(server.Calls(), expected);
    EXPECT_EQ(server.LevelColors().size(), 5u);
}

TEST_F(CreateMapDocumentsTest, OpenDocumentsAreClosedOnlyOutsideABatch) {
    struct Case {
        int open;
        bool batch;
        std::vector<std::string> start;
    };
    // With nothing open, the documents are counted but not closed. In a batch they are not even
    // counted.
    const Case cases[] = {
        {2, false, {"Application.Documents()", "Documents.Count()", "Documents.CloseAll(1)"}},
        {0, false, {"Application.Documents()", "Documents.Count()"}},
        {2, true, {}},
    };
    for (const Case &c : cases) {
        script.openDocuments = c.open;
        // An empty list does nothing else.
        RecordingSurfer empty(script);
        SurferContext context = Connected(empty);
        CreateMapDocuments(context, {}, c.batch, options);
        EXPECT_EQ(empty.Calls(), c.start) << c.open << c.batch;

        // Two grids are built one after the other, each shown as it is done.
        RecordingSurfer two(script);
        context = Connected(two);
        CreateMapDocuments(context, {"W/a.grd", "W/b.grd"}, c.batch, options);
        std::vector<std::string> expected = c.start;
        for (const char *grid : {"W/a", "W/b"})
            for (const auto &part :
                 {MapCalls(grid, options), ColorCalls(11), AxisAndCloseCalls(grid, "null")})
                expected.insert(expected.end(), part.begin(), part.end());
        EXPECT_EQ(two.Calls(), expected);
        // Outside a batch the count goes to 0 and each grid adds one net document, giving 2. In a
        // batch the starting documents stay open.
        EXPECT_EQ(two.OpenDocuments(), c.batch ? c.open + 2 : 2);
    }
}

TEST_F(CreateMapDocumentsTest, AServerFailureEndsTheBuildAndNamesTheGrid) {
    // Only the second grid's contour map fails.
    script.failOn = "Shapes.AddContourMap(\"W/b.grd\")";
    RecordingSurfer server(script);
    SurferContext context = Connected(server);
    try {
        CreateMapDocuments(context, {"W/a.grd", "W/b.grd", "W/c.grd"}, false, options);
        FAIL() << "no error";
    } catch (const MapServerError &error) {
        EXPECT_STREQ(error.what(), "The map server could not draw the map of \"W/b.grd\": "
                                   "Shapes.AddContourMap(\"W/b.grd\") failed");
    }
    const std::vector<std::string> &calls = server.Calls();
    // The first grid was finished and reopened before the failure, and the failing call is the
    // last one made.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "Documents.Open(\"W/a.srf\", 0)"), calls.end());
    EXPECT_EQ(calls.back(), script.failOn);

    // Closing the open documents fails in its own words.
    script.failOn = "Documents.CloseAll";
    RecordingSurfer closing(script);
    context = Connected(closing);
    EXPECT_THAT([&] { CreateMapDocuments(context, {"W/a.grd"}, false, options); },
                ::testing::ThrowsMessage<MapServerError>(
                    HasSubstr("The map server could not close its open documents: ")));
}

TEST_F(CreateMapDocumentsTest, ALevelCountThatCannotSpanTheGridIsRefusedBeforeAnything) {
    // Fewer than two levels cannot span the grid. The RangeError comes before even the
    // application's documents are asked for.
    for (const int levels : {1, 0, -2}) {
        options.NumLevels = levels;
        RecordingSurfer server(script);
        SurferContext context = Connected(server);
        EXPECT_THROW(CreateMapDocuments(context, {"W/a.grd"}, false, options), RangeError)
            << levels;
        EXPECT_TRUE(server.Calls().empty());
    }
    options.NumLevels = 2;
    RecordingSurfer server(script);
    SurferContext context = Connected(server);
    CreateMapDocuments(context, {"W/a.grd"}, false, options);
    // Two levels, the smallest count allowed, get the ramp's two end colours: blue, then red.
    EXPECT_EQ(server.LevelColors(), Colors({{0, 0, 255}, {255, 0, 0}}));
}

TEST(SurferMapBuilder, HandsTheRunsCallsToTheBuilder) {
    RecordingSurfer::Script script;
    script.openDocuments = 3;
    RecordingSurfer server(script);
    SurferContext context = Connected(server);
    SurferMapBuilder builder(context);
    // CloseOpenDocuments closes the three open documents. Because the map build below runs as a
    // batch, it does not close them again.
    builder.CloseOpenDocuments();
    builder.GridDataFiles({"W/a.dat"}, {});
    builder.CreateMapDocuments({"W/a.grd"}, true, {});
    EXPECT_EQ(std::vector<std::string>(server.Calls().begin(), server.Calls().begin() + 5),
              (std::vector<std::string>{
                  "Application.Documents()", "Documents.Count()", "Documents.CloseAll(1)",
                  "Application.GridData(\"W/a.dat\")", "Application.Documents()"}));
    EXPECT_EQ(server.Calls().back(), "Application.SetVisible(true)");

    // Without a server there is nothing to close.
    SurferContext none;
    // A context with no application has nothing to close and does not throw.
    EXPECT_NO_THROW(SurferMapBuilder(none).CloseOpenDocuments());
}

// ---- start-up ---------------------------------------------------------------

TEST(ConnectSurfer, HoldsTheServerOrWarnsAndRunsWithoutIt) {
    RecordingSurfer server;
    ScriptedPrompts prompts;
    int withoutCalls = 0;
    SurferContext context;
    // A factory that yields the application connects without any warning and without calling the
    // fallback.
    EXPECT_TRUE(ConnectSurfer(
        context, [&] { return server.Application(); }, prompts, [&] { ++withoutCalls; }));
    EXPECT_TRUE(SurferAvailable(context));
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(withoutCalls, 0);

    // Three factories that yield no server: MapEngineFactory(true), one that throws, and one that
    // returns null. Each must lead to exactly one warning and one call of the fallback.
    for (const SurferFactory &failing :
         {MapEngineFactory(true),
          SurferFactory([]() -> std::shared_ptr<IApplication> { throw std::bad_alloc(); }),
          SurferFactory([] { return std::shared_ptr<IApplication>(); })}) {
        SurferContext without;
        ScriptedPrompts warned;
        withoutCalls = 0;
        EXPECT_FALSE(ConnectSurfer(without, failing, warned, [&] { ++withoutCalls; }));
        EXPECT_FALSE(SurferAvailable(without));
        ASSERT_EQ(warned.messages.size(), 1u);
        EXPECT_EQ(warned.messages[0].type, MessageType::Warning);
        // A plain warning with only an OK button.
        EXPECT_EQ(warned.messages[0].buttons, unsigned{ButtonOk});
        EXPECT_EQ(warned.messages[0].text,
                  "Surfer is not Installed at this Computer! You Could not Use Automatic "
                  "Visualization!");
        EXPECT_EQ(withoutCalls, 1);
    }
}

TEST(ConnectSurfer, TheEnvironmentVariableSwitchesTheServerOff) {
    struct Case {
        const char *value; // null: unset
        bool off;
    };
    // Unset, empty and "0" leave the server on; "1" and "yes" switch it off.
    for (const Case c : {Case{nullptr, false}, Case{"", false}, Case{"0", false}, Case{"1", true},
                         Case{"yes", true}}) {
        // setenv and unsetenv are POSIX calls that change this process's environment for the tests
        // that follow.
        if (c.value)
            ::setenv(kNoMapServerVariable, c.value, 1);
        else
            ::unsetenv(kNoMapServerVariable);
        EXPECT_EQ(MapServerSwitchedOffByEnvironment(), c.off) << (c.value ? c.value : "unset");
    }
    ::unsetenv(kNoMapServerVariable);
    EXPECT_NE(MapEngineFactory(false)(), nullptr);
}

} // namespace
