// A pair of small arrow buttons beside an edit, as the up-down controls of the
// map windows: each click asks the window to step the edit's value.
#pragma once

#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

namespace orvex {

class TUpDown : public QWidget {
public:
    TUpDown(const QString &name, std::function<void(bool up)> step, QWidget *parent = nullptr)
        : QWidget(parent) {
        setObjectName(name);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        for (const bool upward : {true, false}) {
            auto *button = new QToolButton(this);
            button->setObjectName(name + (upward ? "_Up" : "_Down"));
            button->setArrowType(upward ? Qt::UpArrow : Qt::DownArrow);
            button->setFixedSize(16, 11);
            button->setAutoRepeat(true);
            connect(button, &QToolButton::clicked, this, [step, upward] { step(upward); });
            column->addWidget(button);
        }
    }
    QToolButton *Up() const { return findChild<QToolButton *>(objectName() + "_Up"); }
    QToolButton *Down() const { return findChild<QToolButton *>(objectName() + "_Down"); }
};

} // namespace orvex
