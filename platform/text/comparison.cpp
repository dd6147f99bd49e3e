/*
 * Matches and orders texts by first passing every text through mapText, with kMatchMapping for the
 * matching functions and kSortMapping for ordering, and then comparing the results. Mapped forms
 * are compared by plain UTF-16 equality, prefix test or substring search, or, for ordering, by the
 * thread's Japanese collator. The *Mapped helpers take text that is already mapped, so a caller
 * can map once and test many times. They refuse any match that would split a surrogate pair.
 */
#include <unicode/utf16.h>

#include "icu_services.h"
#include "zentorix/platform/text_mapping.h"

namespace zentorix::platform {

bool startsWithMapped(std::u16string_view mappedText, std::u16string_view mappedPrefix) {
    if (!mappedText.starts_with(mappedPrefix)) return false;
    // A prefix ending in the first half of a surrogate pair is not a whole character.
    const std::size_t end = mappedPrefix.size();
    // For example, with the mapped text [D83D DE00], the prefix [D83D] fails, because it ends on a
    // lead unit whose trail lies outside the prefix.
    return end == 0 || end == mappedText.size() || !U16_IS_LEAD(mappedText[end - 1]);
}

bool containsMapped(std::u16string_view mappedText, std::u16string_view mappedNeedle) {
    // An empty needle matches any text.
    if (mappedNeedle.empty()) return true;
    // The search moves on by one unit, so overlapping occurrences are tried as well.
    for (std::size_t at = mappedText.find(mappedNeedle); at != std::u16string_view::npos;
         at = mappedText.find(mappedNeedle, at + 1)) {
        // Matches must start and end on character boundaries, never inside a surrogate pair.
        const std::size_t end = at + mappedNeedle.size();
        // For example, with the text [D83D DE00], the needle [DE00] is found at 1 but starts
        // inside the pair, so it is skipped.
        const bool startsInsidePair = at > 0 && U16_IS_LEAD(mappedText[at - 1]) && U16_IS_TRAIL(mappedText[at]);
        const bool endsInsidePair =
            end < mappedText.size() && U16_IS_LEAD(mappedText[end - 1]) && U16_IS_TRAIL(mappedText[end]);
        if (!startsInsidePair && !endsInsidePair) return true;
    }
    return false;
}

bool equalsIgnoringCaseKanaWidth(std::u16string_view a, std::u16string_view b) {
    return mapText(a, kMatchMapping) == mapText(b, kMatchMapping);
}

bool startsWithIgnoringCaseKanaWidth(std::u16string_view text, std::u16string_view prefix) {
    return startsWithMapped(mapText(text, kMatchMapping), mapText(prefix, kMatchMapping));
}

bool containsIgnoringCaseKanaWidth(std::u16string_view text, std::u16string_view needle) {
    return containsMapped(mapText(text, kMatchMapping), mapText(needle, kMatchMapping));
}

int compareIgnoringCaseKanaWidth(std::u16string_view a, std::u16string_view b) {
    // The list's own mapping, so that the order is the order of listSortKey.
    const std::u16string mappedA = mapText(a, kSortMapping);
    const std::u16string mappedB = mapText(b, kSortMapping);
    // Identical mapped forms are equal without asking the collator.
    if (mappedA == mappedB) return 0;
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult order = detail::TextServices::forThisThread().japaneseCollator().compare(
        mappedA.data(), detail::icuLength(mappedA.size()), mappedB.data(), detail::icuLength(mappedB.size()), status);
    // If collation fails, code unit order decides; two different mapped texts still never compare
    // equal.
    if (U_FAILURE(status)) return mappedA < mappedB ? -1 : 1;
    // ICU's collation results are -1, 0 and 1, which become the usual negative, zero or positive
    // answer.
    return static_cast<int>(order);
}

}  // namespace zentorix::platform
