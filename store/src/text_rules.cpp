#include "text_rules.h"

#include <cstring>

#include "zentorix/platform/code_page.h"

namespace zentorix::store {

bool isSjisLeadByte(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEF) || (b >= 0xFA && b <= 0xFC);
}

bool isSjisTrailByte(uint8_t b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

std::string_view withoutTrailingHalf(std::string_view text) {
    // Every lead byte is also a valid trail byte, and a byte that cannot lead
    // always ends a character. So the run of lead-capable bytes at the end
    // starts on a character boundary, and its length alone tells whether the
    // last byte begins a character of its own.
    std::size_t run = 0;
    while (run < text.size() && isSjisLeadByte(static_cast<uint8_t>(text[text.size() - 1 - run]))) ++run;
    return run % 2 == 1 ? text.substr(0, text.size() - 1) : text;
}

namespace {

struct Range {
    uint8_t low, high, tab;
};

uint8_t tabOfSingleByte(uint8_t b) {
    static constexpr Range kRanges[] = {
        {0xA7, 0xAB, 1}, {0xB1, 0xB5, 1}, {0xB6, 0xBA, 2},  {0xBB, 0xBF, 3},  {0xC0, 0xC4, 4},
        {0xAF, 0xAF, 4}, {0xC5, 0xC9, 5}, {0xCA, 0xCE, 6},  {0xCF, 0xD3, 7},  {0xAC, 0xAE, 8},
        {0xD4, 0xD6, 8}, {0xD7, 0xDB, 9}, {0xDC, 0xDD, 10}, {0xA6, 0xA6, 10}, {0xB0, 0xB0, 10},
    };
    for (const Range& r : kRanges) {
        if (b >= r.low && b <= r.high) return r.tab;
    }
    return 11;
}

uint8_t tabOfDoubleByte(uint8_t lead, uint8_t trail) {
    // Hiragana (lead 0x82) and katakana (lead 0x83), row by row.
    static constexpr Range kHiragana[] = {{0x9F, 0xA8, 1}, {0xA9, 0xB2, 2}, {0xB3, 0xBC, 3}, {0xBD, 0xC7, 4},
                                          {0xC8, 0xCC, 5}, {0xCD, 0xDB, 6}, {0xDC, 0xE0, 7}, {0xE1, 0xE6, 8},
                                          {0xE7, 0xEB, 9}, {0xEC, 0xF1, 10}};
    static constexpr Range kKatakana[] = {{0x40, 0x49, 1}, {0x4A, 0x53, 2}, {0x54, 0x5D, 3}, {0x5E, 0x68, 4},
                                          {0x69, 0x6D, 5}, {0x6E, 0x7C, 6}, {0x7D, 0x82, 7}, {0x83, 0x88, 8},
                                          {0x89, 0x8D, 9}, {0x8E, 0x93, 10}};
    if (lead == 0x81) return trail == 0x5B ? 10 : 11;
    const Range* table = nullptr;
    if (lead == 0x82) table = kHiragana;
    if (lead == 0x83) table = kKatakana;
    if (table == nullptr) return 11;
    for (int i = 0; i < 10; ++i) {
        if (trail >= table[i].low && trail <= table[i].high) return table[i].tab;
    }
    return 11;
}

}  // namespace

uint8_t tabOfReading(std::string_view reading) {
    if (reading.empty()) return 11;
    const auto first = static_cast<uint8_t>(reading[0]);
    if (!platform::isLeadByte(first)) return tabOfSingleByte(first);
    const uint8_t second = reading.size() > 1 ? static_cast<uint8_t>(reading[1]) : 0;
    return tabOfDoubleByte(first, second);
}

std::string_view bufferText(const char* buffer, std::size_t size) {
    if (buffer == nullptr || size == 0) return {};
    return std::string_view(buffer, strnlen(buffer, size - 1));
}

bool copyToBuffer(std::string_view text, char* buffer, std::size_t size) {
    if (text.size() + 1 > size) return false;
    if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return true;
}

}  // namespace zentorix::store
