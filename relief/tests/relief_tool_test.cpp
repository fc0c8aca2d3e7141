// orvex-relief: the demo survey's section through orvex-process, the relief
// section, and orvex-render down to a picture; the window and the tool make
// the same document; and the runs the tool refuses.
#include "orvex/files.h"
#include "orvex/relief/relief_form.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include "mapengine/grid.h"

#include <QImage>

#include <gtest/gtest.h>

#include <map>

using namespace orvex;

namespace {

using Outcome = orvex::testing::ToolOutcome;

// Fixture for the tool runs: each test gets its own scratch directory, and every run is given
// stderr.txt in it for its error output; the outcome carries the exit status, the standard output
// and the error text.
class ReliefTool : public ::testing::Test {
protected:
    Outcome Run(const std::string &command) {
        return orvex::testing::RunTool(command, dir / "stderr.txt");
    }
    // The tools are looked up in the build's binary directory, which ORVEX_BIN_DIR supplies.
    static std::string Bin(const char *tool) { return std::string(ORVEX_BIN_DIR) + "/" + tool; }
    // The demo survey's section along line 12, gridded by the map server.
    std::string DemoSection() {
        // The output goes to the scratch directory, where the returned grid name is expected to
        // appear.
        const Outcome run = Run(Bin("orvex-process") + " " + data + "/demo.kav --along 12 " +
                                "--units cond --use-surfer --out " + dir.path().string());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot return from a function
        // that returns a value; a failed run still returns the path, and the next step then fails
        // on the missing file.
        EXPECT_EQ(run.status, 0) << run.err;
        return dir / "demo_CON_Mod_Surf_pr0012.grd";
    }
    const std::string data = std::string(ORVEX_DATA_DIR) + "/demo";
    const std::string topo = data + "/demo_line12_topo.txt";
    orvex::testing::ScratchDir dir;
};

TEST_F(ReliefTool, TheDemoSectionFollowsTheHillWithTheSkyBlank) {
    const std::string grid = DemoSection();
    // --keep-files leaves the intermediate files in place; the 250 columns and 120 rows set the
    // size of the cut grid, which is checked further down.
    const Outcome run = Run(Bin("orvex-relief") + " " + grid + " " + topo +
                            " --keep-files --columns 250 --rows 120");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string document = dir / "demo_CON_Mod_Surf_pr0012.srf";
    // Only the x range and the bottom of y are pinned; the match stops before the section's top
    // value.
    EXPECT_NE(run.out.find("Section " + grid + ": x 0 .. 245, y -10 .. "), std::string::npos)
        << run.out;
    // The default method is reported as Cubic Spline over the profile's 35 points, with the lowest
    // elevation at 112.22.
    EXPECT_NE(run.out.find("(Cubic Spline, 35 points): x 0 .. 245, elevation 112.22 .. "),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Document " + document + "\n"), std::string::npos);
    // ReliefFileNames derives the intermediate file names from the grid name; each one must be
    // reported as kept and must exist on disk.
    const ReliefFiles files = ReliefFileNames(grid);
    for (const std::string &file : files.All()) {
        EXPECT_NE(run.out.find("Kept " + file + "\n"), std::string::npos) << file;
        EXPECT_TRUE(FileExists(file)) << file;
    }

    // Every node of the cut grid above the ground is blank, and the ground
    // below the section's top holds data.
    const TopoProfile profile = ReadTopoFile(topo);
    const map::Grid cut = map::ReadGridFile(files.BlankedGrid);
    const map::GridGeometry &g = cut.Geometry();
    EXPECT_EQ(g.columns, 250);
    int sky = 0, ground = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.columns; ++c) {
            // The ground height under this node's x comes from the topographic profile.
            const double surface = ProfileValue(0, profile, g.X(c));
            if (g.Y(r) > surface) {
                EXPECT_TRUE(cut.IsBlankAt(c, r)) << g.X(c) << " " << g.Y(r);
                ++sky;
            } else if (g.Y(r) < surface - 2 && g.Y(r) > surface - 9) {
                ground += !cut.IsBlankAt(c, r);
            }
        }
    // Both thresholds ask only that the sky and the ground are large areas, not that every ground
    // node holds data.
    EXPECT_GT(sky, 1000);
    EXPECT_GT(ground, 1000);

    const std::string picture = dir / "relief.png";
    const Outcome render = Run(Bin("orvex-render") + " " + document + " " + picture);
    ASSERT_EQ(render.status, 0) << render.err;
    QImage image(QString::fromStdString(picture));
    ASSERT_FALSE(image.isNull());
    // The levels run from cyan (the resistive host) to orange (the ore body).
    std::map<QRgb, int> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++pixels[image.pixel(x, y) | 0xff000000u];
    EXPECT_GT(pixels[qRgb(0, 255, 255)], 1000);
    EXPECT_GT(pixels[qRgb(255, 102, 0)], 50);
}

TEST_F(ReliefTool, TheWindowAndTheToolWriteTheSameDocument) {
    orvex::testing::TestApplication();
    const std::string grid = DemoSection();
    const std::string document = dir / "demo_CON_Mod_Surf_pr0012.srf";
    // Akima is expected to match list index 1, which the form picks below.
    const Outcome run = Run(Bin("orvex-relief") + " " + grid + " " + topo + " --method akima");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string fromTool = ReadWholeFile(document);
    // The tool's document is removed so that the equality check below can only pass if the form
    // writes the file again.
    std::filesystem::remove(document);

    SurferContext context;
    context.Application = std::make_shared<MapEngineSurfer>();
    ScriptedPrompts prompts;
    // The two open dialogs are answered in order: the grid pick first, then the topographic file.
    prompts.openPicks = {{grid}, {topo}};
    // The form gets an empty preview surface and no options function.
    TRelSecForm form(context, prompts, {}, {});
    form.GridButton();
    form.MethodChanged(1);
    form.TopoButton();
    form.Process();
    // Any error or message prompt raised by the form would fail the test.
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(ReadWholeFile(document), fromTool);
}

TEST_F(ReliefTool, RefusesWhatItCannotBuild) {
    const std::string grid = DemoSection();
    // three.txt has only 3 points, too few for Akima; cut.txt announces 4 points but gives 2.
    WriteWholeFile(dir / "three.txt", "3\n0 100\n100 110\n245 105\n");
    WriteWholeFile(dir / "cut.txt", "4\n0 100\n100 110\n");
    struct Case {
        std::string arguments;
        int status;
        std::string error;
    };
    // Status 2 marks argument errors and 1 marks a run that fails. The two --no-map-server cases
    // differ only in the expected text, so both messages must appear in the error output.
    const Case cases[] = {
        {grid, 2, "a section grid and a topographic file are needed"},
        {grid + " " + topo + " --method linear", 2, "--method takes cubic, akima, shape or"},
        {grid + " " + topo + " --columns 1", 2, "--columns: '1' is not a whole number from 2"},
        {grid + " " + topo + " --no-map-server", 1,
         "Surfer is not Installed at this Computer! You Could not Use Automatic Visualization!"},
        {grid + " " + topo + " --no-map-server", 1, kReliefNeedsMapServer},
        {grid + " " + dir / "three.txt --method akima", 1,
         "The number of data points must be 4 or more while NDATA = 3 is given."},
        {grid + " " + dir / "cut.txt", 1, "cut.txt\", line 4: the file ends after 2 of its 4"},
        {dir / "missing.grd " + topo, 1, "missing.grd"},
    };
    for (const Case &c : cases) {
        const Outcome o = Run(Bin("orvex-relief") + " " + c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.arguments << "\n" << o.err;
    }
    // None of the refused runs may leave a document behind.
    EXPECT_FALSE(FileExists(dir / "demo_CON_Mod_Surf_pr0012.srf"));
}

} // namespace
