#pragma once

// Precomputed sort keys of the main list: rows sort by comparing keys
// bytewise, so no mapping or collation runs during the sort itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace zentorix::platform {

// A binary collation key; compare with <, ==, or memcmp (bytes are unsigned).
using SortKey = std::string;

// Key of a list cell: lower case, katakana and full width, then the Japanese
// collation. Texts that differ only in case, kana type or width get one key.
SortKey listSortKey(std::u16string_view text);

// The Japanese collation key of the text as it is.
SortKey collationKey(std::u16string_view text);

// Key of an address number: the text mapped to half width and read as a
// decimal integer like atoi (leading blanks, a sign, digits up to the first
// other character; no digits give 0; values beyond the range saturate), so
// "9" sorts before "10" and "１０" is 10.
std::int64_t addressNumberKey(std::u16string_view text);

}  // namespace zentorix::platform
