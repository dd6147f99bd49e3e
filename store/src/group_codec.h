#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "front_part.h"
#include "zentorix/store.h"

namespace zentorix::store {

inline constexpr std::size_t kStampSize = 15;
using StampBytes = std::array<uint8_t, kStampSize>;

// A group as stored; member slots and texts view the record bytes.
struct StoredGroup {
    uint8_t kind = 2;
    uint16_t regYear = 0;
    uint16_t regMonthDay = 0;
    uint16_t live = 0;
    uint16_t cleared = 0;
    const uint8_t* slots = nullptr;  // slotCount little-endian ids
    std::size_t slotCount = 0;
    std::string_view name, reading;
    StampBytes stamp{};  // the 15 bytes after reading, or zeros when the record is too short

    uint16_t member(std::size_t i) const;
};

// Where the member slots of a group record lie; false when they do not fit in it.
bool groupMemberArea(std::span<const uint8_t> record, std::size_t& count);
inline constexpr std::size_t kGroupSlotsOffset = 16;

bool decodeGroup(std::span<const uint8_t> record, StoredGroup& out);

bool stampIsValid(const StampBytes& stamp);
// The stamp handed out: writerVersion and unlimited cleared when not valid.
void fillStamp(const StampBytes& stamp, GroupStamp& out);
StampBytes makeStamp(bool storeHasIpFax, uint16_t writerVersion, uint8_t unlimited);

// Appends a group record to out; returns its length.
std::size_t encodeGroupInto(uint16_t regYear, uint16_t regMonthDay, std::span<const uint16_t> slots, uint16_t live,
                            uint16_t cleared, std::string_view name, std::string_view reading, const StampBytes* stamp,
                            std::vector<uint8_t>& out);

// The record a save writes for a group: members of a limited group cut to the
// first 50 distinct live entries, a stamp added where one is due, cleared
// slots folded in, trailing half characters cut from the texts.
// Working space kept from one group to the next while a file is saved.
struct GroupRebuildScratch {
    std::vector<uint8_t> taken = std::vector<uint8_t>(kSlotCount + 1, 0);  // all zero between groups
    std::vector<uint16_t> slots;
};

// Appended to out; returns the record's length.
std::size_t rebuildGroupForSave(const StoredGroup& group, uint16_t writerVersion, bool storeHasIpFax,
                                const std::vector<Slot>& individuals, GroupRebuildScratch& scratch,
                                std::vector<uint8_t>& out);

// Whether rebuildGroupForSave would give back the stored record byte for byte;
// found without building it, so a save can copy such records.
// (The writer version and the store's IP fax count only go into a new stamp,
// and a record that gets a new stamp is not unchanged.)
bool savesUnchanged(std::span<const uint8_t> record, const StoredGroup& group, const std::vector<Slot>& individuals,
                    GroupRebuildScratch& scratch);

}  // namespace zentorix::store
