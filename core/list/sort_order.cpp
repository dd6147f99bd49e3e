#include "zentorix/list/sort_order.h"

#include <algorithm>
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

// <0, 0 or >0 by the item alone, in ascending order. Keys whose first 16
// bytes (padded with zeros) are equal and of which one is no longer than
// that: the shorter is a prefix of the other, so the lengths decide.
template <typename RestOfKey>
int compareByItem(const SortEntry& x, const SortEntry& y, const RestOfKey& restOfKey) {
    if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
    if (x.head != y.head) return x.head < y.head ? -1 : 1;
    if (x.tail != y.tail) return x.tail < y.tail ? -1 : 1;
    if (x.length != kLongKey || y.length != kLongKey) return static_cast<int>(x.length) - static_cast<int>(y.length);
    return restOfKey(x.position, y.position);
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
    auto sortBy = [&](auto before) { std::sort(entries.begin(), entries.end(), before); };
    if (ascending) {
        sortBy([&](const SortEntry& x, const SortEntry& y) {
            const int byItem = compareByItem(x, y, restOfKey);
            return byItem != 0 ? byItem < 0 : x.id < y.id;
        });
    } else {
        sortBy([&](const SortEntry& x, const SortEntry& y) {
            const int byItem = compareByItem(x, y, restOfKey);
            return byItem != 0 ? byItem > 0 : x.id < y.id;
        });
    }
    for (std::size_t i = 0; i < entries.size(); ++i) order[i] = entries[i].position;
    return order;
}

}  // namespace zentorix::list
