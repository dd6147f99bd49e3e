/*
 * Holds an editing copy of the favourites. lists_ is indexed by list number, with list 0 holding
 * entries in no list; names_ is indexed by list - 1; and an optional predicate hides some ids.
 * setTypedName, reset and takeBack each change one numbered list, and list 0 is where reset
 * returns that list's members. takeBack merges back the hidden entries its dialog never saw.
 * MemberChoice moves ids between candidates and members, and the free functions build row text and
 * a dialog title.
 */
#include "zentorix/favourites/favourites_edit.h"

#include <algorithm>
#include <stdexcept>

#include "zentorix/language/language_names.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::favourites {

namespace {

// listRowText cuts captions to this many UTF-16 units.
constexpr qsizetype kCaptionLength = 15;

void moveIds(std::vector<std::uint16_t>& from, std::vector<std::uint16_t>& to, const std::vector<std::uint16_t>& ids) {
    for (std::uint16_t id : ids) {
        auto found = std::find(from.begin(), from.end(), id);
        if (found == from.end()) continue;  // not in the source: nothing to move
        from.erase(found);
        // An id already in the target is not added twice, but it is still removed from the source.
        if (std::find(to.begin(), to.end(), id) == to.end()) to.push_back(id);
    }
}

}  // namespace

FavouritesEdit::FavouritesEdit(Lists lists, Names names, std::function<bool(std::uint16_t)> hidden)
    : lists_(std::move(lists)), names_(std::move(names)), hidden_(std::move(hidden)) {
    // Names are cut to kNameBytes here without regard to double-byte character boundaries.
    for (std::string& name : names_) name = name.substr(0, std::min(name.size(), kNameBytes));
}

std::size_t FavouritesEdit::index(int list) {
    // The valid range is 0..kListCount inclusive, so lists_ holds kListCount + 1 lists.
    if (list < 0 || list > kListCount) throw std::out_of_range("favourites list number");
    return static_cast<std::size_t>(list);
}

std::vector<std::uint16_t> FavouritesEdit::shownMembers(int list) const {
    std::vector<std::uint16_t> shown;
    for (std::uint16_t id : lists_[index(list)]) {
        // With no predicate, nothing is hidden.
        if (!hidden_ || !hidden_(id)) shown.push_back(id);
    }
    return shown;
}

std::array<bool, kListCount> FavouritesEdit::listsWithMembers() const {
    std::array<bool, kListCount> has{};
    for (int list = 1; list <= kListCount; ++list) has[static_cast<std::size_t>(list - 1)] = hasMembers(list);
    return has;
}

void FavouritesEdit::setTypedName(int list, const QString& typed) {
    if (list == 0) return;  // list 0 has no name
    // names_ is offset by one: list 1 is names_[0].
    names_[index(list) - 1] = nameFromTyped(typed);
}

void FavouritesEdit::reset(int list) {
    if (list == 0) return;
    std::vector<std::uint16_t>& members = lists_[index(list)];
    std::vector<std::uint16_t>& unlisted = lists_[0];
    for (std::uint16_t id : members) {
        // Members join list 0 without duplicates. List 0 is then sorted by id, so its previous
        // order is lost.
        if (std::find(unlisted.begin(), unlisted.end(), id) == unlisted.end()) unlisted.push_back(id);
    }
    std::sort(unlisted.begin(), unlisted.end());
    members.clear();
    names_[index(list) - 1].clear();
}

void FavouritesEdit::takeBack(int list, std::vector<std::uint16_t> members, std::vector<std::uint16_t> unlisted) {
    if (list == 0) return;
    // The dialog saw only the shown entries: the hidden ones stay where they were.
    auto keepHidden = [this](const std::vector<std::uint16_t>& before, std::vector<std::uint16_t>& after) {
        if (!hidden_) return;
        for (std::uint16_t id : before) {
            if (hidden_(id) && std::find(after.begin(), after.end(), id) == after.end()) after.push_back(id);
        }
    };
    // Both merges read the old lists_ and must run before the moves below replace them.
    keepHidden(lists_[index(list)], members);
    keepHidden(lists_[0], unlisted);
    lists_[index(list)] = std::move(members);
    lists_[0] = std::move(unlisted);
}

void MemberChoice::add(const std::vector<std::uint16_t>& ids) {
    moveIds(candidates, members, ids);
}

void MemberChoice::remove(const std::vector<std::uint16_t>& ids) {
    moveIds(members, candidates, ids);
}

QString listRowText(const QString& caption, std::string_view name, const QString& noListText) {
    std::string_view kept = keptName(name);
    QString shownName = kept.empty() ? noListText : QString::fromStdU16String(platform::decodeFromCodePage(kept).text);
    // The caption and name are separated by eight spaces; a name that keeps nothing shows
    // noListText.
    return caption.left(kCaptionLength) + QStringLiteral("        ") + shownName;
}

QString memberDialogTitle(const QString& language, const QString& titleText, const QString& caption,
                          const QString& ownTitle) {
    if (language == QLatin1String(language::kEnglish)) return titleText + caption;
    if (language == QLatin1String(language::kJapanese)) return caption + titleText;
    // Any language other than English or Japanese gets ownTitle unchanged.
    return ownTitle;
}

}  // namespace zentorix::favourites
