/*
 * Rewrites the open phonebook as a compacted file and deletes IP fax entries. writeCompactedFile
 * reaches each record in use through the store's slot tables, taking it from the whole-file image
 * or, for groups, from the membership index's pending bytes. A record that a save would leave
 * unchanged is copied byte for byte; any other is decoded and encoded again. RecordSink streams
 * the records to the AtomicFileWriter, starting just past the front part, and the front part with
 * its new counts and slot tables is written at offset 0 last.
 */
#include "compaction.h"

#include <cstring>
#include <span>

#include "byte_order.h"
#include "entries.h"
#include "file_io.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"
#include "zentorix/store.h"

namespace zentorix::store {

namespace {

// Any other format value, such as 0, leaves the eight bytes already copied from the store's header
// as they are.
void putMagic(uint8_t* header, int16_t format, bool hasIpFax) {
    if (format == 2) {
        std::memcpy(header, "TVPL0400", 8);
    } else if (format == 1) {
        std::memcpy(header, hasIpFax ? "KDPL0300" : "KDTL0200", 8);
    }
}

// Offset 0 would point into the header, so it is refused. The sum is taken in 64 bits so that it
// cannot wrap: offset 4294967290 with length 10 fails here instead of wrapping.
bool recordIn(std::span<const uint8_t> file, const Slot& slot, std::span<const uint8_t>& out) {
    if (slot.length == 0 || slot.offset == 0 || uint64_t{slot.offset} + slot.length > file.size()) return false;
    out = std::span<const uint8_t>(file.data() + slot.offset, slot.length);
    return true;
}

// flushIfFull lets the buffer pass this size by one record before writing. The constructor's extra
// 64 KiB covers a record of up to UINT16_MAX bytes, which is the longest that placed accepts.
constexpr std::size_t kOutputChunk = 1 << 20;

// Collects encoded records and hands them to the file a chunk at a time.
class RecordSink {
public:
    explicit RecordSink(AtomicFileWriter& out) : out_(out) { buffer_.reserve(kOutputChunk + 64 * 1024); }
    std::vector<uint8_t>& buffer() { return buffer_; }
    // written_ starts at kFrontPartSize because records follow the front part, which is written
    // only after every record.
    uint64_t nextOffset() const { return written_ + buffer_.size(); }
    // Appends a record as it is; returns its length.
    std::size_t copy(std::span<const uint8_t> record) {
        buffer_.insert(buffer_.end(), record.begin(), record.end());
        return record.size();
    }
    bool flushIfFull() { return buffer_.size() < kOutputChunk || flush(); }
    bool flush() {
        if (!out_.writeAt(written_, buffer_)) return false;
        written_ += buffer_.size();
        buffer_.clear();
        return true;
    }

private:
    AtomicFileWriter& out_;
    std::vector<uint8_t> buffer_;
    uint64_t written_ = kFrontPartSize;
};

// Points a slot at the record just appended.
bool placed(uint64_t offset, std::size_t length, Slot& slot) {
    // The slot keeps a 32-bit offset and a 16-bit length, so a file or record past those limits
    // fails the whole write.
    if (offset + length > UINT32_MAX || length > UINT16_MAX) return false;
    slot.offset = static_cast<uint32_t>(offset);
    slot.length = static_cast<uint16_t>(length);
    return true;
}

}  // namespace

int writeCompactedFile(const Store& store, uint16_t writerVersion, int16_t format, AtomicFileWriter& out) {
    // Records are taken from the image of the whole file, group records
    // changed by deletions from the membership index. A record that a save
    // would write as it is stored is copied as bytes; only the others are
    // decoded and laid out again.
    std::span<const uint8_t> file;
    if (!store.fileWithoutGroupChanges(file)) return TL_ERR_GENERAL;

    const FrontPart& front = store.front;
    const bool hasIpFax = front.ipFaxCount() > 0;
    // One layout holds for every individual record: a single IP fax entry makes all of them use
    // SaveWithIp.
    const KojinLayout layout = hasIpFax ? KojinLayout::SaveWithIp : KojinLayout::SaveWithoutIp;

    RecordSink sink(out);
    std::vector<Slot> individuals(kSlotCount);
    std::vector<Slot> groups(kSlotCount);
    uint16_t individualCount = 0;
    uint16_t groupCount = 0;

    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = front.individuals[i];
        if (!slot.inUse()) continue;
        std::span<const uint8_t> bytes;
        if (!recordIn(file, slot, bytes) || (bytes[0] != kIndividual && bytes[0] != kIndividualIp)) {
            return TL_ERR_GENERAL;
        }
        // The slot is copied whole so that its other fields stay the same; placed then overwrites
        // only the offset and the length.
        individuals[i] = slot;
        const uint64_t offset = sink.nextOffset();
        std::size_t length = 0;
        if (savesUnchanged(bytes, layout)) {
            length = sink.copy(bytes);
        } else {
            StoredKojin k;
            if (!decodeKojin(bytes, k)) return TL_ERR_GENERAL;
            for (std::string_view* text : {&k.name, &k.reading, &k.affiliation, &k.telNumber, &k.email, &k.memo}) {
                *text = withoutTrailingHalf(*text);
            }
            length = encodeKojinInto(k, layout, sink.buffer());
        }
        if (!placed(offset, length, individuals[i]) || !sink.flushIfFull()) return TL_ERR_GENERAL;
        ++individualCount;
    }
    GroupRebuildScratch scratch;
    for (int i = 0; i < kGroupLimit; ++i) {
        const Slot& slot = front.groups[i];
        if (!slot.inUse()) continue;
        std::span<const uint8_t> bytes;
        StoredGroup g;
        // Group ids start at 1, so slot i is id i+1. A pending membership change takes the place
        // of the record stored in the file.
        if (const std::vector<uint8_t>* changed = store.membership.pending(static_cast<uint16_t>(i + 1))) {
            bytes = *changed;
        } else if (!recordIn(file, slot, bytes)) {
            return TL_ERR_GENERAL;
        }
        if (bytes.empty() || bytes[0] != kGroup || !decodeGroup(bytes, g)) return TL_ERR_GENERAL;
        groups[i] = slot;
        const uint64_t offset = sink.nextOffset();
        const std::size_t length =
            savesUnchanged(bytes, g, front.individuals, scratch)
                ? sink.copy(bytes)
                : rebuildGroupForSave(g, writerVersion, hasIpFax, front.individuals, scratch, sink.buffer());
        if (!placed(offset, length, groups[i]) || !sink.flushIfFull()) return TL_ERR_GENERAL;
        ++groupCount;
    }
    // Writes whatever remains in the buffer, which may be less than a chunk.
    if (!sink.flush()) return TL_ERR_GENERAL;

    // The counts are those of the records actually written, not the counts held in the old header.
    std::vector<uint8_t> image(kFrontPartSize, 0);
    uint8_t* header = image.data();
    std::memcpy(header, front.header.data(), 8);
    putMagic(header, format, hasIpFax);
    storeU16(header + 8, individualCount);
    storeU16(header + 10, groupCount);
    storeU16(header + 12, kSlotCount);
    storeU16(header + 14, kGroupLimit);
    storeU16(header + 16, writerVersion);
    storeU16(header + 18, front.ipFaxCount());
    std::memcpy(image.data() + kFavouritesOffset, front.favourites.data(), kFavouritesSize);
    writeSlots(individuals, groups, image.data());
    return out.writeAt(0, image) ? TL_OK : TL_ERR_GENERAL;
}

// Stops at the first failed delete; the entries deleted before it stay deleted.
int purgeIpFaxEntries(Store& store) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (store.front.individuals[i].kind != kIndividualIp) continue;
        if (deleteEntry(store, static_cast<uint16_t>(i + 1)) != 0) return TL_ERR_GENERAL;
    }
    return 0;
}

}  // namespace zentorix::store
