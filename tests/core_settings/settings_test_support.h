/*
 * Test helpers shared by the settings tests. HiveFolder gives each test its own pair of hive
 * files. RecordingProfile wraps a RegistryProfile over a real key, logs each call as text, and
 * fails the writes listed in refused. Tests build a Registry from HiveFolder::hives(), hand a key
 * to RecordingProfile, and fill refused before the writes they drive. They then compare calls with
 * an expected list or check which writes were attempted.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "zentorix/platform/registry.h"
#include "zentorix/settings/profile.h"
#include "zentorix/test_support/scratch_dir.h"

// A folder of hive files for one test, removed afterwards.
class HiveFolder {
public:
    // Two files in the scratch folder: one for the current-user hive and one for the local-machine
    // hive.
    zentorix::platform::HivePaths hives() const {
        return {scratch_.file("current-user.hive"), scratch_.file("local-machine.hive")};
    }

private:
    zentorix::test_support::ScratchDir scratch_{false};
};

// A profile that records every call in order, answers reads from a real
// registry's key and refuses the writes a test names ("Section/Entry").
class RecordingProfile final : public zentorix::settings::Profile {
public:
    explicit RecordingProfile(zentorix::platform::RegKey root) : inner_(std::move(root)) {}

    std::vector<std::string> calls;
    std::set<std::string> refused;

    // Reads are logged and then answered by the wrapped RegistryProfile, with its fallback.
    std::uint32_t readInt(std::string_view section, std::string_view entry, std::uint32_t fallback) override {
        calls.push_back("read " + name(section, entry));
        return inner_.readInt(section, entry, fallback);
    }
    std::string readString(std::string_view section, std::string_view entry, std::string_view fallback) override {
        calls.push_back("read " + name(section, entry));
        return inner_.readString(section, entry, fallback);
    }
    // The call is logged before the refusal check, so a refused write still appears in calls.
    // Through &&, a refused write returns false without reaching the registry.
    bool writeInt(std::string_view section, std::string_view entry, std::uint32_t value) override {
        calls.push_back("write " + name(section, entry) + "=" + std::to_string(value));
        return !refused.contains(name(section, entry)) && inner_.writeInt(section, entry, value);
    }
    bool writeString(std::string_view section, std::string_view entry, std::string_view value) override {
        calls.push_back("write " + name(section, entry) + "=\"" + std::string(value) + "\"");
        return !refused.contains(name(section, entry)) && inner_.writeString(section, entry, value);
    }
    // Deletes are logged and never refused.
    bool deleteEntry(std::string_view section, std::string_view entry) override {
        calls.push_back("delete " + name(section, entry));
        return inner_.deleteEntry(section, entry);
    }

private:
    // Builds the "Section/Entry" form used both in calls and for refused lookups.
    static std::string name(std::string_view section, std::string_view entry) {
        return std::string(section) + "/" + std::string(entry);
    }
    zentorix::settings::RegistryProfile inner_;
};
