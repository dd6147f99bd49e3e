#pragma once

namespace zentorix::gui {

class EditorApplication;
class MainWindow;

// Print, print without the dialog, Print Preview and Print Setup of the
// listed entries.
void runPrintCommand(MainWindow& window, EditorApplication& application, int commandId);

}  // namespace zentorix::gui
