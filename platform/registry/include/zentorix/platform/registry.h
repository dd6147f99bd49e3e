#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A small registry of keys and typed values, standing in for the Windows
// registry that the editor's settings and the installer's carry-over expect.
//
// - Two hives: the current user's and the machine's. Each is one text file,
//   loaded on first use, changed in memory and written back by flush().
// - Keys are addressed by backslash-separated paths ("Software\TOLVANEX\...").
//   Key and value names compare without regard to ASCII case and keep the
//   case they were first written with. Names are ASCII in practice; other
//   bytes (UTF-8) compare exactly.
// - Values keep the Windows type codes and their raw bytes. Strings are UTF-8
//   followed by one NUL byte; multi-strings are each string and a NUL, then a
//   final NUL; 32-bit numbers are four little-endian bytes.
// - Values enumerate in the order they were created; subkeys sorted by their
//   lower-cased names. Both orders survive saving and loading.
// - A hive file that cannot be read or parsed is reported (loadError), taken
//   for empty and moved aside to "<file>.bad" (".bad.2" ... when taken), so
//   it is never overwritten. Saving writes "<file>.tmp" and renames it over
//   the file; "<file>.lock" serialises the processes that save.
//
// Hive files: $ZENTORIX_REGISTRY_DIR/{current-user,local-machine}.hive when
// that variable is set (tests); otherwise $XDG_CONFIG_HOME (or ~/.config)
// /zentorix/current-user.hive and /etc/zentorix/local-machine.hive.
namespace zentorix::platform {

// The Windows type codes; any other code is kept with its bytes unchanged.
struct RegType {
    static constexpr std::uint32_t None = 0;
    static constexpr std::uint32_t String = 1;
    static constexpr std::uint32_t ExpandString = 2;
    static constexpr std::uint32_t Binary = 3;
    static constexpr std::uint32_t Dword = 4;
    static constexpr std::uint32_t MultiString = 7;
};

// The Windows limits on names, and our own bound on one value's data.
inline constexpr std::size_t kRegMaxKeyNameBytes = 255;
inline constexpr std::size_t kRegMaxValueNameBytes = 16383;
inline constexpr std::size_t kRegMaxValueBytes = 1024 * 1024;

struct RegValue {
    std::string name;
    std::uint32_t type = RegType::None;
    std::vector<std::uint8_t> data;
};

enum class Hive { CurrentUser, LocalMachine };

struct HivePaths {
    std::string currentUser;  // empty when no home folder can be found
    std::string localMachine;
};

HivePaths defaultHivePaths();

struct RegistryResult {
    std::string error;  // for the user; empty on success
    bool ok() const { return error.empty(); }
};

class Registry;

// A handle on one key. It names the key by path, so it stays usable across
// flushes; once the key is deleted every call on it fails.
class RegKey {
public:
    RegKey() = default;

    bool valid() const;  // the key exists now
    explicit operator bool() const { return valid(); }
    Hive hive() const { return hive_; }
    std::string path() const;  // as it was asked for

    std::optional<RegValue> readValue(std::string_view name) const;
    // Only a Dword value of exactly four bytes.
    std::optional<std::uint32_t> readDword(std::string_view name) const;
    // A String or ExpandString value, up to its first NUL (none needed).
    std::optional<std::string> readString(std::string_view name) const;
    // A MultiString value, up to its first empty string.
    std::optional<std::vector<std::string>> readMultiString(std::string_view name) const;

    // The writes refuse (false) a deleted key, an over-long name or data, and
    // text holding a NUL byte. An existing value keeps its place and its name's case.
    bool writeValue(std::string_view name, std::uint32_t type, std::span<const std::uint8_t> data);
    bool writeDword(std::string_view name, std::uint32_t value);
    bool writeString(std::string_view name, std::string_view text, std::uint32_t type = RegType::String);
    // Empty strings cannot be told from the list's end, so they are refused.
    bool writeMultiString(std::string_view name, const std::vector<std::string>& texts);
    bool deleteValue(std::string_view name);  // false when there was none

    std::vector<RegValue> values() const;
    std::vector<std::string> subkeyNames() const;
    RegKey openSubkey(std::string_view name) const;
    RegKey createSubkey(std::string_view name) const;

private:
    friend class Registry;
    RegKey(Registry* registry, Hive hive, std::vector<std::string> path)
        : registry_(registry), hive_(hive), path_(std::move(path)) {}

    Registry* registry_ = nullptr;
    Hive hive_ = Hive::CurrentUser;
    std::vector<std::string> path_;
};

// Owns both hives. Handles must not outlive it.
//
// Several processes may share a hive: flush() takes a lock beside the file,
// re-reads it, replays this object's changes on what it found and replaces the
// file atomically, so changes of writers that flush one after the other all land
// (the later writer wins for a value both changed).
class Registry {
public:
    Registry();
    explicit Registry(HivePaths paths);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    // An invalid handle when the key does not exist (or the path is malformed).
    RegKey openKey(Hive hive, std::string_view path);
    // Creates the missing keys along the path; invalid when a name is refused.
    RegKey createKey(Hive hive, std::string_view path);
    // Deletes the key and everything below it; false when absent or the hive root.
    bool deleteTree(Hive hive, std::string_view path);
    // Opens the current user's key, creating it when missing, as the editor's
    // profile reads and writes do.
    RegKey currentUserKey(std::string_view path) { return createKey(Hive::CurrentUser, path); }

    // Writes this object's unsaved changes to the hive file; does nothing when
    // there are none. On failure the changes stay pending for another try.
    RegistryResult flush(Hive hive);
    RegistryResult flush();  // both hives; the first error

    // What went wrong loading the hive (a damaged file moved aside, an
    // unreadable file); empty when it loaded cleanly or did not exist.
    const std::string& loadError(Hive hive);
    const std::string& filePath(Hive hive) const;

    struct HiveState;

private:
    friend class RegKey;
    HiveState& state(Hive hive);  // loads the hive on first use
    RegKey openParts(Hive hive, std::vector<std::string> path);
    RegKey createParts(Hive hive, std::vector<std::string> path);

    std::unique_ptr<HiveState> user_;
    std::unique_ptr<HiveState> machine_;
};

// Test seam: called at two points of writing a hive file, so a test can end the
// process there and check that the old file survives.
enum class RegistrySaveStage { TempPartlyWritten, TempComplete };
void setRegistrySaveHookForTesting(void (*hook)(RegistrySaveStage));

}  // namespace zentorix::platform
