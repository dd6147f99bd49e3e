// Reads a second phonebook file entry by entry, read-only and apart from the open store.
#include <fcntl.h>
#include <sys/stat.h>

#include "api_guard.h"
#include "byte_order.h"
#include "file_io.h"
#include "front_part.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "text_rules.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Finds the n-th slot in use; remembers where the last one was, so that
// asking for n + 1 next does not walk from the first slot again.
class NthInUse {
public:
    // n counts in-use slots from 1, and the result is the 1-based slot number, or 0 when there are
    // fewer in use. When n is at least the last n asked for, the search resumes at the last slot
    // found, with the count one below it, so that slot is counted again. Example: n 3 was found at
    // slot 7; asking for 4 starts at index 6 with count 2. A smaller n walks from the first slot.
    int find(const std::vector<Slot>& slots, int slotCount, uint16_t n) {
        // 0 is never a valid count, and every caller treats 0 as "no such entry".
        if (n == 0) return 0;
        int count = 0;
        int from = 0;
        if (lastN_ != 0 && n >= lastN_) {
            count = lastN_ - 1;
            from = lastSlot_ - 1;
        }
        for (int i = from; i < slotCount; ++i) {
            if (!slots[i].inUse()) continue;
            if (++count == n) {
                lastN_ = n;
                lastSlot_ = i + 1;
                return i + 1;
            }
        }
        return 0;
    }

private:
    int lastN_ = 0;
    int lastSlot_ = 0;
};

// Lives as one instance per process, reached through reader(). The individual and group positions
// are kept apart, so both tables can be walked side by side.
struct SequentialReader {
    bool open = false;
    FileImage file;  // the whole file, read once at the open
    FrontPart front;
    int slotCount = 0;
    NthInUse individuals;
    NthInUse groups;
};

SequentialReader& reader() {
    static SequentialReader instance;
    return instance;
}

int readRecord(const SequentialReader& r, const Slot& slot, std::span<const uint8_t>& out) {
    // A zero length or zero offset marks a slot without a stored record.
    if (slot.length == 0 || slot.offset == 0) return TL_ERR_GENERAL;
    return r.file.slice(slot.offset, slot.length, out) ? TL_OK : TL_ERR_GENERAL;
}

int seqOpen(const char* path, uint16_t* individuals, uint16_t* groups) {
    SequentialReader& r = reader();
    if (r.open || path == nullptr || individuals == nullptr || groups == nullptr) return TL_ERR_GENERAL;
    *individuals = 0;
    *groups = 0;
    // The new state is built aside and moved in only on success, so a failed open leaves the
    // reader closed. An open that is already open fails, so TL_seqClose must come first.
    SequentialReader fresh;
    const UniqueFd fd(::open(path, O_RDONLY | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return TL_ERR_GENERAL;
    // A file that another program is writing is not read.
    if (platform::isLockedElsewhere(fd.get())) return TL_ERR_GENERAL;
    if (const int code = readFrontPart(fd.get(), fresh.front); code != 0) return code;
    // The records are taken from memory from here on; the file is not kept open.
    if (!fresh.file.load(fd.get(), static_cast<uint64_t>(st.st_size))) return TL_ERR_GENERAL;
    // A version 1 file is searched over kBaseSlotCount slots, and any other version over
    // kSlotCount.
    fresh.slotCount = fresh.front.fileVersion == 1 ? kBaseSlotCount : kSlotCount;
    fresh.open = true;
    *individuals = fresh.front.individualCount();
    *groups = fresh.front.groupCount();
    r = std::move(fresh);
    return 0;
}

int seqReadKojin(uint16_t n, KojinRecord* record, uint16_t* slotOut) {
    SequentialReader& r = reader();
    if (!r.open || record == nullptr || slotOut == nullptr) return TL_ERR_GENERAL;
    const int number = r.individuals.find(r.front.individuals, r.slotCount, n);
    if (number == 0) return TL_ERR_GENERAL;
    *slotOut = static_cast<uint16_t>(number);
    const Slot& slot = r.front.individuals[number - 1];
    std::span<const uint8_t> bytes;
    StoredKojin entry;
    if (readRecord(r, slot, bytes) != 0 || !decodeKojin(bytes, entry)) return TL_ERR_GENERAL;
    if (!fillRecord(entry, *record, r.front.fileVersion)) return TL_ERR_GENERAL;
    // The favourite number is the high nibble of the slot tag; the low nibble holds the tab.
    record->favourite = slot.tag >> 4;
    return 0;
}

int seqReadGroup(uint16_t n, GroupRecord* record, uint16_t* members, GroupStamp* stamp) {
    SequentialReader& r = reader();
    if (!r.open || record == nullptr || members == nullptr) return TL_ERR_GENERAL;
    const int number = r.groups.find(r.front.groups, r.slotCount, n);
    if (number == 0) return TL_ERR_GENERAL;
    std::span<const uint8_t> bytes;
    StoredGroup g;
    if (readRecord(r, r.front.groups[number - 1], bytes) != 0 || !decodeGroup(bytes, g)) return TL_ERR_GENERAL;
    // The texts are copied into a local record, so a name or reading that does not fit leaves the
    // caller's record as it was.
    GroupRecord filled = *record;
    if (!copyToBuffer(g.name, filled.name) || !copyToBuffer(g.reading, filled.reading)) return TL_ERR_GENERAL;
    filled.regYear = g.regYear;
    filled.regMonthDay = g.regMonthDay;
    filled.memberCount = g.live;
    // Given as for individuals, so an import can keep a group's favourites list.
    filled.favourite = static_cast<uint8_t>(r.front.groups[number - 1].tag >> 4);
    *record = filled;
    // members must have room for g.slotCount + 1 values, because the list is ended by a 0.
    for (std::size_t i = 0; i < g.slotCount; ++i) members[i] = g.member(i);
    members[g.slotCount] = 0;
    if (stamp != nullptr) fillStamp(g.stamp, *stamp);
    return 0;
}

}  // namespace

}  // namespace zentorix::store

using namespace zentorix::store;

extern "C" {

int16_t TL_seqOpen(const char* path, uint16_t* individuals, uint16_t* groups) {
    return guarded([&] { return seqOpen(path, individuals, groups); });
}

// The first argument is ignored.
int16_t TL_seqReadKjn(uint32_t, uint16_t n, KojinRecord* record, uint16_t* slot) {
    return guarded([&] { return seqReadKojin(n, record, slot); });
}

int16_t TL_seqReadGrp(uint32_t, uint16_t n, GroupRecord* record, uint16_t* members, GroupStamp* stamp) {
    return guarded([&] { return seqReadGroup(n, record, members, stamp); });
}

int16_t TL_seqClose(uint32_t) {
    // Resetting to a default instance drops the file image and both search positions. It succeeds
    // even when nothing is open.
    reader() = SequentialReader{};
    return 0;
}

}  // extern "C"
