/*
 * Helpers for GUI tests that drive the editor window: they build phonebook files through the store
 * library, fake a file drop, and run an EditorApplication inside a WindowSession. begin points
 * TMPDIR at the session home and gives each run a fresh registry directory. chooseLanguage writes
 * into that registry, prepare or start/open build the application around the shared prompt record,
 * and finish closes the window and tears the application down. prompt is cleared at begin and at
 * finish, so each run starts with no recorded answers, file names or dialogs.
 */
#include "zentorix/test_support/window_session.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QFile>
#include <cstring>

#include "zentorix/platform/registry.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/settings/profile.h"

namespace zentorix::testing {

bool dropFile(QWidget* target, const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    // Sends the drag-enter first and the drop only when the target accepted it; a true result says
    // nothing about whether the drop itself was handled.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return true;
}

std::string sjis(const char* utf8) {
    return platform::encodeUtf8ToCodePage(utf8).bytes;
}

bool createPhonebook(const QString& path, const std::function<bool(const core::StoreApi&)>& write) {
    core::StoreLibrary library;
    // Loads the store library from the program directory on each call.
    if (!library.load({QStringLiteral(ZENTORIX_PROGRAM_DIR "/libzentorix.so")})) return false;
    const core::StoreApi& api = library.api();
    QFile::remove(path);  // nothing of an earlier test's book stays in it
    if (api.TL_createDataBase(QFile::encodeName(path).constData()) != 0) return false;
    // The file is saved with kBookVersion only when write returns true.
    return write(api) && api.TL_closeDataBase(0, kBookVersion) == 0;
}

KojinRecord individual(const char* name, const char* reading, const char* fax) {
    // The record is zero-initialised and each strncpy stops one byte short, so every text field
    // keeps a terminating zero even when the text is cut.
    KojinRecord record{};
    std::strncpy(record.name, sjis(name).c_str(), sizeof record.name - 1);
    std::strncpy(record.reading, sjis(reading).c_str(), sizeof record.reading - 1);
    std::strncpy(record.faxNumber, fax, sizeof record.faxNumber - 1);
    record.regYear = 2024;
    // Puts 5 in the high byte and 1 in the low byte, giving 1281.
    record.regMonthDay = 5 * 256 + 1;
    return record;
}

uint16_t writeIndividual(const core::StoreApi& api, const KojinRecord& record) {
    uint16_t id = 0;
    // Returns 0 when the write fails, else the id the store assigned.
    return api.TL_writeKojin(&record, &id, 0xFFFF, 0) == 0 ? id : 0;
}

uint16_t writeGroup(const core::StoreApi& api, const GroupRecord& group, const std::vector<uint16_t>& members) {
    uint16_t id = 0;
    return api.TL_writeGroup(&group, &id, static_cast<uint16_t>(members.size()), members.data(), kBookVersion, 0, 0) == 0
               ? id
               : 0;
}

bool WindowSession::begin() {
    if (!home_.isValid()) return false;
    qputenv("TMPDIR", QFile::encodeName(home_.path()));
    // run_ counts begin calls, so the first run uses registry1 and the next registry2, and runs
    // never share stored settings.
    registry_ = home_.filePath(QStringLiteral("registry%1").arg(++run_));
    qputenv("ZENTORIX_REGISTRY_DIR", QFile::encodeName(registry_));
    forgetPrompt();
    return QDir().mkpath(registry_);
}

bool WindowSession::chooseLanguage(const char* language) {
    const std::string hives = QFile::encodeName(registry_).toStdString();
    // Needs begin to have set registry_ first; the value goes to the current-user hive file and
    // counts as written only if flush succeeds.
    platform::Registry stored({hives + "/current-user.hive", hives + "/local-machine.hive"});
    return stored.currentUserKey(std::string(settings::kSettingsRoot) + "\\Language").writeString("CurLang", language) &&
           stored.flush().ok();
}

gui::EditorApplication* WindowSession::prepare() {
    application_ = std::make_unique<gui::EditorApplication>(ZENTORIX_PROGRAM_DIR, prompt);
    // application_ is kept even when prepare fails, so finish still tears it down.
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
    // With a non-empty book, a window showing a different path counts as a failure.
    if (window == nullptr || (!book.isEmpty() && window->document().currentPath() != book)) return nullptr;
    return window;
}

void WindowSession::finish() {
    if (!application_) return;
    if (gui::MainWindow* window = application_->mainWindow(); window != nullptr && window->isVisible()) {
        // The modified flag is cleared first, so the window closes as an unmodified document.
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
