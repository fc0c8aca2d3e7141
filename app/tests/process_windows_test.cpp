// The processing windows as a user meets them, offscreen through the scripted
// prompts: the tool commands, loading through "...", the rules behind the
// controls, docking, and whole runs compared file by file with what
// orvex-process writes from the same settings.
#include "orvex/app/edit_data_form.h"
#include "orvex/app/main_form.h"
#include "orvex/app/process_forms.h"
#include "orvex/app/workbench.h"
#include "orvex/files.h"
#include "orvex/processing_ui/proc_opt_form.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include "mapengine/server_window.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

using namespace orvex;
namespace fs = std::filesystem;

namespace {

// Fixture built around a workbench that holds the real tool windows, the scripted prompts and a
// scratch folder with a copy of the demo survey. The main form is shown before each test.
class ProcessWindowsTest : public ::testing::Test {
protected:
    // With mapServer false, the engine factory is handed true; the derived fixture uses that for
    // runs without the map server.
    explicit ProcessWindowsTest(bool mapServer = true)
        : workbench(prompts, BuiltToolWindows(), MapEngineFactory(!mapServer)) {
        // Called before CreateWindows, so the application exists when the tool windows are built.
        orvex::testing::TestApplication();
        workbench.CreateWindows();
        // The trailing "/" lets calibration file names be appended directly to the folder.
        workbench.Processing().Environment.CalibrationFolder = std::string(ORVEX_BIN_DIR) + "/";
        workbench.MainForm().show();
        // Each test works on its own copy, so the outputs of a run land next to it in the scratch
        // folder.
        fs::copy_file(std::string(ORVEX_DATA_DIR) + "/demo/demo.kav", survey);
    }
    ~ProcessWindowsTest() override {
        // Closes the map server's window when a run opened one, before the members are destroyed.
        if (workbench.ServerWindow()) workbench.ServerWindow()->close();
    }

    QWidget *Window(ToolWindow which) { return workbench.Window(which); }
    // Finds a named child of a tool window, recording a failure that names the child when it is
    // missing.
    template <typename T = QWidget> T *Find(ToolWindow which, const char *name) {
        T *widget = Window(which)->findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    // Triggers a main-form command by its action name, as a menu click would.
    void Command(const char *action) {
        workbench.MainForm().findChild<QAction *>(action)->trigger();
    }
    // "..." beside the data file, the dialog answering with `file`.
    void Load(const std::string &file) {
        prompts.openPicks.push_back({file});
        Find<QPushButton>(ToolWindow::CommonProcess, "SpeedButton_InputFile")->click();
    }
    // Types into a field as the user does and leaves it with Enter.
    void Type(ToolWindow which, const char *field, const QString &text) {
        auto *edit = Find<QLineEdit>(which, field);
        edit->selectAll();
        // keyClicks after selectAll replaces the whole text, and Return ends the edit so the
        // field's rule runs.
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    QString Text(ToolWindow which, const char *field) {
        return Find<QLineEdit>(which, field)->text();
    }
    void Spin(ToolWindow which, const char *updown, bool up, int times = 1) {
        for (int i = 0; i < times; ++i) {
            // Each step clicks the spin's up or down button once, and times sets how many steps
            // are taken in a row.
            TUpDown *spin = Find<TUpDown>(which, updown);
            (up ? spin->Up() : spin->Down())->click();
        }
    }
    // The processing records in which the options set through the windows are kept.
    ProcessWindows &Records() { return workbench.Processing().Windows; }

    // Declared before survey, whose initializer joins a name onto this folder.
    orvex::testing::ScratchDir scratch;
    const std::string survey = scratch / "demo.kav";
    ScriptedPrompts prompts;
    TWorkbench workbench;
};

TEST_F(ProcessWindowsTest, ToolCommandsOpenTheHubWithItsProcessWindow) {
    TMainForm &main = workbench.MainForm();
    // With the processing windows built, all four commands are enabled.
    for (const char *action : {"Action_MapProcess", "Action_SectionProcess",
                               "Action_DiagramProcess", "Action_ProcessOptions"})
        EXPECT_TRUE(main.findChild<QAction *>(action)->isEnabled()) << action;

    Command("Action_MapProcess");
    QWidget *common = Window(ToolWindow::CommonProcess);
    QWidget *map = Window(ToolWindow::MapProcess);
    QWidget *section = Window(ToolWindow::SectionProcess);
    // ProcessKind 0 is the map run: the hub and the Map Process window show while the main form
    // hides.
    EXPECT_EQ(main.ProcessKind(), 0);
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(common->isVisible());
    EXPECT_TRUE(map->isVisible());
    EXPECT_FALSE(section->isVisible());
    EXPECT_EQ(common->windowTitle(), "Common Process");
    // Until a survey is loaded, the run buttons and the output name stay disabled.
    EXPECT_FALSE(Find<QPushButton>(ToolWindow::CommonProcess, "Button_Sections")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(ToolWindow::CommonProcess, "Edit_OutFile")->isEnabled());

    // Diagram Process: sounding curves, the Section Process window below the hub.
    Find<QPushButton>(ToolWindow::CommonProcess, "Button2")->click();
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(map->isVisible());
    Command("Action_DiagramProcess");
    // Diagram Process sets kind 1 and output format item 1, which the options' radio group shows
    // checked.
    EXPECT_EQ(main.ProcessKind(), 1);
    EXPECT_EQ(Records().Options.OutputFormat.ItemIndex, 1);
    auto *format =
        Window(ToolWindow::ProcessOptions)->findChild<TRadioGroup *>("RadioGroup_OutputFormat");
    EXPECT_TRUE(format->Buttons()->button(1)->isChecked());
    EXPECT_TRUE(section->isVisible());
    EXPECT_FALSE(Find<QPushButton>(ToolWindow::CommonProcess, "Button_Maps")->isEnabled());
    // Closing the hub also hides Section Process and shows the main form.
    common->close();
    EXPECT_FALSE(section->isVisible());
    EXPECT_TRUE(main.isVisible());

    // Map Process again: back to 0 and the data sheet.
    Command("Action_MapProcess");
    EXPECT_EQ(main.ProcessKind(), 0);
    // Map Process puts the output format back to item 0.
    EXPECT_EQ(Records().Options.OutputFormat.ItemIndex, 0);
    common->close();
    // The streamed text is evaluated only when the check fails, that is, when a message exists, so
    // front() then has an element.
    EXPECT_TRUE(prompts.messages.empty()) << prompts.Texts().front();
}

TEST_F(ProcessWindowsTest, ProcessOptionsIsModalAndCtrlSIsSectionProcess) {
    TMainForm &main = workbench.MainForm();
    auto *options = static_cast<TProcOptForm *>(Window(ToolWindow::ProcessOptions));
    bool modal = false;
    // The options window runs modally, so the command returns only after it closes. A zero timer
    // fires inside its event loop, records that it is visible and modal, and cancels it.
    QTimer::singleShot(0, options, [&] {
        modal = options->isVisible() && options->isModal();
        options->findChild<QPushButton *>("Button_Cancel")->click();
    });
    Command("Action_ProcessOptions");
    EXPECT_TRUE(modal);
    EXPECT_FALSE(options->isVisible());
    EXPECT_TRUE(main.isVisible());
    EXPECT_EQ(options->CurrentPage(), TProcOptForm::ScaleCoefPage) << "first shown on Scale Coef";

    // Ctrl+S is Section Process: Save As, which has it too, is disabled.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    // The key goes through the main form's shortcuts, and kind 1 with Section Process visible
    // shows which command took it.
    QTest::keyClick(&main, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(main.ProcessKind(), 1);
    EXPECT_TRUE(Window(ToolWindow::SectionProcess)->isVisible());
    Window(ToolWindow::CommonProcess)->close();
    EXPECT_TRUE(prompts.messages.empty());
}

TEST_F(ProcessWindowsTest, LoadingFillsTheWindowsAndTheOutputNameFollowsTheOptions) {
    Command("Action_MapProcess");
    // An empty pick counts as a cancelled dialog.
    prompts.openPicks.push_back({}); // cancelled: nothing changes
    Find<QPushButton>(ToolWindow::CommonProcess, "SpeedButton_InputFile")->click();
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_InputFile"), "");
    EXPECT_EQ(prompts.dialogs.back().filter, "Kav Data files (*.kav)|*.kav");

    Load(survey);
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_InputFile").toStdString(), survey);
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_DataInfo"), "0 -:- 49 x 0 -:- 24");
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_MeasGridType"), "Orthogonal");
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_DeviceNumber"), "9");
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_XStep"), "5.000");
    // The default name is built from the survey's base name, RES for the first units and f01 for
    // frequency 1.
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_RES_Mod_Surf_f01.dat");
    EXPECT_TRUE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_CreateMap")->isEnabled());
    EXPECT_TRUE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_YMirror")->isEnabled());
    EXPECT_EQ(Text(ToolWindow::MapProcess, "Edit_Map_MaxStation"), "49");
    EXPECT_EQ(Text(ToolWindow::MapProcess, "Edit_Map_MaxProfile"), "24");
    EXPECT_TRUE(Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->isEnabled());
    EXPECT_FALSE(Find<QLineEdit>(ToolWindow::MapProcess, "Edit_Map_Cha_MinStation")->isEnabled());

    // The frequency spin button and the units rename the output at once.
    Spin(ToolWindow::MapProcess, "UpDown_Map_OrtGrid_NFreq", true, 2);
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_RES_Mod_Surf_f03.dat");
    // Units item 1 turns RES into CON in the name.
    Window(ToolWindow::ProcessOptions)
        ->findChild<TRadioGroup *>("RadioGroup_OutputUnits")
        ->Buttons()
        ->button(1)
        ->click();
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_CON_Mod_Surf_f03.dat");

    // Clearing "Use Surfer" clears and disables the map switch.
    Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->click();
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_CreateMap")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_CreateMap")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_CreateGrid")->isEnabled());

    // The output "..." names a data file.
    prompts.savePicks.push_back(scratch / "chosen.txt");
    // The picked "chosen.txt" comes back with the .dat extension.
    Find<QPushButton>(ToolWindow::CommonProcess, "SpeedButton_OutFile")->click();
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile").toStdString(),
              scratch / "chosen.dat");
    EXPECT_TRUE(prompts.messages.empty()) << prompts.Texts().front();
}

// Each row: a field typed into and left (or stepped), and what it then holds.
struct FieldCase {
    const char *what;
    ToolWindow window;
    const char *field;
    QString typed;      // empty: stepped down by its spin button
    const char *updown; // the spin button stepped
    QString expected;
};

TEST_F(ProcessWindowsTest, FieldsClampAndStepAsTheirRulesSay) {
    Command("Action_SectionProcess");
    Load(survey);
    const std::vector<FieldCase> cases = {
        {"a station above the survey becomes its last", ToolWindow::SectionProcess,
         "Edit_Section_MaxStation", "5000", nullptr, "49"},
        {"a station below the survey becomes its first", ToolWindow::SectionProcess,
         "Edit_Section_MinStation", "-3", nullptr, "0"},
        {"a line number past the last line, on Enter", ToolWindow::SectionProcess,
         "Edit_Section_ProfileNumber", "77", nullptr, "24"},
        {"X step down from 0.15", ToolWindow::CommonProcess, "Edit_XStep", "0.15", "UpDown_XStep",
         "0.05"},
        {"X step down from 0.1 stays", ToolWindow::CommonProcess, "Edit_XStep", "0.1",
         "UpDown_XStep", "0.1"},
        {"X step down from 0.05 stays", ToolWindow::CommonProcess, "Edit_XStep", "0.05",
         "UpDown_XStep", "0.05"},
    };
    for (const FieldCase &c : cases) {
        // Names the case in any failure reported from the loop body.
        SCOPED_TRACE(c.what);
        Type(c.window, c.field, c.typed);
        // Cases with a spin button are typed first and then stepped down once.
        if (c.updown) Spin(c.window, c.updown, false);
        EXPECT_EQ(Text(c.window, c.field), c.expected);
    }
    // The last line number was clamped to 24, so the name ends in pr0024.
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_RES_Mod_Surf_pr0024.dat");
    // A line number left without Enter names the output too.
    auto *line = Find<QLineEdit>(ToolWindow::SectionProcess, "Edit_Section_ProfileNumber");
    line->selectAll();
    QTest::keyClicks(line, "12");
    // Emitting editingFinished without Return is enough to rename the output to pr0012.
    emit line->editingFinished();
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_RES_Mod_Surf_pr0012.dat");
    EXPECT_TRUE(prompts.messages.empty()) << prompts.Texts().front();

    // A line number that is no integer: the warning, the status text, the text kept.
    Type(ToolWindow::SectionProcess, "Edit_Section_ProfileNumber", "twelve");
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Wrong Format of Station Number"});
    EXPECT_EQ(workbench.Engine().StatusText, "Wrong Format of Station Number");
    EXPECT_EQ(Text(ToolWindow::SectionProcess, "Edit_Section_ProfileNumber"), "twelve");
    // Leaving another number field with no integer: the conversion error.
    Type(ToolWindow::SectionProcess, "Edit_Section_MaxStation", "x");
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[1].type, MessageType::Error);
    EXPECT_EQ(Text(ToolWindow::SectionProcess, "Edit_Section_MaxStation"), "x");

    // Across lines: the station field and the line stretch open, the others close.
    Find<QRadioButton>(ToolWindow::SectionProcess, "RadioButton_Section_CrossProfile")->click();
    EXPECT_TRUE(
        Find<QLineEdit>(ToolWindow::SectionProcess, "Edit_Section_StationNumber")->isEnabled());
    EXPECT_FALSE(
        Find<QLineEdit>(ToolWindow::SectionProcess, "Edit_Section_ProfileNumber")->isEnabled());
    EXPECT_TRUE(
        Find<QLineEdit>(ToolWindow::SectionProcess, "Edit_Section_MinProfile")->isEnabled());
    // Across lines the name ends in the station number, st0000, instead of the line.
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_OutFile"), "demo_RES_Mod_Surf_st0000.dat");
    // "Y Mirror" is off while sections are processed and back once they close.
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_YMirror")->isEnabled());
    // Closing Section Process enables Y Mirror and the Maps button again.
    Window(ToolWindow::SectionProcess)->close();
    EXPECT_TRUE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_YMirror")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(ToolWindow::CommonProcess, "Button_Maps")->isEnabled());
}

TEST_F(ProcessWindowsTest, TheGroupDocksAndMovesTogether) {
    Command("Action_MapProcess");
    // Button_Settings opens the options window on its main page, beside the hub.
    Find<QPushButton>(ToolWindow::CommonProcess, "Button_Settings")->click();
    QWidget *common = Window(ToolWindow::CommonProcess);
    QWidget *map = Window(ToolWindow::MapProcess);
    auto *options = static_cast<TProcOptForm *>(Window(ToolWindow::ProcessOptions));
    ASSERT_TRUE(options->isVisible());
    EXPECT_EQ(options->CurrentPage(), TProcOptForm::MainPage);
    // QRect's right and bottom are inclusive, so a neighbour starts one pixel past them. Map
    // Process sits directly under the hub, left-aligned, and the options directly to its right,
    // top-aligned.
    const auto docked = [&] {
        const QRect hub = common->frameGeometry();
        return map->frameGeometry().topLeft() == QPoint(hub.left(), hub.bottom() + 1) &&
               options->frameGeometry().topLeft() == QPoint(hub.right() + 1, hub.top());
    };
    EXPECT_TRUE(docked());
    EXPECT_EQ(map->width(), common->width());
    // Moving the hub carries the others along at once.
    common->move(common->pos() + QPoint(-40, 25));
    EXPECT_TRUE(docked()) << "the group moves with the hub";
    map->move(5, 5); // dropped elsewhere by the user
    // A dragged member snaps back only later, so the check polls for up to five seconds.
    EXPECT_TRUE(QTest::qWaitFor(docked, 5000)) << "it snaps back below the hub";
    options->move(700, 5);
    EXPECT_TRUE(QTest::qWaitFor(docked, 5000));
    // The whole group fits a 1280 x 800 screen.
    EXPECT_LE(options->frameGeometry().right() - common->frameGeometry().left(), 1280);
    EXPECT_LE(std::max(map->frameGeometry().bottom(), options->frameGeometry().bottom()) -
                  common->frameGeometry().top(),
              800);
    common->close();
    // Closing the hub hides the options window too.
    EXPECT_FALSE(options->isVisible());
}

// The same fixture, built without the map server.
class ProcessWindowsWithoutServer : public ProcessWindowsTest {
protected:
    ProcessWindowsWithoutServer() : ProcessWindowsTest(false) {}
};

TEST_F(ProcessWindowsWithoutServer, MapServerPagesAreHiddenAndUseSurferStaysOff) {
    auto *options = static_cast<TProcOptForm *>(Window(ToolWindow::ProcessOptions));
    // Tabs 2 and 3 of the options window are hidden, while tab 4 is still shown.
    EXPECT_FALSE(options->Pages()->isTabVisible(2));
    EXPECT_FALSE(options->Pages()->isTabVisible(3));
    EXPECT_TRUE(options->Pages()->isTabVisible(4));
    prompts.messages.clear();
    Command("Action_MapProcess");
    Load(survey);
    // Use Surfer and X Mirror stay disabled even with a survey loaded.
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_XMirror")->isEnabled());
    Window(ToolWindow::CommonProcess)->close();
}

// ---- Whole runs against the headless twin -----------------------------------------

// Every file in `folder` but the survey, by name, with its bytes.
std::map<std::string, std::string> Written(const fs::path &folder) {
    // Only regular files whose extension is not .kav count, so copied surveys and subfolders such
    // as crd are left out. Keys are names, so the result is sorted.
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() != ".kav")
            files[entry.path().filename().string()] = ReadWholeFile(entry.path().string());
    return files;
}

// Runs the command-line tool and then the windows on the same survey in one folder, and compares
// their output files.
class EndToEnd : public ProcessWindowsTest {
protected:
    // orvex-process on the same survey in the same folder; its files are
    // moved aside so the windows write theirs in the same place.
    std::map<std::string, std::string> Twin(const std::string &arguments,
                                            const std::string &input = "") {
        const auto outcome =
            orvex::testing::RunTool(std::string(ORVEX_BIN_DIR) + "/orvex-process " +
                                        (input.empty() ? survey : input) + " " + arguments,
                                    scratch / "twin.err");
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Everything the tool wrote is collected and then deleted, so the window run starts from
        // the same folder contents.
        std::map<std::string, std::string> files = Written(scratch.path());
        for (const auto &[name, bytes] : files)
            fs::remove(scratch / name);
        // twin.err is deleted with the rest but left out of the comparison.
        files.erase("twin.err");
        return files;
    }
    std::map<std::string, std::string> Windows() {
        std::map<std::string, std::string> files = Written(scratch.path());
        files.erase("twin.err");
        return files;
    }
    void ExpectSame(const std::map<std::string, std::string> &twin,
                    const std::map<std::string, std::string> &windows) {
        // An empty twin would let every comparison pass, so the tool must have written something.
        ASSERT_FALSE(twin.empty());
        std::vector<std::string> twinNames, windowNames;
        for (const auto &[name, bytes] : twin)
            twinNames.push_back(name);
        for (const auto &[name, bytes] : windows)
            windowNames.push_back(name);
        // Maps iterate in key order, so both name lists are sorted and equal only when the same
        // files exist.
        EXPECT_EQ(windowNames, twinNames);
        for (const auto &[name, bytes] : twin) {
            // A missing name is already reported by the list check, so only files both runs wrote
            // are compared byte for byte.
            if (!windows.count(name)) continue;
            EXPECT_TRUE(windows.at(name) == bytes) << name << " differs";
        }
    }
};

TEST_F(EndToEnd, MapOfOneFrequencyWithItsGridAndDocument) {
    const auto twin = Twin("--units cond --freq 5 --stations 10:40 --lines 3:20 --create-map");

    Command("Action_MapProcess");
    Load(survey);
    Window(ToolWindow::ProcessOptions)
        ->findChild<TRadioGroup *>("RadioGroup_OutputUnits")
        ->Buttons()
        ->button(1)
        ->click();
    Spin(ToolWindow::MapProcess, "UpDown_Map_OrtGrid_NFreq", true, 4);
    Type(ToolWindow::MapProcess, "Edit_Map_MinStation", "10");
    Type(ToolWindow::MapProcess, "Edit_Map_MaxStation", "40");
    Type(ToolWindow::MapProcess, "Edit_Map_MinProfile", "3");
    Type(ToolWindow::MapProcess, "Edit_Map_MaxProfile", "20");
    Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->click();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{
                                   "Maps are Successfully Created and Shown in Surfer Window."});
    ExpectSame(twin, Windows());
    EXPECT_EQ(twin.count("demo_CON_Mod_Surf_f05.srf"), 1u);
    // The map server's window shows the new document.
    ASSERT_NE(workbench.ServerWindow(), nullptr);
    EXPECT_TRUE(workbench.ServerWindow()->isVisible());
    // A single tab: the map document this run created.
    EXPECT_EQ(workbench.ServerWindow()->TabCount(), 1);

    // The calibration read for the run now heads a new Edit Data window's columns.
    Window(ToolWindow::CommonProcess)->close();
    // After the run, column 2 of a new grid is headed by the calibration's frequency for channel
    // 1, 2.5.
    workbench.MainForm().OpenFiles({survey});
    EXPECT_EQ(workbench.MainForm().ActiveEditData()->Grid().Cell(0, 2), "X 2.5(01)");
}

TEST_F(EndToEnd, SectionAlongALine) {
    const auto twin = Twin("--along 12 --depth-scale 2 --stations 5:44 --create-map");

    Command("Action_SectionProcess");
    Load(survey);
    Type(ToolWindow::SectionProcess, "Edit_Section_ProfileNumber", "12");
    Type(ToolWindow::SectionProcess, "Edit_Section_DepthScale", "2");
    Type(ToolWindow::SectionProcess, "Edit_Section_MinStation", "5");
    Type(ToolWindow::SectionProcess, "Edit_Section_MaxStation", "44");
    Find<QPushButton>(ToolWindow::SectionProcess, "Button_SectionProcess")->click();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Cross-Sections are Successfully Created "
                                                        "and Can be Seen in Surfer Window."});
    ExpectSame(twin, Windows());
    // The frequency boxes carry the calibration's frequencies.
    EXPECT_EQ(Find<QCheckBox>(ToolWindow::SectionProcess, "CheckBox_Section_1stFreq")->text(),
              "2.51");
    Window(ToolWindow::CommonProcess)->close();
}

TEST_F(EndToEnd, SoundingCurveBatchAcrossLinesWithProgress) {
    const auto twin = Twin("--across 45 --all --format sounding --log-file");

    Command("Action_DiagramProcess");
    Load(survey);
    // Use Surfer is disabled for diagram runs.
    EXPECT_FALSE(Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->isEnabled());
    Window(ToolWindow::ProcessOptions)->findChild<QCheckBox *>("CheckBox_CreateLogFile")->click();
    Find<QRadioButton>(ToolWindow::SectionProcess, "RadioButton_Section_CrossProfile")->click();
    // Station 45 with all sections checked runs stations 45 to 49, five runs in all, and the field
    // ends on 49.
    Type(ToolWindow::SectionProcess, "Edit_Section_StationNumber", "45");
    Find<QCheckBox>(ToolWindow::SectionProcess, "CheckBox_AllSections")->click();
    // The progress label tells which run of how many is going, sampled while
    // the batch lets pending events run.
    QStringList shown;
    auto *progress = Find<QLabel>(ToolWindow::SectionProcess, "Label_Progress");
    // A zero-interval timer fires whenever the batch lets events run, and records each new
    // non-empty label text once.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        if (!progress->text().isEmpty() && (shown.isEmpty() || shown.back() != progress->text()))
            shown << progress->text();
    });
    sampler.start(0);
    Find<QPushButton>(ToolWindow::SectionProcess, "Button_SectionProcess")->click();
    sampler.stop();
    EXPECT_EQ(shown,
              QStringList({"Run 1 of 5", "Run 2 of 5", "Run 3 of 5", "Run 4 of 5", "Run 5 of 5"}));
    // The label is cleared once the batch ends.
    EXPECT_EQ(progress->text(), "");
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Data Processing is Successfully Complited!"});
    EXPECT_EQ(Text(ToolWindow::SectionProcess, "Edit_Section_StationNumber"), "49");
    ExpectSame(twin, Windows());
    EXPECT_EQ(twin.size(), 10u) << "five stations, a table and a log each";
    Window(ToolWindow::CommonProcess)->close();
}

TEST_F(EndToEnd, MapBatchFromFrequencyTwelve) {
    const auto twin = Twin("--freq 12 --all");

    Command("Action_MapProcess");
    Load(survey);
    // Use Surfer is checked after loading, so this click clears it, matching a tool run without
    // --create-map.
    Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->click();
    // Eleven steps up from 1 reach frequency 12. With all frequencies checked, the batch runs 12
    // to 14.
    Spin(ToolWindow::MapProcess, "UpDown_Map_OrtGrid_NFreq", true, 11);
    Find<QCheckBox>(ToolWindow::MapProcess, "CheckBox_AllFreq")->click();
    Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->click();
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Data Processing is Successfully Complited!"});
    ExpectSame(twin, Windows());
    EXPECT_EQ(twin.size(), 3u) << "frequencies 12, 13 and 14 only";
    Window(ToolWindow::CommonProcess)->close();
}

TEST_F(EndToEnd, ChaoticMapPlacedFromACoordinateFile) {
    // The chaotic survey and its coordinate file are copied in, the .crd into a subfolder that
    // Written skips.
    const std::string chaotic = scratch / "demo_chaotic.kav";
    fs::copy_file(std::string(ORVEX_DATA_DIR) + "/demo/demo_chaotic.kav", chaotic);
    fs::create_directory(scratch / "crd");
    const std::string crd = scratch / "crd/demo_chaotic.crd";
    fs::copy_file(std::string(ORVEX_DATA_DIR) + "/demo/demo_chaotic.crd", crd);
    const auto twin = Twin("--freq 2 --coord-file " + crd, chaotic);

    Command("Action_MapProcess");
    Load(chaotic);
    // The chaotic survey numbers its stations 0 to 319 and has no X step, and the map window
    // switches to the chaotic grid.
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_MeasGridType"), "Chaotic");
    EXPECT_EQ(Text(ToolWindow::CommonProcess, "Edit_DataInfo"), "0 -:- 319");
    EXPECT_FALSE(Find<QLineEdit>(ToolWindow::CommonProcess, "Edit_XStep")->isEnabled());
    EXPECT_TRUE(
        Find<QRadioButton>(ToolWindow::MapProcess, "RadioButton_Map_ChaoticGrid")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>(ToolWindow::MapProcess, "Edit_Map_MinStation")->isEnabled());
    Find<QCheckBox>(ToolWindow::CommonProcess, "CheckBox_UseSurfer")->click();
    // The coordinate file field opens only once GPS coordinates are checked.
    EXPECT_FALSE(Find<QLineEdit>(ToolWindow::MapProcess, "Edit_Map_CoordFile")->isEnabled());
    Find<QCheckBox>(ToolWindow::MapProcess, "CheckBox_GPSCoord")->click();
    EXPECT_TRUE(Find<QLineEdit>(ToolWindow::MapProcess, "Edit_Map_CoordFile")->isEnabled());
    // One step up gives frequency 2, matching --freq 2.
    Spin(ToolWindow::MapProcess, "UpDown_Map_ChaoticGrid_NFreq", true);
    // Running without a coordinate file gives a message and writes nothing; the messages are
    // cleared before the second run.
    Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->click();
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"The Coordinate File is not Specified!"});
    prompts.messages.clear();
    prompts.openPicks.push_back({crd});
    // The "..." button fills the coordinate file from the queued pick.
    Find<QPushButton>(ToolWindow::MapProcess, "SpeedButton_Map_CoordFile")->click();
    EXPECT_EQ(prompts.dialogs.back().filter, "Coordinates File (*.crd)|*.crd");
    Find<QPushButton>(ToolWindow::MapProcess, "Button_MapProcess")->click();
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Data Processing is Successfully Completed!"});
    ExpectSame(twin, Windows());
    Window(ToolWindow::CommonProcess)->close();
}

} // namespace
