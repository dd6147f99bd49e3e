#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "zentorix/favourites/favourite_names.h"

namespace zentorix::favourites {

// List 0 (the entries in no favourites list) and lists 1..5, as entry ids.
using Lists = std::array<std::vector<std::uint16_t>, kListCount + 1>;

// The copies of the lists and names that the favourites dialogs change;
// nothing reaches the document before the whole edit is confirmed.
class FavouritesEdit {
public:
    // hidden: entries waiting for their deletion, which are never shown.
    FavouritesEdit(Lists lists, Names names, std::function<bool(std::uint16_t)> hidden = {});

    const Lists& lists() const { return lists_; }
    const Names& names() const { return names_; }
    const std::vector<std::uint16_t>& members(int list) const { return lists_[index(list)]; }
    // The members a dialog shows: without the hidden entries.
    std::vector<std::uint16_t> shownMembers(int list) const;
    bool hasMembers(int list) const { return !shownMembers(list).empty(); }
    std::array<bool, kListCount> listsWithMembers() const;

    // Names of lists 1..5: typed text, cut as nameFromTyped() does.
    void setTypedName(int list, const QString& typed);
    const std::string& name(int list) const { return names_[index(list) - 1]; }

    // Moves every member of the list into list 0 (kept in id order) and
    // clears the list's name.
    void reset(int list);
    // The member dialog's copies of a list and of list 0, taken back on OK.
    void takeBack(int list, std::vector<std::uint16_t> members, std::vector<std::uint16_t> unlisted);

    NameCheck check() const { return checkNames(names_, listsWithMembers()); }

private:
    static std::size_t index(int list);

    Lists lists_;
    Names names_;
    std::function<bool(std::uint16_t)> hidden_;
};

// The member dialog's two lists: the candidates (list 0) and the members
// of one list. Moving an entry takes it out of one and appends it to the
// other, each id once.
struct MemberChoice {
    std::vector<std::uint16_t> candidates;
    std::vector<std::uint16_t> members;

    void add(const std::vector<std::uint16_t>& ids);
    void remove(const std::vector<std::uint16_t>& ids);
};

// A row of the list of the five lists: the list's caption (at most 15
// characters), eight spaces and the name as the store will keep it, or the
// no-list text for a list without a name.
QString listRowText(const QString& caption, std::string_view name, const QString& noListText);

// The member dialog's title: in English the title text before the list's
// caption, in Japanese after it; another language keeps the dialog's own
// title.
QString memberDialogTitle(const QString& language, const QString& titleText, const QString& caption,
                          const QString& ownTitle);

}  // namespace zentorix::favourites
