// Create Maps without a display, end to end on the demo survey: a 14-frequency
// batch of orvex-process, then orvex-maps builds a 4 × 4 page flat and in 3D,
// orvex-render draws it and describes it, and every map lies in its cell;
// single maps, the 3D point file and the runs orvex-maps refuses.
#include "orvex/files.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sstream>

namespace {

using Outcome = orvex::testing::ToolOutcome;

// Fixture for the tool tests. SetUp runs orvex-process once per test into a fresh scratch folder.
// `sheets` then holds the paths of the fourteen sheets in ascending frequency order, each with a
// leading space, ready to be appended to a command line.
class MapsTool : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed batch is a fatal failure inside SetUp, so googletest skips the test body rather
        // than running tools on sheets that do not exist.
        const Outcome batch = Run(Bin("orvex-process") + " " + ORVEX_DATA_DIR +
                                  "/demo/demo.kav --map --all --out " + dir.path().string());
        ASSERT_EQ(batch.status, 0) << batch.err;
        for (int k = 1; k <= 14; ++k)
            sheets += " " + Sheet(k);
    }
    static std::string Bin(const std::string &tool) {
        return std::string(ORVEX_BIN_DIR) + "/" + tool;
    }
    // The frequency number is padded to two digits: Sheet(3) is demo_RES_Mod_Surf_f03.dat and
    // Sheet(14) is demo_RES_Mod_Surf_f14.dat.
    std::string Sheet(int k) const {
        return dir / ("demo_RES_Mod_Surf_f" + std::string(k < 10 ? "0" : "") + std::to_string(k) +
                      ".dat");
    }
    // Every tool run goes through RunTool with the same stderr.txt in the scratch folder; the
    // tests read the status, out and err fields of the outcome.
    Outcome Run(const std::string &command) {
        return orvex::testing::RunTool(command, dir / "stderr.txt");
    }
    // If the output is not a JSON object, fromJson gives a null document and object() an empty
    // one. Later field reads then yield 0 or empty values, so the test fails on the numbers
    // instead of crashing.
    QJsonObject Info(const std::string &document) {
        const Outcome info = Run(Bin("orvex-render") + " --info " + document);
        EXPECT_EQ(info.status, 0) << info.err;
        return QJsonDocument::fromJson(QByteArray::fromStdString(info.out)).object();
    }
    // getline splits at '\n' only: a trailing newline adds no empty last line, and a '\r' before
    // '\n' stays in the line.
    static std::vector<std::string> Lines(const std::string &text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    orvex::testing::ScratchDir dir;
    std::string sheets;
};

TEST_F(MapsTool, FourteenFrequenciesOnAFourByFourPageFlatAndIn3D) {
    for (const char *view : {"--flat", "--3d"}) {
        SCOPED_TRACE(view);
        // `view + 2` skips the leading "--", so the two documents are flat.srf and 3d.srf.
        const std::string document = dir / (std::string(view + 2) + ".srf");
        const Outcome run = Run(Bin("orvex-maps") + " --multi" + sheets + " --layout 4x4 " + view +
                                " --out " + document);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        // The grids in map order (frequency 14 first), then the document.
        const std::vector<std::string> written = Lines(run.out);
        // Fourteen grid lines plus one line for the document.
        ASSERT_EQ(written.size(), 15u);
        EXPECT_EQ(written.front(), dir / "demo_RES_Mod_Surf_f14.grd");
        EXPECT_EQ(written.back(), document);

        const QJsonObject info = Info(document);
        const QJsonObject page = info["page"].toObject();
        EXPECT_EQ(page["width"].toDouble(), 21);
        EXPECT_EQ(page["height"].toDouble(), 29.7);
        const QJsonArray shapes = info["shapes"].toArray();
        ASSERT_EQ(shapes.size(), 14);
        // Cells of 4 × 4 on A4 portrait with margins 1 and gaps 1, 0.
        const double cw = (19 + 1) / 4.0 - 1, ch = 27.7 / 4;
        double firstLength = 0;
        for (int i = 0; i < 14; ++i) {
            SCOPED_TRACE(i);
            const QJsonObject map = shapes[i].toObject();
            EXPECT_EQ(map["kind"].toString(), "map");
            EXPECT_EQ(map["index"].toInt(), i + 1);
            const int row = i / 4, column = i % 4;
            // Example, i = 5: row 1, column 1, so left = 1 + 1 × (4 + 1) = 6 and top = 28.7 −
            // 6.925 = 21.775.
            const double left = 1 + column * (cw + 1), top = 28.7 - row * ch;
            const double eps = 1e-9;
            EXPECT_NEAR(map["left"].toDouble(), left, 1e-9);
            EXPECT_NEAR(map["top"].toDouble(), top, 1e-9);
            // Inside the cell: the fit keeps the box within 0.1 cm of its width.
            EXPECT_LE(map["width"].toDouble(), cw + 0.1 + eps);
            EXPECT_LE(map["height"].toDouble(), ch + eps);
            // Map i shows frequency 14 − i, so map 1 holds f14 and map 14 holds f01.
            EXPECT_EQ(map["grid"].toObject()["file"].toString().toStdString(),
                      dir / ("demo_RES_Mod_Surf_f" + std::string(14 - i < 10 ? "0" : "") +
                             std::to_string(14 - i) + ".grd"));
            // A flat map carries a null view, and a 3D map carries a view object.
            EXPECT_EQ(map["view"].isNull(), std::string(view) == "--flat");
            if (i == 0) firstLength = map["x_length"].toDouble();
            EXPECT_DOUBLE_EQ(map["x_length"].toDouble(), firstLength); // one scale for all
        }
        // QImage is null when the file is missing or cannot be decoded, so this checks that the
        // render wrote a readable picture.
        const std::string picture = dir / "page.png";
        const Outcome render = Run(Bin("orvex-render") + " " + document + " " + picture);
        ASSERT_EQ(render.status, 0) << render.err;
        EXPECT_FALSE(QImage(QString::fromStdString(picture)).isNull());
    }
}

TEST_F(MapsTool, SingleMapsAndThe3DPointFile) {
    const Outcome single =
        Run(Bin("orvex-maps") + " --single " + Sheet(2) + " " + Sheet(1) + " --levels 10");
    ASSERT_EQ(single.status, 0) << single.err;
    // The sheets are given as f02, f01. The grids are listed in ascending order, then one document
    // per sheet in the order given, each beside its sheet.
    EXPECT_EQ(Lines(single.out), (std::vector<std::string>{dir / "demo_RES_Mod_Surf_f01.grd",
                                                           dir / "demo_RES_Mod_Surf_f02.grd",
                                                           dir / "demo_RES_Mod_Surf_f02.srf",
                                                           dir / "demo_RES_Mod_Surf_f01.srf"}));

    // The default name in the sheets' folder, with the extension .dat.
    const Outcome points =
        Run(Bin("orvex-maps") + " --export-points " + Sheet(3) + " " + Sheet(1) + " " + Sheet(2));
    ASSERT_EQ(points.status, 0) << points.err;
    // The frequency tags are joined by commas in the order the sheets were given.
    const std::string file = dir / "demo_f03,f02,f01.dat";
    EXPECT_EQ(points.out, file + "\n");
    const std::string text = orvex::ReadWholeFile(file);
    const size_t sheetLines = Lines(orvex::ReadWholeFile(Sheet(1))).size();
    // The count rests on all three sheets having as many lines as Sheet(1).
    EXPECT_EQ(Lines(text).size(), 3 * sheetLines);
    EXPECT_EQ(text.substr(40, 20), "       -10.000000000");
    // Each record is 76 bytes, 74 characters and CRLF, so offset 76 × sheetLines + 40 is the same
    // column in the first record of the second sheet's block.
    EXPECT_EQ(text.substr(74, 2), "\r\n");
    EXPECT_EQ(text.substr(76 * sheetLines + 40, 20), "        -9.000953770");
}

// Each case runs orvex-maps once. Refused arguments must exit with 2 and failures while running
// with 1, and the expected message only has to appear somewhere in stderr.
TEST_F(MapsTool, RefusesAndStops) {
    struct Case {
        std::string arguments;
        int status;
        const char *error;
    };
    const Case cases[] = {
        {"--multi", 2, "no data sheets given"},
        {sheets + " --layout 0x4", 2, "must be 1 or more"},
        {sheets + " --frobnicate", 2, "unknown option --frobnicate"},
        {"--single" + sheets + " --out x.srf", 2, "--single writes beside every sheet"},
        {"--export-points" + sheets + " --layout 2x2", 2, "belong to --multi"},
        {sheets + " " + (dir / "missing_f01.dat"), 1, "missing_f01.dat\" cannot be read"},
        {"--no-map-server" + sheets, 1, "Surfer is not Installed"},
        // A sheet without frequency number after earlier sheets: the file keeps them.
        {"--export-points " + Sheet(1) + " " + (dir / "zz_Surf.dat") + " --out pts", 1,
         "Wrong file name. Pelnor map file is needed."},
    };
    // The last case needs this file to exist and to be readable, so that it fails on its name and
    // not on a missing file.
    orvex::WriteWholeFile(dir / "zz_Surf.dat", "1 2 3\n");
    for (const Case &c : cases) {
        const Outcome o = Run(Bin("orvex-maps") + " " + c.arguments);
        EXPECT_EQ(o.status, c.status) << c.arguments << "\n" << o.err;
        EXPECT_NE(o.err.find(c.error), std::string::npos) << c.arguments << "\n" << o.err;
    }
    // The failed export still left pts.dat with the first sheet's lines; "--out pts" received the
    // extension .dat.
    EXPECT_EQ(Lines(orvex::ReadWholeFile(dir / "pts.dat")).size(),
              Lines(orvex::ReadWholeFile(Sheet(1))).size());
    // Five maps on 2 × 2: a warning, and the fifth at the page's origin.
    const Outcome five = Run(Bin("orvex-maps") + " " + Sheet(1) + " " + Sheet(2) + " " + Sheet(3) +
                             " " + Sheet(4) + " " + Sheet(5) + " --layout 2x2 --flat --out five");
    ASSERT_EQ(five.status, 0) << five.err;
    // The overflow is only a warning: the status stays 0 and the text goes to stderr.
    EXPECT_NE(five.err.find("1 of the 5 maps do not fit the layout"), std::string::npos);
    const QJsonArray shapes = Info(dir / "five")["shapes"].toArray();
    ASSERT_EQ(shapes.size(), 5);
    EXPECT_NEAR(shapes[4].toObject()["left"].toDouble(), 0, 1e-9);
    EXPECT_NEAR(shapes[4].toObject()["top"].toDouble(), 0, 1e-9);
}

} // namespace
