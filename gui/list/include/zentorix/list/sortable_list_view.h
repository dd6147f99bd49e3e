#pragma once

#include <QHeaderView>
#include <QTableView>
#include <vector>

#include "zentorix/settings/list_controls.h"
#include "zentorix/settings/profile.h"

namespace zentorix::list {

// Column titles with the sort arrow of the column's key and, when several
// columns hold keys, small bars under it that show the key's rank.
class SortHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit SortHeaderView(QWidget* parent = nullptr);
    void setSortKeys(const std::vector<settings::ListSortKey>* keys) { keys_ = keys; }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    QSize sectionSizeFromContents(int logicalIndex) const override;

private:
    const std::vector<settings::ListSortKey>* keys_ = nullptr;
};

// The sortable report list of the main window and of the dialogs: full-row
// selection, grid lines, images, sort keys on the column titles, and its
// title layout and keys written to the settings after every sort and resize.
class SortableListView : public QTableView {
    Q_OBJECT
public:
    explicit SortableListView(int controlId, QWidget* parent = nullptr);

    int controlId() const { return controlId_; }
    // Where the layout and keys are written; null writes nothing.
    void setSettingsProfile(settings::Profile* profile) { profile_ = profile; }

    const std::vector<settings::ListSortKey>& sortKeys() const { return keys_; }
    // Shows the keys on the titles and writes them with the layout.
    void setSortKeys(std::vector<settings::ListSortKey> keys);
    // The keys after a click on a column title: without Ctrl, a column that
    // holds no key first drops all keys; the clicked column then gets an
    // ascending key or, holding one, the reverse order.
    static std::vector<settings::ListSortKey> keysAfterClick(std::vector<settings::ListSortKey> keys, int column,
                                                             bool ctrlHeld);
    // Title text, width and alignment of every column.
    std::vector<settings::ListColumnLayout> columnLayout() const;
    void writeListControls();

    // Rows in ascending order.
    std::vector<int> selectedRowNumbers() const;
    int currentRowNumber() const;
    void selectSingleRow(int row);

signals:
    void titleClicked(int column, bool ctrlHeld);
    void openRequested();  // Enter or double-click
    void deleteRequested();
    void tabPressed();
    void contextMenuAt(const QPoint& globalPosition);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    int controlId_;
    settings::Profile* profile_ = nullptr;
    std::vector<settings::ListSortKey> keys_;
    SortHeaderView* header_;
};

}  // namespace zentorix::list
