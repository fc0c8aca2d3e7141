/*
 * Builds the processing tool windows: a Process Options window wrapped around TProcOptForm, the
 * Common Process hub, and the Map Process and Section Process windows docked below it. Each window
 * binds its widgets to fields in session.Windows through binding_, whose handlers run through
 * RunCommand and end in session.RepaintAll. Every window registers its Repaint with
 * session.AddView, so any change repaints all of them. The hub centres itself when shown and shows
 * the process window that MainForm().ProcessKind() selects. It drags its visible siblings along
 * when moved and closes them when closed. A process window moved by the user snaps back below the
 * hub 250 ms later, and its show and hide events set the Visible flags that the hub's button
 * painter reads.
 */
#include "orvex/app/process_forms.h"

#include "orvex/app/error_handler.h"
#include "orvex/app/processing_session.h"
#include "orvex/app/workbench.h"
#include "orvex/files.h"
#include "orvex/processing/collect_options.h"
#include "orvex/processing/option_rules.h"
#include "orvex/processing/runs.h"
#include "orvex/processing/writers.h"
#include "orvex/processing_ui/proc_opt_form.h"
#include "orvex/prompts.h"
#include "orvex/text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace orvex {

namespace {

// Filters in "description|pattern" form, handed to FileDialogRequest.filter by the output and
// coordinate file buttons.
const char *const kOutFilter = "Data Files (*.dat)|*.dat";
const char *const kCoordFilter = "Coordinates File (*.crd)|*.crd";

// Sets the object name and returns the same pointer, so a widget can be created and named in one
// expression.
template <typename T> T *Named(T *widget, const char *name) {
    widget->setObjectName(name);
    return widget;
}

// A width of 0 leaves the width to the layout; read-only edits show values that only painters
// write.
QLineEdit *NewEdit(QWidget *parent, const char *name, int width = 0, bool readOnly = false) {
    auto *edit = Named(new QLineEdit(parent), name);
    if (width > 0) edit->setFixedWidth(width);
    edit->setReadOnly(readOnly);
    return edit;
}

// grid is an out-parameter. The layout is built with the group as its parent, so it is owned by
// the group and lays out its children.
QGroupBox *NewGroup(QWidget *parent, const QString &title, QGridLayout *&grid) {
    auto *group = new QGroupBox(title, parent);
    grid = new QGridLayout(group);
    grid->setContentsMargins(8, 4, 8, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    return group;
}

// Disabled, so the hint shows greyed; each window adds its own copy.
QLabel *HelpLabel(QWidget *parent) {
    auto *label = Named(new QLabel("F1:  Help", parent), "Label_Help");
    label->setEnabled(false);
    return label;
}

// Callers pass width 0 for the "..." buttons and then fix them at 26 pixels.
QPushButton *NewButton(QWidget *parent, const char *name, const char *caption, int width = 75) {
    auto *button = Named(new QPushButton(caption, parent), name);
    button->setMinimumWidth(width);
    return button;
}

// An integer field of a process window: label, edit, spin button within the
// limits the records give, and optionally the clamp when the user leaves it.
struct NumberField {
    QLabel *label;
    QLineEdit *edit;
    TUpDown *spin;
};

// The spin's object name is derived from the edit's: "Edit_Map_MinStation" becomes
// "UpDown_Map_MinStation". limits is called at each step or clamp rather than once, so the current
// records' range is used. state and binding are captured by reference and must outlive the
// widgets; every caller passes fields of session.Windows and its own binding_.
NumberField BindNumber(ControlBinding &binding, QWidget *parent, const char *caption,
                       const char *editName, EditState &state, std::function<SpinLimits()> limits,
                       bool clampOnLeave, std::function<void()> afterStep = {}) {
    NumberField f{new QLabel(caption, parent), NewEdit(parent, editName, 56), new TUpDown(parent)};
    f.spin->setObjectName(QString(editName).replace("Edit_", "UpDown_"));
    binding.Edit(f.edit, state, {f.label, f.spin});
    // Each spin click steps the field within the current limits, then runs afterStep; callers pass
    // BuildOutputName there for fields that feed the output name.
    binding.Spin(f.spin, [&state, limits, afterStep](bool up) {
        StepSpinField(state, limits(), up);
        if (afterStep) afterStep();
    });
    // When clampOnLeave is false, a typed value is left as entered when focus leaves.
    if (clampOnLeave)
        QObject::connect(f.edit, &QLineEdit::editingFinished, f.edit, [&binding, &state, limits] {
            binding.Act([&state, limits] { ClampField(state, limits()); });
        });
    return f;
}

// A field takes two grid columns: label at column, edit with spin at column + 1. Column 2
// therefore fills columns 2 and 3.
void AddNumber(QGridLayout *grid, int row, int column, const NumberField &f) {
    grid->addWidget(f.label, row, column);
    grid->addWidget(EditWithSpin(f.edit, f.spin), row, column + 1);
}

} // namespace

// ---- Process Options ---------------------------------------------------------

// The Process Options window over the session's option controls; the tool
// commands select its "Output Format" through it.
QWidget *NewProcessOptionsWindow(TWorkbench &workbench) {
    // Every host callback captures the session by reference, so the session must outlive the form.
    ProcessingSession &session = workbench.Processing();
    ProcOptHost host;
    host.Run = [&session](const std::function<void()> &handler) {
        RunCommand(session.Environment.Messages, handler);
    };
    host.RepaintAll = [&session] { session.RepaintAll(); };
    host.OutputNameChanged = [&session] { session.BuildOutputName(); };
    host.CollectOptions = [&session] {
        CollectOptions(session.Engine, session.Windows, session.Environment);
    };
    host.SurveyLoaded = [&session] { return session.SurveyLoaded(); };
    host.SurferAvailable = [&session] { return session.Environment.SurferAvailable; };
    // Returns a getter that asks the workbench for the window each time it is called. The host
    // therefore gets whichever window exists then, not one fixed at this point.
    const auto window = [&workbench](ToolWindow which) {
        return [&workbench, which] { return workbench.Window(which); };
    };
    host.CommonProcess = window(ToolWindow::CommonProcess);
    host.CreateMaps = window(ToolWindow::CreateMaps);
    host.MapProcess = window(ToolWindow::MapProcess);
    host.SectionProcess = window(ToolWindow::SectionProcess);
    // The separator is read once here; later changes to session.Separator() do not reach the form.
    host.DecimalSeparator = session.Separator();
    auto *form = new TProcOptForm(session.Windows, std::move(host));
    // Registers the form with the session, so session.RepaintAll repaints it too.
    session.AddView([form] { form->Repaint(); });
    // Lets the main form's tool commands pick the output format entry directly on this form.
    workbench.MainForm().SetOutputFormatHook(
        [form](int entry) { form->SelectOutputFormat(entry); });
    return form;
}

// ---- Shared --------------------------------------------------------------------

TProcessFormBase::TProcessFormBase(TWorkbench &workbench, ProcessingSession &session,
                                   const char *name, const char *caption)
    : QWidget(nullptr, Qt::Tool), workbench_(workbench), session_(session),
      binding_(
          [&session](const std::function<void()> &handler) {
              // Handlers of every process window run through RunCommand with the session's message
              // sink; the second callback repaints all registered views afterwards.
              RunCommand(session.Environment.Messages, handler);
          },
          [&session] { session.RepaintAll(); }) {
    setObjectName(name);
    setWindowTitle(caption);
    // Every window built on this base repaints whenever the session repaints its views.
    session.AddView([this] { Repaint(); });
}

// Callers pass int(ToolWindow::X); the value is cast back and looked up in the workbench, which
// may return null.
QWidget *TProcessFormBase::Sibling(int which) const {
    return workbench_.Window(static_cast<ToolWindow>(which));
}

// Map Process is checked before Section Process. The first visible one is returned, or null when
// neither is shown.
QWidget *TProcessFormBase::VisibleProcessWindow() const {
    for (ToolWindow which : {ToolWindow::MapProcess, ToolWindow::SectionProcess})
        if (QWidget *w = Sibling(int(which)); w && w->isVisible()) return w;
    return nullptr;
}

// Returns early when the window is null or already in place, so no move is issued. placing_ marks
// the move as programmatic, so TProcessWindow::moveEvent sees Placing() and does not schedule a
// re-dock. A window that is not a TProcessFormBase, such as the options form, is moved without the
// flag.
void TProcessFormBase::MoveTo(QWidget *window, QPoint topLeft) {
    if (!window || window->pos() == topLeft) return;
    auto *form = dynamic_cast<TProcessFormBase *>(window);
    if (form) form->placing_ = true;
    window->move(topLeft);
    if (form) form->placing_ = false;
}

// Does nothing unless the hub is visible. Windows are raised process, hub, options, then this one
// last, so the window being activated ends on top of its group.
void TProcessFormBase::RaiseGroup() {
    QWidget *common = Sibling(int(ToolWindow::CommonProcess));
    if (!common || !common->isVisible()) return;
    if (QWidget *process = VisibleProcessWindow(); process && process != this) process->raise();
    if (common != this) common->raise();
    if (QWidget *options = Sibling(int(ToolWindow::ProcessOptions));
        options && options->isVisible())
        options->raise();
    raise();
}

// ---- Common Process -------------------------------------------------------------

TForm_CommonProcess::TForm_CommonProcess(TWorkbench &workbench, ProcessingSession &session)
    : TProcessFormBase(workbench, session, "TForm_CommonProcess", "Common Process") {
    // c refers into session.Windows.Common; painters and bindings keep that reference for the
    // window's lifetime.
    CommonProcessFields &c = session.Windows.Common;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);

    // "Files": the survey, the output name and the mirrors.
    QGridLayout *fg = nullptr;
    QGroupBox *files = NewGroup(this, "Files", fg);
    auto *dataLabel = new QLabel("Data File", files);
    auto *input = NewEdit(files, "Edit_InputFile", 0, true);
    auto *inputButton = NewButton(files, "SpeedButton_InputFile", "...", 0);
    inputButton->setFixedWidth(26);
    auto *outLabel = Named(new QLabel("Output File", files), "Label_OutFile");
    auto *out = NewEdit(files, "Edit_OutFile");
    auto *outButton = NewButton(files, "SpeedButton_OutFile", "...", 0);
    outButton->setFixedWidth(26);
    auto *xMirror = Named(new QCheckBox("X Mirror", files), "CheckBox_XMirror");
    auto *yMirror = Named(new QCheckBox("Y Mirror", files), "CheckBox_YMirror");
    auto *xyChange = Named(new QCheckBox("XY Change", files), "CheckBox_XYChange");
    fg->addWidget(dataLabel, 0, 0);
    fg->addWidget(input, 0, 1);
    fg->addWidget(inputButton, 0, 2);
    fg->addWidget(outLabel, 1, 0);
    fg->addWidget(out, 1, 1);
    fg->addWidget(outButton, 1, 2);
    auto *mirrors = new QHBoxLayout;
    mirrors->addWidget(xMirror);
    mirrors->addWidget(yMirror);
    mirrors->addWidget(xyChange);
    fg->addLayout(mirrors, 0, 3, 2, 1);
    fg->setColumnStretch(1, 1);
    layout->addWidget(files);

    // Each repaint copies c.InputFile into the read-only edit; the file is changed only through
    // the button below.
    binding_.Painter([input, &c] { input->setText(FromStd(c.InputFile)); });
    binding_.Action(inputButton, [this] { session_.LoadSurveyThroughDialog(); });
    binding_.Edit(out, c.OutFile, {outLabel, outButton});
    // Save dialog with an overwrite prompt. The chosen name is passed through ChangeExtension with
    // ".dat" before it is stored. A cancelled dialog yields no name and leaves OutFile unchanged.
    binding_.Action(outButton, [this] {
        FileDialogRequest request;
        request.filter = kOutFilter;
        request.overwritePrompt = true;
        if (const auto name = session_.Environment.Messages.SaveFile(request))
            session_.Windows.Common.OutFile.Text = ChangeExtension(*name, ".dat");
    });
    binding_.Check(xMirror, c.XMirror);
    binding_.Check(yMirror, c.YMirror);
    binding_.Check(xyChange, c.XYChange);

    auto *lower = new QHBoxLayout;
    layout->addLayout(lower);

    // "Data Info ": the survey's extent, kind, steps and device.
    QGridLayout *ig = nullptr;
    QGroupBox *info = NewGroup(this, "Data Info ", ig);
    auto *extentLabel = new QLabel("(Min -:- Max Station x Lines):", info);
    auto *extent = NewEdit(info, "Edit_DataInfo", 0, true);
    auto *kindLabel = new QLabel("Measurement Grid Type:", info);
    auto *kind = NewEdit(info, "Edit_MeasGridType", 0, true);
    auto *stepsLabel = new QLabel(" X Step, YStep, Kav #:", info);
    auto *xStep = NewEdit(info, "Edit_XStep", 52);
    auto *xSpin = Named(new TUpDown(info), "UpDown_XStep");
    auto *yStep = NewEdit(info, "Edit_YStep", 52);
    auto *ySpin = Named(new TUpDown(info), "UpDown_YStep");
    auto *device = NewEdit(info, "Edit_DeviceNumber", 36, true);
    ig->addWidget(extentLabel, 0, 0);
    ig->addWidget(extent, 0, 1, 1, 3);
    ig->addWidget(kindLabel, 1, 0);
    ig->addWidget(kind, 1, 1, 1, 3);
    ig->addWidget(stepsLabel, 2, 0);
    auto *steps = new QHBoxLayout;
    steps->addWidget(EditWithSpin(xStep, xSpin));
    steps->addWidget(EditWithSpin(yStep, ySpin));
    steps->addWidget(device);
    steps->addStretch();
    ig->addLayout(steps, 2, 1, 1, 3);
    lower->addWidget(info, 1);
    // Enables the labels and display-only edits from c.ControlsEnabled on each repaint. The step
    // edits and their spins are not in this list; they are bound through binding_.Edit below.
    binding_.Painter([=, &c] {
        extent->setText(FromStd(c.DataInfo));
        kind->setText(FromStd(c.MeasGridType));
        device->setText(FromStd(c.DeviceNumber));
        for (QWidget *w : {static_cast<QWidget *>(extentLabel), static_cast<QWidget *>(extent),
                           static_cast<QWidget *>(kindLabel), static_cast<QWidget *>(kind),
                           static_cast<QWidget *>(stepsLabel), static_cast<QWidget *>(device)})
            w->setEnabled(c.ControlsEnabled);
    });
    binding_.Edit(xStep, c.XStep, {xSpin});
    binding_.Edit(yStep, c.YStep, {ySpin});
    // Steps go through StepProcessingStep with the session's current decimal separator.
    binding_.Spin(xSpin, [this](bool up) {
        StepProcessingStep(session_.Windows.Common.XStep, up, session_.Separator());
    });
    binding_.Spin(ySpin, [this](bool up) {
        StepProcessingStep(session_.Windows.Common.YStep, up, session_.Separator());
    });

    // "Surfer": the map-server switches.
    QGridLayout *sg = nullptr;
    QGroupBox *surfer = NewGroup(this, "Surfer", sg);
    auto *useSurfer = Named(new QCheckBox("Use Surfer", surfer), "CheckBox_UseSurfer");
    auto *createGrid = Named(new QCheckBox("Create Grid", surfer), "CheckBox_CreateGrid");
    auto *createMap = Named(new QCheckBox("Create and Show Map", surfer), "CheckBox_CreateMap");
    sg->addWidget(useSurfer, 0, 0);
    sg->addWidget(createGrid, 1, 0);
    sg->addWidget(createMap, 2, 0);
    lower->addWidget(surfer);
    // Besides toggling c.UseSurfer, a click runs OnUseSurferClick on the Common fields.
    binding_.Check(useSurfer, c.UseSurfer, [this] { OnUseSurferClick(session_.Windows.Common); });
    binding_.Check(createGrid, c.CreateGrid);
    // Repainted as disabled on every repaint, so the box only shows c.CreateGrid.
    binding_.Painter([createGrid] { createGrid->setEnabled(false); }); // display only
    binding_.Check(createMap, c.CreateMap);

    auto *buttons = new QVBoxLayout;
    auto *options = NewButton(this, "Button_Settings", "Options...");
    auto *maps = NewButton(this, "Button_Maps", "Maps...");
    auto *sections = NewButton(this, "Button_Sections", "Sections...");
    auto *close = NewButton(this, "Button2", "Close");
    for (QPushButton *b : {options, maps, sections, close})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(HelpLabel(this));
    lower->addLayout(buttons);
    // Opens Process Options on its main page, shows it and raises it. Nothing happens when the
    // sibling is missing or is not a TProcOptForm.
    binding_.Action(options, [this] {
        if (auto *form = dynamic_cast<TProcOptForm *>(Sibling(int(ToolWindow::ProcessOptions)))) {
            form->ShowPage(TProcOptForm::MainPage);
            form->show();
            form->raise();
        }
    });
    binding_.Action(maps, [this] {
        if (QWidget *w = Sibling(int(ToolWindow::MapProcess))) w->show();
    });
    binding_.Action(sections, [this] {
        if (QWidget *w = Sibling(int(ToolWindow::SectionProcess))) w->show();
    });
    // Close is wired directly rather than through binding_; closeEvent then closes the sibling
    // windows.
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Each process window disables the other's button while it is shown.
    binding_.Painter([this, maps, sections] {
        maps->setEnabled(!session_.Windows.Section.Visible);
        sections->setEnabled(!session_.Windows.Map.Visible);
    });

    // One width for the hub and the windows docked below it (created before it).
    int width = std::max(592, sizeHint().width());
    // Width is the largest of 592 and the size hints of the hub and both process windows. For
    // example, a hub hint of 600 and a map hint of 640 give 640.
    for (ToolWindow which : {ToolWindow::MapProcess, ToolWindow::SectionProcess})
        if (QWidget *w = Sibling(int(which))) width = std::max(width, w->sizeHint().width());
    resize(width, std::max(183, sizeHint().height()));
    // The process windows take that width and keep their own heights, so they line up under the
    // hub when docked.
    for (ToolWindow which : {ToolWindow::MapProcess, ToolWindow::SectionProcess})
        if (QWidget *w = Sibling(int(which))) w->resize(width, w->height());
    // Fills every bound widget once before the first show.
    Repaint();
}

// Spontaneous show events, those delivered by the window system, skip the layout below. Only a
// show requested by the program re-centres the group.
void TForm_CommonProcess::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    // Centred together with the window below it and Process Options beside it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QWidget *section = Sibling(int(ToolWindow::SectionProcess));
    QWidget *options = Sibling(int(ToolWindow::ProcessOptions));
    const int below = section ? section->frameGeometry().height() : 0;
    const int beside = options ? options->frameGeometry().width() : 0;
    const QRect frame = frameGeometry();
    MoveTo(this, QPoint(int(std::lround(screen.width() / 2.0 - (frame.width() + beside) / 2.0)),
                        int(std::lround(screen.height() / 2.0 - (frame.height() + below) / 2.0))));
    // ProcessKind 0 selects Map Process; any other value selects Section Process.
    const ToolWindow process = workbench_.MainForm().ProcessKind() == 0
                                   ? ToolWindow::MapProcess
                                   : ToolWindow::SectionProcess;
    if (QWidget *w = Sibling(int(process))) w->show();
}

// QRect::bottom() and right() are the last pixel inside the frame, so +1 places a sibling directly
// against the hub without overlap.
void TForm_CommonProcess::DockGroup() {
    const QRect frame = frameGeometry();
    if (QWidget *process = VisibleProcessWindow())
        MoveTo(process, QPoint(frame.left(), frame.bottom() + 1));
    if (QWidget *options = Sibling(int(ToolWindow::ProcessOptions));
        options && options->isVisible())
        MoveTo(options, QPoint(frame.right() + 1, frame.top()));
}

// Moves made while hidden do not drag the siblings.
void TForm_CommonProcess::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (isVisible()) DockGroup();
}

// Siblings are closed before the hub's own close event completes, so Section Process runs its hide
// handling first.
void TForm_CommonProcess::closeEvent(QCloseEvent *event) {
    for (ToolWindow which :
         {ToolWindow::MapProcess, ToolWindow::SectionProcess, ToolWindow::ProcessOptions})
        if (QWidget *w = Sibling(int(which))) w->close();
    QWidget::closeEvent(event);
}

// Activating the hub raises the visible process window and Process Options, so the group comes
// forward together.
bool TForm_CommonProcess::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) {
        if (QWidget *process = VisibleProcessWindow()) process->raise();
        if (QWidget *options = Sibling(int(ToolWindow::ProcessOptions));
            options && options->isVisible())
            options->raise();
    }
    return QWidget::event(event);
}

// ---- The process windows ---------------------------------------------------------

void TProcessWindow::DockBelowCommon() {
    // With the hub hidden or missing, the window stays where it is.
    QWidget *common = Sibling(int(ToolWindow::CommonProcess));
    if (!common || !common->isVisible()) return;
    MoveTo(this, QPoint(common->frameGeometry().left(), common->frameGeometry().bottom() + 1));
}

// Moves made through MoveTo are skipped through Placing(), as are moves while hidden.
void TProcessWindow::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    if (Placing() || !isVisible()) return;
    // Released after a move by the user: back below the Common Process window.
    QTimer::singleShot(250, this, [this] { DockBelowCommon(); });
}

bool TProcessWindow::event(QEvent *event) {
    // Activating either process window raises the whole group, with this window on top.
    if (event->type() == QEvent::WindowActivate) RaiseGroup();
    return QWidget::event(event);
}

// batch is passed straight to session_.Process. Progress shows as "Run 2 of 5", and a count of 0
// clears the label. repaint() paints at once instead of queuing an update, so the text appears
// while Process is still running in this call.
void TProcessWindow::StartProcess(bool batch) {
    session_.Process(batch, [this](int run, int count) {
        progress_->setText(count > 0 ? QString("Run %1 of %2").arg(run).arg(count) : QString());
        progress_->repaint();
    });
}

// ---- Map Process -------------------------------------------------------------------

TForm_MapProcess::TForm_MapProcess(TWorkbench &workbench, ProcessingSession &session)
    : TProcessWindow(workbench, session, "TForm_MapProcess", "Map Process") {
    // m refers into session.Windows.Map and is captured by the limit getters and painters.
    MapProcessFields &m = session.Windows.Map;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);
    // Passed as afterStep only to the frequency fields, which feed the output name.
    const auto name = [this] { session_.BuildOutputName(); };
    // These getters read the limits at each call, so steps and clamps follow the currently loaded
    // records.
    const auto stations = [&m] { return m.StationLimits; };
    const auto lines = [&m] { return m.LineLimits; };

    // Orthogonal survey.
    QGridLayout *og = nullptr;
    QGroupBox *ort = NewGroup(this, "Parameters To Process", og);
    ort->setObjectName("GroupBox_OrtGrid");
    auto *ortRadio = Named(new QRadioButton("Ortogonal Grid", ort), "RadioButton_Map_OrtGrid");
    // The frequency edit is made read-only below, so only the spin changes it. It always uses the
    // fixed kFrequencyLimits, and each step rebuilds the output name.
    const NumberField freq = BindNumber(
        binding_, ort, "Frequency Number", "Edit_Map_OrtGrid_NFreq", m.OrtNFreq,
        [] { return kFrequencyLimits; }, false, name);
    freq.edit->setReadOnly(true);
    auto *allFreq = Named(new QCheckBox("All Frequencies", ort), "CheckBox_AllFreq");
    // Station and line bounds are clamped to the survey's limits when the user leaves the edit;
    // they do not rebuild the output name.
    const NumberField minStation = BindNumber(binding_, ort, "Min Station", "Edit_Map_MinStation",
                                              m.MinStation, stations, true);
    const NumberField maxStation = BindNumber(binding_, ort, "Max Station", "Edit_Map_MaxStation",
                                              m.MaxStation, stations, true);
    const NumberField minLine =
        BindNumber(binding_, ort, "Min Line", "Edit_Map_MinProfile", m.MinLine, lines, true);
    const NumberField maxLine =
        BindNumber(binding_, ort, "Max Line", "Edit_Map_MaxProfile", m.MaxLine, lines, true);
    og->addWidget(ortRadio, 0, 0, 1, 2);
    AddNumber(og, 1, 0, freq);
    og->addWidget(allFreq, 1, 2, 1, 2);
    AddNumber(og, 2, 0, minStation);
    AddNumber(og, 2, 2, maxStation);
    AddNumber(og, 3, 0, minLine);
    AddNumber(og, 3, 2, maxLine);
    og->setColumnStretch(4, 1);
    groups->addWidget(ort, 1);
    binding_.Check(allFreq, m.AllFreq);

    // Chaotic survey.
    QGridLayout *cg = nullptr;
    QGroupBox *cha = NewGroup(this, "Parameters to Process", cg);
    cha->setObjectName("GroupBox_ChaoticGrid");
    auto *chaRadio = Named(new QRadioButton("Chaotic Grid", cha), "RadioButton_Map_ChaoticGrid");
    auto *gps = Named(new QCheckBox("GPS Coord", cha), "CheckBox_GPSCoord");
    auto *coordLabel = new QLabel("Coord File", cha);
    auto *coord = NewEdit(cha, "Edit_Map_CoordFile");
    auto *coordButton = NewButton(cha, "SpeedButton_Map_CoordFile", "...", 0);
    coordButton->setFixedWidth(26);
    // Same arrangement as the orthogonal frequency field, bound to m.ChaNFreq instead.
    const NumberField chaFreq = BindNumber(
        binding_, cha, "Frequency Number", "Edit_Map_ChaoticGrid_NFreq", m.ChaNFreq,
        [] { return kFrequencyLimits; }, false, name);
    chaFreq.edit->setReadOnly(true);
    auto *chaAll = Named(new QCheckBox("All", cha), "CheckBox_Chao_AllFreq");
    // Chaotic stations have their own limits, separate from the orthogonal ones.
    const auto chaStations = [&m] { return m.ChaStationLimits; };
    const NumberField chaMin = BindNumber(binding_, cha, "Min Station", "Edit_Map_Cha_MinStation",
                                          m.ChaMinStation, chaStations, true);
    const NumberField chaMax = BindNumber(binding_, cha, "Max Station", "Edit_Map_Cha_MaxStation",
                                          m.ChaMaxStation, chaStations, true);
    cg->addWidget(chaRadio, 0, 0, 1, 2);
    cg->addWidget(gps, 0, 2, 1, 2);
    cg->addWidget(coordLabel, 1, 0);
    auto *coordRow = new QHBoxLayout;
    coordRow->addWidget(coord, 1);
    coordRow->addWidget(coordButton);
    cg->addLayout(coordRow, 1, 1, 1, 3);
    AddNumber(cg, 2, 0, chaFreq);
    cg->addWidget(chaAll, 2, 2, 1, 2);
    AddNumber(cg, 3, 0, chaMin);
    AddNumber(cg, 3, 2, chaMax);
    cg->setColumnStretch(1, 1);
    groups->addWidget(cha, 1);
    // Besides toggling m.GPSCoord, a click runs OnGPSCoordClick on the Map fields.
    binding_.Check(gps, m.GPSCoord, [this] { OnGPSCoordClick(session_.Windows.Map); });
    binding_.Edit(coord, m.CoordFile, {coordLabel, coordButton});
    // Only the first chosen file is used. An empty result, as on cancel, leaves CoordFile
    // unchanged.
    binding_.Action(coordButton, [this] {
        FileDialogRequest request;
        request.filter = kCoordFilter;
        const std::vector<std::string> chosen = session_.Environment.Messages.OpenFiles(request);
        if (!chosen.empty()) session_.Windows.Map.CoordFile.Text = chosen.front();
    });
    binding_.Check(chaAll, m.ChaAllFreq);
    // The radios mirror m.OrtGrid on each repaint.
    binding_.Painter([&m, ortRadio, chaRadio] {
        ortRadio->setChecked(m.OrtGrid);
        chaRadio->setChecked(!m.OrtGrid);
        ortRadio->setEnabled(false); // they show the survey's kind only
        chaRadio->setEnabled(false);
    });

    auto *bottom = new QHBoxLayout;
    progress_ = Named(new QLabel(this), "Label_Progress");
    auto *process = NewButton(this, "Button_MapProcess", "Process");
    auto *close = NewButton(this, "Button_MapClose", "Close");
    bottom->addWidget(HelpLabel(this));
    bottom->addWidget(progress_, 1);
    bottom->addWidget(process);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The Process button follows m.ProcessEnabled on each repaint.
    binding_.Painter([&m, process] { process->setEnabled(m.ProcessEnabled); });
    // Processing is a batch when either "All Frequencies" or the chaotic "All" box is checked.
    connect(process, &QPushButton::clicked, this, [this] {
        const MapProcessFields &map = session_.Windows.Map;
        StartProcess(map.AllFreq.Checked || map.ChaAllFreq.Checked);
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // At least 592x183, grown to the size hint when the contents need more.
    resize(QSize(592, 183).expandedTo(sizeHint()));
    Repaint();
}

// Programmatic shows only. The window docks first, then inside session_.Act it marks Map as
// visible, prepares the process windows and rebuilds the output name. The Visible flag makes the
// hub disable its Sections button.
void TForm_MapProcess::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    DockBelowCommon();
    session_.Act([this] {
        session_.Windows.Map.Visible = true;
        PrepareProcessWindows(session_.Engine, session_.Windows);
        session_.BuildOutputName();
    });
}

// Clears the flag and repaints all views directly rather than through Act, so the hub's Sections
// button is enabled again.
void TForm_MapProcess::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    session_.Windows.Map.Visible = false;
    session_.RepaintAll();
}

// ---- Section Process ---------------------------------------------------------------

TForm_SectionProcess::TForm_SectionProcess(TWorkbench &workbench, ProcessingSession &session)
    : TProcessWindow(workbench, session, "TForm_SectionProcess", "Section Process") {
    // s refers into session.Windows.Section for the painters and getters below.
    SectionProcessFields &s = session.Windows.Section;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    auto *groups = new QHBoxLayout;
    layout->addLayout(groups);
    const auto name = [this] { session_.BuildOutputName(); };
    const auto stations = [&s] { return s.StationLimits; };
    const auto lines = [&s] { return s.LineLimits; };

    // "Freq To Process": two columns of seven, number and frequency.
    QGridLayout *fg = nullptr;
    QGroupBox *freqs = NewGroup(this, "Freq To Process", fg);
    fg->setVerticalSpacing(0);
    // Fourteen names indexed by k, so kChannelCount must not exceed 14.
    static const char *const kBoxNames[] = {
        "CheckBox_Section_1stFreq",  "CheckBox_Section_2ndFreq",  "CheckBox_Section_3rdFreq",
        "CheckBox_Section_4thFreq",  "CheckBox_Section_5thFreq",  "CheckBox_Section_6thFreq",
        "CheckBox_Section_7thFreq",  "CheckBox_Section_8thFreq",  "CheckBox_Section_9thFreq",
        "CheckBox_Section_10thFreq", "CheckBox_Section_11thFreq", "CheckBox_Section_12thFreq",
        "CheckBox_Section_13thFreq", "CheckBox_Section_14thFreq"};
    // Header pairs sit over columns 0–1 and 2–3.
    for (int column : {0, 2}) {
        fg->addWidget(new QLabel("N", freqs), 0, column);
        fg->addWidget(new QLabel("f, kHz", freqs), 0, column + 1);
    }
    for (int k = 0; k < kChannelCount; ++k) {
        auto *number = new QLabel(QString::number(k + 1), freqs);
        auto *box = Named(new QCheckBox(freqs), kBoxNames[k]);
        // Channels 0–6 fill rows 1–7 of column 0, and channels 7–13 fill column 2. For example, k
        // = 9 gives row 3, column 2.
        const int row = 1 + k % 7, column = k / 7 * 2;
        fg->addWidget(number, row, column);
        fg->addWidget(box, row, column + 1);
        CheckState &state = s.Freq[size_t(k)];
        binding_.Check(box, state);
        // The checkbox caption comes from FreqCaptions, and the number label's enabled state
        // follows the channel's CheckState.
        binding_.Painter([box, number, &s, &state, k] {
            box->setText(FromStd(s.FreqCaptions[size_t(k)]));
            number->setEnabled(state.Enabled);
        });
    }
    fg->setColumnMinimumWidth(1, 70);
    groups->addWidget(freqs);

    // The direction, the line or station it follows, and the batch box.
    QGridLayout *dg = nullptr;
    QGroupBox *direction = NewGroup(this, "Section Along Direction Of Orthogonal Data Grid", dg);
    auto *along = Named(new QRadioButton("Along Line Section", direction),
                        "RadioButton_Section_AlongProfile");
    auto *across = Named(new QRadioButton("Across Line Section", direction),
                         "RadioButton_Section_CrossProfile");
    // Line and station numbers rebuild the output name on each spin step. Only the station number
    // is clamped on leaving; the line number is clamped by Enter in eventFilter.
    const NumberField line =
        BindNumber(binding_, direction, "Line Number", "Edit_Section_ProfileNumber", s.LineNumber,
                   lines, false, name);
    const NumberField station =
        BindNumber(binding_, direction, "Station Number", "Edit_Section_StationNumber",
                   s.StationNumber, stations, true, name);
    // A number left with Tab or a click elsewhere names the output as Enter
    // does: a run must never write one line's section under another's name,
    // over that line's own table.
    for (QLineEdit *edit : {line.edit, station.edit})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            // Text that is not an integer leaves the output name as it was.
            long long number = 0;
            if (TryParseInteger(edit->text().toStdString(), number))
                binding_.Act([this] { session_.BuildOutputName(); });
        });
    auto *all = Named(new QCheckBox("All Sections", direction), "CheckBox_AllSections");
    dg->addWidget(along, 0, 0, 1, 2);
    dg->addWidget(across, 1, 0, 1, 2);
    AddNumber(dg, 2, 0, line);
    AddNumber(dg, 3, 0, station);
    dg->addWidget(all, 4, 0, 1, 2);
    dg->setColumnStretch(2, 1);
    dg->setRowStretch(5, 1);
    groups->addWidget(direction, 1);
    // Both radios share one handler. along->isChecked() is true after a click on "Along" and false
    // after a click on "Across".
    for (QRadioButton *button : {along, across})
        connect(button, &QRadioButton::clicked, this, [this, along] {
            binding_.Act([this, along] {
                OnSectionDirectionClick(session_.Windows.Section, along->isChecked());
                session_.BuildOutputName();
            });
        });
    // The radios share a parent and are auto-exclusive, so checking the one s.AlongLine selects
    // unchecks the other.
    binding_.Painter([&s, along, across] {
        (s.AlongLine ? along : across)->setChecked(true);
        along->setEnabled(s.DirectionEnabled);
        across->setEnabled(s.DirectionEnabled);
    });
    binding_.Check(all, s.AllSections);
    // Enter in "Line Number" clamps it; a text that is no integer is warned about.
    lineNumber_ = line.edit;
    // Enter keys on this edit are routed through eventFilter.
    line.edit->installEventFilter(this);

    // "Parameters To Process": depth scale, station and line stretches.
    QGridLayout *pg = nullptr;
    QGroupBox *params = NewGroup(this, "Parameters To Process", pg);
    auto *depthLabel = new QLabel("Depth Sc.", params);
    auto *depth = NewEdit(params, "Edit_Section_DepthScale", 56);
    pg->addWidget(depthLabel, 0, 0);
    pg->addWidget(depth, 0, 1);
    // The depth scale is free text with no spin or clamp.
    binding_.Edit(depth, s.DepthScale, {depthLabel});
    // The fields are built in place. Their widgets are parented to params, and their handlers hold
    // only the captured state and limits.
    AddNumber(pg, 1, 0,
              BindNumber(binding_, params, "Min Station", "Edit_Section_MinStation", s.MinStation,
                         stations, true));
    AddNumber(pg, 2, 0,
              BindNumber(binding_, params, "Max Station", "Edit_Section_MaxStation", s.MaxStation,
                         stations, true));
    AddNumber(pg, 3, 0,
              BindNumber(binding_, params, "Min Line", "Edit_Section_MinProfile", s.MinLine, lines,
                         true));
    AddNumber(pg, 4, 0,
              BindNumber(binding_, params, "Max Line", "Edit_Section_MaxProfile", s.MaxLine, lines,
                         true));
    pg->setRowStretch(5, 1);
    groups->addWidget(params);

    auto *bottom = new QHBoxLayout;
    progress_ = Named(new QLabel(this), "Label_Progress");
    auto *process = NewButton(this, "Button_SectionProcess", "Process");
    auto *close = NewButton(this, "Button_SectionClose", "Close");
    bottom->addWidget(HelpLabel(this));
    bottom->addWidget(progress_, 1);
    bottom->addWidget(process);
    bottom->addWidget(close);
    layout->addLayout(bottom);
    // The Process button follows s.ProcessEnabled on each repaint.
    binding_.Painter([&s, process] { process->setEnabled(s.ProcessEnabled); });
    // Processing is a batch exactly when "All Sections" is checked.
    connect(process, &QPushButton::clicked, this,
            [this] { StartProcess(session_.Windows.Section.AllSections.Checked); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    // At least 592x231, grown to the size hint when needed.
    resize(QSize(592, 231).expandedTo(sizeHint()));
    Repaint();
}

// Reacts only to Return or keypad Enter on the line-number edit; every other event passes through
// unhandled.
bool TForm_SectionProcess::eventFilter(QObject *watched, QEvent *event) {
    if (watched != lineNumber_ || event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    binding_.Act([this] {
        // When the clamp fails, the warning goes to both the status text and a message, and the
        // output name is not rebuilt.
        if (!ClampLineNumberOnEnter(session_.Windows.Section)) {
            session_.Engine.StatusText = kWrongStationNumber;
            session_.Environment.Messages.Warn(kWrongStationNumber);
            return;
        }
        session_.BuildOutputName();
    });
    // Because the key is consumed, the edit never sees Enter. Its own editingFinished name rebuild
    // then fires only when focus leaves.
    return true; // the key is consumed
}

// Programmatic shows only. The window docks below the hub, then applies the Section show rules
// before preparing the windows and rebuilding the output name, all in one session_.Act.
void TForm_SectionProcess::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (event->spontaneous()) return;
    DockBelowCommon();
    session_.Act([this] {
        OnSectionWindowShown(session_.Windows);
        PrepareProcessWindows(session_.Engine, session_.Windows);
        session_.BuildOutputName();
    });
}

// Programmatic hides only. OnSectionWindowClosed gets whether a survey is loaded, and RepaintAll
// then refreshes the hub's buttons.
void TForm_SectionProcess::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) return;
    OnSectionWindowClosed(session_.Windows, session_.SurveyLoaded());
    session_.RepaintAll();
}

} // namespace orvex
