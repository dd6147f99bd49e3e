// Create New Group Entry and Open Entry of a group: the group sheet, then
// the write through the store and the refresh of list, pane and title.

#include <QDateTime>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/core/group/member_rows.h"
#include "zentorix/group/group_entry_sheet.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/list/record_text.h"

namespace zentorix::gui {

namespace {

// The groups waiting for their deletion still hold their slots in the store.
std::size_t pendingGroupCount(core::PhonebookDocument& document) {
    // Counts group ids among the pending deletions and among the deferred deletions that are in
    // effect.
    std::size_t count = 0;
    for (uint16_t id : document.pendingDeletions()) count += core::isGroupId(id) ? 1 : 0;
    for (const core::DeferredDeletion& deletion : document.deferredDeletions()) {
        // Deferred deletions not in effect do not hold slots and are skipped.
        if (!deletion.inEffect) continue;
        for (uint16_t id : deletion.ids) count += core::isGroupId(id) ? 1 : 0;
    }
    return count;
}

}  // namespace

void MainWindow::openGroupEntry(uint16_t id) {
    // An id of 0 asks for a new group.
    const bool isNew = id == 0;
    const core::StoreApi& store = application_.store();
    core::Prompt& prompt = application_.prompt();
    const language::LanguageModule& texts = application_.texts();
    auto warn = [&](const QString& message) {
        prompt.message(message, core::PromptButtons::Ok, core::PromptIcon::Warning);
    };
    auto isPending = [this](uint16_t entry) { return document_->isDeletionPending(entry); };
    const QDate today = QDateTime::currentDateTimeUtc().date();
    const auto todayYear = static_cast<uint16_t>(today.year());
    // Month and day packed into one word: 15 March gives 3 * 256 + 15 = 783.
    const auto todayMonthDay = static_cast<uint16_t>(today.month() * 256 + today.day());

    group::GroupSheetSetup setup;
    setup.mode = isNew ? group::GroupSheetMode::New : group::GroupSheetMode::Open;
    setup.oldFormat = document_->isOldFormat();
    setup.favouriteNames = favouriteNames_;
    if (isNew) {
        // Old-format documents get no new group; the command returns without a message.
        if (document_->isOldFormat()) return;
        uint16_t individuals = 0, groups = 0, ipFax = 0;
        // A nonzero return from the count read is a failure, and no sheet is opened.
        if (store.TL_readDataCount(&individuals, &groups, &ipFax) != 0) {
            warn(texts.text(StringId::EntryCountReadFailed).replace("%d-%d", "46-60"));
            return;
        }
        // The store's group count still includes groups waiting for deletion, so the limit is
        // raised by them: with 2 pending, a new group is refused once groups reaches TL_MAX_GROUPS
        // + 2.
        if (groups >= pendingGroupCount(*document_) + TL_MAX_GROUPS) {
            warn(texts.text(StringId::GroupsFull));
            return;
        }
        setup.opened.record.regYear = todayYear;
        setup.opened.record.regMonthDay = todayMonthDay;
        // A new group gets today as its registration date and starts with limitLifted set.
        setup.opened.limitLifted = true;
    } else {
        // A group that cannot be read whole is not opened: OK would write
        // the part that was read over it.
        core::group::GroupRead read = core::group::readGroup(store, id, isPending);
        // An empty group means the read failed; failedStep names where, for the failure message.
        if (!read.group) {
            showGroupReadFailure(static_cast<int>(read.failedStep));
            return;
        }
        setup.opened.record = read.group->record;
        setup.opened.members = std::move(read.group->members);
        setup.opened.limitLifted = read.group->limitLifted;
    }
    // The individuals offered as members are read for new and existing groups alike; a failed read
    // stops the sheet from opening.
    core::group::MemberRows individuals = core::group::readMemberRows(store, isPending);
    if (individuals.failedStep != core::group::TabWalkStep::None) {
        showGroupReadFailure(static_cast<int>(individuals.failedStep));
        return;
    }
    setup.individuals = std::move(individuals.rows);
    // The duplicate check gets this group's id, 0 for a new one, along with the name and reading
    // to compare.
    setup.findDuplicate = [&store, id, isPending](const std::string& name, const std::string& reading) {
        return core::group::findDuplicateGroup(store, name, reading, id, isPending);
    };
    const int column = controller_->effectiveSortColumn();
    // The sheet is told the display item of the list's sort column, or -1 when the list is
    // unsorted.
    setup.sortItem = column >= 0 ? model_.itemOfColumn(column) : -1;
    setup.ascending = controller_->ascending();
    setup.individualIcon = list::individualEntryIcon();
    setup.showHelp = [this](int contextId) { showHelp(contextId); };
    // A copy is kept because setup is moved into the sheet below, while the save still needs the
    // state as it was opened.
    const core::group::GroupState opened = setup.opened;
    uint16_t savedId = 0;
    // Returns false when the write failed or the store is full, and true otherwise, including when
    // nothing changed.
    setup.save = [&](const core::group::GroupState& edited) {
        core::group::GroupSaveRequest request;
        request.newGroup = isNew;
        request.id = id;
        request.opened = opened;
        request.edited = edited;
        request.todayYear = todayYear;
        request.todayMonthDay = todayMonthDay;
        request.versionWord = application_.versionWord();
        // The group as it was, with its members and favourites list, for Undo.
        core::undo::ChangeRecorder recorder(store, {});
        // saveGroup is given a callback that clears the list controller's history.
        switch (core::group::saveGroup(
            store, *document_, [this] { controller_->clearHistory(); }, request)) {
            case core::group::GroupSaveOutcome::NothingChanged:
                // Nothing changed: no Undo step is pushed and savedId stays 0, so the entry is not
                // shown again afterwards.
                return true;
            case core::group::GroupSaveOutcome::Failed:
                warn(texts.text(StringId::GroupWriteFailed));
                return false;
            case core::group::GroupSaveOutcome::StoreFull:
                warn(texts.text(StringId::GroupsFull));
                return false;
            // A failed cleanup still reports a failed member read, then goes on to record the edit
            // and return true.
            case core::group::GroupSaveOutcome::CleanupFailed:
                // The group is written all the same; the list shows it.
                showGroupReadFailure(static_cast<int>(core::group::GroupReadStep::Member));
                break;
            case core::group::GroupSaveOutcome::Written:
            case core::group::GroupSaveOutcome::FavouriteRewritten:
                break;
        }
        const QString name = list::recordText(request.edited.record.name);
        // The recorder's captured state becomes one Undo step, labelled with the group's name.
        pushRecordedEdit(recorder, isNew ? core::UndoKind::NewEntry : core::UndoKind::EntryEdit,
                         undoLabel(isNew ? StringId::UndoWhatNewEntry : StringId::UndoWhatEdit, name));
        // The id is taken from the request after saveGroup has run.
        savedId = request.id;
        return true;
    };

    // The sheet runs modally inside this method, so the locals its callbacks capture by reference
    // are still alive while it runs.
    group::GroupEntrySheet sheet(std::move(setup), TextLookup([&texts](int n) { return texts.text(n); }), prompt, this);
    // The saved entry is shown only when the sheet was accepted and a save reached its end.
    if (sheet.exec() != QDialog::Accepted || savedId == 0) return;
    showSavedEntry(savedId);
}

}  // namespace zentorix::gui
