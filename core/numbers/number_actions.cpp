/*
 * Builds and applies the two changes the phonebook check offers. planRewrites decodes and splits
 * each fax number, keeping a rewrite only when it reads back as the same valid number, fits the
 * field and differs from the stored bytes; writeNumbers then writes the rewrites record by record.
 * planMerge gathers the entries to drop, the favourites list the kept entry ends with, and each
 * affected group's member list before and after; writeGroupMembers writes one such list.
 * rewriteAction and mergeAction wrap these in undo actions whose closures share the plan and hold
 * the store and document by reference, so both must outlive the action.
 */
#include "zentorix/numbers/number_actions.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "zentorix/core/entry/field_rules.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/numbers/dial_string.h"
#include "zentorix/platform/text_code_page.h"

namespace zentorix::numbers {

namespace {

bool isAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool contains(const std::vector<std::uint16_t>& ids, std::uint16_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// What a rewrite writes is only digits and the plain separators, and reads
// back as the valid number it replaces.
bool dialsTheSameNumber(const NumberReader& reader, const std::string& written, const std::string& e164) {
    // Any character besides digits, '+', hyphen, brackets and space fails before the text is read
    // again.
    if (written.find_first_not_of("0123456789+-() ") != std::string::npos) return false;
    // Widening byte by byte is enough here because the text was just checked to be ASCII.
    NumberReading again = reader.read(std::u16string(written.begin(), written.end()));
    return again.status == NumberStatus::Valid && again.e164 == e164;
}

}  // namespace

RewritePlan planRewrites(const PhonebookSnapshot& book, const NumberReader& reader, NumberForm form, int codePage,
                         const std::vector<std::uint16_t>& onlyIds) {
    RewritePlan plan;
    for (const CheckedEntry& entry : book.entries) {
        // Entries with a nonzero address type, and any entry outside a non-empty onlyIds, are
        // passed over without being counted.
        if (entry.addressType != 0 || (!onlyIds.empty() && !contains(onlyIds, entry.id))) continue;
        std::u16string text = isAscii(entry.faxNumber) ? std::u16string(entry.faxNumber.begin(), entry.faxNumber.end())
                                                       : platform::decodeFromCodePage(entry.faxNumber, codePage).text;
        // Splitting with the reader's region keeps a JP caller-ID prefix in the prefix, so it is
        // never reformatted.
        DialString parts = splitDialString(text, reader.region());
        NumberReading reading = reader.read(parts.number);
        // Numbers that are not valid, or that the reader cannot format, are skipped without being
        // counted in leftOut.
        if (reading.status != NumberStatus::Valid) continue;
        std::optional<std::string> formatted = reader.format(parts.number, form);
        if (!formatted) continue;
        // A line is taken before the number is dialled, so no "+" can follow.
        if ((form == NumberForm::International && !parts.prefix.empty()) ||
            !dialsTheSameNumber(reader, *formatted, reading.e164)) {
            ++plan.leftOut;
            continue;
        }
        std::u16string rewritten = withNumber(parts, std::u16string(formatted->begin(), formatted->end()));
        platform::EncodedText bytes = platform::encodeToCodePage(rewritten, codePage);
        // An entry already in the form re-encodes to its stored bytes and is skipped uncounted.
        // Text the code page cannot encode counts as left out.
        if (bytes.complete() && bytes.bytes == entry.faxNumber) continue;
        if (!bytes.complete()) {
            ++plan.leftOut;
            continue;
        }
        // The limit is compared with the encoded bytes, since the field is measured in bytes, not
        // characters.
        if (bytes.bytes.size() > core::entry::fieldByteLimit(core::entry::RecordField::FaxNumber)) {
            ++plan.tooLong;
            continue;
        }
        // before holds the stored bytes, so an undo writes back exactly what was there.
        plan.rewrites.push_back({entry.id, entry.faxNumber, bytes.bytes});
    }
    return plan;
}

bool writeNumbers(const core::StoreApi& store, const std::vector<NumberRewrite>& rewrites, bool back) {
    for (const NumberRewrite& rewrite : rewrites) {
        KojinRecord record{};
        if (store.TL_readKojin(&record, rewrite.id) != TL_OK) return false;
        const std::string& text = back ? rewrite.before : rewrite.after;
        // The field is zero-filled and the copy stops one byte short of its end, so a too-long
        // text is cut and still ends in NUL.
        std::memset(record.faxNumber, 0, sizeof record.faxNumber);
        std::memcpy(record.faxNumber, text.data(), std::min(text.size(), sizeof record.faxNumber - 1));
        std::uint16_t id = rewrite.id;
        // A refused read or write returns at once, leaving the rewrites before it written.
        if (store.TL_writeKojin(&record, &id, 0xFFFF, 0) != TL_OK) return false;
    }
    return true;
}

std::optional<MergePlan> planMerge(const core::StoreApi& store, const PhonebookSnapshot& book, std::uint16_t keep,
                                   const std::vector<std::uint16_t>& others) {
    MergePlan plan;
    plan.keep = keep;
    // others keeps its order with duplicates and keep removed.
    for (std::uint16_t id : others) {
        if (id != keep && !contains(plan.others, id)) plan.others.push_back(id);
    }
    KojinRecord kept{};
    if (store.TL_readKojin(&kept, keep) != TL_OK) return std::nullopt;
    plan.favouriteBefore = plan.favouriteAfter = kept.favourite;
    for (std::uint16_t id : plan.others) {
        KojinRecord other{};
        if (store.TL_readKojin(&other, id) != TL_OK) return std::nullopt;
        // The kept entry's list wins unless it is 0. Otherwise the first nonzero list among the
        // others, in order, is taken: with kept 0 and others holding 0 and 3, favouriteAfter is 3.
        if (plan.favouriteAfter == 0) plan.favouriteAfter = other.favourite;
    }
    for (const CheckedGroup& group : book.groups) {
        if (std::none_of(group.members.begin(), group.members.end(),
                         [&](std::uint16_t member) { return contains(plan.others, member); })) {
            continue;
        }
        // Read again whole: the snapshot leaves out members waiting for deletion,
        // which must stay in the group for an undo of their deletion.
        core::group::GroupRead read = core::group::readGroup(store, group.id, {});
        if (!read.group) return std::nullopt;
        MergePlan::GroupChange change{group.id, read.group->members, {}};
        // Each member that is one of the others becomes keep, and a repeat is dropped at its later
        // place. Merging 7 into 5, members [7, 9, 5] become [5, 9].
        for (std::uint16_t member : change.before) {
            std::uint16_t now = contains(plan.others, member) ? keep : member;
            if (!contains(change.after, now)) change.after.push_back(now);
        }
        plan.groups.push_back(std::move(change));
    }
    return plan;
}

bool writeGroupMembers(const core::StoreApi& store, std::uint16_t groupId, const std::vector<std::uint16_t>& members,
                       std::uint16_t versionWord) {
    // The group is read again so that its stored record and stamp are written back unchanged
    // beside the new member list.
    core::group::GroupRead read = core::group::readGroup(store, groupId, {});
    if (!read.group) return false;
    std::vector<std::uint16_t> ids = members;
    std::uint16_t id = groupId;
    return store.TL_writeGroup(&read.group->record, &id, static_cast<std::uint16_t>(ids.size()), ids.data(),
                               versionWord, read.group->stamp.unlimited, 0) == TL_OK;
}

core::UndoAction rewriteAction(const core::StoreApi& store, core::PhonebookDocument& document,
                               std::vector<NumberRewrite> rewrites, std::function<void()> changed) {
    // The list is shared so that apply, revert and reapply all write from the one copy.
    auto shared = std::make_shared<std::vector<NumberRewrite>>(std::move(rewrites));
    auto step = [&store, &document, shared, changed](bool back) {
        return [&store, &document, shared, changed, back] {
            // The result of writeNumbers is not checked: the document is marked modified and
            // changed runs in every case.
            writeNumbers(store, *shared, back);
            document.setModified(true);
            if (changed) changed();
        };
    };
    core::UndoAction action;
    action.kind = kRewriteNumbersUndo;
    action.apply = step(false);
    action.revert = step(true);
    action.reapply = step(false);
    return action;
}

core::UndoAction mergeAction(const core::StoreApi& store, core::PhonebookDocument& document, MergePlan plan,
                             std::uint16_t versionWord, std::function<void()> changed) {
    auto shared = std::make_shared<MergePlan>(std::move(plan));
    // Empty until the first forward run registers the deferred deletion. Later redos switch that
    // same deletion back into effect instead of adding another.
    auto deletion = std::make_shared<std::optional<std::size_t>>();
    auto forward = [&store, &document, shared, deletion, versionWord, changed] {
        for (const auto& group : shared->groups) writeGroupMembers(store, group.id, group.after, versionWord);
        // Favourites move only when the plan changes the list.
        if (shared->favouriteAfter != shared->favouriteBefore)
            document.moveToFavourites(shared->keep, shared->favouriteAfter);
        if (*deletion) {
            document.setDeferredInEffect(**deletion, true);
        } else {
            *deletion = document.addDeferredDeletion(core::UndoKind::Delete, shared->others);
        }
        document.setModified(true);
        if (changed) changed();
    };
    core::UndoAction action;
    action.kind = kMergeEntriesUndo;
    action.apply = forward;
    action.reapply = forward;
    // Revert runs forward's steps in reverse order: deletion out of effect, favourites restored,
    // then each group's before list written, which still holds members pending deletion.
    action.revert = [&store, &document, shared, deletion, versionWord, changed] {
        if (*deletion) document.setDeferredInEffect(**deletion, false);
        if (shared->favouriteAfter != shared->favouriteBefore)
            document.moveToFavourites(shared->keep, shared->favouriteBefore);
        for (const auto& group : shared->groups) writeGroupMembers(store, group.id, group.before, versionWord);
        document.setModified(true);
        if (changed) changed();
    };
    return action;
}

}  // namespace zentorix::numbers
