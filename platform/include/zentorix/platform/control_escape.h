#pragma once

// Texts read from files shown where a control byte would do harm: on a
// terminal (escape sequences), in a line-per-record listing or log (a line
// break splits the record). Each control byte is written as a visible escape.

#include <string>
#include <string_view>

namespace zentorix::platform {

struct ControlEscapes {
    // A backslash as "\\", so every escape reads back unambiguously. Off for
    // code-page text, where 0x5C can be the trail byte of a double-byte character.
    bool backslash = true;
    // A UTF-8 C1 control (U+0080..U+009F, which some terminals take as
    // escape sequences) as \u00HH. Off for code-page text, where 0xC2 is a
    // character of its own.
    bool utf8C1 = true;
};

// Appends text with tab, line feed and carriage return as \t \n \r and any
// other C0 control byte and DEL as \xHH (hex in capitals).
void appendEscapedControls(std::string& out, std::string_view text, ControlEscapes escapes = {});

}  // namespace zentorix::platform
