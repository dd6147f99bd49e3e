/*
 * Runs the unattended CSV-to-phonebook conversion by starting an editor session with a console
 * prompt and handing the session's store, texts, the system ANSI code page and the command line's
 * input and output paths to convertCsvToPhonebook.
 */
#include "zentorix/cli/batch_conversion.h"

#include <QCoreApplication>

#include "zentorix/cli/console_prompt.h"
#include "zentorix/core/editor_session.h"
#include "zentorix/interchange/csv/csv_commands.h"
#include "zentorix/platform/code_page.h"

namespace zentorix::cli {

int runBatchConversion(const core::CommandLine& line) {
    ConsolePrompt prompt;
    core::EditorSession session(QCoreApplication::applicationDirPath(), prompt);
    // No screen: the stored window placement is checked against a common size.
    if (!session.prepare(settings::ScreenSize{1280, 800})) return 1;
    // The text callback holds session by reference, so the context must not outlive this call; a
    // failed prepare returns 1, otherwise the conversion's own status is returned.
    interchange::csv::CsvCommandContext context{
        session.store(), prompt, [&session](int id) { return session.texts().text(id); }, platform::ansiCodePage()};
    return interchange::csv::convertCsvToPhonebook(context, session.versionWord(), line.batchInput, line.batchOutput,
                                                   session.settings().importedFaxLineType());
}

}  // namespace zentorix::cli
