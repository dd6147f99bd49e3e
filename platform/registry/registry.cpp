/*
 * Keeps two settings hives, current user and local machine, each held as an in-memory key tree
 * that is loaded from its file the first time state() touches it. Every change is made to that
 * tree and also appended to the hive's journal. flush() takes the hive's lock, rereads the file,
 * replays the journal onto what is on disk and replaces the file whole, so values saved meanwhile
 * by another process are kept. RegKey handles store only the registry, the hive and a path of name
 * parts, and each call that reads or writes looks the node up again, so a handle whose key has
 * since been deleted just fails.
 */
#include "zentorix/platform/registry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "registry_file.h"
#include "registry_tree.h"

namespace zentorix::platform {

using registry_detail::Change;
using registry_detail::KeyNode;

// Per-hive state, reached through state() so that the first use triggers loading.
struct Registry::HiveState {
    std::string file;
    // Defaults keep a user's hive private; the constructor widens both modes for the machine hive.
    mode_t fileMode = 0600;
    mode_t folderMode = 0700;
    // Set before loading is attempted, so a failed load is not retried on later calls.
    bool loaded = false;
    std::string loadError;
    KeyNode root;
    // flush replays these onto a fresh read of the file and clears them only after a successful
    // save, so a failed save keeps them for the next attempt.
    std::vector<Change> journal;  // changes since the file was last read
};

namespace {

// Uses HOME when it is set and non-empty, otherwise the password database entry for the real user
// id. Returns an empty string when neither gives a folder.
std::string homeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return home;
    // A failed lookup, including one whose entry does not fit this buffer, falls through to the
    // empty result.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr) {
        return found->pw_dir;
    }
    return {};
}

}  // namespace

// ZENTORIX_REGISTRY_DIR puts both hives in one folder, so "/tmp/r" gives
// "/tmp/r/current-user.hive" and "/tmp/r/local-machine.hive". Otherwise the user hive sits under
// the config folder and the machine hive at a fixed path.
HivePaths defaultHivePaths() {
    const char* moved = std::getenv("ZENTORIX_REGISTRY_DIR");
    if (moved != nullptr && *moved != '\0') {
        std::string dir = moved;
        return {dir + "/current-user.hive", dir + "/local-machine.hive"};
    }
    std::string config;
    // XDG_CONFIG_HOME counts only when it is an absolute path.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        config = xdg;
    } else if (std::string home = homeFolder(); !home.empty()) {
        config = home + "/.config";
    }
    // An empty user path means no home was found. state() reports it as a load error and flush
    // refuses to save.
    return {config.empty() ? std::string() : config + "/zentorix/current-user.hive",
            "/etc/zentorix/local-machine.hive"};
}

Registry::Registry() : Registry(defaultHivePaths()) {}

Registry::Registry(HivePaths paths) : user_(std::make_unique<HiveState>()), machine_(std::make_unique<HiveState>()) {
    user_->file = std::move(paths.currentUser);
    machine_->file = std::move(paths.localMachine);
    // Everyone may read the machine's settings; a user's are private.
    machine_->fileMode = 0644;
    machine_->folderMode = 0755;
}

Registry::~Registry() = default;

// Loads lazily. root and loadError take whatever loadHive produced, which may be an empty tree
// together with an error text.
Registry::HiveState& Registry::state(Hive hive) {
    HiveState& s = hive == Hive::CurrentUser ? *user_ : *machine_;
    if (!s.loaded) {
        s.loaded = true;
        if (s.file.empty()) {
            s.loadError = "No home folder was found, so the settings cannot be kept.";
            return s;
        }
        // Without the lock (a folder we may not write) the file is still read,
        // since it is only ever replaced whole.
        std::string ignored;
        // The lock's failure text is dropped. Whether the lock is held only decides whether
        // loadHive may move a damaged file aside. The lock is released when it goes out of scope
        // at the end of this block.
        registry_detail::HiveLock lock = registry_detail::lockHive(s.file, s.fileMode, ignored);
        registry_detail::LoadOutcome outcome = registry_detail::loadHive(s.file, lock.held());
        s.root = std::move(outcome.root);
        s.loadError = std::move(outcome.error);
    }
    return s;
}

const std::string& Registry::loadError(Hive hive) {
    return state(hive).loadError;
}

// Unlike loadError, this does not trigger loading.
const std::string& Registry::filePath(Hive hive) const {
    return hive == Hive::CurrentUser ? user_->file : machine_->file;
}

// A missing key gives a default, invalid handle, and nothing is recorded.
RegKey Registry::openParts(Hive hive, std::vector<std::string> path) {
    if (state(hive).root.find(path) == nullptr) return {};
    return RegKey(this, hive, std::move(path));
}

RegKey Registry::createParts(Hive hive, std::vector<std::string> path) {
    HiveState& s = state(hive);
    // Only a key that is new gets a journal entry. Creating an existing key leaves the journal
    // untouched, so flush has nothing to write.
    if (s.root.find(path) == nullptr) {
        s.root.findOrCreate(path);
        s.journal.push_back({Change::Kind::CreateKey, path, {}});
    }
    return RegKey(this, hive, std::move(path));
}

RegKey Registry::openKey(Hive hive, std::string_view path) {
    auto parts = registry_detail::splitPath(path);
    if (!parts) return {};
    return openParts(hive, std::move(*parts));
}

RegKey Registry::createKey(Hive hive, std::string_view path) {
    auto parts = registry_detail::splitPath(path);
    if (!parts) return {};
    return createParts(hive, std::move(*parts));
}

bool Registry::deleteTree(Hive hive, std::string_view path) {
    auto parts = registry_detail::splitPath(path);
    // An empty path would be the root, which cannot be deleted.
    if (!parts || parts->empty()) return false;
    HiveState& s = state(hive);
    // Nothing is journalled when no such key existed.
    if (!s.root.eraseTree(*parts)) return false;
    s.journal.push_back({Change::Kind::DeleteTree, std::move(*parts), {}});
    return true;
}

RegistryResult Registry::flush(Hive hive) {
    // Reads the member directly instead of calling state(), so a hive that was never loaded is not
    // loaded just to flush it.
    HiveState& s = hive == Hive::CurrentUser ? *user_ : *machine_;
    if (!s.loaded || s.journal.empty()) return {};  // nothing changed
    if (s.file.empty()) return {s.loadError};
    // The folder must exist before the lock file, which sits beside the hive, can be created.
    if (std::string error = registry_detail::makeFolders(registry_detail::parentFolder(s.file), s.folderMode);
        !error.empty()) {
        return {error};
    }
    std::string lockError;
    registry_detail::HiveLock lock = registry_detail::lockHive(s.file, s.fileMode, lockError);
    if (!lock.held()) return {lockError};

    // Another process may have saved since we read: start from what is on disk now.
    // When that file turns out damaged (it is moved aside), our own copy is the best there is.
    registry_detail::LoadOutcome current = registry_detail::loadHive(s.file, true);
    // The bad file could not be moved aside. Writing now would overwrite it, so nothing is saved
    // and the journal is kept.
    if (current.blocked) return {current.error};
    const bool damagedOnDisk = !current.error.empty();
    // For example, if another process saved value A and we set value B, replaying our journal onto
    // the file's tree keeps both.
    if (!damagedOnDisk) {
        for (const Change& change : s.journal) registry_detail::apply(current.root, change);
    }
    const KeyNode& result = damagedOnDisk ? s.root : current.root;
    if (std::string error = registry_detail::replaceHive(s.file, registry_detail::serialise(result), s.fileMode);
        !error.empty()) {
        return {error};
    }
    // After a damaged file, the error is kept for loadError. Otherwise the merged tree replaces
    // ours, so later reads also see other processes' changes.
    if (damagedOnDisk) {
        s.loadError = std::move(current.error);
    } else {
        s.root = std::move(current.root);
    }
    s.journal.clear();
    return {};
}

RegistryResult Registry::flush() {
    RegistryResult user = flush(Hive::CurrentUser);
    RegistryResult machine = flush(Hive::LocalMachine);
    // Both hives are always flushed. When both fail, the user hive's error is the one returned.
    return user.ok() ? machine : user;
}

// --- RegKey ---

namespace {
KeyNode* nodeOf(Registry::HiveState& s, const std::vector<std::string>& path) {
    return s.root.find(path);
}
}  // namespace

bool RegKey::valid() const {
    // Also loads the hive, and is false once the key has been deleted through any handle.
    return registry_ != nullptr && nodeOf(registry_->state(hive_), path_) != nullptr;
}

std::string RegKey::path() const {
    return registry_detail::joinPath(path_);
}

std::optional<RegValue> RegKey::readValue(std::string_view name) const {
    if (registry_ == nullptr) return std::nullopt;
    KeyNode* node = nodeOf(registry_->state(hive_), path_);
    if (node == nullptr) return std::nullopt;
    RegValue* value = node->findValue(name);
    if (value == nullptr) return std::nullopt;
    // Returns a copy, so later writes do not change it.
    return *value;
}

std::optional<std::uint32_t> RegKey::readDword(std::string_view name) const {
    auto value = readValue(name);
    if (!value || value->type != RegType::Dword || value->data.size() != 4) return std::nullopt;
    const auto& d = value->data;
    // Little-endian: bytes 01 02 00 00 give 513. The cast on d[3] keeps a high byte of 0x80 or
    // more from being shifted into a signed int.
    return d[0] | (d[1] << 8) | (d[2] << 16) | (static_cast<std::uint32_t>(d[3]) << 24);
}

std::optional<std::string> RegKey::readString(std::string_view name) const {
    auto value = readValue(name);
    if (!value || (value->type != RegType::String && value->type != RegType::ExpandString)) return std::nullopt;
    std::string text(value->data.begin(), value->data.end());
    // Cuts at the first NUL, which drops the stored terminator. ExpandString text is returned as
    // stored.
    if (std::size_t nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    return text;
}

// Stops at the first empty string, so "a\0b\0\0" gives {"a", "b"} and any bytes after the double
// NUL are ignored.
std::optional<std::vector<std::string>> RegKey::readMultiString(std::string_view name) const {
    auto value = readValue(name);
    if (!value || value->type != RegType::MultiString) return std::nullopt;
    std::vector<std::string> texts;
    std::string current;
    for (std::uint8_t byte : value->data) {
        if (byte != 0) {
            current += static_cast<char>(byte);
            continue;
        }
        if (current.empty()) return texts;
        texts.push_back(std::move(current));
        current.clear();
    }
    if (!current.empty()) texts.push_back(std::move(current));  // a last string without its NUL
    return texts;
}

bool RegKey::writeValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data) {
    // Limits are checked before anything changes. type is any raw number.
    if (registry_ == nullptr || name.size() > kRegMaxValueNameBytes || data.size() > kRegMaxValueBytes) return false;
    Registry::HiveState& s = registry_->state(hive_);
    KeyNode* node = nodeOf(s, path_);
    if (node == nullptr) return false;
    RegValue value{std::string(name), type, std::vector<std::uint8_t>(data.begin(), data.end())};
    // The tree and the journal both get the value: the tree for reads now, the journal for flush's
    // replay onto the disk copy.
    node->setValue(value);
    s.journal.push_back({Change::Kind::SetValue, path_, std::move(value)});
    return true;
}

bool RegKey::writeDword(std::string_view name, std::uint32_t value) {
    // The same little-endian order that readDword decodes.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    return writeValue(name, RegType::Dword, bytes);
}

bool RegKey::writeString(std::string_view name, std::string_view text, std::uint32_t type) {
    // An inner NUL is refused because readString would cut the text there. One terminating NUL is
    // added.
    if (text.find('\0') != std::string_view::npos) return false;
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return writeValue(name, type, bytes);
}

bool RegKey::writeMultiString(std::string_view name, const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> bytes;
    for (const std::string& text : texts) {
        // An empty item is refused because it would read back as the end of the list.
        if (text.empty() || text.find('\0') != std::string::npos) return false;
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    // The extra NUL ends the list. An empty vector gives the single NUL that the file format
    // writes as an empty list.
    bytes.push_back(0);
    return writeValue(name, RegType::MultiString, bytes);
}

bool RegKey::deleteValue(std::string_view name) {
    if (registry_ == nullptr) return false;
    Registry::HiveState& s = registry_->state(hive_);
    KeyNode* node = nodeOf(s, path_);
    if (node == nullptr || !node->eraseValue(name)) return false;
    // Only the name matters for the replay, so the journalled value carries type None and no data.
    s.journal.push_back({Change::Kind::DeleteValue, path_, RegValue{std::string(name), RegType::None, {}}});
    return true;
}

std::vector<RegValue> RegKey::values() const {
    if (registry_ == nullptr) return {};
    KeyNode* node = nodeOf(registry_->state(hive_), path_);
    return node == nullptr ? std::vector<RegValue>{} : node->values;
}

std::vector<std::string> RegKey::subkeyNames() const {
    std::vector<std::string> names;
    if (registry_ == nullptr) return names;
    KeyNode* node = nodeOf(registry_->state(hive_), path_);
    if (node == nullptr) return names;
    // Gives each child's own name rather than the map key. The order follows the map.
    for (const auto& [folded, child] : node->subkeys) names.push_back(child->name);
    return names;
}

RegKey RegKey::openSubkey(std::string_view name) const {
    auto parts = registry_detail::splitPath(name);
    // An empty name is refused, so this never returns a handle to the same key.
    if (registry_ == nullptr || !parts || parts->empty()) return {};
    std::vector<std::string> path = path_;
    path.insert(path.end(), parts->begin(), parts->end());
    return registry_->openParts(hive_, std::move(path));
}

RegKey RegKey::createSubkey(std::string_view name) const {
    auto parts = registry_detail::splitPath(name);
    // Unlike openSubkey, this needs this key to still exist, so a deleted parent is not silently
    // recreated.
    if (!valid() || !parts || parts->empty()) return {};
    std::vector<std::string> path = path_;
    path.insert(path.end(), parts->begin(), parts->end());
    return registry_->createParts(hive_, std::move(path));
}

}  // namespace zentorix::platform
