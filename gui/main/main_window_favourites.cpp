// Create > Favorites Lists: Favorite Edit on copies of the document's lists,
// then the names and list numbers written through the store and the list
// refilled.
#include <QApplication>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/favourites/favourites_edit.h"
#include "zentorix/gui/favourite_members_dialog.h"
#include "zentorix/gui/favourites_dialog.h"
#include "zentorix/list/entry_rows.h"
#include "zentorix/list/sortable_list_view.h"

namespace zentorix::gui {

namespace {

// TL_readOkonomi number 0 writes up to 80 bytes; the buffer is roomier and zeroed.
constexpr std::size_t kNameBufferSize = 88;

// A failed read returns all names empty; otherwise each name is cut from its fixed-width slot at
// its first NUL, or at the slot width if there is none, so unfilled slots in the zeroed buffer
// read as empty names.
favourites::Names storedNames(const core::StoreApi& store) {
    char buffer[kNameBufferSize] = {};
    favourites::Names names;
    if (store.TL_readOkonomi(0, buffer) != 0) return names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const char* place = buffer + i * favourites::kNameBytes;
        names[i].assign(place, ::strnlen(place, favourites::kNameBytes));
    }
    return names;
}

}  // namespace

// Nothing reaches the document unless the dialog is accepted; then the edited names and lists are
// applied, the list refilled and the previous single selection restored.
void MainWindow::runCreateCategory() {
    const core::StoreApi& store = application_.store();
    const language::LanguageModule& module = application_.texts();
    TextLookup texts([&module](int id) { return module.text(id); });
    favourites::FavouritesEdit edit(document_->categoryLists(), storedNames(store),
                                    [this](uint16_t id) { return document_->isDeletionPending(id); });
    FavouriteRowReader rows = [&store](const std::vector<uint16_t>& ids) { return list::readRows(store, ids, {}); };
    int column = controller_->effectiveSortColumn();
    FavouriteListSort sort{column >= 0 ? model_.itemOfColumn(column) : -1, controller_->ascending()};

    FavouritesDialog dialog(texts, std::move(edit), rows, favouriteMemberEditor(), application_.prompt(), sort, this);
    connect(&dialog, &FavouritesDialog::helpRequested, this, &MainWindow::showHelp);
    if (dialog.exec() != QDialog::Accepted) return;

    // Read before applyFavourites and the refill, which would otherwise lose the selection.
    uint16_t selected = singleSelectedEntry();
    auto names = favourites::nameBlock(dialog.edit().names());
    document_->applyFavourites(names.data(), dialog.edit().lists());
    refillList();
    selectEntry(selected);
    // Scrolls only when an entry had been selected and it is still in the refilled list.
    if (int row = model_.rowOfId(selected); selected != 0 && row >= 0) list()->scrollTo(model_.index(row, 0));
    showSelectedEntry();
}

// Returns the callback the favourites dialog uses to edit one list's members; on OK it writes
// members and candidates back through the references and returns true, and on Cancel it leaves
// both untouched and returns false.
FavouriteMemberEditor MainWindow::favouriteMemberEditor() {
    return [this](int list, std::vector<uint16_t>& members, std::vector<uint16_t>& candidates) {
        const core::StoreApi& store = application_.store();
        const language::LanguageModule& module = application_.texts();
        TextLookup texts([&module](int id) { return module.text(id); });
        int column = controller_->effectiveSortColumn();
        FavouriteListSort sort{column >= 0 ? model_.itemOfColumn(column) : -1, controller_->ascending()};
        // Parented to the active modal dialog, normally the favourites dialog, so the member
        // dialog opens over it rather than over the main window.
        QWidget* parent = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
        FavouriteMembersDialog dialog(texts, application_.currentLanguage(), list,
                                      list::readRows(store, candidates, {}), list::readRows(store, members, {}),
                                      members, application_.prompt(), sort, parent);
        connect(&dialog, &FavouriteMembersDialog::helpRequested, this, &MainWindow::showHelp);
        if (dialog.exec() != QDialog::Accepted) return false;
        members = dialog.members();
        candidates = dialog.candidates();
        return true;
    };
}

}  // namespace zentorix::gui
