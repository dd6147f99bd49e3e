/*
 * Holds the one process-wide Store and its file access. New records collect in a batch buffer and
 * are written at the end of the file when flushed; rewrites go over the old bytes in place. Reads
 * go through an in-memory image of the file, which each write patches and each failed write
 * clears. Every read first flushes the pending appends and the membership records, so it sees
 * every change. The first change moves the store onto a working copy in a private temp folder
 * while the phonebook stays held; loadFrontPart then rereads the front part and resets the
 * free-slot hints, membership and tag cursor.
 */
#include "store_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include "group_codec.h"
#include "kojin_codec.h"
#include "text_rules.h"
#include "working_copy_name.h"
#include "zentorix/store.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::store {

// Set to 1 by correctNicknameWeights when a tab is actually changed; nothing here clears it.
uint32_t nicknameWeightFlag = 0;
// Passed to makePartialWorkingCopyFile, which marks such copies with a "c" after the pid.
bool scratchWorkingCopies = false;

Store& theStore() {
    static Store store;
    return store;
}

void resetStore() {
    theStore() = Store{};
}

Slot* slotOfId(Store& store, uint16_t id) {
    // An empty individual table means no front part has been read, so no id resolves.
    if (store.front.individuals.empty()) return nullptr;
    // Example: id 5 maps to individuals[4], and id kGroupIdBase + 1 maps to groups[0].
    if (id >= 1 && id <= kSlotCount) return &store.front.individuals[id - 1];
    if (id > kGroupIdBase && id <= kGroupIdBase + kSlotCount) return &store.front.groups[id - kGroupIdBase - 1];
    return nullptr;
}

const Slot* slotOfId(const Store& store, uint16_t id) {
    // The non-const overload only looks up the slot, so casting away const here changes nothing.
    return slotOfId(const_cast<Store&>(store), id);
}

// The buffer is made on the first append and reused afterwards, because clear only resets the
// size. False means the caller must flush and try again.
bool PendingAppends::append(std::span<const uint8_t> record) {
    if (size_ + record.size() > kBatch) return false;
    if (buffer_.size() == 0) {
        buffer_ = platform::LargeBuffer(kBatch);
        if (!buffer_) return false;
    }
    std::memcpy(buffer_.data() + size_, record.data(), record.size());
    size_ += record.size();
    return true;
}

bool Store::writeAt(uint64_t offset, std::span<const uint8_t> bytes) const {
    if (!pwriteAll(fd.get(), bytes.data(), bytes.size(), offset)) {
        // What reached the file is not known; read it afresh when next asked.
        image.clear();
        return false;
    }
    image.patch(offset, bytes);
    return true;
}

// Pending bytes are the tail of the file, so they start at fileSize minus their size. Example:
// fileSize 5000 with 300 pending bytes writes them at offset 4700. If there is no descriptor or
// nothing is pending, this succeeds with nothing to do.
bool Store::flushAppends() const {
    if (!fd.valid() || pendingAppends.empty()) return true;
    if (!writeAt(fileSize - pendingAppends.size(), pendingAppends.bytes())) return false;
    pendingAppends.clear();
    return true;
}

bool Store::flushPending() const {
    // Short-circuits: membership records are not flushed when the appends fail.
    return !fd.valid() || (flushAppends() && membership.flush(*this));
}

bool Store::wholeFile(std::span<const uint8_t>& out) const {
    return flushPending() && fileWithoutGroupChanges(out);
}

// Loads the image lazily at fileSize. A size that still differs means the image and the file
// disagree, so the call fails.
bool Store::fileWithoutGroupChanges(std::span<const uint8_t>& out) const {
    if (!fd.valid() || !flushAppends()) return false;
    if (!image.loaded() && !image.load(fd.get(), fileSize)) return false;
    if (image.size() != fileSize) return false;
    out = image.bytes();
    return true;
}

int Store::recordView(const Slot& slot, std::span<const uint8_t>& out) const {
    if (slot.length == 0 || slot.offset == 0) return TL_ERR_GENERAL;
    std::span<const uint8_t> file;
    // The sum is taken in 64 bits, so a large offset plus length cannot wrap past the check.
    if (!wholeFile(file) || uint64_t{slot.offset} + slot.length > file.size()) return TL_ERR_GENERAL;
    out = file.subspan(slot.offset, slot.length);
    return TL_OK;
}

int Store::readRecord(const Slot& slot, std::vector<uint8_t>& out) const {
    std::span<const uint8_t> bytes;
    if (recordView(slot, bytes) != TL_OK) return TL_ERR_GENERAL;
    out.assign(bytes.begin(), bytes.end());
    return TL_OK;
}

// Only in the Working phase. The record must be 1 to 65535 bytes, and the file must stay within
// 32-bit offsets. The returned offset is the fileSize before this call, where the record will land
// once the batch is flushed. Example: fileSize 4096 and a 120-byte record give offset 4096, and
// fileSize becomes 4216.
int Store::appendRecord(std::span<const uint8_t> record, uint32_t& offset) {
    if (phase != Phase::Working || record.empty() || record.size() > std::numeric_limits<uint16_t>::max()) return TL_ERR_GENERAL;
    if (fileSize + record.size() > std::numeric_limits<uint32_t>::max()) return TL_ERR_GENERAL;
    // A record that would overflow the batch first pushes out the records already held.
    if (pendingAppends.size() + record.size() > PendingAppends::kBatch && !flushAppends()) return TL_ERR_GENERAL;
    if (!pendingAppends.append(record)) return TL_ERR_GENERAL;
    offset = static_cast<uint32_t>(fileSize);
    fileSize += record.size();
    return 0;
}

int Store::rewriteRecord(const Slot& slot, std::span<const uint8_t> record) {
    // Flushing first makes this in-place write the last one. Otherwise a record still pending
    // could later be written back over the new bytes by flushAppends.
    if (phase != Phase::Working || record.size() != slot.length || !flushPending()) return TL_ERR_GENERAL;
    if (uint64_t{slot.offset} + slot.length > fileSize) return TL_ERR_GENERAL;
    return writeAt(slot.offset, record) ? TL_OK : TL_ERR_GENERAL;
}

// The hint moves past in-use slots and is not moved past the slot it returns, so the caller's
// filling of that slot is seen on the next call. Example: with slots 0 to 2 in use and hint 0, the
// hint becomes 3 and the call returns 4.
int Store::lowestFree(bool groups) {
    const std::vector<Slot>& slots = groups ? front.groups : front.individuals;
    int& hint = freeHint[groups ? 1 : 0];
    while (hint < static_cast<int>(slots.size()) && slots[hint].inUse()) ++hint;
    return hint < static_cast<int>(slots.size()) ? hint + 1 : 0;
}

void Store::slotFreed(bool groups, int slotNumber) {
    int& hint = freeHint[groups ? 1 : 0];
    // Lowers the hint to the freed slot's 0-based index, so the next lowestFree finds that slot
    // again.
    hint = std::min(hint, slotNumber - 1);
}

namespace {

// Older writers stored tab 11 for readings they could not place; derive those afresh.
void correctNicknameWeights(Store& store) {
    // Walks every individual and group slot whose tab (the low nibble of the tag) is 11. It stops
    // altogether at the first record it cannot read or decode, so later slots keep tab 11. Only
    // the in-memory tag changes here; the favourite nibble is kept.
    std::span<const uint8_t> record;
    for (int pos = 0; pos < kScanEnd; ++pos) {
        Slot& slot = pos < kSlotCount ? store.front.individuals[pos] : store.front.groups[pos - kSlotCount];
        if (!slot.inUse() || (slot.tag & 0x0F) != 11) continue;
        if (store.recordView(slot, record) != 0 || record.empty()) return;
        std::string_view reading;
        if (record[0] == kGroup) {
            StoredGroup g;
            if (!decodeGroup(record, g)) return;
            reading = g.reading;
        } else if (record[0] == kIndividual || record[0] == kIndividualIp) {
            StoredKojin k;
            if (!decodeKojin(record, k)) return;
            reading = k.reading;
        } else {
            return;
        }
        const uint8_t tab = tabOfReading(reading);
        if (tab != 11) {
            slot.tag = static_cast<uint8_t>((slot.tag & 0xF0) | tab);
            nicknameWeightFlag = 1;
        }
    }
}

}  // namespace

int Store::loadFrontPart() {
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return TL_ERR_GENERAL;
    // fileSize comes from the descriptor now open, and the image is dropped because it may belong
    // to a previous file.
    fileSize = static_cast<uint64_t>(st.st_size);
    image.clear();
    const int code = readFrontPart(fd.get(), front);
    if (code != 0) return code;
    // Reset before the correction pass, because recordView flushes the membership index and must
    // not write stale records into this file.
    membership.reset();
    freeHint[0] = freeHint[1] = 0;
    correctNicknameWeights(*this);
    tags = TagCursor{};
    return 0;
}

// Moves from Clean through Switching to Working. A failure before the copy is renamed leaves the
// phase at Switching with fd empty and the phonebook still held. A failure to read the finished
// copy deletes it and ends in Lost.
int Store::ensureWorkingCopy() {
    if (phase == Phase::Working) return 0;
    if (phase != Phase::Clean) return TL_ERR_GENERAL;
    // The phonebook file stays open, and locked, until the store is closed.
    held = std::move(fd);
    phase = Phase::Switching;

    const auto dir = platform::privateTempDir();
    if (!dir.ok()) return TL_ERR_FILE;
    // Named after this process and the phonebook, so a leftover can be
    // recovered; made under a name recovery does not take until it is whole.
    const std::string partial = makePartialWorkingCopyFile(dir.path, path, scratchWorkingCopies);
    if (partial.empty()) return TL_ERR_FILE;
    UniqueFd work(::open(partial.c_str(), O_RDWR | O_CLOEXEC));
    if (!work.valid()) {
        ::unlink(partial.c_str());
        return TL_ERR_FILE;
    }
    platform::lockExclusive(work.get());
    // Copied from the descriptor that was read, not by name: the file at the
    // path may have been replaced since (a store opened as last saved).
    const std::string copy = completedWorkingCopyPath(partial);
    // RENAME_NOREPLACE makes the rename fail rather than replace a file that already has the
    // completed name.
    if (!copyFileContents(held.get(), work.get()) || ::renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, copy.c_str(),
                                                                 RENAME_NOREPLACE) != 0) {
        ::unlink(partial.c_str());
        return TL_ERR_FILE;
    }
    fd = std::move(work);
    const int code = loadFrontPart();
    if (code != 0) {
        // The copy is closed and deleted, but held still holds the phonebook.
        fd.reset();
        ::unlink(copy.c_str());
        phase = Phase::Lost;
        return code;
    }
    workPath = copy;
    writeFlag = true;
    phase = Phase::Working;
    return 0;
}

}  // namespace zentorix::store
