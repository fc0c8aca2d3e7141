// The Create Maps window: the operator picks map data sheets and turns them
// into a multi-map page, single-map documents or a 3D point file. A thin view
// on TKavMaps and the CreateMapsControls record (create_maps.h); the Multi Map
// Options window docks below it and the Process Options window beside it.
#pragma once

#include "orvex/prompts.h"
#include "orvex/surfer/create_maps.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace orvex {

class TForm_MMOptions;

// What the window needs of the Process Options window. Every member may stay
// empty while that window is not part of the program: the map-server options
// are then the controls' initial states and "Surfer Options..." stays disabled.
struct ProcessOptionsLink {
    std::function<QWidget *()> Window;
    // The controls "Process" collects the map-server options from.
    std::function<const ProcessOptionsControls &()> Controls;
    // Shows the window on page `index` ("SurfOpt" is 2).
    std::function<void(int index)> ShowPage;
    // Enables or disables its "&Main" and "&Other" pages.
    std::function<void(bool enabled)> SetMainPagesEnabled;
};

class TForm_CreateMaps : public QWidget {
    Q_OBJECT
public:
    // `batchInProgress` reads the processing engine's flag at each "Process".
    TForm_CreateMaps(Prompts &prompts, SurferContext &surfer, TForm_MMOptions &multiMapOptions,
                     std::function<bool()> batchInProgress, QWidget *parent = nullptr);

    void SetProcessOptionsLink(ProcessOptionsLink link);

    TKavMaps &Maps() { return maps_; }
    const CreateMapsControls &Controls() const { return controls_; }
    const TPageArea &Page() const { return page_; }

    // The buttons' commands, as a click runs them.
    void ChooseDataFiles();
    void ChooseOutputFile();
    void SelectKind(int kind);
    void ShowMultiMapOptions();
    void Process();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Refresh();
    void DockCompanions();
    // Multi Map Options as wide as this window, frames included.
    void FitMultiMapOptionsWidth();
    void Guarded(const std::function<void()> &command);

    Prompts &prompts_;
    SurferContext &surfer_;
    TForm_MMOptions &multiMapOptions_;
    std::function<bool()> batchInProgress_;
    ProcessOptionsLink processOptions_;
    ProcessOptionsControls defaultOptions_;
    TKavMaps maps_;
    TPageArea page_;
    CreateMapsControls controls_;

    QLineEdit *workDir_, *dataFiles_, *outputFile_;
    QLabel *outputLabel_;
    QToolButton *dataButton_, *outputButton_;
    QRadioButton *multi_, *single_, *points_;
    QPushButton *mmOptions_, *surferOptions_, *process_, *close_;
};

} // namespace orvex
