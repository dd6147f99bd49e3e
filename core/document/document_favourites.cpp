// The document's favourites lists as the list filter shows them.
#include "zentorix/core/document.h"
#include "zentorix/core/store_cursors.h"

namespace zentorix::core {

bool PhonebookDocument::writeFavouriteNumber(uint16_t id, int list) {
    // tabOnly writes change only the index slot's list number, never the stored record.
    if (isGroupId(id)) {
        if (store_.TL_openGroup(id) != 0) return false;
        GroupRecord record{};
        GroupStamp stamp{};
        bool read = store_.TL_readGroupData(&record, &stamp) == 0;
        store_.TL_closeGroup();
        if (!read) return false;
        record.favourite = static_cast<uint8_t>(list);
        uint16_t writeId = id;
        return store_.TL_writeGroup(&record, &writeId, 0, nullptr, versionWord_, stamp.unlimited, 1) == 0;
    }
    KojinRecord record{};
    if (store_.TL_readKojin(&record, id) != 0) return false;
    record.favourite = static_cast<uint8_t>(list);
    uint16_t writeId = id;
    return store_.TL_writeKojin(&record, &writeId, 0xFFFF, 1) == 0;
}

bool PhonebookDocument::moveToFavourites(uint16_t id, int list) {
    // Lists run from 0 to 5, where 0 holds the entries in no favourites list. The store is written
    // first and the in-memory lists change only after that succeeds.
    if (isNoEntry(id) || list < 0 || list > 5) return false;
    if (!writeFavouriteNumber(id, list)) return false;
    removeFromCategories(id);
    categories_[static_cast<std::size_t>(list)].push_back(id);
    modified_ = true;
    return true;
}

bool PhonebookDocument::applyFavourites(const char* nameBlock, const std::array<std::vector<uint16_t>, 6>& lists) {
    bool written = store_.TL_writeOkonomi(0, nameBlock) == 0;
    modified_ = true;
    categories_ = lists;
    // Lists 1 to 5 are written before list 0. A failure breaks out of the current list only, so
    // the later lists are still written.
    for (int list : {1, 2, 3, 4, 5, 0}) {
        for (uint16_t id : categories_[static_cast<std::size_t>(list)]) {
            if (isNoEntry(id)) continue;
            // An entry about to be deleted keeps its record as it is.
            if (isIndividualId(id) && isDeletionPending(id)) {
                KojinRecord record{};
                // An entry waiting for deletion is only read back to check it is still there. A
                // failed read counts as a failed write.
                if (store_.TL_readKojin(&record, id) == 0) continue;
                written = false;
                break;
            }
            if (!writeFavouriteNumber(id, list)) {
                written = false;
                break;
            }
        }
    }
    if (!written) {
        // Part of the lists never reached the store: show what it holds.
        showMessage(StringId::FavouritesWriteFailed);
        rebuildCategoryLists();
    }
    return written;
}

void PhonebookDocument::removeFromCategories(uint16_t id) {
    for (auto& list : categories_) std::erase(list, id);
}

void PhonebookDocument::rebuildCategoryLists() {
    for (auto& list : categories_) list.clear();
    // One flag for each possible uint16_t id marks the entries already placed in lists 1 to 5.
    std::vector<bool> inFavourites(0x10000, false);
    for (int n = 1; n <= 5; ++n) {
        // List n is read from tag 16*n, so list 3 comes from tag 48. TL_readTagWeightCount gives
        // the number of reads to make.
        uint8_t tag = static_cast<uint8_t>(16 * n);
        TagReader reader(store_, tag);
        if (!reader.opened()) continue;
        uint16_t count = 0;
        if (store_.TL_readTagWeightCount(tag, &count) == 0) {
            EntrySummary summary{};
            for (uint16_t i = 0; i < count && reader.read(summary) == 0; ++i) {
                categories_[n].push_back(summary.entryId);
                inFavourites[summary.entryId] = true;
            }
        }
    }
    SearchCursor cursor(store_);
    EntrySummary summary{};
    // Every entry the search cursor walks that is not id 0 and not already in a favourites list
    // goes into list 0.
    while (cursor.next(summary)) {
        if (summary.entryId != 0 && !inFavourites[summary.entryId]) categories_[0].push_back(summary.entryId);
    }
}

}  // namespace zentorix::core
