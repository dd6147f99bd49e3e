#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "qt_prompt.h"
#include "zentorix/app/command_line.h"
#include "zentorix/app/store_binding.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/language/language_module.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/editor_settings.h"

namespace zentorix::app {

class MainWindow;

// Owner of the editor's process-wide state: the bound store, the language
// module, the settings, the paths of the current and temporary files.
class EditorApplication {
public:
    EditorApplication(QString programDirectory, Prompt& prompt);
    ~EditorApplication();

    // Start-up up to the command line: binds the store, reads the settings,
    // makes the temporary working file name, loads the language module.
    // False ends the process; the reason has been shown.
    bool prepare();
    // The unattended CSV conversion; returns the process exit status.
    int runBatch(const CommandLine& line);
    // The rest of start-up: opens the file, shows the main window.
    bool showMainWindow(const CommandLine& line);
    // End of the process: writes the settings.
    void finish();

    // Loads the module of the language and rebuilds every text on screen;
    // false (and nothing changed) when the module cannot be loaded.
    bool switchLanguage(const QString& language);

    const StoreApi& store() const { return storeLibrary_.api(); }
    const language::LanguageModule& texts() const { return *language_; }
    QString currentLanguage() const { return currentLanguage_; }
    QString applicationTitle() const;
    QString temporaryPath() const { return temporaryPath_; }
    uint16_t versionWord() const { return versionWord_; }
    Prompt& prompt() { return prompt_; }
    settings::EditorSettings& settings() { return settings_; }
    // The settings key as a profile, for what is written at once (the list
    // controls' layouts).
    settings::Profile& profile() { return *profile_; }
    MainWindow* mainWindow() const { return window_.get(); }
    // Made once the window shows; not ready when it could not be made, and
    // then nothing is sealed.
    const interchange::RunKeyMaterial& runKeyMaterial() const { return runKeyMaterial_; }
    QString programDirectory() const { return programDirectory_; }

private:
    QString programDirectory_;
    Prompt& prompt_;
    platform::Registry registry_;
    settings::EditorSettings settings_;
    std::unique_ptr<settings::RegistryProfile> profile_;
    StoreLibrary storeLibrary_;
    std::optional<language::LanguageModule> language_;
    QString currentLanguage_;
    uint16_t versionWord_ = 0;
    QString temporaryPath_;
    QString startupPath_;
    interchange::RunKeyMaterial runKeyMaterial_;
    std::unique_ptr<MainWindow> window_;
};

}  // namespace zentorix::app
