#pragma once

// A number field as a fax driver dials it: the telephone number itself and
// what is typed around it, which is no part of the number and is never
// judged or rewritten.
//
// Dial characters: ',' (pause), '!' (flash), and the letters 'P' (pause),
// 'W' (wait for the dial tone) and 'T' (switch to tone dialling) in either
// case, each also in its full-width form. A letter is a dial character only
// where it stands among dial letters alone: the 't' of "ext." or "Tel" is a
// letter of a word, not a switch to tone dialling.
//
// A short run of digits before a dial character at the start ("0,", "9P",
// "00,,"), or dial characters alone there, is a line-type prefix such as the
// outside-line digit. The number is what follows: digits, a leading '+',
// and the blanks, hyphens, dots, slashes and brackets written between them,
// up to its last digit. Everything after it is the tail: digits sent after a
// pause, a tone-dialled "#123", an extension written as " ext. 12".
//
// In Japan "184" (withhold the caller's number) or "186" (send it) dialled
// right before a domestic number, which begins with the trunk "0", is part
// of the prefix as well: "184-03-1234-5678" dials 03-1234-5678.

#include <string>
#include <string_view>

namespace zentorix::numbers {

struct DialString {
    std::u16string prefix;  // line-type prefix with its dial characters, or empty
    std::u16string number;  // what is read as a telephone number
    std::u16string suffix;  // the tail after the number's last digit, as typed
};

// Whether the character at index is a dial character where it stands.
bool isDialCharacterAt(std::u16string_view text, std::size_t index);

// The region (ISO 3166, "JP") whose dialling prefixes are known; an empty
// one knows only the line-type prefix.
DialString splitDialString(std::u16string_view text, std::string_view region = {});

// The prefix and suffix of parts around another number.
std::u16string withNumber(const DialString& parts, std::u16string_view number);

// What of a tail tells one destination from another: the tail with
// full-width characters made half-width and blanks left out (UTF-8). Two
// spellings of one number are one destination only when these are equal:
// "#123" and "x12" reach different extensions.
std::string tailKey(std::u16string_view suffix);

}  // namespace zentorix::numbers
