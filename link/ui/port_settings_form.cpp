/*
 * Shows a small settings window with a port list and a baud-rate list, both filled from a controls
 * record built by NewPortSettings. Selections are read from the combo boxes into that record on Ok
 * and on show, and written back by Repaint. Showing also remembers them, so Cancel can restore
 * what was chosen when the window opened. Ok emits PortChosen when a port is selected. The window
 * docks at the right edge of the communication window, returns there shortly after a drag stops,
 * and raises that window when it is activated.
 */
#include "orvex/link/port_settings_form.h"

#include "orvex/link/connection_controls.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QTimer>

namespace orvex {

// Port names in the order Qt reports them; empty when no port is found.
std::vector<std::string> SystemSerialPorts() {
    std::vector<std::string> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        ports.push_back(info.portName().toStdString());
    return ports;
}

TForm_PortSettings::TForm_PortSettings(std::vector<std::string> ports, QWidget *parent)
    : QWidget(parent, Qt::Tool), controls_(NewPortSettings(std::move(ports))) {
    setObjectName("Form_PortSettings");
    setWindowTitle("Settings");
    auto *grid = new QGridLayout(this);
    auto *portLabel = new QLabel("Port:", this);
    port_ = new QComboBox(this);
    port_->setObjectName("ComboBox_Port");
    portLabel->setBuddy(port_);
    auto *baudLabel = new QLabel("Baud Rate:", this);
    baudRate_ = new QComboBox(this);
    baudRate_->setObjectName("ComboBox_BaudRate");
    baudLabel->setBuddy(baudRate_);
    for (const std::string &port : controls_.Ports)
        port_->addItem(QString::fromStdString(port));
    for (const std::string &rate : controls_.BaudRates)
        baudRate_->addItem(QString::fromStdString(rate));
    grid->addWidget(portLabel, 0, 0);
    grid->addWidget(port_, 0, 1);
    grid->addWidget(baudLabel, 1, 0);
    grid->addWidget(baudRate_, 1, 1);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton("Ok", this);
    ok->setObjectName("Button_Ok");
    ok->setDefault(true);
    auto *cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("Button_Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // The width is fixed at 240 and the height taken from the layout's preferred size.
    setFixedSize(240, sizeHint().height());
    // Repaint selects the indexes from NewPortSettings before any button is wired.
    Repaint();

    connect(ok, &QPushButton::clicked, this, &TForm_PortSettings::PressOk);
    connect(cancel, &QPushButton::clicked, this, &TForm_PortSettings::PressCancel);
    // "When the user finishes moving": the window returns once moves have stopped.
    redock_ = new QTimer(this);
    // Single-shot and restarted on each move, so it fires 250 ms after the last one.
    redock_->setSingleShot(true);
    redock_->setInterval(250);
    connect(redock_, &QTimer::timeout, this, &TForm_PortSettings::Dock);
}

void TForm_PortSettings::ReadSelections() {
    controls_.PortIndex = port_->currentIndex();
    controls_.BaudRateIndex = baudRate_->currentIndex();
}

void TForm_PortSettings::Repaint() {
    port_->setCurrentIndex(controls_.PortIndex);
    baudRate_->setCurrentIndex(controls_.BaudRateIndex);
}

void TForm_PortSettings::Dock() {
    // Docks only when both windows are shown, and moves only when the position differs.
    if (!communication_ || !communication_->isVisible() || !isVisible()) return;
    const QRect frame = communication_->frameGeometry();
    const WindowPoint at = DockedAtRightEdge(frame.x(), frame.y(), frame.width());
    if (pos() != QPoint(at.X, at.Y)) move(at.X, at.Y);
}

void TForm_PortSettings::PressOk() {
    ReadSelections();
    // A PortIndex of -1 means no port is selected: nothing is emitted, but the window still
    // closes. The rate text is read as an integer.
    if (controls_.PortIndex >= 0)
        emit PortChosen(QString::fromStdString(controls_.Ports[controls_.PortIndex]),
                        std::stoi(controls_.BaudRates[controls_.BaudRateIndex]));
    close();
}

void TForm_PortSettings::PressCancel() {
    // Restores the selections remembered when the window was shown.
    RestorePortSelections(controls_);
    Repaint();
    close();
}

void TForm_PortSettings::showEvent(QShowEvent *event) {
    // Reads the current selections and remembers them for Cancel.
    ReadSelections();
    RememberPortSelections(controls_);
    if (communication_ && communication_->isVisible()) {
        const QRect frame = communication_->frameGeometry();
        const WindowPoint at = DockedAtRightEdge(frame.x(), frame.y(), frame.width());
        move(at.X, at.Y);
    } else if (const QScreen *screen = this->screen()) {
        const QSize size = frameGeometry().size();
        const WindowPoint at = CentredOnScreen(screen->size().width(), screen->size().height(),
                                               size.width(), size.height());
        move(at.X, at.Y);
    }
    QWidget::showEvent(event);
}

void TForm_PortSettings::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    // Only moves that Qt reports as spontaneous, such as a user drag, restart the timer, and only
    // while the communication window is shown.
    if (event->spontaneous() && communication_ && communication_->isVisible()) redock_->start();
}

void TForm_PortSettings::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    // Activating this window raises the communication window, keeping the two together.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && communication_ &&
        communication_->isVisible())
        communication_->raise();
}

} // namespace orvex
