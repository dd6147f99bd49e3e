#pragma once

// The in-memory tree of one hive, its change journal and its text form.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/platform/registry.h"

namespace zentorix::platform::registry_detail {

// ASCII case folding; other bytes stay as they are.
std::string fold(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

// Splits at backslashes; nullopt when a component is empty or too long.
std::optional<std::vector<std::string>> splitPath(std::string_view path);
std::string joinPath(const std::vector<std::string>& path);

struct KeyNode {
    std::string name;
    std::vector<RegValue> values;                             // in creation order
    std::map<std::string, std::unique_ptr<KeyNode>> subkeys;  // by folded name

    RegValue* findValue(std::string_view valueName);
    KeyNode* findChild(std::string_view childName);
    KeyNode& childOrCreate(std::string_view childName);
    KeyNode* find(const std::vector<std::string>& path);
    KeyNode& findOrCreate(const std::vector<std::string>& path);
    void setValue(RegValue value);
    bool eraseValue(std::string_view valueName);
    bool eraseTree(const std::vector<std::string>& path);
};

// One change made since the hive was last read; replayed on the file's
// current content when the hive is flushed.
struct Change {
    enum class Kind { CreateKey, SetValue, DeleteValue, DeleteTree };
    Kind kind = Kind::CreateKey;
    std::vector<std::string> path;
    RegValue value;  // SetValue: the value; DeleteValue: its name
};

void apply(KeyNode& root, const Change& change);

// Text form of a hive:
//   zentorix-registry 1
//   key "Software\TOLVANEX\Dialvane Utility\FaxWinSts"
//   value "PosX" 4 dword 1960
//   value "CurLang" 1 text "Japanese"
//   value "Servers" 7 list "a" "b"
//   value "Blob" 3 hex 00ff7f
//   value "Empty" 3 none
//   end
// Quoted texts escape '"', '%' and control bytes as %HH. The form word says how
// the bytes are spelled; the number before it is the type code, kept as is.
// Blank lines and lines starting with '#' are ignored.
std::string serialise(const KeyNode& root);

struct ParseResult {
    bool ok = false;
    std::string error;  // "line N: why"
};
ParseResult parse(std::string_view text, KeyNode& root);

}  // namespace zentorix::platform::registry_detail
