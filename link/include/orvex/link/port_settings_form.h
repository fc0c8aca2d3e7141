// The Port Settings window: the machine's serial ports and a baud rate. It
// lives beside the Communication window, docked at its right edge; Ok hands
// the choice to the Communication window's port, Cancel puts back the
// selections the window had when it was shown.
#pragma once

#include "orvex/link/port_settings.h"

#include <QWidget>

#include <string>
#include <vector>

class QComboBox;
class QTimer;

namespace orvex {

// The serial ports the system reports (QSerialPortInfo), by name.
std::vector<std::string> SystemSerialPorts();

class TForm_PortSettings : public QWidget {
    Q_OBJECT
public:
    explicit TForm_PortSettings(std::vector<std::string> ports = SystemSerialPorts(),
                                QWidget *parent = nullptr);

    // The Communication window it docks to.
    void SetCommunicationWindow(QWidget *window) { communication_ = window; }
    const PortSettingsControls &Controls() const { return controls_; }
    // Moves to the Communication window's right edge.
    void Dock();

    void PressOk();
    void PressCancel();

signals:
    void PortChosen(const QString &port, qint32 baudRate);

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void ReadSelections();
    void Repaint();

    PortSettingsControls controls_;
    QWidget *communication_ = nullptr;
    QComboBox *port_ = nullptr, *baudRate_ = nullptr;
    QTimer *redock_ = nullptr;
};

} // namespace orvex
