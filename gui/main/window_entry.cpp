// The one function the window module exports: the program loads this module
// only when a window is wanted, so the command line never pays for the
// widget libraries.
#include "application.h"
#include "zentorix/gui/window_entry.h"

extern "C" __attribute__((visibility("default"))) int zentorix_run_window(int* argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < *argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return zentorix::gui::runEditorWindow(*argc, argv, zentorix::core::parseCommandLine(arguments));
}
