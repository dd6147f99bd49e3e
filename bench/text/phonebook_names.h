#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A phonebook's worth of typical rows: kanji names with kana readings (some
// in half-width katakana, as older devices store them), Japanese companies and
// Latin company names with katakana readings, and speed-dial numbers.
struct PhonebookRow {
    std::u16string name;
    std::u16string reading;
    std::u16string speedDial;
};

std::vector<PhonebookRow> makePhonebookRows(std::size_t count);
