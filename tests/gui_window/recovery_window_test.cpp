// Changes that were never saved: the window keeps its working copy up to
// date, and the next start offers what an ended editor left.
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QtTest>

#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;
using zentorix::testing::WindowSession;

namespace {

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
        QVERIFY(session_.begin());
        QVERIFY(session_.chooseLanguage("English"));
    }
    void cleanup() { session_.finish(); }

    void aChangeReachesTheWorkingCopyAndTheNextStartRecoversIt() {
        const QString book = session_.filePath(QStringLiteral("office.kdt2"));
        QVERIFY(testing::createPhonebook(book, [](const StoreApi& api) {
            return testing::writeIndividual(api, testing::individual("Acme Trading", "acme", "03-1234-5678")) != 0;
        }));
        MainWindow* window = session_.open(book);
        QVERIFY(window);
        QVERIFY(testing::writeIndividual(session_.application()->store(),
                                         testing::individual("Bell Works", "bell", "03-8765-4321")) != 0);
        window->document().setModified(true);
        window->refreshCommandStates();

        // A moment later the working copy is a phonebook with the new entry;
        // the phonebook file still has one.
        const QDir temp(session_.filePath(QStringLiteral("zentorix-%1").arg(::getuid())));
        const QString mine = QStringLiteral("tel%1-*.tmp").arg(::getpid());
        QTRY_VERIFY_WITH_TIMEOUT(temp.entryList({mine}).size() == 1 &&
                                     entryCountOf(temp.filePath(temp.entryList({mine}).front())) == 2,
                                 MainWindow::kCheckpointDelayMs + 3000);
        QCOMPARE(entryCountOf(book), 1);

        // As if that editor had been killed: its copy under the id of a process that ended.
        const QString ownCopy = temp.filePath(temp.entryList({mine}).front());
        const QString left = temp.filePath(QFileInfo(ownCopy).fileName().replace(
            QStringLiteral("tel%1-").arg(::getpid()), QStringLiteral("tel%1-").arg(endedProcessId())));
        QVERIFY(QFile::copy(ownCopy, left));
        session_.finish();
        QVERIFY(!QFile::exists(ownCopy));

        session_.prompt.answers.enqueue(PromptAnswer::Yes);
        window = session_.start({});
        QVERIFY(window);
        QCOMPARE(session_.prompt.shown.size(), 1);
        QVERIFY2(session_.prompt.shown[0].contains(book), qPrintable(session_.prompt.shown[0]));
        QVERIFY(window->document().isUnnamed());
        QVERIFY(window->document().isModified());
        QCOMPARE(window->listModel().rowCount(), 2);
        QVERIFY(!QFile::exists(left));

        // Saved under a name, the recovered changes are a phonebook like any other.
        const QString saved = session_.filePath(QStringLiteral("recovered.kdt2"));
        session_.prompt.fileNames << saved;
        QVERIFY(window->document().saveAs());
        QCOMPARE(entryCountOf(saved), 2);
    }

private:
    WindowSession session_;
};

QTEST_MAIN(RecoveryWindowTest)
#include "recovery_window_test.moc"
