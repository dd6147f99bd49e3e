#pragma once

// Entry points of the CSV dialogs for the main window's commands.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "zentorix/app/prompt.h"
#include "zentorix/app/store_binding.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/settings/editor_settings.h"

class QWidget;

namespace zentorix::editing {

using interchange::csv::TextLookup;

// Edits one import mode; nothing when cancelled. Tests put a script here.
using ImportModeEditor =
    std::function<std::optional<settings::CsvImportMode>(QWidget* parent, const settings::CsvImportMode& mode)>;

// File > Reference > CSV Import Fields (32799). On OK the modes are stored in
// the settings and handed to the store; the caller then rebuilds the File >
// Import from items (32786 + i, labelled with the mode names). True after OK.
bool runCsvImportModesDialog(QWidget* parent, settings::EditorSettings& settings, const TextLookup& texts,
                             app::Prompt& prompt, const app::StoreApi& store, ImportModeEditor editor = {});

// The Item Settings dialog for one mode (what the dialog above uses by default).
std::optional<settings::CsvImportMode> editImportMode(QWidget* parent, const settings::CsvImportMode& mode,
                                                      const TextLookup& texts, app::Prompt& prompt);

// Display error log: shows a log file read-only. False, after warning 63017,
// when it cannot be opened.
bool showCsvLogDialog(QWidget* parent, const QString& path, const TextLookup& texts, app::Prompt& prompt);

// File > Refer to CSV log (32796): choose a log in the log folder, show it.
void runReferToCsvLog(QWidget* parent, const interchange::csv::CsvCommandContext& context);

// The 78-byte mode entry the store keeps: the name in the code page (at most
// 41 bytes, zero-padded to 42), the column count (u16) and 17 field codes (u16).
std::array<std::uint8_t, 78> importModeRecord(const settings::CsvImportMode& mode, int codePage);
// TL_IniInfoSetReadInfoNum with the count, then TL_IniInfoSetReadInfo for each mode.
void handImportModesToStore(const app::StoreApi& store, const settings::EditorSettings& settings, int codePage);

// The name the dialogs show for a field code.
QString fieldName(int fieldCode, const TextLookup& texts);

}  // namespace zentorix::editing
