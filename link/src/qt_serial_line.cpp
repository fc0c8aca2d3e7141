#include "orvex/link/qt_serial_line.h"

namespace orvex {

void SetEightNoneOne(QSerialPort &port) {
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
}

void HoldControlLinesInactive(QSerialPort &port) {
    const bool blocked = port.blockSignals(true);
    port.setDataTerminalReady(false);
    port.setRequestToSend(false);
    port.clearError(); // a device without control lines refuses quietly
    port.blockSignals(blocked);
}

QtSerialLine::QtSerialLine(QObject *parent) : QObject(parent) {
    port_.setPortName(kDefaultPortName);
    port_.setBaudRate(kDefaultBaudRate);
    SetEightNoneOne(port_);
    connect(&port_, &QSerialPort::readyRead, this, &QtSerialLine::BytesArrived);
    connect(&port_, &QSerialPort::errorOccurred, this, &QtSerialLine::OnError);
}

bool QtSerialLine::Open(std::string &why) {
    if (port_.isOpen()) port_.close();
    opening_ = true;
    const bool opened = port_.open(QIODevice::ReadWrite);
    opening_ = false;
    if (!opened) {
        why = port_.errorString().toStdString();
        port_.clearError();
        return false;
    }
    HoldControlLinesInactive(port_);
    port_.clear(QSerialPort::Input); // what waited from before is not the block
    port_.clearError();
    return true;
}

void QtSerialLine::Close() {
    if (port_.isOpen()) port_.close();
}

int64_t QtSerialLine::BytesWaiting() {
    return port_.isOpen() ? port_.bytesAvailable() : 0;
}

int64_t QtSerialLine::Read(uint8_t *into, int64_t count) {
    const qint64 read = port_.read(reinterpret_cast<char *>(into), count);
    return read < 0 ? 0 : read;
}

std::string QtSerialLine::PortName() const {
    // Qt keeps the name without "/dev/"; messages name the device as the user knows it.
    const QString name = port_.portName();
    if (name.startsWith('/') || name.startsWith('.')) return name.toStdString();
    return "/dev/" + name.toStdString();
}

void QtSerialLine::OnError(QSerialPort::SerialPortError error) {
    // Failures of opening are reported by Open; a refused control-line or
    // setting change on a device that lacks it is no failure of the line.
    if (opening_ || error == QSerialPort::NoError || error == QSerialPort::TimeoutError ||
        error == QSerialPort::UnsupportedOperationError)
        return;
    if (!port_.isOpen()) return;
    QString why = port_.errorString();
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError)
        why = "the device is gone or the line was hung up (" + why + ")";
    port_.clearError();
    emit Failed(why);
}

QtInactivityTimer::QtInactivityTimer(QObject *parent) : QObject(parent) {
    timer_.setInterval(kInactivityPeriodMs);
    timer_.setTimerType(Qt::PreciseTimer); // a coarse timer may fire 5% early
    connect(&timer_, &QTimer::timeout, this, &QtInactivityTimer::Ticked);
}

} // namespace orvex
