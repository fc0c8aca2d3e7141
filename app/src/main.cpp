// The workbench: creates its windows, opens the surveys named on the command
// line and runs until the main window closes.
//   orvex [--screenshot FILE] [--screenshot-process map|section FILE]
//         [--no-map-server] [--help] [survey files...]
// --screenshot writes a picture of the main window to FILE once the surveys
// are open and ends the program (for the documentation). --screenshot-process
// instead chooses Map or Section Process, loads the first survey into the
// Common Process window, opens Process Options and pictures the whole screen.
// --screenshot-process maps|relief|communication pictures the other tool
// windows: Create Maps with the data sheets given (and Multi Map Options below
// it), Relief Section with the section grid and topographic profile given (and
// its preview above it), Communication with Port Settings beside it.
// --no-map-server, or ORVEX_NO_MAP_SERVER=1 in the environment, starts the
// program as if the map server could not be created.
#include "orvex/app/error_handler.h"
#include "orvex/app/qt_prompts.h"
#include "orvex/app/workbench.h"

#include "orvex/processing_ui/proc_opt_form.h"
#include "orvex/session.h"

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using namespace orvex;

namespace {

// The visible tool windows as they stand on the screen, on a plain background.
QPixmap GrabToolWindows() {
    QRect covered;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        if (window->isVisible()) covered |= window->frameGeometry();
    QPixmap picture(covered.size());
    picture.fill(QColor(0xd8, 0xd8, 0xd8));
    QPainter painter(&picture);
    for (QWidget *window : windows)
        if (window->isVisible())
            painter.drawPixmap(window->geometry().topLeft() - covered.topLeft(), window->grab());
    return picture;
}

constexpr const char *kUsage =
    R"(Usage: orvex [--no-map-server] [--screenshot FILE] [SURVEY...]

The Orvex workbench: opens each survey data file (.kav) or legacy survey named
(as File > Open does) in an Edit Data window, from which the surveys are
processed, mapped and exported. It needs a display; without one, use
orvex-process (processing, grids and map documents) and orvex-render (map
documents to PNG, SVG or PDF).

  --no-map-server    start as if the map server could not be created (so does
                     ORVEX_NO_MAP_SERVER=1 in the environment)
  --screenshot FILE  write a picture of the main window to FILE once the
                     surveys are open, then end
  --screenshot-process map|section FILE
                     write a picture of the processing windows with the first
                     survey loaded to FILE, then end
  --screenshot-process maps|relief|communication FILE [INPUT...]
                     write a picture of Create Maps with the data sheets
                     given, of Relief Section with the section grid and
                     topographic profile given, or of Communication, then end
  --help             this text
)";

// Why no window can be shown, or "" when one can: the platform chosen in
// QT_QPA_PLATFORM, or else a display of the X or Wayland kind, must be there.
// Without this the toolkit's plugin loader aborts with a trace.
std::string MissingDisplay(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "-platform") return "";
    const auto set = [](const char *name) {
        const char *value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    const std::string platform = set("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "";
    if (platform.rfind("xcb", 0) == 0 && !set("DISPLAY"))
        return "QT_QPA_PLATFORM asks for X, but DISPLAY is not set";
    if (platform.rfind("wayland", 0) == 0 && !set("WAYLAND_DISPLAY"))
        return "QT_QPA_PLATFORM asks for Wayland, but WAYLAND_DISPLAY is not set";
    if (platform.empty() && !set("DISPLAY") && !set("WAYLAND_DISPLAY"))
        return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    return "";
}

// The open dialogs of a picture for the documentation answer with the files
// given on the command line, in order.
class ScreenshotPrompts : public QtPrompts {
public:
    std::vector<std::string> OpenFiles(const FileDialogRequest &request) override {
        if (answers_.empty()) return QtPrompts::OpenFiles(request);
        std::vector<std::string> answer = std::move(answers_.front());
        answers_.erase(answers_.begin());
        return answer;
    }
    void Answer(std::vector<std::string> files) { answers_.push_back(std::move(files)); }

private:
    std::vector<std::vector<std::string>> answers_;
};

// Shows a tool window through its command and fills it as the user would.
void ShowOtherToolWindow(TMainForm &main, ScreenshotPrompts &prompts, const QString &kind,
                         const std::vector<std::string> &files) {
    const auto click = [&](ToolWindow which, const char *button) {
        if (QWidget *window = main.Tool(which))
            if (auto *b = window->findChild<QAbstractButton *>(button)) b->click();
    };
    if (kind == "maps") {
        prompts.Answer(files);
        main.findChild<QAction *>("Action_CreateMaps")->trigger();
        click(ToolWindow::CreateMaps, "SpeedButton_DataFiles");
        click(ToolWindow::CreateMaps, "Button_MMOptions");
    } else if (kind == "relief") {
        for (const std::string &file : files)
            prompts.Answer({file});
        main.findChild<QAction *>("Action_ReliefSection")->trigger();
        click(ToolWindow::ReliefSection, "SpeedButtonGridFileName");
        click(ToolWindow::ReliefSection, "SpeedButtonRelFileName");
        click(ToolWindow::ReliefSection, "ShowCheckBox");
    } else {
        main.findChild<QAction *>("Action_PortSettings")->trigger();
        main.findChild<QAction *>("Action_Communication")->trigger();
    }
}

} // namespace

int main(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
    if (const std::string why = MissingDisplay(argc, argv); !why.empty()) {
        std::fprintf(stderr,
                     "orvex: no display to show the workbench on (%s).\n"
                     "Run it in a graphical session, or use orvex-process and orvex-render, "
                     "which need none (see their --help).\n",
                     why.c_str());
        return 1;
    }
    EnsureRuntimeFolder();
    TApplication application(argc, argv);
    QApplication::setApplicationName("Orvex");
    QApplication::setWindowIcon(QIcon(":/icons/orvex.svg"));

    std::vector<std::string> files;
    QString screenshot, processKind;
    bool noMapServer = MapServerSwitchedOffByEnvironment();
    // The arguments Qt left, as bytes: a file name need not be valid UTF-8.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--screenshot" && i + 1 < argc)
            screenshot = QFile::decodeName(argv[++i]);
        else if (argument == "--screenshot-process" && i + 2 < argc) {
            processKind = QString::fromLocal8Bit(argv[++i]);
            screenshot = QFile::decodeName(argv[++i]);
        } else if (argument == kNoMapServerSwitch)
            noMapServer = true;
        else
            files.push_back(argument);
    }

    ScreenshotPrompts prompts;
    application.SetPrompts(&prompts);
    TWorkbench workbench(prompts, BuiltToolWindows(), MapEngineFactory(noMapServer));
    workbench.CreateWindows();
    TMainForm &main = workbench.MainForm();
    main.show();

    // Files open once the event loop runs, as if chosen in the Open dialog.
    QTimer::singleShot(0, &main, [&] {
        if (processKind == "maps" || processKind == "relief" || processKind == "communication") {
            ShowOtherToolWindow(main, prompts, processKind, files);
        } else if (!processKind.isEmpty()) {
            const char *command =
                processKind == "section" ? "Action_SectionProcess" : "Action_MapProcess";
            main.findChild<QAction *>(command)->trigger();
            if (!files.empty())
                RunCommand(prompts, [&] { workbench.Processing().LoadSurvey(files.front()); });
            if (QWidget *options = workbench.Window(ToolWindow::ProcessOptions)) {
                options->show();
                static_cast<TProcOptForm *>(options)->ShowPage(TProcOptForm::MainPage);
            }
        } else {
            RunCommand(prompts, [&] { main.OpenFiles(files); });
        }
        if (screenshot.isEmpty()) return;
        QTimer::singleShot(700, &main, [&] {
            const bool saved =
                (processKind.isEmpty() ? main.grab() : GrabToolWindows()).save(screenshot);
            if (!saved) std::fprintf(stderr, "cannot write %s\n", qPrintable(screenshot));
            QApplication::exit(saved ? 0 : 1);
        });
    });
    return application.exec();
}
