#pragma once

// The open-time consistency check of a phonebook's groups, shared by the
// editor's Open and the command line's check: members that name deleted
// entries, groups that cannot be read, and problems the store reports while
// walking the phonebook.

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

#include "zentorix/core/store_binding.h"

namespace zentorix::core {

struct GroupCheckFindings {
    bool walked = false;                // the store's search could be started
    bool walkTrouble = false;           // the store reported a problem found on the way
    std::vector<std::uint16_t> groups;  // every group of the phonebook
    // Groups that cannot be read or name an entry the store cannot place.
    std::vector<std::uint16_t> failedGroups;
    // (group, member) pairs naming deleted entries.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> deletedMembers;
    std::size_t membersRemoved = 0;  // of those, taken out of their group

    // Whether the open store was changed and has to be saved (after a backup).
    bool repaired() const { return walkTrouble || membersRemoved > 0; }
    bool clean() const { return !walkTrouble && failedGroups.empty() && deletedMembers.empty(); }
};

// One group of the open store: its members naming deleted entries are
// listed in findings and, with repair, taken out. False when the group
// cannot be read or names an entry the store cannot place.
bool checkGroupMembers(const StoreApi& store, std::uint16_t groupId, bool repair, GroupCheckFindings& findings);

// Every group of the open store.
GroupCheckFindings checkOpenStoreGroups(const StoreApi& store, bool repair);

struct ConsistencyCheck {
    std::int16_t openResult = 0;  // the store's open result; nothing else was done when not 0
    // What the file holds disagrees with its header (see TL_checkDataBase):
    // its groups were checked in what could be read, nothing was repaired
    // and the file was left as it was.
    bool damaged = false;
    StoreDamage damage{};
    GroupCheckFindings findings;
    bool backupFailed = false;  // a repair was due but path + ".bak" could not be made; the file is unchanged
    // Why the file cannot be written (TL_getReadOnlyReason), 0 when it can:
    // a repair is then refused and nothing is written, not even the backup.
    std::int32_t readOnlyReason = 0;
    // A repair was asked for and made, but the save of it failed.
    bool saveFailed = false;
    // Why the backup or the save failed (an errno value), 0 when unknown.
    int systemError = 0;
};

// Entries and groups of a damaged phonebook: how many could be read of how
// many it claims to hold (the larger of its header's count and its slots).
struct DamageCounts {
    int readableEntries = 0;
    int entries = 0;
    int readableGroups = 0;
    int groups = 0;
};
DamageCounts damageCounts(const StoreDamage& damage);

// Opens path, checks its groups and closes it again. With repair, a
// phonebook that needed repairs is first copied to path + ".bak", then
// saved with the repairs; without, it is left as it was. A damaged phonebook
// is never repaired or written.
ConsistencyCheck checkPhonebookConsistency(const StoreApi& store, const QString& path, std::uint16_t versionWord,
                                           bool repair);

}  // namespace zentorix::core
