/*
 * Maps the Profile calls onto a registry key whose subkeys are the sections: reads open the
 * section and fall back when no value comes back, and writes create the section first.
 */
#include "zentorix/settings/profile.h"

namespace zentorix::settings {

std::uint32_t RegistryProfile::readInt(std::string_view section, std::string_view entry, std::uint32_t fallback) {
    // readDword yields an optional; when it is empty, the fallback is returned.
    return root_.openSubkey(section).readDword(entry).value_or(fallback);
}

std::string RegistryProfile::readString(std::string_view section, std::string_view entry, std::string_view fallback) {
    return root_.openSubkey(section).readString(entry).value_or(std::string(fallback));
}

bool RegistryProfile::writeInt(std::string_view section, std::string_view entry, std::uint32_t value) {
    return root_.createSubkey(section).writeDword(entry, value);
}

bool RegistryProfile::writeString(std::string_view section, std::string_view entry, std::string_view value) {
    return root_.createSubkey(section).writeString(entry, value);
}

bool RegistryProfile::deleteEntry(std::string_view section, std::string_view entry) {
    return root_.openSubkey(section).deleteValue(entry);
}

}  // namespace zentorix::settings
