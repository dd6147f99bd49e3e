/*
 * Works out the region used to read phone numbers. A region stored in the profile wins; otherwise
 * the region comes from the locale environment variables. Only regions the phone-number library
 * supports are returned or stored.
 */
#include "zentorix/numbers/number_region.h"

#include <cstdlib>

#include "zentorix/numbers/phone_number.h"

namespace zentorix::numbers {

// The part after the first underscore, up to "." or "@", is upper-cased: "en_gb@euro" gives "GB".
// A name without an underscore gives empty.
std::string regionOfLocaleName(std::string_view localeName) {
    std::size_t underscore = localeName.find('_');
    if (underscore == std::string_view::npos) return {};
    std::string_view rest = localeName.substr(underscore + 1);
    std::size_t end = rest.find_first_of(".@");
    std::string region(rest.substr(0, end));
    for (char& c : region) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return isKnownRegion(region) ? region : std::string();
}

std::string localeRegion() {
    // The first variable that is set and non-empty decides, even when its region is unknown.
    for (const char* variable : {"LC_ALL", "LC_TELEPHONE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return regionOfLocaleName(value);
    }
    return {};
}

std::string numberRegion(settings::Profile& profile) {
    std::string stored = profile.readString(kRegionSection, kRegionEntry, "");
    if (isKnownRegion(stored)) return stored;
    return localeRegion();
}

bool setNumberRegion(settings::Profile& profile, std::string_view region) {
    return isKnownRegion(region) && profile.writeString(kRegionSection, kRegionEntry, region);
}

}  // namespace zentorix::numbers
