#pragma once

#include <QString>
#include <QTranslator>
#include <functional>
#include <memory>

#include "zentorix/core/command_line.h"
#include "zentorix/core/editor_session.h"
#include "zentorix/language/text_lookup.h"
#include "zentorix/interchange/seal.h"

namespace zentorix::gui {

class MainWindow;

// The editor with its window: the session every front end shares, the main
// window and the run key material for sealing.
class EditorApplication {
public:
    EditorApplication(QString programDirectory, core::Prompt& prompt);
    ~EditorApplication();

    // Start-up up to the command line; false ends the process (the reason
    // has been shown).
    bool prepare();
    // The rest of start-up: opens the file, shows the main window.
    bool showMainWindow(const core::CommandLine& line);
    // End of the process: writes the settings.
    void finish();

    // Loads the module of the language and rebuilds every text on screen;
    // false (and nothing changed) when the module cannot be loaded.
    bool switchLanguage(const QString& language);

    core::EditorSession& session() { return session_; }
    const core::StoreApi& store() const { return session_.store(); }
    const language::LanguageModule& texts() const { return session_.texts(); }
    // The texts of the current language, for the units that take a lookup.
    TextLookup textLookup() const {
        return [this](int id) { return texts().text(id); };
    }
    QString currentLanguage() const { return session_.currentLanguage(); }
    QString applicationTitle() const { return session_.applicationTitle(); }
    QString temporaryPath() const { return session_.temporaryPath(); }
    uint16_t versionWord() const { return session_.versionWord(); }
    core::Prompt& prompt() { return session_.prompt(); }
    settings::EditorSettings& settings() { return session_.settings(); }
    settings::Profile& profile() { return session_.profile(); }
    // Writes what `write` puts in the profile to the settings file at once,
    // so that a process ending without its usual exit keeps it; a failure
    // is shown.
    void saveSettingsNow(const std::function<void(settings::Profile&)>& write);
    MainWindow* mainWindow() const { return window_.get(); }
    // Made once the window shows; not ready when it could not be made, and
    // then nothing is sealed.
    const interchange::RunKeyMaterial& runKeyMaterial() const { return runKeyMaterial_; }
    QString programDirectory() const { return session_.programDirectory(); }
    // The language modules and the help books: beside the program or in the installed share folder.
    QString resourceDirectory() const { return session_.resourceDirectory(); }
    // Closes the main window through its normal close path (the save
    // question); before the window exists the request waits for it.
    void requestClose();

private:
    // Qt's own texts (dialog buttons, file dialogs) in the current language.
    void loadQtTranslations();

    core::EditorSession session_;
    std::unique_ptr<QTranslator> qtTexts_;
    interchange::RunKeyMaterial runKeyMaterial_;
    std::unique_ptr<MainWindow> window_;
    bool closeRequested_ = false;
};

// The whole life of the editor's window, for main(): start-up, the event
// loop, the settings written at the end. Returns the process exit status.
int runEditorWindow(int& argc, char** argv, const core::CommandLine& line);

}  // namespace zentorix::gui
