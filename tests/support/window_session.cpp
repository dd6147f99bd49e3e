#include "zentorix/test_support/window_session.h"

#include <QDir>
#include <QFile>

#include "zentorix/platform/registry.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/settings/profile.h"

namespace zentorix::testing {

std::string sjis(const char* utf8) {
    return platform::encodeUtf8ToCodePage(utf8).bytes;
}

bool WindowSession::begin() {
    if (!home_.isValid()) return false;
    qputenv("TMPDIR", QFile::encodeName(home_.path()));
    registry_ = home_.filePath(QStringLiteral("registry%1").arg(++run_));
    qputenv("ZENTORIX_REGISTRY_DIR", QFile::encodeName(registry_));
    forgetPrompt();
    return QDir().mkpath(registry_);
}

bool WindowSession::chooseLanguage(const char* language) {
    const std::string hives = QFile::encodeName(registry_).toStdString();
    platform::Registry stored({hives + "/current-user.hive", hives + "/local-machine.hive"});
    return stored.currentUserKey(std::string(settings::kSettingsRoot) + "\\Language").writeString("CurLang", language) &&
           stored.flush().ok();
}

gui::EditorApplication* WindowSession::prepare() {
    application_ = std::make_unique<gui::EditorApplication>(ZENTORIX_PROGRAM_DIR, prompt);
    return application_->prepare() ? application_.get() : nullptr;
}

gui::MainWindow* WindowSession::start(const QString& book) {
    if (prepare() == nullptr) return nullptr;
    core::CommandLine line;
    line.fileToOpen = book;
    if (!application_->showMainWindow(line)) return nullptr;
    return application_->mainWindow();
}

gui::MainWindow* WindowSession::open(const QString& book) {
    gui::MainWindow* window = start(book);
    if (window == nullptr || (!book.isEmpty() && window->document().currentPath() != book)) return nullptr;
    return window;
}

void WindowSession::finish() {
    if (!application_) return;
    if (gui::MainWindow* window = application_->mainWindow(); window != nullptr && window->isVisible()) {
        window->document().setModified(false);
        window->close();
    }
    application_->finish();
    application_.reset();
    forgetPrompt();
}

void WindowSession::forgetPrompt() {
    prompt.answers.clear();
    prompt.fileNames.clear();
    prompt.shown.clear();
    prompt.dialogs.clear();
}

}  // namespace zentorix::testing
