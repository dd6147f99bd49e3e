/*
 * The view owns the sort keys and gives the header a pointer to them, so the header paints each
 * key's arrow and rank bars straight from the view's vector. A title click only emits
 * titleClicked; the owner works out the new keys with keysAfterClick and passes them to
 * setSortKeys, which repaints the header and writes layout and keys to the profile. Column resizes
 * write them too. Enter, Delete, Tab and the context menu are turned into signals for the owning
 * window.
 */
#include "zentorix/list/sortable_list_view.h"

#include <QApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace zentorix::list {

namespace {
// Gap between the arrow and a title's right edge, also added to the width each title asks for.
constexpr int kArrowMargin = 6;
}

SortHeaderView::SortHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

// Adds half the title height plus the margin, room for the arrow of side 0.4·height at the right
// edge, so it does not cover the text.
QSize SortHeaderView::sectionSizeFromContents(int logicalIndex) const {
    QSize size = QHeaderView::sectionSizeFromContents(logicalIndex);
    return {size.width() + size.height() / 2 + kArrowMargin, size.height()};
}

void SortHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    // The rank counts from 1 by the key's position in the vector; a column with no key keeps the
    // plain title.
    if (!keys_) return;
    auto found = std::find_if(keys_->begin(), keys_->end(),
                              [&](const settings::ListSortKey& key) { return key.column == logicalIndex; });
    if (found == keys_->end()) return;
    int rank = static_cast<int>(found - keys_->begin()) + 1;

    painter->save();
    // The base class leaves a clip behind that would hide the arrow.
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing);
    // Example: a title 25 high gives side 10 and an arrow centred 11 pixels left of the right
    // edge; with several keys it rises 2 pixels to leave room for the bars.
    qreal side = rect.height() * 0.4;
    qreal centreX = rect.right() - kArrowMargin - side / 2;
    qreal top = rect.center().y() - side / 2 - (keys_->size() > 1 ? 2 : 0);
    QPolygonF triangle;
    // Descending has its base on top and points down; ascending points up; both are 0.75·side
    // tall.
    if (found->descending) {
        triangle << QPointF(centreX - side / 2, top) << QPointF(centreX + side / 2, top)
                 << QPointF(centreX, top + side * 0.75);
    } else {
        triangle << QPointF(centreX - side / 2, top + side * 0.75) << QPointF(centreX + side / 2, top + side * 0.75)
                 << QPointF(centreX, top);
    }
    // Drawn twice, a light copy one pixel lower, for a raised look.
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(255, 255, 255, 200));
    painter->drawPolygon(triangle.translated(0, 1));
    painter->setBrush(QColor(0x60, 0x6b, 0x78));
    painter->drawPolygon(triangle);
    if (keys_->size() > 1) {
        // One bar per rank, at most three, in the arrow's colour, each a third of the arrow wide
        // and 2 pixels below it; ranks past three also show three bars.
        for (int bar = 0; bar < std::min(rank, 3); ++bar) {
            qreal x = centreX - side / 2 + bar * (side / 3 + 1);
            painter->drawRect(QRectF(x, top + side * 0.75 + 2, side / 3 - 1, 2));
        }
    }
    painter->restore();
}

SortableListView::SortableListView(int controlId, QWidget* parent)
    : QTableView(parent), controlId_(controlId), header_(new SortHeaderView(this)) {
    setObjectName(QStringLiteral("control%1").arg(controlId));
    setHorizontalHeader(header_);
    // The pointer stays valid because the header is a child of this view and dies with it.
    header_->setSortKeys(&keys_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setGridStyle(Qt::SolidLine);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setContextMenuPolicy(Qt::CustomContextMenu);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows have a fixed height, the font height plus 8, and users cannot resize them.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    // Cells framed in grey; the selection in the system's highlight colours.
    setStyleSheet(QStringLiteral("QTableView { gridline-color: rgb(208, 208, 208); }"));

    // The Ctrl state is read when the signal arrives, since sectionClicked carries no modifiers.
    connect(header_, &QHeaderView::sectionClicked, this, [this](int column) {
        emit titleClicked(column, QApplication::keyboardModifiers().testFlag(Qt::ControlModifier));
    });
    // Every resize step writes the settings, so dragging a column border writes many times.
    connect(header_, &QHeaderView::sectionResized, this, [this] { writeListControls(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit openRequested(); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { emit contextMenuAt(viewport()->mapToGlobal(at)); });
}

std::vector<settings::ListSortKey> SortableListView::keysAfterClick(std::vector<settings::ListSortKey> keys, int column,
                                                                    bool ctrlHeld) {
    // Example: keys {2 ascending}; a click on 5 gives {5 ascending}, with Ctrl {2 ascending, 5
    // ascending}; a click on 2 gives {2 descending}, keeping its rank and, even without Ctrl, the
    // other keys.
    auto found = std::find_if(keys.begin(), keys.end(), [&](const auto& key) { return key.column == column; });
    if (found == keys.end()) {
        if (!ctrlHeld) keys.clear();
        keys.push_back({column, false});
    } else {
        found->descending = !found->descending;
    }
    return keys;
}

void SortableListView::setSortKeys(std::vector<settings::ListSortKey> keys) {
    keys_ = std::move(keys);
    // The header reads keys_ through its pointer, so repainting its viewport is all it needs.
    header_->viewport()->update();
    writeListControls();
}

std::vector<settings::ListColumnLayout> SortableListView::columnLayout() const {
    std::vector<settings::ListColumnLayout> columns;
    // One entry per model column in model order; without a model the list is empty.
    if (!model()) return columns;
    for (int column = 0; column < model()->columnCount(); ++column) {
        settings::ListColumnLayout layout;
        layout.title = model()->headerData(column, Qt::Horizontal).toString().toStdString();
        layout.width = columnWidth(column);
        columns.push_back(layout);
    }
    return columns;
}

void SortableListView::writeListControls() {
    // Nothing is written without a profile or a model; both entries are stored under the control
    // id.
    if (!profile_ || !model()) return;
    settings::writeListControlHeader(*profile_, static_cast<uint32_t>(controlId_), columnLayout());
    settings::writeListControlSort(*profile_, static_cast<uint32_t>(controlId_), keys_);
}

std::vector<int> SortableListView::selectedRowNumbers() const {
    std::vector<int> rows;
    if (!selectionModel()) return rows;
    // Sorted so callers get ascending rows whatever order the selection model returns.
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int SortableListView::currentRowNumber() const {
    QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    // -1 when there is no selection model or no current index.
    return current.isValid() ? current.row() : -1;
}

void SortableListView::selectSingleRow(int row) {
    if (!selectionModel()) return;
    // Any row outside the model, -1 included, clears the selection but leaves the current index.
    if (row < 0 || !model() || row >= model()->rowCount()) {
        selectionModel()->clearSelection();
        return;
    }
    QModelIndex index = model()->index(row, 0);
    // Makes the whole row current and the only selection in one step, then scrolls it into view.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void SortableListView::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit openRequested();
            return;
        case Qt::Key_Delete:
            // Only plain Delete is taken; with modifiers the key reaches the table's own handling.
            if (event->modifiers() == Qt::NoModifier) {
                emit deleteRequested();
                return;
            }
            break;
        default:
            break;
    }
    QTableView::keyPressEvent(event);
}

bool SortableListView::focusNextPrevChild(bool next) {
    // The main list hands Tab to the detail pane; dialog lists keep the usual order.
    if (next && isSignalConnected(QMetaMethod::fromSignal(&SortableListView::tabPressed))) {
        emit tabPressed();
        return true;
    }
    return QTableView::focusNextPrevChild(next);
}

}  // namespace zentorix::list
