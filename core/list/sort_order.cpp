#include "zentorix/list/sort_order.h"

#include <algorithm>
#include <numeric>

#include "zentorix/list/entry_columns.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::list {

namespace {
constexpr int kFaxItem = 5;
constexpr int kAddressItem = 6;
}  // namespace

platform::SortKey textSortKey(const QString& text) {
    return platform::codePageSortKey(text.toStdU16String(), platform::ansiCodePage());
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
    row.sortKeys[static_cast<std::size_t>(slot)] = textSortKey(row.text(item));
    row.sortKeysMade |= static_cast<uint16_t>(1u << slot);
}

std::vector<std::size_t> sortedPositions(const std::vector<EntryRow>& rows, int item, bool ascending) {
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    const int slot = itemSlot(item);
    if (item != kKindItem && item != kAddressItem && slot < 0) return order;

    // <0, 0 or >0 by the item alone, in ascending order.
    auto compare = [&](const EntryRow& x, const EntryRow& y) -> int {
        if (item == kKindItem || (item == kFaxItem && x.isGroup() != y.isGroup())) {
            return static_cast<int>(x.isGroup()) - static_cast<int>(y.isGroup());
        }
        if (item == kAddressItem) return x.addressKey < y.addressKey ? -1 : x.addressKey > y.addressKey ? 1 : 0;
        const platform::SortKey& a = x.sortKeys[static_cast<std::size_t>(slot)];
        const platform::SortKey& b = y.sortKeys[static_cast<std::size_t>(slot)];
        // std::string compares its chars as unsigned bytes.
        return a.compare(b);
    };
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const EntryRow& x = rows[a];
        const EntryRow& y = rows[b];
        const int byItem = compare(x, y);
        if (byItem != 0) return ascending ? byItem < 0 : byItem > 0;
        return x.id < y.id;
    });
    return order;
}

}  // namespace zentorix::list
