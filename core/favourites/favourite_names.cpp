/*
 * Converts favourites list names between typed text and the fixed code-page bytes each list keeps,
 * then checks and offers them. keptName gives a name's effective form: its first kNameBytes bytes,
 * up to the first space or control byte. checkNames compares names in that form. nameBlock packs
 * the stored names into one zero-filled block with kNameBytes per list, and choicesOf builds the
 * lists a picker or filter shows.
 */
#include "zentorix/favourites/favourite_names.h"

#include <algorithm>
#include <cstring>

#include "zentorix/platform/text_code_page.h"

namespace zentorix::favourites {

std::string nameFromTyped(const QString& typed) {
    platform::EncodedText encoded =
        platform::encodeToCodePage(typed.toStdU16String(), platform::Unmappable::Substitute);
    // Characters the code page cannot hold are substituted, not refused, and the bytes are then
    // cut to kNameBytes.
    return std::string(platform::cutToByteLimit(encoded.bytes, kNameBytes));
}

std::string_view keptName(std::string_view name) {
    name = name.substr(0, std::min(name.size(), kNameBytes));
    auto end = std::find_if(name.begin(), name.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        // A space (32), any control byte or DEL ends the kept name, so "Sales team" is kept as
        // "Sales".
        return byte < 33 || byte == 127;
    });
    return name.substr(0, static_cast<std::size_t>(end - name.begin()));
}

Names keptNames(const Names& names) {
    Names kept;
    for (std::size_t i = 0; i < names.size(); ++i) kept[i] = std::string(keptName(names[i]));
    return kept;
}

NameCheck checkNames(const Names& names, const std::array<bool, kListCount>& hasMembers) {
    Names kept = keptNames(names);
    for (std::size_t second = 1; second < kept.size(); ++second) {
        if (kept[second].empty()) continue;
        for (std::size_t first = 0; first < second; ++first) {
            // The later list is reported with a 1-based number: if lists 2 and 5 match, the result
            // is 5. Empty names never count as duplicates.
            if (kept[first] == kept[second]) return {NameProblem::Duplicate, static_cast<int>(second) + 1};
        }
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        // An empty name is a problem only for a list with members.
        if (hasMembers[i] && kept[i].empty()) return {NameProblem::Missing, static_cast<int>(i) + 1};
    }
    return {};
}

std::array<char, kListCount * kNameBytes + 1> nameBlock(const Names& names) {
    std::array<char, kListCount * kNameBytes + 1> block{};
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Each slot is exactly kNameBytes wide. A name that fills its slot gets no NUL of its own,
        // and the extra final byte only ends the whole block.
        std::memcpy(block.data() + i * kNameBytes, names[i].data(), std::min(names[i].size(), kNameBytes));
    }
    return block;
}

namespace {

// The named lists in list order, and the unnamed ones that `offerUnnamed` keeps.
template <typename OfferUnnamed>
std::vector<ListChoice> choicesOf(const Names& names, OfferUnnamed offerUnnamed) {
    std::vector<ListChoice> choices;
    for (int list = 1; list <= kListCount; ++list) {
        const std::string& name = names[static_cast<std::size_t>(list - 1)];
        // An unnamed list appears only when offerUnnamed keeps it; its name is then empty.
        if (!name.empty() || offerUnnamed(list)) choices.push_back({list, name});
    }
    return choices;
}

}  // namespace

std::vector<ListChoice> listChoices(const Names& names, int current) {
    // The current list is always offered, even when it has no name.
    return choicesOf(names, [current](int list) { return list == current; });
}

std::vector<ListChoice> filterChoices(const Names& names, const std::array<bool, kListCount>& hasMembers) {
    // Unnamed lists appear in the filter only while they have members.
    return choicesOf(names, [&hasMembers](int list) { return hasMembers[static_cast<std::size_t>(list - 1)]; });
}

}  // namespace zentorix::favourites
