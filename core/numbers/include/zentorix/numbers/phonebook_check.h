#pragma once

// The phonebook check: what the byte-exact duplicate rule cannot see. Fax
// numbers that cannot be dialled, the same number written in different
// spellings, names that differ only in case, kana type or width, groups
// that reach one number twice, IP fax addresses that name no host, and
// full-width characters in number fields. It reads the phonebook and
// reports; it never writes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/numbers/phone_number.h"

namespace zentorix::numbers {

enum class FindingKind : int {
    UnusableNumber = 1,       // a fax number that cannot be read, or no number of the region's plan
    DuplicateEntries = 2,     // the same number and the same name: likely one destination entered twice
    SharedNumber = 3,         // the same number under different names
    NameVariants = 4,         // the same number, names equal once case, kana type and width are folded
    GroupRepeatsNumber = 5,   // a group lists two entries of the same number
    BadIpAddress = 6,         // an IP fax address that is no host name or address
    FullWidthCharacters = 7,  // full-width digits or symbols in a number field
};
inline constexpr int kFindingKindCount = 7;

// Which field a finding is about.
enum class NumberField { Fax, Telephone };

struct Finding {
    FindingKind kind = FindingKind::UnusableNumber;
    std::vector<std::uint16_t> entries;  // individual entries, by id
    std::uint16_t group = 0;             // GroupRepeatsNumber: the group
    NumberField field = NumberField::Fax;
    std::string number;  // the number shared (E.164, then its tail as tailKey gives it), or the field's text (UTF-8)
};

// The phonebook as the check reads it: record texts as the store holds them.
struct CheckedEntry {
    std::uint16_t id = 0;
    std::string name;  // code-page bytes
    std::uint8_t addressType = 0;
    std::string faxNumber;
    std::string telNumber;
};
struct CheckedGroup {
    std::uint16_t id = 0;
    std::vector<std::uint16_t> members;
};
struct PhonebookSnapshot {
    std::vector<CheckedEntry> entries;  // in the store's order
    std::vector<CheckedGroup> groups;
    const CheckedEntry* entry(std::uint16_t id) const;
};

// Progress of a long read: done of total steps.
using CheckProgress = std::function<void(int done, int total)>;

// What a read does at a record the store cannot read: give up, or keep
// what came before it (a damaged file, already reported as such, is
// checked as far as it can be read).
enum class UnreadableRecord { Fail, KeepWhatWasRead };

// Reads every entry and group of the open store, leaving out those
// isPending says are waiting for their deletion. Nothing when the store
// cannot be walked, or (unless asked to keep what was read) a record
// cannot be read.
std::optional<PhonebookSnapshot> readSnapshot(const core::StoreApi& store,
                                              const std::function<bool(std::uint16_t)>& isPending = {},
                                              const CheckProgress& progress = {},
                                              UnreadableRecord unreadable = UnreadableRecord::Fail);

struct CheckReport {
    std::vector<Finding> findings;  // by kind, then by first entry
    int count(FindingKind kind) const;
};

// Whether an entry is dialled on an extension line (its number is internal
// and no number of the public plan); asked only of entries whose fax number
// fails.
using ExtensionTest = std::function<bool(std::uint16_t id)>;

CheckReport checkPhonebook(const PhonebookSnapshot& book, const NumberReader& reader, int codePage,
                           const ExtensionTest& onExtension = {});

// The store's answer to ExtensionTest: the entry's line type.
ExtensionTest extensionLineTest(const core::StoreApi& store);

// Whether text is a host name, an IPv4 or IPv6 address, optionally with a
// user part ("fax@host") and a port (":5060"), as IP fax addresses are written.
bool isValidIpFaxAddress(std::string_view text);

// A stable word for each kind, for machine-readable output.
const char* findingKindName(FindingKind kind);

}  // namespace zentorix::numbers
