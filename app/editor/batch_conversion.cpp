/*
 * Bundles the store, prompt, language text lookup and the ANSI code page into a CSV command
 * context, then converts the command line's batch input file into its batch output phonebook.
 */
#include "batch_conversion.h"

#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::app {

int runBatchConversion(const StoreApi& store, const language::LanguageModule& texts, Prompt& prompt,
                       uint16_t versionWord, const CommandLine& line) {
    interchange::csv::CsvCommandContext context{store, prompt, [&texts](int id) { return texts.text(id); },
                                                platform::ansiCodePage()};
    return interchange::csv::convertCsvToPhonebook(context, versionWord, line.batchInput, line.batchOutput);
}

}  // namespace zentorix::app
