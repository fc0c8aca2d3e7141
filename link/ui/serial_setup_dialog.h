// The serial port's own setup dialog, opened by the Communication window's
// "Port..." button: port, baud rate, data bits, stop bits, parity and flow
// control. Ok applies them to the port at once, open or not.
#pragma once

#include <QDialog>

class QComboBox;
class QSerialPort;

namespace orvex {

class SerialSetupDialog : public QDialog {
    Q_OBJECT
public:
    SerialSetupDialog(QSerialPort &port, QWidget *parent = nullptr);
    // Writes the dialog's choices into the port.
    void Apply();

private:
    QSerialPort &port_;
    QComboBox *name_ = nullptr, *baudRate_ = nullptr, *dataBits_ = nullptr, *stopBits_ = nullptr,
              *parity_ = nullptr, *flowControl_ = nullptr;
};

} // namespace orvex
