#pragma once

#include <cstdint>
#include <vector>

#include "front_part.h"

namespace zentorix::store {

class Store;

// Which groups hold which entries, so that deleting an entry rewrites only
// the groups that name it instead of reading every group record. Built on
// first use from the group records of the open file and kept up to date by
// every change of a group record.
class Membership {
public:
    bool ready() const { return !records_.empty(); }
    void reset();
    // Reads every group record in use; unreadable ones are remembered as such.
    void build(const Store& store);
    // The record now stored for a group slot (1-based).
    void recordChanged(uint16_t groupSlot, std::vector<uint8_t> record);
    // Clears the first slot naming the entry in every group in use, in group
    // order. Stops with -1 at the first group in use whose record cannot be
    // read, as a walk over all group records would. The changed records are
    // written back in place by the next flush.
    int removeEverywhere(Store& store, uint16_t entryId);
    // Writes the records changed by removals back over themselves; every read
    // of the file goes through here first.
    bool flush(const Store& store);
    // The changed record of a group slot (1-based) not yet written back, or nullptr.
    const std::vector<uint8_t>* pending(uint16_t groupSlot) const;

private:
    void link(uint16_t groupSlot, const std::vector<uint8_t>& record, bool add);
    void setUnreadable(std::size_t index, bool unreadable);

    std::vector<std::vector<uint8_t>> records_;   // by group slot - 1
    std::vector<uint8_t> unreadable_;             // by group slot - 1
    std::vector<std::vector<uint16_t>> holders_;  // by entry id: group slots naming it
    std::vector<uint8_t> dirty_;                  // by group slot - 1
    std::vector<uint16_t> dirtySlots_;
    int unreadableCount_ = 0;
};

}  // namespace zentorix::store
