/*
 * Sets up the state an editor run shares, in a fixed order. prepare binds the store library, reads
 * the settings, gets a temporary file name from the store and loads a language module; it shows a
 * message and stops at the first failure. The resource folder and the registry-backed profile are
 * fixed at construction, before prepare runs. writeSettings later stores the language and the
 * document flag through the same registry object.
 */
#include "zentorix/core/editor_session.h"

#include <QDir>
#include <QFile>

#include "zentorix/core/version_word.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/language/language_names.h"

namespace zentorix::core {

QString resourceFolderFor(const QString& programDirectory) {
    QDir beside(programDirectory);
    if (QFile::exists(beside.filePath(QStringLiteral("LexpakEG.lang")))) return programDirectory;
    // cleanPath folds the "..", so /opt/app/bin gives /opt/app/share/zentorix.
    QString shared = QDir::cleanPath(beside.filePath(QStringLiteral("../share/zentorix")));
    return QDir(shared).exists() ? shared : programDirectory;
}

// resourceDirectory_ is built from the member programDirectory_, not from the moved-from
// parameter, and profile_ is built from registry_. Both depend on the order the members are
// declared in.
EditorSession::EditorSession(QString programDirectory, Prompt& prompt)
    : programDirectory_(std::move(programDirectory)),
      resourceDirectory_(resourceFolderFor(programDirectory_)),
      prompt_(prompt),
      profile_(std::make_unique<settings::RegistryProfile>(registry_.currentUserKey(settings::kSettingsRoot))) {}

EditorSession::~EditorSession() = default;

QString EditorSession::applicationTitle() const {
    return text(StringId::AppTitle);
}

bool EditorSession::prepare(settings::ScreenSize screen, const QString& language) {
    versionWord_ = programVersionWord();

    if (!storeLibrary_.load(storeLibraryCandidates(programDirectory_))) {
        // No language module is loaded yet, so the reason is told in plain words.
        prompt_.message(QStringLiteral("The phonebook store library could not be used: %1").arg(storeLibrary_.error()),
                        PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }

    settings_.readAll(registry_, screen);
    startupPath_ = QString::fromStdString(settings_.startupFilePath());

    char temporary[260] = {};
    // A non-zero result and an empty name both count as failure.
    if (store().TL_getTempPathAndName(temporary) != 0 || temporary[0] == '\0') {
        prompt_.message(QStringLiteral("No temporary working file could be made in the private temporary folder."),
                        PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    temporaryPath_ = QFile::decodeName(temporary);
    // The file at that name is deleted at once; only the name is kept in temporaryPath_.
    store().TL_deleteTempFile(temporary);

    // The language asked for; else the one chosen last; without one (or when
    // its module is gone), the one the user's locale asks for.
    QString stored = QString::fromStdString(settings_.currentLanguage);
    bool loaded = !language.isEmpty() && loadLanguage(language);
    if (!loaded) loaded = !stored.isEmpty() && loadLanguage(stored);
    // The locale's language is the last choice. If it comes back empty, loadLanguage still falls
    // back to Japanese.
    if (!loaded && !loadLanguage(language::languageFromEnvironment())) {
        prompt_.message(QString::fromLatin1(language::kLoadFailureMessage), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    return true;
}

bool EditorSession::loadLanguage(const QString& language) {
    QString chosen = language.isEmpty() ? QString::fromLatin1(language::kJapanese) : language;
    auto module = language::LanguageModule::load(language::moduleNameForLanguage(chosen), resourceDirectory_);
    if (!module) return false;
    language_ = std::move(module);
    // The name is stored as it was asked for, so an empty request is stored empty even though the
    // Japanese module was loaded.
    currentLanguage_ = language;
    return true;
}

void EditorSession::writeSettings(std::optional<bool> documentUnnamed) {
    // Without a value, NewFile keeps what readAll loaded; 1 marks an unnamed document.
    if (documentUnnamed) settings_.newFile = *documentUnnamed ? 1 : 0;
    settings_.currentLanguage = currentLanguage_.toStdString();
    platform::RegistryResult written = settings_.writeAll(registry_);
    if (!written.ok()) {
        // A failed write is only reported, and the settings stay in memory.
        prompt_.message(QString::fromStdString(written.error), PromptButtons::Ok, PromptIcon::Warning);
    }
}

}  // namespace zentorix::core
