// Create New Individual Entry and Open Entry: the individual entry sheet,
// then the write through the store and the refresh of list, pane and title.

#include <QDateTime>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/core/entry/entry_save.h"
#include "zentorix/core/entry_id.h"
#include "zentorix/detail/detail_pane.h"
#include "zentorix/entry/individual_entry_sheet.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

namespace {

constexpr uint16_t kMaxIndividuals = 9999;

}  // namespace

void MainWindow::openIndividualEntry(uint16_t id) {
    const bool isNew = id == 0;
    const core::StoreApi& store = application_.store();
    core::Prompt& prompt = application_.prompt();
    const language::LanguageModule& texts = application_.texts();
    auto warn = [&](StringId message) {
        prompt.message(texts.text(message), core::PromptButtons::Ok, core::PromptIcon::Warning);
    };

    entry::EntrySheetSetup setup;
    setup.mode = isNew ? entry::EntrySheetMode::New : entry::EntrySheetMode::Open;
    setup.entryId = id;
    setup.oldFormat = document_->isOldFormat();
    setup.favouriteNames = favouriteNames_;
    if (isNew) {
        if (document_->isOldFormat()) return;
        uint16_t individuals = 0, groups = 0, ipFax = 0;
        if (store.TL_readDataCount(&individuals, &groups, &ipFax) == 0 && individuals >= kMaxIndividuals) {
            warn(StringId::IndividualEntriesFull);
            return;
        }
    } else {
        std::optional<KojinRecord> read = core::entry::readEntry(store, id);
        if (!read) {
            // Without the entry there is nothing to edit: OK would write a
            // stale record over it.
            prompt.message(texts.text(StringId::EntryReadFailed).replace("%d-%d", "9-61"), core::PromptButtons::Ok,
                           core::PromptIcon::Warning);
            return;
        }
        setup.entry = *read;
    }
    setup.findDuplicate = [&store, id](const KojinRecord& record) {
        return core::entry::findDuplicate(store, record, id);
    };
    const KojinRecord opened = setup.entry;

    entry::IndividualEntrySheet sheet(std::move(setup), TextLookup([&texts](int n) { return texts.text(n); }), prompt,
                                      application_.runKeyMaterial(), this);
    if (sheet.exec() != QDialog::Accepted) return;

    core::entry::SaveRequest request;
    request.newEntry = isNew;
    request.id = id;
    request.opened = opened;
    request.edited = sheet.record();
    if (!isNew && opened.lineType == 2 && request.edited.lineType != 2 && request.edited.addressType == 0 &&
        prompt.message(texts.text(StringId::ApplyLineTypeQuestion), core::PromptButtons::YesNo,
                       core::PromptIcon::Warning) == core::PromptAnswer::No) {
        request.edited.lineType = 2;
    }
    QDate today = QDateTime::currentDateTimeUtc().date();
    request.todayYear = static_cast<uint16_t>(today.year());
    request.todayMonthDay = static_cast<uint16_t>(today.month() * 256 + today.day());

    switch (core::entry::saveEntry(
        store, *document_, [this] { controller_->clearHistory(); }, request)) {
        case core::entry::SaveOutcome::NothingChanged:
            return;
        case core::entry::SaveOutcome::StoreFull:
            warn(StringId::IndividualEntriesFull);
            return;
        case core::entry::SaveOutcome::Failed:
            return;
        case core::entry::SaveOutcome::Written:
        case core::entry::SaveOutcome::FavouriteRewritten:
            break;
    }
    document_->setModified(true);
    document_->reloadCategoryLists();
    controller_->refill();
    selectEntry(request.id);
    if (int row = model_.rowOfId(request.id); row >= 0) list()->scrollTo(model_.index(row, 0));
    detailPane_->showEntry(request.id);
    refreshCommandStates();
    updateStatus();
}

}  // namespace zentorix::gui
