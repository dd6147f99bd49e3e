#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "zentorix/core/prompt.h"
#include "zentorix/core/store_binding.h"
#include "zentorix/language/language_module.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/editor_settings.h"
#include "zentorix/settings/profile.h"

namespace zentorix::core {

// Where the language modules and the help pages are: beside the program when
// LexpakEG.lang is there (a build tree, an unpacked copy), else
// <program>/../share/zentorix when that exists (an installed package), else
// beside the program.
QString resourceFolderFor(const QString& programDirectory);

// What every front end of the editor starts with: the bound store, the
// settings, the language module and the temporary working file name. The
// window and the command line both build on it.
class EditorSession {
public:
    EditorSession(QString programDirectory, Prompt& prompt);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // Binds the store, reads the settings, makes the temporary working file
    // name, loads the language module (Japanese, or the language given).
    // False ends the process; the reason has been shown.
    bool prepare(settings::ScreenSize screen, const QString& language = {});
    // Loads the module of the language; false (and nothing changed) when it
    // cannot be loaded.
    bool loadLanguage(const QString& language);
    // End of the process: writes the settings; failures are shown. Without
    // a document the stored NewFile flag stays as it was.
    void writeSettings(std::optional<bool> documentUnnamed);
    // Writes what went through profile() to the settings file now, for
    // settings that must not wait for the end of the process.
    platform::RegistryResult saveProfileChanges() { return registry_.flush(platform::Hive::CurrentUser); }

    const StoreApi& store() const { return storeLibrary_.api(); }
    const language::LanguageModule& texts() const { return *language_; }
    QString text(StringId id) const { return language_ ? language_->text(id) : QString(); }
    QString currentLanguage() const { return currentLanguage_; }
    QString applicationTitle() const;
    QString temporaryPath() const { return temporaryPath_; }
    QString startupPath() const { return startupPath_; }
    void setStartupPath(QString path) { startupPath_ = std::move(path); }
    uint16_t versionWord() const { return versionWord_; }
    Prompt& prompt() { return prompt_; }
    settings::EditorSettings& settings() { return settings_; }
    // The settings key as a profile, for what is written at once (the list
    // controls' layouts).
    settings::Profile& profile() { return *profile_; }
    QString programDirectory() const { return programDirectory_; }
    // The language modules and the help folder.
    QString resourceDirectory() const { return resourceDirectory_; }

private:
    QString programDirectory_;
    QString resourceDirectory_;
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
};

}  // namespace zentorix::core
