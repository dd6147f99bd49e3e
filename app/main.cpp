// The editor: a phonebook path opens the window, -I <csv> -O <phonebook> runs
// the unattended conversion without a display.
#include <QCoreApplication>

#include "application.h"
#include "zentorix/cli/batch_conversion.h"
#include "zentorix/core/command_line.h"

using namespace zentorix;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    core::CommandLine line = core::parseCommandLine(arguments);

    if (line.batch) {
        QCoreApplication application(argc, argv);
        return cli::runBatchConversion(line);
    }
    return gui::runEditorWindow(argc, argv, line);
}
