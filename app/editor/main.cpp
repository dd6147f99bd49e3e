// The editor: a phonebook path, or -I <csv> -O <phonebook> for an unattended
// conversion that needs no display.
#include <QApplication>
#include <QCoreApplication>

#include "application.h"
#include "main_window.h"
#include "qt_prompt.h"
#include "zentorix/app/command_line.h"

using namespace zentorix::app;

int main(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CommandLine line = parseCommandLine(arguments);

    // Batch mode runs on a QCoreApplication with a console prompt, so it needs no display; a
    // failed prepare gives status 1.
    if (line.batch) {
        QCoreApplication core(argc, argv);
        ConsolePrompt prompt;
        EditorApplication application(QCoreApplication::applicationDirPath(), prompt);
        if (!application.prepare()) return 1;
        return application.runBatch(line);
    }

    QApplication gui(argc, argv);
    QtPrompt prompt;
    EditorApplication application(QCoreApplication::applicationDirPath(), prompt);
    if (!application.prepare()) return 1;
    // The caption is set from the prepared application, so it can only follow prepare.
    prompt.setCaption(application.applicationTitle());
    if (!application.showMainWindow(line)) return 1;
    // Message boxes have no parent until the main window exists.
    prompt.setParent(application.mainWindow());
    int status = gui.exec();
    // Settings are written only after the event loop returns; a failed start exits with 1 without
    // writing them.
    application.finish();
    return status;
}
