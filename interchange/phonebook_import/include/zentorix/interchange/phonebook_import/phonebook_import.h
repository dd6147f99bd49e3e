#pragma once

// Copies every individual entry and group of another phonebook file into the
// open phonebook: entries become new entries (duplicates of entries already
// present are not added again, and their old ids map to the existing ones),
// groups are written with their members translated to the new ids. The other
// file is read through the store's sequential reader.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/phonebook_import/import_target.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange::phonebook_import {

inline constexpr int kPhonebookImportOperation = 20;

struct PhonebookImportOptions {
    // Plain passwords of the other file are sealed with this material.
    const RunKeyMaterial* sealWith = nullptr;
    // The open document still holds plain passwords (its save seals them).
    bool documentHoldsPlainPasswords = false;
    std::uint16_t writerVersion = 0;
    std::function<std::uint16_t()> takeDeletedId;
    std::function<std::uint16_t()> takeDeletedGroupId;
    std::function<void(std::uint16_t id)> entryAdded;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

enum class PhonebookImportStatus {
    Completed,
    FileNotFound,         // 63118
    NotImportable,        // pre-check failed: 65125 (version) or 63156
    StoreFailed,          // 63020 with (20, step), or 64561: no temporary copy could be made
    OpenFailed,           // 63017
    StoppedAtEntryLimit,  // 63129
    EntriesFull,          // 63109
    StoppedAtGroupLimit,  // 63130, individuals stay
    GroupsFull,           // 63110
};

struct PhonebookImportResult {
    PhonebookImportStatus status = PhonebookImportStatus::Completed;
    ImportMessage message;  // what to show; id 0 when nothing
    std::size_t entriesRead = 0;
    std::size_t entriesAdded = 0;
    std::size_t duplicates = 0;
    std::size_t respelled = 0;  // added with the number of an existing entry written differently
    std::size_t groupsAdded = 0;
    std::size_t groupDuplicates = 0;
    std::size_t membersDropped = 0;  // no mapping, a repeat, or no room
    std::size_t passwordsSealed = 0;
    std::size_t passwordsLeftOut = 0;  // could not be sealed: the user is told
    bool modified = false;             // something was written: the document is modified

    int messageId() const { return message.id; }
};

// The import as a whole: existence check, the pre-check on a copy, the store
// preparation, the entries, then the groups. The sequential reader is closed
// on every path.
PhonebookImportResult mergePhonebook(const core::StoreApi& store, const std::string& otherPath,
                                     const PhonebookImportOptions& options);

// The pre-check alone: 0, or the message that refuses the file (65125 for a
// version the reader does not know, 63156 for a file that cannot be read or
// holds a group registered after 2003 without the consistency mark, 64561
// when no temporary copy of it could be made to check).
int precheckPhonebook(const core::StoreApi& store, const std::string& otherPath);

}  // namespace zentorix::interchange::phonebook_import
