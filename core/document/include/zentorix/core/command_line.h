#pragma once

#include <QString>
#include <QStringList>

namespace zentorix::core {

// What the editor was asked to do on its command line.
struct CommandLine {
    bool batch = false;    // -I and -O both given: convert and end
    QString batchInput;    // CSV file
    QString batchOutput;   // phonebook file
    QString fileToOpen;    // otherwise: one phonebook path, or empty
    bool help = false;     // --help or -h: print the usage and end
    bool version = false;  // --version: print the version and end
    QString usageError;    // not empty: the command line is refused, for this reason
};

// Arguments without the program name. "--help"/"-h" and "--version" anywhere
// ask for the usage or the version. Switches are "-I<path>" / "-O<path>"
// (either case, any order, value optionally quoted) and, as usual on Linux,
// "-I <path>" with the value as the next argument; one without the other is a
// usage error. Anything else is one file path, its arguments joined with
// spaces so an unquoted path with spaces works.
CommandLine parseCommandLine(const QStringList& arguments);

// The usage text printed for --help and after a usage error.
QString commandLineUsage(const QString& program);

}  // namespace zentorix::core
