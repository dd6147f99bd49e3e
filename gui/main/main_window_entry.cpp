// Create New Individual Entry, Open Entry, Paste of a copied individual entry
// and Defaults for Individual Entry: the individual entry sheet, then the
// write through the store (or the defaults into the settings) and the
// refresh of list, pane and title.

#include <QDateTime>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/entry/entry_rules.h"
#include "zentorix/core/entry/entry_save.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/core/group/group_choice.h"
#include "zentorix/core/group/group_store.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/kind_images.h"
#include "zentorix/list/record_text.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/settings/entry_defaults.h"

namespace zentorix::gui {

namespace {

// A new or pasted entry is refused once the stored individual count reaches this value.
constexpr uint16_t kMaxIndividuals = 9999;

}  // namespace

// The "%d-%d" placeholder becomes "8-" and the step, so step 3 shows "8-3".
void MainWindow::showGroupReadFailure(int step) {
    const language::LanguageModule& texts = application_.texts();
    application_.prompt().message(
        texts.text(StringId::GroupReadFailed).replace("%d-%d", QStringLiteral("8-%1").arg(step)),
        core::PromptButtons::Ok, core::PromptIcon::Warning);
}

// Returns nothing after a warning when the group walk fails at a step or a single group fails to
// open; otherwise the groups come with the list's current sort and the group label and icon.
std::optional<entry::SelectGroupsInput> MainWindow::groupsForEntry(uint16_t entryId) {
    core::group::GroupListing listing = core::group::listGroups(
        application_.store(), entryId, [this](uint16_t id) { return document_->isDeletionPending(id); });
    if (listing.failedStep != core::group::TabWalkStep::None) {
        showGroupReadFailure(static_cast<int>(listing.failedStep));
        return std::nullopt;
    }
    if (listing.failedGroup != 0) {
        showGroupReadFailure(static_cast<int>(core::group::GroupReadStep::Open));
        return std::nullopt;
    }
    entry::SelectGroupsInput input;
    input.groups = std::move(listing.groups);
    const int column = controller_->effectiveSortColumn();
    input.sortItem = column >= 0 ? model_.itemOfColumn(column) : -1;
    input.ascending = controller_->ascending();
    input.groupText = QStringLiteral("(%1)").arg(application_.texts().text(StringId::GroupFaxNumberText));
    input.groupIcon = list::groupEntryIcon();
    return input;
}

// Id 0 opens an empty sheet in New mode; any other id opens that entry.
void MainWindow::openIndividualEntry(uint16_t id) {
    runIndividualSheet(id == 0 ? entry::EntrySheetMode::New : entry::EntrySheetMode::Open, id);
}

// Paste counts as new: entryId is 0, so the duplicate check and the save treat it as a new entry,
// while id still names the entry read as its content.
void MainWindow::runIndividualSheet(entry::EntrySheetMode mode, uint16_t id) {
    const bool isNew = mode == entry::EntrySheetMode::New || mode == entry::EntrySheetMode::Paste;
    const bool isDefaults = mode == entry::EntrySheetMode::Defaults;
    const core::StoreApi& store = application_.store();
    core::Prompt& prompt = application_.prompt();
    const language::LanguageModule& texts = application_.texts();
    auto warn = [&](StringId message) {
        prompt.message(texts.text(message), core::PromptButtons::Ok, core::PromptIcon::Warning);
    };

    entry::EntrySheetSetup setup;
    setup.mode = mode;
    setup.entryId = isNew ? 0 : id;
    setup.oldFormat = document_->isOldFormat();
    setup.favouriteNames = favouriteNames_;
    setup.defaults = settings::loadEntryDefaults(application_.profile(), platform::ansiCodePage());
    if (isNew) {
        // Old-format documents get no new or pasted entries, and no message is shown.
        if (document_->isOldFormat()) return;
        uint16_t individuals = 0, groups = 0, ipFax = 0;
        // Only a successful count read of at least 9999 refuses; a failed read lets the sheet
        // open.
        if (store.TL_readDataCount(&individuals, &groups, &ipFax) == 0 && individuals >= kMaxIndividuals) {
            warn(StringId::IndividualEntriesFull);
            return;
        }
    }
    if (mode == entry::EntrySheetMode::Open || mode == entry::EntrySheetMode::Paste) {
        std::optional<KojinRecord> read = core::entry::readEntry(store, id);
        if (!read) {
            // Without the entry there is nothing to edit: OK would write a
            // stale record over it (or paste an empty one).
            prompt.message(texts.text(StringId::EntryReadFailed).replace("%d-%d", "9-61"), core::PromptButtons::Ok,
                           core::PromptIcon::Warning);
            return;
        }
        setup.entry = *read;
    }
    const uint16_t editedId = setup.entryId;
    // The entry being edited is passed along so it is not reported as its own duplicate; new and
    // pasted entries pass 0.
    setup.findDuplicate = [&store, editedId](const KojinRecord& record) {
        return core::entry::findDuplicate(store, record, editedId);
    };
    // Uses id, not editedId, so a pasted entry's sheet lists the groups of the entry it was copied
    // from.
    setup.loadGroups = [this, id] { return groupsForEntry(id); };
    setup.showHelp = [this](int contextId) { showHelp(contextId); };
    // The entry as loaded, kept for comparison with the edited one on save.
    const KojinRecord opened = setup.entry;
    // Both are set by the save callback below, captured by reference, and read once the sheet has
    // closed.
    uint16_t savedId = 0;
    bool saved = false;
    // Returns false on a full store or a failed write and true otherwise; only the paths that
    // reach the end record an undo step and mark the entry saved.
    setup.save = [&](const KojinRecord& edited, const std::optional<core::group::GroupChoice>& choice) {
        core::entry::SaveRequest request;
        request.newEntry = isNew;
        request.id = editedId;
        request.opened = opened;
        request.edited = edited;
        // An entry opened without a line type ("none": anything but 0 and 1)
        // that now has one is asked about; No keeps the stored value.
        if (!isNew && core::entry::isNoLineType(opened.lineType) && !core::entry::isNoLineType(edited.lineType) &&
            edited.addressType == 0 &&
            prompt.message(texts.text(StringId::ApplyLineTypeQuestion), core::PromptButtons::YesNo,
                           core::PromptIcon::Warning) == core::PromptAnswer::No) {
            request.edited.lineType = opened.lineType;
        }
        QDate today = QDateTime::currentDateTimeUtc().date();
        request.todayYear = static_cast<uint16_t>(today.year());
        // Month in the high byte, day in the low byte: 5 March gives 3 * 256 + 5 = 773, taken from
        // the UTC date.
        request.todayMonthDay = static_cast<uint16_t>(today.month() * 256 + today.day());
        // The entry as it was, with its groups and favourites list, for Undo.
        core::undo::ChangeRecorder recorder(store, isNew ? std::vector<uint16_t>{} : std::vector<uint16_t>{editedId});
        switch (core::entry::saveEntry(
            store, *document_, [this] { controller_->clearHistory(); }, request)) {
            case core::entry::SaveOutcome::NothingChanged:
                // The groups may still have been chosen anew.
                if (!choice || isNew) return true;
                break;
            case core::entry::SaveOutcome::StoreFull:
                warn(StringId::IndividualEntriesFull);
                return false;
            case core::entry::SaveOutcome::Failed:
                warn(StringId::EntryWriteFailed);
                return false;
            case core::entry::SaveOutcome::Written:
            case core::entry::SaveOutcome::FavouriteRewritten:
                break;
        }
        // The groups take the entry only once it has its id.
        if (choice && !core::group::applyGroupChoice(store, request.id, *choice, application_.versionWord()))
            showGroupReadFailure(static_cast<int>(core::group::GroupReadStep::Member));
        const QString name = list::recordText(request.edited.name);
        if (mode == entry::EntrySheetMode::Paste) {
            pushRecordedEdit(recorder, core::UndoKind::Paste, undoLabel(StringId::UndoWhatPaste, name));
        } else {
            pushRecordedEdit(recorder, isNew ? core::UndoKind::NewEntry : core::UndoKind::EntryEdit,
                             undoLabel(isNew ? StringId::UndoWhatNewEntry : StringId::UndoWhatEdit, name));
        }
        // Taken after saveEntry and the group choice, for showSavedEntry to select and scroll to.
        savedId = request.id;
        saved = true;
        return true;
    };
    // The Defaults sheet saves nothing to the store; its values are read from the sheet after OK.
    if (isDefaults) setup.save = nullptr;

    entry::IndividualEntrySheet sheet(std::move(setup), TextLookup([&texts](int n) { return texts.text(n); }), prompt,
                                      application_.runKeyMaterial(), this);
    connect(&sheet, &entry::IndividualEntrySheet::helpRequested, this, &MainWindow::showHelp);
    if (sheet.exec() != QDialog::Accepted) return;
    if (isDefaults) {
        storeEntryDefaults(sheet.defaults());
        return;
    }
    // A save that changed nothing, or a sheet closed after a failed save, leaves list and pane as
    // they were.
    if (!saved) return;
    showSavedEntry(savedId);
}

// The category lists are reloaded before the refill so the refilled list sees them;
// refreshCommandStates then restarts the checkpoint timer because the document is now modified.
void MainWindow::showSavedEntry(uint16_t id) {
    document_->setModified(true);
    document_->reloadCategoryLists();
    controller_->refill();
    selectEntry(id);
    if (int row = model_.rowOfId(id); row >= 0) list()->scrollTo(model_.index(row, 0));
    detailPane_->showEntry(id);
    refreshCommandStates();
    updateStatus();
}

// The previous defaults are read first so that a failed write of the profile to disk can put them
// back into the in-memory profile; either failure ends in one warning, the second with the
// session's error text appended.
void MainWindow::storeEntryDefaults(const settings::EntryDefaults& defaults) {
    settings::Profile& profile = application_.profile();
    const int codePage = platform::ansiCodePage();
    const settings::EntryDefaults before = settings::loadEntryDefaults(profile, codePage);
    QString failure;
    if (!settings::storeEntryDefaults(profile, defaults, codePage)) {
        failure = application_.texts().text(StringId::EntryDefaultsNotSaved);
    } else if (platform::RegistryResult saved = application_.session().saveProfileChanges(); !saved.ok()) {
        // Not on disk: the defaults of before stay, here as well as there.
        settings::storeEntryDefaults(profile, before, codePage);
        failure = application_.texts().text(StringId::EntryDefaultsNotSaved) + "\n\n" +
                  QString::fromStdString(saved.error);
    }
    if (!failure.isEmpty()) application_.prompt().message(failure, core::PromptButtons::Ok, core::PromptIcon::Warning);
}

}  // namespace zentorix::gui
