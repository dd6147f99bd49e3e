/*
 * Tests phonebook records against a typed text by mapping both sides with the sort mapping and
 * looking for the text inside each chosen field. Record fields are raw byte buffers that are
 * decoded from the ANSI code page before mapping. Number fields also lose their separators on both
 * sides. findEntries drives a store search cursor and collects the matching ids. A matching group
 * is accepted only after it has been opened and read. The first step that fails is reported.
 */
#include "zentorix/search/entry_search.h"

#include <cstring>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/store_cursors.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::search {

namespace {

template <std::size_t N>
std::string_view fieldBytes(const char (&buffer)[N]) {
    // The buffers may be full with no terminating zero; strnlen stops at N, so the view never
    // reaches past the array.
    return std::string_view(buffer, ::strnlen(buffer, N));
}

// Reads a matching group once to make sure it is whole; the group is closed
// again on every path.
std::optional<SearchStep> confirmGroup(const core::StoreApi& store, std::uint16_t id) {
    if (store.TL_openGroup(id) != TL_OK) return SearchStep::OpenGroup;
    GroupRecord record{};
    bool read = store.TL_readGroupData(&record, nullptr) == TL_OK;
    // The close is attempted even after a failed read, so the group is not left open; a read
    // failure is reported before a close failure.
    bool closed = store.TL_closeGroup() == TL_OK;
    if (!read) return SearchStep::ReadGroup;
    if (!closed) return SearchStep::CloseGroup;
    return std::nullopt;
}

// The separators after the mapping to full width, and before it for texts
// that were not mapped.
bool isNumberSeparator(char16_t c) {
    switch (c) {
        case u'-':
        case u' ':
        case u'(':
        case u')':
        case u'\uFF0D':  // FULLWIDTH HYPHEN-MINUS
        case u'\u2010':  // HYPHEN
        case u'\u2011':  // NON-BREAKING HYPHEN
        case u'\u2212':  // MINUS SIGN
        case u'\u3000':  // IDEOGRAPHIC SPACE
        case u'\uFF08':  // FULLWIDTH LEFT PARENTHESIS
        case u'\uFF09':  // FULLWIDTH RIGHT PARENTHESIS
            return true;
        default:
            return false;
    }
}

}  // namespace

std::u16string numberForSearch(std::u16string_view mapped) {
    std::u16string kept;
    kept.reserve(mapped.size());
    for (char16_t c : mapped) {
        if (!isNumberSeparator(c)) kept.push_back(c);
    }
    return kept;
}

EntryMatcher::EntryMatcher(std::u16string_view text, SearchFields fields)
    : mapped_(platform::mapText(text, platform::kSortMapping)),
      mappedNumber_(numberForSearch(mapped_)),
      fields_(fields),
      codePage_(platform::ansiCodePage()) {}

bool EntryMatcher::fieldHolds(std::string_view bytes) const {
    std::u16string decoded = platform::decodeFromCodePage(bytes, codePage_).text;
    return platform::containsMapped(platform::mapText(decoded, platform::kSortMapping), mapped_);
}

bool EntryMatcher::numberHolds(std::string_view bytes) const {
    // A text made only of separators, such as "( )", leaves mappedNumber_ empty, and then no
    // number field counts as a match. An empty field is rejected without being decoded.
    if (mappedNumber_.empty() || bytes.empty()) return false;
    std::u16string decoded = platform::decodeFromCodePage(bytes, codePage_).text;
    return platform::containsMapped(numberForSearch(platform::mapText(decoded, platform::kSortMapping)), mappedNumber_);
}

bool EntryMatcher::matches(const EntrySummary& summary) const {
    // An empty search text matches nothing, and no field is decoded.
    if (mapped_.empty()) return false;
    if (fields_.name && fieldHolds(fieldBytes(summary.name))) return true;
    if (fields_.reading && fieldHolds(fieldBytes(summary.reading))) return true;
    // Group records stop here, so company, memo and numbers are never tested for them.
    if (core::isGroupId(summary.entryId)) return false;
    if (fields_.company && fieldHolds(fieldBytes(summary.affiliation))) return true;
    if (fields_.memo && fieldHolds(fieldBytes(summary.memo))) return true;
    // Example: the text "03-1234" is compared as "031234", and a tel field "(03) 1234 5678"
    // stripped to "0312345678" contains it, because both sides went through the same mapping.
    return fields_.numbers &&
           (numberHolds(fieldBytes(summary.faxNumber)) || numberHolds(fieldBytes(summary.telNumber)));
}

SearchOutcome findEntries(const core::StoreApi& store, std::u16string_view text, SearchFields fields) {
    SearchOutcome outcome;
    EntryMatcher matcher(text, fields);
    core::SearchCursor cursor(store);
    if (!cursor.opened()) {
        outcome.failedStep = SearchStep::Begin;
        return outcome;
    }
    EntrySummary summary{};
    while (cursor.next(summary)) {
        // Records with id 0 are never reported, whatever they hold.
        if (summary.entryId == 0 || !matcher.matches(summary)) continue;
        if (core::isGroupId(summary.entryId)) {
            if (auto failed = confirmGroup(store, summary.entryId)) {
                outcome.failedStep = failed;
                return outcome;  // the cursor ends the enumeration
            }
        }
        outcome.ids.push_back(summary.entryId);
    }
    // A cursor that stopped on an error rather than at the end reports Read; the ids found so far
    // stay in the outcome.
    if (cursor.failed()) {
        outcome.failedStep = SearchStep::Read;
        return outcome;
    }
    // Only a failure of finish is noted here; the ids collected so far are still returned.
    if (!cursor.finish()) outcome.failedStep = SearchStep::End;
    return outcome;
}

}  // namespace zentorix::search
