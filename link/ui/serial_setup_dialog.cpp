/*
 * Builds a form of six combo boxes from a QSerialPort's current settings and, when Ok is pressed,
 * writes the choices back into that same port before closing. The dialog holds the port by
 * reference, so the port must outlive it. The four lists of enum values store each value as int
 * item data through Fill and read it back through Chosen, so both sides must use the same cast.
 * Cancel leaves the port as it was.
 */
#include "serial_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QSerialPort>
#include <QSerialPortInfo>

namespace orvex {

namespace {

// Fills a list with (text, value) items and selects the port's current value.
template <typename T>
void Fill(QComboBox *box, std::initializer_list<std::pair<const char *, T>> items, T current) {
    // Each item keeps its enum value as an int. When several items equal `current`, the last one
    // is selected; when none does, the box keeps the first item added, which Qt selects on its
    // own.
    for (const auto &[text, value] : items) {
        box->addItem(text, QVariant::fromValue(static_cast<int>(value)));
        if (value == current) box->setCurrentIndex(box->count() - 1);
    }
}

// Reverses Fill's cast. A box with no items has invalid current data, whose toInt() is 0.
template <typename T> T Chosen(const QComboBox *box) {
    return static_cast<T>(box->currentData().toInt());
}

} // namespace

SerialSetupDialog::SerialSetupDialog(QSerialPort &port, QWidget *parent)
    : QDialog(parent), port_(port) {
    setWindowTitle("Port");
    setObjectName("SerialSetupDialog");
    auto *form = new QFormLayout(this);

    name_ = new QComboBox(this);
    name_->setObjectName("ComboBox_PortName");
    name_->setEditable(true); // a pseudo-terminal or an adapter the system does not list
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        name_->addItem(info.portName());
    // A port name the system does not list, such as one typed earlier, is added so the box can
    // show it.
    if (name_->findText(port.portName()) < 0) name_->addItem(port.portName());
    name_->setCurrentText(port.portName());
    form->addRow("Port:", name_);

    baudRate_ = new QComboBox(this);
    baudRate_->setObjectName("ComboBox_PortBaudRate");
    baudRate_->setEditable(true);
    // Typed text is limited to whole numbers from 1 to 4000000.
    baudRate_->setValidator(new QIntValidator(1, 4000000, baudRate_));
    for (const qint32 rate : QSerialPortInfo::standardBaudRates())
        baudRate_->addItem(QString::number(rate));
    // A current rate that is not among the standard rates still shows, since the box is editable.
    baudRate_->setCurrentText(QString::number(port.baudRate()));
    form->addRow("Baud rate:", baudRate_);

    dataBits_ = new QComboBox(this);
    dataBits_->setObjectName("ComboBox_DataBits");
    Fill<QSerialPort::DataBits>(dataBits_,
                                {{"5", QSerialPort::Data5},
                                 {"6", QSerialPort::Data6},
                                 {"7", QSerialPort::Data7},
                                 {"8", QSerialPort::Data8}},
                                port.dataBits());
    form->addRow("Data bits:", dataBits_);

    stopBits_ = new QComboBox(this);
    stopBits_->setObjectName("ComboBox_StopBits");
    Fill<QSerialPort::StopBits>(stopBits_,
                                {{"1", QSerialPort::OneStop},
                                 {"1.5", QSerialPort::OneAndHalfStop},
                                 {"2", QSerialPort::TwoStop}},
                                port.stopBits());
    form->addRow("Stop bits:", stopBits_);

    parity_ = new QComboBox(this);
    parity_->setObjectName("ComboBox_Parity");
    Fill<QSerialPort::Parity>(parity_,
                              {{"None", QSerialPort::NoParity},
                               {"Odd", QSerialPort::OddParity},
                               {"Even", QSerialPort::EvenParity},
                               {"Mark", QSerialPort::MarkParity},
                               {"Space", QSerialPort::SpaceParity}},
                              port.parity());
    form->addRow("Parity:", parity_);

    flowControl_ = new QComboBox(this);
    flowControl_->setObjectName("ComboBox_FlowControl");
    Fill<QSerialPort::FlowControl>(flowControl_,
                                   {{"None", QSerialPort::NoFlowControl},
                                    {"Hardware (RTS/CTS)", QSerialPort::HardwareControl},
                                    {"Software (XON/XOFF)", QSerialPort::SoftwareControl}},
                                   port.flowControl());
    form->addRow("Flow control:", flowControl_);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    // Apply runs before accept, so the port already holds the new settings when exec() returns
    // Accepted.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        Apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SerialSetupDialog::Apply() {
    const QString name = name_->currentText().trimmed();
    // Text that is blank or only spaces keeps the old name.
    if (!name.isEmpty() && name != port_.portName()) port_.setPortName(name); // at the next open
    // The earlier blocked state is kept and put back at the end, so a caller that had already
    // blocked the port's signals keeps them blocked.
    const bool blocked = port_.blockSignals(true); // a refused setting is not a line failure
    // Reads the edited text rather than the item data, so a rate typed by hand is the one applied.
    port_.setBaudRate(baudRate_->currentText().toInt());
    port_.setDataBits(Chosen<QSerialPort::DataBits>(dataBits_));
    port_.setStopBits(Chosen<QSerialPort::StopBits>(stopBits_));
    port_.setParity(Chosen<QSerialPort::Parity>(parity_));
    port_.setFlowControl(Chosen<QSerialPort::FlowControl>(flowControl_));
    // Any error a setter raised is cleared while signals are still off, so no listener ever sees
    // it.
    port_.clearError();
    port_.blockSignals(blocked);
}

} // namespace orvex
