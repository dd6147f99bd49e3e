#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zentorix/core/entry_id.h"
#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/core/undo_history.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::core {

// An undoable list action whose entries the store deletes only at the next
// commit (a cut of one entry or a delete of several).
struct DeferredDeletion {
    UndoKind kind = UndoKind::Delete;
    std::vector<uint16_t> ids;
    bool inEffect = true;
};

// What the document needs from the window around it.
class DocumentHost {
public:
    virtual ~DocumentHost() = default;
    virtual void clearList() = 0;
    virtual void refillList() = 0;  // from the store, with the current filter
    virtual void setWindowTitle(const QString& title) = 0;
    virtual void addRecentFile(const QString& path) = 0;
    virtual void oldFormatChanged(bool oldFormat) = 0;  // grey or enable the commands
    virtual std::vector<uint16_t> listedIds() const = 0;
    virtual void resetSortAfterGroupTrouble() {}
    virtual void undoHistoryCleared() {}
    // New, Open and open by path replace the phonebook: what was copied,
    // cut or found in the old one is forgotten.
    virtual void documentReplaced() {}
    // A damaged phonebook was opened (Save and the imports, which save in
    // place, are refused), or the document no longer is one.
    virtual void damagedChanged(bool /*damaged*/) {}
};

// The file commands of the editor (New, Open, open by path, Save, Save As,
// closing the window) and the exact order of store calls each makes.
class PhonebookDocument {
public:
    // Re-protects the two secret fields of a record read from an old-format
    // file; returns whether the record changed and must be written back.
    using SecretResealer = std::function<bool(KojinRecord& record)>;

    PhonebookDocument(const StoreApi& store, Prompt& prompt, DocumentHost& host, TextLookup texts, uint16_t versionWord,
                      QString temporaryPath);

    // Start-up: the path of the previous run or of the command line, and the
    // old-format flag of the start-up check.
    void setStartupPath(const QString& path);
    bool load();
    // Start-up: a file named on the command line is a chosen file and opens
    // as Open opens one; the phonebook of the previous run is only loaded.
    bool loadStartup(bool namedOnCommandLine);

    bool fileNew();
    // Opens what an editor that ended without saving left in a working copy
    // (a phonebook file of its own) as a new unnamed, modified phonebook; the
    // copy itself is only read. The current phonebook is first saved or not
    // as the user says, as for New. False when nothing was opened.
    bool openRecovered(const QString& workingCopy);
    bool fileOpen();
    bool openPath(const QString& path);
    bool save();
    bool saveAs();
    bool saveInPlace();
    // Whether the main window may close.
    bool closeMainWindow();

    bool commitPendingDeletions();
    void addPendingDeletion(uint16_t id) { pendingDeletions_.push_back(id); }
    std::vector<DeferredDeletion>& deferredDeletions() { return deferred_; }
    // Starts a cut or delete whose entries the store deletes at the next
    // commit; the number names it for setDeferredInEffect (undo and redo).
    std::size_t addDeferredDeletion(UndoKind kind, std::vector<uint16_t> ids);
    void setDeferredInEffect(std::size_t number, bool inEffect);
    // Whether an entry is waiting for its deletion (pending or a cut or
    // delete in effect): such entries are not listed.
    bool isDeletionPending(uint16_t id) const;
    const std::vector<uint16_t>& pendingDeletions() const { return pendingDeletions_; }
    // The individual entry deleted most recently and not yet deleted in the
    // store, taken off every deletion list so that an import can reuse its
    // id when the store has no free one; 0 when there is none.
    uint16_t takeLatestDeletedIndividual();

    void setModified(bool modified) { modified_ = modified; }
    bool isModified() const { return modified_; }
    bool isStoreOpen() const { return storeOpen_; }
    bool isOldFormat() const { return oldFormat_; }
    // What the file holds disagreed with its header when it was opened: what
    // could be read is shown, and only Save As writes it (to another file).
    bool isDamaged() const { return damaged_; }
    bool isUnnamed() const { return currentPath_.isEmpty() || currentPath_ == temporaryPath_; }
    QString currentPath() const { return currentPath_; }
    QString temporaryPath() const { return temporaryPath_; }
    QString title() const;
    void setApplicationTitle(const QString& title) { applicationTitle_ = title; }
    void setSecretResealer(SecretResealer resealer) { resealer_ = std::move(resealer); }

    // Favourites lists 1..5 and list 0 (entries in none), rebuilt on load.
    const std::array<std::vector<uint16_t>, 6>& categoryLists() const { return categories_; }
    void reloadCategoryLists() { rebuildCategoryLists(); }
    // Moves an entry into favourites list 0..5: its record is rewritten with
    // the list number at once and the category lists follow. False (and
    // nothing changed) when the store refuses.
    bool moveToFavourites(uint16_t id, int list);
    // The confirmed favourites edit: the 80 bytes of the five names are
    // written, the lists replace the document's, and every entry's list
    // number is written, list 1 to 5 and then list 0, each list ending at
    // its first failed write. After a failure the user is told and the lists
    // are read back from the store, so that the list shows what the
    // phonebook holds. False when anything failed.
    bool applyFavourites(const char* nameBlock, const std::array<std::vector<uint16_t>, 6>& lists);
    // Groups whose member check failed when the file was opened; their fax
    // number column carries a marker.
    const std::vector<uint16_t>& troubledGroups() const { return troubledGroups_; }

    // Old-format rules: at start-up the extension must begin with "kdt" but
    // not "kdt2"; a chosen file is old-format when its extension lacks "kdt2".
    static bool startupOldFormat(const QString& path);
    static bool chosenFileOldFormat(const QString& path);

private:
    enum class SaveAnswer { Cancel, Yes, No, NotModified };
    SaveAnswer askToSave();
    void showMessage(StringId id, PromptIcon icon = PromptIcon::Warning);
    void showOpenError(int16_t code);
    // The message that says why the file cannot be opened (it is a folder,
    // empty, not a phonebook, not readable, ...), or an empty text when
    // nothing speaks against it. storeResult is the store's answer to an
    // open that was tried, 0 when none was.
    QString whyNotOpenable(const QString& path, int16_t storeResult) const;
    // Says why and returns false when the chosen file cannot be opened; the
    // phonebook that is open stays open.
    bool chosenFileOpens(const QString& path);
    // After a chosen file failed to load: the phonebook open before it is
    // loaded again, or a new one when there was none.
    bool fallBack();
    bool closeStore(bool keepChanges);
    bool consistencyCheck(const QString& path);
    void showDamaged(const QString& path, const StoreDamage& damage);
    // After the open of a named file: a damaged one is said so and the store
    // keeps only what can be read. Non-zero when the store cannot go on.
    int16_t keepWhatCanBeRead();
    void setDamaged(bool damaged);
    // Takes members that name deleted entries out of a group; false when the
    // group cannot be read or names an entry the store cannot place.
    bool checkGroupMembers(uint16_t groupId, bool& repaired);
    bool deleteInStore(uint16_t id);
    void rebuildCategoryLists();
    void removeFromCategories(uint16_t id);
    // Rewrites an entry's list number with a tab-only write.
    bool writeFavouriteNumber(uint16_t id, int list);
    void resetAfterLoad();
    // The common end of every way of opening a chosen file (Open, open by
    // path for the recent list and dropped files, the command line): the
    // file becomes the document, checked for damage and broken groups, and
    // loaded.
    // previousOldFormat is the old-format flag of the phonebook open before,
    // for the way back when the chosen file cannot be loaded. True when the
    // chosen file is the document now.
    bool loadChosenFile(const QString& path, bool previousOldFormat);
    // Before a chosen file is opened the current one is closed (its changes
    // kept or dropped by the answer to the save question).
    bool closeForOpening(SaveAnswer answer);
    void setOldFormat(bool oldFormat);
    void updateTitle();
    QString withDefaultSuffix(const QString& path) const;

    const StoreApi& store_;
    Prompt& prompt_;
    DocumentHost& host_;
    TextLookup texts_;
    SecretResealer resealer_;
    uint16_t versionWord_;
    QString temporaryPath_;
    QString currentPath_;
    QString applicationTitle_;
    bool modified_ = false;
    bool oldFormat_ = false;
    bool openedFile_ = false;
    bool damaged_ = false;
    bool damageShown_ = false;  // the consistency check has told the user already
    struct Fallback {
        QString path;
        bool oldFormat = false;
    };
    std::optional<Fallback> fallback_;  // while a chosen file is being loaded
    bool storeOpen_ = false;
    std::vector<uint16_t> pendingDeletions_;
    std::vector<DeferredDeletion> deferred_;
    std::vector<uint16_t> checkedGroups_;
    std::vector<uint16_t> troubledGroups_;
    std::array<std::vector<uint16_t>, 6> categories_;
};

}  // namespace zentorix::core
