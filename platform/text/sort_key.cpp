/*
 * Builds the keys of text_sort.h from the mappings of text_mapping.h, the code-page encoder and
 * the thread's Japanese collator. listSortKey maps with kSortMapping and then collates.
 * codePageSortKey maps and then encodes, and falls back to lower case with '?' when the code page
 * cannot hold the mapped text. addressNumberKey narrows the text and parses it as atoi does.
 */
#include <cstdint>
#include <limits>

#include "icu_services.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/platform/text_mapping.h"
#include "zentorix/platform/text_sort.h"

namespace zentorix::platform {

SortKey collationKey(std::u16string_view text) {
    const icu::Collator& collator = detail::TextServices::forThisThread().japaneseCollator();
    const std::int32_t length = detail::icuLength(text.size());
    // The first guess is four bytes per UTF-16 unit plus 16. getSortKey reports the size it needs,
    // counting its terminating zero, and the loop grows the buffer to that size and tries again
    // when the guess was short.
    SortKey key(text.size() * 4 + 16, '\0');
    for (;;) {
        const std::int32_t needed = collator.getSortKey(text.data(), length, reinterpret_cast<uint8_t*>(key.data()),
                                                        detail::icuLength(key.size()));
        // getSortKey answers 0 when it fails, and the key is then empty.
        if (needed <= 0) return SortKey();
        if (static_cast<std::size_t>(needed) <= key.size()) {
            key.resize(static_cast<std::size_t>(needed) - 1);  // without the terminating zero
            return key;
        }
        key.resize(static_cast<std::size_t>(needed));
    }
}

SortKey listSortKey(std::u16string_view text) {
    return collationKey(mapText(text, kSortMapping));
}

SortKey codePageSortKey(std::u16string_view text, int codePage) {
    EncodedText mapped = encodeToCodePage(mapText(text, kSortMapping), codePage);
    if (mapped.complete()) return std::move(mapped.bytes);
    // A code page without the full-width forms (or a character it lacks):
    // the lower-cased text, with '?' for what it still cannot hold.
    return encodeToCodePage(mapText(text, TextMap::Lower), codePage, Unmappable::Substitute).bytes;
}

std::int64_t addressNumberKey(std::u16string_view text) {
    const std::u16string narrow = mapText(text, TextMap::HalfWidth);
    std::size_t i = 0;
    while (i < narrow.size() && (narrow[i] == u' ' || (narrow[i] >= u'\t' && narrow[i] <= u'\r'))) ++i;
    bool negative = false;
    if (i < narrow.size() && (narrow[i] == u'+' || narrow[i] == u'-')) negative = narrow[i++] == u'-';
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < narrow.size() && narrow[i] >= u'0' && narrow[i] <= u'9'; ++i) {
        const int digit = narrow[i] - u'0';
        // Saturates instead of overflowing: with value 922337203685477580 and digit 8, (kMax − 8)
        // / 10 is 922337203685477579, which is smaller, so value becomes kMax and stays there for
        // every later digit.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    // value is at most kMax, so negating it cannot overflow.
    return negative ? -value : value;
}

}  // namespace zentorix::platform
