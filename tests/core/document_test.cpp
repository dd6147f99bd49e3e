/*
 * Drives PhonebookDocument against the real store library named by ZENTORIX_STORE_LIBRARY and
 * checks what the document shows, asks and writes. Each test gets a fresh temporary directory,
 * which also becomes TMPDIR. Books are built on disk directly through StoreApi calls and then
 * opened through the document. ScriptedPrompt hands out queued answers and file names and records
 * every message shown. RecordingHost records what the document pushes to the window: title, recent
 * files, listed ids, and the old-format and damaged flags.
 */
#include "zentorix/core/document.h"

#include <sys/mount.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "zentorix/test_support/scripted_prompt.h"

using namespace zentorix::core;
using zentorix::testing::ScriptedPrompt;

namespace {

// Passed unchanged to every store call that takes a version and to the document; the tests never
// look inside it.
constexpr uint16_t kVersion = 0x5100;

// Message lookup handed to the document: most ids give "T<id> XXX" so a test can match on the id,
// and a message that names something puts it in place of XXX (see the 63153 checks). Ids 64600,
// 64900 to 64905 and 64940 get %n placeholders instead, so the document's arguments show up in the
// text.
QString textFor(int id) {
    // The damaged-file message names the file and its numbers.
    if (id == 64600) return QStringLiteral("T64600 %1: %2 of %3, %4 of %5");
    // The messages that name the file, and the system's reason where there is one.
    if (id >= 64900 && id <= 64905)
        return QStringLiteral("T%1 %2 (%3)").arg(id).arg(QStringLiteral("%1"), QStringLiteral("%2"));
    if (id == 64940) return QStringLiteral("T64940 %1");
    return QStringLiteral("T%1 XXX").arg(id);
}
// The exact text of a message that fills in nothing, for comparing with prompt.shown.
QString shownId(int id) {
    return QStringLiteral("T%1 XXX").arg(id);
}

// Host whose callbacks only store what they receive in public fields that the tests read.
class RecordingHost : public DocumentHost {
public:
    explicit RecordingHost(const StoreApi& store) : store_(store) {}
    void clearList() override { listed.clear(); }
    // Rebuilds listed from the store's own search results, so it shows what the store returns
    // rather than what the document holds. TL_endSRCH is called even when TL_beginSRCH fails.
    void refillList() override {
        listed.clear();
        uint16_t total = 0;
        if (store_.TL_beginSRCH(&total) == 0) {
            EntrySummary summary{};
            // Stops at the reported total or at the first read that does not return 0, whichever
            // comes first.
            for (uint16_t i = 0; i < total && store_.TL_readSrchData(&summary) == 0; ++i)
                listed.push_back(summary.entryId);
        }
        store_.TL_endSRCH();
    }
    void setWindowTitle(const QString& text) override { title = text; }
    void addRecentFile(const QString& path) override { recent << path; }
    void oldFormatChanged(bool oldFormat) override { greyed = oldFormat; }
    void damagedChanged(bool damaged) override { damagedShown = damaged; }
    std::vector<uint16_t> listedIds() const override { return listed; }

    std::vector<uint16_t> listed;
    QString title;
    QStringList recent;
    bool greyed = false;
    bool damagedShown = false;

private:
    // Borrowed; the fixture's library is declared before the host, so it outlives the host.
    const StoreApi& store_;
};

// Builds an individual with the given name, an optional pCode and fixed reading and fax fields.
// strncpy with size - 1 into a zero-filled record keeps every field terminated, even for overlong
// input.
KojinRecord individual(const char* name, const char* pCode = "") {
    KojinRecord record{};
    std::strncpy(record.name, name, sizeof record.name - 1);
    std::strncpy(record.reading, "\xb1", sizeof record.reading - 1);
    std::strncpy(record.faxNumber, "03-1234-5678", sizeof record.faxNumber - 1);
    std::strncpy(record.pCode, pCode, sizeof record.pCode - 1);
    return record;
}

class Document : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ::setenv("TMPDIR", QFile::encodeName(dir.path()).constData(), 1);
        ASSERT_TRUE(library.load({QStringLiteral(ZENTORIX_STORE_LIBRARY)})) << library.error().toStdString();
        // Buffer the store fills with its temporary file name; the document is given that path as
        // the unnamed document's file.
        char temporary[260] = {};
        ASSERT_EQ(api().TL_getTempPathAndName(temporary), 0);
        host = std::make_unique<RecordingHost>(api());
        // textFor is the message lookup, so every message the document shows comes out in the
        // forms above.
        document =
            std::make_unique<PhonebookDocument>(api(), prompt, *host, textFor, kVersion, QFile::decodeName(temporary));
        // The tests expect the window title to be this text, " - ", then the document's name.
        document->setApplicationTitle(QStringLiteral("App"));
    }
    void TearDown() override {
        api().TL_closeDataBase(1, kVersion);
        ::unsetenv("TMPDIR");
    }
    const StoreApi& api() { return library.api(); }
    QString path(const char* name) { return dir.filePath(QString::fromLatin1(name)); }

    // A named phonebook on disk with the given entries, written through the store.
    QString makeBook(const char* name, std::initializer_list<const char*> names) {
        QString file = path(name);
        EXPECT_EQ(api().TL_createDataBase(QFile::encodeName(file).constData()), 0);
        for (const char* entry : names) {
            KojinRecord record = individual(entry);
            uint16_t id = 0;
            // 0xFFFF as the id argument, with id starting at 0, is how every test here adds a new
            // entry; the id assigned is not used.
            EXPECT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        }
        // Closed so the document can open the file afresh.
        EXPECT_EQ(api().TL_closeDataBase(0, kVersion), 0);
        return file;
    }
    QByteArray bytesOf(const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    // Three entries whose header claims nine: a phonebook that opens damaged.
    QString makeFlippedBook() {
        QString book = makeBook("flipped.kdt2", {"one", "two", "three"});
        QByteArray bytes = bytesOf(book);
        // Only this byte changes and the three records stay readable, which is why the damaged
        // message later reads 3 of 9.
        bytes[8] = 9;
        writeFile(book, bytes);
        return book;
    }

    void writeFile(const QString& file, const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    // The message shown for a damaged file, with its numbers.
    QString damagedMessage(const char* name, int readable, int entries, int readableGroups, int groups) {
        // Same layout as the 64600 template in textFor, filled in the order name, readable
        // entries, entries, readable groups, groups.
        return QStringLiteral("T64600 %1: %2 of %3, %4 of %5")
            .arg(name, QString::number(readable), QString::number(entries), QString::number(readableGroups),
                 QString::number(groups));
    }
    // Counts individuals through the store's sequential reader, apart from the document, so it
    // shows what is on disk. Tests close the document or the database before calling it.
    uint16_t individualsIn(const QString& file) {
        uint16_t individuals = 0, groups = 0;
        EXPECT_EQ(api().TL_seqOpen(QFile::encodeName(file).constData(), &individuals, &groups), 0);
        api().TL_seqClose(0);
        return individuals;
    }
    // Writes straight into the store, then marks the document modified the way an edit would.
    // Without setModified the document closes without writing (see the unmarked-document test).
    void addEntry(const char* name) {
        KojinRecord record = individual(name);
        uint16_t id = 0;
        ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        document->setModified(true);
    }

    // Members are destroyed in reverse order, so document goes before host and library, and dir,
    // which holds every file, goes last.
    QTemporaryDir dir;
    StoreLibrary library;
    ScriptedPrompt prompt;
    std::unique_ptr<RecordingHost> host;
    std::unique_ptr<PhonebookDocument> document;
};

}  // namespace

// A load with no startup path gives the unnamed document: its file is the store's temporary one
// and its title uses message 62255, with nothing shown.
TEST_F(Document, FirstStartIsAnUnnamedDocumentInTheTemporaryFile) {
    ASSERT_TRUE(document->load());
    EXPECT_TRUE(document->isUnnamed());
    EXPECT_TRUE(QFile::exists(document->temporaryPath()));
    EXPECT_EQ(host->title, "App - " + textFor(62255));
    EXPECT_TRUE(prompt.shown.isEmpty());
}

TEST_F(Document, SaveOfAnUnnamedDocumentIsSaveAsAndNamesTheWindow) {
    ASSERT_TRUE(document->load());
    addEntry("one");
    prompt.fileNames << path("book");  // the default suffix is added
    ASSERT_TRUE(document->save());
    // One dialog was shown, offering only the kdt2 filter.
    ASSERT_EQ(prompt.dialogs.size(), 1);
    EXPECT_EQ(prompt.dialogs[0].filters.size(), 1);
    EXPECT_TRUE(prompt.dialogs[0].filters[0].contains("*.kdt2"));
    EXPECT_EQ(document->currentPath(), path("book.kdt2"));
    EXPECT_EQ(host->title, "App - book.kdt2");
    EXPECT_EQ(host->recent, QStringList{path("book.kdt2")});
    EXPECT_FALSE(document->isModified());
    // Once the document has a name, its temporary file no longer exists.
    EXPECT_FALSE(QFile::exists(document->temporaryPath()));
    EXPECT_TRUE(document->isStoreOpen());
    // The store still holds book.kdt2 open, so it is closed before individualsIn reads the file.
    api().TL_closeDataBase(1, kVersion);
    EXPECT_EQ(individualsIn(path("book.kdt2")), 1);
}

TEST_F(Document, SaveOfAnUnmodifiedNamedDocumentTouchesNothing) {
    QString book = makeBook("a.kdt2", {"one"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    QFile file(book);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray before = file.readAll();
    file.close();
    // An unmodified named document shows no dialog and writes nothing; the file's bytes are
    // compared before and after.
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(prompt.dialogs.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

TEST_F(Document, OldFormatIsDecidedByTheExtension) {
    struct Case {
        const char* name;
        bool oldFormat;
    } cases[] = {{"a.kdt2", false}, {"b.KDT2", false}, {"c.kdt", true}, {"d.KDT", true}, {"e.txt", true}};
    // Every book is written the same way and only the name differs, so the flag can come only from
    // the suffix.
    for (const auto& c : cases) makeBook(c.name, {"one"});
    ASSERT_TRUE(document->load());
    for (const auto& c : cases) {
        QString book = path(c.name);
        // Cleared on each pass so the 65149 check covers this open alone.
        prompt.shown.clear();
        ASSERT_TRUE(document->openPath(book)) << c.name;
        EXPECT_EQ(document->isOldFormat(), c.oldFormat) << c.name;
        EXPECT_EQ(host->greyed, c.oldFormat) << c.name;
        EXPECT_EQ(prompt.shown.contains(shownId(65149)), c.oldFormat) << c.name;
    }
    // startupOldFormat differs from openPath on other suffixes: x.txt is not old here, while .KDT
    // is.
    EXPECT_FALSE(PhonebookDocument::startupOldFormat(path("x.txt")));
    EXPECT_TRUE(PhonebookDocument::startupOldFormat(path("x.KDT")));
    EXPECT_FALSE(PhonebookDocument::startupOldFormat(path("x.kdt2")));
}

TEST_F(Document, OldFormatRefusesSaveAndSaveAsChoosesTheCloseCall) {
    QString old = makeBook("old.kdt", {"one"});
    document->setStartupPath(old);
    // setStartupPath alone sets the old-format flag, before anything is loaded.
    ASSERT_TRUE(document->isOldFormat());
    ASSERT_TRUE(document->load());
    addEntry("two");
    // Save of an old-format book is refused with 65153, even when it has a change.
    EXPECT_FALSE(document->save());
    EXPECT_TRUE(prompt.shown.contains(shownId(65153)));

    // A name without "kdt2" is written in the older layout and stays old-format.
    prompt.fileNames << path("copy.kdt");
    ASSERT_TRUE(document->saveAs());
    EXPECT_TRUE(document->isOldFormat());
    QFile copy(path("copy.kdt"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The copy keeps the older layout, checked by its first eight bytes.
    EXPECT_EQ(copy.read(8), QByteArray("KDTL0200"));
}

TEST_F(Document, SaveAsOfAnOldFileToKdt2ResealsSecretsAndLeavesOldFormat) {
    QString old = path("old.kdt");
    ASSERT_EQ(api().TL_createDataBase(QFile::encodeName(old).constData()), 0);
    KojinRecord secret = individual("secret", "1234");
    KojinRecord plain = individual("plain");
    uint16_t id = 0;
    ASSERT_EQ(api().TL_writeKojin(&secret, &id, 0xFFFF, 0), 0);
    id = 0;
    ASSERT_EQ(api().TL_writeKojin(&plain, &id, 0xFFFF, 0), 0);
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);

    int resealed = 0;
    document->setSecretResealer([&](KojinRecord& record) {
        // Returns false and leaves the record alone when neither field is set; "plain" takes this
        // path, so resealed ends at 1.
        if (record.pCode[0] == '\0' && record.boxPassword[0] == '\0') return false;
        ++resealed;
        std::strcpy(record.pCode, "sealed");
        return true;
    });
    document->setStartupPath(old);
    ASSERT_TRUE(document->load());
    prompt.fileNames << path("new.kdt2");
    ASSERT_TRUE(document->saveAs());
    // Save As to a kdt2 name runs the resealer once for each record, and only the record with a
    // pCode is changed.
    EXPECT_EQ(resealed, 1);
    EXPECT_FALSE(document->isOldFormat());
    EXPECT_FALSE(host->greyed);
    KojinRecord back{};
    // Entry 1 is "secret", the first one written, now holding the resealer's pCode.
    ASSERT_EQ(api().TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.pCode, "sealed");
    QFile written(path("new.kdt2"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The new file starts with a different marker from the older layout checked in the previous
    // test.
    EXPECT_EQ(written.read(8), QByteArray("TVPL0400"));
}

TEST_F(Document, AGroupNamingADeletedEntryIsRepairedOnOpenWithABackup) {
    QString book = path("groups.kdt2");
    ASSERT_EQ(api().TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = individual("member");
    uint16_t id = 0;
    ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    GroupRecord group{};
    std::strcpy(group.name, "team");
    std::strcpy(group.reading, "\xb1");
    uint16_t members[] = {1, 7};  // slot 7 was never used
    uint16_t groupId = 0;
    // The group lists two members, the real entry 1 and the unused id 7.
    ASSERT_EQ(api().TL_writeGroup(&group, &groupId, 2, members, kVersion, 0, 0), 0);
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);
    QFile original(book);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray before = original.readAll();
    original.close();

    // Opening the file repairs the group: the untouched bytes are saved to name.bak first, and
    // 63153 is shown with the file name.
    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->openPath(book));
    QString repairedMessage = textFor(63153);
    // Message 63153 gives the file name where textFor leaves XXX.
    repairedMessage.replace("XXX", "groups.kdt2");
    EXPECT_TRUE(prompt.shown.contains(repairedMessage)) << prompt.shown.join('|').toStdString();
    QFile backup(book + ".bak");
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), before);

    // Reading the group back through the store gives member 1 only; the read after it returns -1.
    ASSERT_EQ(api().TL_openGroup(groupId), 0);
    EntrySummary member{};
    EXPECT_EQ(api().TL_readGroupMember(&member), 0);
    EXPECT_EQ(member.entryId, 1);
    EXPECT_EQ(api().TL_readGroupMember(&member), -1);  // member 7 is gone, in the file too
    api().TL_closeGroup();
}

TEST_F(Document, CancelAtTheSaveQuestionOfNewKeepsTheDocument) {
    QString book = makeBook("a.kdt2", {"one"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    addEntry("two");
    // Cancel at the save question (63112) of File New leaves the modified document and its path in
    // place.
    prompt.answers << PromptAnswer::Cancel;
    EXPECT_FALSE(document->fileNew());
    EXPECT_TRUE(prompt.shown.contains(shownId(63112)));
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(document->currentPath(), book);
}

TEST_F(Document, PendingDeletionsAreCommittedOnlyWhenTheChangesAreKept) {
    QString book = makeBook("a.kdt2", {"one", "two", "three"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    document->addPendingDeletion(2);
    document->setModified(true);
    // No at the save question throws away the pending deletion with the other changes, so all
    // three entries stay in the file.
    prompt.answers << PromptAnswer::No;
    ASSERT_TRUE(document->fileNew());
    EXPECT_TRUE(document->isUnnamed());
    EXPECT_EQ(individualsIn(book), 3);

    ASSERT_TRUE(document->openPath(book));
    document->addPendingDeletion(2);
    // A deferred Delete of entry 3 pushed directly onto the list. Save applies it together with
    // the pending deletion of 2, leaving one entry.
    document->deferredDeletions().push_back({UndoKind::Delete, {3}, true});
    document->setModified(true);
    ASSERT_TRUE(document->save());
    EXPECT_TRUE(document->pendingDeletions().empty());
    ASSERT_TRUE(document->closeMainWindow());  // the store keeps its file to itself while open
    EXPECT_EQ(individualsIn(book), 1);
}

// Only Save, and Yes to the save question, write the file: whatever the store
// holds, a document not marked as changed is closed without writing it.
TEST_F(Document, AnUnmarkedDocumentIsClosedWithoutWritingTheFile) {
    // Three ways of leaving the book: closing the window, File New and then close, or opening
    // another book and then close.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        QString book = makeBook("a.kdt2", {"one"});
        QString other = makeBook("b.kdt2", {"other"});
        document->setStartupPath(book);
        ASSERT_TRUE(document->load());
        KojinRecord record = individual("two");
        uint16_t id = 0;
        // Written straight through the store without setModified, so the document does not count
        // it as a change.
        ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        ASSERT_FALSE(document->isModified());
        if (way == 0) {
            ASSERT_TRUE(document->closeMainWindow());
        } else if (way == 1) {
            ASSERT_TRUE(document->fileNew());
            ASSERT_TRUE(document->closeMainWindow());
        } else {
            ASSERT_TRUE(document->openPath(other));
            ASSERT_TRUE(document->closeMainWindow());
        }
        // No save question was shown, and the file still has its single entry.
        EXPECT_TRUE(prompt.shown.isEmpty());
        EXPECT_EQ(individualsIn(book), 1);
    }
}

TEST_F(Document, ClosingTheWindowAsksAndSavesANamedDocument) {
    QString book = makeBook("a.kdt2", {"one"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    addEntry("two");
    // The first close is cancelled at the save question and keeps the store open; the second,
    // answered Yes, saves both entries to the named file.
    prompt.answers << PromptAnswer::Cancel << PromptAnswer::Yes;
    EXPECT_FALSE(document->closeMainWindow());
    EXPECT_TRUE(document->isStoreOpen());
    EXPECT_TRUE(document->closeMainWindow());
    EXPECT_FALSE(document->isStoreOpen());
    EXPECT_EQ(individualsIn(book), 2);
}

TEST_F(Document, AFileThatCannotBeOpenedLeavesTheOpenPhonebookAndSaysWhy) {
    QString book = makeBook("kept.kdt2", {"one", "two"});
    QString other = makeBook("other.kdt2", {});
    QByteArray otherVersion = bytesOf(book);
    // A copy of the book with header bytes 4 to 7 replaced, so it differs only there; the document
    // reports it with 65125.
    otherVersion.replace(4, 4, "9900");
    writeFile(path("future.kdt2"), otherVersion);
    // 200000 bytes of one letter, reported with 64901 and the path; the empty file gets 64902 and
    // the folder 64903.
    writeFile(path("junk.kdt2"), QByteArray(200000, 'x'));
    writeFile(path("empty.kdt2"), QByteArray());
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.kdt2"));
    writeFile(path("locked.kdt2"), bytesOf(book));
    QFile locked(path("locked.kdt2"));
    ASSERT_TRUE(locked.open(QIODevice::ReadWrite));
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An open-file-description write lock over the whole file (l_len is 0 from offset 0), held on
    // this test's own descriptor for as long as locked is open; the document reports 63019.
    ASSERT_EQ(::fcntl(locked.handle(), F_OFD_SETLK, &lock), 0);  // another program writes it
    struct Case {
        const char* name;
        QString says;  // the start of the message
    } cases[] = {
        {"junk.kdt2", "T64901 " + path("junk.kdt2")},
        {"empty.kdt2", "T64902 " + path("empty.kdt2")},
        {"folder.kdt2", "T64903 " + path("folder.kdt2")},
        {"missing.kdt2", shownId(63118)},
        {"future.kdt2", shownId(65125)},
        {"locked.kdt2", shownId(63019)},
    };

    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    // A pending change, so every refusal can be checked to leave it in place and Open can be
    // checked to ask the save question first.
    addEntry("three");
    for (const Case& c : cases) {
        for (bool throughDialog : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (throughDialog ? " by Open" : " by path"));
            prompt.shown.clear();
            if (throughDialog) {
                prompt.answers << PromptAnswer::No;  // the save question comes first
                prompt.fileNames << path(c.name);
                EXPECT_FALSE(document->fileOpen());
            } else {
                EXPECT_FALSE(document->openPath(path(c.name)));
            }
            // By Open there are two messages, the save question then the reason; by path only the
            // reason.
            ASSERT_EQ(prompt.shown.size(), throughDialog ? 2 : 1) << prompt.shown.join("|").toStdString();
            EXPECT_TRUE(prompt.shown.last().startsWith(c.says)) << prompt.shown.last().toStdString();
            EXPECT_EQ(document->currentPath(), book);
            EXPECT_TRUE(document->isStoreOpen());
            EXPECT_TRUE(document->isModified()) << "the change is still there to be saved";
            EXPECT_EQ(host->listed.size(), 2u) << "the list was not filled again";
            // No refused file joins the recent list.
            EXPECT_TRUE(host->recent.isEmpty()) << host->recent.join("|").toStdString();
            EXPECT_EQ(host->title, "App - kept.kdt2");
        }
    }

    // What opens joins the recent list.
    document->setModified(false);
    ASSERT_TRUE(document->openPath(book));  // the open phonebook itself opens again
    ASSERT_TRUE(document->openPath(other));
    EXPECT_EQ(host->recent, (QStringList{book, other}));
}

// Files that pass the check made before the open phonebook is closed, yet the
// store refuses: the phonebook open before comes back, and its entries stay
// listed while the message says why.
TEST_F(Document, AFileTheStoreRefusesAfterTheCheckBringsBackThePhonebookOpenBeforeIt) {
    QString book = makeBook("kept.kdt2", {"one", "two"});
    // The whole book is used only as a source of bytes to cut.
    const QByteArray whole = bytesOf(makeBook("whole.kdt2", {"x"}));
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"header-only.kdt2", whole.left(12)},       // the header and nothing after it
        {"cut-in-front.kdt2", whole.left(100)},     // cut inside the front part
        {"half-a-front.kdt2", whole.left(4000)},    // the index tables cut short
    };
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    std::size_t listedWhileShown = 0;
    // whileShown runs while a message is up, so the listed count is taken at that moment.
    prompt.whileShown = [&](const QString&) { listedWhileShown = host->listed.size(); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(c.name);
        writeFile(file, c.bytes);
        prompt.shown.clear();
        listedWhileShown = 0;
        EXPECT_FALSE(document->openPath(file));
        ASSERT_EQ(prompt.shown.size(), 1);
        // The message gives the absolute path of the refused file.
        EXPECT_TRUE(prompt.shown[0].startsWith("T64901 " + QFileInfo(file).absoluteFilePath()))
            << prompt.shown[0].toStdString();
        EXPECT_EQ(listedWhileShown, 2u) << "the list emptied while the message was up";
        EXPECT_EQ(document->currentPath(), book);
        EXPECT_TRUE(document->isStoreOpen());
        EXPECT_EQ(host->listed.size(), 2u);
        EXPECT_TRUE(host->recent.isEmpty());
        // The refused file is left byte for byte as it was written.
        EXPECT_EQ(bytesOf(file), c.bytes);
    }
}

TEST_F(Document, AFileOnlyTheStoreRefusesBringsBackThePhonebookOpenBeforeIt) {
    QString book = makeBook("kept.kdt2", {"one", "two"});
    QString stub = path("stub.kdt2");
    writeFile(stub, bytesOf(book).left(12));  // a phonebook's header and nothing after it
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    addEntry("three");
    // No at the save question throws away entry three before the open is tried.
    prompt.answers << PromptAnswer::No;
    EXPECT_FALSE(document->openPath(stub));
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[0], shownId(63112)) << "the save question";
    // A file the store refuses outright, readable and writable, is no phonebook it can read: said with its name.
    EXPECT_TRUE(prompt.shown[1].startsWith(QStringLiteral("T64901 ") + QFileInfo(stub).absoluteFilePath()))
        << prompt.shown[1].toStdString();
    EXPECT_EQ(document->currentPath(), book) << "back to the phonebook open before, as last saved";
    EXPECT_TRUE(document->isStoreOpen());
    // Not modified and two entries listed: the book came back without the change that No threw
    // away.
    EXPECT_FALSE(document->isModified());
    EXPECT_EQ(host->listed.size(), 2u);
    EXPECT_EQ(host->title, "App - kept.kdt2");
    EXPECT_TRUE(host->recent.isEmpty());
}

TEST_F(Document, AChosenFileThatCannotBeOpenedFromAnUnnamedDocumentLeavesANewOne) {
    // Made as a real book, then overwritten with 100 bytes of one letter.
    QString readOnly = makeBook("junk.kdt2", {});
    writeFile(readOnly, QByteArray(100, 'x'));
    ASSERT_TRUE(document->load());
    // From an unnamed document, a refused file leaves an unnamed document with the store open and
    // nothing added to recent.
    EXPECT_FALSE(document->openPath(readOnly));
    EXPECT_TRUE(document->isUnnamed());
    EXPECT_TRUE(document->isStoreOpen());
    EXPECT_TRUE(host->recent.isEmpty());
}

TEST_F(Document, MovingAnEntryBetweenFavouritesListsRewritesItsListNumber) {
    QString book = makeBook("fav.kdt2", {"one", "two"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    // The index into categoryLists is the favourites list number; new entries start in list 0.
    EXPECT_EQ(document->categoryLists()[0], (std::vector<uint16_t>{1, 2}));

    // Moves entry 2 from list 0 to list 3, marks the document modified and rewrites the entry's
    // favourite field in the store.
    ASSERT_TRUE(document->moveToFavourites(2, 3));
    EXPECT_TRUE(document->isModified());
    EXPECT_EQ(document->categoryLists()[0], (std::vector<uint16_t>{1}));
    EXPECT_EQ(document->categoryLists()[3], (std::vector<uint16_t>{2}));
    KojinRecord record{};
    ASSERT_EQ(api().TL_readKojin(&record, 2), 0);
    EXPECT_EQ(record.favourite, 3);
    EXPECT_STREQ(record.name, "two");  // only the list number changed

    document->reloadCategoryLists();  // the store agrees with the lists
    EXPECT_EQ(document->categoryLists()[3], (std::vector<uint16_t>{2}));
    ASSERT_TRUE(document->moveToFavourites(2, 0));
    EXPECT_TRUE(document->categoryLists()[3].empty());
    EXPECT_FALSE(document->moveToFavourites(9, 1));  // no such entry
    // A list number of 6 is refused as well.
    EXPECT_FALSE(document->moveToFavourites(1, 6));
}

TEST_F(Document, DeferredDeletionsHideTheirEntriesOnlyWhileInEffect) {
    QString book = makeBook("deferred.kdt2", {"one", "two", "three"});
    document->setStartupPath(book);
    ASSERT_TRUE(document->load());
    // The returned index is used later with setDeferredInEffect to undo or redo the Cut.
    std::size_t cut = document->addDeferredDeletion(UndoKind::Cut, {2});
    EXPECT_TRUE(document->isDeletionPending(2));
    document->setDeferredInEffect(cut, false);  // undone
    EXPECT_FALSE(document->isDeletionPending(2));
    // A pending deletion is kept apart from the deferred ones and is not affected by their
    // in-effect flags.
    document->addPendingDeletion(3);
    EXPECT_TRUE(document->isDeletionPending(3));
    document->setDeferredInEffect(cut, true);  // redone
    document->setModified(true);
    ASSERT_TRUE(document->save());
    // After the save, 2 and 3 are gone from the file, nothing is pending any more, and one entry
    // remains.
    EXPECT_FALSE(document->isDeletionPending(2));
    ASSERT_TRUE(document->closeMainWindow());
    EXPECT_EQ(individualsIn(book), 1);
}

TEST_F(Document, SaveInPlaceOfAnUnnamedDocumentKeepsItModified) {
    ASSERT_TRUE(document->load());
    addEntry("imported");
    // saveInPlace writes into the store's current file without naming it, and the document stays
    // marked as modified.
    ASSERT_TRUE(document->saveInPlace());
    EXPECT_TRUE(document->isStoreOpen());
    EXPECT_TRUE(document->isModified()) << "closing must still ask for a name";
    KojinRecord back{};
    EXPECT_EQ(api().TL_readKojin(&back, 1), 0);
    EXPECT_STREQ(back.name, "imported");
}

TEST_F(Document, TheLatestDeletedIndividualCanBeTakenBackForReuse) {
    ASSERT_TRUE(document->load());
    document->addPendingDeletion(4);
    document->addPendingDeletion(0x4001);
    document->addDeferredDeletion(UndoKind::Delete, {7, 9, 0x4002});
    // Newest first: within the deferred {7, 9, 0x4002}, 9 comes before 7, then the pending 4. It
    // gives 0 when none are left. 0x4001 and 0x4002 are never returned, and 0x4001 stays pending.
    EXPECT_EQ(document->takeLatestDeletedIndividual(), 9);
    EXPECT_EQ(document->takeLatestDeletedIndividual(), 7);
    EXPECT_EQ(document->takeLatestDeletedIndividual(), 4);
    EXPECT_EQ(document->takeLatestDeletedIndividual(), 0);
    EXPECT_FALSE(document->isDeletionPending(9));
    EXPECT_TRUE(document->isDeletionPending(0x4001));
}

namespace {

// Entries of a saved book whose records lie wholly before a cut, from its index.
int entriesBefore(const QByteArray& book, int entries, qsizetype cut) {
    int readable = 0;
    for (int slot = 0; slot < entries; ++slot) {
        // Index slots of 8 bytes start at byte 128; bytes 2 and 3 hold a record length and bytes 4
        // to 7 its offset, both little-endian.
        const auto* at = reinterpret_cast<const uchar*>(book.constData()) + 128 + 8 * slot;
        const uint32_t length = at[2] | at[3] << 8;
        const uint32_t offset = at[4] | at[5] << 8 | at[6] << 16 | uint32_t{at[7]} << 24;
        // Counted only if the whole record lies before the cut; for example, offset 100 with
        // length 50 is readable at cut 150 but not at 149.
        if (offset + length <= cut) ++readable;
    }
    return readable;
}

}  // namespace

TEST_F(Document, ATruncatedFileOpensDamagedAndOnlySaveAsWritesWhatCouldBeRead) {
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i) names.push_back("entry " + std::to_string(i));
    QString whole = path("whole.kdt2");
    ASSERT_EQ(api().TL_createDataBase(QFile::encodeName(whole).constData()), 0);
    for (const std::string& name : names) {
        KojinRecord record = individual(name.c_str());
        uint16_t id = 0;
        ASSERT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    }
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);
    const QByteArray book = bytesOf(whole);
    ASSERT_TRUE(document->load());

    const qsizetype front = 160112;
    // Four cut points, from the first 20000 bytes up to halfway between front and the end of the
    // file; each opens damaged with its own readable count.
    for (qsizetype cut : {qsizetype{20000}, qsizetype{150000}, front, front + (book.size() - front) / 2}) {
        SCOPED_TRACE(cut);
        const QString damaged = path("cut.kdt2");
        writeFile(damaged, book.left(cut));
        // The expected count comes from the index of the uncut book.
        const int readable = entriesBefore(book, 40, cut);
        prompt.shown.clear();
        ASSERT_TRUE(document->openPath(damaged));
        EXPECT_EQ(document->currentPath(), damaged) << "the damaged file opens, not a new one";
        EXPECT_TRUE(document->isDamaged());
        EXPECT_TRUE(host->damagedShown);
        // The only message is the damaged one, giving the readable count of 40 entries and 0 of 0
        // groups.
        EXPECT_EQ(prompt.shown, QStringList{damagedMessage("cut.kdt2", readable, 40, 0, 0)});
        EXPECT_EQ(host->listed.size(), std::size_t(readable));
        // Opening a damaged file writes no backup, unlike the group repair.
        EXPECT_FALSE(QFile::exists(damaged + ".bak"));

        // Save is refused, even with a change; closing keeps nothing in the file.
        addEntry("new");
        prompt.shown.clear();
        EXPECT_FALSE(document->save());
        EXPECT_EQ(prompt.shown, QStringList{shownId(64601)});
        EXPECT_FALSE(document->saveInPlace());
        prompt.answers << PromptAnswer::No;
        ASSERT_TRUE(document->fileNew());
        // After No, File New leaves the cut file exactly as it was.
        EXPECT_EQ(bytesOf(damaged), book.left(cut));
        EXPECT_FALSE(document->isDamaged());
        EXPECT_FALSE(host->damagedShown);

        // Save As keeps what could be read in a sound file of its own.
        ASSERT_TRUE(document->openPath(damaged));
        const QString kept = path("kept.kdt2");
        // Removed on each pass so the name is new and no replace question is asked.
        QFile::remove(kept);
        prompt.fileNames << kept;
        ASSERT_TRUE(document->saveAs());
        EXPECT_FALSE(document->isDamaged());
        EXPECT_EQ(document->currentPath(), kept);
        EXPECT_EQ(bytesOf(damaged), book.left(cut));
        ASSERT_TRUE(document->fileNew());
        // The new file holds exactly the entries that were readable.
        EXPECT_EQ(individualsIn(kept), readable);
    }
}

TEST_F(Document, YesAtTheSaveQuestionOfADamagedFileAsksForANewName) {
    QString book = makeFlippedBook();
    const QByteArray bytes = bytesOf(book);
    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->openPath(book));
    ASSERT_TRUE(document->isDamaged());
    // With the flipped header, 3 of the 9 claimed entries can be read, and all three are listed.
    EXPECT_TRUE(prompt.shown.contains(damagedMessage("flipped.kdt2", 3, 9, 0, 0)));
    EXPECT_EQ(host->listed, (std::vector<uint16_t>{1, 2, 3}));
    addEntry("four");

    // A cancelled Save As cancels the close; the file is as it was.
    prompt.answers << PromptAnswer::Yes;
    EXPECT_FALSE(document->closeMainWindow());
    EXPECT_EQ(bytesOf(book), bytes);
    EXPECT_TRUE(document->isStoreOpen());

    prompt.answers << PromptAnswer::Yes;
    prompt.fileNames << path("mended.kdt2");
    EXPECT_TRUE(document->closeMainWindow());
    EXPECT_EQ(bytesOf(book), bytes);
    // The new file holds the three readable entries plus "four".
    EXPECT_EQ(individualsIn(path("mended.kdt2")), 4);
}

// The save dialog does not ask to replace a file itself: the name is
// checked first, so a refused name is never preceded by a replace question,
// and the question is asked only for a name that may be written.
TEST_F(Document, SaveAsChecksTheNameBeforeAskingToReplaceAFile) {
    QString other = makeBook("other.kdt2", {"x"});
    const QByteArray otherBytes = bytesOf(other);
    QString book = makeFlippedBook();
    const QByteArray bytes = bytesOf(book);
    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->openPath(book));
    ASSERT_TRUE(document->isDamaged());
    addEntry("four");

    prompt.shown.clear();
    prompt.fileNames << book;
    // Naming the damaged file itself is refused with 64900, and no replace question comes before
    // it.
    EXPECT_FALSE(document->saveAs());
    ASSERT_FALSE(prompt.dialogs.isEmpty());
    // The dialog is told not to confirm overwriting; that question is the document's own, asked
    // after the name is checked.
    EXPECT_FALSE(prompt.dialogs.last().confirmOverwrite);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith("T64900 ")) << prompt.shown[0].toStdString();

    // Another existing file: No keeps it as it was, Yes replaces it.
    prompt.shown.clear();
    prompt.fileNames << other;
    prompt.answers << PromptAnswer::No;
    EXPECT_FALSE(document->saveAs());
    // The replace question, 64940, gives only the file name, not the whole path.
    EXPECT_EQ(prompt.shown, QStringList{"T64940 other.kdt2"});
    EXPECT_EQ(bytesOf(other), otherBytes);
    EXPECT_TRUE(document->isDamaged());
    EXPECT_EQ(document->currentPath(), book);

    prompt.shown.clear();
    prompt.fileNames << other;
    prompt.answers << PromptAnswer::Yes;
    EXPECT_TRUE(document->saveAs());
    EXPECT_EQ(prompt.shown, QStringList{"T64940 other.kdt2"});
    EXPECT_EQ(document->currentPath(), other);
    EXPECT_FALSE(document->isDamaged());
    // Yes replaced the other file, and the damaged file is still untouched.
    EXPECT_NE(bytesOf(other), otherBytes);
    EXPECT_EQ(bytesOf(book), bytes);

    // A new name is written without a question.
    prompt.shown.clear();
    prompt.fileNames << path("fresh.kdt2");
    EXPECT_TRUE(document->saveAs());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(document->currentPath(), path("fresh.kdt2"));
}

TEST_F(Document, SaveAsNeverWritesOverTheDamagedFileWhateverNameReachesIt) {
    QString book = makeFlippedBook();
    const QByteArray bytes = bytesOf(book);
    // A symbolic link and a hard link to the damaged file; with sub/.. and the bare name that gets
    // the default suffix, five names reach the same file.
    ASSERT_TRUE(QFile::link(book, path("link.kdt2")));
    ASSERT_EQ(::link(QFile::encodeName(book).constData(), QFile::encodeName(path("hard.kdt2")).constData()), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->openPath(book));
    ASSERT_TRUE(document->isDamaged());
    addEntry("four");

    for (const QString& name :
         {book, path("link.kdt2"), path("hard.kdt2"), path("sub/../flipped.kdt2"), path("flipped")}) {
        SCOPED_TRACE(name.toStdString());
        prompt.shown.clear();
        prompt.fileNames << name;
        EXPECT_FALSE(document->saveAs());
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].startsWith("T64900 ")) << prompt.shown[0].toStdString();
        EXPECT_EQ(bytesOf(book), bytes);
        EXPECT_TRUE(document->isDamaged());
        EXPECT_TRUE(document->isModified()) << "the change is still to be kept somewhere";
        EXPECT_EQ(document->currentPath(), book);
        // Recent may hold the book from opening it, but nothing comes from a refused save.
        EXPECT_TRUE(host->recent.isEmpty() || host->recent.last() == book);
    }

    // Closing with Yes asks for a name again: the damaged file itself is
    // refused and the window stays; another name keeps what was read.
    prompt.answers << PromptAnswer::Yes;
    prompt.fileNames << path("link.kdt2");
    EXPECT_FALSE(document->closeMainWindow());
    EXPECT_EQ(bytesOf(book), bytes);
    prompt.answers << PromptAnswer::Yes;
    prompt.fileNames << path("kept.kdt2");
    EXPECT_TRUE(document->closeMainWindow());
    EXPECT_EQ(bytesOf(book), bytes);
    EXPECT_EQ(individualsIn(path("kept.kdt2")), 4);
}

TEST_F(Document, EveryWayOfOpeningAChosenFileRunsTheCheckButTheLastFileOnlyLoads) {
    // Builds a book whose group lists id 7, which no entry has, so a checked open repairs it.
    auto bookNamingAFreeSlot = [&](const char* name) {
        QString file = path(name);
        EXPECT_EQ(api().TL_createDataBase(QFile::encodeName(file).constData()), 0);
        KojinRecord record = individual("member");
        uint16_t id = 0;
        EXPECT_EQ(api().TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        GroupRecord group{};
        std::strcpy(group.name, "team");
        std::strcpy(group.reading, "\xb1");
        uint16_t members[] = {1, 7};  // slot 7 was never used
        uint16_t groupId = 0;
        EXPECT_EQ(api().TL_writeGroup(&group, &groupId, 2, members, kVersion, 0, 0), 0);
        EXPECT_EQ(api().TL_closeDataBase(0, kVersion), 0);
        return file;
    };
    struct Way {
        const char* name;
        std::function<bool(PhonebookDocument&, const QString&)> open;
        bool checks;
    };
    // loadStartup(true) checks like the interactive opens; loadStartup(false) only loads, so it
    // neither repairs nor writes a backup.
    const Way ways[] = {
        {"startup.kdt2",
         [](PhonebookDocument& d, const QString& file) {
             d.setStartupPath(file);
             return d.loadStartup(true);
         },
         true},
        {"last.kdt2",
         [](PhonebookDocument& d, const QString& file) {
             d.setStartupPath(file);
             return d.loadStartup(false);
         },
         false},
        {"open.kdt2",
         [this](PhonebookDocument& d, const QString& file) {
             prompt.fileNames << file;
             return d.fileOpen();
         },
         true},
        {"path.kdt2", [](PhonebookDocument& d, const QString& file) { return d.openPath(file); }, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        QString file = bookNamingAFreeSlot(way.name);
        prompt.shown.clear();
        ASSERT_TRUE(way.open(*document, file));
        EXPECT_EQ(document->currentPath(), file);
        QString repaired = textFor(63153);
        repaired.replace("XXX", way.name);
        EXPECT_EQ(prompt.shown.contains(repaired), way.checks);
        EXPECT_EQ(QFile::exists(file + ".bak"), way.checks);
        // Closed after each way so the next file is opened afresh.
        ASSERT_TRUE(document->closeMainWindow());
    }
}

TEST_F(Document, AGroupThatFailsTheCheckIsMarkedAndTheFileStillOpens) {
    QString book = makeBook("failing.kdt2", {"one", "two"});
    ASSERT_EQ(api().TL_openDataBase(QFile::encodeName(book).constData()), 0);
    GroupRecord group{};
    std::strcpy(group.name, "team");
    std::strcpy(group.reading, "\xb1");
    uint16_t members[] = {1, 2};
    uint16_t groupId = 0;
    ASSERT_EQ(api().TL_writeGroup(&group, &groupId, 2, members, kVersion, 0, 0), 0);
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);
    // The group's first member slot names an id no entry can have.
    QByteArray bytes = bytesOf(book);
    // The 32-bit little-endian offset at bytes 4 to 7 of the index entry at 8320 locates the group
    // record; bytes 16 and 17 of that record are then overwritten.
    const auto* slot = reinterpret_cast<const uchar*>(bytes.constData()) + 8320;
    const uint32_t record = slot[4] | slot[5] << 8 | slot[6] << 16 | uint32_t{slot[7]} << 24;
    bytes[record + 16] = char(0xE0);
    bytes[record + 17] = char(0x2E);  // 12000
    writeFile(book, bytes);

    ASSERT_TRUE(document->load());
    ASSERT_TRUE(document->openPath(book));
    EXPECT_EQ(document->currentPath(), book);
    EXPECT_FALSE(document->isDamaged()) << "the record itself can be read";
    // The record can be read, so the file is not damaged; the group is marked troubled, messages
    // 62094 and 63160 are shown, and it is still listed after the two entries.
    EXPECT_EQ(document->troubledGroups(), std::vector<uint16_t>{groupId});
    EXPECT_TRUE(prompt.shown.contains(shownId(62094)));
    EXPECT_TRUE(prompt.shown.contains(shownId(63160)));
    EXPECT_EQ(host->listed, (std::vector<uint16_t>{1, 2, groupId}));
}

// A phonebook that cannot be written opens for reading: Save is refused with
// the reason, the title says so, and Save As keeps the changes elsewhere.
TEST_F(Document, AReadOnlyPhonebookOpensForReadingAndOnlySaveAsWrites) {
    const QString folder = path("readonly");
    ASSERT_TRUE(QDir().mkpath(folder));
    const bool root = ::geteuid() == 0;
    // As root, file permissions do not stop writes, so a tmpfs is mounted here and later remounted
    // read-only; if mounting fails the test is skipped.
    if (root && ::mount("none", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "running as root, and no read-only tmpfs could be mounted: " << std::strerror(errno);
    }
    const QString book = makeBook("readonly/book.kdt2", {"one", "two"});
    if (root) {
        ASSERT_EQ(::mount("none", QFile::encodeName(folder).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"),
                  0);
    } else {
        // Otherwise the owner's write permission on the folder is removed.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    }
    const QByteArray before = bytesOf(book);
    ASSERT_TRUE(document->load());
    prompt.shown.clear();
    ASSERT_TRUE(document->openPath(book));
    EXPECT_TRUE(document->isReadOnly());
    // Opening shows 64790 and the title ends with 64789 in brackets after the file name.
    EXPECT_EQ(prompt.shown, QStringList{shownId(64790)});
    EXPECT_TRUE(document->title().endsWith(QStringLiteral("book.kdt2 [") + shownId(64789) + QLatin1Char(']')))
        << document->title().toStdString();
    EXPECT_EQ(host->listed.size(), 2u);

    addEntry("three");
    prompt.shown.clear();
    EXPECT_FALSE(document->save());
    EXPECT_FALSE(document->saveInPlace());
    // Save and saveInPlace each refuse with 64791.
    EXPECT_EQ(prompt.shown, (QStringList{shownId(64791), shownId(64791)}));

    prompt.answers << PromptAnswer::Yes;
    prompt.fileNames << path("elsewhere.kdt2");
    EXPECT_TRUE(document->closeMainWindow());
    EXPECT_EQ(bytesOf(book), before);
    EXPECT_EQ(individualsIn(path("elsewhere.kdt2")), 3);
    // The mount or the permissions are undone so the temporary directory can be removed.
    if (root) {
        ::umount(QFile::encodeName(folder).constData());
    } else {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
