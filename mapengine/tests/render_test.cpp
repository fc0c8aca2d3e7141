// Drawing documents: colours where the bands must be, blanks left empty, the
// picture formats, and the orvex-render tool.
#include "mapengine/layout.h"
#include "mapengine/render.h"

#include "test_support.h"

#include "orvex/errors.h"
#include "orvex/testing/full_disk.h"

#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace orvex::map {
namespace {

using testing::ScratchDir;

constexpr int kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000; // r + 256 g + 65536 b

// 0 on the left half of a 20 × 10 map, 10 on the right; the top left corner blank.
std::string WriteStepGrid(const ScratchDir &dir) {
    Grid grid({21, 11, 0, 20, 0, 10});
    for (int row = 0; row <= 10; ++row)
        for (int column = 0; column <= 20; ++column)
            grid.Set(column, row, column <= 10 ? 0 : 10);
    for (int row = 7; row <= 10; ++row)
        for (int column = 0; column <= 3; ++column)
            grid.Set(column, row, kBlankValue);
    WriteGridFile(grid, dir / "step.grd", GridFormat::GoldenBinary7);
    return dir / "step.grd";
}

PlotDocument &StepMap(Application &server, const ScratchDir &dir) {
    PlotDocument &document = server.Documents().Add(1);
    MapFrame &frame = document.Shapes().AddContourMap(WriteStepGrid(dir));
    ContourLayer &layer = frame.Layers().ContourLayerAt(1);
    layer.SetFilled(true);
    layer.Levels().Reset(0, 0, 0); // no contour lines over the sampled pixels
    layer.Levels().Regenerate(0, 10, 5);
    layer.Levels().Item(1).SetFillColour(kRed);
    layer.Levels().Item(2).SetFillColour(kGreen);
    layer.Levels().Item(3).SetFillColour(kBlue);
    return document;
}

// The pixel of map point (x, y) in a picture of the page at `dpi`.
QPoint PixelOf(const PlotDocument &document, double x, double y, double dpi) {
    const auto &frame = static_cast<const MapFrame &>(document.Shapes().Item(1));
    const FrameLayout layout = LayoutFrame(frame);
    double u, v, px, py;
    layout.MapToPlane(x, y, u, v);
    layout.projection.Apply(u, v, px, py);
    const QPointF p = PageToDevice(document.PageSetup(), dpi / 2.54)
                          .map(QPointF(frame.CentreX() + px, frame.CentreY() + py));
    return p.toPoint();
}

TEST(Render, BandsTakeTheirLevelColoursAndBlanksStayEmpty) {
    ScratchDir dir;
    Application server;
    const PlotDocument &document = StepMap(server, dir);
    const QImage image = RenderImage(document, 100);
    ASSERT_EQ(image.width(), 827); // 21 cm at 100 dpi
    ASSERT_EQ(image.height(), 1169);
    auto at = [&](double x, double y) {
        return image.pixel(PixelOf(document, x, y, 100)) & 0xFFFFFF;
    };
    EXPECT_EQ(at(5, 3), 0xFF0000u);     // z = 0: the first level's red
    EXPECT_EQ(at(16, 5), 0x0000FFu);    // z = 10: the third level's blue
    EXPECT_EQ(at(10.75, 5), 0x00FF00u); // z climbs from 0 to 10 between x 10 and 11: 7.5 here
    EXPECT_EQ(at(1, 9.5), 0xFFFFFFu);   // blank corner: paper
    EXPECT_EQ(image.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu); // page outside the map
    // The bottom axis runs along y = 0 (a line under a pixel wide), with labels below it.
    const QPoint axis = PixelOf(document, 7, 0, 100);
    int darkest = 255;
    for (int dy = -1; dy <= 1; ++dy)
        darkest = std::min(darkest, qGray(image.pixel(axis + QPoint(0, dy))));
    EXPECT_LT(darkest, 160);
    const QPoint below = PixelOf(document, 0, 0, 100) + QPoint(0, 14);
    int dark = 0;
    for (int dx = -12; dx <= 12; ++dx)
        for (int dy = -6; dy <= 6; ++dy)
            dark += qGray(image.pixel(below + QPoint(dx, dy))) < 128;
    EXPECT_GT(dark, 5) << "no tick label under the origin";
}

TEST(Render, TiltedViewKeepsTheBandsWhereTheMapPointsGo) {
    ScratchDir dir;
    Application server;
    PlotDocument &document = StepMap(server, dir);
    auto &frame = static_cast<MapFrame &>(document.Shapes().Item(1));
    frame.SetViewRotation(30);
    frame.SetViewTilt(35);
    frame.SetEyeDistance(20);
    const QImage image = RenderImage(document, 100);
    auto at = [&](double x, double y) {
        return image.pixel(PixelOf(document, x, y, 100)) & 0xFFFFFF;
    };
    EXPECT_EQ(at(5, 3), 0xFF0000u);
    EXPECT_EQ(at(17, 6), 0x0000FFu);
    EXPECT_EQ(at(1, 9.5), 0xFFFFFFu);
    // Turned and tilted, the map still lies within the printable page.
    const PageBox bounds = frame.Bounds(), page = document.PageSetup().Printable();
    EXPECT_GE(bounds.left, page.left - 1e-9);
    EXPECT_LE(bounds.right, page.right + 1e-9);
    EXPECT_LT(bounds.Height(), 0.8 * bounds.Width());
}

TEST(Render, ExportsEachPictureFormatWholeOrNotAtAll) {
    ScratchDir dir;
    Application server;
    const PlotDocument &document = StepMap(server, dir);
    struct Case {
        const char *name;
        const char *magic;
    } cases[] = {{"map.png", "\x89PNG"}, {"map.svg", "<?xml"}, {"map.PDF", "%PDF"}};
    for (const Case &c : cases) {
        ExportDocument(document, dir / c.name);
        EXPECT_EQ(ReadWholeFile(dir / c.name).substr(0, std::strlen(c.magic)), c.magic) << c.name;
    }
    EXPECT_THROW(ExportDocument(document, dir / "map.bmp"), MapServerError);
    EXPECT_THROW(ExportDocument(document, dir / "no/folder/map.png"), MapServerError);
    EXPECT_FALSE(std::filesystem::exists(dir / "no/folder/map.png.partial"));
}

// PDF and SVG carry the labels as text in the label font, the PDF with the font
// embedded and a map back to the characters (so it can be searched); drawn, the
// text lands where the raster picture's outlines are.
TEST(Render, VectorPicturesCarryTheirLabelsAsText) {
    ScratchDir dir;
    Application server;
    PlotDocument &document = StepMap(server, dir);
    static_cast<MapFrame &>(document.Shapes().Item(1))
        .Layers()
        .ContourLayerAt(1)
        .SetShowColourScale(true);
    ExportDocument(document, dir / "map.svg");
    ExportDocument(document, dir / "map.pdf");
    const std::string svg = ReadWholeFile(dir / "map.svg");
    for (const char *label : {">0</text>", ">10</text>", ">20</text>"})
        EXPECT_NE(svg.find(label), std::string::npos) << label;
    EXPECT_NE(svg.find("font-family=\"DejaVu Sans\""), std::string::npos);
    const std::string pdf = ReadWholeFile(dir / "map.pdf");
    for (const char *key : {"/FontFile2", "/ToUnicode", "/DejaVuSans"})
        EXPECT_NE(pdf.find(key), std::string::npos) << key;

    const QImage raster = RenderImage(document, 96);
    QImage drawn(raster.size(), QImage::Format_RGB32);
    drawn.fill(Qt::white);
    QPainter painter(&drawn);
    QSvgRenderer(QString::fromStdString(dir / "map.svg")).render(&painter);
    painter.end();
    int ink = 0, differing = 0; // black pixels of the raster picture; pixels far apart
    for (int y = 0; y < raster.height(); ++y)
        for (int x = 0; x < raster.width(); ++x) {
            const QRgb a = raster.pixel(x, y), b = drawn.pixel(x, y);
            ink += qRed(a) < 64 && qGreen(a) < 64 && qBlue(a) < 64;
            differing += std::abs(qGray(a) - qGray(b)) > 128;
        }
    EXPECT_GT(ink, 200);
    EXPECT_LT(differing, ink / 10) << ink;
}

// Every file the map server writes meets a full disk, a symbolic link and an
// existing file's permissions the same way: an old file is kept whole and the
// error says which file and why; a link is written through; the mode stays.
TEST(Render, EveryWriterKeepsTheOldFileOnAFullDiskAndWritesThroughLinks) {
    ScratchDir dir;
    Application server;
    PlotDocument &document = StepMap(server, dir);
    const Grid grid = ReadGridFile(dir / "step.grd");
    struct Writer {
        const char *name;
        std::function<void(const std::string &)> write;
    };
    const Writer writers[] = {
        {"map.png", [&](const std::string &path) { ExportDocument(document, path); }},
        {"map.svg", [&](const std::string &path) { ExportDocument(document, path); }},
        {"map.pdf", [&](const std::string &path) { ExportDocument(document, path); }},
        {"grid7.grd",
         [&](const std::string &path) { WriteGridFile(grid, path, GridFormat::GoldenBinary7); }},
        {"grid6.grd",
         [&](const std::string &path) { WriteGridFile(grid, path, GridFormat::GoldenBinary6); }},
        {"ascii.grd",
         [&](const std::string &path) { WriteGridFile(grid, path, GridFormat::GoldenAscii); }},
        {"grid.xyz",
         [&](const std::string &path) { WriteGridAs(grid, path, GridFormat::XyzText); }},
        {"map.srf", [&](const std::string &path) { document.SaveAs(path); }},
    };
    for (const Writer &w : writers) {
        SCOPED_TRACE(w.name);
        const std::string path = dir / w.name;
        WriteWholeFile(path, "old");
        ASSERT_EQ(::chmod(path.c_str(), 0604), 0);
        try {
            orvex::testing::FullDisk full(16);
            w.write(path);
            ADD_FAILURE() << "written on a full disk";
        } catch (const MapServerError &error) {
            const std::string text = error.what();
            EXPECT_NE(text.find("\"" + path + "\""), std::string::npos) << text;
            EXPECT_NE(text.find(std::strerror(EFBIG)), std::string::npos) << text;
        }
        EXPECT_EQ(ReadWholeFile(path), "old");

        const std::string link = dir / (std::string("link-") + w.name);
        std::filesystem::create_symlink(w.name, link);
        w.write(link);
        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_GT(ReadWholeFile(path).size(), 3u);
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0604u);
    }
    // Nothing but the files written: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}),
              1 + 2 * static_cast<long>(std::size(writers)));
}

TEST(Render, ToolDrawsADocumentAndReportsFailures) {
    ScratchDir dir;
    Application server;
    StepMap(server, dir).SaveAs(dir / "step.srf");
    const std::string tool = std::string(ORVEX_BIN_DIR) + "/orvex-render ";
    EXPECT_EQ(std::system((tool + dir / "step.srf " + dir / "step.png > /dev/null").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(dir / "step.png").substr(1, 3), "PNG");
    const std::string failing = tool + dir / "missing.srf " + dir / "x.png 2> " + dir / "err.txt";
    EXPECT_NE(std::system(failing.c_str()), 0);
    EXPECT_NE(ReadWholeFile(dir / "err.txt").find("missing.srf"), std::string::npos);
    // The picture may not replace the document it is drawn from.
    std::filesystem::copy_file(dir / "step.srf", dir / "step.svg");
    const std::string same = tool + dir / "step.svg " + dir / "step.svg 2> " + dir / "err.txt";
    EXPECT_NE(std::system(same.c_str()), 0);
    EXPECT_NE(ReadWholeFile(dir / "err.txt").find("would replace the map document"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(dir / "step.svg"), ReadWholeFile(dir / "step.srf"));
    // --help is an answer, not an error.
    EXPECT_EQ(std::system((tool + "--help > /dev/null").c_str()), 0);
}

// The selection measures what the renderer draws: the ink of a map, flat or
// turned in a 3D view, fills the selection's box to within a few pixels.
TEST(Render, TheSelectionBoxIsTheBoxOfTheDrawing) {
    struct View {
        double rotation, tilt;
        int projection;
    };
    for (const View view : {View{0, 90, 1}, View{30, 30, 1}, View{150, 45, 2}, View{300, 20, 1}}) {
        SCOPED_TRACE(std::to_string(view.rotation) + " " + std::to_string(view.tilt));
        ScratchDir dir;
        Application server;
        PlotDocument &document = StepMap(server, dir);
        auto &frame = static_cast<MapFrame &>(document.Shapes().Item(1));
        frame.SetViewRotation(view.rotation);
        frame.SetViewTilt(view.tilt);
        frame.SetProjection(view.projection);
        frame.SetSelected(true);
        const Selection &selection = document.Selection();
        const double dpi = 200, perCm = dpi / 2.54;
        const QImage image = RenderImage(document, dpi);
        int left = image.width(), right = -1, top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        const double height = document.PageSetup().Height();
        constexpr double kTolerance =
            0.06; // cm: side bearings of the label glyphs and antialiasing
        EXPECT_NEAR(left / perCm, selection.Left(), kTolerance);
        EXPECT_NEAR((right + 1) / perCm, selection.Left() + selection.Width(), kTolerance);
        EXPECT_NEAR(height - top / perCm, selection.Top(), kTolerance);
        EXPECT_NEAR(height - (bottom + 1) / perCm, selection.Top() - selection.Height(),
                    kTolerance);
    }
}

// A map too narrow for every tick label keeps an evenly spaced part of them.
TEST(Render, CrowdedAxisLabelsAreThinnedEvenly) {
    ScratchDir dir;
    Application server;
    PlotDocument &document = StepMap(server, dir);
    auto &frame = static_cast<MapFrame &>(document.Shapes().Item(1));
    frame.Axes().Item(1).SetScale(std::nullopt, std::nullopt, 1, 0, 20, std::nullopt, std::nullopt);
    for (double length : {3.0, 4.5, 6.0, 9.0}) {
        frame.SetXLength(length);
        const FrameLayout layout = LayoutFrame(frame);
        const std::vector<LabelBox> &labels = layout.axes[0].labels;
        ASSERT_GE(labels.size(), 2u) << length;
        const double step = std::stod(labels[1].text) - std::stod(labels[0].text);
        for (size_t k = 1; k < labels.size(); ++k) {
            EXPECT_EQ(std::stod(labels[k].text) - std::stod(labels[k - 1].text), step) << length;
            EXPECT_GT(labels[k].left, labels[k - 1].left + labels[k - 1].width) << length;
        }
        EXPECT_EQ(labels.front().text, "0");
        // Turned and tilted, the labels come closer on the page: fewer are kept,
        // still evenly.
        frame.SetViewTilt(20);
        frame.SetViewRotation(60);
        const FrameLayout turned = LayoutFrame(frame);
        const std::vector<LabelBox> &kept = turned.axes[0].labels;
        EXPECT_LE(kept.size(), labels.size()) << length;
        for (size_t k = 2; k < kept.size(); ++k)
            EXPECT_EQ(std::stod(kept[k].text) - std::stod(kept[k - 1].text),
                      std::stod(kept[1].text) - std::stod(kept[0].text));
        frame.SetViewTilt(90);
        frame.SetViewRotation(0);
    }
}

} // namespace
} // namespace orvex::map
