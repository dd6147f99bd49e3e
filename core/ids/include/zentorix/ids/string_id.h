#pragma once

#include <array>
#include <cstddef>

namespace zentorix {

// Ids of the language modules' numbered texts; they keep their numbers so
// that every message lookup lines up with the modules.
enum class StringId : int {
#define ZENTORIX_STRING(name, id) name = id,
#include "zentorix/ids/string_ids.inc"
#undef ZENTORIX_STRING
};

// The count is spelled out: deducing an array of hundreds of elements from
// its initialiser takes a fold expression deeper than some compilers allow.
inline constexpr std::size_t kStringIdCount = 0
#define ZENTORIX_STRING(name, id) +1
#include "zentorix/ids/string_ids.inc"
#undef ZENTORIX_STRING
    ;

inline constexpr std::array<StringId, kStringIdCount> kAllStringIds = {
#define ZENTORIX_STRING(name, id) StringId::name,
#include "zentorix/ids/string_ids.inc"
#undef ZENTORIX_STRING
};

constexpr int toInt(StringId id) {
    return static_cast<int>(id);
}

// The five favourites list captions are consecutive: list n (1 … 5) is
// FavouritesList1Caption + n - 1.
constexpr StringId favouritesListCaption(int list) {
    return static_cast<StringId>(toInt(StringId::FavouritesList1Caption) + list - 1);
}

}  // namespace zentorix
