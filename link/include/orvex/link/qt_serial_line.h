// The serial line and the inactivity timer on Qt: the port through Qt
// SerialPort (19200 baud, 8 data bits, no parity, 1 stop bit, no flow control
// unless changed), the timer through QTimer. Received characters and port
// failures arrive on the thread that owns the object as Qt signals.
#pragma once

#include "orvex/link/download.h"

#include <QObject>
#include <QSerialPort>
#include <QTimer>

namespace orvex {

// The port the line starts with, the counterpart of the first serial port.
inline constexpr const char *kDefaultPortName = "ttyS0";
constexpr qint32 kDefaultBaudRate = 19200;

class QtSerialLine : public QObject, public SerialLine {
    Q_OBJECT
public:
    explicit QtSerialLine(QObject *parent = nullptr);

    bool Open(std::string &why) override;
    void Close() override;
    int64_t BytesWaiting() override;
    int64_t Read(uint8_t *into, int64_t count) override;
    std::string PortName() const override;

    // The port itself, for its settings; changes apply at once to an open port.
    QSerialPort &Port() { return port_; }

signals:
    void BytesArrived();
    void Failed(const QString &why);

private:
    void OnError(QSerialPort::SerialPortError error);

    QSerialPort port_;
    bool opening_ = false;
};

// Applies the line's fixed settings other than the port name and baud rate.
void SetEightNoneOne(QSerialPort &port);
// DTR and RTS inactive where the device allows it (a pseudo-terminal does not:
// that is not an error).
void HoldControlLinesInactive(QSerialPort &port);

class QtInactivityTimer : public QObject, public InactivityTimer {
    Q_OBJECT
public:
    explicit QtInactivityTimer(QObject *parent = nullptr);
    void Start() override { timer_.start(); }
    void Stop() override { timer_.stop(); }
    bool IsActive() const { return timer_.isActive(); }

signals:
    void Ticked();

private:
    QTimer timer_;
};

} // namespace orvex
