#include "batch_conversion.h"

namespace zentorix::app {

int runBatchConversion(const StoreApi&, const language::LanguageModule&, Prompt& prompt, uint16_t,
                       const CommandLine& line) {
    // The CSV import is not part of this build yet: say so and leave every
    // file as it was, so a script never mistakes this for a conversion.
    prompt.message(QStringLiteral("%1 -> %2: the CSV import is not available in this build.")
                       .arg(line.batchInput, line.batchOutput),
                   PromptButtons::Ok, PromptIcon::Warning);
    return 2;
}

}  // namespace zentorix::app
