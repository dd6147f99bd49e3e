#pragma once

// The two changes the phonebook check offers, each one undoable step:
// rewriting fax numbers in one form, and merging entries that are one
// destination. Nothing is written until the user chooses one.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zentorix/core/document.h"
#include "zentorix/core/undo_history.h"
#include "zentorix/numbers/phonebook_check.h"

namespace zentorix::numbers {

// Undo kinds of the check's actions, beside the list's own.
inline constexpr core::UndoKind kRewriteNumbersUndo = static_cast<core::UndoKind>(110);
inline constexpr core::UndoKind kMergeEntriesUndo = static_cast<core::UndoKind>(111);

// One fax number before and after, as the store holds it (code-page bytes).
struct NumberRewrite {
    std::uint16_t id = 0;
    std::string before;
    std::string after;
};

struct RewritePlan {
    std::vector<NumberRewrite> rewrites;
    // Valid numbers left as they are because the form would change what is
    // dialled: "+" after a line prefix, or a form that does not read back as
    // the same number.
    std::size_t leftOut = 0;
    // Valid numbers left as they are because in the form the fax number
    // would no longer fit its field (an entry sheet or an import of the
    // exported book would refuse it).
    std::size_t tooLong = 0;
};

// The fax numbers that are valid and not yet written in form. Only the
// number is rewritten: the line prefix before it and the tail after it (an
// extension, digits sent after a pause) stay byte for byte. Only the entries
// listed in onlyIds when it is not empty.
RewritePlan planRewrites(const PhonebookSnapshot& book, const NumberReader& reader, NumberForm form, int codePage,
                         const std::vector<std::uint16_t>& onlyIds = {});

// Writes each entry's after (or, with back, its before) text; the rest of
// the record stays as stored. False at the first write the store refuses.
bool writeNumbers(const core::StoreApi& store, const std::vector<NumberRewrite>& rewrites, bool back);

// Merging duplicates into the entry kept.
struct MergePlan {
    struct GroupChange {
        std::uint16_t id = 0;
        std::vector<std::uint16_t> before;
        std::vector<std::uint16_t> after;
    };
    std::uint16_t keep = 0;
    std::vector<std::uint16_t> others;  // deleted
    std::vector<GroupChange> groups;    // groups that listed one of the others
    int favouriteBefore = 0;            // the kept entry's favourites list
    int favouriteAfter = 0;             // an entry holds one list: the kept one's, else the first other's
};

// Nothing when an entry or a group cannot be read.
std::optional<MergePlan> planMerge(const core::StoreApi& store, const PhonebookSnapshot& book, std::uint16_t keep,
                                   const std::vector<std::uint16_t>& others);

// Group members rewritten in place, stamp and date kept.
bool writeGroupMembers(const core::StoreApi& store, std::uint16_t groupId, const std::vector<std::uint16_t>& members,
                       std::uint16_t versionWord);

// The undoable steps; changed runs after each do, undo and redo (the
// window refills its list there). The others of a merge are deleted as the
// list's Delete deletes: at the next save.
core::UndoAction rewriteAction(const core::StoreApi& store, core::PhonebookDocument& document,
                               std::vector<NumberRewrite> rewrites, std::function<void()> changed);
core::UndoAction mergeAction(const core::StoreApi& store, core::PhonebookDocument& document, MergePlan plan,
                             std::uint16_t versionWord, std::function<void()> changed);

}  // namespace zentorix::numbers
