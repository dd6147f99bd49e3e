// Every way of opening a chosen phonebook in the window (command line, Open,
// the recent list, a dropped file) checks it the same way, a damaged
// phonebook opens with Save turned off, and changes an ended editor never
// saved are offered at the next start.
#include <QAction>
#include <QDir>
#include <QtTest>
#include <unistd.h>
#include <cstring>

#include "application.h"
#include "main_window.h"
#include "zentorix/ids/command_id.h"
#include "zentorix/list/sortable_list_view.h"
#include "zentorix/test_support/ended_process.h"
#include "zentorix/test_support/window_session.h"

using namespace zentorix;
using namespace zentorix::core;
using namespace zentorix::gui;

namespace {

// Version word passed to the store when groups are written and when the database is closed.
constexpr uint16_t kVersion = 0x5100;
// Item number of the fax field; columnOfItem maps it to the list column that shows it.
constexpr int kFaxItem = 5;

// Whole file contents, or an empty array if the file cannot be opened.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Truncates or creates the file; true only when every byte was written.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The entry count in a phonebook file's header.
int entryCountOf(const QString& path) {
    // Returns -1 if the file cannot be opened or is shorter than 10 bytes.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray header = file.read(10);
    // Little-endian 16-bit value at offset 8; bytes 0x02 0x00 give 2.
    return header.size() == 10 ? static_cast<uchar>(header[8]) | static_cast<uchar>(header[9]) << 8 : -1;
}

// Reads a little-endian 32-bit value at offset at; bytes 01 02 00 00 give 513.
uint32_t u32At(const QByteArray& bytes, qsizetype at) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
    // The top byte is widened to uint32_t before its shift, so a high bit cannot land in the sign
    // of an int.
    return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// Each slot starts a fresh session with English texts. The prompt recorder in session_ supplies
// file names and answers, and keeps the messages the window shows.
class OpeningWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QVERIFY(session_.begin());
        QVERIFY(session_.chooseLanguage("English"));
    }
    void cleanup() { session_.finish(); }

    // Four rows, so the test body runs once for each way of opening.
    void everyWayOfOpeningChecksTheGroups_data() {
        QTest::addColumn<QString>("way");
        for (const char* way : {"command line", "open", "recent list", "drop"}) QTest::newRow(way) << QString(way);
    }
    void everyWayOfOpeningChecksTheGroups() {
        QFETCH(QString, way);
        const QString book = makeCheckedBook();
        QVERIFY(!book.isEmpty());
        // Captured before opening, so the backup written during the repair can be compared with
        // the original bytes.
        const QByteArray before = bytesOf(book);
        MainWindow* window = nullptr;
        if (way == "command line") {
            // The command line path is opened while the window starts; the other ways start empty
            // and then open.
            window = session_.start(book);
        } else {
            window = session_.start({});
            QVERIFY(window);
            session_.prompt.shown.clear();
            if (way == "open") {
                // The queued name is what the Open dialog returns.
                session_.prompt.fileNames << book;
                window->runCommand(toInt(CommandId::FileOpen));
            } else if (way == "recent list") {
                window->addRecentFile(book);
                window->runCommand(toInt(CommandId::FileRecent1));
            } else {
                QVERIFY(testing::dropFile(window, book));
            }
        }
        QVERIFY(window);
        QCOMPARE(window->document().currentPath(), book);

        // The group naming a free slot is repaired after a backup of the file as it was.
        const auto& texts = session_.application()->texts();
        QString repaired = texts.text(63153);
        repaired.replace("XXX", "checked.kdt2");
        // Three messages in this order: the repair notice naming the file, then texts 62094 and
        // 63160.
        QCOMPARE(session_.prompt.shown, (QStringList{repaired, texts.text(62094), texts.text(63160)}));
        // The backup holds the file exactly as it was before the repair.
        QCOMPARE(bytesOf(book + ".bak"), before);

        // The group that fails the check is listed with its marker.
        const auto& model = window->listModel();
        // Two entries and two groups.
        QCOMPARE(model.rowCount(), 4);
        const int fax = model.columnOfItem(kFaxItem);
        QVERIFY(fax > 0);
        const QString groupText = "(" + texts.text(62242) + ")";
        // The fax column of group 16385 shows only the group marker; group 16386 has text 62274 in
        // front of it.
        QCOMPARE(model.cellText(model.rowOfId(16385), fax), groupText);
        QCOMPARE(model.cellText(model.rowOfId(16386), fax), texts.text(62274) + groupText);
        QVERIFY(!window->document().isDamaged());
    }

    void aDamagedFileOpensWithSaveTurnedOff() {
        const QString whole = makeCheckedBook();
        QVERIFY(!whole.isEmpty());
        const QString damaged = session_.filePath("damaged.kdt2");
        // Keeps only the first 150000 bytes of a valid file.
        const QByteArray cut = bytesOf(whole).left(150000);
        QVERIFY(writeBytes(damaged, cut));
        MainWindow* window = session_.start(damaged);
        QVERIFY(window);
        const auto& texts = session_.application()->texts();
        // One message, text 64600 filled with the file name and four counts.
        QCOMPARE(session_.prompt.shown, QStringList{texts.text(64600).arg("damaged.kdt2", "0", "2", "0", "2")});
        QVERIFY(window->document().isDamaged());
        QCOMPARE(window->listModel().rowCount(), 0);
        // A damaged file gets no backup and no repair.
        QVERIFY(!QFile::exists(damaged + ".bak"));
        // Save and both imports are greyed; Save As stays available.
        for (CommandId greyed : {CommandId::FileSave, CommandId::FileImportCsv, CommandId::FileImportPhonebook}) {
            QVERIFY(!window->commandEnabled(toInt(greyed)));
        }
        QVERIFY(window->commandEnabled(toInt(CommandId::FileSaveAs)));

        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window));
        window->list()->setFocus();
        QTRY_VERIFY(window->list()->hasFocus());
        session_.prompt.shown.clear();
        QTest::keyClick(window->list(), Qt::Key_S, Qt::ControlModifier);
        // Ctrl+S in the list explains why with text 64601 instead of saving.
        QCOMPARE(session_.prompt.shown, QStringList{texts.text(64601)});

        // Save As onto the damaged file itself, by its name or by a link to
        // it, is refused: what could be read never replaces it.
        QVERIFY(QFile::link(damaged, session_.filePath("link.kdt2")));
        // Save As onto the file by its own name and by a symbolic link are both refused with text
        // 64900. The document stays damaged, keeps its path, and the file's bytes are unchanged.
        for (const QString& same : {damaged, session_.filePath("link.kdt2")}) {
            session_.prompt.shown.clear();
            session_.prompt.fileNames << same;
            window->runCommand(toInt(CommandId::FileSaveAs));
            QCOMPARE(session_.prompt.shown, QStringList{texts.text(64900).arg(same)});
            QVERIFY(window->document().isDamaged());
            QCOMPARE(window->document().currentPath(), damaged);
            QCOMPARE(bytesOf(damaged), cut);
        }

        const QString kept = session_.filePath("kept.kdt2");
        session_.prompt.fileNames << kept;
        // Save As to a new name ends the damaged state and turns Save back on, while the damaged
        // file keeps its cut bytes.
        window->runCommand(toInt(CommandId::FileSaveAs));
        QCOMPARE(window->document().currentPath(), kept);
        QVERIFY(!window->document().isDamaged());
        QVERIFY(window->commandEnabled(toInt(CommandId::FileSave)));
        QVERIFY(QFile::exists(kept));
        QCOMPARE(bytesOf(damaged), cut);
    }

    void aFileThatCannotBeOpenedKeepsTheOpenPhonebookAndTheRecentList() {
        const QString book = makeCheckedBook();
        QVERIFY(!book.isEmpty());
        // Three files that cannot be opened: an empty file, plain text, and a folder with the
        // phonebook extension. Each has its own message number.
        QVERIFY(writeBytes(session_.filePath("empty.kdt2"), {}));
        QVERIFY(writeBytes(session_.filePath("notes.kdt2"), "Dear customer,\nthis is no phonebook.\n"));
        QVERIFY(QDir(session_.homePath()).mkdir("folder.kdt2"));
        MainWindow* window = session_.start(book);
        QVERIFY(window);
        const auto& texts = session_.application()->texts();
        const int rows = window->listModel().rowCount();
        const QString title = window->windowTitle();
        struct Case {
            const char* name;
            int message;
        } cases[] = {{"empty.kdt2", 64902}, {"notes.kdt2", 64901}, {"folder.kdt2", 64903}};
        for (const Case& c : cases) {
            // Each file is tried through the Open dialog and through the recent list.
            for (bool byDialog : {true, false}) {
                const QString path = session_.filePath(c.name);
                // The first recent entry before the attempt, compared below for the dialog case.
                const std::string recent = session_.application()->settings().recentFiles.value(0);
                session_.prompt.shown.clear();
                if (byDialog) {
                    session_.prompt.fileNames << path;
                    window->runCommand(toInt(CommandId::FileOpen));
                } else {
                    // The recent list and dropped files open by path.
                    window->addRecentFile(path);
                    window->runCommand(toInt(CommandId::FileRecent1));
                }
                // After the single message the open phonebook, its row count and the title are
                // unchanged.
                QCOMPARE(session_.prompt.shown, QStringList{texts.text(c.message).arg(path)});
                QCOMPARE(window->document().currentPath(), book);
                QCOMPARE(window->listModel().rowCount(), rows);
                QCOMPARE(window->windowTitle(), title);
                if (byDialog) QCOMPARE(session_.application()->settings().recentFiles.value(0), recent);  // not added
                QVERIFY(!window->document().isUnnamed());
            }
        }
    }

    // Changes that were never saved: the window keeps its working copy up to
    // date, and the next start offers what an ended editor left.
    void aChangeReachesTheWorkingCopyAndTheNextStartRecoversIt() {
        const QString book = session_.filePath(QStringLiteral("office.kdt2"));
        QVERIFY(testing::createPhonebook(book, [](const StoreApi& api) {
            return testing::writeIndividual(api, testing::individual("Acme Trading", "acme", "03-1234-5678")) != 0;
        }));
        MainWindow* window = session_.open(book);
        QVERIFY(window);
        // Writes a second entry straight into the store, then marks the document modified so the
        // window has changes not yet saved.
        QVERIFY(testing::writeIndividual(session_.application()->store(),
                                         testing::individual("Bell Works", "bell", "03-8765-4321")) != 0);
        window->document().setModified(true);
        window->refreshCommandStates();

        // A moment later the working copy is a phonebook with the new entry;
        // the phonebook file still has one.
        const QDir temp(session_.filePath(QStringLiteral("zentorix-%1").arg(::getuid())));
        const QString mine = QStringLiteral("tel%1-*.tmp").arg(::getpid());
        // Waits, up to the checkpoint delay plus three seconds, for exactly one copy of this
        // process whose header counts two entries.
        QTRY_VERIFY_WITH_TIMEOUT(temp.entryList({mine}).size() == 1 &&
                                     entryCountOf(temp.filePath(temp.entryList({mine}).front())) == 2,
                                 MainWindow::kCheckpointDelayMs + 3000);
        // The phonebook file itself still counts one entry.
        QCOMPARE(entryCountOf(book), 1);

        // As if that editor had been killed: its copy under the id of a process that ended.
        const QString ownCopy = temp.filePath(temp.entryList({mine}).front());
        // Same file name with the process id replaced by one from a process that has ended.
        const QString left = temp.filePath(QFileInfo(ownCopy).fileName().replace(
            QStringLiteral("tel%1-").arg(::getpid()), QStringLiteral("tel%1-").arg(test_support::endedProcessId())));
        QVERIFY(QFile::copy(ownCopy, left));
        // Finishing removes this process's own copy but leaves the copy from the ended process.
        session_.finish();
        QVERIFY(!QFile::exists(ownCopy));

        // Queues Yes for the recovery question asked at the next start.
        session_.prompt.answers.enqueue(PromptAnswer::Yes);
        window = session_.start({});
        QVERIFY(window);
        // One prompt, which names the phonebook the changes came from.
        QCOMPARE(session_.prompt.shown.size(), 1);
        QVERIFY2(session_.prompt.shown[0].contains(book), qPrintable(session_.prompt.shown[0]));
        // The recovered document has no name, counts as modified, shows both entries, and its left
        // copy is deleted.
        QVERIFY(window->document().isUnnamed());
        QVERIFY(window->document().isModified());
        QCOMPARE(window->listModel().rowCount(), 2);
        QVERIFY(!QFile::exists(left));

        // Saved under a name, the recovered changes are a phonebook like any other.
        const QString saved = session_.filePath(QStringLiteral("recovered.kdt2"));
        session_.prompt.fileNames << saved;
        // saveAs takes the queued file name, and the saved file counts both entries.
        QVERIFY(window->document().saveAs());
        QCOMPARE(entryCountOf(saved), 2);
    }

private:
    // Two entries and two groups: "Team" names entry 1 and the never used
    // slot 7, "Broken" names an id no entry can have (12000).
    QString makeCheckedBook() {
        // Removes any earlier backup, so a later .bak can only come from the open under test.
        const QString path = session_.filePath("checked.kdt2");
        QFile::remove(path + ".bak");
        StoreLibrary library;
        if (!library.load({QString(ZENTORIX_PROGRAM_DIR) + "/libzentorix.so"})) return {};
        const auto& api = library.api();
        if (api.TL_createDataBase(QFile::encodeName(path).constData()) != 0) return {};
        for (const char* name : {"Acme Trading", "Bell Works"}) {
            KojinRecord record{};
            std::strcpy(record.name, name);
            std::strcpy(record.reading, "a");
            std::strcpy(record.faxNumber, "03-1234-5678");
            uint16_t id = 0;
            // Each individual is written through the store library directly, so the store assigns
            // ids 1 and 2.
            if (api.TL_writeKojin(&record, &id, 0xFFFF, 0) != 0) return {};
        }
        // Team lists entry 1 and slot 7; Broken is written with entries 2 and 1 before its member
        // is changed in the file below.
        const std::pair<const char*, std::vector<uint16_t>> groups[] = {{"Team", {1, 7}}, {"Broken", {2, 1}}};
        for (const auto& [name, members] : groups) {
            GroupRecord group{};
            std::strcpy(group.name, name);
            std::strcpy(group.reading, "g");
            uint16_t id = 0;
            if (api.TL_writeGroup(&group, &id, static_cast<uint16_t>(members.size()), members.data(), kVersion, 0, 0) !=
                0) {
                return {};
            }
        }
        // The file is written only when the database closes, so the bytes are read after this.
        if (api.TL_closeDataBase(0, kVersion) != 0) return {};
        // The store writes no member it cannot place: the id is changed in the file.
        QByteArray bytes = bytesOf(path);
        // Byte position found from a 32-bit value at a fixed offset in the file, plus 16.
        const qsizetype broken = u32At(bytes, 8320 + 8 + 4) + 16;
        // These two bytes become Broken's member id, which the store would not have written
        // itself.
        bytes[broken] = char(0xE0);
        bytes[broken + 1] = char(0x2E);
        // Empty string if the rewrite fails.
        return writeBytes(path, bytes) ? path : QString();
    }

    // Provides the window, application, prompt recorder and file paths for each test.
    testing::WindowSession session_;
};

QTEST_MAIN(OpeningWindowTest)
#include "opening_window_test.moc"
