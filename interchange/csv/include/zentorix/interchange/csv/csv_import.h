#pragma once

// Adds the entries of a CSV file to the open store: the phonebook CSV (with
// its header, "K" rows and then "G" rows), files read with an import mapping,
// and the device address-book CSV. Rows are checked column by column; what
// fails is logged, duplicates of entries already present are skipped.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/error_log.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/platform/file_bytes.h"

namespace zentorix::interchange::csv {

enum class CsvFileKind {
    Phonebook,          // the program's own layout (import mode 0)
    Mapped,             // a plain CSV read with an import mapping (modes 1 to 10)
    DeviceAddressBook,  // the device web page's address book
};

struct CsvImportOptions {
    CsvFileKind kind = CsvFileKind::Phonebook;
    std::vector<std::uint16_t> fieldCodes;  // the mapping's field codes, one per column
    // Seals every password that is not sealed yet (see RowCheckSettings).
    const RunKeyMaterial* sealWith = nullptr;
    std::uint16_t writerVersion = 0;  // the program's version word, for group writes
    int codePage = 932;
    // Line type of fax numbers without a line-type word (RowCheckSettings).
    std::uint8_t unmarkedLineType = 0;
    // When the store has no free id: the id of an entry deleted in this run
    // that may be written over, or 0.
    std::function<std::uint16_t()> takeDeletedId;
    std::function<void(std::uint16_t id)> entryAdded;
    std::function<void(std::size_t done, std::size_t total)> progress;
    std::size_t maxLogBytes = kMaxLogBytes;
};

enum class CsvImportStatus {
    Completed,
    Empty,                  // no bytes but blanks: nothing to import, nothing changed
    StoppedAtEntryLimit,    // 9,999 individual entries: message 63129
    HeaderRefused,          // not a phonebook CSV: message 65137
    NotDeviceFile,          // message 65146
    DeviceKindUnsupported,  // kinds 1 to 6: deviceKind says which
    StoreFailed,            // message 63021 with (21, contextStep)
};

struct CsvImportResult {
    CsvImportStatus status = CsvImportStatus::Completed;
    int messageId = 0;    // message to show, 0 when none
    int contextStep = 0;  // with 63021
    int systemError = 0;  // with 63021: why the store failed (an errno value), 0 when unknown
    int deviceKind = -1;
    bool sealedPasswords = false;    // the file was of the version with sealed passwords
    bool groupLimitReached = false;  // message 63130 was due; individuals stay
    std::size_t written = 0;
    std::size_t duplicates = 0;
    std::size_t respelled = 0;  // added with the number of an existing entry written differently
    std::size_t refused = 0;
    std::size_t groupsWritten = 0;
    std::size_t rowsLogged = 0;
    std::string log;  // the error log, in the code page

    bool headerAccepted() const;
};

CsvImportResult importCsv(const core::StoreApi& store, std::string_view file, const CsvImportOptions& options,
                          const TextLookup& texts);

inline constexpr std::size_t kMaxCsvFileBytes = 256u * 1024u * 1024u;

// A CSV file read whole; nothing when it cannot be read or is larger than maxBytes.
std::optional<platform::FileBytes> readCsvFile(const std::string& path, std::size_t maxBytes = kMaxCsvFileBytes);

// Whether the file holds nothing but a byte-order mark and blanks (line
// breaks, spaces, tabs): nothing to import.
bool holdsNothing(std::string_view file);

// Whether the bytes begin with a UTF-8 byte-order mark.
bool hasUtf8ByteOrderMark(std::string_view file);

// Today's date as the records hold it: year, and month * 256 + day (UTC).
std::pair<std::uint16_t, std::uint16_t> registrationDateToday();

}  // namespace zentorix::interchange::csv
