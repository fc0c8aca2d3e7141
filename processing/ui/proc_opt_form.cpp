/*
 * Builds the five-tab Process Options tool window over the shared option record `windows.Options`
 * (held as `c_`) and keeps the controls and that record in step. Each Build function creates one
 * page's widgets and registers them with `binding_`, together with the rule or collection handlers
 * a click must run and the painters that write the record back into controls; `Repaint` asks
 * `binding_` to paint them all. Showing the window saves a snapshot of the options, and Cancel
 * restores it. `Place` then positions the window beside the Common Process window, beside the
 * Create Maps window, or at the screen centre. A move made by the user schedules `Dock`, which
 * pulls the window back beside its anchor, and activating the window raises the related windows
 * with it.
 */
#include "orvex/processing_ui/proc_opt_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace orvex {

namespace {

// Tab captions in the order of the `Page` values, so index `i` here, in `pageWidgets_` and in
// `Page(i)` is the same tab; the ampersand marks the Alt shortcut letter, so only Main and Other
// get one.
const char *const kPageTitles[] = {"&Main", "&Other", "SurfOpt", "SurfPage", "Scale Coef"};

// Every control gets an object name because lookups by `findChild` reach controls only through
// that name.
QCheckBox *NewCheck(QWidget *parent, const char *name, const char *caption) {
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// Edits have a fixed width, 64 pixels unless the caller passes a narrower one for short numbers.
QLineEdit *NewEdit(QWidget *parent, const char *name, int width = 64) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(width);
    return edit;
}

TUpDown *NewSpin(QWidget *parent, const QString &name) {
    auto *spin = new TUpDown(parent);
    spin->setObjectName(name);
    return spin;
}

} // namespace

// `binding_` is given `host_.Run`, through which its handlers run, and the repaint callback only
// when the host set one; otherwise it gets an empty function. It reads `host_`, not the moved-from
// parameter.
TProcOptForm::TProcOptForm(ProcessWindows &windows, ProcOptHost host, QWidget *parent)
    : QWidget(parent, Qt::Tool), windows_(windows), c_(windows.Options), host_(std::move(host)),
      binding_(host_.Run, host_.RepaintAll ? host_.RepaintAll : std::function<void()>{}) {
    setObjectName("TProcOptForm");
    setWindowTitle("Process Options");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 6);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");
    pages_->setUsesScrollButtons(false);
    pages_->setDocumentMode(false);
    layout->addWidget(pages_, 1);
    // One plain widget per tab, stored by `Page` index, so later code can address a tab by `Page`
    // even after `SetMapServerPages` hides some tabs and their positions no longer match.
    for (int i = 0; i < 5; ++i) {
        pageWidgets_[size_t(i)] = new QWidget;
        pageWidgets_[size_t(i)]->setObjectName(QString("TabSheet_%1").arg(i + 1));
        pages_->addTab(pageWidgets_[size_t(i)], kPageTitles[i]);
    }
    BuildMainPage(pageWidgets_[MainPage]);
    BuildOtherPage(pageWidgets_[OtherPage]);
    BuildSurfOptPage(pageWidgets_[SurfOptPage]);
    BuildSurfPagePage(pageWidgets_[SurfPagePage]);
    BuildScaleCoefPage(pageWidgets_[ScaleCoefPage]);

    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    auto *cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Button_Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // Ok only closes. Each control has already written its value into the record when it changed,
    // so there is nothing to copy back.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // Cancel puts back only what the last show saved. Items outside the snapshot, such as page
    // size and the log switch, keep their new values. Because units and component are restored,
    // the output name is rebuilt once before the window closes.
    connect(cancel, &QPushButton::clicked, this, [this] {
        binding_.Act([this] {
            RestoreOptionSnapshot(c_, snapshot_, host_.DecimalSeparator);
            // The restored units and component are part of the output name.
            if (host_.OutputNameChanged) host_.OutputNameChanged();
        });
        close();
    });

    pages_->setCurrentIndex(ScaleCoefPage); // the window first opens on "Scale Coef"
    // The initial states obey the rules before the first click.
    ApplyRulesOnCreation(c_);
    // `expandedTo` takes the larger value in each dimension, so the window is at least 223 by 442
    // pixels and grows to its size hint when the pages need more.
    resize(QSize(223, 442).expandedTo(sizeHint()));
    // Fills every control from the record only after `ApplyRulesOnCreation` has set their enabled
    // states.
    Repaint();
}

TProcOptForm::~TProcOptForm() = default;

// Each radio group's handler first reruns its option rule and then rebuilds the output name, since
// those choices feed it. The log switch has no handler at all, and "1D Inv" only rebuilds the
// name.
void TProcOptForm::BuildMainPage(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    v->setSpacing(3);
    // Rebuilds the output name only when the host supplied that callback.
    const auto name = [this] {
        if (host_.OutputNameChanged) host_.OutputNameChanged();
    };
    // The options are read back only when the host supplies both a collector and a survey test; if
    // either is missing, the click changes the record alone.
    const auto collect = [this] {
        // Nothing to read the calibration for before a survey is loaded.
        if (host_.CollectOptions && host_.SurveyLoaded && host_.SurveyLoaded())
            host_.CollectOptions();
    };

    auto *units = new TRadioGroup("Output Units", 4, 2, page);
    units->setObjectName("RadioGroup_OutputUnits");
    binding_.Choice(units, c_.OutputUnits, [this, name] {
        OnOutputUnitsClick(c_);
        name();
    });
    v->addWidget(units);
    auto *log = NewCheck(page, "CheckBox_LogValues", "Apply Log10");
    binding_.Check(log, c_.LogValues);
    v->addWidget(log);

    auto *component = new TRadioGroup("Field Component", 4, 2, page);
    component->setObjectName("RadioGroup_FieldComponent");
    binding_.Choice(component, c_.FieldComponent, [this, name] {
        UpdateOptionRules(c_);
        name();
    });
    v->addWidget(component);

    auto *format = new TRadioGroup("Output Format", 4, 2, page);
    format->setObjectName("RadioGroup_OutputFormat");
    // The format rules also take whether a survey is loaded and whether the surfer program is
    // available. A host callback that is missing counts as false.
    binding_.Choice(format, c_.OutputFormat, [this, name] {
        OnOutputFormatClick(c_, windows_.Common, host_.SurveyLoaded && host_.SurveyLoaded(),
                            host_.SurferAvailable && host_.SurferAvailable());
        name();
    });
    v->addWidget(format);
    auto *inv = NewCheck(page, "CheckBox_InvHeader", "1D Inv");
    binding_.Check(inv, c_.InvHeader, name);
    v->addWidget(inv);

    auto *signal = new TRadioGroup("Signal Type", 3, 2, page);
    signal->setObjectName("RadioGroup_SignalType");
    binding_.Choice(signal, c_.SignalType, [this, name] {
        UpdateOptionRules(c_);
        name();
    });
    v->addWidget(signal);

    auto *custom = new QGroupBox("Custom Signal Processing", page);
    custom->setObjectName("GroupBox_CustomSignal");
    auto *grid = new QGridLayout(custom);
    grid->setContentsMargins(6, 2, 6, 4);
    grid->setVerticalSpacing(2);
    auto *phase = NewCheck(custom, "CheckBox_PhaseCorrection", "Phase Correction");
    auto *byFreq = NewCheck(custom, "CheckBox_Freq2Norm", "By Freq.");
    auto *byCurrent = NewCheck(custom, "CheckBox_CurrentNorm", "By Current");
    auto *minusAir = NewCheck(custom, "CheckBox_MinusAir", "Substract Zero");
    grid->addWidget(phase, 0, 0, 1, 2);
    grid->addWidget(byCurrent, 1, 0);
    grid->addWidget(byFreq, 1, 1);
    grid->addWidget(minusAir, 2, 0, 1, 2);
    // Phase Correction reruns only its own rule. By Current reruns its rule, which decides whether
    // By Freq. may be used, and then collects.
    binding_.Check(phase, c_.PhaseCorrection, [this] { OnPhaseCorrectionClick(c_); });
    binding_.Check(byCurrent, c_.CurrentNorm, [this, collect] {
        OnCurrentNormClick(c_);
        collect();
    });
    binding_.Check(byFreq, c_.Freq2Norm, collect);
    binding_.Check(minusAir, c_.MinusAir, collect);
    v->addWidget(custom);
    v->addStretch();
}

void TProcOptForm::BuildOtherPage(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    v->setSpacing(3);
    // Each Apply box reruns `UpdateLimitControls`, which enables or disables the Min and Max edits
    // that box governs.
    const auto limits = [this] { UpdateLimitControls(c_); };
    // A group with "Apply" and two labelled edits.
    const auto rangeGroup = [&](const char *title, const char *boxName, CheckState &apply,
                                const char *minName, EditState &min, const char *maxName,
                                EditState &max) {
        auto *group = new QGroupBox(title, page);
        auto *grid = new QGridLayout(group);
        grid->setContentsMargins(6, 2, 6, 4);
        auto *box = NewCheck(group, boxName, "Apply");
        auto *minLabel = new QLabel("Min:", group);
        auto *maxLabel = new QLabel("Max:", group);
        auto *minEdit = NewEdit(group, minName, 56);
        auto *maxEdit = NewEdit(group, maxName, 56);
        grid->addWidget(box, 0, 0, 1, 4);
        grid->addWidget(minLabel, 1, 0);
        grid->addWidget(minEdit, 1, 1);
        grid->addWidget(maxLabel, 1, 2);
        grid->addWidget(maxEdit, 1, 3);
        grid->setColumnStretch(4, 1);
        binding_.Check(box, apply, limits);
        binding_.Edit(minEdit, min, {minLabel});
        binding_.Edit(maxEdit, max, {maxLabel});
        v->addWidget(group);
        return group;
    };
    rangeGroup("Voltage Limits, mkV", "CheckBox_VoltLimits", c_.VoltLimits, "Edit_VoltLimits_Min",
               c_.VoltMin, "Edit_VoltLimits_Max", c_.VoltMax);
    rangeGroup("Apparent Limits", "CheckBox_AppLimits", c_.AppLimits, "Edit_AppLimits_Min",
               c_.AppMin, "Edit_AppLimits_Max", c_.AppMax)
        ->setToolTip("mSim/m or Ohm*m");

    auto *filter = new QGroupBox("Sounding Curve Filter", page);
    auto *fg = new QGridLayout(filter);
    fg->setContentsMargins(6, 2, 6, 4);
    auto *apply = NewCheck(filter, "CheckBox_SFilter", "Apply");
    auto *pointsLabel = new QLabel("NPoints:", filter);
    auto *points = NewEdit(filter, "Edit_SFilterNPoints", 36);
    // NPoints cannot be typed; only its spin buttons change it, and `StepSpinField` keeps it
    // within `kFilterPointsLimits`. The degree edit stays typeable as well as spinnable.
    points->setReadOnly(true);
    auto *pointsSpin = NewSpin(filter, "UpDown_SFilterNPoints");
    auto *degreeLabel = new QLabel("Degree:", filter);
    auto *degree = NewEdit(filter, "Edit_SFilterDegree", 36);
    auto *degreeSpin = NewSpin(filter, "UpDown_SFilterDegree");
    fg->addWidget(apply, 0, 0, 1, 4);
    fg->addWidget(pointsLabel, 1, 0);
    fg->addWidget(EditWithSpin(points, pointsSpin), 1, 1);
    fg->addWidget(degreeLabel, 1, 2);
    fg->addWidget(EditWithSpin(degree, degreeSpin), 1, 3);
    fg->setColumnStretch(4, 1);
    binding_.Check(apply, c_.SFilter, limits);
    binding_.Edit(points, c_.SFilterNPoints, {pointsLabel, pointsSpin});
    binding_.Edit(degree, c_.SFilterDegree, {degreeLabel, degreeSpin});
    binding_.Spin(pointsSpin,
                  [this](bool up) { StepSpinField(c_.SFilterNPoints, kFilterPointsLimits, up); });
    binding_.Spin(degreeSpin,
                  [this](bool up) { StepSpinField(c_.SFilterDegree, kFilterDegreeLimits, up); });
    v->addWidget(filter);

    auto *coords = new TRadioGroup("Coordinates Type", 2, 1, page);
    coords->setObjectName("RadioGroup_CoordType");
    binding_.Choice(coords, c_.CoordType);
    v->addWidget(coords);

    // Same guard as on the Main page: the protocol and current-file switches re-collect the
    // options only while a survey is loaded.
    const auto collect = [this] {
        if (host_.CollectOptions && host_.SurveyLoaded && host_.SurveyLoaded())
            host_.CollectOptions();
    };
    auto *files = new QHBoxLayout;
    auto *protocol = new QGroupBox("Protocol", page);
    auto *pl = new QVBoxLayout(protocol);
    pl->setContentsMargins(6, 2, 6, 4);
    auto *logFile = NewCheck(protocol, "CheckBox_CreateLogFile", "Create Log File");
    pl->addWidget(logFile);
    auto *current = new QGroupBox("Current File", page);
    auto *cl = new QVBoxLayout(current);
    cl->setContentsMargins(6, 2, 6, 4);
    auto *currentFile = NewCheck(current, "CheckBox_CreateCurrentFile", "Create");
    cl->addWidget(currentFile);
    binding_.Check(logFile, c_.CreateLogFile, collect);
    binding_.Check(currentFile, c_.CreateCurrentFile, collect);
    files->addWidget(protocol);
    files->addWidget(current);
    v->addLayout(files);
    v->addStretch();
}

void TProcOptForm::BuildSurfOptPage(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    auto *grid = new QGroupBox("GridOpt", page);
    grid->setObjectName("GroupBox_GridOpt");
    auto *g = new QGridLayout(grid);
    g->setContentsMargins(6, 4, 6, 4);
    g->setVerticalSpacing(4);
    // Each "D" box reruns `UpdateDefaultBoxes`, which enables the edits the box no longer covers.
    // For example, clicking Num Breaks "D" enables Num Rows and Num Columns and disables RSquared.
    const auto boxes = [this] { UpdateDefaultBoxes(c_); };
    // Shared grid row counter. `spinRow` advances it after each row, and it is reset to 0 before
    // the Nodes group is filled.
    int row = 0;
    // A labelled edit with a spin button and its "D" box.
    const auto spinRow = [&](QWidget *parent, QGridLayout *layout, const char *caption,
                             const char *editName, EditState &state, SpinLimits limits,
                             QCheckBox *defaultBox) {
        auto *label = new QLabel(caption, parent);
        auto *edit = NewEdit(parent, editName, 48);
        // The spin's name is derived from the edit's; for example, "Edit_NumLevels" becomes
        // "UpDown_NumLevels".
        auto *spin = NewSpin(parent, QString(editName).replace("Edit_", "UpDown_"));
        layout->addWidget(label, row, 0);
        layout->addWidget(EditWithSpin(edit, spin), row, 1);
        if (defaultBox) layout->addWidget(defaultBox, row, 2);
        binding_.Edit(edit, state, {label, spin});
        // `&state` captures the `c_` field that the reference parameter names, not the parameter
        // itself, so the step still reaches the record after `spinRow` returns.
        binding_.Spin(spin, [&state, limits](bool up) { StepSpinField(state, limits, up); });
        ++row;
    };
    // The "D" box is created before its row so that `spinRow` can place it in column 2 of that
    // row.
    auto *levelsD = NewCheck(grid, "CheckBox_NumLevels", "D");
    spinRow(grid, g, "Num Leves", "Edit_NumLevels", c_.NumLevels, kNumLevelsLimits, levelsD);
    binding_.Check(levelsD, c_.NumLevelsDefault, boxes);
    auto *colorLabel = new QLabel("Color Map", grid);
    auto *colors = new QComboBox(grid);
    colors->setObjectName("ComboBox_ColorMap");
    g->addWidget(colorLabel, row, 0);
    g->addWidget(colors, row++, 1, 1, 2);
    binding_.Choice(colors, c_.ColorMap);
    auto *scale = NewCheck(grid, "CheckBox_ShowScale", "Show Scale");
    g->addWidget(scale, row++, 0, 1, 3);
    binding_.Check(scale, c_.ShowScale);
    auto *majorD = NewCheck(grid, "CheckBox_MajorIntervalDefault", "D");
    spinRow(grid, g, "Maj Interval", "Edit_MajorInterval", c_.MajorInterval, kMajorIntervalLimits,
            majorD);
    binding_.Check(majorD, c_.MajorIntervalDefault, boxes);
    g->setColumnStretch(3, 1);
    v->addWidget(grid);

    auto *nodes = new QGroupBox(page);
    nodes->setObjectName("GroupBox_Nodes");
    auto *n = new QGridLayout(nodes);
    n->setContentsMargins(6, 4, 6, 4);
    n->setVerticalSpacing(4);
    row = 0;
    auto *breaksD = NewCheck(nodes, "CheckBox_NumBreaksDefault", "D");
    // Both rows pass no box. A single Num Breaks "D" box then spans rows 0 and 1 in column 2.
    // After these two calls `row` is 2, so RSquared goes on the third row.
    spinRow(nodes, n, "Num Rows", "Edit_NumRows", c_.NumRows, kGridNodesLimits, nullptr);
    spinRow(nodes, n, "Num Columns", "Edit_NumColumns", c_.NumColumns, kGridNodesLimits, nullptr);
    n->addWidget(breaksD, 0, 2, 2, 1);
    binding_.Check(breaksD, c_.NumBreaksDefault, boxes);
    auto *rLabel = new QLabel("RSquared", nodes);
    auto *rEdit = NewEdit(nodes, "Edit_RSquared", 48);
    auto *rD = NewCheck(nodes, "CheckBox_RSquaredDefault", "D");
    n->addWidget(rLabel, row, 0);
    n->addWidget(rEdit, row, 1);
    n->addWidget(rD, row, 2);
    binding_.Edit(rEdit, c_.RSquared, {rLabel});
    binding_.Check(rD, c_.RSquaredDefault, boxes);
    n->setColumnStretch(3, 1);
    v->addWidget(nodes);
    v->addStretch();

    // A click on the "GridOpt" group re-reads the options.
    gridOpt_ = grid;
    grid->installEventFilter(this);
}

void TProcOptForm::BuildSurfPagePage(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    auto *group = new QGroupBox("Page ", page);
    auto *g = new QGridLayout(group);
    g->setContentsMargins(6, 4, 6, 4);
    auto *sizeLabel = new QLabel("Size", group);
    auto *size = new QComboBox(group);
    size->setObjectName("ComboBox_PageSize");
    binding_.Choice(size, c_.PageSize);
    auto *portrait = new QRadioButton("Portrait", group);
    portrait->setObjectName("RadioButton_PortraitPage");
    auto *landscape = new QRadioButton("Landscape", group);
    landscape->setObjectName("RadioButton_Landscape");
    g->addWidget(sizeLabel, 0, 0);
    g->addWidget(size, 0, 1);
    g->addWidget(portrait, 1, 0, 1, 2);
    g->addWidget(landscape, 2, 0, 1, 2);
    // Both buttons share one handler that reads only the Landscape button. Because the two buttons
    // share a parent, Qt keeps them exclusive, so a click on either stores the correct
    // orientation.
    for (QRadioButton *button : {portrait, landscape})
        connect(button, &QRadioButton::clicked, this, [this, landscape] {
            binding_.Act([this, landscape] { c_.Landscape = landscape->isChecked(); });
        });
    // The painter checks whichever button matches `c_.Landscape`; auto-exclusivity unchecks the
    // other.
    binding_.Painter(
        [this, portrait, landscape] { (c_.Landscape ? landscape : portrait)->setChecked(true); });

    auto *margins = new QGroupBox("Page Margins", group);
    auto *m = new QGridLayout(margins);
    m->setContentsMargins(6, 4, 6, 4);
    struct Margin {
        const char *caption, *name;
        EditState &state;
    };
    // The table holds references into `c_`, so the loop binds each edit and spin pair to its own
    // margin field.
    const Margin list[] = {{"Left", "Edit_PageLeftMargin", c_.MarginLeft},
                           {"Right", "Edit_PageRightMargin", c_.MarginRight},
                           {"Top", "Edit_PageTopMargin", c_.MarginTop},
                           {"Bottom", "Edit_PageBottomMargin", c_.MarginBottom}};
    int row = 0;
    for (const Margin &margin : list) {
        auto *label = new QLabel(margin.caption, margins);
        auto *edit = NewEdit(margins, margin.name, 48);
        auto *spin = NewSpin(margins, QString(margin.name).replace("Edit_", "UpDown_"));
        m->addWidget(label, row, 0);
        m->addWidget(EditWithSpin(edit, spin), row++, 1);
        binding_.Edit(edit, margin.state);
        // A pointer to the `c_` field is kept because `margin` refers to an element of the local
        // table, which is gone once this function returns. Stepping is by tenths: one Up gives
        // 1.1, two Downs then give 0.9. Text that is not a number raises an error through the
        // host's runner and leaves the text as it is.
        EditState *state = &margin.state;
        binding_.Spin(spin,
                      [this, state](bool up) { StepMargin(*state, up, host_.DecimalSeparator); });
    }
    m->setColumnStretch(2, 1);
    g->addWidget(margins, 3, 0, 1, 3);
    g->setColumnStretch(2, 1);
    v->addWidget(group);
    v->addStretch();
}

void TProcOptForm::BuildScaleCoefPage(QWidget *page) {
    auto *v = new QVBoxLayout(page);
    v->addWidget(new QLabel("Scale coefficients:", page));
    auto *memo = new QPlainTextEdit(page);
    memo->setObjectName("Memo_ScaleCoef");
    memo->setFixedWidth(110);
    v->addWidget(memo, 1);
    // Each edit rewrites all of `ScaleCoefLines`. For example, "1\n2\n3\n" splits into "1", "2",
    // "3" and "", and the trailing empty entry is dropped. An empty memo splits into a single
    // empty string, which is dropped too, so the list becomes empty.
    connect(memo, &QPlainTextEdit::textChanged, this, [this, memo] {
        // The memo's lines; a line end after the last line starts no line of its own.
        QStringList lines = memo->toPlainText().split('\n');
        if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
        c_.ScaleCoefLines.clear();
        for (const QString &line : lines)
            c_.ScaleCoefLines.push_back(ToStd(line));
    });
    // Joins the lines without a trailing line end. It leaves the memo alone when the text already
    // matches, which keeps the cursor and undo history. The blocker stops `setPlainText` from
    // firing the handler above during a paint.
    binding_.Painter([this, memo] {
        QStringList lines;
        for (const std::string &line : c_.ScaleCoefLines)
            lines << FromStd(line);
        const QString text = lines.join('\n');
        if (memo->toPlainText() == text) return;
        const QSignalBlocker block(memo);
        memo->setPlainText(text);
    });
    auto *apply = NewCheck(page, "CheckBox_ApplyScaleCoef", "Aply");
    binding_.Check(apply, c_.ApplyScaleCoef);
    v->addWidget(apply);
}

// Writes the record into every bound control through the painters registered with `binding_`.
void TProcOptForm::Repaint() {
    binding_.Paint();
}

// While the map server pages are hidden, requests for them are ignored, so a hidden tab is never
// made current.
void TProcOptForm::ShowPage(Page page) {
    if (!mapServerPages_ && (page == SurfOptPage || page == SurfPagePage)) return;
    pages_->setCurrentWidget(pageWidgets_[size_t(page)]);
}

// Maps the current tab back to its `Page` and falls back to `MainPage` when no page widget is
// current.
TProcOptForm::Page TProcOptForm::CurrentPage() const {
    for (int i = 0; i < 5; ++i)
        if (pages_->currentWidget() == pageWidgets_[size_t(i)]) return Page(i);
    return MainPage;
}

// The flag is stored as well so that `ShowPage` also refuses the hidden tabs; `indexOf` finds
// their positions.
void TProcOptForm::SetMapServerPages(bool shown) {
    mapServerPages_ = shown;
    pages_->setTabVisible(pages_->indexOf(pageWidgets_[SurfOptPage]), shown);
    pages_->setTabVisible(pages_->indexOf(pageWidgets_[SurfPagePage]), shown);
}

// Chooses an output format from code and runs the same rule and name rebuild as a click on the
// group, inside `binding_.Act`.
void TProcOptForm::SelectOutputFormat(int entry) {
    if (c_.OutputFormat.ItemIndex == entry) return; // the handler runs when the entry changes
    binding_.Act([this, entry] {
        c_.OutputFormat.ItemIndex = entry;
        OnOutputFormatClick(c_, windows_.Common, host_.SurveyLoaded && host_.SurveyLoaded(),
                            host_.SurferAvailable && host_.SurferAvailable());
        if (host_.OutputNameChanged) host_.OutputNameChanged();
    });
}

// `placing_` stays set for the whole placement so that `moveEvent` does not schedule a `Dock` for
// these moves.
void TProcOptForm::Place() {
    placing_ = true;
    QWidget *common = host_.CommonProcess ? host_.CommonProcess() : nullptr;
    QWidget *maps = host_.CreateMaps ? host_.CreateMaps() : nullptr;
    if (common && common->isVisible()) {
        const QRect frame = common->frameGeometry();
        QWidget *process = nullptr;
        // If both process windows are visible, the later one in this list, SectionProcess, wins.
        for (const auto &find : {host_.MapProcess, host_.SectionProcess})
            if (QWidget *w = find ? find() : nullptr; w && w->isVisible()) process = w;
        const int below = process ? process->frameGeometry().height() : 0;
        const int extra = frameGeometry().height() - height();
        // Sizes the frame to span the Common Process frame plus the process window below it.
        // `extra` is this window's frame overhead. For example, heights 183 plus 300 with an
        // overhead of 30 give a client height of 453, but never less than the minimum size hint.
        resize(width(), std::max(minimumSizeHint().height(), frame.height() + below - extra));
        // `QRect::right()` is left + width − 1, so +1 places this frame flush against the anchor's
        // right edge, top aligned.
        move(frame.right() + 1, frame.top());
    } else if (maps && maps->isVisible()) {
        const QRect frame = maps->frameGeometry();
        move(frame.right() + 1, frame.top());
    } else {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = frameGeometry();
        // Centres the frame on the primary screen. For example, a 1920×1080 screen and a 230×480
        // frame give (845, 300).
        move(int(std::lround(screen.width() / 2.0 - frame.width() / 2.0)),
             int(std::lround(screen.height() / 2.0 - frame.height() / 2.0)));
    }
    placing_ = false;
}

// Uses the same anchor order as `Place` but only moves the window, never resizes it, and does
// nothing when the window is hidden or already in place.
void TProcOptForm::Dock() {
    QWidget *common = host_.CommonProcess ? host_.CommonProcess() : nullptr;
    QWidget *maps = host_.CreateMaps ? host_.CreateMaps() : nullptr;
    QWidget *anchor = common && common->isVisible() ? common
                      : maps && maps->isVisible()   ? maps
                                                    : nullptr;
    if (!anchor || !isVisible()) return;
    const QPoint target(anchor->frameGeometry().right() + 1, anchor->frameGeometry().top());
    // Skipping an unneeded move avoids a Move event that would do nothing.
    if (pos() == target) return;
    placing_ = true;
    move(target);
    placing_ = false;
}

void TProcOptForm::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    // A snapshot is saved on every show, so Cancel returns to the state at the latest opening. It
    // is taken before `Place`. A value that fails to convert is reported through the host's
    // runner.
    binding_.Act([this] { SaveOptionSnapshot(c_, snapshot_, host_.DecimalSeparator); });
    Place();
}

void TProcOptForm::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Moves made by `Place` or `Dock`, or while the window is hidden, do not schedule a dock.
    if (placing_ || !isVisible()) return;
    // Released after a move by the user: back beside the window it belongs to.
    QTimer::singleShot(250, this, [this] { Dock(); });
}

// On activation, the visible process window is raised first, then Common Process, then this
// window, so this window ends on top and the process window lowest. Here the first visible one in
// the list wins, unlike in `Place`.
bool TProcOptForm::event(QEvent *event) {
    if (event->type() == QEvent::WindowActivate) {
        QWidget *common = host_.CommonProcess ? host_.CommonProcess() : nullptr;
        if (common && common->isVisible()) {
            for (const auto &find : {host_.MapProcess, host_.SectionProcess})
                if (QWidget *w = find ? find() : nullptr; w && w->isVisible()) {
                    w->raise();
                    break;
                }
            common->raise();
            raise();
        }
    }
    return QWidget::event(event);
}

// A mouse release on the GridOpt group re-collects the options inside `binding_.Act`. The event
// still passes on to the base filter, so the group handles it as usual.
bool TProcOptForm::eventFilter(QObject *watched, QEvent *event) {
    if (watched == gridOpt_ && event->type() == QEvent::MouseButtonRelease)
        binding_.Act([this] {
            if (host_.CollectOptions && host_.SurveyLoaded && host_.SurveyLoaded())
                host_.CollectOptions();
        });
    return QWidget::eventFilter(watched, event);
}

} // namespace orvex
