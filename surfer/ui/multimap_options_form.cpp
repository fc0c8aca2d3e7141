/*
 * Builds a tool window for multi-map options: edits for rows, columns, x and y spacing, plus a 3D
 * view group with an apply box, a projection choice and rotation, tilt and eye-distance edits.
 * Each edit is bound to an EditState in controls_: typing writes the state's text, and an up-down
 * click runs a stepping rule through Step. Step shows any error through prompts_ and then calls
 * Refresh, which copies the states back into the widgets. SetFilesChosen and each show pass the
 * file count to ShowMultiMapOptions before refreshing.
 */
#include "orvex/surfer/multimap_options_form.h"

#include "orvex/processing_ui/control_binding.h"

#include <QToolButton>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Takes the first character of the system locale's decimal point as Latin-1; a non-Latin-1
// separator gives 0.
char DecimalSeparator() {
    return QLocale::system().decimalPoint().at(0).toLatin1();
}

} // namespace

TForm_MMOptions::TForm_MMOptions(Prompts &prompts, QWidget *parent)
    : QWidget(parent, Qt::Tool), prompts_(prompts) {
    setObjectName("Form_MMOptions");
    setWindowTitle("Multi Map Options");

    auto *placement = new QGroupBox("Placement", this);
    auto *placementGrid = new QGridLayout(placement);
    // Read once here and captured by value, so the spacing rules keep this separator for the
    // window's lifetime.
    const char sep = DecimalSeparator();
    rows_ =
        AddEdit(placementGrid, 0, "Number of Rows", "NumRowEdit", "NumRowUpDown", controls_.NumRow,
                [this](bool up) { Step([&] { StepCount(controls_.NumRow, up, 1); }); });
    columns_ = AddEdit(placementGrid, 1, "Number of Columns", "NumColEdit", "NumColUpDown",
                       controls_.NumCol,
                       [this](bool up) { Step([&] { StepCount(controls_.NumCol, up, 1); }); });
    xSpace_ =
        AddEdit(placementGrid, 2, "xSpace", "xSpaceEdit", "xSpaceUpDown", controls_.XSpace,
                [this, sep](bool up) { Step([&] { StepSpace(controls_.XSpace, up, sep); }); });
    ySpace_ =
        AddEdit(placementGrid, 3, "ySpace", "ySpaceEdit", "ySpaceUpDown", controls_.YSpace,
                [this, sep](bool up) { Step([&] { StepSpace(controls_.YSpace, up, sep); }); });

    auto *view = new QGroupBox("3D View", this);
    auto *viewGrid = new QGridLayout(view);
    apply_ = new QCheckBox("Apply", view);
    apply_->setObjectName("ApplyCheckBox");
    apply_->setChecked(controls_.Apply.Checked);
    // clicked is emitted only on user action, not by setChecked, so Refresh setting the box does
    // not re-enter this handler.
    connect(apply_, &QCheckBox::clicked, this, [this](bool on) {
        controls_.Apply.Checked = on;
        OnApplyClick(controls_);
        Refresh();
    });
    viewGrid->addWidget(apply_, 0, 0, 1, 3);
    perspective_ = new QRadioButton("Perspective", view);
    perspective_->setObjectName("PerspectiveRadioButton");
    orthographic_ = new QRadioButton("Orthographic", view);
    orthographic_->setObjectName("OrthographicRadioButton");
    // Checked before the connection exists, so this does not write controls_.Perspective.
    perspective_->setChecked(true);
    // The two radio buttons share a parent and are auto-exclusive, so choosing Orthographic
    // toggles this one off and stores false.
    connect(perspective_, &QRadioButton::toggled, this,
            [this](bool on) { controls_.Perspective = on; });
    viewGrid->addWidget(perspective_, 1, 0, 1, 3);
    viewGrid->addWidget(orthographic_, 2, 0, 1, 3);
    viewControls_ = {perspective_, orthographic_};
    QLabel *label = nullptr;
    // label is captured by reference: AddEdit writes the new caption into it through labelOut
    // before it is collected for enabling.
    const auto viewEdit = [&](int row, const char *caption, const char *edit, const char *upDown,
                              EditState &state) {
        QLineEdit *line = AddEdit(
            viewGrid, row, caption, edit, upDown, state,
            [this, &state](bool up) { Step([&] { StepCount(state, up, 0); }); }, &label);
        viewControls_.push_back(line);
        viewControls_.push_back(label);
        // Found by object name; this works only because adding it to viewGrid has already parented
        // the up-down to the view group.
        viewControls_.push_back(findChild<QWidget *>(upDown));
        return line;
    };
    rotation_ = viewEdit(3, "Rotation", "RotEdit", "RotUpDown", controls_.Rot);
    tilt_ = viewEdit(4, "Tilt", "TiltEdit", "TiltUpDown", controls_.Tilt);
    distance_ = viewEdit(5, "Eye Distation", "DistEdit", "DistUpDown", controls_.Dist);

    auto *ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    auto *cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Button_Cancel");
    // Both only close the window: edited values stay for the next build.
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *help = new QLabel("F1: Help", this);

    // Compact enough to take the Create Maps window's width below it.
    for (QGridLayout *grid : {placementGrid, viewGrid}) {
        grid->setHorizontalSpacing(4);
        grid->setContentsMargins(6, 6, 6, 6);
    }
    auto *groups = new QHBoxLayout;
    groups->addWidget(placement);
    groups->addWidget(view);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(groups);
    outer->addLayout(buttons);
    resize(382, 224);

    Refresh();
}

QLineEdit *TForm_MMOptions::AddEdit(QGridLayout *grid, int row, const char *caption,
                                    const char *editName, const char *upDownName, EditState &state,
                                    const std::function<void(bool)> &step, QLabel **labelOut) {
    auto *label = new QLabel(caption);
    auto *edit = new QLineEdit(QString::fromStdString(state.Text));
    edit->setObjectName(editName);
    edit->setMaximumWidth(44);
    label->setBuddy(edit);
    // state is held by reference, so it must outlive the edit. textEdited fires only on typing,
    // not on setText, so Refresh never writes back into the state.
    connect(edit, &QLineEdit::textEdited, this,
            [&state](const QString &text) { state.Text = text.toStdString(); });
    auto *upDown = new TUpDown;
    upDown->setObjectName(upDownName);
    upDown->Up()->setObjectName(QString(upDownName) + "_Up");
    upDown->Down()->setObjectName(QString(upDownName) + "_Down");
    upDown->Stepped = step;
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(upDown, row, 2);
    if (labelOut) *labelOut = label;
    return edit;
}

void TForm_MMOptions::Step(const std::function<void()> &rule) {
    try {
        rule();
    } catch (const std::exception &error) {
        // The state is left as the rule left it, and Refresh below still runs.
        prompts_.ShowError(error.what()); // the edit keeps its text
    }
    Refresh();
}

void TForm_MMOptions::Refresh() {
    const std::pair<QLineEdit *, const EditState *> edits[] = {
        {rows_, &controls_.NumRow},   {columns_, &controls_.NumCol}, {xSpace_, &controls_.XSpace},
        {ySpace_, &controls_.YSpace}, {rotation_, &controls_.Rot},   {tilt_, &controls_.Tilt},
        {distance_, &controls_.Dist}};
    // Text is set only when it differs, since setText on an unchanged edit would move the user's
    // cursor.
    for (const auto &[edit, state] : edits)
        if (edit->text().toStdString() != state->Text)
            edit->setText(QString::fromStdString(state->Text));
    apply_->setChecked(controls_.Apply.Checked);
    // Covers the projection buttons and every view edit, its label and its up-down, but not the
    // Apply box.
    for (QWidget *control : viewControls_)
        control->setEnabled(controls_.ViewEnabled);
}

void TForm_MMOptions::SetFilesChosen(int count) {
    // Kept so that showEvent can reapply the same count.
    filesChosen_ = count;
    ShowMultiMapOptions(controls_, count);
    Refresh();
}

void TForm_MMOptions::PlaceBelowAnchor() {
    // No anchor callback, a null anchor or a hidden one leaves the window where it is. Example: an
    // anchor frame at left 100, top 50 and height 300 puts this window at (100, 350).
    QWidget *anchor = anchor_ ? anchor_() : nullptr;
    if (!anchor || !anchor->isVisible()) return;
    const QRect anchorFrame = anchor->frameGeometry();
    snapBack_.Move({anchorFrame.left(), anchorFrame.top() + anchorFrame.height()});
}

void TForm_MMOptions::showEvent(QShowEvent *event) {
    // Recomputed on every show, so the options follow the latest count even if it was set while
    // the window was hidden.
    ShowMultiMapOptions(controls_, filesChosen_);
    Refresh();
    QWidget::showEvent(event);
}

} // namespace orvex
