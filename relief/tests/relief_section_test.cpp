// The relief section builder: the topographic file, the relief, the run's
// files byte for byte, the call order against the recording server, the
// window's checks, and runs through the program's own map server.
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/relief/relief_form_state.h"
#include "orvex/relief/relief_section.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/surfer/recording_server.h"
#include "orvex/testing/scratch_dir.h"

#include "mapengine/grid.h"
#include "mapengine/model.h"
#include "section_grid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace orvex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A sorted topography at 10 m steps from 0 to 60 m, with elevations 100 to 108 and its top at 30
// m.
TopoProfile Hill() {
    return {{0, 10, 20, 30, 40, 50, 60}, {100, 101, 104, 108, 105, 102, 101}};
}

// Writes a profile as a topographic file: the count on the first line, then one distance and
// elevation per line.
std::string TopoText(const TopoProfile &p) {
    std::string text = std::to_string(p.Count()) + "\n";
    for (int i = 0; i < p.Count(); ++i)
        text += FormatGeneral(p.X[size_t(i)]) + " " + FormatGeneral(p.Y[size_t(i)]) + "\n";
    return text;
}

// ---- The topographic file ------------------------------------------------------

TEST(TopoFile, ReadsPointsInFileOrderIgnoringWhatFollowsTheSecondNumber) {
    // The count line may carry words, lines may end in CR LF, a blank line is skipped, and signs,
    // exponents and tabs are read, so "+2.5e1\t1e2" gives 25 and 100; the line after the third
    // point is not read.
    const TopoProfile p =
        ParseTopoText("3 points\r\n10 100.5 station A\r\n\r\n-5 99\r\n+2.5e1\t1e2\r\nextra", "t");
    EXPECT_THAT(p.X, ElementsAre(10, -5, 25));
    EXPECT_THAT(p.Y, ElementsAre(100.5, 99, 100));
}

TEST(TopoFile, RefusesWhatItCannotReadWholeNamingFileAndLine) {
    struct Case {
        const char *text, *expected;
    };
    // One case per refusal: empty text, a count that is not a number, zero or more than 1001
    // points, a bad or missing elevation, a NaN elevation, and a file that stops early, where the
    // line reported is the one after the last.
    const Case cases[] = {
        {"", "\"t.txt\" is empty"},
        {"three\n1 2\n", "\"t.txt\", line 1: the first line must hold the number of points"},
        {"0\n", "line 1: it announces 0 points"},
        {"1002\n1 2\n", "line 1: it announces 1002 points, but a profile holds 1 to 1001"},
        {"3\n1 2\n2 x\n3 4\n", "line 3: a distance and an elevation are expected, not \"2 x\""},
        {"2\n1 2\n3\n", "line 3: a distance and an elevation are expected"},
        {"2\n1 nan\n3 4\n", "line 2"},
        {"3\n1 2\n3 4\n", "\"t.txt\", line 4: the file ends after 2 of its 3 points"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // Each text must throw InputOutputError whose message holds the expected part; returning
        // normally fails the case.
        try {
            ParseTopoText(c.text, "t.txt");
            ADD_FAILURE() << "accepted";
        } catch (const InputOutputError &e) {
            EXPECT_THAT(e.what(), HasSubstr(c.expected));
        }
    }
}

// ---- The relief ---------------------------------------------------------------

TEST(Relief, UnsortedTopographyGivesTheSortedRelief) {
    const TopoProfile sorted = Hill();
    TopoProfile shuffled;
    // A fixed shuffle of Hill's seven points, so the sorted and shuffled profiles hold the same
    // pairs.
    for (size_t i : {3, 0, 6, 2, 5, 1, 4}) {
        shuffled.X.push_back(sorted.X[i]);
        shuffled.Y.push_back(sorted.Y[i]);
    }
    for (int method = 0; method < 4; ++method) {
        SCOPED_TRACE(method);
        ReliefExtents a, b;
        // 25 values over 0..60 m are 2.5 m apart, so index 12 is at 30 m, where Hill has 108, and
        // index 0 is at 0 m, where it has 100.
        const TIntRelPoints r1 = InterpolateRelief(method, sorted, 0, 60, 25, a);
        const TIntRelPoints r2 = InterpolateRelief(method, shuffled, 0, 60, 25, b);
        EXPECT_EQ(r1.Y, r2.Y);
        EXPECT_EQ(a, b);
        EXPECT_EQ(r1.Count, 25);
        // Through the points: the columns at 10 m steps hit the data exactly.
        EXPECT_NEAR(r1.Y[0], 100, 1e-9);
        EXPECT_NEAR(r1.Y[12], 108, 1e-9);
    }
}

TEST(Relief, OneFitEvaluatedManyTimesEqualsAFitPerValue) {
    TopoProfile noisy;
    // x = 5i + sin(1.7i) rises by at least 5 − 2 = 3 m each step, so the 200 distances stay
    // strictly increasing while unevenly spaced.
    for (int i = 0; i < 200; ++i) {
        noisy.X.push_back(i * 5.0 + std::sin(i * 1.7));
        noisy.Y.push_back(100 + 10 * std::sin(i / 15.0) + 0.3 * std::cos(i * 2.3));
    }
    for (const TopoProfile &profile : {Hill(), noisy})
        for (int method = 0; method < 5; ++method) {
            SCOPED_TRACE(method);
            // The spline is fitted once and evaluated repeatedly; ProfileValue must equal it
            // exactly, including over 20 m of extrapolation on each side.
            const ProfileSpline spline(method, profile);
            for (double x = -20; x < profile.X.back() + 20; x += 0.37)
                ASSERT_EQ(spline(x), ProfileValue(method, profile, x)) << x;
        }
    // The fitted form refuses three points for method 1 as soon as it is built, before any
    // evaluation.
    EXPECT_THROW(ProfileSpline(1, TopoProfile{{0, 1, 2}, {5, 6, 5}}), InvalidOperationError);
}

TEST(Relief, AbscissasStartAtTheMinimumAndEndExactlyAtTheMaximum) {
    // Eleven abscissas from 0 to 1: each inner one equals 0.1 added k times, so they are
    // accumulated rather than computed as k · 0.1, and the last is set to the maximum.
    const std::vector<double> x = ReliefAbscissas(0, 1, 11);
    double sum = 0;
    for (size_t k = 0; k + 1 < x.size(); sum += 0.1, ++k)
        EXPECT_EQ(x[k], sum) << k;
    EXPECT_NE(sum, 1.0); // the running sum misses the end: 0.9999999999999999
    EXPECT_EQ(x.back(), 1.0);
    // A single value cannot span a range, so a count of 1 is refused.
    EXPECT_THROW(ReliefAbscissas(0, 1, 1), RangeError);
}

TEST(Relief, ExtentsAreFirstAndLastAbscissaWithHighestAndLowestElevation) {
    ReliefExtents box;
    InterpolateRelief(0, Hill(), 0, 60, 7, box);
    // With 7 values at 10 m steps the relief is Hill itself, so the box is first x 0, highest 108,
    // last x 60, lowest 100.
    EXPECT_EQ(box, (ReliefExtents{0, 108, 60, 100}));
}

TEST(Relief, TheSplineLibrarysRefusalIsShownWithItsOwnMessage) {
    const TopoProfile three{{0, 1, 2}, {5, 6, 5}};
    try {
        ProfileValue(1, three, 0.5); // Akima's spline needs four points
        ADD_FAILURE();
    } catch (const InvalidOperationError &e) {
        EXPECT_THAT(e.what(), HasSubstr("Akima's Cubic Spline"));
        EXPECT_THAT(e.what(), HasSubstr("The number of data points must be 4 or more"));
    }
    const TopoProfile twice{{0, 1, 1, 2}, {5, 6, 7, 5}};
    // Two points at distance 1 make method 0 refuse as well.
    EXPECT_THROW(ProfileValue(0, twice, 0.5), InvalidOperationError);
    // A method number outside the known ones gives 0.0 instead of throwing.
    EXPECT_EQ(ProfileValue(7, three, 0.5), 0.0);
}

// ---- The run's files -----------------------------------------------------------

TEST(ReliefFiles, AreNamedFromTheGridsOwnNameInAFolderWithADot) {
    // Only the grid's last extension is dropped and the folder's dot is left alone; the two
    // polygon files get fixed names in the grid's folder.
    const ReliefFiles f = ReliefFileNames("/data/survey.v2/line12.sec.grd");
    EXPECT_EQ(f.Xyz, "/data/survey.v2/line12.sec_XYZ.dat");
    EXPECT_EQ(f.ShiftedXyz, "/data/survey.v2/line12.sec_XYZ_Rel.dat");
    EXPECT_EQ(f.ShiftedGrid, "/data/survey.v2/line12.sec_XYZ_Rel.grd");
    EXPECT_EQ(f.SmoothedGrid, "/data/survey.v2/line12.sec_Rel_Smth.grd");
    EXPECT_EQ(f.BlankedGrid, "/data/survey.v2/line12.sec_Rel_Blanked.grd");
    EXPECT_EQ(f.BandPolygon, "/data/survey.v2/ReliefBln.bln");
    EXPECT_EQ(f.BasePolygon, "/data/survey.v2/ReliefBase.bln");
}

// A section of 3 columns from 0 to 10 m and 2 rows from -4 to 0 m.
TIntRelPoints SmallRelief() {
    // Relief elevations for the columns at 0, 5 and 10 m.
    TIntRelPoints r;
    r.X = {0, 5, 10};
    r.Y = {100, 102.5, 101};
    r.Count = 3;
    return r;
}
// Extents in XMin, YMax, XMax, YMin order: 0 to 10 m across, top 0 and bottom −4.
const ReliefExtents kSmallSection{0, 0, 10, -4};
// Two rows of three nodes as x y z; the last node of the first row holds 1.70141e+38.
const char *kSmallXyz = "0 -4 1\n5 -4 2\n10 -4 1.70141e+38\n0 0 4\n5 0 5.25\n10 0 6\n";

TEST(ReliefFiles, ShiftedXyzHoldsEachColumnMovedByItsElevation) {
    // Each node's y gains its column's elevation, so (5, −4) becomes 98.5; the node holding
    // 1.70141e+38 is left out, so five lines remain, each with three fields 12 wide with 5
    // decimals and ending in CR LF.
    EXPECT_EQ(ShiftXyzText(kSmallXyz, "s_XYZ.dat", SmallRelief(), 1.0, 1.0),
              "     0.00000    96.00000     1.00000\r\n"
              "     5.00000    98.50000     2.00000\r\n"
              "     0.00000   100.00000     4.00000\r\n"
              "     5.00000   102.50000     5.25000\r\n"
              "    10.00000   101.00000     6.00000\r\n");
    // A number that fills its field keeps a blank before it; coefficients scale.
    TIntRelPoints far = SmallRelief();
    // Here 2469133 matches 0.5 · (−4) + 2 · 1234567.5; it takes 13 characters, and the 38
    // characters taken cover the three fields plus the extra blank.
    far.Y = {1234567.5, 0, 0};
    EXPECT_EQ(ShiftXyzText("0 -4 1\n5 -4 2\n10 -4 3\n", "x", far, 0.5, 2.0).substr(0, 38),
              "     0.00000 2469133.00000     1.00000");
}

TEST(ReliefFiles, AnXyzFileOfPartialRowsOrBadLinesIsRefused) {
    // Two nodes cannot fill rows of the relief's 3 columns, so the whole file is refused.
    EXPECT_THAT([] { ShiftXyzText("0 -4 1\n5 -4 2\n", "s_XYZ.dat", SmallRelief(), 1, 1); },
                ::testing::ThrowsMessage<RangeError>(
                    HasSubstr("\"s_XYZ.dat\" does not hold whole rows of 3 nodes")));
    // The second line lacks its z value, and the message names that line.
    EXPECT_THAT([] { ShiftXyzText("0 -4 1\n5 -4\n", "s_XYZ.dat", SmallRelief(), 1, 1); },
                ::testing::ThrowsMessage<RangeError>(HasSubstr("\"s_XYZ.dat\", line 2")));
}

TEST(ReliefFiles, BandPolygonFollowsTheReliefAndClosesWhenTheTopIsZero) {
    // Seven vertices after the count line: the relief from 0 to 10 m, back along the relief
    // lowered by the section's 4 m depth (101 − 4 = 97), then the first vertex again.
    const std::string band = BandPolygonText(SmallRelief(), kSmallSection, 1.0);
    EXPECT_EQ(band, "7 0\r\n"
                    "     0.00000   100.00000\r\n"
                    "     5.00000   102.50000\r\n"
                    "    10.00000   101.00000\r\n"
                    "    10.00000    97.00000\r\n"
                    "     5.00000    98.50000\r\n"
                    "     0.00000    96.00000\r\n"
                    "     0.00000   100.00000\r\n");
}

TEST(ReliefFiles, BasePolygonClosesTheReliefLineBelowTheSection) {
    // Six vertices: the relief line, then a flat bottom at 96, which is the lowest elevation 100
    // plus the bottom −4, and back to the start.
    EXPECT_EQ(BasePolygonText(SmallRelief(), kSmallSection, 1.0, 1.0),
              "6 0\r\n"
              "     0.00000   100.00000\r\n"
              "     5.00000   102.50000\r\n"
              "    10.00000   101.00000\r\n"
              "    10.00000    96.00000\r\n"
              "     0.00000    96.00000\r\n"
              "     0.00000   100.00000\r\n");
}

TEST(ReliefLevels, RunFromCyanToOrangeWithHalvesToEven) {
    // Packs a colour with red in the low byte and blue in the high one.
    const auto rgb = [](int r, int g, int b) { return r + 256 * g + 65536 * b; };
    // Level 1 is cyan and the last level orange; between them red rises by 255 and green falls by
    // 153 in proportion to (level − 1)/(count − 1).
    EXPECT_EQ(ReliefLevelColor(1, 2), rgb(0, 255, 255));
    EXPECT_EQ(ReliefLevelColor(2, 2), rgb(255, 102, 0));
    // 3 levels: 127.5 → 128, 76.5 → 76.
    EXPECT_EQ(ReliefLevelColor(2, 3), rgb(128, 255 - 76, 127));
    // 5 levels: 63.75 → 64, 38.25 → 38; 191.25 → 191, 114.75 → 115.
    EXPECT_EQ(ReliefLevelColor(2, 5), rgb(64, 217, 191));
    EXPECT_EQ(ReliefLevelColor(4, 5), rgb(191, 140, 64));
    // A single level gets cyan rather than a division by zero.
    EXPECT_EQ(ReliefLevelColor(1, 1), rgb(0, 255, 255));
}

// ---- The run against the recording server --------------------------------------

class ReliefRecordingTest : public ::testing::Test {
protected:
    // The grid file only has to exist; the recording server answers from its script, not from the
    // file.
    ReliefRecordingTest() : section(context) {
        WriteWholeFile(grid, "section grid");
        WriteWholeFile(topo, TopoText(Hill()));
    }
    // Every server here describes 3 columns over 0..10 m by −4..0 m with 3 contour levels, and its
    // grid conversion yields kSmallXyz, matching SmallRelief's section.
    void Connect(RecordingSurfer::Script script) {
        script.columns = 3;
        script.xMin = 0, script.xMax = 10, script.yMin = -4, script.yMax = 0;
        script.serverLevels = 3;
        script.convertedText = kSmallXyz;
        server = std::make_unique<RecordingSurfer>(script);
        // The section reaches the server through the context, so replacing server also means
        // resetting this pointer.
        context.Application = server->Application();
    }
    void Ready() {
        // Grid first: the relief file's control is disabled in the initial form and enabled by
        // reading a grid.
        OpenSectionGrid(controls, section, grid, '.');
        OpenTopoFile(controls, section, topo, '.');
    }

    orvex::testing::ScratchDir dir;
    const std::string grid = dir / "line12.grd", topo = dir / "line12_topo.txt";
    SurferContext context;
    std::unique_ptr<RecordingSurfer> server;
    TRSection section;
    ReliefFormControls controls = InitialReliefForm('.');
    ScriptedPrompts prompts;
};

TEST_F(ReliefRecordingTest, ReadingTheGridGoesThroughATemporaryDocument) {
    Connect({});
    OpenSectionGrid(controls, section, grid, '.');
    // The grid is read by opening a document with a contour map of it, reading its extents and
    // column count, closing that document and releasing the server's resources.
    EXPECT_THAT(server->Calls(),
                ElementsAre("Application.Documents()", "Documents.Add(1)", "PlotDocument.Shapes()",
                            "Shapes.AddContourMap(\"" + grid + "\")", "MapFrame.Layers()",
                            "Layers.Item(1)", "Layer.Grid()", "Grid.XMin()", "Grid.YMax()",
                            "Grid.XMax()", "Grid.YMin()", "Grid.Columns()",
                            "PlotDocument.Close(2, \"" + grid + "\")",
                            "Application.ReleaseResources()"));
    // No document stays open after the read.
    EXPECT_EQ(server->OpenDocuments(), 0);
    EXPECT_EQ(controls.XMin.Text, "0");
    EXPECT_EQ(controls.YMin.Text, "-4");
    EXPECT_EQ(controls.NumCol.Text, "3");
    EXPECT_TRUE(controls.RelFileName.Enabled);
}

TEST_F(ReliefRecordingTest, ProcessRunsTheStepsInOrderAndDeletesItsFiles) {
    Connect({});
    Ready();
    EXPECT_EQ(controls.OutFileName.Text, dir / "line12.srf");
    // Calls made while reading are skipped, so only the process's own calls are compared.
    const size_t before = server->Calls().size();
    // Without the keep flag the intermediate files are deleted at the end.
    ASSERT_TRUE(RunReliefProcess(controls, section, prompts, {}, '.'));
    const std::vector<std::string> calls(server->Calls().begin() + long(before),
                                         server->Calls().end());
    const ReliefFiles f = ReliefFileNames(grid);
    const auto q = [](const std::string &s) { return "\"" + s + "\""; };
    // Steps: export the grid as XYZ, grid the shifted points, smooth the result and blank it with
    // the band polygon, then build a hidden document with a filled contour map, colour its levels
    // and set its axes, add the base polygon, save and close it, reopen it and show the server.
    std::vector<std::string> expected = {
        "Application.ConvertGrid(" + q(grid) + ", " + q(f.Xyz) + ", 4)",
        "Application.GridData(" + q(f.ShiftedXyz) + ")",
        "Application.FilterGrid(" + q(f.ShiftedGrid) + ", 4, 4, 1, " + q(f.SmoothedGrid) + ", 3)",
        "Application.BlankGrid(" + q(f.SmoothedGrid) + ", " + q(f.BandPolygon) + ", " +
            q(f.BlankedGrid) + ", 3)",
        "Application.SetVisible(false)",
        "Application.Documents()",
        "Documents.Add(1)",
        "PlotDocument.Shapes()",
        "Shapes.AddContourMap(" + q(f.BlankedGrid) + ")",
        "MapFrame.Layers()",
        "Layers.Item(1)",
        "Layer.SetFilled(true)",
        "Layer.Levels()",
        "Levels.Reset(1, 0, 1)",
        "Layer.SetShowColorScale(true)",
        "Levels.Count()"};
    // The server reports 3 levels, so each one is fetched and filled with ReliefLevelColor(i, 3).
    for (int i = 1; i <= 3; ++i) {
        expected.push_back("Levels.Item(" + std::to_string(i) + ")");
        expected.push_back("Level(" + std::to_string(i) + ").SetFillColor(" +
                           std::to_string(ReliefLevelColor(i, 3)) + ")");
    }
    // Each of the four axes loses its minor ticks and shows major ticks and labels.
    for (int i = 1; i <= 4; ++i) {
        const std::string axis = "Axis(" + std::to_string(i) + ")";
        expected.push_back("MapFrame.Axis(" + std::to_string(i) + ")");
        expected.push_back(axis + ".SetMinorTicks(0)");
        expected.push_back(axis + ".SetShowMajorTicks(true)");
        expected.push_back(axis + ".SetShowLabels(true)");
    }
    for (const std::string &call : std::vector<std::string>{
             "PlotDocument.Shapes()", "Shapes.AddBaseMap(" + q(f.BasePolygon) + ", 0)",
             "PlotDocument.Close(1, " + q(dir / "line12.srf") + ")",
             std::string("Application.Documents()"),
             "Documents.Open(" + q(dir / "line12.srf") + ", 0)",
             std::string("Application.SetVisible(true)")})
        expected.push_back(call);
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(
        server->LevelColors(),
        (std::vector<int>{ReliefLevelColor(1, 3), ReliefLevelColor(2, 3), ReliefLevelColor(3, 3)}));
    // The only file gridded is the shifted XYZ file.
    EXPECT_EQ(section.GridList, std::vector<std::string>{f.ShiftedXyz});
    // Every intermediate file named from the grid is gone, and no message was shown.
    for (const std::string &file : f.All())
        EXPECT_FALSE(FileExists(file)) << file;
    EXPECT_TRUE(prompts.Texts().empty());
}

TEST_F(ReliefRecordingTest, KeptFilesHoldTheShiftedSectionAndThePolygons) {
    Connect({});
    Ready();
    // The final true keeps the intermediate files.
    ASSERT_TRUE(RunReliefProcess(controls, section, prompts, {}, '.', true));
    const ReliefFiles f = ReliefFileNames(grid);
    const TIntRelPoints &r = section.Relief;
    // The kept files hold exactly what the text functions make from the same relief and section
    // extents.
    EXPECT_EQ(ReadWholeFile(f.ShiftedXyz), ShiftXyzText(kSmallXyz, f.Xyz, r, 1, 1));
    EXPECT_EQ(ReadWholeFile(f.BandPolygon), BandPolygonText(r, section.Section, 1));
    EXPECT_EQ(ReadWholeFile(f.BasePolygon), BasePolygonText(r, section.Section, 1, 1));
}

TEST_F(ReliefRecordingTest, AFailingStepIsNamedAndLeavesTheUsersFilesAlone) {
    RecordingSurfer::Script failing;
    // The recording server fails at FilterGrid, the third step.
    failing.failOn = "Application.FilterGrid";
    Connect(failing);
    Ready();
    try {
        // The run throws an error naming the step in plain words instead of returning false.
        RunReliefProcess(controls, section, prompts, {}, '.');
        ADD_FAILURE();
    } catch (const Error &e) {
        EXPECT_THAT(e.what(),
                    HasSubstr("The relief section failed while smoothing the shifted grid: "));
    }
    // The user's grid and topography keep their contents, no document is saved, and even the files
    // written before the failure are removed.
    EXPECT_EQ(ReadWholeFile(grid), "section grid");
    EXPECT_EQ(ReadWholeFile(topo), TopoText(Hill()));
    EXPECT_FALSE(FileExists(dir / "line12.srf"));
    for (const std::string &file : ReliefFileNames(grid).All())
        EXPECT_FALSE(FileExists(file)) << file;
}

TEST_F(ReliefRecordingTest, ARunThatWouldOverwriteTheUsersFilesIsRefused) {
    Connect({});
    Ready();
    // The output would take the band polygon's name.
    controls.OutFileName.Text = dir / "ReliefBln.bln";
    EXPECT_THROW(RunReliefProcess(controls, section, prompts, {}, '.'), RangeError);
    // The last call is still the resource release from reading the grid, so the refusal comes
    // before any step reaches the server.
    EXPECT_EQ(server->Calls().back(), "Application.ReleaseResources()");
}

TEST_F(ReliefRecordingTest, ProcessChecksWarnInTheirOrderAndDoNothingElse) {
    Connect({});
    struct Case {
        std::function<void(ReliefFormControls &)> change;
        const char *warning;
    };
    // Checks run in this order: grid file, relief file, output file, then whether the grid's and
    // relief's ranges agree; the second case clears two names and gets only the relief warning.
    const Case cases[] = {
        {[](ReliefFormControls &c) { c.GridFileName.Text.clear(); }, kNoInputGridFile},
        {[](ReliefFormControls &c) {
             c.RelFileName.Text.clear();
             c.OutFileName.Text.clear();
         },
         kNoReliefFile},
        {[](ReliefFormControls &c) { c.OutFileName.Text.clear(); }, kNoOutSurferFile},
        {[](ReliefFormControls &c) { c.XMin.Text = "0.5"; }, kReliefSizeDiffers},
        {[](ReliefFormControls &c) { c.XMaxRel.Text = "9.99"; }, kReliefSizeDiffers},
    };
    Ready();
    const size_t calls = server->Calls().size();
    for (const Case &c : cases) {
        // Each case changes a copy, so every case starts from the ready controls.
        ReliefFormControls changed = controls;
        c.change(changed);
        ScriptedPrompts shown;
        // A failed check shows one warning with an OK button and returns false.
        EXPECT_FALSE(RunReliefProcess(changed, section, shown, {}, '.'));
        EXPECT_THAT(shown.Texts(), ElementsAre(c.warning));
        EXPECT_EQ(shown.messages[0].type, MessageType::Warning);
        EXPECT_EQ(shown.messages[0].buttons, unsigned(ButtonOk));
    }
    // No check sent anything to the server.
    EXPECT_EQ(server->Calls().size(), calls);
    // "0.0" and "0" show the same number.
    controls.XMinRel.Text = "0.0";
    // The check compares the numbers, not their texts.
    EXPECT_EQ(ReliefProcessCheck(controls, '.'), std::nullopt);
}

TEST_F(ReliefRecordingTest, AnotherGridAfterTheReliefMakesTheSizesDiffer) {
    Connect({});
    Ready();
    RecordingSurfer::Script wider;
    // A grid 20 m wide replaces the 10 m one while the relief still spans 0..10 m.
    wider.columns = 3, wider.xMin = 0, wider.xMax = 20, wider.yMin = -4, wider.yMax = 0;
    server = std::make_unique<RecordingSurfer>(wider);
    context.Application = server->Application();
    OpenSectionGrid(controls, section, grid, '.');
    EXPECT_EQ(ReliefProcessCheck(controls, '.'), std::string(kReliefSizeDiffers));
}

TEST_F(ReliefRecordingTest, ARefusedProfileKeepsTheReliefReadBefore) {
    Connect({});
    Ready();
    const TIntRelPoints before = section.Relief;
    const std::string shortTopo = dir / "short.txt";
    WriteWholeFile(shortTopo, "3\n0 1\n5 2\n10 1\n");
    // Method 1 needs four points, so this three-point file is read and then refused.
    controls.IntMeth.ItemIndex = 1; // Akima's spline needs four points
    EXPECT_THROW(OpenTopoFile(controls, section, shortTopo, '.'), InvalidOperationError);
    const std::string badTopo = dir / "bad.txt";
    // This file announces 2 points and holds one.
    WriteWholeFile(badTopo, "2\n0 1\n");
    EXPECT_THROW(OpenTopoFile(controls, section, badTopo, '.'), InputOutputError);
    // Neither refusal replaced the relief or the file name shown.
    EXPECT_EQ(section.Relief.Y, before.Y);
    EXPECT_EQ(controls.RelFileName.Text, topo);
}

TEST_F(ReliefRecordingTest, WithoutTheMapServerGridAndProcessAreRefused) {
    // Without Connect the context has no map server.
    EXPECT_FALSE(ChooseSectionGrid(controls, section, prompts, '.'));
    controls.GridFileName.Text = grid;
    controls.RelFileName.Text = topo;
    controls.OutFileName.Text = dir / "x.srf";
    EXPECT_FALSE(RunReliefProcess(controls, section, prompts, {}, '.'));
    // Both calls give the same warning, and neither opens a file dialog.
    EXPECT_THAT(prompts.Texts(), ElementsAre(kReliefNeedsMapServer, kReliefNeedsMapServer));
    EXPECT_TRUE(prompts.dialogs.empty());
}

TEST_F(ReliefRecordingTest, DialogsOfferTheirFilters) {
    Connect({});
    prompts.openPicks = {{grid}, {topo}};
    prompts.savePicks = {dir / "out.srf"};
    ASSERT_TRUE(ChooseSectionGrid(controls, section, prompts, '.'));
    ASSERT_TRUE(ChooseTopoFile(controls, section, prompts, '.'));
    ASSERT_TRUE(ChooseOutFile(controls, prompts));
    ASSERT_EQ(prompts.dialogs.size(), 3u);
    // The grid and topography dialogs share a filter list; the topography one starts on its second
    // entry.
    EXPECT_EQ(prompts.dialogs[0].filter, kGridFileFilter);
    EXPECT_EQ(prompts.dialogs[0].filterIndex, 1);
    EXPECT_EQ(prompts.dialogs[1].filter, kGridFileFilter);
    EXPECT_EQ(prompts.dialogs[1].filterIndex, 2);
    EXPECT_EQ(prompts.dialogs[2].filter, "Surfer Files (*.srf)|*.srf|All Files (*.*)|*.*");
    EXPECT_EQ(controls.OutFileName.Text, dir / "out.srf");
}

TEST(ReliefForm, CoefficientsSpinByATenthInTheUsersSeparator) {
    const ReliefFormControls c = InitialReliefForm(',');
    // Coefficients show one decimal in a field of four characters with the given separator; a
    // leading blank pads values below 10.
    EXPECT_EQ(c.SCoef.Text, " 1,0");
    EXPECT_FALSE(c.SCoef.Enabled);
    EXPECT_FALSE(c.SCoefRel.Enabled);
    EXPECT_FALSE(c.RelFileName.Enabled);
    EXPECT_EQ(c.IntMeth.ItemIndex, 0);
    // Each spin step adds or removes 0.1; from 9.9 the step gives 10.0, which fills the field
    // without the blank.
    EXPECT_EQ(SpinCoefficient(" 1,0", true, ','), " 1,1");
    EXPECT_EQ(SpinCoefficient(" 1.0", false, '.'), " 0.9");
    EXPECT_EQ(SpinCoefficient(" 9.9", true, '.'), "10.0");
}

// ---- Through the program's own map server -------------------------------------

TEST(ReliefMapServer, TwoRunsGiveTheSameDocumentWithTheSkyBlank) {
    orvex::testing::ScratchDir dir;
    // A folder with a dot and a grid name with two dots, read by the program's own map server.
    std::filesystem::create_directories(dir.path() / "survey.v2");
    const std::string grid = dir / "survey.v2/line12.sec.grd", topo = dir / "topo.txt";
    orvex::testing::WriteSectionGrid(grid, 61, 21);
    WriteWholeFile(topo, TopoText(Hill()));
    auto server = std::make_shared<MapEngineSurfer>();
    SurferContext context;
    context.Application = server;
    TRSection section(context);
    ReliefFormControls controls = InitialReliefForm('.');
    ScriptedPrompts prompts;
    OpenSectionGrid(controls, section, grid, '.');
    EXPECT_EQ(controls.NumCol.Text, "61");
    OpenTopoFile(controls, section, topo, '.');
    const std::string out = dir / "survey.v2/line12.sec.srf";
    ASSERT_EQ(controls.OutFileName.Text, out);

    // The first run keeps its files so the blanked grid can be inspected.
    ASSERT_TRUE(RunReliefProcess(controls, section, prompts, {}, '.', true));
    const std::string first = ReadWholeFile(out);
    const ReliefFiles f = ReliefFileNames(grid);
    for (const std::string &file : f.All())
        EXPECT_TRUE(FileExists(file)) << file;
    // Above the relief the section is blank; just below it, it holds data.
    const map::Grid blanked = map::ReadGridFile(f.BlankedGrid);
    int sky = 0, ground = 0;
    const map::GridGeometry &g = blanked.Geometry();
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            // The relief at the node's column uses method 0, the method the form starts with.
            const double top = ProfileValue(0, section.Topo, g.X(c));
            if (g.Y(r) > top + 0.5) {
                EXPECT_TRUE(blanked.IsBlankAt(c, r)) << c << " " << r;
                ++sky;
            } else if (g.Y(r) < top - 1.5 && g.Y(r) > top - 18) {
                EXPECT_FALSE(blanked.IsBlankAt(c, r)) << c << " " << r;
                ++ground;
            }
        }
    EXPECT_GT(sky, 10);
    EXPECT_GT(ground, 100);

    // A second run without keeping files must write the same document byte for byte and delete its
    // intermediates.
    ASSERT_TRUE(RunReliefProcess(controls, section, prompts, {}, '.'));
    EXPECT_EQ(ReadWholeFile(out), first);
    for (const std::string &file : f.All())
        EXPECT_FALSE(FileExists(file)) << file;
    // The server is left visible, with the output as its last document.
    EXPECT_TRUE(server->Engine().Visible());
    map::DocumentCollection &shown = server->Engine().Documents();
    EXPECT_EQ(shown.Item(shown.Count()).FullName(), out);
}

} // namespace
