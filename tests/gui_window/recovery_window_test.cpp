// Changes that were never saved: the window keeps its working copy up to
// date, and the next start offers what an ended editor left.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/editor_settings.h"
#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

namespace {

constexpr uint16_t kVersion = 0x5100;

KojinRecord makeEntry(const char* name) {
    KojinRecord record{};
    std::strcpy(record.name, name);
    std::strcpy(record.reading, "a");
    std::strcpy(record.faxNumber, "03-1234-5678");
    return record;
}

// The entry count in a phonebook file's header.
int entryCountOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray header = file.read(10);
    return header.size() == 10 ? static_cast<uchar>(header[8]) | static_cast<uchar>(header[9]) << 8 : -1;
}

// A process id that no longer runs.
long endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace

class RecoveryWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(home_.isValid());
        qputenv("TMPDIR", QFile::encodeName(home_.path()));
        const QString registry = home_.filePath(QStringLiteral("registry"));
        qputenv("ZENTORIX_REGISTRY_DIR", QFile::encodeName(registry));
        QDir().mkpath(registry);
        const std::string hives = QFile::encodeName(registry).toStdString();
        platform::Registry stored({hives + "/current-user.hive", hives + "/local-machine.hive"});
        QVERIFY(stored.currentUserKey(std::string(settings::kSettingsRoot) + "\\Language")
                    .writeString("CurLang", "English"));
        QVERIFY(stored.flush().ok());
    }
    void cleanup() { finish(); }

    void aChangeReachesTheWorkingCopyAndTheNextStartRecoversIt() {
        const QString book = home_.filePath(QStringLiteral("office.kdt2"));
        QVERIFY(makeBook(book));
        MainWindow* window = start(book);
        QVERIFY(window);
        KojinRecord added = makeEntry("Bell Works");
        uint16_t id = 0;
        QCOMPARE(application_->store().TL_writeKojin(&added, &id, 0xFFFF, 0), int16_t{0});
        window->document().setModified(true);
        window->refreshCommandStates();

        // A moment later the working copy is a phonebook with the new entry;
        // the phonebook file still has one.
        const QDir temp(home_.filePath(QStringLiteral("zentorix-%1").arg(::getuid())));
        const QString mine = QStringLiteral("tel%1-*.tmp").arg(::getpid());
        QTRY_VERIFY_WITH_TIMEOUT(temp.entryList({mine}).size() == 1 &&
                                     entryCountOf(temp.filePath(temp.entryList({mine}).front())) == 2,
                                 MainWindow::kCheckpointDelayMs + 3000);
        QCOMPARE(entryCountOf(book), 1);

        // As if that editor had been killed: its copy under the id of a process that ended.
        const QString ownCopy = temp.filePath(temp.entryList({mine}).front());
        const QString left = temp.filePath(QString(QFileInfo(ownCopy).fileName())
                                               .replace(QStringLiteral("tel%1-").arg(::getpid()),
                                                        QStringLiteral("tel%1-").arg(endedProcessId())));
        QVERIFY(QFile::copy(ownCopy, left));
        finish();
        QVERIFY(!QFile::exists(ownCopy));

        prompt_.answers.enqueue(PromptAnswer::Yes);
        window = start({});
        QVERIFY(window);
        QCOMPARE(prompt_.shown.size(), 1);
        QVERIFY2(prompt_.shown[0].contains(book), qPrintable(prompt_.shown[0]));
        QVERIFY(window->document().isUnnamed());
        QVERIFY(window->document().isModified());
        QCOMPARE(window->listModel().rowCount(), 2);
        QVERIFY(!QFile::exists(left));
        QCOMPARE(entryCountOf(book), 1);

        // Saved under a name, the recovered changes are a phonebook like any other.
        const QString saved = home_.filePath(QStringLiteral("recovered.kdt2"));
        prompt_.fileNames << saved;
        QVERIFY(window->document().saveAs());
        QCOMPARE(entryCountOf(saved), 2);
    }

private:
    MainWindow* start(const QString& book) {
        application_ = std::make_unique<EditorApplication>(ZENTORIX_PROGRAM_DIR, prompt_);
        if (!application_->prepare()) return nullptr;
        CommandLine line;
        line.fileToOpen = book;
        if (!application_->showMainWindow(line)) return nullptr;
        return application_->mainWindow();
    }
    void finish() {
        if (application_) {
            if (MainWindow* window = application_->mainWindow()) {
                window->document().setModified(false);
                window->close();
            }
            application_->finish();
        }
        application_.reset();
    }
    bool makeBook(const QString& path) {
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return false;
        const auto& api = library.api();
        if (api.TL_createDataBase(QFile::encodeName(path).constData()) != 0) return false;
        KojinRecord record = makeEntry("Acme Trading");
        uint16_t id = 0;
        const bool written = api.TL_writeKojin(&record, &id, 0xFFFF, 0) == 0;
        return api.TL_closeDataBase(written ? 0 : 1, kVersion) == 0 && written;
    }

    QTemporaryDir home_;
    zentorix::testing::ScriptedPrompt prompt_;
    std::unique_ptr<EditorApplication> application_;
};

QTEST_MAIN(RecoveryWindowTest)
#include "recovery_window_test.moc"
