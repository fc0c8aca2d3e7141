// The Create Maps and Multi Map Options windows under the offscreen platform:
// their controls and initial states, the rules a click runs, the docking of
// the options window, and a page built by the window against the same page
// built by orvex-maps.
#include "orvex/files.h"
#include "orvex/prompts.h"
#include "orvex/surfer/create_maps_form.h"
#include "orvex/surfer/mapengine_server.h"
#include "orvex/surfer/multimap_options_form.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include "orvex/processing_ui/control_binding.h"

#include "mapengine/document_info.h"
#include "mapengine/model.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace orvex {
namespace {

using ::testing::ElementsAre;

// Fixture that builds a fresh options window and Create Maps window for each test; the last
// constructor argument is a callable that returns false, passed unchanged.
class CreateMapsFormTest : public ::testing::Test {
protected:
    // The order matters: the form takes both the surfer context and the options window, so both
    // must be ready before the form is built.
    void SetUp() override {
        surfer.Application = std::make_shared<MapEngineSurfer>();
        options = std::make_unique<TForm_MMOptions>(prompts);
        form = std::make_unique<TForm_CreateMaps>(prompts, surfer, *options, [] { return false; });
    }
    // Finds a named descendant of type T anywhere under the window. A missing control records a
    // non-fatal failure that names it and returns nullptr.
    template <typename T = QWidget> T *In(QWidget *window, const char *name) {
        T *child = window->findChild<T *>(name);
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // Reads only line edits on the Multi Map Options window, never on Create Maps.
    QString Text(const char *name) { return In<QLineEdit>(options.get(), name)->text(); }
    // Three small sheets of one survey, frequencies 1 to 3.
    std::vector<std::string> Sheets() {
        // Each sheet has 6 by 5 points: x from 0 to 100 and y from 0 to 80, both in steps of 20,
        // with CRLF line ends. The value is k*(x+1)*(y+2) on the unscaled loop indices, so k=2,
        // x=4, y=6 gives the line "40 60 80". Every call rewrites the same three paths with
        // identical text.
        std::vector<std::string> sheets;
        for (int k = 1; k <= 3; ++k) {
            std::string text;
            for (int x = 0; x <= 10; x += 2)
                for (int y = 0; y <= 8; y += 2)
                    text += std::to_string(x * 10) + " " + std::to_string(y * 10) + " " +
                            std::to_string(k * (x + 1) * (y + 2)) + "\r\n";
            sheets.push_back(dir / ("line4_RES_Mod_Surf_f0" + std::to_string(k) + ".dat"));
            WriteWholeFile(sheets.back(), text);
        }
        return sheets;
    }
    ScriptedPrompts prompts;
    SurferContext surfer;
    testing::ScratchDir dir;
    // Members are destroyed in reverse order, so form, which holds a reference to *options, goes
    // before options.
    std::unique_ptr<TForm_MMOptions> options;
    std::unique_ptr<TForm_CreateMaps> form;
};

TEST_F(CreateMapsFormTest, ControlsAndTheirInitialStates) {
    EXPECT_EQ(form->windowTitle(), "Create Maps");
    EXPECT_TRUE(form->windowFlags() & Qt::Tool);
    QStringList groups;
    for (QGroupBox *box : form->findChildren<QGroupBox *>())
        groups << box->title();
    // Compares the exact list, so any extra group box or a different child order fails the test.
    EXPECT_EQ(groups, QStringList({"Input", "Output"}));
    EXPECT_TRUE(In<QLineEdit>(form.get(), "Edit_WorkDir")->isReadOnly());
    EXPECT_TRUE(In<QLineEdit>(form.get(), "Edit_DataFiles")->isReadOnly());
    EXPECT_TRUE(In<QRadioButton>(form.get(), "RadioButton_MMDocument")->isChecked());
    const std::pair<const char *, const char *> captions[] = {
        {"RadioButton_MMDocument", "Multi Map Document"},
        {"RadioButton_SMDocument", "Single Map Document"},
        {"RadioButton_VoxlerExport", "Voxler Export"},
        {"Button_MMOptions", "Multi Options..."},
        {"Button_SurferOptions", "Surfer Options..."},
        {"Button_Process", "Process"},
        {"Button_Close", "Close"},
        {"SpeedButton_DataFiles", "..."},
        {"SpeedButton_OutputFile", "..."}};
    for (const auto &[name, caption] : captions)
        EXPECT_EQ(In<QAbstractButton>(form.get(), name)->text(), caption) << name;
    // Without the Process Options window there is nothing to open.
    EXPECT_FALSE(In<QPushButton>(form.get(), "Button_SurferOptions")->isEnabled());

    // These defaults belong to the window as constructed; showing it recomputes the row count from
    // the chosen files.
    EXPECT_EQ(options->windowTitle(), "Multi Map Options");
    const std::pair<const char *, const char *> edits[] = {
        {"NumRowEdit", "1"}, {"NumColEdit", "1"}, {"xSpaceEdit", "1"}, {"ySpaceEdit", "0"},
        {"RotEdit", "30"},   {"TiltEdit", "30"},  {"DistEdit", "25"}};
    for (const auto &[name, text] : edits)
        EXPECT_EQ(Text(name), text) << name;
    EXPECT_TRUE(In<QCheckBox>(options.get(), "ApplyCheckBox")->isChecked());
    EXPECT_TRUE(In<QRadioButton>(options.get(), "PerspectiveRadioButton")->isChecked());
    QStringList labels;
    for (QLabel *label : options->findChildren<QLabel *>())
        labels << label->text();
    // Joining all label texts with '|' lets one assertion check several captions, whichever label
    // holds each.
    EXPECT_THAT(labels.join('|').toStdString(),
                ::testing::AllOf(::testing::HasSubstr("Number of Rows"),
                                 ::testing::HasSubstr("Eye Distation"),
                                 ::testing::HasSubstr("F1: Help")));
}

TEST_F(CreateMapsFormTest, ChoosingFilesAndTheOptionsWindowsRules) {
    // Shown before any files were chosen, the window stacks no rows.
    options->show();
    // Differs from the constructed default of "1": showing with no files chosen sets the row count
    // to the number of files, here 0.
    EXPECT_EQ(Text("NumRowEdit"), "0");
    options->close();

    // These files are never written, because choosing only uses the names.
    std::vector<std::string> five;
    for (int k = 1; k <= 5; ++k)
        five.push_back(dir / ("a_f0" + std::to_string(k) + ".dat"));
    // Queues one answer for the next open dialog; the click below consumes it, and the dialog's
    // request is recorded in prompts.dialogs.
    prompts.openPicks.push_back(five);
    In<QToolButton>(form.get(), "SpeedButton_DataFiles")->click();
    EXPECT_EQ(prompts.dialogs.back().filter,
              "Data Files (*.dat)|*.dat|Blank Files (*.bln)|*.bln|All Files (*.*)|*.*");
    EXPECT_TRUE(prompts.dialogs.back().allowMultiple);
    EXPECT_EQ(In<QLineEdit>(form.get(), "Edit_WorkDir")->text().toStdString(),
              dir.path().string() + "/");
    // Names appear in descending frequency order, each quoted, with no separator. The output name
    // is the text before the first "_" followed by each file's last "_" part, joined by commas.
    EXPECT_EQ(In<QLineEdit>(form.get(), "Edit_DataFiles")->text(),
              "\"a_f05.dat\"\"a_f04.dat\"\"a_f03.dat\"\"a_f02.dat\"\"a_f01.dat\"");
    EXPECT_EQ(In<QLineEdit>(form.get(), "Edit_OutputFile")->text(), "a_f05,f04,f03,f02,f01.srf");

    // Shown, it sits centred above where its companions go.
    form->show();
    // Expected placement: centred horizontally, and raised by half the options window's height so
    // the two windows together sit centred. For example, a screen 800 high, form 300 and options
    // 200 gives top = 400 - 150 - 100 = 150.
    const QRect screen = form->screen()->geometry();
    EXPECT_EQ(form->frameGeometry().left(),
              std::lround(screen.width() / 2.0 - form->frameGeometry().width() / 2.0));
    EXPECT_EQ(form->frameGeometry().top(),
              std::lround(screen.height() / 2.0 - form->frameGeometry().height() / 2.0 -
                          options->frameGeometry().height() / 2.0));
    // "Multi Options...": the same width, directly below.
    In<QPushButton>(form.get(), "Button_MMOptions")->click();
    // Fatal, because the geometry checks below are meaningless for a hidden window; opening it
    // sets rows to the five chosen files.
    ASSERT_TRUE(options->isVisible());
    EXPECT_EQ(Text("NumRowEdit"), "5");
    EXPECT_EQ(options->frameGeometry().width(), form->frameGeometry().width());
    EXPECT_EQ(options->frameGeometry().left(), form->frameGeometry().left());
    // QRect::bottom() is top+height-1, so +1 places the options frame directly under the form with
    // no gap or overlap.
    EXPECT_EQ(options->frameGeometry().top(), form->frameGeometry().bottom() + 1);
    // It follows when Create Maps moves.
    form->move(form->pos() + QPoint(40, 30));
    EXPECT_EQ(options->frameGeometry().top(), form->frameGeometry().bottom() + 1);
    EXPECT_EQ(options->frameGeometry().left(), form->frameGeometry().left());

    // Moved away by the user, it snaps back below when the move has ended.
    options->move(options->pos() + QPoint(120, 80));
    // The snap-back comes only once the move counts as ended, so the event loop runs for 700 ms
    // before the check.
    QTest::qWait(700);
    EXPECT_EQ(options->frameGeometry().top(), form->frameGeometry().bottom() + 1);
    EXPECT_EQ(options->frameGeometry().left(), form->frameGeometry().left());

    // Gaps step by 0.1 below zero; "Apply" steers the view controls.
    In<TUpDown>(options.get(), "ySpaceUpDown");
    // One step down from "0" gives "-0.1".
    options->findChild<QToolButton *>("ySpaceUpDown_Down")->click();
    EXPECT_EQ(Text("ySpaceEdit"), "-0.1");
    options->findChild<QToolButton *>("NumColUpDown_Up")->click();
    EXPECT_EQ(Text("NumColEdit"), "2");
    // setText does not emit textEdited, so the signal is emitted by hand to take the same path as
    // typing.
    In<QLineEdit>(options.get(), "RotEdit")->setText("x");
    In<QLineEdit>(options.get(), "RotEdit")->textEdited("x");
    // Stepping a rotation that is not an integer shows a message through prompts.
    options->findChild<QToolButton *>("RotUpDown_Up")->click();
    EXPECT_EQ(prompts.Texts().back(), "'x' is not a valid integer value");
    // Unchecking Apply disables every view control listed below, while the gap edits stay enabled.
    In<QCheckBox>(options.get(), "ApplyCheckBox")->click();
    for (const char *name : {"PerspectiveRadioButton", "OrthographicRadioButton", "RotEdit",
                             "TiltEdit", "DistEdit", "RotUpDown"})
        EXPECT_FALSE(In(options.get(), name)->isEnabled()) << name;
    EXPECT_TRUE(In(options.get(), "xSpaceEdit")->isEnabled());

    // "Single Map Document" closes the options and locks the output.
    In<QRadioButton>(form.get(), "RadioButton_SMDocument")->click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_FALSE(In(form.get(), "Edit_OutputFile")->isEnabled());
    EXPECT_FALSE(In(form.get(), "SpeedButton_OutputFile")->isEnabled());
    EXPECT_FALSE(In(form.get(), "Button_MMOptions")->isEnabled());
    // Voxler Export enables the output field again but leaves both options buttons disabled.
    In<QRadioButton>(form.get(), "RadioButton_VoxlerExport")->click();
    EXPECT_TRUE(In(form.get(), "Edit_OutputFile")->isEnabled());
    EXPECT_FALSE(In(form.get(), "Button_MMOptions")->isEnabled());
    EXPECT_FALSE(In(form.get(), "Button_SurferOptions")->isEnabled());
    In<QRadioButton>(form.get(), "RadioButton_MMDocument")->click();
    EXPECT_TRUE(In(form.get(), "Button_MMOptions")->isEnabled());

    // Closing Create Maps closes its options window too.
    In<QPushButton>(form.get(), "Button_MMOptions")->click();
    In<QPushButton>(form.get(), "Button_Close")->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(options->isVisible());
}

TEST_F(CreateMapsFormTest, ProcessWarnsWithoutFilesAndBuildsThePageOrvexMapsBuilds) {
    // With no files chosen, Process shows only the kNoDataFiles warning.
    In<QPushButton>(form.get(), "Button_Process")->click();
    EXPECT_THAT(prompts.Texts(), ElementsAre(kNoDataFiles));

    prompts.openPicks.push_back(Sheets());
    In<QToolButton>(form.get(), "SpeedButton_DataFiles")->click();
    // The save pick has no extension, so the field gets ".dat" appended; it is then replaced by a
    // relative name, which is resolved against the work directory.
    prompts.savePicks.push_back(dir / "window_page");
    In<QToolButton>(form.get(), "SpeedButton_OutputFile")->click();
    EXPECT_EQ(In<QLineEdit>(form.get(), "Edit_OutputFile")->text().toStdString(),
              dir / "window_page.dat");
    In<QLineEdit>(form.get(), "Edit_OutputFile")->setText("window.srf");
    In<QLineEdit>(form.get(), "Edit_OutputFile")->textEdited("window.srf");
    options->findChild<QToolButton *>("NumColUpDown_Up")->click(); // 3 rows, 2 columns
    In<QCheckBox>(options.get(), "ApplyCheckBox")->click();        // flat
    In<QPushButton>(form.get(), "Button_Process")->click();
    // The single message is the earlier kNoDataFiles warning, so the successful run added none; on
    // failure the latest text is printed.
    ASSERT_EQ(prompts.messages.size(), 1u) << prompts.Texts().back();
    ASSERT_TRUE(FileExists(dir / "window.srf"));

    // Calling Sheets again rewrites identical files, so the command-line tool reads the same input
    // with the same 3x2 flat layout.
    std::string command = std::string(ORVEX_BIN_DIR) + "/orvex-maps --multi";
    for (const std::string &sheet : Sheets())
        command += " " + sheet;
    const testing::ToolOutcome twin = testing::RunTool(
        command + " --layout 3x2 --flat --out " + (dir / "twin.srf"), dir / "stderr.txt");
    ASSERT_EQ(twin.status, 0) << twin.err;
    // Both documents are opened by one server and compared by their document-info JSON, not byte
    // for byte.
    map::Application server;
    EXPECT_EQ(map::DocumentInfoJson(server.Documents().Open(dir / "window.srf")),
              map::DocumentInfoJson(server.Documents().Open(dir / "twin.srf")));
}

} // namespace
} // namespace orvex
