#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "zentorix/platform/registry.h"

namespace zentorix::settings {

// The editor's settings key below the current user's hive.
inline constexpr const char* kSettingsRoot = "Software\\TOLVANEX\\Dialvane Utility";

// Sections and entries below the settings key, read and written like the
// framework's profile functions: numbers as 32-bit numbers, texts as strings.
class Profile {
public:
    virtual ~Profile() = default;
    // The stored number, or fallback when the entry is absent or not a number.
    virtual std::uint32_t readInt(std::string_view section, std::string_view entry, std::uint32_t fallback) = 0;
    // The stored text, or fallback when the entry is absent or not a text.
    virtual std::string readString(std::string_view section, std::string_view entry, std::string_view fallback) = 0;
    // false when the store refuses the value.
    virtual bool writeInt(std::string_view section, std::string_view entry, std::uint32_t value) = 0;
    virtual bool writeString(std::string_view section, std::string_view entry, std::string_view value) = 0;
    virtual bool deleteEntry(std::string_view section, std::string_view entry) = 0;
};

// A profile on a registry key: each section is a subkey of root.
class RegistryProfile final : public Profile {
public:
    explicit RegistryProfile(platform::RegKey root) : root_(std::move(root)) {}

    std::uint32_t readInt(std::string_view section, std::string_view entry, std::uint32_t fallback) override;
    std::string readString(std::string_view section, std::string_view entry, std::string_view fallback) override;
    bool writeInt(std::string_view section, std::string_view entry, std::uint32_t value) override;
    bool writeString(std::string_view section, std::string_view entry, std::string_view value) override;
    bool deleteEntry(std::string_view section, std::string_view entry) override;

private:
    platform::RegKey root_;
};

}  // namespace zentorix::settings
