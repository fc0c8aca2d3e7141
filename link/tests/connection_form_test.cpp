// The Communication and Port Settings windows under the offscreen platform:
// controls with their initial values and limits, the rules their handlers
// run, a transfer over a real pseudo-terminal with the progress bar moving,
// the held block and "Save", docking, Cancel, and the window's file against
// orvex-download's from the same block.
#include "pty_relay.h"

#include "orvex/files.h"
#include "orvex/link/connection_form.h"
#include "orvex/link/port_settings_form.h"
#include "orvex/testing/qt_application.h"
#include "orvex/testing/run_tool.h"
#include "orvex/testing/scratch_dir.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

namespace orvex {
namespace {

// The application exists before the fixture's windows.
struct WithApplication {
    // Creating the test application in a base class runs it before the fixture's members, since
    // bases are built first.
    WithApplication() { orvex::testing::TestApplication(); }
};

class ConnectionFormTest : public ::testing::Test, private WithApplication {
protected:
    // A missing widget is recorded as a failure with its name, but null is still returned.
    template <typename T> T *Find(const char *name) {
        T *widget = form.findChild<T *>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QSpinBox *Spin(const char *name) { return Find<QSpinBox>(name); }
    // The step fields are spin boxes; their text lives in the inner line edit.
    QLineEdit *StepEdit(const char *name) {
        return Find<QAbstractSpinBox>(name)->findChild<QLineEdit *>();
    }
    QPushButton *Button(const char *name) { return Find<QPushButton>(name); }
    // Lets events run until `done` or five seconds have passed.
    template <typename F> bool PumpUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QTest::qWait(5);
        }
        // Returns the final state so callers can ASSERT on it.
        return done();
    }
    void SetGrid(int minStation, int maxStation, int minLine, int maxLine) {
        Spin("Edit_MinStation")->setValue(minStation);
        Spin("Edit_MaxStation")->setValue(maxStation);
        Spin("Edit_MinProfile")->setValue(minLine);
        Spin("Edit_MaxProfile")->setValue(maxLine);
    }

    orvex::testing::ScratchDir dir;
    ScriptedPrompts prompts;
    // Declared after prompts because the form is built with it.
    TConnectionForm form{prompts};
};

TEST_F(ConnectionFormTest, ControlsWithTheirInitialValuesAndLimits) {
    EXPECT_EQ(form.windowTitle(), "Communication");
    EXPECT_EQ(form.size(), QSize(555, 296));
    EXPECT_TRUE(form.windowFlags() & Qt::Tool);
    struct SpinCase {
        const char *name;
        int min, max, value;
    };
    for (const SpinCase &c :
         {SpinCase{"Edit_MinRecord", 0, 9999, 0}, SpinCase{"Edit_MaxRecord", 0, 9999, 0},
          SpinCase{"Edit_MinStation", 0, 9999, 0}, SpinCase{"Edit_MaxStation", 0, 9999, 0},
          SpinCase{"Edit_MinProfile", 0, 9999, 0}, SpinCase{"Edit_MaxProfile", 0, 9999, 0},
          SpinCase{"Edit_KavNum", 5, 255, 9}}) {
        QSpinBox *spin = Spin(c.name);
        EXPECT_EQ(spin->minimum(), c.min) << c.name;
        EXPECT_EQ(spin->maximum(), c.max) << c.name;
        EXPECT_EQ(spin->value(), c.value) << c.name;
    }
    // The device number can only be changed by stepping.
    EXPECT_TRUE(Spin("Edit_KavNum")->findChild<QLineEdit *>()->isReadOnly());
    EXPECT_EQ(StepEdit("Edit_XStep")->text(), "1");
    EXPECT_EQ(StepEdit("Edit_YStep")->text(), "1");
    EXPECT_TRUE(Find<QLineEdit>("Edit_OutputFile")->isReadOnly());
    EXPECT_EQ(Find<QLineEdit>("Edit_OutputFile")->text(), "");
    EXPECT_EQ(Find<QToolButton>("SpeedButton_OutputFile")->text(), "...");
    EXPECT_EQ(Find<QLineEdit>("Edit_SiteName")->maxLength(), 16);
    EXPECT_EQ(Find<QLineEdit>("Edit_SiteOperator")->maxLength(), 16);
    QLineEdit *clock = Find<QLineEdit>("Edit_SiteTimeData");
    EXPECT_TRUE(clock->isReadOnly());
    EXPECT_EQ(clock->text().size(), 16); // hh:mm/dd.mm.yyyy
    EXPECT_FALSE(Find<QCheckBox>("CheckBox_ChaoticGrid")->isChecked());
    EXPECT_EQ(Find<QProgressBar>("ProgressBar")->value(), 0);
    EXPECT_EQ(Button("Button_Ok")->text(), "Ok");
    EXPECT_EQ(Button("Button_Close")->text(), "Close");
    EXPECT_EQ(Button("Button1")->text(), "Port...");
    QStringList groups, labels;
    for (QGroupBox *group : form.findChildren<QGroupBox *>())
        groups << group->title();
    for (QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_EQ(groups, QStringList({"Settings", "Site Dimentions", "Site Description"}));
    for (const char *label :
         {"Min Record", "Max Record", "Output File", "Min Station", "Max Station", "X Step",
          "Min Line", "Max Line", "Y Step",
          "Site Name:", "Site Operator:", "Time/Data:", "Comment:", "Kav Device ID", "F1:  Help"})
        EXPECT_TRUE(labels.contains(label)) << label;

    QPlainTextEdit *memo = Find<QPlainTextEdit>("Memo_SiteComment");
    // 200 characters are cut to 128, both in the widget and in Controls.
    memo->setPlainText(QString(200, 'c'));
    EXPECT_EQ(memo->toPlainText().size(), 128);
    EXPECT_EQ(form.Controls().SiteComment.size(), 128u);
}

TEST_F(ConnectionFormTest, ChaoticGridAndTheStepFields) {
    // Sets a line range so the test can see the chaotic grid clear it.
    SetGrid(1, 9, 2, 5);
    Find<QCheckBox>("CheckBox_ChaoticGrid")->click();
    EXPECT_EQ(Spin("Edit_MinProfile")->value(), 0);
    EXPECT_EQ(Spin("Edit_MaxProfile")->value(), 0);
    for (const char *name : {"Edit_MinProfile", "Edit_MaxProfile", "Edit_XStep", "Edit_YStep",
                             "Label_MinProfile", "Label_MaxProfile", "Label_XStep", "Label_YStep"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    // Station fields are left as they were.
    EXPECT_EQ(Spin("Edit_MaxStation")->value(), 9);
    Find<QCheckBox>("CheckBox_ChaoticGrid")->click();
    // Unchecking does not bring the old line range back.
    EXPECT_EQ(Spin("Edit_MaxProfile")->value(), 0);
    EXPECT_TRUE(Find<QWidget>("Edit_XStep")->isEnabled());

    form.show();
    QAbstractSpinBox *xStep = Find<QAbstractSpinBox>("Edit_XStep");
    QLineEdit *xText = StepEdit("Edit_XStep");
    struct Case {
        const char *typed, *after;
    };
    // "abc" and "0.05" are refused on leaving the field and revert to the previous "1"; "2.5" is
    // kept.
    for (const Case &c : {Case{"abc", "1"}, Case{"0.05", "1"}, Case{"2.5", "2.5"}}) {
        xStep->setFocus();
        PumpUntil([&] { return xStep->hasFocus(); });
        xText->selectAll();
        QTest::keyClicks(xText, c.typed);
        Spin("Edit_MinRecord")->setFocus(); // leaving the field
        PumpUntil([&] { return !xStep->hasFocus(); });
        EXPECT_EQ(xText->text(), c.after) << c.typed;
    }
    EXPECT_EQ(form.Controls().XStep.Text, "2.5");
    xText->setText("0.1");
    // Stepping down from 0.1 leaves it unchanged, and stepping up gives 0.2.
    xStep->stepBy(-1);
    EXPECT_EQ(xText->text(), "0.1");
    xStep->stepBy(1);
    EXPECT_EQ(xText->text(), "0.2");
    EXPECT_EQ(form.Controls().XStep.Text, "0.2");
}

TEST_F(ConnectionFormTest, CentredWhenShownAndTheClockRunsWhileActive) {
    form.move(0, 0);
    form.show();
    const QSize screen = form.screen()->size();
    const QRect frame = form.frameGeometry();
    // The expected position centres the whole frame, not just the client area.
    const WindowPoint centre =
        CentredOnScreen(screen.width(), screen.height(), frame.width(), frame.height());
    EXPECT_EQ(form.pos(), QPoint(centre.X, centre.Y));
    // Clearing the clock text shows that activation writes it again.
    form.Controls().SiteTimeData = "";
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(PumpUntil([&] { return form.isActiveWindow(); }));
    EXPECT_TRUE(form.ClockTimer().isActive());
    EXPECT_EQ(form.ClockTimer().interval(), 10000);
    EXPECT_EQ(form.Controls().SiteTimeData.size(), 16u); // written again on activation
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(PumpUntil([&] { return !form.isActiveWindow(); }));
    EXPECT_FALSE(form.ClockTimer().isActive());
}

TEST_F(ConnectionFormTest, OutputFileTakesTheKavExtensionOnlyWithTheFirstType) {
    prompts.savePicks = {"/data/survey.dat", "/data/other.dat", std::nullopt};
    prompts.saveTypes = {1, 2, 1};
    Find<QToolButton>("SpeedButton_OutputFile")->click();
    // The filter pairs descriptions and patterns with '|'.
    EXPECT_EQ(prompts.dialogs.back().filter, "Kav Data Files (*.kav)|*.kav|All Files (*.*)|*.*");
    EXPECT_EQ(Find<QLineEdit>("Edit_OutputFile")->text(), "/data/survey.kav");
    // After the All Files pick and the cancelled one, the field still holds the first result.
    Find<QToolButton>("SpeedButton_OutputFile")->click(); // "All Files"
    Find<QToolButton>("SpeedButton_OutputFile")->click(); // cancelled
    EXPECT_EQ(Find<QLineEdit>("Edit_OutputFile")->text(), "/data/survey.kav");
}

TEST_F(ConnectionFormTest, RecordRangeWarning) {
    Spin("Edit_MinRecord")->setValue(7);
    Spin("Edit_MaxRecord")->setValue(3);
    Button("Button_Ok")->click();
    EXPECT_EQ(prompts.Texts(),
              std::vector<std::string>{"Max Record Number Must Be >= Min Record Number!"});
    // No transfer started, so Ok stays enabled.
    EXPECT_TRUE(Button("Button_Ok")->isEnabled());
}

TEST_F(ConnectionFormTest, ATransferOverAPseudoTerminalAndTheHeldBlock) {
    orvex::testing::PtyCable cable;
    ASSERT_TRUE(cable.Ok());
    // Points the form's line at one end of the pseudo-terminal at 19200 baud.
    form.ApplyPortChoice(QString::fromStdString(cable.WorkbenchEnd()), 19200);
    // The grid expects 6 records while the range 0..4 sends 5, so this block is held on purpose.
    SetGrid(10, 12, 4, 5); // 3 x 2
    Spin("Edit_MaxRecord")->setValue(4);
    form.Controls().OutputFile = dir / "area.kav";
    form.show();

    Button("Button_Ok")->click();
    EXPECT_FALSE(Button("Button_Ok")->isEnabled());
    EXPECT_EQ(Find<QLabel>("Label_Status")->text(), "waiting for the instrument");

    BlockValues values;
    values.Reset(5);
    // Counts up from -30 through the record-major slots, so the first values are negative and
    // exercise sign handling.
    std::iota(values.Value1.begin(), values.Value1.end(), -30);
    std::vector<size_t> order(5);
    std::iota(order.begin(), order.end(), 0);
    // Five records of device 9 make the 880-byte block.
    const std::string block = EncodeBlock(values, 9, order);
    std::vector<int> progress;
    // Sends 200-byte chunks and, after each one, waits until the port has counted them or the
    // transfer has ended.
    for (size_t at = 0; at < block.size(); at += 200) {
        ASSERT_TRUE(cable.Send(block.substr(at, 200)));
        const size_t sent = std::min(block.size(), at + 200);
        PumpUntil([&] {
            return form.Session().State().ReceivedCount >= static_cast<int32_t>(sent) ||
                   !form.Session().State().Receiving;
        });
        // 200, 400, 600 and 800 of 880 bytes round to 23, 45, 68 and 91. The last chunk completes
        // the block, and EndTransfer resets the bar to 0.
        progress.push_back(Find<QProgressBar>("ProgressBar")->value());
    }
    EXPECT_EQ(progress, (std::vector<int>{23, 45, 68, 91, 0})); // of 880 bytes
    // Only the mismatch warning appears; no file is written.
    EXPECT_EQ(prompts.Texts().size(), 1u);
    EXPECT_NE(prompts.Texts()[0].find("Settings = 6<> Number of loaded records = 5!"),
              std::string::npos);
    EXPECT_EQ(Button("Button_Ok")->text(), "Save");
    EXPECT_TRUE(Button("Button_Ok")->isEnabled());
    EXPECT_FALSE(FileExists(dir / "area.kav"));

    Spin("Edit_MinRecord")->setValue(1); // a new record range lets go of the block
    EXPECT_EQ(Button("Button_Ok")->text(), "Ok");
    // Back to the range 0..4 for the second transfer.
    Spin("Edit_MinRecord")->setValue(0);

    // Held again, then saved on five stations of one line.
    Button("Button_Ok")->click();
    // The whole block is sent in one go this time.
    ASSERT_TRUE(cable.Send(block));
    ASSERT_TRUE(PumpUntil([&] { return Button("Button_Ok")->text() == "Save"; }));
    // 5 stations x 1 line now match the 5 held records.
    SetGrid(10, 14, 4, 4);
    // Save decodes the held buffer; no new transfer starts.
    Button("Button_Ok")->click();
    EXPECT_EQ(prompts.Texts().back(), "Data is Successfully Saved!");
    EXPECT_EQ(Button("Button_Ok")->text(), "Ok");

    // orvex-download writes the same file from the same block.
    WriteWholeFile(dir / "area.blk", block);
    // The command-line tool gets the same block, device and grid.
    const auto twin = orvex::testing::RunTool(
        std::string(ORVEX_BIN_DIR) + "/orvex-download --block " + dir / "area.blk" +
            " --device 9 --stations 10:14 --lines 4:4 --out " + dir / "twin.kav",
        dir / "twin.err");
    EXPECT_EQ(twin.status, 0) << twin.err;
    // Both paths must produce byte-identical files.
    EXPECT_EQ(ReadWholeFile(dir / "twin.kav"), ReadWholeFile(dir / "area.kav"));
}

TEST_F(ConnectionFormTest, PortSettingsDocksAtTheRightEdgeAndCancelRestores) {
    TForm_PortSettings settings({"ttyS0", "ttyUSB0"});
    form.SetPortSettingsWindow(&settings);
    EXPECT_EQ(settings.windowTitle(), "Settings");
    auto *port = settings.findChild<QComboBox *>("ComboBox_Port");
    auto *baud = settings.findChild<QComboBox *>("ComboBox_BaudRate");
    ASSERT_TRUE(port && baud);
    EXPECT_EQ(baud->count(), 7);
    EXPECT_EQ(baud->currentText(), "19200");
    EXPECT_EQ(port->currentText(), "ttyS0");

    form.show();
    form.move(100, 50);
    settings.show();
    const QRect frame = form.frameGeometry();
    // The settings window sits against the right edge of the form's frame, top-aligned, and
    // follows the form when it moves.
    EXPECT_EQ(settings.pos(), QPoint(frame.x() + frame.width(), frame.y()));
    form.move(200, 80);
    const QRect moved = form.frameGeometry();
    EXPECT_EQ(settings.pos(), QPoint(moved.x() + moved.width(), moved.y()));

    port->setCurrentIndex(1);
    baud->setCurrentIndex(6);
    // Cancel hides the window and puts the remembered port and baud choices back.
    settings.findChild<QPushButton *>("Button_Cancel")->click();
    EXPECT_FALSE(settings.isVisible());
    settings.show();
    EXPECT_EQ(port->currentText(), "ttyS0");
    EXPECT_EQ(baud->currentText(), "19200");

    // Ok hands the choice to the Communication window's port.
    port->setCurrentIndex(1);
    baud->setCurrentIndex(6);
    settings.findChild<QPushButton *>("Button_Ok")->click();
    EXPECT_EQ(form.Line().Port().portName(), "ttyUSB0");
    // Entry 6 of the baud list is 115200.
    EXPECT_EQ(form.Line().Port().baudRate(), 115200);

    settings.show();
    form.close(); // closes Port Settings with it
    EXPECT_FALSE(settings.isVisible());
    // Clears the form's link to the local window, which is destroyed before the fixture's form.
    form.SetPortSettingsWindow(nullptr);
}

TEST_F(ConnectionFormTest, ThePortSetupDialogAppliesItsChoicesToThePort) {
    QSerialPort &port = form.Line().Port();
    // The port starts at 19200 baud, 8 data bits, no parity, one stop bit.
    EXPECT_EQ(port.baudRate(), 19200);
    EXPECT_EQ(port.dataBits(), QSerialPort::Data8);
    EXPECT_EQ(port.parity(), QSerialPort::NoParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(port.flowControl(), QSerialPort::NoFlowControl);
    const auto answer = [](bool accept) {
        // A zero-delay timer runs once the modal dialog's event loop is going. It fills in the
        // dialog, then accepts or cancels it.
        QTimer::singleShot(0, [accept] {
            QWidget *dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialog->findChild<QComboBox *>("ComboBox_PortName")->setCurrentText("/dev/ttyUSB3");
            dialog->findChild<QComboBox *>("ComboBox_PortBaudRate")->setCurrentText("115200");
            dialog->findChild<QComboBox *>("ComboBox_Parity")->setCurrentText("Even");
            dialog->findChild<QComboBox *>("ComboBox_StopBits")->setCurrentText("2");
            auto *buttons = dialog->findChild<QDialogButtonBox *>();
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
    };
    answer(false);
    Button("Button1")->click();
    // A cancelled dialog leaves the port as it was.
    EXPECT_EQ(port.baudRate(), 19200);
    answer(true);
    Button("Button1")->click();
    EXPECT_EQ(port.baudRate(), 115200);
    EXPECT_EQ(port.parity(), QSerialPort::EvenParity);
    EXPECT_EQ(port.stopBits(), QSerialPort::TwoStop);
    // A name given with /dev/ is reported unchanged.
    EXPECT_EQ(form.Line().PortName(), "/dev/ttyUSB3");
}

TEST_F(ConnectionFormTest, PortSettingsWithoutPortsStillOffers19200) {
    TForm_PortSettings settings(std::vector<std::string>{});
    EXPECT_EQ(settings.findChild<QComboBox *>("ComboBox_Port")->count(), 0);
    EXPECT_EQ(settings.findChild<QComboBox *>("ComboBox_BaudRate")->currentText(), "19200");
    // With no port selected, Ok leaves the default port name.
    settings.findChild<QPushButton *>("Button_Ok")->click(); // no port: nothing chosen
    EXPECT_EQ(form.Line().Port().portName(), "ttyS0");
}

} // namespace
} // namespace orvex
