/*
 * Helpers shared by the setup tests: a scratch folder, file read and write re-exported from the
 * common test support, an existence check that also counts dangling links, and
 * writeSampleSettings, which fills a registry key with one value of each form plus nested subkeys.
 * writeSampleSettings only writes through the Registry it is given; the caller flushes.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zentorix/platform/registry.h"
#include "zentorix/test_support/scratch_dir.h"

// A private folder for one test, removed afterwards.
class ScratchFolder : public zentorix::test_support::ScratchDir {
public:
    ScratchFolder() : ScratchDir(false) {}
};
using zentorix::test_support::readWholeFile;
using zentorix::test_support::writeWholeFile;

inline bool fileExists(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as existing. The error_code
    // overload turns a missing path into false instead of an exception.
    return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Settings of every value form the editor's key can hold, with a sealed
// password longer than 1,024 bytes, an empty subkey and a nested one.
inline void writeSampleSettings(zentorix::platform::Registry& registry, const std::string& root) {
    using zentorix::platform::Hive;
    using zentorix::platform::RegType;
    auto key = registry.createKey(Hive::CurrentUser, root);
    std::vector<std::uint8_t> sealed(1500);
    // A repeating A to Z run: byte 0 is 'A', byte 25 is 'Z', byte 26 is 'A' again.
    for (std::size_t i = 0; i < sealed.size(); ++i) sealed[i] = static_cast<std::uint8_t>('A' + i % 26);
    // The last of the 1,500 bytes is zero, ending the string value.
    sealed.back() = 0;
    key.writeValue("DefaultPassword", RegType::String, sealed);
    key.writeString("Language", "Japanese");
    key.writeString("LogFolder", "%HOME%/logs", RegType::ExpandString);
    key.writeDword("Count", 0x12345678);
    key.writeMultiString("History", {"first", "\xE6\x97\xA5\xE6\x9C\xAC"});
    std::vector<std::uint8_t> binary = {0x00, 0xFF, 0x22, 0x5C, 0x0A};
    key.writeValue("Placement", RegType::Binary, binary);
    // A value with no data at all.
    key.writeValue("Marker", RegType::None, std::vector<std::uint8_t>{});
    std::vector<std::uint8_t> qword = {1, 2, 3, 4, 5, 6, 7, 8};
    // These types are given as plain numbers instead of RegType names.
    key.writeValue("Big", 11, qword);
    std::vector<std::uint8_t> odd = {9, 9};
    key.writeValue("Unknown", 0x12345678, odd);
    // Created without values, so an empty subkey must survive a round trip.
    key.createSubkey("Empty");
    auto settings = key.createSubkey("Settings");
    settings.writeDword("ShowGroups", 1);
    settings.createSubkey("Columns").writeString("Header:0000E001", "Name");
}
