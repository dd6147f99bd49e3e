#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "file_io.h"
#include "front_part.h"
#include "membership.h"

namespace zentorix::store {

enum class Phase {
    Closed,
    Clean,      // the store file itself is open, unchanged
    Switching,  // the store file was closed for the working copy, which could not be made
    Lost,       // the working copy was made but could not be opened or read
    Working     // the working copy is open and takes every change
};

// Position of an enumeration over individual slots 1..9999, then group slots 1..5000.
inline constexpr int kScanEnd = kSlotCount + kGroupLimit;

struct ScanCursor {
    bool active = false;
    uint16_t total = 0;
    uint16_t handedOut = 0;
    int next = 0;  // 0-based position in the scan order
};

struct TagCursor : ScanCursor {
    uint8_t tag = 0;
    uint8_t mask = 0;
    uint8_t value = 0;
};

struct GroupCursor {
    bool open = false;
    uint16_t slot = 0;  // 1-based
    std::vector<uint8_t> record;
    uint32_t position = 0;
};

// A batch of appended records, in one buffer made once and reused.
class PendingAppends {
public:
    static constexpr std::size_t kBatch = std::size_t{1} << 20;
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    // False when the record does not fit (flush first) or no memory could be had.
    bool append(std::span<const uint8_t> record);
    std::span<const uint8_t> bytes() const { return {buffer_.data(), size_}; }
    void clear() { size_ = 0; }

private:
    platform::LargeBuffer buffer_;
    std::size_t size_ = 0;
};

class Store {
public:
    Phase phase = Phase::Closed;
    std::string path;
    std::string workPath;
    UniqueFd fd;
    // The phonebook file, locked, while fd is the working copy: the file
    // stays held from open to close, so no other program writes it between
    // the first change and the save.
    UniqueFd held;
    // Why the phonebook cannot be saved over itself (a system error number),
    // 0 when it can.
    int readOnlyReason = 0;
    uint64_t fileSize = 0;
    FrontPart front;
    bool writeFlag = false;
    TagCursor tags;
    ScanCursor search;
    GroupCursor group;
    mutable Membership membership;  // its pending records are written before any read
    // Appended records not yet written: they end the file at fileSize. A run
    // of new entries then costs one write, not one per entry.
    mutable PendingAppends pendingAppends;
    // The file's bytes, read on the first record read and kept current by
    // every write; released with the file.
    mutable FileImage image;
    std::vector<uint8_t> writeMarks;
    std::vector<uint16_t> writeTags;
    int freeHint[2] = {0, 0};  // individual, group: 0-based index below which every slot is in use

    bool isOpen() const { return phase == Phase::Clean || phase == Phase::Working; }

    // The stored record a slot points at; TL_ERR_GENERAL when it has none or
    // lies outside the file.
    int readRecord(const Slot& slot, std::vector<uint8_t>& out) const;
    // The same without a copy: the bytes stay valid until the next write.
    int recordView(const Slot& slot, std::span<const uint8_t>& out) const;
    // Every byte of the file, pending writes included; false when it cannot be read.
    bool wholeFile(std::span<const uint8_t>& out) const;
    // The same with the appended records written but group records changed by
    // deletions left to the membership index (see Membership::pending).
    bool fileWithoutGroupChanges(std::span<const uint8_t>& out) const;
    // Writes bytes into the file and its image.
    bool writeAt(uint64_t offset, std::span<const uint8_t> bytes) const;
    // Appends a record at the end of the working copy.
    int appendRecord(std::span<const uint8_t> record, uint32_t& offset);
    // Writes appended records and group records changed by deletions to the
    // file; false when that fails.
    bool flushPending() const;
    // Writes the appended records alone; false when that fails (they stay pending).
    bool flushAppends() const;
    // Writes a record back over itself (same offset, same length).
    int rewriteRecord(const Slot& slot, std::span<const uint8_t> record);

    // Lowest free slot (1-based) of a table, 0 when all are in use. Slots
    // below the remembered hint are known to be in use, so filling a table
    // one entry at a time does not walk it again for every entry.
    int lowestFree(bool groups);
    // A slot became free.
    void slotFreed(bool groups, int slotNumber);

    // Reads the front part of the open file and corrects tabs stored as 11.
    int loadFrontPart();
    // Makes the working copy on the first change; 0 when it exists.
    int ensureWorkingCopy();
    // The descriptor of the phonebook file itself.
    int phonebookFd() const { return held.valid() ? held.get() : fd.get(); }
};

Store& theStore();
// Back to the closed state with nothing held (the working copy is not touched).
void resetStore();

// This process never recovers its working copies (see TL_setOpenPolicy).
extern bool scratchWorkingCopies;

// The process-wide flag set when an open corrected a tab.
extern uint32_t nicknameWeightFlag;

// Slot of an entry id: individual 1..9999, group 16385..26383; nullptr otherwise.
Slot* slotOfId(Store& store, uint16_t id);
const Slot* slotOfId(const Store& store, uint16_t id);

}  // namespace zentorix::store
