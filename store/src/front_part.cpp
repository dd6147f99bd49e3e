/*
 * Reads and builds the fixed front part of a phonebook file: a 32-byte header with magic, four
 * version digits and 16-bit counters, a 96-byte favourites block, and two tables of 9,999
 * eight-byte slots, one for individual entries and one for groups. readFrontPart checks the header
 * with fileVersionOf, then reads the favourites and the first 1,024 slots of each table in one
 * read. It reads the remaining slots only for files that have extension areas. newPhonebookImage
 * gives a blank front part, and writeSlots puts both tables into such an image at their split
 * positions.
 */
#include "front_part.h"

#include <sys/stat.h>

#include <cstring>

#include "byte_order.h"
#include "file_io.h"
#include "zentorix/store.h"

namespace zentorix::store {

// Counters sit at fixed header offsets: individuals at 8, groups at 10, IP fax entries at 18; the
// setters write the same offsets.
uint16_t FrontPart::individualCount() const {
    return loadU16(header.data() + 8);
}
uint16_t FrontPart::groupCount() const {
    return loadU16(header.data() + 10);
}
uint16_t FrontPart::ipFaxCount() const {
    return loadU16(header.data() + 18);
}
void FrontPart::setIndividualCount(uint16_t n) {
    storeU16(header.data() + 8, n);
}
void FrontPart::setGroupCount(uint16_t n) {
    storeU16(header.data() + 10, n);
}
void FrontPart::setIpFaxCount(uint16_t n) {
    storeU16(header.data() + 18, n);
}
// The block's first two bytes count the favourites names; names follow from byte 4, 16 bytes each.
uint16_t FrontPart::favouritesCount() const {
    return loadU16(favourites.data());
}

// A non-digit gives 0, which lies in no row. KDTL has two rows, so the loop goes on after a range
// miss: "KDTL0250" misses 100..199 and gives 2, "KDTL0350" gives TL_ERR_VERSION, and an unlisted
// magic gives TL_ERR_NOT_PHONEBOOK.
int fileVersionOf(const uint8_t* header) {
    int digits = 0;
    for (int i = 4; i < 8; ++i) {
        if (header[i] < '0' || header[i] > '9') {
            digits = 0;
            break;
        }
        digits = digits * 10 + (header[i] - '0');
    }
    struct Row {
        const char* magic;
        int low, high, version;
    };
    static constexpr Row kRows[] = {
        {"KDTL", 100, 199, 1}, {"KDTL", 200, 299, 2}, {"KDPL", 300, 399, 3}, {"TVPL", 400, 499, 4}};
    bool knownMagic = false;
    for (const Row& row : kRows) {
        if (std::memcmp(header, row.magic, 4) != 0) continue;
        knownMagic = true;
        if (digits >= row.low && digits <= row.high) return row.version;
    }
    return knownMagic ? TL_ERR_VERSION : TL_ERR_NOT_PHONEBOOK;
}

namespace {

// Slot bytes: kind, tag, 16-bit record length, 32-bit record offset.
Slot parseSlot(const uint8_t* p) {
    Slot s;
    s.kind = p[0];
    s.tag = p[1];
    s.length = loadU16(p + 2);
    s.offset = loadU32(p + 4);
    return s;
}

void parseSlots(const uint8_t* p, int count, Slot* out) {
    for (int i = 0; i < count; ++i) out[i] = parseSlot(p + kSlotSize * i);
}

void putSlot(uint8_t* p, const Slot& s) {
    p[0] = s.kind;
    p[1] = s.tag;
    storeU16(p + 2, s.length);
    storeU32(p + 4, s.offset);
}

}  // namespace

int readFrontPart(int fd, FrontPart& out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return TL_ERR_GENERAL;
    const auto fileSize = static_cast<uint64_t>(st.st_size);

    if (!preadAll(fd, out.header.data(), kHeaderSize, 0)) return TL_ERR_GENERAL;
    const int version = fileVersionOf(out.header.data());
    if (version < 0) return version;
    out.fileVersion = version;

    // One 16,480-byte read covers favourites (32..128), individual slots 1..1,024 (128..8320) and
    // group slots 1..1,024 (8320..16512). Both vectors are sized to 9,999 first, so later slots
    // stay free when no extension is read.
    std::vector<uint8_t> base(kIndividualExtensionOffset - kFavouritesOffset);
    if (!preadAll(fd, base.data(), base.size(), kFavouritesOffset)) return TL_ERR_GENERAL;
    std::memcpy(out.favourites.data(), base.data(), kFavouritesSize);
    out.individuals.assign(kSlotCount, Slot{});
    out.groups.assign(kSlotCount, Slot{});
    parseSlots(base.data() + (kIndividualIndexOffset - kFavouritesOffset), kBaseSlotCount, out.individuals.data());
    const uint8_t* groupBase = base.data() + (kGroupIndexOffset - kFavouritesOffset);
    parseSlots(groupBase, kBaseSlotCount, out.groups.data());

    if (out.groupCount() > kGroupLimit) out.setGroupCount(kGroupLimit);

    // First-generation files have 1,024 slots per index and records right after them.
    const bool oldGroupSlot = groupBase[0] > 2 && groupBase[1] != 0;
    // A first group slot with kind above 2 and a nonzero tag marks the older layout, as do version
    // 1 and a file shorter than 160,112 bytes; such files have records from 16,512 instead.
    const bool firstGeneration = version == 1 || fileSize < kFrontPartSize || oldGroupSlot;
    out.recordsStart = firstGeneration ? kIndividualExtensionOffset : kFrontPartSize;
    if (!firstGeneration) {
        // Each extension is 8,975 × 8 = 71,800 bytes and the group one starts where the individual
        // one ends (16,512 + 71,800 = 88,312), so one read fills both.
        constexpr std::size_t kExtensionSize = (kSlotCount - kBaseSlotCount) * kSlotSize;
        std::vector<uint8_t> ext(2 * kExtensionSize);
        if (!preadAll(fd, ext.data(), ext.size(), kIndividualExtensionOffset)) return TL_ERR_GENERAL;
        parseSlots(ext.data(), kSlotCount - kBaseSlotCount, out.individuals.data() + kBaseSlotCount);
        parseSlots(ext.data() + kExtensionSize, kSlotCount - kBaseSlotCount, out.groups.data() + kBaseSlotCount);
    }
    return 0;
}

std::vector<uint8_t> newPhonebookImage() {
    // "TVPL0400" makes fileVersionOf return 4; bytes 12 and 14 hold slot count and group limit,
    // the favourites count is 5, and zeroed slots are kFree.
    std::vector<uint8_t> image(kFrontPartSize, 0);
    std::memcpy(image.data(), "TVPL0400", 8);
    storeU16(image.data() + 12, kSlotCount);
    storeU16(image.data() + 14, kGroupLimit);
    storeU16(image.data() + kFavouritesOffset, 5);
    return image;
}

// Index i (slot i + 1) goes to the base table below 1,024, else to the extension; both vectors
// need 9,999 elements and image the full front-part size.
void writeSlots(const std::vector<Slot>& individuals, const std::vector<Slot>& groups, uint8_t* image) {
    for (int i = 0; i < kSlotCount; ++i) {
        const std::size_t where = i < kBaseSlotCount ? kIndividualIndexOffset + kSlotSize * i
                                                     : kIndividualExtensionOffset + kSlotSize * (i - kBaseSlotCount);
        putSlot(image + where, individuals[i]);
    }
    for (int i = 0; i < kSlotCount; ++i) {
        const std::size_t where = i < kBaseSlotCount ? kGroupIndexOffset + kSlotSize * i
                                                     : kGroupExtensionOffset + kSlotSize * (i - kBaseSlotCount);
        putSlot(image + where, groups[i]);
    }
}

}  // namespace zentorix::store
