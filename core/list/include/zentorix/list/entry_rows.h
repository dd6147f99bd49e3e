#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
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

// Values a row makes per display item only when first needed. The first one
// made is kept in the row itself, as a list mostly sorts and searches by one
// column; the others in storage allocated when a second one is made.
template <typename T>
class ItemSlots {
public:
    ItemSlots() = default;
    ItemSlots(const ItemSlots& other) : first_(other.first_), firstSlot_(other.firstSlot_) {
        if (other.others_) others_ = std::make_unique<std::array<T, kItemSlots>>(*other.others_);
    }
    ItemSlots& operator=(const ItemSlots& other) {
        if (this != &other) *this = ItemSlots(other);
        return *this;
    }
    ItemSlots(ItemSlots&&) noexcept = default;
    ItemSlots& operator=(ItemSlots&&) noexcept = default;
    ~ItemSlots() = default;

    // The value of a slot; an empty one for a slot that holds none.
    const T& operator[](std::size_t slot) const {
        if (slot == firstSlot_) return first_;
        if (others_) return (*others_)[slot];
        static const T kEmpty{};
        return kEmpty;
    }
    // The storage of a slot, made when first asked for.
    T& operator[](std::size_t slot) {
        if (slot == firstSlot_) return first_;
        if (firstSlot_ == kNoSlot) {
            firstSlot_ = slot;
            return first_;
        }
        if (!others_) others_ = std::make_unique<std::array<T, kItemSlots>>();
        return (*others_)[slot];
    }

private:
    static constexpr std::size_t kNoSlot = kItemSlots;
    T first_{};
    std::size_t firstSlot_ = kNoSlot;
    std::unique_ptr<std::array<T, kItemSlots>> others_;
};

class RowTextWriter;

// One row of the list. The entry's texts are kept as the code-page bytes the
// store gave, in a block shared by the rows read together, and decoded only
// when a cell is shown; keys and search texts are made once, when first
// needed. So a row is small: filling and sorting a list moves little.
struct EntryRow {
    uint16_t id = 0;
    mutable std::optional<QString> date;  // read from the record when first shown

    mutable ItemSlots<platform::SortKey> sortKeys;  // by itemSlot()
    mutable ItemSlots<std::u16string> matchTexts;
    mutable uint16_t sortKeysMade = 0;
    mutable uint16_t matchTextsMade = 0;
    mutable int64_t addressKey = 0;
    mutable bool addressKeyMade = false;

    bool isGroup() const { return core::isGroupId(id); }
    // The text of a display item (decoded when first asked for); empty for
    // an item the row has no text for. A group's fax number is the model's.
    const QString& text(int item) const;
    void setText(int item, QString text);
    // The code-page bytes of the item's text, when the row holds it as bytes
    // (a text set with setText, and the date, are not).
    std::optional<std::string_view> codePageText(int item) const;

private:
    friend class RowTextWriter;

    std::shared_ptr<const std::string> block_;
    uint32_t start_ = 0;                               // the row's bytes in the block
    std::array<uint16_t, kItemSlots> offsets_{};       // of each slot's bytes, from start_
    std::array<uint16_t, kItemSlots> lengths_{};
    uint16_t heldAsBytes_ = 0;                         // slots whose text is their bytes
    mutable uint16_t textsMade_ = 0;                   // slots whose text is in texts_
    mutable ItemSlots<QString> texts_;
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
