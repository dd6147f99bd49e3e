#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/platform/text_sort.h"

namespace zentorix::list {

using core::StoreApi;

// Number of display item codes a row can show (2 … 9, 18, 19).
inline constexpr std::size_t kItemSlots = 10;
// Position of a display item among them, or -1 for an unknown code.
int itemSlot(int item);

// One row of the list: the entry's texts, decoded once, and the keys made
// from them, each made once when first needed.
struct EntryRow {
    uint16_t id = 0;
    std::array<QString, kItemSlots> texts;  // by itemSlot(); a group's fax number is filled by the model
    mutable std::optional<QString> date;    // read from the record when first shown

    mutable std::array<platform::SortKey, kItemSlots> sortKeys;
    mutable std::array<std::u16string, kItemSlots> matchTexts;
    mutable uint16_t sortKeysMade = 0;
    mutable uint16_t matchTextsMade = 0;
    mutable int64_t addressKey = 0;
    mutable bool addressKeyMade = false;

    bool isGroup() const { return core::isGroupId(id); }
    const QString& text(int item) const;
    void setText(int item, QString text);
};

// The affiliation field holds both company lines: split at a line break, or
// after 40 bytes without cutting a double-byte character; a 39-byte first
// line keeps the space that joined the two.
std::pair<std::string, std::string> splitAffiliation(std::string_view bytes);

EntryRow rowFromSummary(const EntrySummary& summary);
EntryRow rowFromIndividual(const KojinRecord& record, uint16_t id);
EntryRow rowFromGroup(const GroupRecord& record, uint16_t id);

// "2024/03/07" of a registration date.
QString registrationDate(uint16_t year, uint16_t monthDay);

// One entry read through the store; nothing when it cannot be read.
std::optional<EntryRow> readEntryRow(const StoreApi& store, uint16_t id);
// The registration date of an entry, empty when it cannot be read.
QString readEntryDate(const StoreApi& store, uint16_t id);

// Called once per row read; the list steps its progress bar with it.
using RowProgress = std::function<void()>;
using RowFilter = std::function<bool(uint16_t id)>;  // true keeps the entry

// Every entry of the open store, through the search enumeration.
std::vector<EntryRow> readAllRows(const StoreApi& store, const RowFilter& keep, const RowProgress& progress = {});
// The given entries, in the given order; unreadable ones are left out.
std::vector<EntryRow> readRows(const StoreApi& store, const std::vector<uint16_t>& ids, const RowFilter& keep,
                               const RowProgress& progress = {});

}  // namespace zentorix::list
