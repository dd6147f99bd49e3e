#pragma once

// The region whose numbering plan a phonebook's numbers are read in: a
// setting, whose default comes from the territory of the locale ("ja_JP" is
// JP). Without either the user picks it once.

#include <string>
#include <string_view>

#include "zentorix/settings/profile.h"

namespace zentorix::numbers {

inline constexpr std::string_view kRegionSection = "Phonebook Check";
inline constexpr std::string_view kRegionEntry = "Region";

// The territory of a locale name ("ja_JP.UTF-8@x" gives "JP"); empty when the
// name has none the numbering plans know ("C", "POSIX", "en").
std::string regionOfLocaleName(std::string_view localeName);

// The territory of the locale of telephone numbers: LC_ALL, LC_TELEPHONE,
// then LANG, as the C library takes them.
std::string localeRegion();

// The stored region, else the locale's, else empty (the user must pick one).
std::string numberRegion(settings::Profile& profile);
// Stores a known region; false when it is not one or cannot be written.
bool setNumberRegion(settings::Profile& profile, std::string_view region);

}  // namespace zentorix::numbers
