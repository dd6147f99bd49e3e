#pragma once

// Precomputed sort keys of the main list: rows sort by comparing keys
// bytewise, so no mapping or collation runs during the sort itself.

#include <cstdint>
#include <string>
#include <string_view>

namespace zentorix::platform {

// A binary collation key; compare with <, ==, or memcmp (bytes are unsigned).
using SortKey = std::string;

// Key of a list cell in the order of the code page: the text mapped to lower
// case, katakana and full width, as code-page bytes. Texts that differ only in
// case, kana type or width get one key; otherwise the order is the order of
// the code page's character codes, which users of these phonebooks know from
// other programs (カウ before ガイ, as カ comes before ガ). When the code page
// cannot hold the mapped text, the text mapped to lower case alone is used.
SortKey codePageSortKey(std::u16string_view text, int codePage);

// The same key, byte for byte, for the text that code-page bytes hold (as
// decodeFromCodePage reads them), made from the bytes: each character is
// mapped once per thread and remembered, so keys of long lists cost little.
SortKey codePageSortKeyOfBytes(std::string_view bytes, int codePage);

// Key of a cell in the Japanese collation (lower case, katakana and full
// width first): the order of compareIgnoringCaseKanaWidth. Texts that differ
// only in case, kana type or width get one key.
SortKey listSortKey(std::u16string_view text);

// The Japanese collation key of the text as it is.
SortKey collationKey(std::u16string_view text);

// Key of an address number: the text mapped to half width and read as a
// decimal integer like atoi (leading blanks, a sign, digits up to the first
// other character; no digits give 0; values beyond the range saturate), so
// "9" sorts before "10" and "１０" is 10.
std::int64_t addressNumberKey(std::u16string_view text);

}  // namespace zentorix::platform
