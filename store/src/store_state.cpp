#include "store_state.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <limits>

#include "group_codec.h"
#include "kojin_codec.h"
#include "text_rules.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::store {

uint32_t nicknameWeightFlag = 0;

Store& theStore() {
    static Store store;
    return store;
}

void resetStore() {
    theStore() = Store{};
}

Slot* slotOfId(Store& store, uint16_t id) {
    if (store.front.individuals.empty()) return nullptr;
    if (id >= 1 && id <= kSlotCount) return &store.front.individuals[id - 1];
    if (id > kGroupIdBase && id <= kGroupIdBase + kSlotCount) return &store.front.groups[id - kGroupIdBase - 1];
    return nullptr;
}

const Slot* slotOfId(const Store& store, uint16_t id) {
    return slotOfId(const_cast<Store&>(store), id);
}

bool Store::flushAppends() const {
    if (!fd.valid() || pendingAppends.empty()) return true;
    if (!pwriteAll(fd.get(), pendingAppends.data(), pendingAppends.size(), fileSize - pendingAppends.size())) {
        return false;
    }
    pendingAppends.clear();
    return true;
}

bool Store::flushPending() const {
    return !fd.valid() || (flushAppends() && membership.flush(fd.get(), front.groups));
}

int Store::readRecord(const Slot& slot, std::vector<uint8_t>& out) const {
    if (!fd.valid() || slot.length == 0 || slot.offset == 0 || !flushPending()) return -1;
    if (uint64_t{slot.offset} + slot.length > fileSize) return -1;
    out.resize(slot.length);
    return preadAll(fd.get(), out.data(), out.size(), slot.offset) ? 0 : -1;
}

int Store::appendRecord(std::span<const uint8_t> record, uint32_t& offset) {
    if (phase != Phase::Working || record.empty() || record.size() > std::numeric_limits<uint16_t>::max()) return -1;
    if (fileSize + record.size() > std::numeric_limits<uint32_t>::max()) return -1;
    constexpr std::size_t kAppendBatch = 1 << 20;
    if (pendingAppends.size() + record.size() > kAppendBatch && !flushAppends()) return -1;
    pendingAppends.insert(pendingAppends.end(), record.begin(), record.end());
    offset = static_cast<uint32_t>(fileSize);
    fileSize += record.size();
    return 0;
}

int Store::rewriteRecord(const Slot& slot, std::span<const uint8_t> record) {
    if (phase != Phase::Working || record.size() != slot.length || !flushPending()) return -1;
    if (uint64_t{slot.offset} + slot.length > fileSize) return -1;
    return pwriteAll(fd.get(), record.data(), record.size(), slot.offset) ? 0 : -1;
}

int Store::lowestFree(bool groups) {
    const std::vector<Slot>& slots = groups ? front.groups : front.individuals;
    int& hint = freeHint[groups ? 1 : 0];
    while (hint < static_cast<int>(slots.size()) && slots[hint].inUse()) ++hint;
    return hint < static_cast<int>(slots.size()) ? hint + 1 : 0;
}

void Store::slotFreed(bool groups, int slotNumber) {
    int& hint = freeHint[groups ? 1 : 0];
    hint = std::min(hint, slotNumber - 1);
}

namespace {

// Older writers stored tab 11 for readings they could not place; derive those afresh.
void correctNicknameWeights(Store& store) {
    std::vector<uint8_t> record;
    for (int pos = 0; pos < kScanEnd; ++pos) {
        Slot& slot = pos < kSlotCount ? store.front.individuals[pos] : store.front.groups[pos - kSlotCount];
        if (!slot.inUse() || (slot.tag & 0x0F) != 11) continue;
        if (store.readRecord(slot, record) != 0 || record.empty()) return;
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
    if (::fstat(fd.get(), &st) != 0) return -1;
    fileSize = static_cast<uint64_t>(st.st_size);
    const int code = readFrontPart(fd.get(), front);
    if (code != 0) return code;
    membership.reset();
    freeHint[0] = freeHint[1] = 0;
    correctNicknameWeights(*this);
    tags = TagCursor{};
    return 0;
}

int Store::ensureWorkingCopy() {
    if (phase == Phase::Working) return 0;
    if (phase != Phase::Clean) return -1;
    fd.reset();
    phase = Phase::Switching;

    const auto dir = platform::privateTempDir();
    if (!dir.ok()) return -7;
    const std::string copy = platform::makeUniqueTempFile(dir.path);
    if (copy.empty()) return -7;
    ::unlink(copy.c_str());
    if (!copyToNewFile(path, copy)) return -7;

    UniqueFd work(::open(copy.c_str(), O_RDWR | O_CLOEXEC));
    if (!work.valid()) {
        ::unlink(copy.c_str());
        phase = Phase::Lost;
        return -1;
    }
    platform::lockExclusive(work.get());
    fd = std::move(work);
    const int code = loadFrontPart();
    if (code != 0) {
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
