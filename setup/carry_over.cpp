/*
 * Copies a registry settings tree under the current-user hive to JSON text and back. readSettings
 * walks the key recursively into SettingsNode values and toJson serialises them. parseCarryOver
 * parses the text with picojson, and Reader checks that each node's path nests under the given
 * root and that each value's name, type, bytes and width are valid. writeSettings recreates the
 * keys and values, collecting a message for each item the registry refuses, then flushes the hive.
 * It returns an empty string on success and a report otherwise.
 */
#include "zentorix/setup/carry_over.h"

#include <picojson.h>

#include <cmath>
#include <cstdint>
#include <exception>
#include <map>
#include <utility>

namespace zentorix::setup {
namespace {

using platform::RegKey;
using platform::RegValue;

// A report names this many refused values or subkeys; the count says the rest.
constexpr std::size_t kFailuresNamed = 5;

// Each child's path is the parent's path, a backslash and the subkey name: root "Software\X" with
// subkey "Fonts" gives "Software\X\Fonts". A subkey that cannot be opened is skipped without
// notice.
SettingsNode readNode(const RegKey& key, std::string path) {
    SettingsNode node;
    node.key = std::move(path);
    node.values = key.values();
    for (const std::string& name : key.subkeyNames()) {
        RegKey child = key.openSubkey(name);
        if (child) node.subKeys.push_back(readNode(child, node.key + "\\" + name));
    }
    return node;
}

// Each byte of a value becomes a JSON number from 0 to 255, and the registry type becomes a
// number. Subkeys nest as whole objects, so the JSON mirrors the key tree.
picojson::value nodeToJson(const SettingsNode& node) {
    picojson::array values;
    values.reserve(node.values.size());
    for (const RegValue& value : node.values) {
        picojson::array data;
        data.reserve(value.data.size());
        for (std::uint8_t byte : value.data) data.emplace_back(static_cast<double>(byte));
        picojson::object entry;
        entry["data"] = picojson::value(std::move(data));
        entry["name"] = picojson::value(value.name);
        entry["type"] = picojson::value(static_cast<double>(value.type));
        values.emplace_back(std::move(entry));
    }
    picojson::array subKeys;
    subKeys.reserve(node.subKeys.size());
    for (const SettingsNode& child : node.subKeys) subKeys.push_back(nodeToJson(child));
    picojson::object object;
    object["key"] = picojson::value(node.key);
    object["subKeys"] = picojson::value(std::move(subKeys));
    object["values"] = picojson::value(std::move(values));
    return picojson::value(std::move(object));
}

// Compares ASCII letters case-insensitively and every other byte exactly, so "Software" matches
// "SOFTWARE" but accented letters must match as written.
bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Integral numbers only: picojson keeps every number as a double.
std::optional<std::uint32_t> wholeNumber(const picojson::value& v, double max) {
    if (!v.is<double>()) return std::nullopt;
    double d = v.get<double>();
    // This rejects NaN, infinities, negatives, fractions and anything above max: 3.0 passes, 3.5
    // and -1 fail.
    if (!std::isfinite(d) || d < 0 || d > max || std::floor(d) != d) return std::nullopt;
    // Every caller passes a max of at most 4294967295, so the conversion stays in range.
    return static_cast<std::uint32_t>(d);
}

const picojson::value* member(const picojson::object& object, const char* name) {
    auto it = object.find(name);
    return it == object.end() ? nullptr : &it->second;
}

// Widths the registry's number types need; other types take any bytes.
std::optional<std::size_t> fixedWidth(std::uint32_t type) {
    constexpr std::uint32_t kDwordBigEndian = 5;
    constexpr std::uint32_t kQword = 11;
    // A value of the dword or big-endian dword type must hold exactly 4 bytes, and a qword exactly
    // 8.
    if (type == platform::RegType::Dword || type == kDwordBigEndian) return 4;
    if (type == kQword) return 8;
    return std::nullopt;
}

// Turns parsed JSON into SettingsNode values, stopping at the first problem and leaving its
// message in error. A later failure overwrites that message.
class Reader {
public:
    std::string error;

    // The checks run in a fixed order: name, name length, NUL in the name, type, data array, data
    // size, each byte, then width. Only the first failure is reported. A dword with 3 data bytes
    // passes every check up to the width check and is refused there.
    bool value(const picojson::value& json, const std::string& key, RegValue& out) {
        if (!json.is<picojson::object>()) return fail("a value of " + key + " is not an object");
        const auto& object = json.get<picojson::object>();
        const picojson::value* name = member(object, "name");
        const picojson::value* type = member(object, "type");
        const picojson::value* data = member(object, "data");
        if (name == nullptr || !name->is<std::string>()) return fail("a value of " + key + " has no name");
        out.name = name->get<std::string>();
        const std::string where = "value \"" + out.name + "\" of " + key;
        if (out.name.size() > platform::kRegMaxValueNameBytes) return fail("the name of " + where + " is too long");
        if (out.name.find('\0') != std::string::npos) return fail("the name of " + where + " holds a NUL");
        // A missing type and a type that is not a whole number from 0 to 4294967295 are both
        // refused.
        auto code = type == nullptr ? std::nullopt : wholeNumber(*type, 4294967295.0);
        if (!code) return fail(where + " has no registry type");
        out.type = *code;
        if (data == nullptr || !data->is<picojson::array>()) return fail(where + " has no data");
        const auto& bytes = data->get<picojson::array>();
        if (bytes.size() > platform::kRegMaxValueBytes) return fail(where + " is too large");
        out.data.reserve(bytes.size());
        for (const picojson::value& byte : bytes) {
            auto b = wholeNumber(byte, 255);
            if (!b) return fail(where + " holds a data item that is not a byte");
            out.data.push_back(static_cast<std::uint8_t>(*b));
        }
        if (auto width = fixedWidth(out.type); width && out.data.size() != *width) {
            return fail(where + " does not have the width of its number type");
        }
        return true;
    }

    // The root node must be rootPath; any other node one name below its parent.
    bool node(const picojson::value& json, const SettingsNode* parent, std::string_view rootPath, SettingsNode& out) {
        // The root's path must match rootPath, ignoring ASCII case. Each child is checked against
        // its parent's key by passing &out down the recursion, so every path in an accepted tree
        // extends its parent's by one name.
        if (!json.is<picojson::object>()) return fail("a key is not an object");
        const auto& object = json.get<picojson::object>();
        const picojson::value* key = member(object, "key");
        const picojson::value* values = member(object, "values");
        const picojson::value* subKeys = member(object, "subKeys");
        if (key == nullptr || !key->is<std::string>()) return fail("a key has no path");
        out.key = key->get<std::string>();
        if (parent == nullptr) {
            if (!sameName(out.key, rootPath)) return fail("the key " + out.key + " is not the editor's settings key");
        } else if (!isChild(parent->key, out.key)) {
            return fail("the key " + out.key + " is not a subkey of " + parent->key);
        }
        if (values == nullptr || !values->is<picojson::array>()) return fail("the key " + out.key + " has no values");
        if (subKeys == nullptr || !subKeys->is<picojson::array>()) {
            return fail("the key " + out.key + " has no subkeys list");
        }
        for (const picojson::value& v : values->get<picojson::array>()) {
            RegValue value;
            // The first bad value aborts the whole parse. The partly filled out node is then
            // discarded by parseCarryOver.
            if (!this->value(v, out.key, value)) return false;
            out.values.push_back(std::move(value));
        }
        for (const picojson::value& k : subKeys->get<picojson::array>()) {
            SettingsNode child;
            if (!node(k, &out, rootPath, child)) return false;
            out.subKeys.push_back(std::move(child));
        }
        return true;
    }

private:
    // Returns false so that every check can end with "return fail(...)".
    bool fail(std::string why) {
        error = std::move(why);
        return false;
    }

    // This is a case-sensitive prefix test. With parent "A\B", the key "A\B\C" passes. "A\B\"
    // fails because it is too short, "A\BC" fails for lack of the separator, and "A\B\C\D" fails
    // because its name holds a backslash.
    static bool isChild(const std::string& parent, const std::string& key) {
        if (key.size() <= parent.size() + 1 || key.compare(0, parent.size(), parent) != 0 ||
            key[parent.size()] != '\\') {
            return false;
        }
        std::string_view name = std::string_view(key).substr(parent.size() + 1);
        return name.size() <= platform::kRegMaxKeyNameBytes && name.find('\\') == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
    }
};

// Writes every value and subkey that can be written; each one refused is
// noted and the rest still written, so one bad value costs only itself.
void writeNode(RegKey key, const SettingsNode& node, std::vector<std::string>& failures) {
    for (const RegValue& value : node.values) {
        if (!key.writeValue(value.name, value.type, value.data)) {
            failures.push_back("レジストリ値を書き込めませんでした。エラーコード：refused (" + node.key + ", \"" +
                               value.name + "\")");
        }
    }
    for (const SettingsNode& child : node.subKeys) {
        // The name is whatever follows the parent's path and a backslash: node "A" and child "A\B"
        // give "B". Reader's isChild check guarantees that layout.
        std::string_view name = std::string_view(child.key).substr(node.key.size() + 1);
        RegKey childKey = key.createSubkey(name);
        // A subkey that cannot be created is noted once and its whole subtree is skipped.
        if (!childKey) {
            failures.push_back("サブキーの書き込みに失敗しました：" + child.key);
            continue;
        }
        writeNode(childKey, child, failures);
    }
}

}  // namespace

std::optional<SettingsNode> readSettings(platform::Registry& registry, std::string_view rootPath) {
    // Opens the key only if it already exists. When it is absent the result is nullopt, which
    // callers treat as there being no settings.
    RegKey root = registry.openKey(platform::Hive::CurrentUser, rootPath);
    if (!root) return std::nullopt;
    return readNode(root, std::string(rootPath));
}

std::string toJson(const SettingsNode& node) {
    return nodeToJson(node).serialize();
}

ParsedSettings parseCarryOver(std::string_view text, std::string_view rootPath) {
    // Oversized text is refused before any parsing.
    if (text.size() > kMaxCarryOverBytes) return {std::nullopt, "the file is larger than any settings file"};
    picojson::value json;
    std::string error;
    try {
        // The parser nests at most 100 levels, so a deep file cannot exhaust the stack.
        const char* end = picojson::parse(json, text.data(), text.data() + text.size(), &error);
        if (error.empty()) {
            // Only whitespace may follow the JSON value, so "{} x" is refused.
            for (const char* p = end; p != text.data() + text.size(); ++p) {
                if (*p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') {
                    error = "text after the settings";
                    break;
                }
            }
        }
    } catch (const std::exception&) {
        // It throws on numbers beyond a double's range.
        error = "a number out of range";
    }
    // picojson's own error text is passed on as the reason.
    if (!error.empty()) return {std::nullopt, error};
    Reader reader;
    SettingsNode node;
    if (!reader.node(json, nullptr, rootPath, node)) return {std::nullopt, reader.error};
    return {std::move(node), {}};
}

std::string writeSettings(platform::Registry& registry, const SettingsNode& node, bool japanese) {
    // Creates the root key, or opens it if it exists. Its path already matched rootPath during
    // parsing.
    RegKey root = registry.createKey(platform::Hive::CurrentUser, node.key);
    if (!root) return "目的のレジストリキーを作成または開けませんでした。エラーコード：refused (" + node.key + ")";
    std::vector<std::string> failures;
    writeNode(root, node, failures);
    // What could be written is kept, whatever else was refused.
    platform::RegistryResult flushed = registry.flush(platform::Hive::CurrentUser);
    // A flush failure is reported in place of any item failures.
    if (!flushed.ok()) return flushed.error;
    if (failures.empty()) return {};
    // The launcher loads no language module: its few texts of its own are here in both languages.
    std::string report = std::to_string(failures.size()) +
                         (japanese ? " 件の設定を復元できませんでした: " : " settings could not be restored: ") +
                         failures.front();
    // At most kFailuresNamed failures are named, with "; ..." when there are more. Seven failures
    // give "7 settings could not be restored: f1; f2; f3; f4; f5; ...".
    for (std::size_t i = 1; i < failures.size() && i < kFailuresNamed; ++i) report += "; " + failures[i];
    if (failures.size() > kFailuresNamed) report += "; ...";
    return report;
}

}  // namespace zentorix::setup
