#pragma once

// The values a new individual entry starts from, kept in the settings
// (section DefaultValue). Texts are code-page bytes, as in the record, each
// held to its field's size; the two passwords are sealed texts only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "zentorix/settings/profile.h"

namespace zentorix::settings {

struct EntryDefaults {
    // Field sizes without the terminator: what each text may hold.
    static constexpr std::size_t kAffiliationBytes = 82;
    static constexpr std::size_t kFaxNumberBytes = 128;
    static constexpr std::size_t kTelNumberBytes = 32;
    static constexpr std::size_t kEmailBytes = 1024;
    static constexpr std::size_t kMemoBytes = 64;
    static constexpr std::size_t kFCodeBytes = 20;
    static constexpr std::size_t kPCodeBytes = 688;
    static constexpr std::size_t kBoxIdBytes = 16;
    static constexpr std::size_t kBoxPasswordBytes = 664;
    static constexpr std::size_t kRelayIdBytes = 16;
    static constexpr std::size_t kBroadcastNumbersBytes = 64;

    std::uint16_t lineType = 0;
    std::uint16_t addressType = 0;
    std::uint16_t commMode = 0;
    std::uint16_t detailKind = 0;
    std::uint16_t relayPrint = 0;
    std::string affiliation;  // both company lines joined
    std::string faxNumber;
    std::string telNumber;
    std::string email;
    std::string memo;
    std::string fCode;
    std::string pCode;  // sealed text
    std::string boxId;
    std::string boxPassword;  // sealed text
    std::string relayId;
    std::string broadcastNumbers;

    friend bool operator==(const EntryDefaults&, const EntryDefaults&) = default;
};

inline constexpr const char* kEntryDefaultsSection = "DefaultValue";

// Reads the sixteen values; a missing one is the empty text or 0. Texts are
// stored as UTF-8 and come back in the code page, cut to their fields.
EntryDefaults loadEntryDefaults(Profile& profile, int codePage);

// Writes the sixteen values as one update: when the store refuses any of
// them, the values written before it are put back as they were (or removed
// when they were absent) and the result is false.
bool storeEntryDefaults(Profile& profile, const EntryDefaults& defaults, int codePage);

}  // namespace zentorix::settings
