#include "compaction.h"

#include <cstring>
#include <span>

#include "byte_order.h"
#include "entries.h"
#include "group_codec.h"
#include "kojin_codec.h"
#include "store_state.h"
#include "text_rules.h"

namespace zentorix::store {

namespace {

void putMagic(uint8_t* header, int16_t format, bool hasIpFax) {
    if (format == 2) {
        std::memcpy(header, "TVPL0400", 8);
    } else if (format == 1) {
        std::memcpy(header, hasIpFax ? "KDPL0300" : "KDTL0200", 8);
    }
}

bool recordIn(const std::vector<uint8_t>& file, const Slot& slot, std::span<const uint8_t>& out) {
    if (slot.length == 0 || slot.offset == 0 || uint64_t{slot.offset} + slot.length > file.size()) return false;
    out = std::span<const uint8_t>(file.data() + slot.offset, slot.length);
    return true;
}

bool appendTo(std::vector<uint8_t>& image, const std::vector<uint8_t>& record, Slot& slot) {
    if (image.size() + record.size() > UINT32_MAX) return false;
    slot.offset = static_cast<uint32_t>(image.size());
    slot.length = static_cast<uint16_t>(record.size());
    image.insert(image.end(), record.begin(), record.end());
    return true;
}

}  // namespace

int buildCompactedImage(const Store& store, uint16_t writerVersion, int16_t format, std::vector<uint8_t>& image) {
    // One read of the whole file; records are then taken from memory.
    std::vector<uint8_t> file(store.fileSize);
    if (!file.empty() && !preadAll(store.fd.get(), file.data(), file.size(), 0)) return -1;

    const FrontPart& front = store.front;
    const bool hasIpFax = front.ipFaxCount() > 0;
    const KojinLayout layout = hasIpFax ? KojinLayout::SaveWithIp : KojinLayout::SaveWithoutIp;

    image.assign(kFrontPartSize, 0);
    image.reserve(file.size() + kFrontPartSize);
    std::vector<Slot> individuals(kSlotCount);
    std::vector<Slot> groups(kSlotCount);
    uint16_t individualCount = 0;
    uint16_t groupCount = 0;

    for (int i = 0; i < kSlotCount; ++i) {
        const Slot& slot = front.individuals[i];
        if (!slot.inUse()) continue;
        std::span<const uint8_t> bytes;
        StoredKojin k;
        if (!recordIn(file, slot, bytes) || (bytes[0] != kIndividual && bytes[0] != kIndividualIp) ||
            !decodeKojin(bytes, k)) {
            return -1;
        }
        for (std::string_view* text : {&k.name, &k.reading, &k.affiliation, &k.telNumber, &k.email, &k.memo}) {
            *text = withoutTrailingHalf(*text);
        }
        individuals[i] = slot;
        if (!appendTo(image, encodeKojin(k, layout), individuals[i])) return -1;
        ++individualCount;
    }
    for (int i = 0; i < kGroupLimit; ++i) {
        const Slot& slot = front.groups[i];
        if (!slot.inUse()) continue;
        std::span<const uint8_t> bytes;
        StoredGroup g;
        if (!recordIn(file, slot, bytes) || bytes[0] != kGroup || !decodeGroup(bytes, g)) return -1;
        groups[i] = slot;
        if (!appendTo(image, rebuildGroupForSave(g, writerVersion, hasIpFax, front.individuals), groups[i])) return -1;
        ++groupCount;
    }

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
    return 0;
}

int purgeIpFaxEntries(Store& store) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (store.front.individuals[i].kind != kIndividualIp) continue;
        if (deleteEntry(store, static_cast<uint16_t>(i + 1)) != 0) return -1;
    }
    return 0;
}

}  // namespace zentorix::store
