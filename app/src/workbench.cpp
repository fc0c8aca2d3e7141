#include "orvex/app/workbench.h"

#include "orvex/app/about_form.h"
#include "orvex/app/error_handler.h"
#include "orvex/app/process_forms.h"
#include "orvex/app/view_form.h"
#include "orvex/link/connection_form.h"
#include "orvex/link/port_settings_form.h"
#include "orvex/processing/calibration.h"
#include "orvex/processing/collect_options.h"
#include "orvex/processing_ui/proc_opt_form.h"
#include "orvex/relief/relief_form.h"

#include "orvex/surfer/create_maps_form.h"
#include "orvex/surfer/multimap_options_form.h"

#include "mapengine/server_window.h"

#include <QApplication>
#include <QTabWidget>
#include <QWidget>

namespace orvex {

namespace {

// What Create Maps needs of the Process Options window: its map-server
// options, and the window shown on a page with its own pages locked meanwhile.
ProcessOptionsLink ProcessOptionsLinkTo(TProcOptForm &options, TWorkbench &workbench) {
    ProcessOptionsLink link;
    link.Window = [&options]() -> QWidget * { return &options; };
    link.Controls = [&workbench]() -> const ProcessOptionsControls & {
        return workbench.Processing().Windows.Options;
    };
    link.ShowPage = [&options](int index) {
        options.ShowPage(static_cast<TProcOptForm::Page>(index));
        options.show();
        options.raise();
    };
    link.SetMainPagesEnabled = [&options](bool enabled) {
        options.Pages()->setTabEnabled(TProcOptForm::MainPage, enabled);
        options.Pages()->setTabEnabled(TProcOptForm::OtherPage, enabled);
    };
    return link;
}

} // namespace

ToolWindowFactories BuiltToolWindows() {
    ToolWindowFactories factories;
    factories[static_cast<size_t>(ToolWindow::View)] = [](TWorkbench &workbench) -> QWidget * {
        auto *view = new TViewForm;
        view->SetAnchor([&workbench] { return workbench.Window(ToolWindow::ReliefSection); });
        return view;
    };
    // Relief Section: its preview draws into the View window, created just before it.
    // Its map-server options are the Process Options window's, read at each run.
    factories[static_cast<size_t>(ToolWindow::ReliefSection)] =
        [](TWorkbench &workbench) -> QWidget * {
        auto *view = qobject_cast<TViewForm *>(workbench.Window(ToolWindow::View));
        PreviewSurface surface;
        if (view)
            surface = {view, [view]() -> QImage & { return view->Image(); },
                       [view] { view->ImageChanged(); }};
        return new TRelSecForm(workbench.Surfer(), workbench.UserPrompts(), surface, [&workbench] {
            const ProcessingSession &session = workbench.Processing();
            TKavSurfOpt options;
            CollectSurferOptions(session.Windows.Options, options, session.Separator());
            return options;
        });
    };
    factories[static_cast<size_t>(ToolWindow::About)] = [](TWorkbench &) -> QWidget * {
        return new TAboutForm;
    };
    // The processing windows, views over the workbench's processing session.
    factories[static_cast<size_t>(ToolWindow::ProcessOptions)] = [](TWorkbench &workbench) {
        return NewProcessOptionsWindow(workbench);
    };
    factories[static_cast<size_t>(ToolWindow::MapProcess)] = [](TWorkbench &workbench) {
        return static_cast<QWidget *>(new TForm_MapProcess(workbench, workbench.Processing()));
    };
    factories[static_cast<size_t>(ToolWindow::SectionProcess)] = [](TWorkbench &workbench) {
        return static_cast<QWidget *>(new TForm_SectionProcess(workbench, workbench.Processing()));
    };
    factories[static_cast<size_t>(ToolWindow::CommonProcess)] = [](TWorkbench &workbench) {
        return static_cast<QWidget *>(new TForm_CommonProcess(workbench, workbench.Processing()));
    };
    // Create Maps and its Multi Map Options window; "Surfer Options..." opens the
    // Process Options window (created before them) on its "SurfOpt" page.
    factories[static_cast<size_t>(ToolWindow::MultiMapOptions)] =
        [](TWorkbench &workbench) -> QWidget * {
        return new TForm_MMOptions(workbench.UserPrompts());
    };
    factories[static_cast<size_t>(ToolWindow::CreateMaps)] =
        [](TWorkbench &workbench) -> QWidget * {
        auto *multiMap =
            qobject_cast<TForm_MMOptions *>(workbench.Window(ToolWindow::MultiMapOptions));
        if (!multiMap) return nullptr;
        auto *createMaps =
            new TForm_CreateMaps(workbench.UserPrompts(), workbench.Surfer(), *multiMap,
                                 [&workbench] { return workbench.Engine().BatchInProgress; });
        if (auto *options =
                dynamic_cast<TProcOptForm *>(workbench.Window(ToolWindow::ProcessOptions)))
            createMaps->SetProcessOptionsLink(ProcessOptionsLinkTo(*options, workbench));
        return createMaps;
    };
    // The instrument link: Port Settings first, then the Communication window it docks to.
    factories[static_cast<size_t>(ToolWindow::PortSettings)] = [](TWorkbench &) -> QWidget * {
        return new TForm_PortSettings;
    };
    factories[static_cast<size_t>(ToolWindow::Communication)] =
        [](TWorkbench &workbench) -> QWidget * {
        auto *form = new TConnectionForm(workbench.UserPrompts(),
                                         [&workbench](const std::function<void()> &command) {
                                             return RunCommand(workbench.UserPrompts(), command);
                                         });
        form->SetPortSettingsWindow(
            qobject_cast<TForm_PortSettings *>(workbench.Window(ToolWindow::PortSettings)));
        return form;
    };
    return factories;
}

double EngineChannelFrequency(const TKavRecords &engine, int32_t deviceNumber, int channel) {
    // A device without a set of its own shows the zeros of a set never read.
    if (deviceNumber < 0 || deviceNumber > kMaxDeviceNumber) return 0.0;
    return engine.Options.Calibration[static_cast<size_t>(deviceNumber)].Frequencies[channel];
}

TWorkbench::TWorkbench(Prompts &prompts, ToolWindowFactories factories, SurferFactory mapServer)
    : prompts_(prompts), factories_(std::move(factories)), mapServer_(std::move(mapServer)),
      processing_(std::make_unique<ProcessingSession>(engine_, prompts_, surfer_)) {
    processing_->ShowMapServer = [this] {
        if (!serverWindow_) return;
        serverWindow_->show();
        serverWindow_->raise();
        serverWindow_->activateWindow();
    };
}

TWorkbench::~TWorkbench() {
    // Tool windows first: they may refer to the main window. No repaint reaches
    // a window already gone.
    processing_->ClearViews();
    for (QWidget *&window : windows_) {
        delete window;
        window = nullptr;
    }
    main_.reset();
}

void TWorkbench::CreateWindows() {
    // The program ends with its main window (closing it ends the loop). The tool
    // windows do not count as windows for Qt, so while one of them hides the main
    // window, closing the map server's window would otherwise end the program.
    QApplication::setQuitOnLastWindowClosed(false);
    main_ = std::make_unique<TMainForm>(prompts_, [this](int32_t device, int channel) {
        return EngineChannelFrequency(engine_, device, channel);
    });
    for (const ToolWindowInfo &info : kStartupOrder) {
        if (info.window == ToolWindow::CreateMaps) ConnectMapServer();
        const ToolWindowFactory &factory = factories_[static_cast<size_t>(info.window)];
        if (!factory) continue;
        QWidget *window = factory(*this);
        if (!window) continue;
        window->hide();
        if (info.helpTopic > 0) window->setProperty("helpTopic", info.helpTopic);
        windows_[static_cast<size_t>(info.window)] = window;
        main_->SetToolWindow(info.window, window);
    }
}

void TWorkbench::ConnectMapServer() {
    // Without a server the Process Options window hides its map-server pages.
    const bool available = ConnectSurfer(surfer_, mapServer_, prompts_, [this] {
        main_->SetSurferAvailable(false);
        if (auto *options = dynamic_cast<TProcOptForm *>(Window(ToolWindow::ProcessOptions)))
            options->SetMapServerPages(false);
    });
    processing_->SetSurferAvailable(available);
    if (!available) return;
    main_->SetSurferAvailable(true);
    if (auto *own = dynamic_cast<MapEngineSurfer *>(surfer_.Application.get()))
        serverWindow_ = std::make_unique<map::ServerWindow>(own->Engine(), prompts_);
}

} // namespace orvex
