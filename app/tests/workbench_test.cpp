/*
 * Tests the workbench that builds the program's windows and ties the main window's commands to
 * them. Tool windows come from factories indexed by ToolWindow and are made hidden, in
 * kStartupOrder's order and after the main window. Triggering a tool command hides the main window
 * and shows the tool, and closing the tool brings the main window back. ScriptedPrompts records
 * each message instead of showing it, so the tests can count and read the warnings and errors.
 * Other tests cover the About box, the calibration frequencies in data headers, the View window
 * docked above Relief Section, error reporting and whether the map server is there.
 */
#include "orvex/app/about_form.h"
#include "orvex/app/edit_data_form.h"
#include "orvex/app/error_handler.h"
#include "orvex/app/qt_prompts.h"
#include "orvex/app/view_form.h"
#include "orvex/app/workbench.h"
#include "orvex/errors.h"
#include "orvex/files.h"
#include "orvex/link/connection_form.h"
#include "orvex/link/port_settings_form.h"
#include "orvex/relief/relief_form.h"
#include "orvex/survey/legacy.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include "mapengine/server_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <set>

using namespace orvex;

namespace {

// The test application is made in the constructor, before any widget; prompts collects every
// message the workbench would show.
class WorkbenchTest : public ::testing::Test {
protected:
    WorkbenchTest() { orvex::testing::TestApplication(); }
    ScriptedPrompts prompts;
};

} // namespace

TEST_F(WorkbenchTest, WindowsAreCreatedHiddenInTheStartupOrder) {
    std::vector<std::string> created;
    // Slots left empty here give no window, as the ReliefSection check below shows.
    ToolWindowFactories factories;
    // Registered out of order on purpose: the order is the start-up list's.
    for (ToolWindow which : {ToolWindow::CommonProcess, ToolWindow::CreateMaps,
                             ToolWindow::ProcessOptions, ToolWindow::Communication})
        factories[static_cast<size_t>(which)] = [&created, which](TWorkbench &workbench) {
            // MainForm() must already work inside every factory, so the main window exists before
            // any tool window is made.
            EXPECT_NO_THROW(workbench.MainForm()); // the main window comes first
            // The class name is looked up by the window's own index, so the recorded list shows
            // the order in which the factories were called.
            created.push_back(kStartupOrder[static_cast<size_t>(which)].className);
            return new QWidget;
        };
    TWorkbench workbench(prompts, factories);
    workbench.CreateWindows();
    // This is kStartupOrder's order, not the order in which the loop above filled the slots.
    EXPECT_EQ(created, (std::vector<std::string>{"TProcOptForm", "TForm_CreateMaps",
                                                 "TConnectionForm", "TForm_CommonProcess"}));
    EXPECT_FALSE(workbench.MainForm().isVisible());
    QWidget *common = workbench.Window(ToolWindow::CommonProcess);
    ASSERT_NE(common, nullptr);
    EXPECT_FALSE(common->isVisible());
    // The workbench sets helpTopic (4 and 5 here) even on windows that come from outside
    // factories.
    EXPECT_EQ(common->property("helpTopic").toInt(), 4);
    EXPECT_EQ(workbench.Window(ToolWindow::ProcessOptions)->property("helpTopic").toInt(), 5);
    EXPECT_EQ(workbench.Window(ToolWindow::ReliefSection), nullptr);
    EXPECT_EQ(workbench.MainForm().Tool(ToolWindow::CommonProcess), common);
    EXPECT_TRUE(workbench.MainForm().findChild<QAction *>("Action_MapProcess")->isEnabled());
    // Relief Section has no window here, so its command is disabled.
    EXPECT_FALSE(workbench.MainForm().findChild<QAction *>("Action_ReliefSection")->isEnabled());
}

TEST_F(WorkbenchTest, CommunicationAndPortSettingsCommands) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    TMainForm &main = workbench.MainForm();
    auto *communication =
        qobject_cast<TConnectionForm *>(workbench.Window(ToolWindow::Communication));
    auto *settings = qobject_cast<TForm_PortSettings *>(workbench.Window(ToolWindow::PortSettings));
    ASSERT_TRUE(communication && settings);
    EXPECT_EQ(communication->property("helpTopic").toInt(), 3);
    main.show();
    QAction *command = main.findChild<QAction *>("Action_Communication");
    ASSERT_TRUE(command->isEnabled());
    // The tool command hides the main window and shows the tool window in its place.
    command->trigger();
    EXPECT_FALSE(main.isVisible());
    EXPECT_TRUE(communication->isVisible());
    main.findChild<QAction *>("Action_PortSettings")->trigger();
    EXPECT_TRUE(settings->isVisible());
    const QRect frame = communication->frameGeometry();
    // Port Settings sits against the right edge of the Communication frame, at the same top: a
    // frame at x 100, width 400, y 50 puts it at (500, 50).
    EXPECT_EQ(settings->pos(), QPoint(frame.x() + frame.width(), frame.y()));
    // Closing Communication also hides Port Settings and shows the main window again.
    communication->findChild<QPushButton *>("Button_Close")->click();
    EXPECT_FALSE(settings->isVisible());
    EXPECT_TRUE(main.isVisible());

    // Shown over the main window, Port Settings stays over it.
    main.findChild<QAction *>("Action_PortSettings")->trigger();
    ASSERT_TRUE(settings->isVisible());
    // Opened from the main window, Port Settings is transient for it, which keeps it above the
    // main window.
    EXPECT_EQ(settings->windowHandle()->transientParent(), main.windowHandle());
    settings->close();
}

TEST_F(WorkbenchTest, ShippedWindowsAndTheAboutBox) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    // With the shipped factories, every entry in the start-up list gets a window.
    for (const ToolWindowInfo &info : kStartupOrder)
        EXPECT_NE(workbench.Window(info.window), nullptr) << info.className;
    auto *about = qobject_cast<TAboutForm *>(workbench.Window(ToolWindow::About));
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(about->windowTitle(), "Orvex Kav Version Information");
    QStringList labels;
    // Only labels with text count, in child order, so icon-only labels are left out.
    for (QLabel *label : about->findChildren<QLabel *>())
        if (!label->text().isEmpty()) labels << label->text();
    EXPECT_EQ(labels, QStringList({"Orvex", "Pelnor Device"}));
    EXPECT_FALSE(about->findChild<QLabel *>("ProgramIcon")->pixmap().isNull());

    // About... shows it modally; "&Ok" closes it.
    bool shown = false;
    // A zero timer fires only once the About action's modal loop runs events; clicking OK ends
    // that loop, so trigger() returns instead of blocking the test.
    QTimer::singleShot(0, about, [&] {
        shown = about->isVisible() && about->isModal();
        about->findChild<QPushButton *>("OKButton")->click();
    });
    workbench.MainForm().findChild<QAction *>("Action_About")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(about->isVisible());
    EXPECT_EQ(about->findChild<QPushButton *>("OKButton")->text(), "&Ok");
}

TEST_F(WorkbenchTest, HeadersShowTheEnginesCalibrationFrequencies) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    orvex::testing::ScratchDir scratch;
    TKavSurveyData survey;
    survey.DeviceNumber = 8;
    survey.Stations.resize(1);
    // A legacy survey with one station of device 8, whose calibration entry the test fills in
    // below.
    WriteLegacySurvey(survey, scratch / "one.prf");

    workbench.MainForm().OpenFiles({scratch / "one.prf"});
    EXPECT_EQ(workbench.MainForm().ActiveEditData()->Grid().Cell(0, 2), "X 0.0(01)"); // never read
    // Calibration is indexed by device number; the file is opened again because the header text is
    // made when the file is opened.
    workbench.Engine().Options.Calibration[8].Frequencies[1] = 2.510;
    workbench.Engine().Options.Calibration[8].Frequencies[14] = 198.041;
    workbench.MainForm().OpenFiles({scratch / "one.prf"});
    const TEditGrid &grid = workbench.MainForm().ActiveEditData()->Grid();
    // 2.510 is shown with one decimal and channel 1 as two digits: "X 2.5(01)"; 198.041 in column
    // 43 becomes "I 198.0(14)".
    EXPECT_EQ(grid.Cell(0, 2), "X 2.5(01)");
    EXPECT_EQ(grid.Cell(0, 43), "I 198.0(14)");
    // Device numbers outside the calibration table, 101 or -1, give 0.0.
    EXPECT_EQ(EngineChannelFrequency(workbench.Engine(), 101, 1), 0.0);
    EXPECT_EQ(EngineChannelFrequency(workbench.Engine(), -1, 1), 0.0);
}

TEST_F(WorkbenchTest, ViewWindowReturnsAboveItsAnchor) {
    TViewForm view;
    EXPECT_EQ(view.windowTitle(), "View");
    EXPECT_TRUE(view.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(view.windowFlags() & Qt::Tool);
    // The View image starts at 521 by 109 before any preview sets its size.
    EXPECT_EQ(view.Image().size(), QSize(521, 109));
    // With no anchor set, PlaceAtAnchor leaves the window where it is.
    view.PlaceAtAnchor(); // no anchor: stays where it is
    QWidget relief;
    relief.setGeometry(300, 400, 500, 200);
    relief.show();
    view.SetAnchor([&relief] { return &relief; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.move(10, 10); // as the user drops it somewhere else
    // Moves go through the window system, so the test waits up to 10 seconds for View to return
    // above the anchor.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view.frameGeometry().left() == relief.frameGeometry().left(); }, 10000));
    // frameGeometry().bottom() is the last row inside the frame, so bottom plus 1 equal to the
    // relief's top means the two frames touch.
    EXPECT_EQ(view.frameGeometry().bottom() + 1, relief.frameGeometry().top());
}

TEST_F(WorkbenchTest, ReliefPreviewDrawsInTheViewWindowThatFollowsIt) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    auto *relief = qobject_cast<TRelSecForm *>(workbench.Window(ToolWindow::ReliefSection));
    auto *view = qobject_cast<TViewForm *>(workbench.Window(ToolWindow::View));
    ASSERT_NE(relief, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(relief->property("helpTopic").toInt(), 10);
    QAction *command = workbench.MainForm().findChild<QAction *>("Action_ReliefSection");
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    EXPECT_TRUE(relief->isVisible());
    EXPECT_FALSE(workbench.MainForm().isVisible());

    TRSection &section = relief->Section();
    section.Topo = {{0, 100, 200, 300}, {50, 58, 54, 51}};
    // Relief is built from Topo before ReliefReady is set, so the preview has data to draw.
    section.Relief = InterpolateRelief(0, section.Topo, 0, 300, 31, section.ReliefBox);
    section.ReliefReady = true;
    relief->setGeometry(300, 400, 604, 420);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(relief));
    relief->PreviewClicked(true);
    ASSERT_TRUE(view->isVisible());
    // The preview image is 4 pixels narrower than Relief Section: 604 wide gives 600.
    EXPECT_EQ(view->Image().width(), relief->width() - 4);
    EXPECT_EQ(view->frameGeometry().left(), relief->frameGeometry().left());
    EXPECT_EQ(view->frameGeometry().bottom() + 1, relief->frameGeometry().top());

    relief->move(120, 500); // the View window is dragged along
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return view->frameGeometry().left() == relief->frameGeometry().left(); }, 10000));
    EXPECT_EQ(view->frameGeometry().bottom() + 1, relief->frameGeometry().top());

    // Closing Relief Section also hides View and shows the main window again.
    relief->close(); // closes the View window and hands the screen back
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(workbench.MainForm().isVisible());

    // Opened again, the box says the preview is off; ticking it shows it again.
    command->trigger();
    auto *box = relief->findChild<QCheckBox *>("ShowCheckBox");
    ASSERT_NE(box, nullptr);
    // Closing with the preview on left the box unticked, so View stays hidden until the box is
    // ticked.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(view->isVisible());
    box->click();
    EXPECT_TRUE(view->isVisible());
    relief->close();
}

TEST_F(WorkbenchTest, ErrorsEndTheCommandInTheErrorBox) {
    // RunCommand returns true when the action ends normally; a thrown error gives false and
    // exactly one error message, so two failures give two messages.
    EXPECT_TRUE(RunCommand(prompts, [] {}));
    EXPECT_FALSE(
        RunCommand(prompts, [] { throw ConversionError("'x' is not a valid integer value"); }));
    EXPECT_FALSE(RunCommand(prompts, [] { throw std::bad_alloc(); }));
    ASSERT_EQ(prompts.messages.size(), 2u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Error);
    EXPECT_EQ(prompts.messages[0].caption, "Orvex.exe");
    EXPECT_EQ(prompts.messages[0].text, "'x' is not a valid integer value");
    // std::bad_alloc carries no text of its own, so a fixed "Out of memory." is shown.
    EXPECT_EQ(prompts.messages[1].text, "Out of memory.");

    // Descriptions and patterns alternate between bars; a description with no parentheses gets its
    // patterns added, with semicolons turned into spaces, while one that already has them stays as
    // it is.
    EXPECT_EQ(QtNameFilters("Kav Data Files (*.kav)|*.kav|Old files|*.prf;*.cpr"),
              QStringList({"Kav Data Files (*.kav)", "Old files (*.prf *.cpr)"}));
}

namespace {

// Relief Section and Create Maps as the user meets them: on the tool bar, in
// the Tools menu and in the right-click menu.
std::vector<bool> MapCommandStates(TMainForm &main) {
    // Six states: for Relief Section and then Create Maps, whether the tool button is enabled,
    // whether the Tools menu holds the action and it is enabled, and the same for the right-click
    // menu.
    std::vector<bool> states;
    for (const char *name : {"ReliefSection", "CreateMaps"}) {
        QAction *action = main.findChild<QAction *>(QString("Action_") + name);
        states.push_back(main.findChild<QToolButton *>(QString("ToolButton_") + name)->isEnabled());
        states.push_back(main.findChild<QMenu *>("Menu_Tools")->actions().contains(action) &&
                         action->isEnabled());
        states.push_back(main.PopupMenu()->actions().contains(action) && action->isEnabled());
    }
    return states;
}

// Factories for the two windows that need the map server, noting how many
// messages had been shown when each window was created.
ToolWindowFactories MapWindows(ScriptedPrompts &prompts, std::vector<size_t> &shownBefore) {
    // Each factory records how many messages had been shown when its window was made.
    ToolWindowFactories factories;
    for (ToolWindow which :
         {ToolWindow::MultiMapOptions, ToolWindow::ReliefSection, ToolWindow::CreateMaps})
        factories[static_cast<size_t>(which)] = [&](TWorkbench &) {
            shownBefore.push_back(prompts.messages.size());
            return new QWidget;
        };
    return factories;
}

} // namespace

TEST_F(WorkbenchTest, WithoutTheMapServerTheUserIsWarnedAndItsCommandsStayDisabled) {
    std::vector<size_t> shownBefore;
    // MapEngineFactory(true) leaves the workbench without a map server, as the checks below show.
    TWorkbench workbench(prompts, MapWindows(prompts, shownBefore), MapEngineFactory(true));
    workbench.CreateWindows();
    // The warning comes where Create Maps is created: after Multi Map Options.
    EXPECT_EQ(shownBefore, (std::vector<size_t>{0, 1, 1}));
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Warning);
    EXPECT_EQ(prompts.messages[0].buttons, unsigned{ButtonOk});
    EXPECT_EQ(prompts.messages[0].text, "Surfer is not Installed at this Computer! You Could not "
                                        "Use Automatic Visualization!");
    // All six states are false: button, Tools menu and right-click menu, for both commands.
    EXPECT_EQ(MapCommandStates(workbench.MainForm()), std::vector<bool>(6, false));
    EXPECT_FALSE(SurferAvailable(workbench.Surfer()));
    EXPECT_EQ(workbench.ServerWindow(), nullptr);
}

TEST_F(WorkbenchTest, WithTheMapServerItsCommandsAndWindowAreThere) {
    std::vector<size_t> shownBefore;
    TWorkbench workbench(prompts, MapWindows(prompts, shownBefore));
    workbench.CreateWindows();
    EXPECT_TRUE(prompts.messages.empty());
    EXPECT_EQ(MapCommandStates(workbench.MainForm()), std::vector<bool>(6, true));
    ASSERT_TRUE(SurferAvailable(workbench.Surfer()));
    map::ServerWindow *window = workbench.ServerWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isVisible());

    // A map built through the workbench's references appears in the server's window.
    orvex::testing::ScratchDir scratch;
    // Four points, each an x, a y and a value, at the corners of a 10 by 10 square.
    WriteWholeFile(scratch / "map.dat", "0 0 1\n10 0 2\n0 10 3\n10 10 5\n");
    GridDataFiles(workbench.Surfer(), {scratch / "map.dat"}, {});
    // map.grd is the file that gridding map.dat is expected to produce; building its map shows the
    // server window with one tab.
    CreateMapDocuments(workbench.Surfer(), {scratch / "map.grd"}, false, {});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->TabCount(), 1);
    window->close();
}

TEST(Program, IsBoundToItsThreeLibrariesWhenLoaded) {
    orvex::testing::ScratchDir scratch;
    const auto outcome = orvex::testing::RunTool(
        "readelf -d " + std::string(ORVEX_BIN_DIR) + "/orvex", scratch / "readelf.err");
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char *library : {"[libKavUtils.so]", "[libfieldconv.so]", "[libcurvefit.so]"})
        EXPECT_NE(outcome.out.find(library), std::string::npos) << library;
}

// Create Maps from the main window: the command hands the screen to the
// window, and closing it brings the main window back.
TEST_F(WorkbenchTest, CreateMapsCommandShowsItsWindow) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    workbench.MainForm().show();
    QAction *command = workbench.MainForm().findChild<QAction *>("Action_CreateMaps");
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    QWidget *window = workbench.Window(ToolWindow::CreateMaps);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Create Maps");
    EXPECT_FALSE(workbench.MainForm().isVisible());
    window->close();
    EXPECT_TRUE(workbench.MainForm().isVisible());
}

// While a tool window hides the main window, the map server's window can be
// the only ordinary window on screen: closing it must not end the program.
TEST_F(WorkbenchTest, ClosingTheMapServerWindowLeavesTheProgramRunning) {
    TWorkbench workbench(prompts);
    workbench.CreateWindows();
    workbench.MainForm().show();
    workbench.MainForm().findChild<QAction *>("Action_CreateMaps")->trigger();
    map::ServerWindow *server = workbench.ServerWindow();
    ASSERT_NE(server, nullptr);
    server->show();
    // The close runs once the event loop has started, and the 200 ms timer ends the loop with 7.
    QTimer::singleShot(0, server, [server] { server->close(); });
    QTimer::singleShot(200, qApp, [] { QCoreApplication::exit(7); });
    // If closing the last ordinary window ended the program, the loop would quit with 0 instead of
    // 7.
    EXPECT_EQ(QCoreApplication::exec(), 7);
    // Create Maps is still on screen, and closing it brings the main window back.
    EXPECT_TRUE(workbench.Window(ToolWindow::CreateMaps)->isVisible());
    workbench.Window(ToolWindow::CreateMaps)->close();
    EXPECT_TRUE(workbench.MainForm().isVisible());
}
