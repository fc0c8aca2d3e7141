// The processing windows of the workbench: Common Process (the survey to
// process, its geometry, the output name, mirrors, steps and map-server
// switches), Map Process and Section Process (what a run covers, and
// "Process"). Each is a thin view over the records of the processing session:
// a click is written into the records, the core rule runs, every window
// repaints. Map and Section Process dock below Common Process, Process Options
// beside it, and they move together.
#pragma once

#include "orvex/processing_ui/control_binding.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvex {

class ProcessingSession;
class TWorkbench;

// The Process Options window over the session's option controls, with the
// windows it docks beside; the tool commands select its "Output Format".
QWidget *NewProcessOptionsWindow(TWorkbench &workbench);

// Behaviour shared by the three windows: the binding to the records, the
// workbench's other windows, and being put back where they dock.
class TProcessFormBase : public QWidget {
public:
    TProcessFormBase(TWorkbench &workbench, ProcessingSession &session, const char *name,
                     const char *caption);
    void Repaint() { binding_.Paint(); }

protected:
    QWidget *Sibling(int which) const; // a ToolWindow, null when absent
    // Moves the window without it taking the move for the user's.
    void MoveTo(QWidget *window, QPoint topLeft);
    // The Map or Section Process window on screen, if any.
    QWidget *VisibleProcessWindow() const;
    bool Placing() const { return placing_; }
    // Brings the docked group forward, this window last (active).
    void RaiseGroup();

    TWorkbench &workbench_;
    ProcessingSession &session_;
    ControlBinding binding_;

private:
    bool placing_ = false;
};

class TForm_CommonProcess : public TProcessFormBase {
public:
    TForm_CommonProcess(TWorkbench &workbench, ProcessingSession &session);
    // Moves the process window below and Process Options beside this window.
    void DockGroup();

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
};

// What the two process windows share: docking below Common Process, closing,
// "Process" with its batch progress.
class TProcessWindow : public TProcessFormBase {
public:
    using TProcessFormBase::TProcessFormBase;
    // Below the Common Process window, left edges aligned.
    void DockBelowCommon();
    QLabel *ProgressLabel() const { return progress_; }

protected:
    void moveEvent(QMoveEvent *event) override;
    bool event(QEvent *event) override;
    void StartProcess(bool batch);
    QLabel *progress_ = nullptr;
};

class TForm_MapProcess : public TProcessWindow {
public:
    TForm_MapProcess(TWorkbench &workbench, ProcessingSession &session);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
};

class TForm_SectionProcess : public TProcessWindow {
public:
    TForm_SectionProcess(TWorkbench &workbench, ProcessingSession &session);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *lineNumber_ = nullptr;
};

} // namespace orvex
