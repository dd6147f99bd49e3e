/*
 * Lays out the upper pane in a grid: the two labels on the first row, the search box and the
 * filter combo under them, a small gap, then the list spanning every column and taking all extra
 * height. The widths of the search box and the filter scale with the screen's logical DPI. The
 * form watches the search box's focus through its own event filter and reports both gaining and
 * losing focus as searchFocusChanged; setTexts fills the labels later, per language.
 */
#include "list_form.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "zentorix/ids/resource_id.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

namespace {
// Widths of the search box and the filter at 96 dots per inch.
constexpr int kSearchWidth = 240;
constexpr int kFilterWidth = 180;

// Controls are named "control" followed by their ViewFormControl number.
QString controlName(ViewFormControl control) {
    return QStringLiteral("control%1").arg(static_cast<int>(control));
}
}  // namespace

ListForm::ListForm(QWidget* parent)
    : QWidget(parent),
      searchLabel_(new QLabel(this)),
      searchBox_(new QLineEdit(this)),
      filterLabel_(new QLabel(this)),
      filterCombo_(new QComboBox(this)),
      list_(new list::SortableListView(static_cast<int>(ViewFormControl::EntryList), this)) {
    setObjectName(QStringLiteral("listForm"));
    searchLabel_->setObjectName(controlName(ViewFormControl::SearchLabel));
    searchBox_->setObjectName(controlName(ViewFormControl::SearchBox));
    filterLabel_->setObjectName(controlName(ViewFormControl::FilterLabel));
    filterCombo_->setObjectName(controlName(ViewFormControl::FilterCombo));
    searchLabel_->setBuddy(searchBox_);
    filterLabel_->setBuddy(filterCombo_);
    searchBox_->setClearButtonEnabled(true);
    // The form filters the search box's events so that eventFilter sees its focus changes.
    searchBox_->installEventFilter(this);

    // Example: at 144 DPI the scale is 1.5, so the search box is 360 to 540 pixels wide and the
    // filter at least 270.
    qreal scale = logicalDpiX() / 96.0;
    searchBox_->setMinimumWidth(static_cast<int>(kSearchWidth * scale));
    // The search box may grow with the window, but only to one and a half times its minimum.
    searchBox_->setMaximumWidth(static_cast<int>(kSearchWidth * scale * 1.5));
    filterCombo_->setMinimumWidth(static_cast<int>(kFilterWidth * scale));
    filterCombo_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 8, 0);
    layout->setHorizontalSpacing(12);
    layout->setVerticalSpacing(3);
    layout->addWidget(searchLabel_, 0, 0);
    layout->addWidget(searchBox_, 1, 0);
    // Column 1 holds nothing and takes all extra width, pushing the filter to the right edge.
    layout->setColumnStretch(1, 1);
    layout->addWidget(filterLabel_, 0, 2);
    layout->addWidget(filterCombo_, 1, 2);
    // Row 2 is only a 4-pixel gap between the controls and the list.
    layout->addItem(new QSpacerItem(0, 4), 2, 0);
    layout->addWidget(list_, 3, 0, 1, 3);
    layout->setRowStretch(3, 1);
}

void ListForm::setTexts(const QString& searchLabel, const QString& filterLabel) {
    searchLabel_->setText(searchLabel);
    filterLabel_->setText(filterLabel);
}

bool ListForm::eventFilter(QObject* watched, QEvent* event) {
    // Both focus in and out are reported; the event is passed on unchanged, so the search box
    // still handles its own focus.
    if (watched == searchBox_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        emit searchFocusChanged();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace zentorix::gui
