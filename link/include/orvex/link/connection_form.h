// The Communication window: where the operator describes the survey the
// instrument is about to send (grid, record range, output file, device
// number), arms the serial line with Ok and gets the block saved as a survey
// data file. A thin view on ConnectionControls and DownloadSession: its
// handlers write into the record, run the rule and repaint from it.
#pragma once

#include "orvex/link/connection_controls.h"
#include "orvex/link/download.h"
#include "orvex/link/qt_serial_line.h"
#include "orvex/prompts.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

namespace orvex {

class StepSpinEdit;
class TForm_PortSettings;

// Runs a command of the window; an error it raises is shown in the standard
// error box and ends the command (false).
using CommandRunner = std::function<bool(const std::function<void()> &)>;

class TConnectionForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int kClientWidth = 555, kClientHeight = 296;
    static constexpr int kClockPeriodMs = 10000;

    explicit TConnectionForm(Prompts &prompts, CommandRunner run = {}, QWidget *parent = nullptr);
    ~TConnectionForm() override;

    // The Port Settings window that docks at this window's right edge.
    void SetPortSettingsWindow(TForm_PortSettings *window);
    // The port and baud rate the Port Settings window's Ok chose.
    void ApplyPortChoice(const QString &port, qint32 baudRate);

    ConnectionControls &Controls() { return controls_; }
    DownloadSession &Session() { return session_; }
    QtSerialLine &Line() { return line_; }
    QTimer &ClockTimer() { return *clock_; }

    // Button handlers.
    void PressOk();
    void ChooseOutputFile();
    void OpenPortSetup();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildControls();
    void Connect();
    void Repaint();
    void Run(const std::function<void()> &command);
    void RefreshClock();
    void DockPortSettings();

    Prompts &prompts_;
    CommandRunner run_;
    char separator_;
    ConnectionControls controls_;
    QtSerialLine line_;
    QtInactivityTimer inactivity_;
    DownloadSession session_;
    TForm_PortSettings *portSettings_ = nullptr;
    QTimer *clock_ = nullptr;
    bool painting_ = false;

    QSpinBox *minRecord_ = nullptr, *maxRecord_ = nullptr;
    QLineEdit *outputFile_ = nullptr;
    QToolButton *outputFileButton_ = nullptr;
    QCheckBox *chaoticGrid_ = nullptr;
    QSpinBox *minStation_ = nullptr, *maxStation_ = nullptr;
    QSpinBox *minProfile_ = nullptr, *maxProfile_ = nullptr;
    StepSpinEdit *xStep_ = nullptr, *yStep_ = nullptr;
    QLabel *minStationLabel_ = nullptr, *maxStationLabel_ = nullptr;
    QLabel *minProfileLabel_ = nullptr, *maxProfileLabel_ = nullptr;
    QLabel *xStepLabel_ = nullptr, *yStepLabel_ = nullptr;
    QLineEdit *siteName_ = nullptr, *siteOperator_ = nullptr, *siteTimeData_ = nullptr;
    QPlainTextEdit *siteComment_ = nullptr;
    QSpinBox *kavNum_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QLabel *status_ = nullptr;
    QPushButton *ok_ = nullptr, *close_ = nullptr, *port_ = nullptr;
};

} // namespace orvex
