#pragma once

// A number field as a fax driver dials it: the telephone number itself and
// the dialling instructions around it, which are no part of the number and
// are never judged or rewritten.
//
// Dial characters: ',' 'P' 'p' (pause), 'W' 'w' (wait for the dial tone),
// 'T' 't' (switch to tone dialling), '!' (flash), and their full-width forms.
// A short run of digits before a dial character at the start ("0,",
// "9P", "00,,") is a line-type prefix such as the outside-line digit; a dial
// character after the number starts a suffix (digits sent once connected).

#include <string>
#include <string_view>

namespace zentorix::numbers {

struct DialString {
    std::u16string prefix;  // line-type prefix with its dial characters, or empty
    std::u16string number;  // what is read as a telephone number
    std::u16string suffix;  // from the first dial character after the number on
};

bool isDialCharacter(char16_t c);

DialString splitDialString(std::u16string_view text);

// The prefix and suffix of parts around another number.
std::u16string withNumber(const DialString& parts, std::u16string_view number);

}  // namespace zentorix::numbers
