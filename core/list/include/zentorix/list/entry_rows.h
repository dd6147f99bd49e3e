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
constexpr int itemSlot(int item) {
    switch (item) {
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
        case 8:
        case 9:
            return item - 2;
        case 18:
            return 8;
        case 19:
            return 9;
        default:
            return -1;
    }
}

// Storage allocated when first needed, copied with its owner.
template <typename T>
class Lazy {
public:
    Lazy() = default;
    Lazy(const Lazy& other) : value_(other.value_ ? std::make_unique<T>(*other.value_) : nullptr) {}
    Lazy& operator=(const Lazy& other) {
        if (this != &other) value_ = other.value_ ? std::make_unique<T>(*other.value_) : nullptr;
        return *this;
    }
    Lazy(Lazy&&) noexcept = default;
    Lazy& operator=(Lazy&&) noexcept = default;
    ~Lazy() = default;

    const T* get() const { return value_.get(); }
    T& make() {
        if (!value_) value_ = std::make_unique<T>();
        return *value_;
    }

private:
    std::unique_ptr<T> value_;
};

// Values a row makes per display item only when first needed. The first one
// made is kept in the row itself, as a list mostly sorts and searches by one
// column; the others in storage allocated when a second one is made.
template <typename T>
class ItemSlots {
public:
    // The value of a slot; an empty one for a slot that holds none.
    const T& operator[](std::size_t slot) const {
        if (slot == firstSlot_) return first_;
        if (const auto* others = others_.get()) return (*others)[slot];
        static const T kEmpty{};
        return kEmpty;
    }
    // The storage of a slot, made when first asked for.
    T& operator[](std::size_t slot) {
        if (slot == firstSlot_) return first_;
        if (firstSlot_ == kNoSlot) {
            firstSlot_ = static_cast<uint8_t>(slot);
            return first_;
        }
        return others_.make()[slot];
    }

private:
    static constexpr uint8_t kNoSlot = kItemSlots;
    T first_{};
    uint8_t firstSlot_ = kNoSlot;
    Lazy<std::array<T, kItemSlots>> others_;
};

class RowTextWriter;

// One row of the list. The entry's texts are kept as the code-page bytes the
// store gave, in a block shared by the rows read together, and decoded only
// when a cell is shown; what is made from them (keys, search texts) is made
// when first needed. So a row is small, and filling and sorting a list of
// thousands moves little memory.
struct EntryRow {
    uint16_t id = 0;
    mutable uint16_t sortKeysMade = 0;
    mutable uint16_t matchTextsMade = 0;
    mutable bool addressKeyMade = false;
    mutable int64_t addressKey = 0;
    mutable ItemSlots<platform::SortKey> sortKeys;  // by itemSlot()

    bool isGroup() const { return core::isGroupId(id); }
    // The text of a display item (decoded when first asked for); empty for
    // an item the row has no text for. A group's fax number is the model's.
    const QString& text(int item) const;
    void setText(int item, QString text);
    // The code-page bytes of the item's text, when the row holds it as bytes
    // (a text set with setText, and the date, are not).
    std::optional<std::string_view> codePageText(int item) const;

    // The registration date, once known; the list reads it from the record
    // when its cell is first shown.
    const std::optional<QString>& date() const;
    void setDate(QString date) const;
    // Search texts by itemSlot(), made by the list when first searched.
    ItemSlots<std::u16string>& matchTexts() const { return made().matchTexts; }

private:
    friend class RowTextWriter;

    // What is made only when a row is shown or searched.
    struct Made {
        ItemSlots<QString> texts;  // decoded, or set with setText
        ItemSlots<std::u16string> matchTexts;
        std::optional<QString> date;
    };
    Made& made() const { return made_.make(); }

    std::shared_ptr<const std::string> block_;
    uint32_t start_ = 0;                          // the row's bytes in the block, slot after slot
    std::array<uint16_t, kItemSlots> lengths_{};  // of each slot's bytes
    uint16_t heldAsBytes_ = 0;                    // slots whose text is their bytes
    mutable uint16_t textsMade_ = 0;              // slots whose text is in made().texts
    mutable Lazy<Made> made_;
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
