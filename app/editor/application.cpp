/*
 * Holds the program-wide parts of the editor: the store library, the registry settings, the
 * language module, the temporary working path and the main window. prepare() must succeed before
 * runBatch or showMainWindow, since it loads the store library, reads the settings, obtains the
 * temporary path and loads the language module, stopping with a message at the first failure.
 * finish() writes the settings back and then destroys the window.
 */
#include "application.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include "batch_conversion.h"
#include "main_window.h"
#include "secret_resealing.h"
#include "zentorix/editing/csv_dialogs.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/app/version_word.h"
#include "zentorix/language/language_names.h"

namespace zentorix::app {

namespace {
constexpr int kAppTitle = 57344;
constexpr int kOldFormatWarning = 65149;
}  // namespace

EditorApplication::EditorApplication(QString programDirectory, Prompt& prompt)
    : programDirectory_(std::move(programDirectory)),
      prompt_(prompt),
      profile_(std::make_unique<settings::RegistryProfile>(registry_.currentUserKey(settings::kSettingsRoot))) {}

EditorApplication::~EditorApplication() = default;

// Empty until a language module is loaded.
QString EditorApplication::applicationTitle() const {
    return language_ ? language_->text(kAppTitle) : QString();
}

bool EditorApplication::prepare() {
    versionWord_ = programVersionWord();

    if (!storeLibrary_.load(storeLibraryCandidates(programDirectory_))) {
        // No language module is loaded yet, so the reason is told in plain words.
        prompt_.message(QStringLiteral("The phonebook store library could not be used: %1").arg(storeLibrary_.error()),
                        PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }

    // This size stands in when there is no GUI application or no primary screen.
    settings::ScreenSize screen{1280, 800};
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); gui && gui->primaryScreen()) {
        QSize size = gui->primaryScreen()->size();
        screen = {size.width(), size.height()};
    }
    settings_.readAll(registry_, screen);
    startupPath_ = QString::fromStdString(settings_.startupFilePath());
    currentLanguage_ = QString::fromLatin1(language::kJapanese);

    char temporary[260] = {};
    if (store().TL_getTempPathAndName(temporary) != 0 || temporary[0] == '\0') {
        prompt_.message(QStringLiteral("No temporary working file could be made in the private temporary folder."),
                        PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    temporaryPath_ = QFile::decodeName(temporary);
    // Only the name is kept; the file is deleted at once, and load() creates it again for an
    // unnamed document.
    store().TL_deleteTempFile(temporary);

    QString error;
    language_ =
        language::LanguageModule::load(language::moduleNameForLanguage(currentLanguage_), programDirectory_, &error);
    if (!language_) {
        prompt_.message(QString::fromLatin1(language::kLoadFailureMessage), PromptButtons::Ok, PromptIcon::Warning);
        return false;
    }
    return true;
}

int EditorApplication::runBatch(const CommandLine& line) {
    return runBatchConversion(store(), texts(), prompt_, versionWord_, line);
}

// An existing named file replaces the startup path with its canonical path, and the startup path
// goes on the recent list even when the named file does not exist. The document is configured
// before load(), and a failed load returns false before the window is shown. The resealer captures
// runKeyMaterial_ by reference, and that material is made only after the load, before any later
// save under a new name can use it.
bool EditorApplication::showMainWindow(const CommandLine& line) {
    if (!line.fileToOpen.isEmpty()) {
        QFileInfo named(line.fileToOpen);
        if (named.exists()) startupPath_ = named.canonicalFilePath();
        settings_.addRecentFile(startupPath_.toStdString());
    }
    window_ = std::make_unique<MainWindow>(*this);
    PhonebookDocument& document = window_->document();
    document.setApplicationTitle(applicationTitle());
    document.setSecretResealer([this](KojinRecord& record) { return resealSecretFields(record, runKeyMaterial_); });
    document.setStartupPath(startupPath_);
    window_->applyLanguage();
    window_->oldFormatChanged(document.isOldFormat());
    if (!document.load()) return false;
    window_->show();
    if (document.isOldFormat())
        prompt_.message(texts().text(kOldFormatWarning), PromptButtons::Ok, PromptIcon::Warning);
    editing::handImportModesToStore(store(), settings_, platform::ansiCodePage());
    interchange::MakeRunKeyMaterial(runKeyMaterial_);
    return true;
}

// An empty language loads the Japanese module, but the empty string is what currentLanguage_
// keeps. If the module cannot be loaded, the current one stays in use.
bool EditorApplication::switchLanguage(const QString& language) {
    QString name =
        language::moduleNameForLanguage(language.isEmpty() ? QString::fromLatin1(language::kJapanese) : language);
    auto module = language::LanguageModule::load(name, programDirectory_);
    if (!module) return false;
    language_ = std::move(module);
    currentLanguage_ = language;
    editing::handImportModesToStore(store(), settings_, platform::ansiCodePage());
    if (window_) {
        window_->document().setApplicationTitle(applicationTitle());
        window_->applyLanguage();
    }
    return true;
}

void EditorApplication::finish() {
    // The settings record whether the program ended with an unnamed document.
    if (window_) settings_.newFile = window_->document().isUnnamed() ? 1 : 0;
    settings_.currentLanguage = currentLanguage_.toStdString();
    platform::RegistryResult written = settings_.writeAll(registry_);
    if (!written.ok()) {
        prompt_.message(QString::fromStdString(written.error), PromptButtons::Ok, PromptIcon::Warning);
    }
    // The window is destroyed only after the settings have been written, even when writing them
    // failed.
    window_.reset();
}

}  // namespace zentorix::app
