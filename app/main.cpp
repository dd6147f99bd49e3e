// The editor: a phonebook path opens the window, -I <csv> -O <phonebook> runs
// the unattended conversion without a display, --help and --version answer
// on standard output.
#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

#include "application.h"
#include "zentorix/cli/batch_conversion.h"
#include "zentorix/core/command_line.h"
#include "zentorix/core/version_word.h"

using namespace zentorix;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    core::CommandLine line = core::parseCommandLine(arguments);
    const QString program = QFileInfo(QString::fromLocal8Bit(argc > 0 ? argv[0] : "zentorix")).fileName();

    if (line.help) {
        std::fputs(core::commandLineUsage(program).toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (line.version) {
        std::printf("%s %s\n", program.toLocal8Bit().constData(), core::programVersionText().c_str());
        return 0;
    }
    if (!line.usageError.isEmpty()) {
        std::fprintf(stderr, "%s: %s\n%s", program.toLocal8Bit().constData(), line.usageError.toLocal8Bit().constData(),
                     core::commandLineUsage(program).toLocal8Bit().constData());
        return 2;
    }
    if (line.batch) {
        QCoreApplication application(argc, argv);
        return cli::runBatchConversion(line);
    }
    return gui::runEditorWindow(argc, argv, line);
}
