#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zentorix::list {
class SortableListView;
}

namespace zentorix::gui {

// The upper pane: the search box and the "show entries from" filter above
// the list of entries.
class ListForm : public QWidget {
    Q_OBJECT
public:
    explicit ListForm(QWidget* parent = nullptr);

    void setTexts(const QString& searchLabel, const QString& filterLabel);
    QLineEdit* searchBox() const { return searchBox_; }
    QComboBox* filterCombo() const { return filterCombo_; }
    list::SortableListView* list() const { return list_; }

signals:
    void searchFocusChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* searchLabel_;
    QLineEdit* searchBox_;
    QLabel* filterLabel_;
    QComboBox* filterCombo_;
    list::SortableListView* list_;
};

}  // namespace zentorix::gui
