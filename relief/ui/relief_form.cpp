/*
 * Builds the Relief Section window out of Qt widgets and hands each button, list and check box
 * event to the free functions that work on ReliefFormControls, TRSection and TGraph. Every event
 * first changes controls_ (and, where needed, the section or the graph), then Repaint copies each
 * EditState's text and enabled flag back into the widgets, so controls_ decides what the window
 * shows. Guarded wraps the file pickers, the spin arrows and Process, so a thrown std::exception
 * becomes an error prompt and the widgets are still refreshed. The preview paints the graph into
 * the View window's picture, sizes that window to this one's width and keeps it just above this
 * window as it moves.
 */
#include "orvex/relief/relief_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace orvex {

namespace {

// Read-only: these edits show values that Repaint fills in, and the user changes them only through
// the buttons.
QLineEdit *ReadOnlyEdit(const char *name, QWidget *parent) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QToolButton *FileButton(const char *name, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText("...");
    return button;
}

QToolButton *Arrow(const QString &name, Qt::ArrowType arrow, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    // The fixed 16 by 11 size lets the two arrows stack as a narrow spin button.
    button->setFixedSize(16, 11);
    return button;
}

// An edit with a spin button (two arrows) beside it.
QWidget *SpinEdit(QLineEdit *edit, const QString &upDown, QToolButton *&up, QToolButton *&down,
                  QWidget *parent) {
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    // Zero margins and spacing keep the edit and its arrows flush.
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(edit);
    auto *arrows = new QWidget(box);
    arrows->setObjectName(upDown);
    auto *column = new QVBoxLayout(arrows);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The arrows are named from upDown, for example "UpDownSCoef_Up". They are returned through
    // the reference parameters so the constructor can connect them.
    up = Arrow(upDown + "_Up", Qt::UpArrow, arrows);
    down = Arrow(upDown + "_Down", Qt::DownArrow, arrows);
    column->addWidget(up);
    column->addWidget(down);
    row->addWidget(arrows);
    return box;
}

// "Size Info": the four extents of a grid or relief.
QGroupBox *SizeInfo(const char *name, QLineEdit *xMin, QLineEdit *xMax, QLineEdit *yMin,
                    QLineEdit *yMax, QWidget *parent) {
    auto *group = new QGroupBox("Size Info", parent);
    group->setObjectName(name);
    auto *grid = new QGridLayout(group);
    grid->addWidget(new QLabel("X Min", group), 0, 0);
    grid->addWidget(xMin, 0, 1);
    grid->addWidget(new QLabel("X Max", group), 0, 2);
    grid->addWidget(xMax, 0, 3);
    grid->addWidget(new QLabel("Y Min", group), 1, 0);
    grid->addWidget(yMin, 1, 1);
    grid->addWidget(new QLabel("Y Max", group), 1, 2);
    grid->addWidget(yMax, 1, 3);
    return group;
}

void Show(QLineEdit *edit, const EditState &state) {
    edit->setText(QString::fromStdString(state.Text));
    edit->setEnabled(state.Enabled);
}

} // namespace

QImage PaintPreview(const GraphDrawing &drawing) {
    // The picture is at least 1 by 1, so a drawing with zero size still gives a valid image.
    QImage image(std::max(drawing.Width, 1), std::max(drawing.Height, 1), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue));
    // Each line of the curve is drawn as its own polyline, so the gaps between lines are not
    // joined.
    for (const std::vector<PixelPoint> &line : drawing.Curve) {
        QPolygon polyline;
        for (const PixelPoint &p : line)
            polyline << QPoint(p.X, p.Y);
        painter.drawPolyline(polyline);
    }
    painter.setPen(QPen(Qt::red));
    painter.setBrush(Qt::white);
    // The points are drawn after the curve so they sit on top of it; each rectangle from p−2 to
    // p+2 gives a circle about 5 pixels across.
    for (const PixelPoint &p : drawing.Points)
        painter.drawEllipse(QRect(QPoint(p.X - 2, p.Y - 2), QPoint(p.X + 2, p.Y + 2)));
    return image;
}

TRelSecForm::TRelSecForm(SurferContext &surfer, Prompts &prompts, PreviewSurface view,
                         std::function<TKavSurfOpt()> loadOptions, QWidget *parent)
    : QWidget(parent), prompts_(prompts), view_(std::move(view)),
      loadOptions_(std::move(loadOptions)), section_(surfer),
      separator_(QLocale::system().decimalPoint().at(0).toLatin1()) {
    setObjectName("TRelSecForm");
    setWindowTitle("Relief Section");
    // controls_ must be set before the widgets are built, because the method list is filled from
    // controls_.IntMeth.Items.
    controls_ = InitialReliefForm(separator_);

    // "Grid File" and the section's "Size Info".
    auto *gridGroup = new QGroupBox("Grid File", this);
    gridGroup->setObjectName("GroupBoxGrid");
    gridFile_ = ReadOnlyEdit("EditGridFileName", gridGroup);
    gridButton_ = FileButton("SpeedButtonGridFileName", gridGroup);
    xMin_ = ReadOnlyEdit("EditXMin", gridGroup);
    xMax_ = ReadOnlyEdit("EditXMax", gridGroup);
    yMin_ = ReadOnlyEdit("EditYMin", gridGroup);
    yMax_ = ReadOnlyEdit("EditYMax", gridGroup);
    sCoef_ = new QLineEdit(gridGroup);
    sCoef_->setObjectName("EditSCoef");
    auto *gridLayout = new QGridLayout(gridGroup);
    gridLayout->addWidget(gridFile_, 0, 0, 1, 3);
    gridLayout->addWidget(gridButton_, 0, 3);
    gridLayout->addWidget(SizeInfo("GroupBoxSizeInfo", xMin_, xMax_, yMin_, yMax_, gridGroup), 1, 0,
                          1, 4);
    gridLayout->addWidget(new QLabel("Scale Coefficient", gridGroup), 2, 0);
    gridLayout->addWidget(SpinEdit(sCoef_, "UpDownSCoef", sCoefUp_, sCoefDown_, gridGroup), 2, 1);

    // "Relief": the topographic file, the method and the relief's "Size Info".
    auto *reliefGroup = new QGroupBox("Relief", this);
    reliefGroup->setObjectName("GroupBoxRelief");
    relLabel_ = new QLabel("Topo File", reliefGroup);
    relLabel_->setObjectName("LabelRelFileName");
    relFile_ = ReadOnlyEdit("EditRelFileName", reliefGroup);
    relButton_ = FileButton("SpeedButtonRelFileName", reliefGroup);
    method_ = new QComboBox(reliefGroup);
    method_->setObjectName("ComboBoxIntMeth");
    for (const std::string &item : controls_.IntMeth.Items)
        method_->addItem(QString::fromStdString(item));
    xMinRel_ = ReadOnlyEdit("EditXMinRel", reliefGroup);
    xMaxRel_ = ReadOnlyEdit("EditXMaxRel", reliefGroup);
    yMinRel_ = ReadOnlyEdit("EditYMinRel", reliefGroup);
    yMaxRel_ = ReadOnlyEdit("EditYMaxRel", reliefGroup);
    sCoefRel_ = new QLineEdit(reliefGroup);
    sCoefRel_->setObjectName("EditSCoefRel");
    numCol_ = ReadOnlyEdit("EditNumCol", reliefGroup);
    auto *reliefLayout = new QGridLayout(reliefGroup);
    reliefLayout->addWidget(relLabel_, 0, 0);
    reliefLayout->addWidget(relFile_, 0, 1, 1, 2);
    reliefLayout->addWidget(relButton_, 0, 3);
    reliefLayout->addWidget(new QLabel("Interp Method", reliefGroup), 1, 0);
    reliefLayout->addWidget(method_, 1, 1, 1, 3);
    reliefLayout->addWidget(
        SizeInfo("GroupBoxSizeInfoRel", xMinRel_, xMaxRel_, yMinRel_, yMaxRel_, reliefGroup), 2, 0,
        1, 4);
    reliefLayout->addWidget(new QLabel("Scale Coefficient", reliefGroup), 3, 0);
    reliefLayout->addWidget(
        SpinEdit(sCoefRel_, "UpDownSCoefRel", sCoefRelUp_, sCoefRelDown_, reliefGroup), 3, 1);
    reliefLayout->addWidget(new QLabel("Number of Breakpoints", reliefGroup), 4, 0);
    reliefLayout->addWidget(numCol_, 4, 1);

    // "Out Name", the preview box and the buttons.
    auto *outGroup = new QGroupBox("Out Name", this);
    outGroup->setObjectName("GroupBoxOut");
    outFile_ = ReadOnlyEdit("EditOutFileName", outGroup);
    outButton_ = FileButton("SpeedButton3", outGroup);
    auto *outLayout = new QHBoxLayout(outGroup);
    outLayout->addWidget(outFile_);
    outLayout->addWidget(outButton_);
    preview_ = new QCheckBox("Preview Relief", this);
    preview_->setObjectName("ShowCheckBox");
    process_ = new QPushButton("Process", this);
    process_->setObjectName("Button_Process");
    close_ = new QPushButton("Close", this);
    close_->setObjectName("Button_Close");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(preview_);
    buttons->addStretch();
    buttons->addWidget(process_);
    buttons->addWidget(close_);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridGroup);
    layout->addWidget(reliefGroup);
    layout->addWidget(outGroup);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Each signal only forwards to a public event method, so tests can drive the window by calling
    // those methods directly.
    connect(gridButton_, &QToolButton::clicked, this, [this] { GridButton(); });
    connect(relButton_, &QToolButton::clicked, this, [this] { TopoButton(); });
    connect(outButton_, &QToolButton::clicked, this, [this] { OutButton(); });
    // Qt emits activated only on user picks, so Repaint's setCurrentIndex does not call back into
    // MethodChanged.
    connect(method_, &QComboBox::activated, this, [this](int index) { MethodChanged(index); });
    // clicked, not toggled: Repaint's setChecked does not re-enter PreviewClicked.
    connect(preview_, &QCheckBox::clicked, this, [this](bool on) { PreviewClicked(on); });
    connect(sCoefUp_, &QToolButton::clicked, this, [this] { Spin(false, true); });
    connect(sCoefDown_, &QToolButton::clicked, this, [this] { Spin(false, false); });
    connect(sCoefRelUp_, &QToolButton::clicked, this, [this] { Spin(true, true); });
    connect(sCoefRelDown_, &QToolButton::clicked, this, [this] { Spin(true, false); });
    connect(process_, &QPushButton::clicked, this, [this] { Process(); });
    connect(close_, &QPushButton::clicked, this, [this] { close(); });

    // Window created: method 0, handed to the preview with the View window's picture.
    SelectMethod(controls_, graph_, 0);
    Repaint();
}

// Only std::exception is caught; anything else propagates. Repaint runs on both paths, so whatever
// the command changed before it threw is shown.
void TRelSecForm::Guarded(const std::function<void()> &command) {
    try {
        command();
    } catch (const std::exception &error) {
        prompts_.ShowError(error.what());
    }
    Repaint();
}

void TRelSecForm::GridButton() {
    Guarded([this] { ChooseSectionGrid(controls_, section_, prompts_, separator_); });
}

void TRelSecForm::TopoButton() {
    Guarded([this] { ChooseTopoFile(controls_, section_, prompts_, separator_); });
}

void TRelSecForm::OutButton() {
    Guarded([this] { ChooseOutFile(controls_, prompts_); });
}

// Not guarded, so an exception from SelectMethod leaves this method without a repaint.
void TRelSecForm::MethodChanged(int index) {
    SelectMethod(controls_, graph_, index);
    Repaint();
}

void TRelSecForm::Spin(bool relief, bool up) {
    // The spin acts on either the relief's or the grid's scale coefficient; Text is replaced only
    // if SpinCoefficient returns.
    EditState &edit = relief ? controls_.SCoefRel : controls_.SCoef;
    Guarded([&] { edit.Text = SpinCoefficient(edit.Text, up, separator_); });
}

void TRelSecForm::Process() {
    Guarded([this] { RunReliefProcess(controls_, section_, prompts_, loadOptions_, separator_); });
}

void TRelSecForm::PreviewClicked(bool on) {
    // The checked state is recorded first, so it stays set even when no View window exists and
    // nothing is drawn.
    controls_.ShowPreview.Checked = on;
    if (!on) return ClosePreview();
    if (!view_.window) return;
    Guarded([this] {
        // The View window as wide as this one; its picture W = client width − 4.
        const std::optional<PreviewLayout> layout =
            StartPreview(controls_, section_, graph_, width(), separator_);
        // StartPreview yields no layout when there is nothing to preview; the View window is then
        // left untouched.
        if (!layout) return;
        const QImage picture = PaintPreview(graph_.Draw());
        // The picture is stored before imageChanged fires, so the repaint shows the new drawing.
        view_.image() = picture;
        view_.window->resize(width(), layout->ClientHeight);
        if (view_.imageChanged) view_.imageChanged();
        view_.window->show();
        // The window is shown before PlaceView, because PlaceView does nothing while the View
        // window is hidden.
        PlaceView();
    });
}

void TRelSecForm::ClosePreview() {
    // The graph is reset even without a View window. The picture is blanked before closing so a
    // later show does not flash the old drawing.
    graph_.Reset();
    if (!view_.window) return;
    QImage &picture = view_.image();
    picture.fill(Qt::white);
    if (view_.imageChanged) view_.imageChanged();
    view_.window->close();
}

void TRelSecForm::PlaceView() {
    if (!view_.window || !view_.window->isVisible()) return;
    const QRect frame = frameGeometry();
    // The View window's bottom edge meets this window's top. With this frame's top at 500 and the
    // View frame 300 high, the View window goes to y 200 at the same left.
    view_.window->move(frame.left(), frame.top() - view_.window->frameGeometry().height());
}

void TRelSecForm::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    PlaceView();
}

void TRelSecForm::hideEvent(QHideEvent *event) {
    // Closing the window closes the View window; the main window shows itself again.
    // The preview is then off, and the box says so when the window comes back.
    if (!event->spontaneous() && controls_.ShowPreview.Checked) {
        controls_.ShowPreview.Checked = false;
        preview_->setChecked(false);
        ClosePreview();
    }
    // The View window is closed on every hide, whether or not the preview state was cleared.
    if (view_.window) view_.window->close();
    QWidget::hideEvent(event);
}

void TRelSecForm::Repaint() {
    Show(gridFile_, controls_.GridFileName);
    Show(xMin_, controls_.XMin);
    Show(xMax_, controls_.XMax);
    Show(yMin_, controls_.YMin);
    Show(yMax_, controls_.YMax);
    Show(sCoef_, controls_.SCoef);
    // The spin arrows follow their edit's enabled flag, just as the topographic label and button
    // follow RelFileName.
    sCoefUp_->setEnabled(controls_.SCoef.Enabled);
    sCoefDown_->setEnabled(controls_.SCoef.Enabled);
    Show(relFile_, controls_.RelFileName);
    relButton_->setEnabled(controls_.RelFileName.Enabled);
    relLabel_->setEnabled(controls_.RelFileName.Enabled);
    method_->setCurrentIndex(controls_.IntMeth.ItemIndex);
    Show(xMinRel_, controls_.XMinRel);
    Show(xMaxRel_, controls_.XMaxRel);
    Show(yMinRel_, controls_.YMinRel);
    Show(yMaxRel_, controls_.YMaxRel);
    Show(sCoefRel_, controls_.SCoefRel);
    sCoefRelUp_->setEnabled(controls_.SCoefRel.Enabled);
    sCoefRelDown_->setEnabled(controls_.SCoefRel.Enabled);
    Show(numCol_, controls_.NumCol);
    Show(outFile_, controls_.OutFileName);
    preview_->setChecked(controls_.ShowPreview.Checked);
}

} // namespace orvex
