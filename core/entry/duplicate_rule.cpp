/*
 * Reduces an individual entry's key fields to a 16-bit check value for finding duplicates, and
 * builds that key from either a full record or a list summary.
 */
#include "zentorix/core/entry/duplicate_rule.h"

#include <cstring>

namespace zentorix::core::entry {

std::uint16_t duplicateCheckValue(std::string_view key) {
    std::uint32_t value = 0;
    for (char c : key) {
        // Each char is sign-extended first, so a byte above 0x7F adds a negative amount that wraps
        // modulo 2^32 before the remainder. For example, "AB" gives 65, then (65*256+66) % 65521 =
        // 16706.
        const auto s = static_cast<std::int32_t>(static_cast<std::int8_t>(c));
        value = (value * 256u + static_cast<std::uint32_t>(s)) % 65521u;
    }
    return static_cast<std::uint16_t>(value);
}

namespace {

template <std::size_t N>
std::string field(const char (&text)[N]) {
    // strnlen stops at the first NUL or at N, so a field that fills its array without a terminator
    // is still read only within the array.
    return std::string(text, strnlen(text, N));
}

}  // namespace

std::string IndividualKey::concatenated() const {
    // The fields are joined without separators, and addressType is appended as decimal digits.
    return name + reading + affiliation + faxNumber + std::to_string(addressType);
}

IndividualKey keyOf(const KojinRecord& record) {
    return {field(record.name), field(record.reading), field(record.affiliation), field(record.faxNumber),
            record.addressType};
}

IndividualKey keyOf(const EntrySummary& summary) {
    return {field(summary.name), field(summary.reading), field(summary.affiliation), field(summary.faxNumber),
            summary.addressType};
}

}  // namespace zentorix::core::entry
