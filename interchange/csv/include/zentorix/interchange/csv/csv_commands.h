#pragma once

// The CSV commands of the editor without their widgets: the questions and
// messages go through the prompt, so tests script them. The window brings
// its list to rest before an import and refreshes it (and saves the
// document in place) after one that added entries.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_import.h"

namespace zentorix::interchange::csv {

struct CsvCommandContext {
    const core::StoreApi& store;
    core::Prompt& prompt;
    TextLookup texts;
    int codePage = 932;
    // The phonebook open in the store, which an export never replaces; empty
    // when it has no file yet.
    QString openPhonebook = {};
    // The phonebook an import goes into, named in messages about it (the
    // window has one phonebook open and leaves this empty).
    QString phonebookPath = {};
};

// File > Export to > CSV file, for the ids of the main list in list order.
// True when the file was written.
bool runCsvExport(const CsvCommandContext& context, const std::vector<std::uint16_t>& listedIds);

struct CsvImportOutcome {
    bool started = false;  // a file was chosen and read
    CsvImportResult result;
    QString logPath;  // where the error log was written; empty when it could not be
};

// File > Import from > CSV file, a saved import mode, or the device
// address-book CSV: asks for the file, imports it into the open store,
// writes the error log and shows the messages of the outcome.
CsvImportOutcome runCsvImport(const CsvCommandContext& context, const CsvImportOptions& options);

// What an import did, for the user: entries and groups added, rows refused,
// duplicates skipped, and (saved) that the phonebook was saved. Several lines.
QString importSummary(const TextLookup& texts, const CsvImportResult& result, bool saved);

// File > Refer to CSV log: the chosen log file, or empty when cancelled.
QString chooseCsvLogFile(const CsvCommandContext& context);

// The unattended conversion of "-I <csv> -O <phonebook>": imports a phonebook
// CSV into the output phonebook (created when missing) and saves it through
// the store's close-and-rename. Passwords are sealed before they are stored.
// A conversion that fails before any row is written leaves no new file and
// an existing output unchanged. Returns the exit status: 0 only when the
// phonebook was written.
// unmarkedLineType: the line type of fax numbers without a line-type word.
// imported, when given, receives the counts of the import once it has run.
int convertCsvToPhonebook(const CsvCommandContext& context, std::uint16_t versionWord, const QString& input,
                          const QString& output, std::uint8_t unmarkedLineType = 0,
                          CsvImportResult* imported = nullptr);

// A message text with its "%d" placeholders filled in order.
QString withContext(QString text, int operation, int step);

// The sentence that ends every export: how many entries went into which file.
QString exportConfirmation(const TextLookup& texts, std::size_t entries, const QString& path);

}  // namespace zentorix::interchange::csv
