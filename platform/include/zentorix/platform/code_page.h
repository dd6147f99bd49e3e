#pragma once

#include <cstddef>
#include <string_view>

namespace zentorix::platform {

// The 8-bit code page of record texts, CSV and fax data files: 932
// (Shift-JIS) unless the environment variable ZENTORIX_CODEPAGE names another.
int ansiCodePage();

// The code page's lead-byte test (first byte of a double-byte character).
bool isLeadByte(unsigned char byte, int codePage);
inline bool isLeadByte(unsigned char byte) { return isLeadByte(byte, ansiCodePage()); }

// Length of text cut so that it does not end with a lead byte whose trail
// byte is missing (walking from the start, as the double-byte rules require).
std::size_t lengthWithoutTrailingHalf(std::string_view text, int codePage);

}  // namespace zentorix::platform
