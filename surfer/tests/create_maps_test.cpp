// Create Maps: the chosen sheets and their order, the default document name,
// the window's kind rules, the 3D point file and its messages, and "Process"
// for each kind against the recording server.
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/prompts.h"
#include "orvex/surfer/create_maps.h"
#include "orvex/surfer/recording_server.h"
#include "orvex/testing/scratch_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace orvex;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Reads in binary so CRLF line ends compare exactly; a file that cannot be opened gives an empty
// string.
std::string Slurp(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void Put(const std::string &path, const std::string &text) {
    // Binary mode keeps each "\n" as one byte; the temporary stream is flushed and closed at the
    // end of the statement.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(CreateMaps, ChosenSheetsAreSortedAndMappedInDescendingOrder) {
    TKavMaps maps;
    CreateMapsControls controls;
    // Picks are given out of order and in mixed case.
    ChooseDataFiles(maps, controls,
                    {"/w/area7_RES_Mod_Surf_f02.dat", "/w/AREA7_RES_Mod_Surf_f03.dat",
                     "/w/area7_RES_Mod_Surf_f01.dat"});
    // Sorted ascending, but not by byte order: a plain byte sort would put the upper-case "AREA7"
    // name first.
    EXPECT_THAT(maps.DataFiles,
                ElementsAre("/w/area7_RES_Mod_Surf_f01.dat", "/w/area7_RES_Mod_Surf_f02.dat",
                            "/w/AREA7_RES_Mod_Surf_f03.dat"));
    // Map order is the reverse of DataFiles, and grid paths follow it with ".dat" replaced by
    // ".grd".
    EXPECT_THAT(maps.MapOrder,
                ElementsAre("/w/AREA7_RES_Mod_Surf_f03.dat", "/w/area7_RES_Mod_Surf_f02.dat",
                            "/w/area7_RES_Mod_Surf_f01.dat"));
    EXPECT_EQ(maps.GridFiles.front(), "/w/AREA7_RES_Mod_Surf_f03.grd");
    EXPECT_EQ(controls.WorkDir, "/w/");
    EXPECT_EQ(controls.DataFiles, "\"AREA7_RES_Mod_Surf_f03.dat\"\"area7_RES_Mod_Surf_f02.dat\""
                                  "\"area7_RES_Mod_Surf_f01.dat\"");
    // The name prefix comes from the first file in map order and keeps its case.
    EXPECT_EQ(controls.OutputFile.Text, "AREA7_f03,f02,f01.srf");
    EXPECT_EQ(controls.FilesChosen, 3);

    // "Single Map Document" keeps the output field as it is; a cancelled dialog changes nothing.
    SelectDocumentKind(controls, kSingleMapDocuments);
    ChooseDataFiles(maps, controls, {"/v/b_f04.dat"});
    EXPECT_EQ(controls.OutputFile.Text, "AREA7_f03,f02,f01.srf");
    // An empty pick list counts as cancelled, so the earlier single pick remains.
    ChooseDataFiles(maps, controls, {});
    EXPECT_EQ(maps.DataFiles.size(), 1u);
}

TEST(CreateMaps, DefaultDocumentNames) {
    EXPECT_EQ(DefaultDocumentName({"/w/area7_RES_Mod_Surf_f03.dat", "/w/area7_RES_Mod_Surf_f02.dat",
                                   "/w/area7_RES_Mod_Surf_f01.dat"}),
              "area7_f03,f02,f01.srf");
    EXPECT_EQ(DefaultDocumentName({"/w/s_f01.dat"}), "s_f01.srf");
    // Names without "_" give their whole name without extension.
    EXPECT_EQ(DefaultDocumentName({"/w/north.dat", "/w/a_f1.dat"}), "north_north,f1.srf");
    // No files give an empty name.
    EXPECT_EQ(DefaultDocumentName({}), "");
    // Relative names are joined to the work directory, and absolute names are kept as given.
    EXPECT_EQ(OutputNameIn("/w/", "page.srf"), "/w/page.srf");
    EXPECT_EQ(OutputNameIn("/w/", "/elsewhere/page.srf"), "/elsewhere/page.srf");
}

TEST(CreateMaps, KindsEnableTheirControlsAndCloseCompanions) {
    CreateMapsControls c;
    // SelectDocumentKind returns which companion windows to close instead of closing them, leaving
    // that to the caller.
    KindEffects e = SelectDocumentKind(c, kSingleMapDocuments);
    EXPECT_FALSE(c.OutputFile.Enabled || c.MMOptionsEnabled);
    EXPECT_TRUE(c.SurferOptionsEnabled && e.CloseMultiMapOptions && !e.CloseProcessOptions);
    e = SelectDocumentKind(c, kPointExport);
    EXPECT_TRUE(c.OutputFile.Enabled);
    EXPECT_FALSE(c.MMOptionsEnabled || c.SurferOptionsEnabled);
    EXPECT_TRUE(e.CloseMultiMapOptions && e.CloseProcessOptions);
    e = SelectDocumentKind(c, kMultiMapDocument);
    EXPECT_TRUE(c.OutputFile.Enabled && c.MMOptionsEnabled && c.SurferOptionsEnabled);
    EXPECT_FALSE(e.CloseMultiMapOptions || e.CloseProcessOptions);
}

class PointExportTest : public ::testing::Test {
protected:
    orvex::testing::ScratchDir dir;
    // Writes the text into the scratch directory and returns the full path.
    std::string Sheet(const std::string &name, const std::string &text) {
        const std::string path = dir.path().string() + "/" + name;
        Put(path, text);
        return path;
    }
};

TEST_F(PointExportTest, ThreeSheetsGoAtTheDepthsOfTheirFrequencies) {
    TKavMaps maps;
    // Sheets are given out of order, and SetDataFiles sorts them, so output rows run f01, f02,
    // f03. Leading spaces, tabs and a blank line are all accepted. A fourth input field is
    // ignored, and the third field becomes the last output column.
    SetDataFiles(maps, {Sheet("a_f03.dat", "5 6 7.5 3\r\n"), Sheet("a_f01.dat", "1 2 3.25 0\r\n"),
                        Sheet("a_f02.dat", "  -1.5\t2 100 1\r\n\r\n")});
    ScriptedPrompts prompts;
    const PointExport result =
        ExportMapPoints(maps.DataFiles, dir.path().string() + "/pts.srf", prompts);
    // The ".srf" extension is replaced by ".dat".
    EXPECT_EQ(result.File, dir.path().string() + "/pts.dat");
    EXPECT_TRUE(result.Complete);
    EXPECT_FALSE(result.ReadErrors);
    EXPECT_TRUE(prompts.messages.empty());
    // Each row holds x and y to 9 decimals, a depth that depends on the sheet's frequency, and the
    // value to 5 decimals, with CRLF line ends.
    EXPECT_EQ(Slurp(result.File),
              "         1.000000000         2.000000000       -10.000000000       3.25000\r\n"
              "        -1.500000000         2.000000000        -9.000953770     100.00000\r\n"
              "         5.000000000         6.000000000        -8.000831797       7.50000\r\n");
}

TEST_F(PointExportTest, ASheetWithoutFrequencyNumberStopsAfterTheEarlierSheets) {
    // "a_Surf" has no frequency number, so the export keeps f01's point, shows kWrongFileName and
    // stops before b_f02. The extensionless output name gets ".dat".
    const std::vector<std::string> sheets = {Sheet("a_f01.dat", "1 2 3\n"),
                                             Sheet("a_Surf.dat", "4 5 6\n"),
                                             Sheet("b_f02.dat", "7 8 9\n")};
    ScriptedPrompts prompts;
    const PointExport result = ExportMapPoints(sheets, dir.path().string() + "/p", prompts);
    EXPECT_FALSE(result.Complete);
    EXPECT_THAT(prompts.Texts(), ElementsAre(kWrongFileName));
    EXPECT_EQ(Slurp(dir.path().string() + "/p.dat"),
              "         1.000000000         2.000000000       -10.000000000       3.00000\r\n");
}

TEST_F(PointExportTest, UnreadableLinesAndFrequenciesAreReportedAndReadingGoesOn) {
    // Two read errors are shown in total, and reading goes on. Only "7 8 9 rest" yields a point,
    // so trailing text after three numbers is accepted. Complete stays true while ReadErrors is
    // set.
    const std::vector<std::string> sheets = {Sheet("a_f15.dat", "1 2 3\n"),
                                             Sheet("a_f01.dat", "1 2 x\n4 5\n7 8 9 rest\n")};
    ScriptedPrompts prompts;
    const PointExport result = ExportMapPoints(sheets, dir.path().string() + "/p.dat", prompts);
    EXPECT_TRUE(result.Complete);
    EXPECT_TRUE(result.ReadErrors);
    EXPECT_THAT(prompts.Texts(), ElementsAre(kReadError, kReadError));
    EXPECT_EQ(Slurp(result.File),
              "         7.000000000         8.000000000       -10.000000000       9.00000\r\n");
}

class ProcessTest : public ::testing::Test {
protected:
    orvex::testing::ScratchDir dir;
    TKavMaps maps;
    TPageArea page;
    CreateMapsControls controls;
    MultiMapOptionsControls multiMap;
    ProcessOptionsControls options;
    ScriptedPrompts prompts;

    // Writes count one-point sheets, chooses them, then shows the options so the row count equals
    // count.
    void Choose(int count) {
        std::vector<std::string> sheets;
        for (int k = 1; k <= count; ++k) {
            sheets.push_back(dir.path().string() + "/s_f0" + std::to_string(k) + ".dat");
            Put(sheets.back(), "1 2 3\n");
        }
        ChooseDataFiles(maps, controls, sheets);
        ShowMultiMapOptions(multiMap, controls.FilesChosen);
    }
    CreateMapsOutcome Process(RecordingSurfer &server) {
        // A fresh context pointing at the recording server is built for every call.
        SurferContext context;
        context.Application = server.Application();
        return ProcessCreateMaps(maps, page, controls, multiMap, options, '.', context, false,
                                 prompts);
    }
};

TEST_F(ProcessTest, NothingChosenOrNoCellsWarnsBeforeAnyServerCall) {
    RecordingSurfer server;
    EXPECT_FALSE(Process(server).Succeeded);
    EXPECT_THAT(prompts.Texts(), ElementsAre(kNoDataFiles));
    Choose(2);
    // Zero columns give kBadLayout; neither warning reaches the server.
    multiMap.NumCol.Text = "0";
    EXPECT_FALSE(Process(server).Succeeded);
    EXPECT_THAT(prompts.Texts(), ElementsAre(kNoDataFiles, kBadLayout));
    EXPECT_TRUE(server.Calls().empty());
}

TEST_F(ProcessTest, FiveFilesStackInFiveRowsOfAMultiMapDocument) {
    Choose(5);
    EXPECT_EQ(multiMap.NumRow.Text, "5");
    RecordingSurfer server;
    const CreateMapsOutcome outcome = Process(server);
    EXPECT_TRUE(outcome.Succeeded);
    // Five grids and then the document. In a multi map document gridding starts at f05, in map
    // order.
    ASSERT_EQ(outcome.Written.size(), 6u);
    EXPECT_EQ(outcome.Written.front(), dir.path().string() + "/s_f05.grd");
    EXPECT_EQ(outcome.Written.back(), dir.path().string() + "/s_f05,f04,f03,f02,f01.srf");
    // One page shape per map.
    EXPECT_EQ(server.PageShapes().size(), 5u);
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProcessTest, SingleMapsAreGriddedInSheetOrderAndDrawnInMapOrder) {
    Choose(2);
    SelectDocumentKind(controls, kSingleMapDocuments);
    RecordingSurfer server;
    const CreateMapsOutcome outcome = Process(server);
    const std::string d = dir.path().string();
    // Grids are written f01, f02 in sheet order, while documents are written f02, f01 in map
    // order.
    EXPECT_THAT(outcome.Written, ElementsAre(d + "/s_f01.grd", d + "/s_f02.grd", d + "/s_f02.srf",
                                             d + "/s_f01.srf"));
    EXPECT_EQ(server.GridDataCalls().size(), 2u);
}

TEST_F(ProcessTest, AMissingSheetIsReportedBeforeAnythingIsWritten) {
    Choose(2);
    // Removing f01 makes point export throw InputOutputError, and no file is left at its default
    // output name.
    std::remove((dir.path().string() + "/s_f01.dat").c_str());
    SelectDocumentKind(controls, kPointExport);
    RecordingSurfer server;
    EXPECT_THROW(Process(server), InputOutputError);
    EXPECT_FALSE(FileExists(dir.path().string() + "/s_f02,f01.dat"));
}

} // namespace
