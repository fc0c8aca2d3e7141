// The Relief Section window under the offscreen platform: its controls, the
// file buttons, Process with its warnings, and the preview's picture.
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/format.h"
#include "orvex/relief/relief_form.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/scratch_dir.h"

#include "section_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace orvex;
using ::testing::ElementsAre;

namespace {

// Builds a real TRelSecForm over the program's map server, with scripted prompts answering its
// dialogs and a widget and image receiving its preview.
class ReliefFormTest : public ::testing::Test {
protected:
    // Each test gets a grid of 31 columns by 11 rows and a topography of five points, 100 to 108 m
    // over 0 to 60 m; the word after the summit's elevation is ignored by the reader.
    ReliefFormTest() {
        context.Application = server;
        orvex::testing::WriteSectionGrid(gridFile, 31, 11);
        WriteWholeFile(topoFile, "5\n0 100\n15 102\n30 108 summit\n45 103\n60 101\n");
    }

    // Looks a child up by its object name; a missing one fails the test with the name in the
    // message.
    template <typename T> T *Child(const char *name) {
        T *child = form.findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString Text(const char *edit) { return Child<QLineEdit>(edit)->text(); }
    void Click(const char *button) {
        QTest::mouseClick(Child<QAbstractButton>(button), Qt::LeftButton);
    }

    // Members are built in declaration order, so the application exists before view and form and
    // is destroyed after them.
    QApplication &application = orvex::testing::TestApplication(); // before any widget
    orvex::testing::ScratchDir dir;
    const std::string gridFile = dir / "line7.grd", topoFile = dir / "line7_topo.txt";
    std::shared_ptr<MapEngineSurfer> server = std::make_shared<MapEngineSurfer>();
    SurferContext context;
    ScriptedPrompts prompts;
    QWidget view;
    // The form reaches this image through the getter below and resizes it before drawing, as
    // PreviewDrawsTheProfileAtEqualScales checks.
    QImage picture{521, 109, QImage::Format_RGB32};
    // Counts calls of the repaint callback, so a test can see that the preview asked for a redraw.
    int repaints = 0;
    // The surface ties the preview to the view widget, the picture and the repaint counter.
    TRelSecForm form{
        context,
        prompts,
        PreviewSurface{&view, [this]() -> QImage & { return picture; }, [this] { ++repaints; }},
        {}};
};

TEST_F(ReliefFormTest, StartsWithTheControlsOfTheWindowDefinition) {
    EXPECT_EQ(form.windowTitle(), "Relief Section");
    EXPECT_EQ(Text("EditSCoef"), " 1.0");
    EXPECT_EQ(Text("EditSCoefRel"), " 1.0");
    // The coefficient and relief-file controls stay disabled until a grid has been read.
    for (const char *name : {"EditSCoef", "EditSCoefRel", "EditRelFileName"})
        EXPECT_FALSE(Child<QLineEdit>(name)->isEnabled()) << name;
    for (const char *name : {"UpDownSCoef_Up", "UpDownSCoefRel_Down", "SpeedButtonRelFileName"})
        EXPECT_FALSE(Child<QToolButton>(name)->isEnabled()) << name;
    EXPECT_FALSE(Child<QLabel>("LabelRelFileName")->isEnabled());
    for (const char *name :
         {"EditGridFileName", "EditXMin", "EditYMaxRel", "EditNumCol", "EditOutFileName"})
        EXPECT_TRUE(Child<QLineEdit>(name)->isReadOnly()) << name;
    QComboBox *methods = Child<QComboBox>("ComboBoxIntMeth");
    // Four methods with the first selected; the fourth item's text ends in a blank, which the
    // check keeps.
    ASSERT_EQ(methods->count(), 4);
    EXPECT_EQ(methods->itemText(1), "Akima's Cubic Spline");
    EXPECT_EQ(methods->itemText(3), "Smoothing Cubic Spline ");
    EXPECT_EQ(methods->currentIndex(), 0);
    EXPECT_EQ(Child<QCheckBox>("ShowCheckBox")->text(), "Preview Relief");
    EXPECT_EQ(Child<QPushButton>("Button_Process")->text(), "Process");
    EXPECT_EQ(Child<QPushButton>("Button_Close")->text(), "Close");
    EXPECT_EQ(Child<QToolButton>("SpeedButton3")->text(), "...");
}

TEST_F(ReliefFormTest, GridTopographyAndProcessMakeTheDocument) {
    // Process before any grid is chosen only warns; that warning is the one message expected at
    // the end.
    Click("Button_Process");
    // The grid dialog and then the topography dialog are answered in this order.
    prompts.openPicks = {{gridFile}, {topoFile}};
    Click("SpeedButtonGridFileName");
    EXPECT_EQ(Text("EditGridFileName").toStdString(), gridFile);
    // The grid written with 31 columns reads back as 0 to 60 m across and −20 to 0 m deep.
    EXPECT_EQ(Text("EditXMin"), "0");
    EXPECT_EQ(Text("EditXMax"), "60");
    EXPECT_EQ(Text("EditYMin"), "-20");
    EXPECT_EQ(Text("EditYMax"), "0");
    EXPECT_EQ(Text("EditNumCol"), "31");
    EXPECT_TRUE(Child<QToolButton>("SpeedButtonRelFileName")->isEnabled());
    Click("SpeedButtonRelFileName");
    EXPECT_EQ(Text("EditXMinRel"), "0");
    EXPECT_EQ(Text("EditXMaxRel"), "60");
    // The relief's lowest elevation comes from interpolation rather than from the file's 100, so
    // the expected text is formatted from the section's own box.
    EXPECT_EQ(Text("EditYMinRel").toStdString(), FormatGeneral(form.Section().ReliefBox.YMin));
    // The output is named after the grid, in the grid's folder.
    EXPECT_EQ(Text("EditOutFileName").toStdString(), dir / "line7.srf");
    Click("Button_Process");
    EXPECT_THAT(prompts.Texts(), ElementsAre(kNoInputGridFile));
    EXPECT_TRUE(FileExists(dir / "line7.srf"));
    // The band polygon file is removed after a run that does not keep its files.
    EXPECT_FALSE(FileExists(dir / "ReliefBln.bln"));
    // The topography dialog opened on its second filter.
    EXPECT_EQ(prompts.dialogs[1].filterIndex, 2);
}

TEST_F(ReliefFormTest, ErrorsAreShownAndKeepTheRelief) {
    // The third pick names a file that does not exist, so reading it fails.
    prompts.openPicks = {{gridFile}, {topoFile}, {dir / "missing.txt"}};
    Click("SpeedButtonGridFileName");
    Click("SpeedButtonRelFileName");
    Click("SpeedButtonRelFileName");
    // The failure becomes one error message naming the file, while the earlier topography file and
    // its relief remain in place.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Error);
    EXPECT_NE(prompts.messages[0].text.find("missing.txt"), std::string::npos);
    EXPECT_EQ(Text("EditRelFileName").toStdString(), topoFile);
    EXPECT_TRUE(form.Section().ReliefReady);
}

TEST_F(ReliefFormTest, PreviewDrawsTheProfileAtEqualScales) {
    prompts.openPicks = {{gridFile}, {topoFile}};
    Click("SpeedButtonGridFileName");
    Click("SpeedButtonRelFileName");
    // A width of 604 gives a 600-pixel picture, as in the layout tests.
    form.resize(604, 500);
    Child<QCheckBox>("ShowCheckBox")->click();
    ASSERT_TRUE(view.isVisible());
    EXPECT_EQ(view.width(), 604);
    // W = 600 over 60 m: 10 pixels a metre, the relief 8 m high.
    const ReliefExtents &box = form.Section().ReliefBox;
    // The height comes from the interpolated box, which may reach past the file's 100 to 108; an 8
    // m relief gives 80 rows, a view 85 tall and a picture 81 tall.
    const int height = int(std::lround((box.YMax - box.YMin) * 10));
    EXPECT_EQ(view.height(), height + 5);
    EXPECT_EQ(picture.width(), 600);
    EXPECT_EQ(picture.height(), height + 1);
    EXPECT_GT(repaints, 0);
    // Blue pixels are counted for the curve and red ones for the topography's points.
    int blue = 0, red = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            blue += p == qRgb(0, 0, 255);
            red += p == qRgb(255, 0, 0);
        }
    EXPECT_GT(blue, 300);
    EXPECT_GT(red, 20);
    // The curve reaches both edges (the end points' circles cover the last pixels).
    const auto columnHasBlue = [&](int x) {
        for (int y = 0; y < picture.height(); ++y)
            if (picture.pixel(x, y) == qRgb(0, 0, 255)) return true;
        return false;
    };
    EXPECT_TRUE(columnHasBlue(5));
    EXPECT_TRUE(columnHasBlue(594));

    // Unticking the box hides the view; closing the form hides it again, even after both were
    // shown.
    Child<QCheckBox>("ShowCheckBox")->click();
    EXPECT_FALSE(view.isVisible());
    form.show();
    view.show();
    form.close();
    EXPECT_FALSE(view.isVisible());
}

} // namespace
