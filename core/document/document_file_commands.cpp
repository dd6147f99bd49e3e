// New, Open, Save, Save As and closing the window.
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "document_paths.h"
#include "zentorix/core/document.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/platform/file_identity.h"

namespace zentorix::core {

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
        // Not modified: the file already holds everything worth keeping.
        closed = closeStore(false);
    }
    if (!closed) {
        showMessage(StringId::CloseBeforeNewFailed);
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

bool PhonebookDocument::openRecovered(const QString& workingCopy) {
    if (!fileNew()) return false;
    // The empty unnamed phonebook New made gives way to the recovered one,
    // which takes its temporary file.
    store_.TL_closeDataBase(1, versionWord_);
    storeOpen_ = false;
    QFile::remove(temporaryPath_);
    int16_t result = QFile::copy(workingCopy, temporaryPath_)
                         ? store_.TL_openDataBase(native(temporaryPath_).constData())
                         : int16_t{TL_ERR_FILE};
    if (result == 0) result = keepWhatCanBeRead();
    // Marked as changed in the store too, so that Save As writes it.
    if (result == 0) result = store_.TL_setWriteFlag();
    if (result != 0) {
        store_.TL_closeDataBase(1, versionWord_);
        showMessage(StringId::RecoveredChangesUnreadable);
        load();
        return false;
    }
    storeOpen_ = true;
    modified_ = true;
    rebuildCategoryLists();
    host_.refillList();
    updateTitle();
    return true;
}

QString PhonebookDocument::withDefaultSuffix(const QString& path) const {
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".kdt2") : path;
}

bool PhonebookDocument::fileOpen() {
    SaveAnswer answer = askToSave();
    if (answer == SaveAnswer::Cancel) return false;
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.title = texts_(StringId::OpenFileTitle);
    request.filters = {filter(texts_(StringId::PhonebookFilter), QStringLiteral("*.kdt2")),
                       filter(texts_(StringId::OldPhonebookFilter), QStringLiteral("*.kdt"))};
    request.defaultSuffix = QStringLiteral("kdt2");
    QString chosen = prompt_.fileName(request);
    if (chosen.isEmpty() || !chosenFileOpens(chosen)) return false;
    bool previousOldFormat = oldFormat_;
    if (!closeForOpening(answer)) return false;
    bool oldFormat = chosenFileOldFormat(chosen);
    setOldFormat(oldFormat);
    if (oldFormat) showMessage(StringId::OldFormatWarning);
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    if (!loadChosenFile(chosen, previousOldFormat)) return false;
    host_.addRecentFile(chosen);  // only what opened
    return true;
}

bool PhonebookDocument::closeForOpening(SaveAnswer answer) {
    commitPendingDeletions();
    if (!closeStore(answer == SaveAnswer::Yes)) {
        showMessage(StringId::FileOpenFailed);
        return false;
    }
    return true;
}

bool PhonebookDocument::loadChosenFile(const QString& path, bool previousOldFormat) {
    const QString chosen = QFileInfo(path).absoluteFilePath();
    fallback_ = Fallback{currentPath_, previousOldFormat};
    currentPath_ = chosen;
    troubledGroups_.clear();
    host_.documentReplaced();
    for (auto& list : categories_) list.clear();
    openedFile_ = true;  // turns on the consistency check
    bool loaded = load();
    openedFile_ = false;
    fallback_.reset();
    updateTitle();
    return loaded && currentPath_ == chosen;
}

bool PhonebookDocument::openPath(const QString& path) {
    // A file that cannot be opened changes nothing: no question, no warning.
    if (!chosenFileOpens(path)) return false;
    bool previousOldFormat = oldFormat_;
    bool oldFormat = chosenFileOldFormat(path);
    setOldFormat(oldFormat);
    if (oldFormat) showMessage(StringId::OldFormatWarning);
    SaveAnswer answer = askToSave();
    if (answer == SaveAnswer::Cancel) {
        setOldFormat(previousOldFormat);
        return false;
    }
    if (!closeForOpening(answer)) return false;
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    if (!loadChosenFile(path, previousOldFormat)) return false;
    host_.addRecentFile(path);  // only what opened
    return true;
}

bool PhonebookDocument::save() {
    if (isUnnamed()) return saveAs();
    if (damaged_) {
        showMessage(StringId::DamagedPhonebookSaveRefused);
        return false;
    }
    if (oldFormat_) {
        showMessage(StringId::OldFormatSaveRefused);
        return false;
    }
    if (isReadOnly()) {
        showReadOnlySaveRefused();
        return false;
    }
    if (!modified_) return true;
    return saveInPlace();
}

bool PhonebookDocument::saveInPlace() {
    if (damaged_) {
        // The imports end here; a damaged file is written only under a new name.
        showMessage(StringId::DamagedPhonebookSaveRefused);
        return false;
    }
    if (isReadOnly()) {
        showReadOnlySaveRefused();
        return false;
    }
    commitPendingDeletions();
    errno = 0;
    if (!closeStore(true)) {
        showSaveFailed(currentPath_, errno);
        return false;
    }
    // An unnamed document lives in the temporary working file.
    QString storePath = isUnnamed() ? temporaryPath_ : currentPath_;
    storeOpen_ = store_.TL_openDataBase(native(storePath).constData()) == 0;
    if (!storeOpen_) {
        showMessage(StringId::SaveFailed);
        return false;
    }
    bool unnamed = isUnnamed();
    resetAfterLoad();
    // The temporary working file is no place to keep entries: an unnamed
    // document stays modified so that closing it still asks for a name.
    modified_ = unnamed;
    return true;
}

bool PhonebookDocument::saveAs() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.title = texts_(StringId::SaveAsTitle);
    request.filters = {filter(texts_(StringId::PhonebookFilter), QStringLiteral("*.kdt2"))};
    request.defaultSuffix = QStringLiteral("kdt2");
    if (!isUnnamed()) request.directory = QFileInfo(currentPath_).absolutePath();
    // The replace question comes after the refusal below, never before it.
    request.confirmOverwrite = false;
    QString chosen = prompt_.fileName(request);
    if (chosen.isEmpty()) return false;
    QString newPath = QFileInfo(withDefaultSuffix(chosen)).absoluteFilePath();
    // The damaged file is kept as it is for another attempt at reading it:
    // what could be read never replaces it, whatever name reaches it.
    if (damaged_ && platform::sameFile(native(newPath).toStdString(), native(currentPath_).toStdString())) {
        prompt_.message(texts_(StringId::DamagedSaveAsOntoItself).arg(newPath), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    if (QFileInfo::exists(newPath) &&
        prompt_.message(texts_(StringId::SaveAsReplaceQuestion).arg(QFileInfo(newPath).fileName()),
                        PromptButtons::YesNo, PromptIcon::Warning) != PromptAnswer::Yes)
        return false;

    commitPendingDeletions();
    host_.undoHistoryCleared();
    deferred_.clear();
    bool wasModified = modified_;
    modified_ = false;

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
    errno = 0;
    int16_t result = oldFormat_ ? store_.TL_closeAndFileName2(target.constData(), 1, versionWord_, 1)
                                : store_.TL_closeAndFileName(target.constData(), 1, versionWord_);
    if (result != 0) {
        const int reason = errno;
        modified_ = wasModified;  // nothing was written; the changes are still only in the store
        showSaveFailed(newPath, reason);
        return false;
    }
    storeOpen_ = false;
    setDamaged(false);  // what could be read is now a sound file of its own
    host_.addRecentFile(newPath);
    currentPath_ = newPath;
    store_.TL_deleteTempFile(native(temporaryPath_).constData());
    storeOpen_ = store_.TL_openDataBase(target.constData()) == 0;
    if (!storeOpen_) showMessage(StringId::SaveFailed);
    updateReadOnly(true);
    updateTitle();
    return true;
}

bool PhonebookDocument::closeMainWindow() {
    if (modified_) {
        SaveAnswer answer = askToSave();
        if (answer == SaveAnswer::Cancel) return false;
        if (answer == SaveAnswer::Yes) commitPendingDeletions();
        if (!closeStore(answer == SaveAnswer::Yes)) {
            showMessage(StringId::PhonebookCloseFailed);
            return false;
        }
        store_.TL_deleteTempFile(native(temporaryPath_).constData());
        return true;
    }
    // Unmodified, the window closes without writing: only Save and the
    // answer Yes to the save question write the file.
    if (closeStore(false)) store_.TL_deleteTempFile(native(temporaryPath_).constData());
    return true;
}

}  // namespace zentorix::core
