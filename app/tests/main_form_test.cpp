/*
 * Drives the main window through its public calls and its actions, answering its dialogs from the
 * queues in ScriptedPrompts. Each test queues the file picks and answers the form will ask for,
 * triggers a command, then reads back the recorded dialogs and messages. Surveys are built in
 * memory by Survey, written in the legacy format to a scratch folder and opened, so every grid
 * text can be predicted from station and channel numbers. The fixture creates the application
 * before the form and gives the form a frequency lookup, which fixes the column headings. Exported
 * worksheets are checked by walking their records with WorksheetCells.
 */
#include "orvex/app/help_viewer.h"
#include "orvex/app/main_form.h"
#include "orvex/files.h"
#include "orvex/app/edit_data_form.h"
#include "orvex/survey/legacy.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/scratch_dir.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvex;

namespace {

// A legacy survey of `stations` stations on one line; record 1 is unused
// when there are at least two.
TKavSurveyData Survey(int stations) {
    // Stations run from 0 to stations-1, so MaxStation is the last index. With XStep 2, record i
    // sits at x = 2i, which is why record 1 reads "2.0" in the grids below.
    TKavSurveyData data;
    data.SiteName = "Site";
    data.MinStation = 0;
    data.MaxStation = stations - 1;
    data.XStep = 2;
    data.YStep = 1;
    data.DeviceNumber = 7;
    // One record per station; each record's channel arrays are filled for indices 1 to 14.
    data.Stations.resize(size_t(stations));
    for (int i = 0; i < stations; ++i)
        for (int k = 1; k <= 14; ++k) {
            // Component 1 encodes station and channel: record 1, channel 1 gives 10·1+1 = 11, the
            // "11" seen later in the export and on the clipboard.
            data.Stations[i].RawComp1[k] = 10 * i + k;
            data.Stations[i].RawComp2[k] = -k;
            data.Stations[i].RawCurrent[k] = 900;
            // The grid prefixes both coordinates of a record marked this way with "UnUsed!", as in
            // "UnUsed! 2.0" for record 1.
            data.Stations[i].ChannelUsed[k] = i == 1 ? 0 : 1;
        }
    return data;
}

uint16_t Word16(const std::string &bytes, size_t p) {
    // Reads a little-endian 16-bit word, with the byte at p as the low half and the byte at p+1 as
    // the high half. Callers must keep p+1 inside the string.
    return uint16_t(uint8_t(bytes[p]) | uint8_t(bytes[p + 1]) << 8);
}

// The texts of a worksheet's cell records by (row, column), and their count.
std::map<std::pair<int, int>, std::string> WorksheetCells(const std::string &bytes) {
    std::map<std::pair<int, int>, std::string> cells;
    // Every record in turn; the cell texts are in the LABEL records.
    for (size_t p = 0; p + 4 <= bytes.size();) {
        const uint16_t length = Word16(bytes, p + 2);
        // In a label record the row is at p+4, the column at p+6, the text length at p+10 and the
        // text from p+12. A later record for the same cell replaces the earlier text.
        if (Word16(bytes, p) == 0x0204)
            cells[{Word16(bytes, p + 4), Word16(bytes, p + 6)}] =
                bytes.substr(p + 12, Word16(bytes, p + 10));
        p += 4 + length;
    }
    return cells;
}

// Flattens a menu to its entry texts, with "-" for each separator, so a whole menu, mnemonic
// ampersands included, can be compared against one list.
QStringList EntryTexts(const QMenu *menu) {
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QString("-") : action->text());
    return texts;
}

class MainFormTest : public ::testing::Test {
protected:
    // The lookup ignores the device number and returns 1000 times the channel. So channel 2's
    // heading reads "X 2000.0(02)" and channel 14's last heading "I 14000.0(14)".
    MainFormTest() : form(prompts, [](int32_t, int channel) { return 1000.0 * channel; }) {}

    // Writes the survey into the scratch folder and returns its full path, the same text the form
    // uses as the window caption.
    std::string Write(const TKavSurveyData &data, const std::string &name) {
        WriteLegacySurvey(data, scratch / name);
        return scratch / name;
    }
    // Looks an action up by object name. A missing one records a failure that names it, and the
    // null is still returned.
    QAction *Action(const char *name) {
        QAction *action = form.findChild<QAction *>(name);
        EXPECT_NE(action, nullptr) << name;
        return action;
    }
    QMenu *Menu(const char *name) { return form.findChild<QMenu *>(name); }
    // Tests that need real geometry, focus or visibility call this first; it waits until the
    // window is exposed.
    void Show() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    QApplication &application = orvex::testing::TestApplication(); // before any widget
    // Folder that Write, the exports and the save tests put their files in; paths are joined onto
    // it with /.
    orvex::testing::ScratchDir scratch;
    // Holds the queued picks and answers that the form's dialogs take in order, and records every
    // dialog request and message shown.
    ScriptedPrompts prompts;
    // Members are built in declaration order and destroyed in reverse. So the application and
    // prompts exist before the form is constructed and outlive it.
    TMainForm form;
};

} // namespace

// Checks the menu bar's titles and each menu's entries, then the shortcut and enabled state of
// each listed action on a form with no windows open.
TEST_F(MainFormTest, MenusShortCutsAndDisabledEntries) {
    EXPECT_EQ(form.windowTitle(), "Orvex");
    QStringList titles;
    for (QAction *menu : form.menuBar()->actions())
        titles << menu->text();
    EXPECT_EQ(titles, QStringList({"&File", "&Edit", "&Tools", "&Options", "&Window", "&Help"}));
    EXPECT_EQ(
        EntryTexts(Menu("Menu_File")),
        QStringList({"&New", "&Open...", "&Save As", "Export...", "-", "&Print...", "-", "&Exit"}));
    EXPECT_EQ(EntryTexts(Menu("Menu_Edit")),
              QStringList({"&Undo", "Cu&t", "&Copy", "&Paste", "-", "Select &All"}));
    EXPECT_EQ(EntryTexts(Menu("Menu_Tools")),
              QStringList({"&Communication...", "-", "&Diagram Process...", "&Section Process...",
                           "&Map Process...", "-", "&Relief Section...",
                           "Create M&ulti Map Documents..."}));
    EXPECT_EQ(EntryTexts(Menu("Menu_Options")),
              QStringList({"&Process Options...", "P&ort Settings..."}));
    EXPECT_EQ(EntryTexts(Menu("Menu_Window")),
              QStringList({"&Cascade", "Tile &Horizontally", "&Tile Vertically", "&Minimize All"}));
    EXPECT_EQ(EntryTexts(Menu("Menu_Help")), QStringList({"Contents", "About..."}));

    // Ctrl+S appears for both Save As and Section Process. Only Section Process can take the key,
    // because Save As is disabled.
    const struct {
        const char *action, *keys;
        bool enabled;
    } entries[] = {
        {"Action_New", "", false},
        {"Action_Open", "Ctrl+O", true},
        {"Action_SaveAs", "Ctrl+S", false},
        {"Action_Export", "", true},
        {"Action_Print", "", false},
        {"Action_Exit", "Alt+X", true},
        {"Action_Undo", "Ctrl+Z", false}, // nothing to edit has the focus
        {"Action_Cut", "Ctrl+Del", false},
        {"Action_Copy", "Ctrl+Ins", false},
        {"Action_Paste", "Shift+Ins", false},
        {"Action_Communication", "Ctrl+L", false}, // its window is not part of the program yet
        {"Action_SectionProcess", "Ctrl+S", false},
        {"Action_MapProcess", "Ctrl+M", false},
        {"Action_ReliefSection", "Ctrl+R", false},
        {"Action_CreateMaps", "Ctrl+3", false},
        {"Action_PortSettings", "", true},
    };
    // An empty key string builds an empty QKeySequence, so those entries assert that no shortcut
    // is set at all.
    for (const auto &e : entries) {
        EXPECT_EQ(Action(e.action)->shortcut(), QKeySequence(e.keys)) << e.action;
        EXPECT_EQ(Action(e.action)->isEnabled(), e.enabled) << e.action;
    }
}

TEST_F(MainFormTest, ToolBarButtons) {
    auto *bar = form.findChild<QToolBar *>("ToolBar");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    QStringList hints;
    for (QAction *action : bar->actions()) {
        if (action->isSeparator()) {
            hints << "-";
            continue;
        }
        hints << action->toolTip();
        // Each non-separator action is shown through a QToolButton that the bar creates;
        // widgetForAction finds it so its size and style can be checked.
        auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->size(), QSize(39, 38));
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(action->icon().isNull()) << action->toolTip().toStdString();
    }
    EXPECT_EQ(hints,
              QStringList({"Create new document", "Open document", "Save As", "-", "Print document",
                           "-", "Diagram process", "Section process", "Map process", "-",
                           "Relief Section", "Create Multi Map Document", "-", "Communication"}));
    // Index 0 is "Create new document" and index 2 is "Save As", the first buttons before any
    // separator. They are disabled like Action_New and Action_SaveAs above.
    EXPECT_FALSE(bar->actions()[0]->isEnabled());
    EXPECT_FALSE(bar->actions()[2]->isEnabled());
}

TEST_F(MainFormTest, RightClickMenuOnTheFreeArea) {
    Show();
    // The event goes to the MDI area's viewport, the widget under the free area. The local
    // position is in viewport coordinates and the global one is mapped from it.
    QWidget *area = form.MdiArea()->viewport();
    const QPoint at(40, 30);
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, area->mapToGlobal(at));
    QApplication::sendEvent(area, &click);
    QMenu *menu = form.PopupMenu();
    ASSERT_TRUE(menu->isVisible());
    // The popup opens at the global point of the click, which is (40, 30) in the viewport.
    EXPECT_EQ(menu->pos(), area->mapToGlobal(at));
    EXPECT_EQ(EntryTexts(menu),
              QStringList({"&Process Options...", "&Po&rt Settings...", "-", "&Communication...",
                           "-", "&Diagram Process...", "&Section Process...", "&Map Process...",
                           "&Relief Section...", "Create M&ulti Map Documents...", "-", "&Exit"}));
    menu->close();

    // Over a child window the click is the child's own.
    form.OpenFiles({Write(Survey(3), "a.prf")});
    // A sub-window's geometry is in viewport coordinates, so its centre is a point over the child
    // for an event sent to the same viewport.
    QWidget *child = form.MdiArea()->subWindowList().front();
    const QPoint onChild = child->geometry().center();
    QContextMenuEvent childClick(QContextMenuEvent::Mouse, onChild, area->mapToGlobal(onChild));
    QApplication::sendEvent(area, &childClick);
    // The form's own popup stays closed when the click lands over a child window.
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(MainFormTest, OpenGivesOneWindowPerFileCaptionedWithItsPath) {
    // Four picks, the second of which does not exist. The extensions differ, so opening does not
    // depend on .prf.
    const std::vector<std::string> picked = {Write(Survey(2), "one.prf"), (scratch / "missing.kav"),
                                             Write(Survey(3), "two.sdg"),
                                             Write(Survey(4), "three.dat")};
    prompts.openPicks.push_back(picked);
    Action("Action_Open")->trigger();
    // The command shows exactly one dialog, even though one of the picks fails.
    ASSERT_EQ(prompts.dialogs.size(), 1u);
    const FileDialogRequest &dialog = prompts.dialogs[0];
    EXPECT_EQ(dialog.title, "Open File");
    EXPECT_TRUE(dialog.allowMultiple);
    EXPECT_EQ(dialog.filterIndex, 7);
    // The filter text is pairs of "label|pattern"; it splits into eight pairs, the last of which
    // matches every file.
    const auto filters = SplitDialogFilter(dialog.filter);
    ASSERT_EQ(filters.size(), 8u);
    EXPECT_EQ(filters[0].first, "Profiling OrtGrid (*.prf)");
    EXPECT_EQ(filters[6],
              std::make_pair(std::string("Kav Data Files (*.kav)"), std::string("*.kav")));
    EXPECT_EQ(filters[7].first, "All files (*.*)");

    // Windows follow the order of the picks, with the missing file skipped, and the last one
    // opened becomes the active window.
    const std::vector<TEditDataForm *> windows = form.EditDataWindows();
    ASSERT_EQ(windows.size(), 3u);
    EXPECT_EQ(windows[0]->windowTitle().toStdString(), picked[0]);
    EXPECT_EQ(windows[1]->windowTitle().toStdString(), picked[2]);
    EXPECT_EQ(windows[2]->windowTitle().toStdString(), picked[3]);
    // Four stations give five grid rows: the heading row plus one row per record.
    EXPECT_EQ(windows[2]->Grid().RowCount(), 5);
    // Row 0 holds the headings. Column 5 is the first column of channel 2, since columns 2 to 4
    // belong to channel 1, and the fixture's lookup makes its frequency 2000.0.
    EXPECT_EQ(windows[1]->Grid().Cell(0, 5), "X 2000.0(02)");
    EXPECT_EQ(form.ActiveEditData(), windows[2]);
    // What could not be opened is named afterwards, with the reason.
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"These files could not be opened:\n" +
                                                        picked[1] + ": No such file or directory"});

    // Closing a window frees it with its survey.
    QPointer<TEditDataForm> closed(windows[0]);
    // Closing the sub-window only schedules the deletion. Sending the posted DeferredDelete events
    // runs it now, after which the QPointer reads null.
    form.MdiArea()->subWindowList().front()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(closed.isNull());
    EXPECT_EQ(form.EditDataWindows().size(), 2u);
}

TEST_F(MainFormTest, FailedLoadShowsTheErrorAndLeavesAnEmptyWindow) {
    const std::string path = Write(Survey(3), "short.prf");
    // The file is cut to 1062 + 3·112 − 1 = 1397 bytes, so loading it fails partway.
    std::filesystem::resize_file(path, 1062 + 3 * 112 - 1);
    prompts.openPicks.push_back({path, Write(Survey(2), "never.prf")});
    Action("Action_Open")->trigger();
    // Only one message is shown, the error; there is no list of unopened files after it.
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Error);
    EXPECT_EQ(prompts.messages[0].caption, "Orvex.exe");
    EXPECT_NE(prompts.messages[0].text.find("short.prf"), std::string::npos);
    // The error ends the command: the window of the failed file stays, empty.
    ASSERT_EQ(form.EditDataWindows().size(), 1u);
    TEditDataForm *window = form.EditDataWindows()[0];
    EXPECT_EQ(window->windowTitle().toStdString(), path);
    // The window's model has no rows at all, and its site name field is blank.
    EXPECT_EQ(window->GridView()->model()->rowCount(), 0);
    EXPECT_EQ(window->findChild<QLineEdit *>("Edit_SiteName")->text(), "");
}

// Names are bytes: a name that is not valid UTF-8 opens like any other; a
// folder is refused with the reason, the rest still open.
TEST_F(MainFormTest, OpenTakesAnyFileNameAndSaysWhyTheRestCouldNotBeOpened) {
    // The byte \xE9 alone is not valid UTF-8, so this name can only pass through unchanged as raw
    // bytes.
    const std::string latin1 = Write(Survey(2), "m\xE9tres.prf");
    const std::string folder = scratch / "a folder.kav";
    // A directory with a data-file extension, which must be refused for its kind rather than its
    // name.
    std::filesystem::create_directory(folder);
    form.OpenFiles({folder, latin1});
    ASSERT_EQ(form.EditDataWindows().size(), 1u);
    // The window keeps the path exactly as given. Two stations plus the heading give three rows.
    EXPECT_EQ(form.EditDataWindows()[0]->Records().Data.SourceFile, latin1);
    EXPECT_EQ(form.EditDataWindows()[0]->Grid().RowCount(), 3);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"These files could not be opened:\n" +
                                                        folder + ": it is a folder, not a file"});
}

TEST_F(MainFormTest, ExportWritesTheActiveWindowsGrid) {
    // With no window open the dialog is shown and nothing else happens.
    prompts.savePicks.push_back(scratch / "none.xls");
    Action("Action_Export")->trigger();
    EXPECT_FALSE(FileExists(scratch / "none.xls"));
    EXPECT_TRUE(prompts.messages.empty());

    form.OpenFiles({Write(Survey(2), "two.prf")});
    // The pick ends in .kav, yet grid.kav is never created and grid.xls is: the export writes
    // under the name with .xls as its extension.
    prompts.savePicks.push_back(scratch / "grid.kav");
    Action("Action_Export")->trigger();
    const FileDialogRequest &dialog = prompts.dialogs.back();
    EXPECT_EQ(dialog.filter, "MS Excel files (*.xls)|*.xls|Kav Data Files (*.kav)|*.kav");
    EXPECT_TRUE(dialog.overwritePrompt);
    EXPECT_EQ(prompts.Texts(), std::vector<std::string>{"Export Successfully Comlited!"});
    EXPECT_FALSE(FileExists(scratch / "grid.kav"));
    const std::string bytes = ReadWholeFile(scratch / "grid.xls");
    const auto cells = WorksheetCells(bytes);
    // Two records plus the heading make 3 rows, and 132 / 3 = 44 columns. These are the x and y
    // coordinates, then three per channel for 14 channels.
    EXPECT_EQ(cells.size(), 132u);
    EXPECT_EQ(
        bytes.size(), 12 + 6 + 132 * 12 + [&] {
            size_t texts = 0;
            for (const auto &cell : cells)
                texts += cell.second.size();
            return texts;
        }() + 4);
    // Column 43 is the last one, the third column of channel 14, headed by 1000·14 = 14000.0.
    EXPECT_EQ(cells.at({0, 0}), "X Coord");
    EXPECT_EQ(cells.at({0, 43}), "I 14000.0(14)");
    EXPECT_EQ(cells.at({1, 0}), "0.0");
    EXPECT_EQ(cells.at({2, 0}), "UnUsed! 2.0"); // record 1 is unused
    EXPECT_EQ(cells.at({2, 1}), "UnUsed! 0.0");
    // Column 2 is component 1 of channel 1, 10·1+1 = 11 for record 1. Column 4 is that channel's
    // current, 900.
    EXPECT_EQ(cells.at({2, 2}), "11");
    EXPECT_EQ(cells.at({2, 4}), "900");

    // Cancel writes nothing; a file the changed extension would replace is asked about.
    Action("Action_Export")->trigger();
    WriteWholeFile(scratch / "kept.xls", "old");
    prompts.savePicks.push_back(scratch / "kept.kav");
    // The confirmation about replacing kept.xls is answered No, so its old text stays.
    prompts.answers.push_back(ModalResult::No);
    Action("Action_Export")->trigger();
    EXPECT_EQ(ReadWholeFile(scratch / "kept.xls"), "old");
    EXPECT_EQ(prompts.messages.back().type, MessageType::Confirmation);
    // Two messages in all: the success message from the earlier export and this confirmation. The
    // refused export adds no error.
    EXPECT_EQ(prompts.messages.size(), 2u);
}

TEST_F(MainFormTest, ExportOfMoreRowsThanAWorksheetHoldsFails) {
    // Each station adds one record, so 65,536 stations give one row more than the limit the
    // failure shows.
    form.OpenFiles({Write(Survey(65536), "large.prf")}); // 65,537 rows with the header
    WriteWholeFile(scratch / "large.xls", "old");
    prompts.savePicks.push_back(scratch / "large.xls");
    // The only message is the error, and large.xls still reads "old", so nothing is written before
    // the check fails.
    Action("Action_Export")->trigger();
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].type, MessageType::Error);
    EXPECT_EQ(ReadWholeFile(scratch / "large.xls"), "old");
}

TEST_F(MainFormTest, SaveAsWritesTheMarkedCopyAndReopensIt) {
    EXPECT_FALSE(Action("Action_SaveAs")->isEnabled()); // as the program ships
    const std::string source = Write(Survey(3), "source.prf");
    form.OpenFiles({source});
    TEditDataForm *window = form.ActiveEditData();
    // Model rows leave out the heading row, as the clipboard test shows, so model row 2 is record
    // 2, which is grid row 3 at x = 4.0.
    window->GridView()->selectionModel()->setCurrentIndex(window->GridView()->model()->index(2, 0),
                                                          QItemSelectionModel::ClearAndSelect);
    window->SetRowUnused();
    prompts.savePicks.push_back(scratch / "marked.prf");
    form.SaveAs();
    EXPECT_EQ(prompts.dialogs.back().filterIndex, 2);
    // SaveAs closes the old window and opens the copy. The old window is deleted only when
    // deferred deletes are sent, after which one window remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(form.EditDataWindows().size(), 1u);
    TEditDataForm *reopened = form.ActiveEditData();
    EXPECT_EQ(reopened->windowTitle().toStdString(), scratch / "marked.prf");
    // Row 3 carries the new mark, row 2 keeps the mark the survey was written with, and row 1
    // stays in use.
    EXPECT_EQ(reopened->Grid().Cell(3, 0), "UnUsed! 4.0");
    EXPECT_EQ(reopened->Grid().Cell(2, 0), "UnUsed! 2.0");
    EXPECT_EQ(reopened->Grid().Cell(1, 0), "0.0");
    // The copy keeps the first 1062 bytes of its source unchanged.
    EXPECT_EQ(ReadWholeFile(source).substr(0, 1062),
              ReadWholeFile(scratch / "marked.prf").substr(0, 1062));

    // A survey with no legacy source writes nothing and keeps its window and marks.
    form.New();
    prompts.savePicks.push_back(scratch / "nothing.prf");
    form.SaveAs();
    EXPECT_FALSE(FileExists(scratch / "nothing.prf"));
    EXPECT_EQ(form.EditDataWindows().size(), 2u);
    // The new window has no file, so its caption is empty, and it stays the active one.
    EXPECT_EQ(form.ActiveEditData()->windowTitle(), "");
}

// The processing commands with their real windows are tested with the workbench.
TEST_F(MainFormTest, ToolCommandsHandTheScreenToTheirWindows) {
    // Plain widgets are registered as the Communication and Relief Section windows, so only
    // showing and hiding is checked here.
    QWidget communication, relief;
    form.SetToolWindow(ToolWindow::Communication, &communication);
    form.SetToolWindow(ToolWindow::ReliefSection, &relief);
    Show();
    // No processing windows: their commands wait for them.
    EXPECT_FALSE(Action("Action_MapProcess")->isEnabled());
    EXPECT_FALSE(Action("Action_ProcessOptions")->isEnabled());

    Action("Action_Communication")->trigger();
    // Opening a tool window hides the main form; closing that window shows the form again.
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(communication.isVisible());
    communication.close();
    EXPECT_TRUE(form.isVisible());

    // Without the map server, Relief Section and Create Maps stay disabled in
    // the menu, on the tool bar and in the right-click menu, which share them.
    EXPECT_FALSE(Action("Action_ReliefSection")->isEnabled());
    // The same QAction sits in the popup and on the tool bar, so one enabled state governs all
    // three places.
    EXPECT_TRUE(form.PopupMenu()->actions().contains(Action("Action_ReliefSection")));
    EXPECT_TRUE(
        form.findChild<QToolBar *>("ToolBar")->actions().contains(Action("Action_ReliefSection")));
    // Marking the map server present enables Relief Section. Create Maps also needs its window,
    // which was never set.
    form.SetSurferAvailable(true);
    EXPECT_TRUE(Action("Action_ReliefSection")->isEnabled());
    EXPECT_FALSE(Action("Action_CreateMaps")->isEnabled()); // no window yet
    Action("Action_ReliefSection")->trigger();
    EXPECT_TRUE(relief.isVisible());
    relief.close();
    EXPECT_TRUE(form.isVisible());
}

TEST_F(MainFormTest, WindowArrangements) {
    Show();
    form.OpenFiles({Write(Survey(2), "a.prf"), Write(Survey(2), "b.prf")});
    const QList<QMdiSubWindow *> children = form.MdiArea()->subWindowList();
    const QRect area = form.MdiArea()->viewport()->rect();
    Action("Action_TileHorizontally")->trigger();
    // Horizontal tiling stacks the two children as full-width rows, each half the viewport height
    // by integer division.
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, area.width(), area.height() / 2));
    EXPECT_EQ(children[1]->geometry().top(), area.height() / 2);
    Action("Action_TileVertically")->trigger();
    // Vertical tiling puts them side by side, each half the viewport width.
    EXPECT_EQ(children[0]->geometry(), QRect(0, 0, area.width() / 2, area.height()));
    EXPECT_EQ(children[1]->geometry().left(), area.width() / 2);
    Action("Action_MinimizeAll")->trigger();
    EXPECT_TRUE(children[0]->isMinimized());
    EXPECT_TRUE(children[1]->isMinimized());
}

TEST_F(MainFormTest, EditActionsWorkOnTheFocusedControl) {
    Show();
    form.OpenFiles({Write(Survey(3), "a.prf")});
    // The form must be the active window for keyboard focus, which decides the control the edit
    // actions work on.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTableView *grid = form.ActiveEditData()->GridView();
    grid->setFocus();
    // Selects model rows 0 and 1, columns 1 and 2: the y coordinate and component 1 of channel 1.
    grid->selectionModel()->select(
        QItemSelection(grid->model()->index(0, 1), grid->model()->index(1, 2)),
        QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(Action("Action_Copy")->isEnabled());
    // Paste stays disabled while the grid holds the focus and a selection.
    EXPECT_FALSE(Action("Action_Paste")->isEnabled());
    Action("Action_Copy")->trigger();
    // Cells are joined by tabs and each row ends in a newline. Record 0 gives "0.0" and 1, and
    // record 1 gives "UnUsed! 0.0" and 11.
    EXPECT_EQ(QApplication::clipboard()->text(), "0.0\t1\nUnUsed! 0.0\t11\n");

    auto *name = form.ActiveEditData()->findChild<QLineEdit *>("Edit_SiteName");
    // Once the line edit has the focus, Select All and Copy act on its text instead of the grid.
    name->setFocus();
    EXPECT_TRUE(Action("Action_Copy")->isEnabled());
    Action("Action_SelectAll")->trigger();
    Action("Action_Copy")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "Site");
}

TEST_F(MainFormTest, HelpOpensTheTopicOfTheWindowInUse) {
    Show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // F1 on the main form opens topic 1, the main window's page.
    QTest::keyClick(&form, Qt::Key_F1);
    THelpViewer *help = form.HelpViewer();
    ASSERT_TRUE(help->isVisible());
    EXPECT_EQ(help->CurrentTopic(), 1);
    EXPECT_EQ(help->CurrentTitle(), "Main window");

    form.findChild<QAction *>("Action_HelpContents")->trigger();
    EXPECT_EQ(help->HelpFileName(), "Orvex32alphaRUS.hlp");
    EXPECT_EQ(help->CurrentTopic(), 0);
    EXPECT_EQ(help->CurrentTitle(), "Contents");

    // Every numbered topic has its page.
    for (int topic : THelpViewer::Topics()) {
        help->ShowTopic(topic);
        EXPECT_EQ(help->CurrentTopic(), topic);
        EXPECT_NE(help->CurrentTitle(), "") << topic;
    }
    // Showing topic 2 ends on topic 0, the contents.
    help->ShowTopic(2);
    EXPECT_EQ(help->CurrentTopic(), 0);

    // A tool window's own topic.
    QWidget tool;
    // F1 in this window reads its "helpTopic" property, so a tool window opens its own page.
    tool.setProperty("helpTopic", 3);
    tool.show();
    tool.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&tool));
    QTest::keyClick(&tool, Qt::Key_F1);
    EXPECT_EQ(help->CurrentTopic(), 3);
    help->close();
}
