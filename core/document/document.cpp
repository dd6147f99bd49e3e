#include "zentorix/core/document.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "document_paths.h"
#include "zentorix/core/read_only_reason.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/system_reason.h"

namespace zentorix::core {

PhonebookDocument::PhonebookDocument(const StoreApi& store, Prompt& prompt, DocumentHost& host, TextLookup texts,
                                     uint16_t versionWord, QString temporaryPath)
    : store_(store),
      prompt_(prompt),
      host_(host),
      texts_(std::move(texts)),
      versionWord_(versionWord),
      temporaryPath_(std::move(temporaryPath)) {}

bool PhonebookDocument::startupOldFormat(const QString& path) {
    QString extension = extensionOf(path);
    auto begins = [&](const QString& pattern) {
        return extension.size() > pattern.size() - 1 && extension.startsWith(pattern, Qt::CaseInsensitive);
    };
    return !path.isEmpty() && begins(QStringLiteral("kdt")) && !begins(QStringLiteral("kdt2"));
}

bool PhonebookDocument::chosenFileOldFormat(const QString& path) {
    return !extensionOf(path).toLower().contains(QStringLiteral("kdt2"));
}

void PhonebookDocument::setStartupPath(const QString& path) {
    currentPath_ = path;
    oldFormat_ = startupOldFormat(path);
}

QString PhonebookDocument::title() const {
    QString name = isUnnamed() ? texts_(StringId::UntitledDocument) : QFileInfo(currentPath_).fileName();
    if (isReadOnly()) name += QStringLiteral(" [") + texts_(StringId::ReadOnlyTitleWord) + QLatin1Char(']');
    return applicationTitle_ + QStringLiteral(" - ") + name;
}

void PhonebookDocument::updateTitle() {
    host_.setWindowTitle(title());
}

void PhonebookDocument::showMessage(StringId id, PromptIcon icon) {
    prompt_.message(texts_(id), PromptButtons::Ok, icon);
}

void PhonebookDocument::showSaveFailed(const QString& path, int error) {
    prompt_.message(withSystemReason(texts_(StringId::SaveFailed), path, error, texts_), PromptButtons::Ok,
                    PromptIcon::Warning);
}

void PhonebookDocument::showOpenError(int16_t code) {
    showMessage(code == TL_ERR_VERSION  ? StringId::UnsupportedFileVersion
                : code == TL_ERR_IN_USE ? StringId::FileInUse
                                        : StringId::FileOpenFailed);
}

void PhonebookDocument::setOldFormat(bool oldFormat) {
    if (oldFormat && !oldFormat_) {
        // Read-mostly mode: nothing may stay pending that only a save could write.
        commitPendingDeletions();
        host_.undoHistoryCleared();
    }
    oldFormat_ = oldFormat;
    host_.oldFormatChanged(oldFormat_);
}

PhonebookDocument::SaveAnswer PhonebookDocument::askToSave() {
    if (!modified_) return SaveAnswer::NotModified;
    switch (
        prompt_.message(texts_(StringId::SaveChangesQuestion), PromptButtons::YesNoCancel, PromptIcon::Exclamation)) {
        case PromptAnswer::Yes:
            // None has a file that Save may write: Save As names one.
            if (isUnnamed() || damaged_ || isReadOnly()) {
                saveAs();
                if (isUnnamed() || damaged_ || isReadOnly()) return SaveAnswer::Cancel;
            }
            return SaveAnswer::Yes;
        case PromptAnswer::No:
            return SaveAnswer::No;
        default:
            return SaveAnswer::Cancel;
    }
}

bool PhonebookDocument::closeStore(bool keepChanges) {
    if (!storeOpen_) return true;  // a failed load left nothing open
    // Keeping the changes would write what could be read over the damaged
    // file; a read-only one cannot take them.
    if (damaged_ || isReadOnly()) keepChanges = false;
    if (store_.TL_closeDataBase(keepChanges ? 0 : 1, versionWord_) != 0) return false;
    storeOpen_ = false;
    return true;
}

void PhonebookDocument::resetAfterLoad() {
    host_.undoHistoryCleared();
    deferred_.clear();
    modified_ = false;
}

bool PhonebookDocument::loadStartup(bool namedOnCommandLine) {
    if (namedOnCommandLine && !isUnnamed()) {
        // A file that cannot be opened leaves a new unnamed phonebook, which
        // is still a start.
        loadChosenFile(currentPath_, oldFormat_);
        return storeOpen_;
    }
    return load();
}

bool PhonebookDocument::load() {
    resetAfterLoad();
    setDamaged(false);
    int16_t result = 0;
    if (!currentPath_.isEmpty() && currentPath_ != temporaryPath_) {
        if (openedFile_) {
            // The list keeps showing the phonebook open before while a
            // message says why the chosen one cannot be opened; it is
            // refilled once one of them is loaded.
            if (!consistencyCheck(currentPath_)) {
                damageShown_ = false;
                return fallBack();
            }
        }
        store_.TL_setErrWeightOfNickNameFlag(0);
        result = store_.TL_openDataBase(native(currentPath_).constData());
        if (result == 0) result = keepWhatCanBeRead();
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
    damageShown_ = false;
    storeOpen_ = result == 0;
    updateReadOnly(result == 0);
    if (result != 0) {
        setDamaged(false);
        store_.TL_closeDataBase(1, versionWord_);
        const QString why = currentPath_.isEmpty() ? QString() : whyNotOpenable(currentPath_, result);
        if (why.isEmpty()) {
            showOpenError(result);
        } else {
            prompt_.message(why, PromptButtons::Ok, PromptIcon::Warning);
        }
        // A named file falls back to the phonebook open before it or a new
        // unnamed one; when even that cannot be created there is nothing
        // further to fall back to.
        if (!currentPath_.isEmpty()) return fallBack();
        host_.clearList();  // nothing is open whose entries it could show
        return false;
    }
    rebuildCategoryLists();
    if (openedFile_ && !checkedGroups_.empty()) {
        bool repaired = false;
        for (uint16_t groupId : checkedGroups_) {
            // A group that failed the check is marked in the list; the file opens all the same.
            if (std::find(troubledGroups_.begin(), troubledGroups_.end(), groupId) != troubledGroups_.end()) continue;
            if (!checkGroupMembers(groupId, repaired)) troubledGroups_.push_back(groupId);
        }
        if (repaired) modified_ = true;
    }
    checkedGroups_.clear();
    host_.refillList();
    updateTitle();
    return true;
}

void PhonebookDocument::updateReadOnly(bool tell) {
    std::int32_t reason = 0;
    if (!storeOpen_ || store_.TL_getReadOnlyReason(&reason) != TL_OK) reason = 0;
    if (reason == readOnlyReason_) return;
    readOnlyReason_ = reason;
    if (reason != 0 && tell) {
        prompt_.message(texts_(StringId::ReadOnlyPhonebookOpened)
                            .arg(QFileInfo(currentPath_).fileName(), texts_(readOnlyReasonText(reason))),
                        PromptButtons::Ok, PromptIcon::Information);
    }
    host_.readOnlyChanged(reason != 0);
}

void PhonebookDocument::showReadOnlySaveRefused() {
    prompt_.message(texts_(StringId::ReadOnlyPhonebookSaveRefused).arg(texts_(readOnlyReasonText(readOnlyReason_))),
                    PromptButtons::Ok, PromptIcon::Warning);
}

}  // namespace zentorix::core
