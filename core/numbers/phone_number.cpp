#include "zentorix/numbers/phone_number.h"

#include <phonenumbers/phonenumberutil.h>

#include <QString>
#include <algorithm>
#include <set>

namespace zentorix::numbers {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

const PhoneNumberUtil& util() {
    return *PhoneNumberUtil::GetInstance();
}

// UTF-8 for the library, with the dashes a Japanese keyboard gives in place
// of a hyphen made plain; the library folds full-width digits itself.
std::string libraryText(std::u16string_view text) {
    std::u16string plain(text);
    for (char16_t& c : plain) {
        if (c == u'\u30FC' || c == u'\u2015' || c == u'\u2212' || c == u'\u2010' || c == u'\u2011') c = u'-';
    }
    return QString::fromStdU16String(plain).toStdString();
}

bool hasDigit(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(),
                       [](char16_t c) { return (c >= u'0' && c <= u'9') || (c >= u'\uFF10' && c <= u'\uFF19'); });
}

}  // namespace

bool isKnownRegion(std::string_view region) {
    std::set<std::string> regions;
    util().GetSupportedRegions(&regions);
    return regions.contains(std::string(region));
}

std::vector<std::string> knownRegions() {
    std::set<std::string> regions;
    util().GetSupportedRegions(&regions);
    return {regions.begin(), regions.end()};
}

NumberReader::NumberReader(std::string region) : region_(std::move(region)) {
    util().GetNddPrefixForRegion(region_, true, &trunkPrefix_);
}

namespace {

// Written as dialled inside the country: no "+" and no international
// prefix before it, read in the region's own plan.
bool isWrittenNationally(const PhoneNumber& number) {
    return number.country_code_source() == PhoneNumber::FROM_DEFAULT_COUNTRY ||
           number.country_code_source() == PhoneNumber::FROM_NUMBER_WITHOUT_PLUS_SIGN;
}

}  // namespace

bool NumberReader::lacksTrunkPrefix(const std::string& text, const PhoneNumber& parsed) const {
    if (trunkPrefix_.empty()) return false;
    std::string typed = text;
    util().NormalizeDigitsOnly(&typed);
    if (typed.starts_with(trunkPrefix_)) return false;
    // Only now is it worth asking how the number was written.
    PhoneNumber kept;
    if (util().ParseAndKeepRawInput(text, region_, &kept) != PhoneNumberUtil::NO_PARSING_ERROR ||
        !isWrittenNationally(kept))
        return false;
    // Dialled at home, the number begins with the trunk prefix wherever the
    // region's national form writes one ("03-1234-5678"); the library reads
    // "3-1234-5678" as that number too, but a fax driver dials what is there.
    std::string national;
    util().Format(parsed, PhoneNumberUtil::NATIONAL, &national);
    util().NormalizeDigitsOnly(&national);
    return national.starts_with(trunkPrefix_);
}

NumberStatus NumberReader::parse(std::u16string_view number, PhoneNumber& parsed) const {
    if (!hasDigit(number)) {
        bool blank = std::all_of(number.begin(), number.end(), [](char16_t c) { return c == u' ' || c == u'\u3000'; });
        return blank ? NumberStatus::Empty : NumberStatus::Unreadable;
    }
    const std::string text = libraryText(number);
    if (util().Parse(text, region_, &parsed) != PhoneNumberUtil::NO_PARSING_ERROR) return NumberStatus::Unreadable;
    if (lacksTrunkPrefix(text, parsed)) return NumberStatus::LacksTrunkPrefix;
    return util().IsValidNumber(parsed) ? NumberStatus::Valid : NumberStatus::Invalid;
}

NumberReading NumberReader::read(std::u16string_view number) const {
    NumberReading reading;
    PhoneNumber parsed;
    reading.status = parse(number, parsed);
    if (reading.status == NumberStatus::Valid || reading.status == NumberStatus::Invalid)
        util().Format(parsed, PhoneNumberUtil::E164, &reading.e164);
    return reading;
}

std::optional<std::string> NumberReader::format(std::u16string_view number, NumberForm form) const {
    PhoneNumber parsed;
    if (parse(number, parsed) != NumberStatus::Valid) return std::nullopt;
    std::string text;
    switch (form) {
        // A number of another country is written as dialled from this one.
        case NumberForm::National:
            util().FormatOutOfCountryCallingNumber(parsed, region_, &text);
            break;
        case NumberForm::Digits:
            util().FormatOutOfCountryCallingNumber(parsed, region_, &text);
            std::erase_if(text, [](char c) { return c < '0' || c > '9'; });
            break;
        case NumberForm::International:
            util().Format(parsed, PhoneNumberUtil::INTERNATIONAL, &text);
            break;
    }
    return text;
}

std::string plainNumberKey(std::u16string_view number) {
    // The library takes a number from its first digit or "+" and reads
    // separators between digits as nothing, except in numbers of fewer than
    // three digits ("12" is read, "1-2" is not a number), and not in texts
    // longer than it reads.
    constexpr std::size_t kLongestRead = 250;
    constexpr std::size_t kFewestDigits = 3;
    if (number.size() >= kLongestRead) return {};
    std::string key;
    std::size_t at = number.find_first_not_of(u' ');
    if (at == std::u16string_view::npos) return {};
    if (number[at] == u'+') {
        key.push_back('+');
        ++at;
        // "+" must be followed by a digit.
        if (at == number.size() || number[at] < u'0' || number[at] > u'9') return {};
    }
    std::size_t digits = 0;
    for (; at < number.size(); ++at) {
        const char16_t c = number[at];
        if (c >= u'0' && c <= u'9') {
            key.push_back(static_cast<char>(c));
            ++digits;
        } else if (c != u'-' && c != u' ') {
            return {};
        }
    }
    return digits >= kFewestDigits ? key : std::string{};
}

NumberReading NumberReadings::read(std::u16string_view number) {
    std::string key = plainNumberKey(number);
    if (key.empty()) return reader_.read(number);
    auto found = byDigits_.find(key);
    if (found != byDigits_.end()) return found->second;
    NumberReading reading = reader_.read(number);
    byDigits_.emplace(std::move(key), reading);
    return reading;
}

bool isFullWidthNumberCharacter(char16_t c) {
    return (c >= u'\uFF01' && c <= u'\uFF5E') || c == u'\u3000' || c == u'\u30FC' || c == u'\u2015' || c == u'\u2212';
}

bool hasFullWidthNumberCharacters(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), isFullWidthNumberCharacter);
}

}  // namespace zentorix::numbers
