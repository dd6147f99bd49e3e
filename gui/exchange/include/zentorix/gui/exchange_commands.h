#pragma once

// The exchange commands of the window without the window: the fax data file
// both ways, another phonebook, address book files and the desktop address
// book. File dialogs, messages and the summary go through the prompt, so
// tests script them; the window brings its list to rest before an import,
// and refreshes it (saving the document in place) after one that added
// something.

#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/bfd/bfd_exchange.h"
#include "zentorix/interchange/phonebook_import/phonebook_import.h"
#include "zentorix/interchange/vcard/contact_import.h"
#include "zentorix/language/text_lookup.h"

namespace zentorix::gui {

struct ExchangeContext {
    const core::StoreApi& store;
    core::Prompt& prompt;
    TextLookup texts;
    int codePage = 932;
    // The status bar's progress: shown while the store works, not while a
    // dialog is open.
    std::function<void(const QString& label)> beginProgress;
    std::function<void(std::size_t done, std::size_t total)> progress;
    std::function<void()> endProgress;
    // The phonebook open in the store, which an export never replaces; empty
    // when it has no file yet.
    QString openPhonebook = {};
};

// What an import did, for the message that ends it.
struct ImportSummary {
    std::size_t entriesAdded = 0;
    std::size_t groupsAdded = 0;
    std::size_t refused = 0;
    std::size_t duplicates = 0;
    std::size_t passwordsLeftOut = 0;
    // Sentences after the counts: what was changed or left out, and why.
    QStringList notes;
    std::size_t respelled = 0;  // added with the number of an existing entry written differently
};

struct ExchangeImportOutcome {
    bool ran = false;  // the import reached the store (and its summary was shown)
    ImportSummary summary;
    bool added() const { return summary.entriesAdded > 0 || summary.groupsAdded > 0; }
};

QString importSummaryText(const TextLookup& texts, const ImportSummary& summary);

// File > Import from > Brisk fax data file.
ExchangeImportOutcome runBfdImport(const ExchangeContext& context, interchange::bfd::BfdImportOptions options);
// File > Export to > Brisk fax data file, for the ids of the main list in list
// order; plain passwords are sealed with sealWith on the way out. True when
// the file was written.
bool runBfdExport(const ExchangeContext& context, const std::vector<std::uint16_t>& listedIds,
                  const interchange::RunKeyMaterial* sealWith);

// File > Import from > a phonebook file (.kdt2 or .kdt).
ExchangeImportOutcome runPhonebookImport(const ExchangeContext& context,
                                         interchange::phonebook_import::PhonebookImportOptions options);

// Shows the contacts to choose from; the chosen indices, or nothing when cancelled.
using ContactChooser =
    std::function<std::optional<std::vector<std::size_t>>(const interchange::vcard::ContactBook& book)>;

// File > Import from > Address book file (vCard).
ExchangeImportOutcome runAddressBookFileImport(const ExchangeContext& context,
                                               interchange::vcard::ContactImportOptions options,
                                               const ContactChooser& choose);
// File > Import from > Desktop address book.
ExchangeImportOutcome runDesktopAddressBookImport(const ExchangeContext& context,
                                                  interchange::vcard::ContactImportOptions options,
                                                  const ContactChooser& choose);
// File > Export to > Address book file (vCard). True when the file was written.
bool runAddressBookFileExport(const ExchangeContext& context, const std::vector<std::uint16_t>& listedIds);

}  // namespace zentorix::gui
