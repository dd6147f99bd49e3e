/*
 * Builds the region list labels in a chosen language and sorts them, and provides a combo box with
 * type-ahead search. The search works both on the closed box, through keyPressEvent, and on its
 * open popup list, through an event filter on view(). Both paths go through searchKey, which
 * shares the typed prefix and the pause timer. items_ mirrors the combo's rows one to one, so a
 * row found in items_ is also the combo row to select.
 */
#include "zentorix/gui/region_combo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QLocale>
#include <algorithm>

#include "zentorix/platform/territory_names.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::gui {

namespace {

// addItem(label, code) stores the code under Qt::UserRole, so this role must stay Qt::UserRole for
// findData and currentData to find it.
constexpr int kCodeRole = Qt::UserRole;

bool beginsWith(const QString& text, const QString& typed) {
    return platform::startsWithIgnoringCaseKanaWidth(text.toStdU16String(), typed.toStdU16String());
}

// A key that types a letter, digit or sign (not a space, which opens the list).
bool typesText(const QKeyEvent& key) {
    const QString text = key.text();
    // Keys with Control, Alt or Meta are left to QComboBox as shortcuts.
    return !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// Each region gets its name in the given language, then its English name as a fallback, then its
// bare code. Rows are sorted with a case-insensitive collator for that language, and equal sort
// keys are ordered by code so the order stays fixed.
std::vector<RegionItem> regionItems(const std::vector<std::string>& codes, const QString& language) {
    struct Named {
        RegionItem item;
        QString name;
    };
    std::vector<Named> named;
    named.reserve(codes.size());
    const std::string inLanguage = language.toStdString();
    for (const std::string& code : codes) {
        std::string name = platform::territoryName(code, inLanguage);
        if (name.empty()) name = platform::territoryName(code, "en");
        const QString qCode = QString::fromStdString(code);
        const QString qName = QString::fromStdString(name);
        named.push_back({{qCode, qName.isEmpty() ? qCode : qName + QStringLiteral(" (") + qCode + u')'}, qName});
    }
    QCollator collator{QLocale(language)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(named.begin(), named.end(), [&](const Named& a, const Named& b) {
        // A region without a name sorts by its code among the names.
        const QString& left = a.name.isEmpty() ? a.item.code : a.name;
        const QString& right = b.name.isEmpty() ? b.item.code : b.name;
        const int order = collator.compare(left, right);
        // Two regions whose names compare equal are ordered by code.
        return order != 0 ? order < 0 : a.item.code < b.item.code;
    });
    std::vector<RegionItem> items;
    items.reserve(named.size());
    for (Named& one : named) items.push_back(std::move(one.item));
    return items;
}

// Labels are searched before codes, so a prefix that matches a name wins over one that matches
// only a code. For "jp" in a Japanese list, no label matches, and the second pass finds JP by its
// code.
int findRegionItem(const std::vector<RegionItem>& items, const QString& typed) {
    if (typed.isEmpty()) return -1;
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (beginsWith(items[row].label, typed)) return static_cast<int>(row);
    }
    for (std::size_t row = 0; row < items.size(); ++row) {
        if (beginsWith(items[row].code, typed)) return static_cast<int>(row);
    }
    return -1;
}

RegionCombo::RegionCombo(QWidget* parent) : QComboBox(parent) {
    // An open list takes the keys itself; ours search it the same way.
    view()->installEventFilter(this);
}

// Replaces both items_ and the rows together, keeping their indices aligned.
void RegionCombo::setRegions(std::vector<RegionItem> items) {
    items_ = std::move(items);
    clear();
    for (const RegionItem& item : items_) addItem(item.label, item.code);
}

QString RegionCombo::currentRegion() const {
    return currentIndex() >= 0 ? currentData(kCodeRole).toString() : QString();
}

void RegionCombo::selectRegion(const QString& code) {
    setCurrentIndex(findData(code, kCodeRole));
}

// The prefix restarts before the first key and after any pause longer than the platform's keyboard
// input interval. For example, with "ja" typed and then "x" within the interval, "jax" matches
// nothing, so the search starts over from "x".
int RegionCombo::searchKey(const QKeyEvent& key) {
    const QString text = key.text();
    if (!sinceKey_.isValid() || sinceKey_.elapsed() > QApplication::keyboardInputInterval()) typed_.clear();
    sinceKey_.start();
    typed_ += text;
    int row = findRegionItem(items_, typed_);
    // A retry helps only when there was an earlier prefix; otherwise the key alone has already
    // been searched.
    if (row < 0 && typed_ != text) {
        // No region goes on so: the key starts a new search.
        typed_ = text;
        row = findRegionItem(items_, typed_);
    }
    return row;
}

void RegionCombo::keyPressEvent(QKeyEvent* event) {
    // Editable combos and keys that type no text keep QComboBox's own handling.
    if (isEditable() || !typesText(*event)) return QComboBox::keyPressEvent(event);
    const int row = searchKey(*event);
    if (row >= 0 && row != currentIndex()) {
        setCurrentIndex(row);
        // setCurrentIndex does not emit activated, and the number check dialog acts on activated,
        // so it is emitted here, and only when the row actually changes.
        emit activated(row);
    }
    // The base handler is not called, so QComboBox's own key search does not move the selection as
    // well.
    event->accept();
}

bool RegionCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (typesText(*key)) {
            const int row = searchKey(*key);
            // In the open list only the highlighted row moves; the choice is made when the user
            // confirms it in the list. Returning true keeps the view's own keyboard search from
            // running.
            if (row >= 0) view()->setCurrentIndex(model()->index(row, modelColumn()));
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

}  // namespace zentorix::gui
