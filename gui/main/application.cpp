/*
 * Runs the editor's start-up and shutdown around the shared session: prepare reads the screen size
 * and prepares the session, showMainWindow opens any named file and builds the window, the Qt
 * event loop runs, and finish writes the settings and drops the window. runEditorWindow calls
 * these in that order and returns status 1 when either start-up step fails. A termination request
 * closes the visible window or waits until start-up has ended.
 */
#include "application.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QScreen>
#include <QTimer>

#include "main_window.h"
#include "qt_prompt.h"
#include "termination_requests.h"
#include "zentorix/core/left_working_copies.h"
#include "zentorix/ids/string_id.h"
#include "zentorix/interchange/csv/import_modes.h"
#include "zentorix/interchange/record_sealing.h"
#include "zentorix/language/language_names.h"
#include "zentorix/platform/code_page.h"
#include "zentorix/platform/temp_dir.h"

namespace zentorix::gui {

EditorApplication::EditorApplication(QString programDirectory, core::Prompt& prompt)
    : session_(std::move(programDirectory), prompt) {}

EditorApplication::~EditorApplication() = default;

bool EditorApplication::prepare() {
    // This default stands when there is no GUI application or no primary screen.
    settings::ScreenSize screen{1280, 800};
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()); gui && gui->primaryScreen()) {
        QSize size = gui->primaryScreen()->size();
        screen = {size.width(), size.height()};
    }
    if (!session_.prepare(screen)) return false;
    loadQtTranslations();
    return true;
}

void EditorApplication::loadQtTranslations() {
    // The old translator goes first, so switching away from Japanese leaves Qt's texts in English;
    // qtTexts_ owns whichever one is installed.
    if (qtTexts_) {
        QCoreApplication::removeTranslator(qtTexts_.get());
        qtTexts_.reset();
    }
    // Qt's texts are English already; Japanese comes from Qt's own catalogue
    // when it is installed, and without it they simply stay English.
    if (currentLanguage() != QLatin1String(language::kJapanese)) return;
    auto translator = std::make_unique<QTranslator>();
    // A failed load leaves no Qt translator installed.
    if (!translator->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) return;
    QCoreApplication::installTranslator(translator.get());
    qtTexts_ = std::move(translator);
}

bool EditorApplication::showMainWindow(const core::CommandLine& line) {
    bool namedFileMissing = false;
    bool namedFileFound = false;
    // An existing file becomes the start-up path by its canonical path and is added to the recent
    // files, written at once.
    if (!line.fileToOpen.isEmpty()) {
        QFileInfo named(line.fileToOpen);
        if (named.exists()) {
            namedFileFound = true;
            session_.setStartupPath(named.canonicalFilePath());
            settings().addRecentFile(session_.startupPath().toStdString());
            saveSettingsNow([this](settings::Profile& profile) { settings().writeRecentFiles(profile); });
        } else {
            // The user named this file: never open another one in its place.
            session_.setStartupPath({});
            namedFileMissing = true;
        }
    }
    window_ = std::make_unique<MainWindow>(*this);
    core::PhonebookDocument& document = window_->document();
    document.setApplicationTitle(applicationTitle());
    // The resealer reads runKeyMaterial_ through this at call time, so it uses the material made
    // further down, not its state now.
    document.setSecretResealer(
        [this](KojinRecord& record) { return interchange::resealSecretFields(record, runKeyMaterial_); });
    document.setStartupPath(session_.startupPath());
    window_->applyLanguage();
    window_->oldFormatChanged(document.isOldFormat());
    // A file named on the command line is checked as every chosen file is.
    if (!document.loadStartup(namedFileFound)) return false;
    window_->show();
    if (namedFileMissing)
        prompt().message(texts().text(StringId::FileNotFound), core::PromptButtons::Ok, core::PromptIcon::Warning);
    if (document.isOldFormat())
        prompt().message(texts().text(StringId::OldFormatWarning), core::PromptButtons::Ok, core::PromptIcon::Warning);
    // Working copies left in the private temporary folder are offered for recovery; skipped when
    // that folder cannot be had.
    if (platform::TempDirResult temp = platform::privateTempDir(); temp.ok()) {
        core::offerLeftWorkingCopies(QFile::decodeName(QByteArray::fromStdString(temp.path)), prompt(), textLookup(),
                                     [&document](const QString& copy) { return document.openRecovered(copy); });
    }
    interchange::csv::handImportModesToStore(store(), settings(), platform::ansiCodePage());
    interchange::MakeRunKeyMaterial(runKeyMaterial_);
    // The zero-delay timer fires only after exec starts, so the close goes through the window's
    // normal close path inside the event loop.
    if (closeRequested_) {
        // Asked to close during start-up: once the loop runs, as Exit would.
        QTimer::singleShot(0, window_.get(), [window = window_.get()] { window->close(); });
    }
    return true;
}

void EditorApplication::requestClose() {
    // No window yet, or one not yet shown: the request is kept for the end of showMainWindow.
    if (window_ && window_->isVisible()) {
        window_->close();
    } else {
        closeRequested_ = true;
    }
}

bool EditorApplication::switchLanguage(const QString& language) {
    // On failure nothing else is touched; on success Qt texts, import modes and the window's texts
    // follow the new language.
    if (!session_.loadLanguage(language)) return false;
    loadQtTranslations();
    interchange::csv::handImportModesToStore(store(), settings(), platform::ansiCodePage());
    if (window_) {
        window_->document().setApplicationTitle(applicationTitle());
        window_->applyLanguage();
    }
    return true;
}

void EditorApplication::saveSettingsNow(const std::function<void(settings::Profile&)>& write) {
    // The callback changes the in-memory profile, which is then saved; a failure shows the saver's
    // error text in the message.
    write(profile());
    platform::RegistryResult saved = session_.saveProfileChanges();
    if (saved.ok()) return;
    prompt().message(texts().text(StringId::SettingsNotSaved).arg(QString::fromStdString(saved.error)),
                     core::PromptButtons::Ok, core::PromptIcon::Warning);
}

void EditorApplication::finish() {
    // Whether the document is unnamed is passed only while a window exists; the window is
    // destroyed after the settings are written.
    session_.writeSettings(window_ ? std::optional<bool>(window_->document().isUnnamed()) : std::nullopt);
    window_.reset();
}

int runEditorWindow(int& argc, char** argv, const core::CommandLine& line) {
    QApplication gui(argc, argv);
    QtPrompt prompt;
    EditorApplication application(QCoreApplication::applicationDirPath(), prompt);
    TerminationRequests termination;
    // Connected before prepare, so a request at any point of start-up is caught.
    QObject::connect(&termination, &TerminationRequests::requested, [&application] { application.requestClose(); });
    if (!application.prepare()) return 1;
    prompt.setCaption(application.applicationTitle());
    if (!application.showMainWindow(line)) return 1;
    // Prompts are parented to the main window only once it exists; the caption waits for prepare
    // because the title depends on the language.
    prompt.setParent(application.mainWindow());
    int status = QApplication::exec();
    application.finish();
    return status;
}

}  // namespace zentorix::gui
