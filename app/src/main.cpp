// The workbench: creates its windows, opens the surveys named on the command
// line and runs until the main window closes.
//   orvex [--screenshot FILE] [--screenshot-process map|section FILE]
//         [--no-map-server] [survey files...]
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

#include <QAbstractButton>
#include <QAction>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <string>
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
    TApplication application(argc, argv);
    QApplication::setApplicationName("Orvex");
    QApplication::setWindowIcon(QIcon(":/icons/orvex.svg"));

    std::vector<std::string> files;
    QString screenshot, processKind;
    bool noMapServer = MapServerSwitchedOffByEnvironment();
    const QStringList arguments = QApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == "--screenshot" && i + 1 < arguments.size())
            screenshot = arguments[++i];
        else if (arguments[i] == "--screenshot-process" && i + 2 < arguments.size()) {
            processKind = arguments[++i];
            screenshot = arguments[++i];
        } else if (arguments[i] == kNoMapServerSwitch)
            noMapServer = true;
        else
            files.push_back(arguments[i].toStdString());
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
