#include "zentorix/list/sort_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>

#include "zentorix/list/entry_columns.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::list {

namespace {
constexpr int kFaxItem = 5;
constexpr int kAddressItem = 6;

// What a sort compares of one row, in one small record, so the sort touches
// neither the rows nor their keys for most comparisons: the rank (individuals
// before groups, where the item orders them so), then the first 16 bytes of
// the key as two big-endian numbers, then the rest of the key, then the id.
struct SortEntry {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t position = 0;
    uint16_t id = 0;
    uint8_t rank = 0;
    uint8_t length = 0;  // of the key, kLongKey for a key longer than the two numbers hold
};

constexpr std::size_t kPrefixBytes = 16;
constexpr uint8_t kLongKey = kPrefixBytes + 1;

uint64_t bigEndian(const char* bytes, std::size_t count) {
    uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value = (value << 8) | (i < count ? static_cast<unsigned char>(bytes[i]) : 0u);
    }
    return value;
}

void putKey(SortEntry& entry, const platform::SortKey& key) {
    const std::size_t size = key.size();
    entry.head = bigEndian(key.data(), std::min<std::size_t>(size, 8));
    entry.tail = size > 8 ? bigEndian(key.data() + 8, std::min<std::size_t>(size - 8, 8)) : 0;
    entry.length = size > kPrefixBytes ? kLongKey : static_cast<uint8_t>(size);
}

// Orders entries by rank, then key, then id.
// Keys whose first 16 bytes (padded with zeros) are equal and of which one is
// no longer than that: the shorter is a prefix of the other, so the lengths
// decide; only two longer keys need the rest of their bytes compared.
template <bool Ascending, typename RestOfKey>
struct EntryOrder {
    const RestOfKey& restOfKey;

    static bool before(int byItem) { return Ascending ? byItem < 0 : byItem > 0; }

    bool operator()(const SortEntry& x, const SortEntry& y) const {
        if (x.rank != y.rank) return Ascending ? x.rank < y.rank : x.rank > y.rank;
        if (x.head != y.head) return Ascending ? x.head < y.head : x.head > y.head;
        if (x.tail != y.tail) return Ascending ? x.tail < y.tail : x.tail > y.tail;
        if (x.length != y.length) return before(static_cast<int>(x.length) - static_cast<int>(y.length));
        if (x.length == kLongKey) {
            if (const int rest = restOfKey(x.position, y.position); rest != 0) return before(rest);
        }
        return x.id < y.id;
    }
};

// Byte `at` of what an entry sorts by: its rank, then the 16 bytes of its
// key's beginning; turned round for a descending order.
template <bool Ascending>
unsigned digit(const SortEntry& entry, int at) {
    unsigned value = entry.rank;
    if (at > 0 && at <= 8) value = static_cast<unsigned>(entry.head >> (8 * (8 - at))) & 0xFFu;
    if (at > 8) value = static_cast<unsigned>(entry.tail >> (8 * (16 - at))) & 0xFFu;
    return Ascending ? value : 0xFFu - value;
}

constexpr int kDigits = 1 + static_cast<int>(kPrefixBytes);
constexpr std::ptrdiff_t kFewEntries = 48;

// Sorts entries byte by byte from the front (a counting pass per byte, and
// only over entries that share the bytes before), and small groups, or
// groups whose 16 bytes are all alike, with comparisons. Names share their
// first bytes in long runs (a family name, a company), which a comparison
// sort would compare again and again.
template <bool Ascending, typename Order>
void sortFromTheFront(SortEntry* first, SortEntry* last, int at, SortEntry* spare, const Order& order) {
    for (;; ++at) {
        const std::ptrdiff_t count = last - first;
        if (count < kFewEntries || at == kDigits) {
            std::sort(first, last, order);
            return;
        }
        std::array<uint32_t, 257> starts{};
        for (const SortEntry* entry = first; entry != last; ++entry) ++starts[digit<Ascending>(*entry, at) + 1];
        if (std::find(starts.begin(), starts.end(), static_cast<uint32_t>(count)) != starts.end()) continue;
        for (std::size_t i = 1; i < starts.size(); ++i) starts[i] += starts[i - 1];
        std::array<uint32_t, 257> ends = starts;
        for (const SortEntry* entry = first; entry != last; ++entry)
            spare[ends[digit<Ascending>(*entry, at)]++] = *entry;
        std::copy(spare, spare + count, first);
        for (std::size_t bucket = 0; bucket < 256; ++bucket) {
            if (starts[bucket + 1] - starts[bucket] > 1) {
                sortFromTheFront<Ascending>(first + starts[bucket], first + starts[bucket + 1], at + 1, spare, order);
            }
        }
        return;
    }
}

template <bool Ascending, typename RestOfKey>
void sortEntries(std::vector<SortEntry>& entries, const RestOfKey& restOfKey) {
    std::vector<SortEntry> spare(entries.size());
    const EntryOrder<Ascending, RestOfKey> order{restOfKey};
    sortFromTheFront<Ascending>(entries.data(), entries.data() + entries.size(), 0, spare.data(), order);
}

}  // namespace

platform::SortKey textSortKey(const QString& text) {
    return platform::codePageSortKey(text.toStdU16String(), platform::ansiCodePage());
}

platform::SortKey rowTextSortKey(const EntryRow& row, int item) {
    if (auto bytes = row.codePageText(item)) return platform::codePageSortKeyOfBytes(*bytes, platform::ansiCodePage());
    return textSortKey(row.text(item));
}

void ensureTextSortKey(const EntryRow& row, int item) {
    if (item == kAddressItem) {
        if (!row.addressKeyMade) {
            row.addressKey = platform::addressNumberKey(row.text(item).toStdU16String());
            row.addressKeyMade = true;
        }
        return;
    }
    const int slot = itemSlot(item);
    if (slot < 0 || (row.sortKeysMade & (1u << slot)) != 0) return;
    row.sortKeys[static_cast<std::size_t>(slot)] = rowTextSortKey(row, item);
    row.sortKeysMade |= static_cast<uint16_t>(1u << slot);
}

std::vector<std::size_t> sortedPositions(const std::vector<EntryRow>& rows, int item, bool ascending) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const int slot = itemSlot(item);
    if (item != kKindItem && item != kAddressItem && slot < 0) return order;
    const bool byText = item != kKindItem && item != kAddressItem;
    const auto keySlot = static_cast<std::size_t>(std::max(slot, 0));

    std::vector<SortEntry> entries(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const EntryRow& row = rows[i];
        SortEntry& entry = entries[i];
        entry.position = static_cast<uint32_t>(i);
        entry.id = row.id;
        if (item == kKindItem || item == kFaxItem) entry.rank = row.isGroup() ? 1 : 0;
        if (item == kAddressItem) {
            // Signed to unsigned order: flipping the sign bit keeps it.
            entry.head = static_cast<uint64_t>(row.addressKey) ^ (uint64_t{1} << 63);
        } else if (byText) {
            putKey(entry, std::as_const(row.sortKeys)[keySlot]);
        }
    }

    // std::string compares its chars as unsigned bytes, as memcmp does.
    auto restOfKey = [&](uint32_t a, uint32_t b) {
        const platform::SortKey& x = std::as_const(rows[a].sortKeys)[keySlot];
        const platform::SortKey& y = std::as_const(rows[b].sortKeys)[keySlot];
        return std::string_view(x).substr(kPrefixBytes).compare(std::string_view(y).substr(kPrefixBytes));
    };
    if (ascending) {
        sortEntries<true>(entries, restOfKey);
    } else {
        sortEntries<false>(entries, restOfKey);
    }
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].position;
    return order;
}

}  // namespace zentorix::list
