#pragma once

#include <QString>
#include <QStringList>

namespace zentorix::core {

// What the editor was asked to do on its command line.
struct CommandLine {
    bool batch = false;   // -I and -O both given: convert and end
    QString batchInput;   // CSV file
    QString batchOutput;  // phonebook file
    QString fileToOpen;   // otherwise: one phonebook path, or empty
};

// Arguments without the program name. Switches are "-I<path>" / "-O<path>"
// (either case, any order, value optionally quoted) and, as usual on Linux,
// "-I <path>" with the value as the next argument. Anything else is one file
// path, its arguments joined with spaces so an unquoted path with spaces works.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace zentorix::core
