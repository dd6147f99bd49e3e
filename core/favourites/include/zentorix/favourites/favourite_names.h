#pragma once

// The five favourites-list names: what a typed name becomes in the code
// page, what the store keeps of it, and the two checks every name must pass
// before the lists are written.

#include <QString>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/store.h"

namespace zentorix::favourites {

inline constexpr int kListCount = TL_FAVOURITE_COUNT;
inline constexpr std::size_t kNameBytes = TL_FAVOURITE_NAME_SIZE;

// Names of lists 1..5 (index 0..4) in code-page bytes, at most 16 each.
using Names = std::array<std::string, kListCount>;

// A typed name in the code page of record texts ('?' for a character it
// cannot hold), cut to 16 bytes without leaving half a double-byte character.
std::string nameFromTyped(const QString& typed);

// The part of a name the store keeps: it ends a name at the first byte
// below 33 (space, control character) or equal to 127, so "Fax A" is kept
// as "Fax".
std::string_view keptName(std::string_view name);

// The five names as the store will keep them.
Names keptNames(const Names& names);

// What the favourites combo of an entry or group sheet offers: the named
// lists in list order, and the sheet's own list even when it has no name
// (such files come from other programs, or from a list emptied and then
// restored by Undo), so that confirming the sheet keeps the entry in it.
struct ListChoice {
    int list = 0;      // 1..5
    std::string name;  // code-page bytes; empty for an unnamed list
};
std::vector<ListChoice> listChoices(const Names& names, int current);
// What the main window's list filter offers: the named lists and every list
// that holds entries without a name, so that its members can be listed.
std::vector<ListChoice> filterChoices(const Names& names, const std::array<bool, kListCount>& hasMembers);

enum class NameProblem {
    None,
    Duplicate,  // two lists would be stored under the same name
    Missing,    // a list with members would be stored without a name
};

struct NameCheck {
    NameProblem problem = NameProblem::None;
    int list = 0;  // 1..5: the list to select (the second of two duplicates)
};

// Both checks on the names as the store will keep them: duplicates first,
// then a list that has members but no name.
NameCheck checkNames(const Names& names, const std::array<bool, kListCount>& hasMembers);

// The 80 bytes of TL_writeOkonomi number 0: each name zero-filled to 16
// bytes (a 16-byte name has no NUL), with a NUL after the last place.
std::array<char, kListCount * kNameBytes + 1> nameBlock(const Names& names);

}  // namespace zentorix::favourites
