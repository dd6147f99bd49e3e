#pragma once

// Telephone numbers read, judged and written by the library made for them.
// Its metadata is loaded once per process, on first use.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace i18n::phonenumbers {
class PhoneNumber;
}

namespace zentorix::numbers {

// How a rewrite writes a number.
enum class NumberForm {
    National,       // 03-1234-5678: the region's own grouping, with the trunk prefix
    Digits,         // 0312345678
    International,  // +81 3-1234-5678
};

enum class NumberStatus {
    Empty,       // nothing to read (no digits at all)
    Unreadable,  // not a telephone number
    Invalid,     // read, but no number of the region's plan
    // Written as dialled at home ("3-1234-5678") but without the trunk prefix
    // the region's national form begins with: dialled as stored it reaches
    // no number, so it is neither valid nor a spelling of the full number.
    LacksTrunkPrefix,
    Valid,
};

struct NumberReading {
    NumberStatus status = NumberStatus::Empty;
    std::string e164;  // "+81312345678" when the text reads as a number, valid or not
};

// Whether the region code (ISO 3166, "JP") is one the library has a
// numbering plan for.
bool isKnownRegion(std::string_view region);
// Every such region code, sorted.
std::vector<std::string> knownRegions();

// Reads numbers written as in one region (a number with "+" may name
// another).
class NumberReader {
public:
    explicit NumberReader(std::string region);
    const std::string& region() const { return region_; }

    // The number without dial characters (see dial_string.h).
    NumberReading read(std::u16string_view number) const;
    // The valid number written in form; nothing when it is not valid.
    std::optional<std::string> format(std::u16string_view number, NumberForm form) const;

private:
    NumberStatus parse(std::u16string_view number, i18n::phonenumbers::PhoneNumber& parsed) const;
    bool lacksTrunkPrefix(const std::string& text, const i18n::phonenumbers::PhoneNumber& parsed) const;

    std::string region_;
    std::string trunkPrefix_;  // "0" in JP; empty where the plan has none
};

// The numbers of one run over a phonebook, each distinct number read once. A
// number written with ASCII digits, spaces and hyphens alone (and a leading
// "+") reads as its digits do, whatever its spelling: "03-1234-5678",
// "0312345678" and "03 1234 5678" are one library read. Anything else is read
// in full every time. Not shared between threads.
class NumberReadings {
public:
    explicit NumberReadings(const NumberReader& reader) : reader_(reader) {}
    NumberReading read(std::u16string_view number);

private:
    const NumberReader& reader_;
    std::unordered_map<std::string, NumberReading> byDigits_;
};

// The key a number reads by when its spelling cannot change its reading: "+"
// (when it begins with one) and its digits; empty for any other number.
std::string plainNumberKey(std::u16string_view number);

// Full-width digits, letters and symbols (U+FF01..U+FF5E), the ideographic
// space and the dashes typed in their place (ー, ―, −).
bool isFullWidthNumberCharacter(char16_t c);
bool hasFullWidthNumberCharacters(std::u16string_view text);

}  // namespace zentorix::numbers
