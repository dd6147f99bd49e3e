#pragma once

// Find: every entry of the open phonebook whose chosen fields contain a
// text, ignoring case, kana type and width.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/core/store_binding.h"

namespace zentorix::search {

// The fields a search looks in. Company, memo and the numbers (fax number or
// IP fax address, voice number) exist only for individual entries.
struct SearchFields {
    bool name = true;
    bool reading = true;
    bool company = true;
    bool memo = true;
    bool numbers = true;
    bool any() const { return name || reading || company || memo || numbers; }
};

// A number as it is compared: mapped like every searched text, without the
// hyphens, spaces and parentheses that people write numbers with in so many
// ways ("03-1234-5678", "(03) 1234 5678").
std::u16string numberForSearch(std::u16string_view mapped);

// The step that failed, as the error message numbers it.
enum class SearchStep : int {
    Begin = 42,
    End = 43,
    Read = 44,
    OpenGroup = 66,
    CloseGroup = 67,
    ReadGroup = 70,
};
// The operation number shown before the step.
inline constexpr int kSearchOperation = 43;

struct SearchOutcome {
    std::vector<std::uint16_t> ids;        // in enumeration order, each once
    std::optional<SearchStep> failedStep;  // the search stopped there
    bool failed() const { return failedStep.has_value(); }
};

// The typed text, mapped once per search; each record's fields are decoded
// and mapped once when tested.
class EntryMatcher {
public:
    EntryMatcher(std::u16string_view text, SearchFields fields);
    // Whether one of the chosen fields of the record holds the text; for a
    // group only name and reading count.
    bool matches(const EntrySummary& summary) const;
    const std::u16string& mappedText() const { return mapped_; }

private:
    bool fieldHolds(std::string_view bytes) const;
    bool numberHolds(std::string_view bytes) const;

    std::u16string mapped_;
    std::u16string mappedNumber_;  // empty when the text is only separators
    SearchFields fields_;
    int codePage_;
};

// Walks the store's enumeration; a matching group is confirmed by reading
// it. The enumeration is ended whatever way the search ends.
SearchOutcome findEntries(const core::StoreApi& store, std::u16string_view text, SearchFields fields);

}  // namespace zentorix::search
