// Grid files through GDAL and XYZ text.
#include "mapengine/grid.h"

#include "test_support.h"

#include "orvex/errors.h"

#include <gdal_priv.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace orvex::map {
namespace {

using testing::ScratchDir;

// 4 × 3 nodes over x 10..40, y 100..120, one node blank.
Grid SmallGrid() {
    // Node (column, row) holds 0.125 × column + 1000.5 × row, so the minimum is 0 at (0, 0) and
    // the maximum is 2001.375 at (3, 2).
    Grid grid({4, 3, 10, 40, 100, 120});
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            grid.Set(column, row, 0.125 * column + row * 1000.5);
    // Blanking (2, 1) removes 1000.75, which would otherwise be a valid node.
    grid.Set(2, 1, kBlankValue);
    return grid;
}

TEST(GridFile, GdalReadsBackWhatIsWrittenAsBinary7) {
    ScratchDir dir;
    const Grid grid = SmallGrid();
    WriteGridFile(grid, dir / "g.grd", GridFormat::GoldenBinary7);

    GDALAllRegister();
    GDALDataset *dataset =
        static_cast<GDALDataset *>(GDALOpen((dir / "g.grd").c_str(), GA_ReadOnly));
    ASSERT_NE(dataset, nullptr);
    // The file must be recognised by GDAL's Surfer 7 binary driver.
    EXPECT_STREQ(dataset->GetDriver()->GetDescription(), "GS7BG");
    ASSERT_EQ(dataset->GetRasterXSize(), 4);
    ASSERT_EQ(dataset->GetRasterYSize(), 3);
    double t[6];
    ASSERT_EQ(dataset->GetGeoTransform(t), CE_None);
    // Nodes are cell centres to GDAL: the corner node (10, 100) is half a cell inside.
    EXPECT_DOUBLE_EQ(t[0] + t[1] / 2, 10);
    EXPECT_DOUBLE_EQ(t[1], 10);
    EXPECT_DOUBLE_EQ(t[3] + t[5] / 2, 120);
    EXPECT_DOUBLE_EQ(t[5], -10);
    GDALRasterBand *band = dataset->GetRasterBand(1);
    int hasNoData = 0;
    const double blank = band->GetNoDataValue(&hasNoData);
    EXPECT_TRUE(IsBlank(blank));
    EXPECT_TRUE(hasNoData);
    double values[12];
    // GDAL's row 0 is the top (highest y), so file row r holds grid row 2 − r.
    ASSERT_EQ(band->RasterIO(GF_Read, 0, 0, 4, 3, values, 4, 3, GDT_Float64, 0, 0), CE_None);
    // A blank node holds exactly the header's blank number.
    for (int fileRow = 0; fileRow < 3; ++fileRow)
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(values[fileRow * 4 + column],
                      grid.IsBlankAt(column, 2 - fileRow) ? blank : grid.At(column, 2 - fileRow))
                << "file row " << fileRow << " column " << column;
    GDALClose(dataset);
}

TEST(GridFile, EachFormatReadsBackWithItsBlanks) {
    ScratchDir dir;
    const Grid grid = SmallGrid();
    for (GridFormat format :
         {GridFormat::GoldenBinary7, GridFormat::GoldenBinary6, GridFormat::GoldenAscii}) {
        // Each format writes its own file, named after its enum value.
        const std::string path = dir / ("g" + std::to_string(static_cast<int>(format)) + ".grd");
        WriteGridFile(grid, path, format);
        const Grid back = ReadGridFile(path);
        SCOPED_TRACE(static_cast<int>(format));
        EXPECT_EQ(back.Columns(), 4);
        EXPECT_EQ(back.Rows(), 3);
        EXPECT_NEAR(back.XMin(), 10, 1e-9);
        EXPECT_NEAR(back.XMax(), 40, 1e-9);
        EXPECT_NEAR(back.YMin(), 100, 1e-9);
        EXPECT_NEAR(back.YMax(), 120, 1e-9);
        // The 6 binary format holds single precision.
        const double tolerance = format == GridFormat::GoldenBinary6 ? 1e-4 : 1e-9;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) {
                if (grid.IsBlankAt(column, row))
                    EXPECT_EQ(back.At(column, row), kBlankValue);
                else
                    EXPECT_NEAR(back.At(column, row), grid.At(column, row), tolerance);
            }
        // The z range comes from the valid nodes only, so the blank does not widen it.
        EXPECT_EQ(back.ZMin(), 0);
        EXPECT_NEAR(back.ZMax(), 2001.375, tolerance);
    }
}

// What another program reads from a grid with a blank node: in each format the
// blank nodes carry the very number the header names as blank, and the z range
// and statistics leave them out. Read from the bytes of the binary 7 file and
// with gdalinfo, as a user of another program would.
TEST(GridFile, OtherProgramsSeeTheBlanksAndAZRangeWithoutThem) {
    ScratchDir dir;
    const Grid grid = SmallGrid();
    const std::string binary7 = dir / "g7.grd";
    WriteGridFile(grid, binary7, GridFormat::GoldenBinary7);
    const std::string bytes = ReadWholeFile(binary7);
    const auto real = [&](size_t at) {
        double value;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        return value;
    };
    const size_t header = bytes.find("GRID");
    ASSERT_NE(header, std::string::npos);
    // GRID tag and length, rows and columns, then x, y, spacings, z range, rotation, blank.
    const size_t fields = header + 8 + 8;
    EXPECT_EQ(real(fields + 32), 0) << "z minimum";
    EXPECT_EQ(real(fields + 40), 2001.375) << "z maximum";
    const double blank = real(fields + 56);
    const size_t data = bytes.find("DATA", fields);
    ASSERT_NE(data, std::string::npos);
    // After the DATA tag and length, node (2, 1) is value 1 × 4 + 2 = 6 of eight-byte doubles.
    EXPECT_EQ(real(data + 8 + 8 * (1 * 4 + 2)), blank) << "the blank node (2, 1)";

    // Without gdalinfo on the path the test skips here, after the byte checks above have run.
    if (std::system("command -v gdalinfo > /dev/null") != 0) GTEST_SKIP() << "no gdalinfo";
    for (GridFormat format :
         {GridFormat::GoldenBinary7, GridFormat::GoldenBinary6, GridFormat::GoldenAscii}) {
        SCOPED_TRACE(static_cast<int>(format));
        const std::string path = dir / ("s" + std::to_string(static_cast<int>(format)) + ".grd");
        WriteGridFile(grid, path, format);
        ASSERT_EQ(std::system(("gdalinfo -stats " + path + " > " + path + ".txt").c_str()), 0);
        const std::string info = ReadWholeFile(path + ".txt");
        EXPECT_NE(info.find("STATISTICS_MAXIMUM=2001.375"), std::string::npos) << info;
        EXPECT_NE(info.find("STATISTICS_MINIMUM=0"), std::string::npos) << info;
        // 11 of the 12 nodes are valid, which is 91.67 percent.
        EXPECT_NE(info.find("STATISTICS_VALID_PERCENT=91.67"), std::string::npos) << info;
    }
}

TEST(GridFile, XyzTextRunsXFastestFromTheLowestRow) {
    // Three columns over x 0..1 give a spacing of 0.5; the two rows sit at y 5 and 6.
    Grid grid({3, 2, 0, 1, 5, 6});
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column)
            grid.Set(column, row, 10 * row + column);
    grid.Set(1, 1, kBlankValue);
    // The blank node appears in the text as the blank number itself rather than being left out.
    EXPECT_EQ(GridToXyzText(grid), "0 5 0\n"
                                   "0.5 5 1\n"
                                   "1 5 2\n"
                                   "0 6 10\n"
                                   "0.5 6 1.70141E38\n"
                                   "1 6 12\n");
}

TEST(GridFile, FailuresNameTheFileAndLeaveNothingBehind) {
    ScratchDir dir;
    // Returns the MapServerError message, or "no error" when the call returns normally; other
    // exceptions propagate and fail the test.
    auto message = [](auto &&call) {
        try {
            call();
        } catch (const MapServerError &error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message([&] { ReadGridFile(dir / "missing.grd"); }).find("missing.grd"),
              std::string::npos);
    testing::WriteText(dir / "text.grd", "this is no grid\n");
    EXPECT_NE(message([&] { ReadGridFile(dir / "text.grd"); }).find("not a Golden Software grid"),
              std::string::npos);
    const std::string unwritable = dir / "no/such/folder/g.grd";
    EXPECT_NE(message([&] {
                  WriteGridFile(SmallGrid(), unwritable, GridFormat::GoldenBinary7);
              }).find("Cannot write"),
              std::string::npos);
    // A failed write must leave no ".partial" file behind.
    EXPECT_FALSE(std::filesystem::exists(unwritable + ".partial"));
    EXPECT_THROW(GridFormatFromCode(5), MapServerError);
    // A grid with a single column is rejected when it is built, as is the 100000 × 100000 grid
    // below.
    EXPECT_THROW(Grid({1, 5, 0, 1, 0, 1}), MapServerError);
    EXPECT_THROW(Grid({100000, 100000, 0, 1, 0, 1}), MapServerError);
}

} // namespace
} // namespace orvex::map
