/*
 * Fills a favourites combo box with a fixed "no list" item holding data 0, then one item for each
 * offered list, labelled by its name or its number, and selects the current list.
 */
#include "zentorix/fields/favourites_combo.h"

#include <QComboBox>
#include <algorithm>

#include "zentorix/list/record_text.h"

namespace zentorix::fields {

QString favouritesListLabel(const favourites::ListChoice& choice, const TextLookup& texts) {
    return choice.name.empty() ? texts(StringId::UnnamedFavouritesList).arg(choice.list) : list::decodeText(choice.name);
}

void fillFavouritesCombo(QComboBox* combo, const favourites::Names& names, int current, const TextLookup& texts) {
    combo->clear();
    combo->addItem(texts(StringId::NoFavouritesList), 0);
    for (const favourites::ListChoice& choice : favourites::listChoices(names, current)) {
        combo->addItem(favouritesListLabel(choice, texts), choice.list);
    }
    combo->setEnabled(combo->count() > 1);
    // findData gives -1 when current is not among the items, and max turns that into index 0, the
    // no-list item.
    combo->setCurrentIndex(std::max(combo->findData(current), 0));
}

}  // namespace zentorix::fields
