/*
 * Keeps one hive as a tree of KeyNode objects, each owning its subkeys in a map keyed by the
 * ASCII-folded name and its values in a vector. Key and value lookups therefore ignore ASCII case,
 * while the spelling first stored is kept. Paths travel as vectors of components: splitPath
 * produces them and joinPath rejoins them with backslashes. apply replays one journal Change
 * against a root. Creating or setting builds any missing keys along the path, while the two
 * deletions only touch keys that already exist and do nothing when there is no match.
 */
#include "registry_tree.h"

#include <algorithm>

namespace zentorix::platform::registry_detail {

std::string fold(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return folded;
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::optional<std::vector<std::string>> splitPath(std::string_view path) {
    std::vector<std::string> parts;
    // Zero components stand for the root itself in find and findOrCreate. A leading, trailing or
    // doubled backslash gives an empty component and is rejected, so "Software\Foo" yields
    // {"Software", "Foo"} while "Software\" fails.
    if (path.empty()) return parts;  // the hive root
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find('\\', start);
        std::string_view part =
            path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (part.empty() || part.size() > kRegMaxKeyNameBytes) return std::nullopt;
        parts.emplace_back(part);
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::string joinPath(const std::vector<std::string>& path) {
    std::string joined;
    for (const std::string& part : path) {
        if (!joined.empty()) joined += '\\';
        joined += part;
    }
    return joined;
}

RegValue* KeyNode::findValue(std::string_view valueName) {
    auto it =
        std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, valueName); });
    return it == values.end() ? nullptr : &*it;
}

KeyNode* KeyNode::findChild(std::string_view childName) {
    // The map key is the folded name, so "Foo" and "FOO" reach the same child.
    auto it = subkeys.find(fold(childName));
    return it == subkeys.end() ? nullptr : it->second.get();
}

KeyNode& KeyNode::childOrCreate(std::string_view childName) {
    // On a miss, operator[] inserts an empty slot. The caller's spelling becomes the node's name,
    // and later spellings of the same folded name reuse that node without renaming it.
    std::unique_ptr<KeyNode>& slot = subkeys[fold(childName)];
    if (!slot) {
        slot = std::make_unique<KeyNode>();
        slot->name = std::string(childName);
    }
    return *slot;
}

KeyNode* KeyNode::find(const std::vector<std::string>& path) {
    KeyNode* node = this;
    for (const std::string& part : path) {
        node = node->findChild(part);
        if (node == nullptr) return nullptr;
    }
    return node;
}

KeyNode& KeyNode::findOrCreate(const std::vector<std::string>& path) {
    KeyNode* node = this;
    for (const std::string& part : path) node = &node->childOrCreate(part);
    return *node;
}

void KeyNode::setValue(RegValue value) {
    // Replacing keeps the stored name's spelling and the value's place in creation order; only the
    // type and data change.
    if (RegValue* existing = findValue(value.name)) {
        existing->type = value.type;
        existing->data = std::move(value.data);
        return;
    }
    values.push_back(std::move(value));
}

bool KeyNode::eraseValue(std::string_view valueName) {
    auto it =
        std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return sameName(v.name, valueName); });
    if (it == values.end()) return false;
    values.erase(it);
    return true;
}

bool KeyNode::eraseTree(const std::vector<std::string>& path) {
    // The root itself cannot be erased, so an empty path fails.
    if (path.empty()) return false;
    KeyNode* parent = find(std::vector<std::string>(path.begin(), path.end() - 1));
    if (parent == nullptr) return false;
    // Erasing the map entry destroys its unique_ptr and with it the whole subtree.
    return parent->subkeys.erase(fold(path.back())) > 0;
}

void apply(KeyNode& root, const Change& change) {
    switch (change.kind) {
        case Change::Kind::CreateKey:
            root.findOrCreate(change.path);
            break;
        case Change::Kind::SetValue:
            root.findOrCreate(change.path).setValue(change.value);
            break;
        case Change::Kind::DeleteValue:
            // A missing key is left missing here, unlike SetValue, which would create it.
            if (KeyNode* node = root.find(change.path)) node->eraseValue(change.value.name);
            break;
        case Change::Kind::DeleteTree:
            root.eraseTree(change.path);
            break;
    }
}

}  // namespace zentorix::platform::registry_detail
