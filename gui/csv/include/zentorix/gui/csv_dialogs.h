#pragma once

// Entry points of the CSV dialogs for the main window's commands.

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/settings/editor_settings.h"

class QWidget;

namespace zentorix::gui {

// Opens the help page of a context id.
using HelpHandler = std::function<void(int contextId)>;

// Edits one import mode; nothing when cancelled. Tests put a script here.
using ImportModeEditor =
    std::function<std::optional<settings::CsvImportMode>(QWidget* parent, const settings::CsvImportMode& mode)>;

// File > Reference > CSV Import Fields (32799). On OK the modes are stored in
// the settings and handed to the store; the caller then rebuilds the File >
// Import from items (32786 + i, labelled with the mode names). True after OK.
bool runCsvImportModesDialog(QWidget* parent, settings::EditorSettings& settings, const TextLookup& texts,
                             core::Prompt& prompt, const core::StoreApi& store, ImportModeEditor editor = {},
                             HelpHandler showHelp = {});

// The Item Settings dialog for one mode (what the dialog above uses by default).
std::optional<settings::CsvImportMode> editImportMode(QWidget* parent, const settings::CsvImportMode& mode,
                                                      const TextLookup& texts, core::Prompt& prompt);

// Display error log: shows a log file read-only. False, after warning 63017,
// when it cannot be opened.
bool showCsvLogDialog(QWidget* parent, const QString& path, const TextLookup& texts, core::Prompt& prompt,
                      HelpHandler showHelp = {});

// File > Refer to CSV log (32796): choose a log in the log folder, show it.
void runReferToCsvLog(QWidget* parent, const interchange::csv::CsvCommandContext& context, HelpHandler showHelp = {});

// The name the dialogs show for a field code.
QString fieldName(int fieldCode, const TextLookup& texts);

}  // namespace zentorix::gui
