#pragma once

// The favourites combo of the entry and group sheets: "(None)", then the
// lists offered (favourite_names.h), each with its number as item data.

#include <QString>
#include <cstdint>

#include "zentorix/favourites/favourite_names.h"
#include "zentorix/language/text_lookup.h"

class QComboBox;

namespace zentorix::fields {

// How a list is named to the user: its name, or its number ("List 3")
// when it has none.
QString favouritesListLabel(const favourites::ListChoice& choice, const TextLookup& texts);

// Fills the combo and selects `current` (0 for no list); an unnamed list is
// shown by its number ("List 3"). Disabled when it offers no list at all.
void fillFavouritesCombo(QComboBox* combo, const favourites::Names& names, int current, const TextLookup& texts);

}  // namespace zentorix::fields
