#pragma once

#include "zentorix/app/command_line.h"
#include "zentorix/app/prompt.h"
#include "zentorix/app/store_binding.h"
#include "zentorix/language/language_module.h"

namespace zentorix::app {

// The unattended CSV-to-phonebook conversion of "-I <csv> -O <phonebook>".
// Messages go through the prompt (standard error in batch mode); the result
// is the process exit status, 0 only when the phonebook was written.
int runBatchConversion(const StoreApi& store, const language::LanguageModule& texts, Prompt& prompt,
                       uint16_t versionWord, const CommandLine& line);

}  // namespace zentorix::app
