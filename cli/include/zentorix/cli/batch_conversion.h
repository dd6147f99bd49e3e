#pragma once

#include "zentorix/core/command_line.h"

namespace zentorix::cli {

// The unattended CSV-to-phonebook conversion of "-I <csv> -O <phonebook>",
// with no display: start-up of the session, the conversion, messages on
// standard error. Returns the process exit status, 0 only when the
// phonebook was written.
int runBatchConversion(const core::CommandLine& line);

}  // namespace zentorix::cli
