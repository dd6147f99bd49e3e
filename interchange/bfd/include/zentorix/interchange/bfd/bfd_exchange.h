#pragma once

// Exchange with the other fax program's data file: the import adds its
// individuals and groups to the open phonebook, the export writes the listed
// entries into a new block. Messages come back as numbers of the language
// library, so the window and the command line show them in the user's language.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/platform/safe_replace.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/phonebook_import/import_target.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::interchange::bfd {

using phonebook_import::ImportMessage;

inline constexpr int kImportOperation = 25;
inline constexpr int kExportOperation = 27;
inline constexpr int kMessageImportFailed = toInt(StringId::BriskImportError);     // with (25, step)
inline constexpr int kMessageExportFailed = toInt(StringId::BriskExportError);     // with (27, step)
inline constexpr int kMessageNamesFromFax = toInt(StringId::FaxNumberUsedAsName);  // information

struct BfdImportOptions {
    // Plain passwords from the file are sealed with this material.
    const RunKeyMaterial* sealWith = nullptr;
    std::uint16_t writerVersion = 0;
    int codePage = 932;
    // The file holds no line type: its fax numbers get this one (the Import
    // defaults setting), 0 outside line, 1 extension.
    std::uint8_t unmarkedLineType = 0;
    std::function<std::uint16_t()> takeDeletedId;
    std::function<std::uint16_t()> takeDeletedGroupId;
    std::function<void(std::uint16_t id)> entryAdded;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

enum class BfdImportStatus {
    Completed,
    Empty,                // no bytes, or the marker and no record: nothing to import, nothing changed
    NotBfdFile,           // no marker: "not a fax data file"
    StoreFailed,          // 63025 with (25, step)
    StoppedAtEntryLimit,  // 63129
    EntriesFull,          // 63109
};

struct BfdImportResult {
    BfdImportStatus status = BfdImportStatus::Completed;
    // In the order to show: a failure or limit first, then 63136 when names
    // were taken from fax numbers.
    std::vector<ImportMessage> messages;
    std::size_t entriesAdded = 0;
    std::size_t groupsAdded = 0;
    std::size_t duplicates = 0;  // individuals already in the phonebook (or earlier in the file)
    std::size_t respelled = 0;   // added with the number of an existing entry written differently
    std::size_t groupDuplicates = 0;
    std::size_t refused = 0;  // records cut short or broken, or with neither name nor fax number: left out
    std::size_t controlBytesReplaced = 0;  // text fields whose control bytes became spaces
    std::size_t namesFromFax = 0;
    std::size_t membersDropped = 0;  // not found among the file's individuals, or repeated
    std::size_t passwordsSealed = 0;
    std::size_t passwordsLeftOut = 0;  // out of range or not sealable: the user is told
    bool groupLimitReached = false;    // 63130 among the messages; individuals stay

    int messageId() const { return messages.empty() ? 0 : messages.front().id; }
};

// Imports the bytes of a file (only the first 65,536 are looked at).
BfdImportResult importBfd(const core::StoreApi& store, std::string_view file, const BfdImportOptions& options);

struct BfdExportOptions {
    int codePage = 932;
    // A file we write never holds a password in the clear: plain values (an
    // old-format phonebook keeps them so) are sealed with this material, as
    // the newest format stores them. Without it they are left out.
    const RunKeyMaterial* sealWith = nullptr;
    std::function<void(std::size_t done, std::size_t total)> progress;
};

enum class BfdExportStatus {
    Completed,
    StoreFailed,  // 63027 with (27, step); bytes hold the block gathered so far
};

struct BfdExportResult {
    BfdExportStatus status = BfdExportStatus::Completed;
    ImportMessage message;       // the store failure, id 0 when none
    std::string bytes;           // the block to write, whole records only
    std::size_t written = 0;     // entries in the block
    std::size_t notFitting = 0;  // listed entries left out because the block was full
    std::size_t passwordsSealed = 0;     // plain passwords sealed on the way out
    std::size_t passwordsNotSealed = 0;  // plain passwords that could not be sealed: left out of the file
    std::size_t textsCut = 0;            // names, companies, e-mail addresses longer than the format allows
    std::size_t fieldsDropped = 0;       // entries whose reading or voice number the format cannot carry
    std::size_t membersSkipped = 0;      // group members naming entries that no longer exist
    bool blockFull() const { return notFitting != 0; }
    // Listed entries (no separators): written plus left out.
    std::size_t listed() const { return written + notFitting; }
};


// Writes the listed entries (individuals and groups, in list order) into a block.
BfdExportResult exportBfd(const core::StoreApi& store, const std::vector<std::uint16_t>& listedIds,
                          const BfdExportOptions& options = {});

// The first 65,536 bytes of a file; nothing when it cannot be read.
std::optional<std::string> readBfdFile(const std::string& path);
// How many records of the file at path start after its first 65,536 bytes:
// the format ends there, so they are counted for the user, never read as
// records. 0 when the file is no longer or cannot be read.
std::size_t recordsBeyondBlock(const std::string& path);

// Creates or replaces the file with the block, whole or not at all.
platform::ReplaceResult writeBfdFile(const std::string& path, std::string_view bytes);

}  // namespace zentorix::interchange::bfd
