#pragma once

// The fax numbers a phonebook already holds, so that an import can count the
// incoming entries whose number is one of them written differently
// (03-1234-5678 against 0312345678, full-width digits, +81 3 1234 5678).
//
// Numbers are compared by the digits a fax driver dials for them: full-width
// digits folded, separators and the line prefix left out, and a number
// written with "+" turned into the digits dialled from the region; the tail
// after the number (an extension, digits sent after a pause) must be the
// same, as in the phonebook check. That needs the numbering plan only for "+" numbers, so an import
// of thousands of entries is not slowed by reading each one in full; Edit >
// Check Phonebook compares them fully.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "zentorix/core/store_binding.h"

namespace zentorix::numbers {

class KnownNumbers {
public:
    // An empty region is taken from the locale; without one, "+" numbers are
    // compared by their digits only.
    explicit KnownNumbers(std::string region = {}, int codePage = 0);

    // An entry of the phonebook (IP fax addresses are not numbers).
    void add(std::string_view faxNumber, std::uint8_t addressType);
    void add(const EntrySummary& entry);
    // Every individual entry of the open store; false when it cannot be walked.
    bool addAll(const core::StoreApi& store);
    // Whether an incoming fax number is the number of a known entry spelt
    // in another way. The same bytes are no other spelling.
    bool isRespelling(std::string_view faxNumber, std::uint8_t addressType) const;
    bool isRespelling(const KojinRecord& incoming) const;

private:
    // The number's digits as dialled from the region, then the tail's key.
    std::string dialledDigits(std::string_view faxNumber) const;
    std::string numberDigits(std::u16string_view number) const;

    std::string region_;
    int codePage_;
    std::unordered_map<std::string, std::vector<std::string>> spellings_;
};

}  // namespace zentorix::numbers
