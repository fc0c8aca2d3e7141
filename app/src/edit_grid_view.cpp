/*
 * Shows a TEditGrid as a Qt table. EditGridModel maps grid row 0 to the column headers and grid
 * row r to model row r-1. EditGridView draws the model twice: once scrolling, and once as a frozen
 * overlay of the first kFixedColumns columns. The overlay shares the model and the selection
 * model, its vertical scroll bar is tied both ways to the main one, and its widths follow the main
 * header. After each model reset the view hides the value columns in the overlay and fits every
 * column to sampled texts. The grid's owner calls Reset or RowChanged after changing the grid.
 */
#include "edit_grid_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QPalette>
#include <QScrollBar>

#include <algorithm>

namespace orvex {

// The grid is held by reference and read on every call, so the model must not be read after the
// grid is gone.
EditGridModel::EditGridModel(const TEditGrid &grid, QObject *parent)
    : QAbstractTableModel(parent), grid_(grid) {}

int EditGridModel::rowCount(const QModelIndex &parent) const {
    // Grid row 0 holds the headers, so the model has one row fewer; an empty grid gives 0 instead
    // of -1.
    return parent.isValid() ? 0 : std::max(0, grid_.RowCount() - 1);
}

int EditGridModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : grid_.ColumnCount();
}

QVariant EditGridModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid()) return {};
    // Model row 0 is grid row 1, the first record.
    const int row = index.row() + 1, column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return QString::fromStdString(grid_.Cell(row, column));
    case Qt::TextAlignmentRole:
        // Coordinates read left-aligned; values are right-aligned so their digits line up.
        return column < TEditGrid::kFixedColumns ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                                                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        // Unused records stay readable but recede.
        if (grid_.RowMarked(row))
            return QApplication::palette().color(QPalette::Disabled, QPalette::Text);
        return {};
    case Qt::BackgroundRole:
        // The button colour sets the frozen coordinate columns apart from the values.
        if (column < TEditGrid::kFixedColumns)
            return QApplication::palette().color(QPalette::Button);
        return {};
    default:
        return {};
    }
}

QVariant EditGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Column titles come from grid row 0; the hidden vertical header would number records from 1.
    if (orientation == Qt::Horizontal) return QString::fromStdString(grid_.Cell(0, section));
    return section + 1;
}

// Nothing changes between the two calls; the grid is refilled beforehand, and the pair makes
// attached views drop their state and re-read counts and cells.
void EditGridModel::Reset() {
    beginResetModel();
    endResetModel();
}

void EditGridModel::RowChanged(int gridRow) {
    // Takes a grid row: grid row 5 repaints model row 4, while the header row 0 and rows past the
    // end are ignored.
    if (gridRow < 1 || gridRow >= grid_.RowCount()) return;
    emit dataChanged(index(gridRow - 1, 0), index(gridRow - 1, columnCount() - 1));
}

EditGridView::EditGridView(EditGridModel *model, QWidget *parent)
    : QTableView(parent), fixed_(new QTableView(this)) {
    setModel(model);
    setObjectName("StringGrid");
    setSelectionMode(ExtendedSelection);
    setEditTriggers(NoEditTriggers);
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    verticalHeader()->hide();
    // Uniform, fixed row heights keep a grid of 100,000 rows as cheap as one of ten.
    const int rowHeight = fontMetrics().height() + 6;
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);

    // Same model and same selection model, so a row selected in either table shows selected in
    // both; NoFocus keeps the keys going to the main view.
    fixed_->setObjectName("StringGrid_FixedColumns");
    fixed_->setModel(model);
    fixed_->setSelectionModel(selectionModel());
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setEditTriggers(NoEditTriggers);
    fixed_->verticalHeader()->hide();
    fixed_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->verticalHeader()->setDefaultSectionSize(rowHeight);
    fixed_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    fixed_->horizontalHeader()->setHighlightSections(false);
    // The overlay never scrolls on its own: its bars are hidden and its vertical position follows
    // the main view.
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollMode(ScrollPerPixel);
    fixed_->setFrameShape(QFrame::NoFrame);
    setContextMenuPolicy(Qt::CustomContextMenu);
    fixed_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { emit MenuRequested(viewport()->mapToGlobal(at)); });
    connect(fixed_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { emit MenuRequested(fixed_->viewport()->mapToGlobal(at)); });
    // Keeps the overlay above the scrolling viewport so values slide underneath the coordinates.
    viewport()->stackUnder(fixed_);

    // Tied both ways; setValue emits only on a change of value, so the pair settles instead of
    // looping.
    connect(fixed_->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, fixed_->verticalScrollBar(),
            &QAbstractSlider::setValue);
    // Widths are dragged on the main header, since the overlay's is fixed, then copied into the
    // overlay, whose size is laid out again.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                if (section < TEditGrid::kFixedColumns) {
                    fixed_->setColumnWidth(section, size);
                    LayOutFixedColumns();
                }
            });
    // A refilled grid may have another column count, so the overlay's hidden columns are set again
    // before fitting.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        for (int column = 0; column < this->model()->columnCount(); ++column)
            fixed_->setColumnHidden(column, column >= TEditGrid::kFixedColumns);
        FitColumns();
    });
    LayOutFixedColumns();
}

// Takes the highest top of all selection ranges, then the current cell, else 0. For example,
// ranges over model rows 4-6 and 2-3 give grid row 3.
int EditGridView::TopSelectedRow() const {
    int top = -1;
    for (const QItemSelectionRange &range : selectionModel()->selection())
        if (top < 0 || range.top() < top) top = range.top();
    if (top < 0 && currentIndex().isValid()) top = currentIndex().row();
    return top < 0 ? 0 : top + 1;
}

void EditGridView::FitColumns() {
    const int columns = model()->columnCount();
    // Only the first 200 rows are measured, so fitting stays quick on long surveys; wider texts
    // further down are not seen.
    const int sample = std::min(model()->rowCount(), 200);
    const QFontMetrics metrics(font());
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    // Room for the focus frame on both sides plus 12 pixels.
    const int padding = 2 * style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 12;
    for (int column = 0; column < columns; ++column) {
        int width = headerMetrics.horizontalAdvance(
                        model()->headerData(column, Qt::Horizontal).toString()) +
                    padding;
        for (int row = 0; row < sample; ++row)
            width = std::max(width, metrics.horizontalAdvance(
                                        model()->data(model()->index(row, column)).toString()) +
                                        padding);
        // A coordinate column leaves room for its "UnUsed! " mark.
        if (column < TEditGrid::kFixedColumns)
            width += metrics.horizontalAdvance(QString::fromLatin1(kUnusedMark));
        setColumnWidth(column, width);
        // The overlay gets the same width, so its columns cover exactly the ones beneath.
        if (column < TEditGrid::kFixedColumns) fixed_->setColumnWidth(column, width);
    }
    LayOutFixedColumns();
}

// Sums the main view's widths of the frozen columns, or of all columns when there are fewer.
int EditGridView::FixedWidth() const {
    int width = 0;
    for (int column = 0; column < std::min(model()->columnCount(), TEditGrid::kFixedColumns);
         ++column)
        width += columnWidth(column);
    return width;
}

void EditGridView::LayOutFixedColumns() {
    // Hidden while the model has no columns, e.g. before the first fill.
    fixed_->setVisible(model()->columnCount() > 0);
    // Sits inside the frame and covers the header plus the viewport height, so the coordinates and
    // their header stay on top.
    fixed_->setGeometry(frameWidth(), frameWidth(), FixedWidth(),
                        viewport()->height() + horizontalHeader()->height());
}

void EditGridView::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    // The overlay's height follows the viewport, so it is laid out again after each resize.
    LayOutFixedColumns();
}

QModelIndex EditGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    const QModelIndex current = QTableView::moveCursor(action, modifiers);
    // Moving left onto a value column hidden under the coordinates scrolls it out.
    if (action == MoveLeft && current.column() >= TEditGrid::kFixedColumns &&
        visualRect(current).left() < FixedWidth()) {
        // Scrolls back by the overlap: with FixedWidth 150 and the cell's left at 120, the bar
        // moves back 30 pixels so the cell starts at the overlay's edge.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() +
                                        visualRect(current).left() - FixedWidth());
    }
    return current;
}

void EditGridView::scrollTo(const QModelIndex &index, ScrollHint hint) {
    // The coordinate columns never scroll sideways: only the row is brought into view.
    const int across = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    // Restoring the bar undoes any sideways scroll made for a coordinate cell, which the overlay
    // shows anyway.
    if (index.column() < TEditGrid::kFixedColumns) horizontalScrollBar()->setValue(across);
}

} // namespace orvex
