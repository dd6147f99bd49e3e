/*
 * Manages one phonebook document over the store's C-style API: starting a new one, opening,
 * saving, saving under a new name and closing the main window. The document tracks the current
 * path, the modified flag, whether the file is in the old format, and whether the store is open.
 * An unnamed document lives in a temporary working file. Deletions wait in pendingDeletions_ and
 * in deferred_ actions until commitPendingDeletions writes them into the store, which each save or
 * close path does before closing the store. load() opens or creates the store, checks groups of a
 * file the user picked, then rebuilds the favourite category lists from the store's tags and a
 * full search.
 */
#include "zentorix/app/document.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace zentorix::app {

namespace {

// Message and text ids of the language module used by the file commands.
namespace text {
constexpr int kUnnamed = 62255;
constexpr int kSaveChanges = 63112;
constexpr int kNewFailed = 63016;
constexpr int kOpenFailed = 63017;
constexpr int kSaveFailed = 63018;
constexpr int kInUse = 63019;
constexpr int kBadVersion = 65125;
constexpr int kNotFound = 63118;
constexpr int kDeleteFailed = 63033;
constexpr int kCloseWindowFailed = 63048;
constexpr int kOldFormat = 65149;
constexpr int kOldFormatSave = 65153;
constexpr int kRepaired = 63153;
constexpr int kBackupFailed = 63155;
constexpr int kGroupTrouble = 62094;
constexpr int kGroupTroubleDetail = 63160;
constexpr int kOpenTitle = 62109;
constexpr int kSaveAsTitle = 62118;
constexpr int kFilterKdt2 = 62170;
constexpr int kFilterKdt = 62161;
}  // namespace text

// The store takes char paths, so each path is converted to the local 8-bit file name encoding.
QByteArray native(const QString& path) { return QFile::encodeName(path); }

// Only the file name is searched, so a dot in a folder name never counts. For "book.kdt2" this
// gives "kdt2"; for a name without a dot, or one ending in a dot, it gives an empty string.
QString extensionOf(const QString& path) {
    QString name = QFileInfo(path).fileName();
    qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1);
}

// Builds a dialog filter such as "name (*.kdt2)", using the pattern itself as the name when the
// looked-up text is empty.
QString filter(const QString& name, const QString& pattern) {
    return QStringLiteral("%1 (%2)").arg(name.isEmpty() ? pattern : name, pattern);
}

}  // namespace

PhonebookDocument::PhonebookDocument(const StoreApi& store, Prompt& prompt, DocumentHost& host, TextLookup texts,
                                     uint16_t versionWord, QString temporaryPath)
    : store_(store),
      prompt_(prompt),
      host_(host),
      texts_(std::move(texts)),
      versionWord_(versionWord),
      temporaryPath_(std::move(temporaryPath)) {}

// Case-insensitive: "book.KDT" and "book.kdtx" are old format, while "book.kdt2" and an empty path
// are not. Any extension that does not begin with "kdt" is not old format either.
bool PhonebookDocument::startupOldFormat(const QString& path) {
    QString extension = extensionOf(path);
    auto begins = [&](const QString& pattern) {
        return extension.size() > pattern.size() - 1 && extension.startsWith(pattern, Qt::CaseInsensitive);
    };
    return !path.isEmpty() && begins(QStringLiteral("kdt")) && !begins(QStringLiteral("kdt2"));
}

// This test is looser than startupOldFormat: any extension that does not contain "kdt2" counts as
// old, including "txt" and no extension at all. "book.kdt2bak" counts as current format.
bool PhonebookDocument::chosenFileOldFormat(const QString& path) {
    return !extensionOf(path).toLower().contains(QStringLiteral("kdt2"));
}

// Sets the flag directly instead of through setOldFormat, so no deletions are committed and the
// host is not notified; the caller tells the window itself.
void PhonebookDocument::setStartupPath(const QString& path) {
    currentPath_ = path;
    oldFormat_ = startupOldFormat(path);
}

QString PhonebookDocument::title() const {
    QString name = isUnnamed() ? texts_(text::kUnnamed) : QFileInfo(currentPath_).fileName();
    return applicationTitle_ + QStringLiteral(" - ") + name;
}

void PhonebookDocument::updateTitle() { host_.setWindowTitle(title()); }

void PhonebookDocument::showMessage(int id, PromptIcon icon) { prompt_.message(texts_(id), PromptButtons::Ok, icon); }

// Maps a store open error to a message: version mismatch, file in use, or a generic open failure
// for every other code.
void PhonebookDocument::showOpenError(int16_t code) {
    showMessage(code == TL_ERR_VERSION ? text::kBadVersion : code == TL_ERR_IN_USE ? text::kInUse : text::kOpenFailed);
}

// The commit and the undo reset happen only when the mode turns on, not when it stays on or turns
// off. The host is notified on every call.
void PhonebookDocument::setOldFormat(bool oldFormat) {
    if (oldFormat && !oldFormat_) {
        // Read-mostly mode: nothing may stay pending that only a save could write.
        commitPendingDeletions();
        host_.undoHistoryCleared();
    }
    oldFormat_ = oldFormat;
    host_.oldFormatChanged(oldFormat_);
}

// Yes does not write a named document here; callers keep the changes by closing the store with
// keepChanges set. For an unnamed document, saveAs runs, and if it leaves the document unnamed
// (dialog dismissed or write failed) the answer becomes Cancel.
PhonebookDocument::SaveAnswer PhonebookDocument::askToSave() {
    if (!modified_) return SaveAnswer::NotModified;
    switch (prompt_.message(texts_(text::kSaveChanges), PromptButtons::YesNoCancel, PromptIcon::Exclamation)) {
    case PromptAnswer::Yes:
        if (isUnnamed()) {
            saveAs();
            if (isUnnamed()) return SaveAnswer::Cancel;
        }
        return SaveAnswer::Yes;
    case PromptAnswer::No:
        return SaveAnswer::No;
    default:
        return SaveAnswer::Cancel;
    }
}

// keepChanges maps to a first argument of 0 and discarding maps to 1. On failure storeOpen_ stays
// true, so a later call tries again.
bool PhonebookDocument::closeStore(bool keepChanges) {
    if (!storeOpen_) return true;  // a failed load left nothing open
    if (store_.TL_closeDataBase(keepChanges ? 0 : 1, versionWord_) != 0) return false;
    storeOpen_ = false;
    return true;
}

// Group ids and individual ids go to different store calls. Only a successful delete removes the
// id from the category lists; a failure is reported to the user.
bool PhonebookDocument::deleteInStore(uint16_t id) {
    int16_t result = isGroupId(id) ? store_.TL_delGroupData(id) : store_.TL_delKojin(id);
    if (result != 0) {
        showMessage(text::kDeleteFailed);
        return false;
    }
    removeFromCategories(id);
    return true;
}

// Looks newest-first through the deferred actions that are in effect, then through
// pendingDeletions_, for the last id that is neither a no-entry id nor a group. That id is removed
// from its list and returned; 0 means none was found.
uint16_t PhonebookDocument::takeLatestDeletedIndividual() {
    auto individual = [](uint16_t id) { return !isNoEntry(id) && !isGroupId(id); };
    for (auto action = deferred_.rbegin(); action != deferred_.rend(); ++action) {
        if (!action->inEffect) continue;
        auto found = std::find_if(action->ids.rbegin(), action->ids.rend(), individual);
        if (found == action->ids.rend()) continue;
        uint16_t id = *found;
        // std::next(found).base() is the forward iterator to the same element that the reverse
        // iterator points at.
        action->ids.erase(std::next(found).base());
        return id;
    }
    auto found = std::find_if(pendingDeletions_.rbegin(), pendingDeletions_.rend(), individual);
    if (found == pendingDeletions_.rend()) return 0;
    uint16_t id = *found;
    pendingDeletions_.erase(std::next(found).base());
    return id;
}

// Pending ids are deleted in order. On a failure, the ids before the failing one are dropped as
// done, and the failing one and those after it stay pending. After that, only deferred actions of
// kind 4 or 5 that are in effect are carried out; other kinds are left untouched.
bool PhonebookDocument::commitPendingDeletions() {
    for (auto it = pendingDeletions_.begin(); it != pendingDeletions_.end(); ++it) {
        if (isNoEntry(*it)) continue;
        if (!deleteInStore(*it)) {
            pendingDeletions_.erase(pendingDeletions_.begin(), it);  // the rest stay pending
            return false;
        }
    }
    pendingDeletions_.clear();
    for (DeferredDeletion& action : deferred_) {
        if (!action.inEffect || (action.kind != 4 && action.kind != 5)) continue;
        for (uint16_t id : action.ids) {
            if (!isNoEntry(id) && !deleteInStore(id)) return false;
        }
        action.inEffect = false;  // done in the store; never again
    }
    return true;
}

// New actions start in effect. The returned index is what setDeferredInEffect takes, and it stays
// valid only until deferred_ is cleared by resetAfterLoad or saveAs.
std::size_t PhonebookDocument::addDeferredDeletion(int kind, std::vector<uint16_t> ids) {
    deferred_.push_back({kind, std::move(ids), true});
    return deferred_.size() - 1;
}

void PhonebookDocument::setDeferredInEffect(std::size_t number, bool inEffect) {
    // Indexes past the end, for example ones from before deferred_ was cleared, are ignored.
    if (number < deferred_.size()) deferred_[number].inEffect = inEffect;
}

// True for an id in pendingDeletions_ or in any deferred action that is in effect; actions
// switched off do not count.
bool PhonebookDocument::isDeletionPending(uint16_t id) const {
    if (std::find(pendingDeletions_.begin(), pendingDeletions_.end(), id) != pendingDeletions_.end()) return true;
    return std::any_of(deferred_.begin(), deferred_.end(), [id](const DeferredDeletion& action) {
        return action.inEffect && std::find(action.ids.begin(), action.ids.end(), id) != action.ids.end();
    });
}

// List 0 holds entries without a favourite, and 1 to 5 are the favourite lists; other numbers, and
// the no-entry id, are refused. The record is read first so that every other field is written back
// unchanged. The category lists and the modified flag change only after the store write succeeds.
bool PhonebookDocument::moveToFavourites(uint16_t id, int list) {
    if (isNoEntry(id) || list < 0 || list > 5) return false;
    // tabOnly writes change only the index slot's list number, never the stored record.
    if (isGroupId(id)) {
        // A group is read through open, read and close calls. The stamp read with the record
        // supplies the unlimited value the group write needs.
        if (store_.TL_openGroup(id) != 0) return false;
        GroupRecord record{};
        GroupStamp stamp{};
        bool read = store_.TL_readGroupData(&record, &stamp) == 0;
        store_.TL_closeGroup();
        if (!read) return false;
        record.favourite = static_cast<uint8_t>(list);
        uint16_t writeId = id;
        if (store_.TL_writeGroup(&record, &writeId, 0, nullptr, versionWord_, stamp.unlimited, 1) != 0) return false;
    } else {
        KojinRecord record{};
        if (store_.TL_readKojin(&record, id) != 0) return false;
        record.favourite = static_cast<uint8_t>(list);
        uint16_t writeId = id;
        if (store_.TL_writeKojin(&record, &writeId, 0xFFFF, 1) != 0) return false;
    }
    removeFromCategories(id);
    categories_[static_cast<std::size_t>(list)].push_back(id);
    modified_ = true;
    return true;
}

void PhonebookDocument::removeFromCategories(uint16_t id) {
    for (auto& list : categories_) std::erase(list, id);
}

// Lists 1 to 5 come from the store tags 16·n, so list 3 reads tag 48. A flag for every possible
// 16-bit id records which entries already sit in a favourite list, and the full search then puts
// only the remaining entries in list 0.
void PhonebookDocument::rebuildCategoryLists() {
    for (auto& list : categories_) list.clear();
    std::vector<bool> inFavourites(0x10000, false);
    for (int n = 1; n <= 5; ++n) {
        uint8_t tag = static_cast<uint8_t>(16 * n);
        // A tag that cannot be opened leaves its list empty, and TL_closeTag runs only after a
        // successful open.
        if (store_.TL_openTag(tag) != 0) continue;
        uint16_t count = 0;
        if (store_.TL_readTagWeightCount(tag, &count) == 0) {
            EntrySummary summary{};
            for (uint16_t i = 0; i < count && store_.TL_readTagData(&summary, tag) == 0; ++i) {
                categories_[n].push_back(summary.entryId);
                inFavourites[summary.entryId] = true;
            }
        }
        store_.TL_closeTag();
    }
    uint16_t total = 0;
    if (store_.TL_beginSRCH(&total) == 0) {
        EntrySummary summary{};
        for (uint16_t i = 0; i < total; ++i) {
            // Clearing the id before each read means an entry the store leaves unfilled shows up
            // as 0 and is skipped.
            summary.entryId = 0;
            if (store_.TL_readSrchData(&summary) != 0) break;
            if (summary.entryId != 0 && !inFavourites[summary.entryId]) categories_[0].push_back(summary.entryId);
        }
    }
    // TL_endSRCH runs even when TL_beginSRCH failed.
    store_.TL_endSRCH();
}

// pendingDeletions_ is not cleared here; callers that replace the document clear it themselves.
void PhonebookDocument::resetAfterLoad() {
    host_.undoHistoryCleared();
    deferred_.clear();
    modified_ = false;
}

// Member reads end at TL_ERR_GENERAL. A result of 0 is a sound member. A missing member whose id
// is in range and marked deleted in the store is collected. Any other result fails the group and
// stops the walk. Collected members are removed only after the group is closed. repaired is only
// ever set, never cleared, so one flag covers every group checked with it.
bool PhonebookDocument::checkGroupMembers(uint16_t groupId, bool& repaired) {
    if (store_.TL_openGroup(groupId) != 0) return false;
    std::vector<uint16_t> deleted;
    bool ok = true;
    // A group holds at most 9,999 member slots; the bound keeps a damaged
    // group from walking forever.
    for (int step = 0; step <= TL_MAX_INDIVIDUALS; ++step) {
        EntrySummary member{};
        int16_t result = store_.TL_readGroupMember(&member);
        if (result == TL_ERR_GENERAL) break;  // no member left
        if (result == 0) continue;
        if (result == TL_ERR_MISSING_MEMBER && member.entryId >= 1 && member.entryId <= TL_MAX_INDIVIDUALS &&
            store_.TL_IsDeletedIndex(member.entryId) == 1) {
            deleted.push_back(member.entryId);
            continue;
        }
        ok = false;  // a member id the store cannot place
        break;
    }
    store_.TL_closeGroup();
    for (uint16_t memberId : deleted) {
        if (store_.TL_DelMemberInGroup(memberId, groupId) == 0) {
            repaired = true;
        } else {
            ok = false;
        }
    }
    return ok;
}

// Runs on its own open of the file before load() opens it for use. An open or search failure
// returns true so that load() meets and reports the same error. The group ids found are kept in
// checkedGroups_ for the second check that load() runs on the open store. A return of false,
// possible only when the backup copy fails, makes load() fall back to a new document.
bool PhonebookDocument::consistencyCheck(const QString& path) {
    if (store_.TL_openDataBase(native(path).constData()) != 0) {
        store_.TL_closeDataBase(1, versionWord_);
        return true;  // the load that follows reports the error
    }
    uint16_t total = 0;
    bool repaired = false;
    std::vector<uint16_t> failedGroups;
    if (store_.TL_beginSRCH(&total) != 0) {
        store_.TL_endSRCH();
        store_.TL_closeDataBase(1, versionWord_);
        return true;
    }
    std::vector<uint16_t> groups;
    EntrySummary summary{};
    for (uint16_t i = 0; i < total; ++i) {
        summary.entryId = 0;
        if (store_.TL_readSrchData(&summary) != 0) break;
        if (isGroupId(summary.entryId)) groups.push_back(summary.entryId);
    }
    // A nonzero result from ending the search counts as a repair, just like removing a member.
    if (store_.TL_endSRCH() != 0) repaired = true;
    for (uint16_t groupId : groups) {
        if (!checkGroupMembers(groupId, repaired)) failedGroups.push_back(groupId);
    }
    checkedGroups_ = groups;
    troubledGroups_ = failedGroups;
    if (repaired) {
        QString message = texts_(text::kRepaired);
        // The language text marks the spot for the file name with "XXX".
        message.replace(QStringLiteral("XXX"), QFileInfo(path).fileName());
        prompt_.message(message, PromptButtons::Ok, PromptIcon::Warning);
        QString backup = path + QStringLiteral(".bak");
        // Any earlier backup is replaced. The copy is taken while the store is still open, before
        // the close that keeps changes at the end of this check.
        QFile::remove(backup);
        if (!QFile::copy(path, backup)) {
            showMessage(text::kBackupFailed);
            store_.TL_closeDataBase(1, versionWord_);
            return false;
        }
        store_.TL_setWriteFlag();
    }
    store_.TL_closeDataBase(0, versionWord_);
    if (!failedGroups.empty()) {
        showMessage(text::kGroupTrouble);
        showMessage(text::kGroupTroubleDetail);
        host_.resetSortAfterGroupTrouble();
    }
    return true;
}

// A named path other than the temporary file is opened, with the consistency check first when
// openedFile_ is set. An empty path, or the temporary path, creates a fresh temporary store and
// leaves the document unnamed. Because modified_ was just reset, the fileNew fallbacks below never
// ask to save. After a successful open, the category lists are rebuilt, groups found by the check
// are checked again on the open store, and the list and title are refreshed.
bool PhonebookDocument::load() {
    resetAfterLoad();
    int16_t result = 0;
    if (!currentPath_.isEmpty() && currentPath_ != temporaryPath_) {
        if (openedFile_) {
            host_.clearList();
            if (!consistencyCheck(currentPath_)) return fileNew();
        }
        // The nickname-weight error flag is cleared before the open so that only corrections made
        // by this open are seen, and it is cleared again after the check.
        store_.TL_setErrWeightOfNickNameFlag(0);
        result = store_.TL_openDataBase(native(currentPath_).constData());
        if (result == 0 && store_.TL_getErrWeightOfNickNameFlag() != 0) {
            // The store corrected tabs while reading: they reach the file at the next save.
            store_.TL_setWriteFlag();
            modified_ = true;
        }
        store_.TL_setErrWeightOfNickNameFlag(0);
    } else {
        currentPath_.clear();
        result = store_.TL_createDataBase(native(temporaryPath_).constData());
    }
    storeOpen_ = result == 0;
    if (result != 0) {
        showOpenError(result);
        store_.TL_closeDataBase(1, versionWord_);
        // A named file falls back to a new unnamed document; when even that
        // cannot be created there is nothing further to fall back to.
        return currentPath_.isEmpty() ? false : fileNew();
    }
    rebuildCategoryLists();
    if (openedFile_ && !checkedGroups_.empty()) {
        bool repaired = false;
        for (uint16_t groupId : checkedGroups_) {
            if (!checkGroupMembers(groupId, repaired)) {
                checkedGroups_.clear();
                return fileNew();
            }
        }
        if (repaired) modified_ = true;
    }
    checkedGroups_.clear();
    host_.refillList();
    updateTitle();
    return true;
}

// Yes commits the pending deletions and keeps changes, No discards them, and NotModified closes
// keeping changes. If the close fails the current document stays as it is. Otherwise the temporary
// file and all per-document state are dropped, and load() with an empty path creates a new unnamed
// store.
bool PhonebookDocument::fileNew() {
    SaveAnswer answer = askToSave();
    if (answer == SaveAnswer::Cancel) return false;
    bool closed = true;
    if (answer == SaveAnswer::Yes) {
        commitPendingDeletions();
        closed = closeStore(true);
    } else if (answer == SaveAnswer::No) {
        closed = closeStore(false);
        setOldFormat(false);
    } else {
        closed = closeStore(true);
    }
    if (!closed) {
        showMessage(text::kNewFailed);
        return false;
    }
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    currentPath_.clear();
    pendingDeletions_.clear();
    troubledGroups_.clear();
    host_.documentReplaced();
    for (auto& list : categories_) list.clear();
    setOldFormat(false);
    return load();
}

// The suffix is added only when there is none: "book" becomes "book.kdt2", while "book.txt" stays
// as it is.
QString PhonebookDocument::withDefaultSuffix(const QString& path) const {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".kdt2") : path;
}

// The save question comes before the dialog, so the user may already have saved through saveAs by
// the time the dialog is dismissed, which returns false with the old document still open. The file
// goes on the recent list before it is known to exist.
bool PhonebookDocument::fileOpen() {
    SaveAnswer answer = askToSave();
    if (answer == SaveAnswer::Cancel) return false;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = texts_(text::kOpenTitle);
    request.filters = {filter(texts_(text::kFilterKdt2), QStringLiteral("*.kdt2")),
                       filter(texts_(text::kFilterKdt), QStringLiteral("*.kdt"))};
    request.defaultSuffix = QStringLiteral("kdt2");
    QString chosen = prompt_.fileName(request);
    if (chosen.isEmpty()) return false;
    host_.addRecentFile(chosen);
    if (!closeForOpening(chosen, answer)) return false;
    bool oldFormat = chosenFileOldFormat(chosen);
    setOldFormat(oldFormat);
    if (oldFormat) showMessage(text::kOldFormat);
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    return loadChosenFile(chosen);
}

// A missing file leaves the open store untouched. Changes are kept at the close only for Yes or
// NotModified; No closes the store discarding them.
bool PhonebookDocument::closeForOpening(const QString& path, SaveAnswer answer) {
    if (!QFileInfo::exists(path)) {
        showMessage(text::kNotFound);
        return false;
    }
    commitPendingDeletions();
    if (!closeStore(answer == SaveAnswer::Yes || answer == SaveAnswer::NotModified)) {
        showMessage(text::kOpenFailed);
        return false;
    }
    return true;
}

// openedFile_ is set only for the duration of this load, so the consistency check runs only for
// files the user picked. The title is updated again after load(), whether the load worked or fell
// back to a new document.
bool PhonebookDocument::loadChosenFile(const QString& path) {
    currentPath_ = QFileInfo(path).absoluteFilePath();
    troubledGroups_.clear();
    host_.documentReplaced();
    for (auto& list : categories_) list.clear();
    openedFile_ = true;  // turns on the consistency check
    bool loaded = load();
    openedFile_ = false;
    updateTitle();
    return loaded;
}

// Unlike fileOpen, the old-format mode is switched and announced before the save question, and
// Cancel turns it back off.
bool PhonebookDocument::openPath(const QString& path) {
    bool oldFormat = chosenFileOldFormat(path);
    setOldFormat(oldFormat);
    if (oldFormat) showMessage(text::kOldFormat);
    SaveAnswer answer = askToSave();
    if (answer == SaveAnswer::Cancel) {
        setOldFormat(false);
        return false;
    }
    if (!closeForOpening(path, answer)) return false;
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    host_.addRecentFile(path);
    host_.clearList();
    return loadChosenFile(path);
}

// Old-format files are never written in place. An unmodified named document returns true without
// touching the store.
bool PhonebookDocument::save() {
    if (isUnnamed()) return saveAs();
    if (oldFormat_) {
        showMessage(text::kOldFormatSave);
        return false;
    }
    if (!modified_) return true;
    return saveInPlace();
}

// Closing with changes kept writes the store to its file, and reopening it lets editing continue.
// After that, undo history and deferred actions are reset, just as after a load.
bool PhonebookDocument::saveInPlace() {
    commitPendingDeletions();
    if (!closeStore(true)) {
        showMessage(text::kSaveFailed);
        return false;
    }
    // An unnamed document lives in the temporary working file.
    QString storePath = isUnnamed() ? temporaryPath_ : currentPath_;
    storeOpen_ = store_.TL_openDataBase(native(storePath).constData()) == 0;
    if (!storeOpen_) {
        showMessage(text::kSaveFailed);
        return false;
    }
    bool unnamed = isUnnamed();
    resetAfterLoad();
    // The temporary working file is no place to keep entries: an unnamed
    // document stays modified so that closing it still asks for a name.
    modified_ = unnamed;
    return true;
}

// A dismissed dialog returns false with nothing changed. The chosen name gets the default suffix
// and becomes absolute. Pending deletions are committed and the undo history and deferred actions
// are cleared before the write; these stay cleared even if the write fails, and only the modified
// flag is restored. After the store is closed under the new name, it is reopened there. A failed
// reopen is reported, but true is still returned because the file was written.
bool PhonebookDocument::saveAs() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = texts_(text::kSaveAsTitle);
    request.filters = {filter(texts_(text::kFilterKdt2), QStringLiteral("*.kdt2"))};
    request.defaultSuffix = QStringLiteral("kdt2");
    QString chosen = prompt_.fileName(request);
    if (chosen.isEmpty()) return false;
    QString newPath = QFileInfo(withDefaultSuffix(chosen)).absoluteFilePath();

    commitPendingDeletions();
    host_.undoHistoryCleared();
    deferred_.clear();
    bool wasModified = modified_;
    modified_ = false;

    // Applies only when an old-format document is saved to a name counted as current format. Just
    // the individuals the host lists are resealed. The write uses a final argument of 0, not the 1
    // that moveToFavourites passes.
    if (oldFormat_ && !chosenFileOldFormat(newPath)) {
        // Secret fields of an old file are protected anew before it becomes
        // a current-format file.
        for (uint16_t id : host_.listedIds()) {
            if (isGroupId(id) || isNoEntry(id)) continue;
            KojinRecord record{};
            if (store_.TL_readKojin(&record, id) != 0) continue;
            if (resealer_ && resealer_(record)) {
                uint16_t writeId = id;
                store_.TL_writeKojin(&record, &writeId, 0xFFFF, 0);
            }
        }
        oldFormat_ = false;
        host_.oldFormatChanged(false);
    }

    QByteArray target = native(newPath);
    // A target name that still counts as old format, for example one ending in ".txt", keeps
    // oldFormat_ set and is written with the second close call.
    int16_t result = oldFormat_ ? store_.TL_closeAndFileName2(target.constData(), 1, versionWord_, 1)
                                : store_.TL_closeAndFileName(target.constData(), 1, versionWord_);
    if (result != 0) {
        modified_ = wasModified;  // nothing was written; the changes are still only in the store
        showMessage(text::kSaveFailed);
        return false;
    }
    storeOpen_ = false;
    host_.addRecentFile(newPath);
    currentPath_ = newPath;
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    storeOpen_ = store_.TL_openDataBase(target.constData()) == 0;
    if (!storeOpen_) showMessage(text::kSaveFailed);
    updateTitle();
    return true;
}

// With changes, Cancel keeps the window open, Yes commits deletions and keeps changes, and No
// discards them. A failed close also keeps the window open. Without changes, the window always
// closes, and the temporary file is deleted only when the store closed.
bool PhonebookDocument::closeMainWindow() {
    if (modified_) {
        SaveAnswer answer = askToSave();
        if (answer == SaveAnswer::Cancel) return false;
        if (answer == SaveAnswer::Yes) commitPendingDeletions();
        if (!closeStore(answer == SaveAnswer::Yes)) {
            showMessage(text::kCloseWindowFailed);
            return false;
        }
        store_.TL_deleteTempFile(native(temporaryPath_).constData());
        return true;
    }
    if (closeStore(true)) store_.TL_deleteTempFile(native(temporaryPath_).constData());
    return true;
}

}  // namespace zentorix::app
