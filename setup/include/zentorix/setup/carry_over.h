#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/platform/registry.h"

// The editor's settings carried over a package installation: the settings key
// with all its values and subkeys, as a JSON text ("lastRegistry.json").
//
// One JSON object per key, members in name order, no indentation:
//   {"key":"Software\\...","subKeys":[...],"values":[{"data":[1,2],"name":"x","type":4}]}
// "key" is the key's full path below the user's hive; "data" holds one number
// per byte of the value, at its full size.
namespace zentorix::setup {

struct SettingsNode {
    std::string key;
    std::vector<platform::RegValue> values;
    std::vector<SettingsNode> subKeys;
};

// The key at rootPath in the user's hive and everything below it; nothing when
// the key does not exist (there are no settings to carry over).
std::optional<SettingsNode> readSettings(platform::Registry& registry, std::string_view rootPath);

std::string toJson(const SettingsNode& node);

// A carry-over file is bigger than any settings tree the editor writes well
// before it reaches this; a larger file is refused unread.
inline constexpr std::size_t kMaxCarryOverBytes = 64 * 1024 * 1024;

struct ParsedSettings {
    std::optional<SettingsNode> node;
    std::string error;  // why the text was refused; empty when node holds the tree
};

// Reads carry-over text and accepts it only when the root key is rootPath
// (compared without regard to ASCII case, as the registry does), every other
// key is one name below its parent, and every value has a registry type code,
// a name and data within the registry's limits, and the width its number type
// needs. Nothing is taken from a text that fails any check.
ParsedSettings parseCarryOver(std::string_view text, std::string_view rootPath);

// Writes the tree into the user's hive and flushes it. A value or subkey that
// is refused is passed over and the rest written and flushed; the result
// counts and names what was refused (empty when everything was written), the
// count in the user's language (Japanese when japanese).
std::string writeSettings(platform::Registry& registry, const SettingsNode& node, bool japanese = false);

}  // namespace zentorix::setup
