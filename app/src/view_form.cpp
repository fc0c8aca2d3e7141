/*
 * A small stay-on-top tool window that shows a fixed 521 by 109 RGB image on white inside a sunken
 * panel. Callers draw into the image and call ImageChanged to repaint it. PlaceAtAnchor moves the
 * window so it sits on top of the window the anchor callback returns.
 */
#include "orvex/app/view_form.h"

#include <QFrame>
#include <QPainter>
#include <QVBoxLayout>

namespace orvex {

namespace {

class Picture : public QWidget {
public:
    Picture(const QImage &image, QWidget *parent) : QWidget(parent), image_(image) {
        setObjectName("Image");
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.drawImage(0, 0, image_);
    }

private:
    // Refers to the form's own image_, so the picture lives only as long as the form; it is a
    // child of the form's panel.
    const QImage &image_;
};

constexpr int kBevel = 2; // the panel's lowered bevels, inside and out

} // namespace

TViewForm::TViewForm(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), image_(521, 109, QImage::Format_RGB32) {
    setObjectName("TViewForm");
    setWindowTitle("View");
    image_.fill(Qt::white);
    auto *panel = new QFrame(this);
    panel->setObjectName("Panel");
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setLineWidth(kBevel);
    picture_ = new Picture(image_, panel);
    auto *inner = new QVBoxLayout(panel);
    // Margins equal to the bevel width keep the picture inside the panel's frame.
    inner->setContentsMargins(kBevel, kBevel, kBevel, kBevel);
    inner->addWidget(picture_);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    resize(521, 109);
}

void TViewForm::ImageChanged() {
    picture_->update();
}

void TViewForm::PlaceAtAnchor() {
    QWidget *anchor = anchor_ ? anchor_() : nullptr;
    if (!anchor) return;
    const QRect anchorFrame = anchor->frameGeometry();
    // Left edges align, and y is the anchor's top minus this window's frame height, so this
    // window's bottom meets the anchor's top.
    snapBack_.Move({anchorFrame.left(), anchorFrame.top() - frameGeometry().height()});
}

} // namespace orvex
