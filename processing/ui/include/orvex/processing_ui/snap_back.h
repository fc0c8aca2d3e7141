// Keeps a docked window at its place: after the user moves or sizes it, the
// window goes back once the drag has ended. Each move or resize restarts a short
// wait; when it passes with no mouse button held, the window's own placing runs.
#pragma once

#include <QObject>
#include <QPoint>
#include <QTimer>

#include <functional>

class QWidget;

namespace orvex {

class SnapBack : public QObject {
public:
    // `place` puts `window` at its place, moving it through Move().
    SnapBack(QWidget *window, std::function<void()> place);

    // Moves the window as its own placing: no wait starts.
    void Move(QPoint topLeft);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *window_;
    std::function<void()> place_;
    QTimer settle_; // a move or resize by the user has ended when it stays quiet
    bool placing_ = false;
};

} // namespace orvex
