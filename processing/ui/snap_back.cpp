/*
 * `SnapBack` restarts its 300 ms single-shot timer from a filter on the window. `Move` raises
 * `placing_` around its own move, so a `place_` that positions through `Move` does not restart the
 * wait and cause a loop.
 */
#include "orvex/processing_ui/snap_back.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

namespace orvex {

SnapBack::SnapBack(QWidget *window, std::function<void()> place)
    : window_(window), place_(std::move(place)) {
    settle_.setSingleShot(true);
    settle_.setInterval(300);
    connect(&settle_, &QTimer::timeout, this, [this] {
        if (QGuiApplication::mouseButtons() != Qt::NoButton)
            settle_.start(); // still being dragged
        else
            place_();
    });
    window_->installEventFilter(this);
}

void SnapBack::Move(QPoint topLeft) {
    placing_ = true;
    window_->move(topLeft);
    placing_ = false;
}

bool SnapBack::eventFilter(QObject *watched, QEvent *event) {
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !placing_ && window_->isVisible())
        settle_.start();
    // Always returns false, so the window still receives every event.
    return false;
}

} // namespace orvex
