/*
 * A Qt tool window that gathers the data sheets, the kind of output and the output file, then
 * hands them to ProcessCreateMaps. The widgets only show `controls_`: each handler changes
 * `controls_` (and `maps_`) through free functions, then Refresh copies `controls_` back into the
 * widgets. It also drives two companion windows: the multi-map options form, kept below this
 * window, and a Process Options window that is reached only through the optional callbacks in
 * `processOptions_`, each of which is checked before use. Button commands run through Guarded,
 * which turns an exception into an error prompt and refreshes afterwards.
 */
#include "orvex/surfer/create_maps_form.h"

#include "orvex/surfer/multimap_options_form.h"
#include "orvex/text.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace orvex {

namespace {

// Each filter is a label and a pattern separated by '|'; filterIndex 1 selects the first pair,
// *.dat.
constexpr const char *kDataFilter =
    "Data Files (*.dat)|*.dat|Blank Files (*.bln)|*.bln|All Files (*.*)|*.*";
constexpr const char *kOutputFilter = "Data Files (*.dat)|*.dat|All Files (*.*)|*.*";
constexpr int kSurfOptPage = 2;

// Parented to its group box, so Qt deletes it together with the box.
QToolButton *SpeedButton(const char *name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("...");
    return button;
}

} // namespace

TForm_CreateMaps::TForm_CreateMaps(Prompts &prompts, SurferContext &surfer,
                                   TForm_MMOptions &multiMapOptions,
                                   std::function<bool()> batchInProgress, QWidget *parent)
    : QWidget(parent, Qt::Tool), prompts_(prompts), surfer_(surfer),
      multiMapOptions_(multiMapOptions), batchInProgress_(std::move(batchInProgress)) {
    setObjectName("Form_CreateMaps");
    setWindowTitle("Create Maps");

    auto *input = new QGroupBox("Input", this);
    auto *inputGrid = new QGridLayout(input);
    workDir_ = new QLineEdit(input);
    workDir_->setObjectName("Edit_WorkDir");
    // Read-only: the work folder and the sheets change only through the data file dialog.
    workDir_->setReadOnly(true);
    dataFiles_ = new QLineEdit(input);
    dataFiles_->setObjectName("Edit_DataFiles");
    dataFiles_->setReadOnly(true);
    dataButton_ = SpeedButton("SpeedButton_DataFiles", input);
    inputGrid->addWidget(new QLabel("Work Directory", input), 0, 0);
    inputGrid->addWidget(workDir_, 0, 1, 1, 2);
    inputGrid->addWidget(new QLabel("Data Files", input), 1, 0);
    inputGrid->addWidget(dataFiles_, 1, 1);
    inputGrid->addWidget(dataButton_, 1, 2);

    auto *output = new QGroupBox("Output", this);
    auto *outputGrid = new QGridLayout(output);
    multi_ = new QRadioButton("Multi Map Document", output);
    multi_->setObjectName("RadioButton_MMDocument");
    multi_->setChecked(true);
    single_ = new QRadioButton("Single Map Document", output);
    single_->setObjectName("RadioButton_SMDocument");
    points_ = new QRadioButton("Voxler Export", output);
    points_->setObjectName("RadioButton_VoxlerExport");
    outputLabel_ = new QLabel("Output File", output);
    outputFile_ = new QLineEdit(output);
    outputFile_->setObjectName("Edit_OutputFile");
    outputButton_ = SpeedButton("SpeedButton_OutputFile", output);
    outputGrid->addWidget(multi_, 0, 0, 1, 3);
    outputGrid->addWidget(single_, 1, 0, 1, 3);
    outputGrid->addWidget(points_, 2, 0, 1, 3);
    outputGrid->addWidget(outputLabel_, 3, 0);
    outputGrid->addWidget(outputFile_, 3, 1);
    outputGrid->addWidget(outputButton_, 3, 2);

    mmOptions_ = new QPushButton("Multi Options...", this);
    mmOptions_->setObjectName("Button_MMOptions");
    surferOptions_ = new QPushButton("Surfer Options...", this);
    surferOptions_->setObjectName("Button_SurferOptions");
    process_ = new QPushButton("Process", this);
    process_->setObjectName("Button_Process");
    close_ = new QPushButton("Close", this);
    close_->setObjectName("Button_Close");

    auto *buttons = new QGridLayout;
    buttons->addWidget(mmOptions_, 0, 0);
    buttons->addWidget(surferOptions_, 0, 1);
    buttons->addWidget(process_, 1, 0);
    buttons->addWidget(close_, 1, 1);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(input);
    outer->addWidget(output);
    outer->addLayout(buttons);
    resize(382, 207);

    connect(dataButton_, &QToolButton::clicked, this,
            [this] { Guarded([this] { ChooseDataFiles(); }); });
    connect(outputButton_, &QToolButton::clicked, this,
            [this] { Guarded([this] { ChooseOutputFile(); }); });
    // textEdited fires on user edits only, not on setText, so Refresh writing into the field does
    // not feed back into `controls_`.
    connect(outputFile_, &QLineEdit::textEdited, this,
            [this](const QString &text) { controls_.OutputFile.Text = text.toStdString(); });
    // Each radio button selects its document kind. `kind = kind` copies the value because C++17
    // lambdas cannot capture structured bindings.
    const std::pair<QRadioButton *, int> kinds[] = {
        {multi_, kMultiMapDocument}, {single_, kSingleMapDocuments}, {points_, kPointExport}};
    for (const auto &[button, kind] : kinds)
        connect(button, &QRadioButton::clicked, this, [this, kind = kind] { SelectKind(kind); });
    connect(mmOptions_, &QPushButton::clicked, this, [this] { ShowMultiMapOptions(); });
    connect(surferOptions_, &QPushButton::clicked, this, [this] {
        // The button does nothing until a link with ShowPage has been set.
        if (processOptions_.ShowPage) processOptions_.ShowPage(kSurfOptPage);
    });
    connect(process_, &QPushButton::clicked, this, [this] { Guarded([this] { Process(); }); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);

    // The options form positions itself relative to whatever this callback returns, which is this
    // window.
    multiMapOptions_.SetAnchor([this]() -> QWidget * { return this; });
    Refresh();
}

// The link can arrive after construction; Refresh then enables Surfer Options when the link can
// show a page.
void TForm_CreateMaps::SetProcessOptionsLink(ProcessOptionsLink link) {
    processOptions_ = std::move(link);
    Refresh();
}

// Only std::exception is caught. Refresh runs in either case, so the widgets also show whatever
// the command changed before it threw.
void TForm_CreateMaps::Guarded(const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &error) {
        prompts_.ShowError(error.what());
    }
    Refresh();
}

void TForm_CreateMaps::Refresh() {
    workDir_->setText(QString::fromStdString(controls_.WorkDir));
    dataFiles_->setText(QString::fromStdString(controls_.DataFiles));
    // setText resets the cursor and the undo history, so the field is written only when its text
    // differs.
    if (outputFile_->text().toStdString() != controls_.OutputFile.Text)
        outputFile_->setText(QString::fromStdString(controls_.OutputFile.Text));
    // The output field, its button and its label are enabled together.
    for (QWidget *w : std::initializer_list<QWidget *>{outputFile_, outputButton_, outputLabel_})
        w->setEnabled(controls_.OutputFile.Enabled);
    mmOptions_->setEnabled(controls_.MMOptionsEnabled);
    // The Process Options window opens on its "SurfOpt" page through the link;
    // until the program has that window, the button has nothing to show.
    surferOptions_->setEnabled(controls_.SurferOptionsEnabled && processOptions_.ShowPage);
}

void TForm_CreateMaps::ChooseDataFiles() {
    FileDialogRequest request;
    request.filter = kDataFilter;
    request.filterIndex = 1;
    request.allowMultiple = true;
    std::vector<std::string> names = prompts_.OpenFiles(request);
    // A cancelled dialog returns no names and leaves everything unchanged.
    if (names.empty()) return;
    // The qualified name calls the free function rather than this member of the same name. The
    // options form is then told whether files are chosen.
    orvex::ChooseDataFiles(maps_, controls_, std::move(names));
    multiMapOptions_.SetFilesChosen(controls_.FilesChosen);
    Refresh();
}

void TForm_CreateMaps::ChooseOutputFile() {
    FileDialogRequest request;
    request.filter = kOutputFilter;
    request.filterIndex = 1;
    request.defaultExt = "dat";
    request.initialDir = controls_.WorkDir;
    request.overwritePrompt = true;
    const std::optional<std::string> name = prompts_.SaveFile(request);
    if (!name) return;
    // With the first filter the name gets the extension ".dat".
    std::string chosen = *name;
    // Only the name part is checked, so a dot in a folder name does not count: "run" becomes
    // "run.dat", and "run.txt" is kept.
    if (FileNameOnly(chosen).find('.') == std::string::npos) chosen += ".dat";
    controls_.OutputFile.Text = chosen;
    Refresh();
}

void TForm_CreateMaps::SelectKind(int kind) {
    // SelectDocumentKind updates `controls_` and reports which companion windows must close for
    // the new kind.
    const KindEffects effects = SelectDocumentKind(controls_, kind);
    if (effects.CloseMultiMapOptions) multiMapOptions_.close();
    if (effects.CloseProcessOptions && processOptions_.Window)
        if (QWidget *window = processOptions_.Window()) window->close();
    Refresh();
}

void TForm_CreateMaps::FitMultiMapOptionsWidth() {
    // Sets the options form's client width so that its frame is as wide as this window's frame.
    // Example: this frame 400, options frame 390 around a client of 380, so the client becomes 390
    // and the frame 400.
    multiMapOptions_.resize(frameGeometry().width() - (multiMapOptions_.frameGeometry().width() -
                                                       multiMapOptions_.width()),
                            multiMapOptions_.height());
}

void TForm_CreateMaps::ShowMultiMapOptions() {
    FitMultiMapOptionsWidth();
    // The form is placed only after show, since its frame is known only once it is on screen.
    multiMapOptions_.show();
    multiMapOptions_.PlaceBelowAnchor();
    multiMapOptions_.raise();
}

void TForm_CreateMaps::Process() {
    // Without a linked Process Options window, the defaults held here are used.
    const ProcessOptionsControls &options =
        processOptions_.Controls ? processOptions_.Controls() : defaultOptions_;
    // The first character of the system locale's decimal point is passed on for reading the
    // numbers typed into the options.
    const char separator = QLocale::system().decimalPoint().at(0).toLatin1();
    ProcessCreateMaps(maps_, page_, controls_, multiMapOptions_.Controls(), options, separator,
                      surfer_, batchInProgress_ && batchInProgress_(), prompts_);
}

void TForm_CreateMaps::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    if (const QScreen *screen = this->screen()) {
        const QRect area = screen->geometry();
        QWidget *options = processOptions_.Window ? processOptions_.Window() : nullptr;
        const int optionsWidth = options ? options->frameGeometry().width() : 0;
        // The window is centred, then shifted left by half the Process Options width and up by
        // half the options form's height. Example: screen 1920 × 1080, frame 400 × 250, options
        // 300 wide, form 200 high gives x = 960 − 200 − 150 = 610 and y = 540 − 125 − 100 = 315.
        move(static_cast<int>(std::lround(area.width() / 2.0 - frameGeometry().width() / 2.0 -
                                          optionsWidth / 2.0)),
             static_cast<int>(std::lround(area.height() / 2.0 - frameGeometry().height() / 2.0 -
                                          multiMapOptions_.frameGeometry().height() / 2.0)));
    }
    // The main pages of Process Options stay disabled while this window is open; closeEvent
    // enables them again.
    if (processOptions_.SetMainPagesEnabled) processOptions_.SetMainPagesEnabled(false);
}

void TForm_CreateMaps::DockCompanions() {
    const QRect frame = frameGeometry();
    // The frames are known only once on screen: the width is fitted again.
    if (multiMapOptions_.isVisible()) {
        FitMultiMapOptionsWidth();
        multiMapOptions_.PlaceBelowAnchor();
    }
    if (QWidget *options = processOptions_.Window ? processOptions_.Window() : nullptr;
        options && options->isVisible())
        options->move(frame.left() + frame.width(), frame.top());
}

void TForm_CreateMaps::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Every move of this window moves its visible companions with it.
    DockCompanions();
}

void TForm_CreateMaps::closeEvent(QCloseEvent *event) {
    // Closes both companions and enables the Process Options main pages again before this window
    // closes.
    multiMapOptions_.close();
    if (processOptions_.SetMainPagesEnabled) processOptions_.SetMainPagesEnabled(true);
    if (QWidget *options = processOptions_.Window ? processOptions_.Window() : nullptr)
        options->close();
    QWidget::closeEvent(event);
}

} // namespace orvex
