/*
 * PageView shows one plot document's page in a scrollable, zoomable viewport, and ServerWindow
 * keeps one PageView tab per server document and sends its menu commands (export, print, close,
 * zoom) to the current tab. PageView turns centimetres into pixels through its zoom and the
 * logical horizontal DPI, and derives the page's on-screen origin from the scroll bar values.
 * Zoom, resize and document revision changes all recompute the scroll bar ranges, and a 250 ms
 * timer polls the document revision. Commands run inside Guarded, which shows any thrown Error
 * through Prompts, while rendering errors are painted as text inside the view.
 */
#include "mapengine/server_window.h"

#include "mapengine/render.h"

#include "orvex/errors.h"

#include <QCloseEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace orvex::map {

namespace {

// Each wheel notch or zoom menu step multiplies or divides the zoom by 1.25, and every zoom is
// clamped to 0.05..20.
constexpr double kMinZoom = 0.05, kMaxZoom = 20, kZoomStep = 1.25;
constexpr int kPagePadding = 16; // grey border around the page, pixels

} // namespace

// seenRevision_ starts at the document's current revision, so the first timer tick does not count
// as a change.
PageView::PageView(PlotDocument &document, QWidget *parent)
    : QAbstractScrollArea(parent), document_(document), seenRevision_(document.RevisionNumber()),
      changes_(new QTimer(this)) {
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    viewport()->setCursor(Qt::OpenHandCursor);
    // The builder changes documents while they are shown; look for it a few times a second.
    connect(changes_, &QTimer::timeout, this, &PageView::CheckForChanges);
    changes_->start(250);
}

double PageView::PixelsPerCm() const {
    // There are 2.54 cm per inch, so at zoom 1 and 96 dpi one centimetre is about 37.8 pixels; the
    // X DPI is used for both axes.
    return zoom_ * logicalDpiX() / 2.54;
}

QPointF PageView::PageOrigin() const {
    const PageSetup &page = document_.PageSetup();
    const double width = page.Width() * PixelsPerCm(), height = page.Height() * PixelsPerCm();
    // A page smaller than the view sits in its middle, a larger one scrolls.
    const double x = width + 2 * kPagePadding < viewport()->width()
                         ? (viewport()->width() - width) / 2
                         : kPagePadding - horizontalScrollBar()->value();
    const double y = height + 2 * kPagePadding < viewport()->height()
                         ? (viewport()->height() - height) / 2
                         : kPagePadding - verticalScrollBar()->value();
    return {x, y};
}

void PageView::UpdateScrollBars() {
    const PageSetup &page = document_.PageSetup();
    // The content is the page's pixel size rounded up plus padding on both sides; each range is
    // what exceeds the viewport and falls to zero when the page fits.
    const int width = static_cast<int>(std::ceil(page.Width() * PixelsPerCm())) + 2 * kPagePadding;
    const int height =
        static_cast<int>(std::ceil(page.Height() * PixelsPerCm())) + 2 * kPagePadding;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setRange(0, std::max(0, height - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
}

void PageView::SetZoom(double zoom, std::optional<QPointF> anchor) {
    // Any explicit zoom leaves fit mode, so later resizes and revisions keep this zoom instead of
    // refitting.
    fitting_ = false;
    const QPointF at =
        anchor.value_or(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    // The anchor's page position is taken in centimetres before the zoom changes, so it can be
    // mapped back to pixels afterwards. setValue clamps to the new range, so a centred page cannot
    // be shifted.
    const QPointF pagePoint = (at - PageOrigin()) / PixelsPerCm();
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    UpdateScrollBars();
    // Scroll so the same page point stays under the anchor.
    const QPointF drift = PageOrigin() + pagePoint * PixelsPerCm() - at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                    static_cast<int>(std::lround(drift.x())));
    verticalScrollBar()->setValue(verticalScrollBar()->value() +
                                  static_cast<int>(std::lround(drift.y())));
    viewport()->update();
}

void PageView::FitPage() {
    const PageSetup &page = document_.PageSetup();
    const double perCm = logicalDpiX() / 2.54;
    // At least one pixel is kept available so a tiny viewport cannot yield a zero or negative
    // zoom.
    const double available = std::max(1, viewport()->width() - 2 * kPagePadding);
    const double availableHeight = std::max(1, viewport()->height() - 2 * kPagePadding);
    // The smaller ratio makes the whole page fit. Example: a 600×900 viewport and a 21×29.7 cm
    // page at 37.8 px/cm give 568/793.7 = 0.716 and 868/1122.5 = 0.773, so the zoom is 0.716.
    zoom_ = std::clamp(
        std::min(available / (page.Width() * perCm), availableHeight / (page.Height() * perCm)),
        kMinZoom, kMaxZoom);
    fitting_ = true;
    UpdateScrollBars();
    viewport()->update();
}

void PageView::CheckForChanges() {
    if (document_.RevisionNumber() == seenRevision_) return;
    seenRevision_ = document_.RevisionNumber();
    // A new revision may carry a new page size, so the view either refits or recomputes its
    // ranges.
    if (fitting_)
        FitPage();
    else
        UpdateScrollBars();
    viewport()->update();
}

void PageView::paintEvent(QPaintEvent *) {
    QPainter painter(viewport());
    const QPointF origin = PageOrigin();
    const PageSetup &page = document_.PageSetup();
    // Drop shadow: the page rectangle offset 3 px right and down in translucent black, drawn first
    // so the page is painted over it.
    painter.fillRect(
        QRectF(origin + QPointF(3, 3), QSizeF(page.Width(), page.Height()) * PixelsPerCm()),
        QColor(0, 0, 0, 60));
    try {
        RenderPage(painter, document_, PageToDevice(page, PixelsPerCm(), origin),
                   {.showMargins = true});
    } catch (const Error &error) {
        // The transform is reset so the message is placed in viewport pixels whatever transform
        // rendering left behind.
        painter.resetTransform();
        painter.drawText(viewport()->rect(), Qt::AlignCenter, QString::fromStdString(error.what()));
    }
}

void PageView::resizeEvent(QResizeEvent *event) {
    // The base class runs first so the viewport already has its new size when the zoom or ranges
    // are recomputed.
    QAbstractScrollArea::resizeEvent(event);
    if (fitting_)
        FitPage();
    else
        UpdateScrollBars();
}

void PageView::wheelEvent(QWheelEvent *event) {
    if (event->modifiers() & Qt::ControlModifier) {
        // 120 angle units make one standard notch, so one notch forward zooms ×1.25 and one back
        // ÷1.25; finer wheels give fractional powers. The cursor position is the anchor.
        const double steps = event->angleDelta().y() / 120.0;
        SetZoom(zoom_ * std::pow(kZoomStep, steps), event->position());
        event->accept();
        return;
    }
    // Without Ctrl the wheel scrolls normally.
    QAbstractScrollArea::wheelEvent(event);
}

void PageView::mousePressEvent(QMouseEvent *event) {
    if (event->button() == Qt::LeftButton) {
        // Only the left button starts a drag; mouseMoveEvent ignores motion while dragFrom_ is
        // empty.
        dragFrom_ = event->position().toPoint();
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void PageView::mouseMoveEvent(QMouseEvent *event) {
    if (!dragFrom_) return;
    const QPoint now = event->position().toPoint();
    // dragFrom_ moves on every event so each delta is incremental; the scroll bars move against
    // the mouse, so the page follows the pointer.
    const QPoint moved = now - *dragFrom_;
    dragFrom_ = now;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void PageView::mouseReleaseEvent(QMouseEvent *) {
    // Releasing any button ends the drag.
    dragFrom_.reset();
    viewport()->setCursor(Qt::OpenHandCursor);
}

// PageOrigin reads the scroll bars directly, so scrolling only needs a repaint, and the base
// class's viewport scroll is not used.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
}

ServerWindow::ServerWindow(Application &server, Prompts &prompts, QWidget *parent)
    : QMainWindow(parent), server_(server), prompts_(prompts), tabs_(new QTabWidget(this)) {
    setWindowTitle("Orvex Map Server");
    resize(900, 1000);
    tabs_->setTabsClosable(true);
    tabs_->setDocumentMode(true);
    setCentralWidget(tabs_);
    // Closing a tab goes through Guarded, so an Error raised while the document closes is shown
    // instead of escaping into Qt's event loop.
    connect(tabs_, &QTabWidget::tabCloseRequested, this,
            [this](int index) { Guarded([&] { CloseTab(index); }); });

    QMenu *file = menuBar()->addMenu("&File");
    file->addAction("&Export...", QKeySequence("Ctrl+E"), this, [this] { ExportCurrent(); });
    file->addAction("&Print...", QKeySequence::Print, this, [this] { PrintCurrent(); });
    file->addSeparator();
    file->addAction("&Close", QKeySequence::Close, this, [this] { CloseCurrent(); });
    QMenu *view = menuBar()->addMenu("&View");
    view->addAction("Zoom &In", QKeySequence::ZoomIn, this, [this] { ZoomIn(); });
    view->addAction("Zoom &Out", QKeySequence::ZoomOut, this, [this] { ZoomOut(); });
    view->addAction("&Fit Page", QKeySequence("Ctrl+0"), this, [this] { FitPage(); });
    view->addAction("&Actual Size", QKeySequence("Ctrl+1"), this, [this] { ActualSize(); });

    // The server's document list is indexed from 1 to Count.
    for (int i = 1; i <= server_.Documents().Count(); ++i)
        DocumentAdded(server_.Documents().Item(i));
    server_.AttachWindow(this);
    if (server_.Visible()) show();
}

ServerWindow::~ServerWindow() {
    // The window detaches only if the server still points at it, so a window attached later is
    // left in place.
    if (server_.Window() == this) server_.AttachWindow(nullptr);
}

// Only Error is caught; any other exception propagates to the caller.
template <typename F> void ServerWindow::Guarded(F &&command) {
    try {
        command();
    } catch (const Error &error) {
        prompts_.ShowError(error.what());
    }
}

void ServerWindow::ShowServerWindow(bool visible) {
    // Documents written since they were added show the name they were written under.
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto *view = qobject_cast<PageView *>(tabs_->widget(i))) {
            tabs_->setTabText(i, QString::fromStdString(view->Document().Title()));
            tabs_->setTabToolTip(i, QString::fromStdString(view->Document().FullName()));
        }
    setVisible(visible);
    if (visible) raise();
}

void ServerWindow::DocumentAdded(PlotDocument &document) {
    // Each added document gets its own tab, which becomes the current one.
    auto *view = new PageView(document, tabs_);
    const int index = tabs_->addTab(view, QString::fromStdString(document.Title()));
    tabs_->setTabToolTip(index, QString::fromStdString(document.FullName()));
    tabs_->setCurrentIndex(index);
}

void ServerWindow::DocumentRemoved(PlotDocument &document) {
    if (PageView *view = ViewOf(document)) {
        // removeTab does not delete the widget, so the view is deleted explicitly. A document
        // without a tab is ignored.
        tabs_->removeTab(tabs_->indexOf(view));
        delete view;
    }
}

int ServerWindow::TabCount() const {
    return tabs_->count();
}

QString ServerWindow::TabTitle(int index) const {
    return tabs_->tabText(index);
}

PageView *ServerWindow::CurrentView() const {
    return qobject_cast<PageView *>(tabs_->currentWidget());
}

PageView *ServerWindow::ViewOf(const PlotDocument &document) const {
    // Views are matched by document identity (address), not by title or file name.
    for (int i = 0; i < tabs_->count(); ++i)
        if (auto *view = qobject_cast<PageView *>(tabs_->widget(i));
            view && &view->Document() == &document)
            return view;
    return nullptr;
}

void ServerWindow::CloseTab(int index) {
    // This only asks the document to close and leaves the tab itself untouched.
    if (auto *view = qobject_cast<PageView *>(tabs_->widget(index))) view->Document().Close(2);
}

void ServerWindow::CloseCurrent() {
    Guarded([&] {
        // currentIndex is -1 when no tab exists, and then nothing happens.
        if (tabs_->currentIndex() >= 0) CloseTab(tabs_->currentIndex());
    });
}

void ServerWindow::ExportCurrent() {
    PageView *view = CurrentView();
    if (!view) return;
    FileDialogRequest request;
    request.title = "Export Map";
    request.filter =
        "PNG Pictures (*.png)|*.png|SVG Drawings (*.svg)|*.svg|PDF Documents (*.pdf)|*.pdf";
    request.defaultExt = "png";
    request.overwritePrompt = true;
    const std::string &name = view->Document().FullName();
    // The suggested name swaps the extension for .png, for example "site.srf" becomes "site.png";
    // with no dot at all the whole name gets ".png". An empty name suggests nothing.
    if (!name.empty()) request.fileName = name.substr(0, name.find_last_of('.')) + ".png";
    const std::optional<std::string> target = prompts_.SaveFile(request);
    // An empty result means the dialog was cancelled.
    if (!target) return;
    Guarded([&] { ExportDocument(view->Document(), *target); });
}

void ServerWindow::PrintCurrent() {
    PageView *view = CurrentView();
    if (!view) return;
    Guarded([&] {
        // With no printer, the error is raised before the print prompt and shown by Guarded.
        if (QPrinterInfo::availablePrinters().isEmpty())
            throw MapServerError("No printer is set up on this computer");
        if (!prompts_.Print()) return;
        const PageSetup &page = view->Document().PageSetup();
        QPrinter printer(QPrinter::HighResolution);
        // Centimetres times 10 give millimetres. Orientation code 2 selects landscape and any
        // other value portrait.
        printer.setPageSize(
            QPageSize(QSizeF(page.Width() * 10, page.Height() * 10), QPageSize::Millimeter));
        printer.setPageOrientation(page.Orientation() == 2 ? QPageLayout::Landscape
                                                           : QPageLayout::Portrait);
        // Full-page mode makes device coordinates cover the whole paper rather than only the
        // printable area.
        printer.setFullPage(true);
        printer.setDocName(QString::fromStdString(view->Document().Title()));
        QPainter painter;
        if (!painter.begin(&printer)) throw MapServerError("The printer could not be started");
        // Fit the page to the paper the printer reports, keeping its proportions.
        const QRectF paper = printer.pageRect(QPrinter::DevicePixel);
        // The smaller of the two pixels-per-centimetre ratios keeps the page on the paper; the
        // page is drawn from the paper's top-left corner, not centred.
        const double perCm = std::min(paper.width() / page.Width(), paper.height() / page.Height());
        // Unlike the screen view, the printout is rendered without the margin display option.
        RenderPage(painter, view->Document(), PageToDevice(page, perCm, paper.topLeft()));
        painter.end();
    });
}

void ServerWindow::ZoomIn() {
    if (PageView *view = CurrentView()) view->SetZoom(view->Zoom() * kZoomStep);
}

void ServerWindow::ZoomOut() {
    if (PageView *view = CurrentView()) view->SetZoom(view->Zoom() / kZoomStep);
}

void ServerWindow::FitPage() {
    if (PageView *view = CurrentView()) view->FitPage();
}

void ServerWindow::ActualSize() {
    // Zoom 1 is the page's real size at the screen's logical DPI.
    if (PageView *view = CurrentView()) view->SetZoom(1);
}

void ServerWindow::closeEvent(QCloseEvent *event) {
    // Closing the window hides the server's window; the documents stay open.
    server_.SetVisible(false);
    event->accept();
}

} // namespace orvex::map
