/*
 * Builds one Edit Data window: a read-only header panel of site texts and geometry bounds, above
 * an EditGridModel and EditGridView pair that reads the window's TEditGrid in place. LoadSurvey
 * reads a file into the owned survey object. FillEditGrid then turns that data into grid texts and
 * panel texts, resets the model, and only after that marks the unused records. That order matters
 * because the view fits its columns on each reset, before the marks exist. The "Set Row UnUsed"
 * action, reached by Ctrl+D or the grid's right-click menu, marks one grid row, and
 * ApplyEditsToSurvey writes the panel and the marks back through the survey library's function.
 */
#include "orvex/app/edit_data_form.h"

#include "edit_grid_view.h"
#include "orvex/survey/load.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orvex {

namespace {

// The spin button beside a panel number: only its arrows show, and it stays
// disabled, since the panel shows the survey's values but cannot change them.
class UpDown : public QSpinBox {
public:
    // Hiding the line edit leaves only the arrows, which is what the fixed 18-pixel width is sized
    // for; the range is set although the disabled control never shows or takes a number.
    UpDown(const char *name, int minimum, int maximum, QWidget *parent) : QSpinBox(parent) {
        setObjectName(name);
        setRange(minimum, maximum);
        lineEdit()->hide();
        setFixedWidth(18);
        setEnabled(false);
    }
};

// Returns '.' unless the locale's decimal point is a single ASCII character, because the separator
// is kept as one char; a locale whose point is ',' gives ','.
char SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? point[0].toLatin1() : '.';
}

} // namespace

// The survey object exists from construction, so Records() is usable before any load. The
// separator is read once here, so a later change of regional settings is not seen by this window.
TEditDataForm::TEditDataForm(ChannelFrequencyFn frequency, QWidget *parent)
    : QWidget(parent), records_(std::make_unique<TKavRecords>()), frequency_(std::move(frequency)),
      separator_(SystemDecimalSeparator()) {
    setObjectName("TEditDataForm");
    setWindowTitle("Edit Data");

    auto *panel = new QFrame(this);
    panel->setObjectName("Panel_Header");
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QGridLayout(panel);
    layout->setHorizontalSpacing(6);
    layout->setVerticalSpacing(4);

    // Labels are parented to the panel; the edits made by AddEdit start as children of the window
    // and move into the panel when its layout adds them.
    const auto label = [&](const char *name, const char *text) {
        auto *l = new QLabel(text, panel);
        l->setObjectName(name);
        return l;
    };
    Edit_SiteName = AddEdit("Edit_SiteName");
    Edit_SiteOperator = AddEdit("Edit_SiteOperator");
    Edit_SiteTimeDate = AddEdit("Edit_SiteTimeDate");
    Memo_SiteComment = new QPlainTextEdit(panel);
    Memo_SiteComment->setObjectName("Memo_SiteComment");
    Memo_SiteComment->setReadOnly(true);
    // Three text lines plus 10 pixels, so the comment matches the three rows of site edits it
    // spans beside them.
    Memo_SiteComment->setFixedHeight(Memo_SiteComment->fontMetrics().height() * 3 + 10);
    layout->addWidget(label("Label_SiteName", "Site Name:"), 0, 0);
    layout->addWidget(Edit_SiteName, 0, 1);
    layout->addWidget(label("Label_SiteOperator", "Site Operator:"), 1, 0);
    layout->addWidget(Edit_SiteOperator, 1, 1);
    layout->addWidget(label("Label_SiteTimeDate", "Time/Data:"), 2, 0);
    layout->addWidget(Edit_SiteTimeDate, 2, 1);
    layout->addWidget(label("Label_SiteComment", "Comment:"), 0, 2, Qt::AlignTop);
    layout->addWidget(Memo_SiteComment, 0, 3, 3, 1);

    CheckBox_ChaoticGrid = new QCheckBox("Chaotic Grid", panel);
    CheckBox_ChaoticGrid->setObjectName("CheckBox_ChaoticGrid");
    CheckBox_ChaoticGrid->setEnabled(false);
    // The user cannot toggle the disabled box; the connection runs when ShowPanel sets its state.
    connect(CheckBox_ChaoticGrid, &QCheckBox::toggled, this, &TEditDataForm::ChaoticGridChanged);
    // Spans columns 5 to 10, above the two bound pairs, which use columns 5-6 and 8-9.
    layout->addWidget(CheckBox_ChaoticGrid, 0, 5, 1, 6);

    // Geometry: a label, an edit and its spin button for each bound, in pairs.
    const auto bound = [&](int row, int column, QLabel *l, QLineEdit *edit, QSpinBox *spin) {
        // Wide enough for a minus sign and eight digits, plus 12 pixels of margin.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance("-00000000") + 12);
        auto *pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(edit);
        pair->addWidget(spin);
        layout->addWidget(l, row, column);
        layout->addLayout(pair, row, column + 1);
    };
    Label_MinStation = label("Label_MinStation", "Min Station");
    Label_MaxStation = label("Label_MaxStation", "Max Station");
    Label_MinProfile = label("Label_MinProfile", "Min Line");
    Label_MaxProfile = label("Label_MaxProfile", "Max Line");
    Label_XStep = label("Label_XStep", "X Step");
    Label_YStep = label("Label_YStep", "Y Step");
    Edit_MinStation = AddEdit("Edit_MinStation");
    Edit_MaxStation = AddEdit("Edit_MaxStation");
    Edit_MinProfile = AddEdit("Edit_MinProfile");
    Edit_MaxProfile = AddEdit("Edit_MaxProfile");
    Edit_XStep = AddEdit("Edit_XStep");
    Edit_YStep = AddEdit("Edit_YStep");
    // Only the line and step spin buttons are kept as members; the two station ones are owned by
    // the panel alone.
    UpDown_MinProfile = new UpDown("UpDown_MinProfile", 0, 8189, panel);
    UpDown_MaxProfile = new UpDown("UpDown_MaxProfile", 0, 8189, panel);
    UpDown_XStep = new UpDown("UpDown_XStep", -1000, 1000, panel);
    UpDown_YStep = new UpDown("UpDown_YStep", -1000, 1000, panel);
    bound(1, 5, Label_MinStation, Edit_MinStation, new UpDown("UpDown_MinStation", 0, 8189, panel));
    bound(1, 8, Label_MaxStation, Edit_MaxStation, new UpDown("UpDown_MaxStation", 0, 8189, panel));
    bound(2, 5, Label_MinProfile, Edit_MinProfile, UpDown_MinProfile);
    bound(2, 8, Label_MaxProfile, Edit_MaxProfile, UpDown_MaxProfile);
    bound(3, 5, Label_XStep, Edit_XStep, UpDown_XStep);
    bound(3, 8, Label_YStep, Edit_YStep, UpDown_YStep);
    // Columns 4 and 7 are empty 12-pixel gaps: one between the comment and the geometry, one
    // between the two bound columns.
    layout->setColumnMinimumWidth(4, 12);
    layout->setColumnMinimumWidth(7, 12);
    layout->setColumnStretch(1, 2);
    layout->setColumnStretch(3, 3);

    // The model reads grid_ by reference rather than a copy, so each refill of grid_ reaches the
    // view through Reset.
    model_ = new EditGridModel(grid_, this);
    view_ = new EditGridView(model_, this);

    setRowUnused_ = new QAction("Set Row UnUsed", this);
    setRowUnused_->setObjectName("Action_SetRowUnUsed");
    setRowUnused_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // WidgetWithChildrenShortcut limits Ctrl+D to the Edit Data window holding focus, so with
    // several windows open only that one marks a row.
    setRowUnused_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(setRowUnused_);
    connect(setRowUnused_, &QAction::triggered, this, &TEditDataForm::SetRowUnused);
    gridMenu_ = new QMenu(this);
    gridMenu_->setObjectName("PopupMenu_Grid");
    gridMenu_->addAction(setRowUnused_);
    // The view reports a global point, so the menu opens at the click over either the value table
    // or the frozen coordinate columns.
    connect(view_, &EditGridView::MenuRequested, gridMenu_,
            [this](const QPoint &at) { gridMenu_->popup(at); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);
    column->addWidget(panel);
    column->addWidget(view_, 1);
    resize(860, 480);
}

// Hidden while its grid texts still exist: the widget's own destructor would
// hide a visible window only after this part of it is gone, and the grid's
// header would then read the destroyed texts.
TEditDataForm::~TEditDataForm() {
    hide();
}

QTableView *TEditDataForm::GridView() const {
    return view_;
}

QLineEdit *TEditDataForm::AddEdit(const char *name) {
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

void TEditDataForm::LoadSurvey(const std::string &fileName) {
    // Lets pending painting happen, such as a window just shown, before a load that may take a
    // while; user input is not handled in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // If this throws, FillEditGrid is skipped and the panel and grid keep what they showed.
    LoadSurveyFile(records_->Data, fileName);
    FillEditGrid();
}

void TEditDataForm::FillEditGrid() {
    const TKavSurveyData &data = records_->Data;
    // A window whose survey was never loaded, such as a new one, keeps its empty panel and grid.
    if (!data.Loaded) return;
    grid_.Fill(data, frequency_, separator_);
    ShowPanel(PanelTextsOf(data, separator_));
    // The reset makes the view re-read counts and fit its columns to the texts as they are before
    // marking.
    model_->Reset();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Marking changes rows after the columns were fitted, so every row is announced changed below
    // to repaint them.
    grid_.MarkUnusedRecords();
    // Gives focus to the grid so Ctrl+D, limited to this window's focus, works at once.
    view_->setFocus();
    // An empty grid has no valid index range, so no signal is sent.
    if (model_->rowCount() > 0)
        emit model_->dataChanged(model_->index(0, 0),
                                 model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
}

void TEditDataForm::ShowPanel(const TEditPanelTexts &panel) {
    Edit_SiteName->setText(QString::fromStdString(panel.SiteName));
    Edit_SiteOperator->setText(QString::fromStdString(panel.SiteOperator));
    Edit_SiteTimeDate->setText(QString::fromStdString(panel.SiteTimeDate));
    Memo_SiteComment->setPlainText(QString::fromStdString(panel.SiteComment));
    CheckBox_ChaoticGrid->setChecked(panel.ChaoticGrid);
    // setChecked emits toggled only when the state changes, so this direct call applies the
    // enabling and resets the station labels on every fill.
    ChaoticGridChanged(panel.ChaoticGrid);
    Edit_MinStation->setText(QString::fromStdString(panel.MinStation));
    Edit_MaxStation->setText(QString::fromStdString(panel.MaxStation));
    Edit_MinProfile->setText(QString::fromStdString(panel.MinLine));
    Edit_MaxProfile->setText(QString::fromStdString(panel.MaxLine));
    Edit_XStep->setText(QString::fromStdString(panel.XStep));
    Edit_YStep->setText(QString::fromStdString(panel.YStep));
}

// The reverse of ShowPanel: the same ten texts and the chaotic flag, read back from the controls.
TEditPanelTexts TEditDataForm::ReadPanel() const {
    TEditPanelTexts panel;
    panel.SiteName = Edit_SiteName->text().toStdString();
    panel.SiteOperator = Edit_SiteOperator->text().toStdString();
    panel.SiteTimeDate = Edit_SiteTimeDate->text().toStdString();
    panel.SiteComment = Memo_SiteComment->toPlainText().toStdString();
    panel.ChaoticGrid = CheckBox_ChaoticGrid->isChecked();
    panel.MinStation = Edit_MinStation->text().toStdString();
    panel.MaxStation = Edit_MaxStation->text().toStdString();
    panel.MinLine = Edit_MinProfile->text().toStdString();
    panel.MaxLine = Edit_MaxProfile->text().toStdString();
    panel.XStep = Edit_XStep->text().toStdString();
    panel.YStep = Edit_YStep->text().toStdString();
    return panel;
}

// A chaotic survey greys the line bounds, the steps and their labels; the station bounds stay
// enabled, and their labels are reset either way.
void TEditDataForm::ChaoticGridChanged(bool chaotic) {
    for (QWidget *control : std::initializer_list<QWidget *>{
             Edit_MinProfile, Edit_MaxProfile, Edit_XStep, Edit_YStep, Label_MinProfile,
             Label_MaxProfile, Label_XStep, Label_YStep})
        control->setEnabled(!chaotic);
    Label_MinStation->setText("Min Station");
    Label_MaxStation->setText("Max Station");
}

void TEditDataForm::ApplyEditsToSurvey() {
    // Passes the same separator used to fill the grid and panel, so their numbers are read back in
    // the format they were written.
    orvex::ApplyEditsToSurvey(ReadPanel(), grid_, records_->Data, separator_);
}

// TopSelectedRow gives a grid row, where 0, the header row, means nothing is selected.
void TEditDataForm::SetRowUnused() {
    const int row = view_->TopSelectedRow();
    const std::string first = grid_.Cell(row, 0);
    // Skips no selection, a row with no coordinate text, and a row whose first cell already starts
    // with 'U' from an earlier mark; so marking a row twice does nothing.
    if (row < 1 || first.empty() || first[0] == 'U') return;
    grid_.MarkRow(row);
    // Only this row is repainted, in its marked colours.
    model_->RowChanged(row);
}

} // namespace orvex
