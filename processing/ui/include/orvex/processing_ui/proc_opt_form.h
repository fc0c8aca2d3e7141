// TProcOptForm, the "Process Options" window: a view over the Process Options
// controls of the processing windows' records. A click is written into the
// record, the core rule runs, and every window repaints from the records.
// Ok keeps what was set; Cancel puts the snapshot taken at showing back.
#pragma once

#include "orvex/processing/option_rules.h"
#include "orvex/processing_ui/control_binding.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTabWidget;

namespace orvex {

// What the window needs of the program around it.
struct ProcOptHost {
    ControlBinding::Runner Run;              // runs a handler, showing its error
    std::function<void()> RepaintAll;        // every processing window from the records
    std::function<void()> OutputNameChanged; // an option that is part of the name changed
    std::function<void()> CollectOptions;    // the handlers that re-read the options
    std::function<bool()> SurveyLoaded;
    std::function<bool()> SurferAvailable;
    // The windows it docks beside and brings forward (null: not there).
    std::function<QWidget *()> CommonProcess, CreateMaps, MapProcess, SectionProcess;
    char DecimalSeparator = '.';
};

class TProcOptForm : public QWidget {
public:
    enum Page { MainPage, OtherPage, SurfOptPage, SurfPagePage, ScaleCoefPage };

    TProcOptForm(ProcessWindows &windows, ProcOptHost host, QWidget *parent = nullptr);
    ~TProcOptForm() override;

    // Repaints every control from the records.
    void Repaint();
    // Makes a page the current one ("Options..." opens the first page, the map
    // options button of Create Maps the "SurfOpt" page).
    void ShowPage(Page page);
    Page CurrentPage() const;
    // Without the map server the "SurfOpt" and "SurfPage" pages are hidden.
    void SetMapServerPages(bool shown);
    bool MapServerPagesShown() const { return mapServerPages_; }
    // "Output Format" chosen as the user would choose it (the tool commands).
    void SelectOutputFormat(int entry);
    // Where the window stands when shown, from the windows it docks beside.
    void Place();

    QTabWidget *Pages() const { return pages_; }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildMainPage(QWidget *page);
    void BuildOtherPage(QWidget *page);
    void BuildSurfOptPage(QWidget *page);
    void BuildSurfPagePage(QWidget *page);
    void BuildScaleCoefPage(QWidget *page);
    void Dock();

    ProcessWindows &windows_;
    ProcessOptionsControls &c_;
    ProcOptHost host_;
    ControlBinding binding_;
    OptionSnapshot snapshot_;
    QTabWidget *pages_ = nullptr;
    QWidget *gridOpt_ = nullptr;
    std::array<QWidget *, 5> pageWidgets_{};
    bool mapServerPages_ = true;
    bool placing_ = false;
};

} // namespace orvex
