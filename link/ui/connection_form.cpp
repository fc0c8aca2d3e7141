/*
 * Hosts the communication window, with plain Qt widgets on one side and a controls_ record on the
 * other, which the session reads and changes. Handlers copy each edit into controls_. Repaint
 * copies the whole record back into the widgets, with painting_ set and signals blocked, so
 * repainting does not feed back into the handlers. Whatever the session does, whether started by
 * Ok, by bytes on the serial line, by the inactivity timer or by a port failure, passes through
 * Run, which calls the runner and then repaints. A clock refreshes the time field while the window
 * is active, and a separate port settings window is kept docked and raised beside it.
 */
#include "orvex/link/connection_form.h"

#include "orvex/link/port_settings_form.h"
#include "serial_setup_dialog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

namespace orvex {

// A step field: free text with spin buttons. Entering remembers the value,
// leaving puts it back unless the text is a number of at least 0.1, and the
// buttons step by 0.1 (never below 0.1).
class StepSpinEdit : public QAbstractSpinBox {
public:
    // The separator is the decimal sign handed to StepFieldSpin and StepFieldOnExit on every step
    // and exit.
    StepSpinEdit(char separator, QWidget *parent)
        : QAbstractSpinBox(parent), separator_(separator) {}

    std::string Text() const { return lineEdit()->text().toStdString(); }
    // Writes only when the text differs: Repaint calls this on each pass, and rewriting an
    // unchanged QLineEdit would move the cursor while the user types.
    void SetText(const std::string &text) {
        if (lineEdit()->text().toStdString() != text)
            lineEdit()->setText(QString::fromStdString(text));
    }
    // Called after a step or a focus loss; the form sets it to copy the text into its controls.
    std::function<void()> edited;

    // Applies one step per unit, so steps of -3 steps down three times, then reports a single
    // edit.
    void stepBy(int steps) override {
        for (int i = 0; i < std::abs(steps); ++i)
            SetText(StepFieldSpin(Text(), steps > 0, separator_));
        if (edited) edited();
    }
    // Every text is accepted while typing; the check happens only when focus leaves.
    QValidator::State validate(QString &, int &) const override { return QValidator::Acceptable; }

protected:
    // Both buttons stay live whenever the field is enabled; the 0.1 floor is left to
    // StepFieldSpin.
    StepEnabled stepEnabled() const override {
        return isEnabled() ? StepUpEnabled | StepDownEnabled : StepNone;
    }
    // Keeps the text at entry as the value to fall back on when leaving.
    void focusInEvent(QFocusEvent *event) override {
        onEntry_ = Text();
        QAbstractSpinBox::focusInEvent(event);
    }
    // The corrected text is reported before Qt's own focus handling runs.
    void focusOutEvent(QFocusEvent *event) override {
        SetText(StepFieldOnExit(Text(), onEntry_, separator_));
        if (edited) edited();
        QAbstractSpinBox::focusOutEvent(event);
    }

private:
    char separator_;
    std::string onEntry_;
};

namespace {

// Uses the system locale's decimal sign when it is a single ASCII character, otherwise a point,
// since the step fields work on narrow chars.
char UserDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? static_cast<char>(point[0].unicode())
                                                         : '.';
}

// Places a label at a fixed point and sizes it to its text; the form uses absolute positions
// throughout.
QLabel *Label(const char *text, const char *name, QWidget *parent, int x, int y) {
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

// The range is set before the value, so the value is not clamped against the default range first.
QSpinBox *Spin(const char *name, QWidget *parent, QRect at, int min, int max, int value) {
    auto *spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(min, max);
    spin->setValue(value);
    spin->setGeometry(at);
    return spin;
}

QLineEdit *Edit(const char *name, QWidget *parent, QRect at, int maxLength) {
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMaxLength(maxLength);
    edit->setGeometry(at);
    return edit;
}

// Signals are blocked, so the update never reaches the valueChanged handlers. Text that is not an
// integer leaves the shown value as it was, but the enabled state still applies.
void SetSpin(QSpinBox *spin, const SpinEditState &state) {
    const QSignalBlocker block(spin);
    bool ok = false;
    const int value = QString::fromStdString(state.Text).toInt(&ok);
    if (ok) spin->setValue(value);
    spin->setEnabled(state.Enabled);
}

} // namespace

// The session is built holding the form's controls, line, timer, prompts and separator, which it
// reads and changes in place.
TConnectionForm::TConnectionForm(Prompts &prompts, CommandRunner run, QWidget *parent)
    : QWidget(parent, Qt::Tool), prompts_(prompts), run_(std::move(run)),
      separator_(UserDecimalSeparator()),
      session_(controls_, line_, inactivity_, prompts_, separator_) {
    setObjectName("ConnectionForm");
    setWindowTitle("Communication");
    setFixedSize(kClientWidth, kClientHeight);
    // Without a runner from the caller, a default one runs the command, shows any std::exception
    // message through the prompts and reports false.
    if (!run_)
        run_ = [this](const std::function<void()> &command) {
            try {
                command();
                return true;
            } catch (const std::exception &error) {
                prompts_.ShowError(error.what());
                return false;
            }
        };
    // The clock is made before Connect, which wires its timeout, but it runs only while the window
    // is active.
    clock_ = new QTimer(this);
    clock_->setInterval(kClockPeriodMs);
    BuildControls();
    Connect();
    // The time text is filled before the first Repaint, so the field does not start empty.
    controls_.SiteTimeData = SiteClockTextNow();
    Repaint();
}

TConnectionForm::~TConnectionForm() {
    // The line closes its port as it goes: nothing it says then reaches the session.
    QObject::disconnect(&line_, nullptr, this, nullptr);
    QObject::disconnect(&inactivity_, nullptr, this, nullptr);
    // Cleared so that a late session change cannot call Repaint on widgets being torn down.
    session_.Changed = nullptr;
}

// Builds every widget at fixed coordinates to fit the fixed client size, and stores the pointers
// that the handlers and Repaint use.
void TConnectionForm::BuildControls() {
    auto *settings = new QGroupBox("Settings", this);
    settings->setObjectName("GroupBox_Settings");
    settings->setGeometry(8, 4, 265, 96);
    Label("Min Record", "Label_MinRecord", settings, 10, 18);
    minRecord_ = Spin("Edit_MinRecord", settings, {10, 34, 80, 22}, 0, kRecordFieldMax, 0);
    Label("Max Record", "Label_MaxRecord", settings, 100, 18);
    maxRecord_ = Spin("Edit_MaxRecord", settings, {100, 34, 80, 22}, 0, kRecordFieldMax, 0);
    Label("Output File", "Label_OutputFile", settings, 10, 66);
    outputFile_ = Edit("Edit_OutputFile", settings, {84, 63, 146, 22}, 32767);
    outputFile_->setReadOnly(true);
    outputFileButton_ = new QToolButton(settings);
    outputFileButton_->setObjectName("SpeedButton_OutputFile");
    outputFileButton_->setText("...");
    outputFileButton_->setGeometry(233, 63, 24, 22);

    auto *grid = new QGroupBox("Site Dimentions", this);
    grid->setObjectName("GroupBox_SiteDimentions");
    grid->setGeometry(8, 104, 265, 132);
    chaoticGrid_ = new QCheckBox("Chaotic Grid", grid);
    chaoticGrid_->setObjectName("CheckBox_ChaoticGrid");
    chaoticGrid_->setGeometry(10, 18, 120, 20);
    minStationLabel_ = Label("Min Station", "Label_MinStation", grid, 10, 40);
    minStation_ = Spin("Edit_MinStation", grid, {10, 56, 80, 22}, 0, kGridFieldMax, 0);
    maxStationLabel_ = Label("Max Station", "Label_MaxStation", grid, 96, 40);
    maxStation_ = Spin("Edit_MaxStation", grid, {96, 56, 80, 22}, 0, kGridFieldMax, 0);
    xStepLabel_ = Label("X Step", "Label_XStep", grid, 182, 40);
    xStep_ = new StepSpinEdit(separator_, grid);
    xStep_->setObjectName("Edit_XStep");
    xStep_->setGeometry(182, 56, 74, 22);
    minProfileLabel_ = Label("Min Line", "Label_MinProfile", grid, 10, 82);
    minProfile_ = Spin("Edit_MinProfile", grid, {10, 98, 80, 22}, 0, kGridFieldMax, 0);
    maxProfileLabel_ = Label("Max Line", "Label_MaxProfile", grid, 96, 82);
    maxProfile_ = Spin("Edit_MaxProfile", grid, {96, 98, 80, 22}, 0, kGridFieldMax, 0);
    yStepLabel_ = Label("Y Step", "Label_YStep", grid, 182, 82);
    yStep_ = new StepSpinEdit(separator_, grid);
    yStep_->setObjectName("Edit_YStep");
    yStep_->setGeometry(182, 98, 74, 22);

    auto *site = new QGroupBox("Site Description", this);
    site->setObjectName("GroupBox_SiteDescription");
    site->setGeometry(281, 4, 266, 190);
    Label("Site Name:", "Label_SiteName", site, 10, 22);
    siteName_ = Edit("Edit_SiteName", site, {100, 19, 156, 22}, kSiteTextMax);
    Label("Site Operator:", "Label_SiteOperator", site, 10, 48);
    siteOperator_ = Edit("Edit_SiteOperator", site, {100, 45, 156, 22}, kSiteTextMax);
    Label("Time/Data:", "Label_SiteTimeData", site, 10, 74);
    siteTimeData_ = Edit("Edit_SiteTimeData", site, {100, 71, 156, 22}, kSiteTextMax);
    siteTimeData_->setReadOnly(true);
    Label("Comment:", "Label_SiteComment", site, 10, 98);
    siteComment_ = new QPlainTextEdit(site);
    siteComment_->setObjectName("Memo_SiteComment");
    siteComment_->setGeometry(10, 114, 246, 68);

    Label("Kav Device ID", "Label_KavNum", this, 291, 206);
    kavNum_ = Spin("Edit_KavNum", this, {390, 202, 70, 22}, kKavNumMin, kKavNumMax, kKavNumInitial);
    kavNum_->findChild<QLineEdit *>()->setReadOnly(true); // changed with the spin buttons only

    progress_ = new QProgressBar(this);
    progress_->setObjectName("ProgressBar");
    progress_->setRange(0, 100);
    progress_->setGeometry(8, 242, 539, 16);
    progress_->setTextVisible(false);
    status_ = new QLabel(this);
    status_->setObjectName("Label_Status");
    status_->setGeometry(8, 266, 220, 22);
    Label("F1:  Help", "Label_Help", this, 232, 270);

    ok_ = new QPushButton("Ok", this);
    ok_->setObjectName("Button_Ok");
    ok_->setGeometry(327, 264, 70, 26);
    ok_->setDefault(true);
    close_ = new QPushButton("Close", this);
    close_->setObjectName("Button_Close");
    close_->setGeometry(402, 264, 70, 26);
    port_ = new QPushButton("Port...", this);
    port_->setObjectName("Button1");
    port_->setGeometry(477, 264, 70, 26);
}

void TConnectionForm::Connect() {
    // Each factory returns a handler bound to one field of controls_, which the form owns, so the
    // reference lives as long as the handler. painting_ makes the handler ignore changes that
    // Repaint itself causes.
    const auto text = [this](SpinEditState &field) {
        return [this, &field](int value) {
            if (painting_) return;
            field.Text = std::to_string(value);
        };
    };
    // Record range edits also tell the session, which may change other controls; Changed then
    // repaints.
    const auto recordRange = [this](SpinEditState &field) {
        return [this, &field](int value) {
            if (painting_) return;
            field.Text = std::to_string(value);
            session_.RecordRangeChanged();
        };
    };
    connect(minRecord_, &QSpinBox::valueChanged, this, recordRange(controls_.MinRecord));
    connect(maxRecord_, &QSpinBox::valueChanged, this, recordRange(controls_.MaxRecord));
    connect(minStation_, &QSpinBox::valueChanged, this, text(controls_.MinStation));
    connect(maxStation_, &QSpinBox::valueChanged, this, text(controls_.MaxStation));
    connect(minProfile_, &QSpinBox::valueChanged, this, text(controls_.MinProfile));
    connect(maxProfile_, &QSpinBox::valueChanged, this, text(controls_.MaxProfile));
    // This handler has no painting_ check; Repaint blocks this spin's signals instead.
    connect(kavNum_, &QSpinBox::valueChanged, this,
            [this](int value) { controls_.KavNum = value; });
    // Two routes keep the step text current: edited covers the buttons and focus loss, and
    // textEdited covers typing. textEdited is not sent for programmatic changes, so Repaint's
    // SetText does not loop back.
    xStep_->edited = [this] { controls_.XStep.Text = xStep_->Text(); };
    yStep_->edited = [this] { controls_.YStep.Text = yStep_->Text(); };
    connect(xStep_->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
            [this] { controls_.XStep.Text = xStep_->Text(); });
    connect(yStep_->findChild<QLineEdit *>(), &QLineEdit::textEdited, this,
            [this] { controls_.YStep.Text = yStep_->Text(); });
    // SetChaoticGrid rewrites the grid controls for the new mode, and Repaint then shows the
    // result.
    connect(chaoticGrid_, &QCheckBox::toggled, this, [this](bool checked) {
        if (painting_) return;
        SetChaoticGrid(controls_, checked);
        Repaint();
    });
    connect(siteName_, &QLineEdit::textChanged, this,
            [this](const QString &t) { controls_.SiteName = t.toStdString(); });
    connect(siteOperator_, &QLineEdit::textChanged, this,
            [this](const QString &t) { controls_.SiteOperator = t.toStdString(); });
    // Text longer than kSiteCommentMax is cut back and written again with signals blocked, so the
    // rewrite does not re-enter this handler. The cursor then goes to the end, where typing
    // continues.
    connect(siteComment_, &QPlainTextEdit::textChanged, this, [this] {
        QString text = siteComment_->toPlainText();
        if (text.size() > kSiteCommentMax) {
            text.truncate(kSiteCommentMax);
            const QSignalBlocker block(siteComment_);
            siteComment_->setPlainText(text);
            siteComment_->moveCursor(QTextCursor::End);
        }
        controls_.SiteComment = text.toStdString();
    });
    connect(outputFileButton_, &QToolButton::clicked, this, &TConnectionForm::ChooseOutputFile);
    connect(ok_, &QPushButton::clicked, this, &TConnectionForm::PressOk);
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    connect(port_, &QPushButton::clicked, this, &TConnectionForm::OpenPortSetup);
    connect(clock_, &QTimer::timeout, this, &TConnectionForm::RefreshClock);

    // The line's events reach this thread as signals; each runs as a command.
    connect(&line_, &QtSerialLine::BytesArrived, this,
            [this] { Run([this] { session_.BytesReceived(); }); });
    // Each tick of the inactivity timer also runs as a session command.
    connect(&inactivity_, &QtInactivityTimer::Ticked, this,
            [this] { Run([this] { session_.Tick(); }); });
    // A port failure passes its text to the session as a std::string.
    connect(&line_, &QtSerialLine::Failed, this, [this](const QString &why) {
        Run([this, why] { session_.PortFailed(why.toStdString()); });
    });
    // Whatever the session changes on its own is shown at once.
    session_.Changed = [this] { Repaint(); };
}

// Repaints even when the runner reports failure, so anything the command changed before throwing
// is shown.
void TConnectionForm::Run(const std::function<void()> &command) {
    run_(command);
    Repaint();
}

// painting_ brackets the whole pass, so handlers that check it ignore the changes made here; the
// check box and device spin are also blocked directly.
void TConnectionForm::Repaint() {
    painting_ = true;
    SetSpin(minRecord_, controls_.MinRecord);
    SetSpin(maxRecord_, controls_.MaxRecord);
    SetSpin(minStation_, controls_.MinStation);
    SetSpin(maxStation_, controls_.MaxStation);
    SetSpin(minProfile_, controls_.MinProfile);
    SetSpin(maxProfile_, controls_.MaxProfile);
    minProfileLabel_->setEnabled(controls_.MinProfile.Enabled);
    maxProfileLabel_->setEnabled(controls_.MaxProfile.Enabled);
    xStep_->SetText(controls_.XStep.Text);
    xStep_->setEnabled(controls_.XStep.Enabled);
    xStepLabel_->setEnabled(controls_.XStep.Enabled);
    yStep_->SetText(controls_.YStep.Text);
    yStep_->setEnabled(controls_.YStep.Enabled);
    yStepLabel_->setEnabled(controls_.YStep.Enabled);
    // The station labels take their text from controls_ rather than staying fixed.
    minStationLabel_->setText(QString::fromStdString(controls_.MinStationLabel));
    maxStationLabel_->setText(QString::fromStdString(controls_.MaxStationLabel));
    {
        const QSignalBlocker block(chaoticGrid_);
        chaoticGrid_->setChecked(controls_.ChaoticGrid);
    }
    outputFile_->setText(QString::fromStdString(controls_.OutputFile));
    // The tooltip carries the full name, which the narrow read-only field may cut off.
    outputFile_->setToolTip(outputFile_->text());
    siteTimeData_->setText(QString::fromStdString(controls_.SiteTimeData));
    {
        const QSignalBlocker block(kavNum_);
        kavNum_->setValue(controls_.KavNum);
    }
    progress_->setValue(controls_.Progress);
    status_->setText(QString::fromStdString(controls_.Status));
    ok_->setEnabled(controls_.OkEnabled);
    ok_->setText(QString::fromStdString(controls_.OkCaption));
    painting_ = false;
}

// Updates only the time field, not a full Repaint, since it runs once each clock period.
void TConnectionForm::RefreshClock() {
    controls_.SiteTimeData = SiteClockTextNow();
    siteTimeData_->setText(QString::fromStdString(controls_.SiteTimeData));
}

// Queued events are handled and the time is refreshed before the session acts on Ok.
void TConnectionForm::PressOk() {
    QCoreApplication::processEvents();
    RefreshClock();
    Run([this] { session_.PressOk(); });
}

// The dialog returns a name and a filter index, which OutputFileFromDialog turns into the stored
// name; an empty result leaves the field unchanged.
void TConnectionForm::ChooseOutputFile() {
    FileDialogRequest request;
    request.filter = kOutputFileFilter;
    request.filterIndex = 1;
    const auto chosen = prompts_.SaveFileAndType(request);
    const std::optional<std::string> name = OutputFileFromDialog(
        chosen ? std::optional(chosen->first) : std::nullopt, chosen ? chosen->second : 0);
    if (!name) return;
    controls_.OutputFile = *name;
    Repaint();
}

// A modal dialog that works directly on the line's serial port.
void TConnectionForm::OpenPortSetup() {
    SerialSetupDialog dialog(line_.Port(), this);
    dialog.exec();
}

// Links both windows: the settings window learns of this form, and its choice is applied here.
void TConnectionForm::SetPortSettingsWindow(TForm_PortSettings *window) {
    portSettings_ = window;
    if (window) {
        window->SetCommunicationWindow(this);
        connect(window, &TForm_PortSettings::PortChosen, this, &TConnectionForm::ApplyPortChoice);
    }
}

// The port name is set with signals live; the baud rate is then set with the port's signals
// blocked, and any stored error is cleared.
void TConnectionForm::ApplyPortChoice(const QString &port, qint32 baudRate) {
    line_.Port().setPortName(port);
    const QSignalBlocker block(&line_.Port());
    line_.Port().setBaudRate(baudRate);
    line_.Port().clearError();
}

// Only a visible settings window is moved.
void TConnectionForm::DockPortSettings() {
    if (portSettings_ && portSettings_->isVisible()) portSettings_->Dock();
}

// Centres the window on its current screen, using the frame size with the title bar included,
// before Qt shows it.
void TConnectionForm::showEvent(QShowEvent *event) {
    if (const QScreen *screen = this->screen()) {
        const QSize frame = frameGeometry().size();
        const WindowPoint at = CentredOnScreen(screen->size().width(), screen->size().height(),
                                               frame.width(), frame.height());
        move(at.X, at.Y);
    }
    QWidget::showEvent(event);
}

// Closing this form also closes the settings window.
void TConnectionForm::closeEvent(QCloseEvent *event) {
    if (portSettings_ && portSettings_->isVisible()) portSettings_->close();
    QWidget::closeEvent(event);
}

// Moves the settings window after this window's own move has been processed.
void TConnectionForm::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    DockPortSettings();
}

// On activation the time is refreshed at once, since the timer's first timeout comes a full period
// later, and the settings window is raised too. On deactivation the clock stops.
void TConnectionForm::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange) return;
    if (isActiveWindow()) {
        RefreshClock();
        clock_->start();
        if (portSettings_ && portSettings_->isVisible()) portSettings_->raise();
    } else {
        clock_->stop();
    }
}

} // namespace orvex
