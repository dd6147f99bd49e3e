#pragma once

// The individual entry sheet's decisions, without widgets: field limits in
// code-page bytes, the two company lines, the detail page's number rules and
// whether an edit changed the entry at all.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "zentorix/store.h"

namespace zentorix::core::entry {

// Byte limits of the sheet's text fields.
inline constexpr std::size_t kNameLimit = 40;
inline constexpr std::size_t kReadingLimit = 80;
inline constexpr std::size_t kFaxNumberLimit = 100;
inline constexpr std::size_t kIpFaxAddressLimit = 128;
inline constexpr std::size_t kCompanyLineLimit = 40;
inline constexpr std::size_t kTelNumberLimit = 32;
inline constexpr std::size_t kEmailLimit = 256;
inline constexpr std::size_t kMemoLimit = 64;
inline constexpr std::size_t kMailboxNumberLimit = 3;
inline constexpr std::size_t kMailboxPasswordLimit = 4;
inline constexpr std::size_t kRelayIdLimit = 2;
inline constexpr std::size_t kRelayNumbersLimit = 59;
inline constexpr std::size_t kCodeLimit = 20;  // F code and P code
inline constexpr std::size_t kMaxRelayItems = 20;

// Shown in place of a stored sealed password; as long as the field's limit.
inline constexpr std::string_view kMailboxPasswordMask = "4343";
inline constexpr std::string_view kPCodeMask = "96537922776602948214";

enum class FieldProblem { None, TooLong, Unconvertible };

struct FieldText {
    FieldProblem problem = FieldProblem::None;
    std::string bytes;  // the code-page bytes when there is no problem
};

// The one check of every text field: the text (UTF-8) in the code page of
// record texts, refused when the code page cannot hold a character of it or
// when its bytes exceed the limit.
FieldText fieldText(std::string_view utf8, std::size_t byteLimit);

// Company 1 and 2 joined into the record's affiliation (bytes): at most 38
// bytes in line 1 give "1\r\n2" (just "1" when line 2 is empty), exactly 39
// give "1 2", 40 give "12".
std::string joinCompany(std::string_view company1, std::string_view company2);
// The affiliation split back into the two lines.
std::pair<std::string, std::string> splitCompany(std::string_view affiliation);

// A fax number or IP fax address holds printable ASCII only; a fax number
// (address type 0) no square brackets either.
bool isFaxNumberAcceptable(std::string_view bytes, std::uint8_t addressType);
// The fax number with every TAB turned into a space (address type 0).
std::string tabsToSpaces(std::string_view bytes);

// The detail page's numbers, judged by the fields' own rules (field_rules.h):
// a mailbox number of digits 1..999, a mailbox password empty or four digits,
// F and P codes of digits, space, "#" and "*", a relay station ID of digits
// 1..99, relay numbers as comma-separated items (one trailing comma
// ignored), at most 20, each "*", "**", "#1".."#9", a number 1..99, or such
// a number ending in "*" (read as a 0), two characters at most.
bool isMailboxNumberValid(std::string_view text);
bool isMailboxPasswordValid(std::string_view text);
bool isCodeTextValid(std::string_view text);
bool isRelayIdValid(std::string_view text);
bool isRelayListValid(std::string_view text);

// A line type other than outside line (0) and extension (1) is "none",
// whatever its value; such values arrive from other phonebooks.
inline bool isNoLineType(std::uint8_t lineType) {
    return lineType != 0 && lineType != 1;
}

// The line type an entry takes from the defaults: outside line and extension
// as they are, anything else "none" as 2. The default is a word; cutting it
// to the record's byte would turn 256 into an outside line.
inline std::uint8_t lineTypeOfDefault(std::uint16_t lineType) {
    return lineType == 0 || lineType == 1 ? static_cast<std::uint8_t>(lineType) : std::uint8_t{2};
}

// What an OK on the sheet changed, comparing every field of the records
// except the registration date.
enum class EntryChange {
    None,
    FavouriteOnly,  // only the favourites list: a tab-only rewrite keeps the date
    Content,
};
EntryChange compareEntries(const KojinRecord& opened, const KojinRecord& edited);

// Copies bytes into a fixed record buffer, cut so that no double-byte
// character is halved, and NUL-terminated.
template <std::size_t N>
void setRecordText(char (&buffer)[N], std::string_view bytes);
void setRecordText(char* buffer, std::size_t size, std::string_view bytes);
template <std::size_t N>
void setRecordText(char (&buffer)[N], std::string_view bytes) {
    setRecordText(buffer, N, bytes);
}

template <std::size_t N>
std::string_view recordBytes(const char (&buffer)[N]) {
    std::size_t length = 0;
    while (length < N && buffer[length] != '\0') ++length;
    return std::string_view(buffer, length);
}

}  // namespace zentorix::core::entry
