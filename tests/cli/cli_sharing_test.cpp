// zentorix-cli beside other programs that use the same phonebook: writers
// that run at once never lose each other's entries, a phonebook another
// program holds is read as last saved and never written, a phonebook that
// cannot be written is read, and what killed runs left behind is cleared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "zentorix/language/language_module.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/test_support/ended_process.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

using namespace zentorix;
namespace ts = zentorix::test_support;

namespace {

QString english(StringId id) {
    static std::optional<language::LanguageModule> module =
        language::LanguageModule::load("LexpakEG", ZENTORIX_PROGRAM_DIR);
    EXPECT_TRUE(module.has_value());
    return module ? module->text(id) : QString();
}

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class Sharing : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    void TearDown() override { TL_closeDataBase(1, ts::kWriterVersion); }

    QString path(const char* name) const { return QString::fromStdString(scratch.file(name)); }

    std::unique_ptr<QProcess> start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(scratch.path()));
        environment.insert("ZENTORIX_REGISTRY_DIR", path("registry"));
        environment.remove("LC_ALL");
        environment.remove("LC_MESSAGES");
        environment.insert("LANG", "C");
        process->setProcessEnvironment(environment);
        process->start(QStringLiteral(ZENTORIX_CLI_PROGRAM), arguments);
        return process;
    }

    struct Outcome {
        int status = -1;
        QByteArray out;
        QString err;
    };

    static Outcome finish(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(180'000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    Outcome cli(const QStringList& arguments) { return finish(*start(arguments)); }

    // The names of the individual entries of a phonebook.
    std::multiset<std::string> names(const QString& book) {
        std::multiset<std::string> found;
        if (TL_openDataBase(QFile::encodeName(book).constData()) != TL_OK) {
            ADD_FAILURE() << "cannot open " << book.toStdString();
            return found;
        }
        for (uint16_t id = 1; id <= TL_MAX_INDIVIDUALS; ++id) {
            KojinRecord record{};
            if (TL_IsDeletedIndex(id) == 0 && TL_readKojin(&record, id) == TL_OK) found.insert(record.name);
        }
        TL_closeDataBase(1, ts::kWriterVersion);
        return found;
    }

    // One CSV file per writer, each with its own rows: the export of a
    // generated phonebook cut down to that writer's share of the entries.
    std::vector<std::pair<QString, std::vector<std::string>>> csvFiles(int writers, int rowsEach) {
        const std::string source = path("source.kdt2").toStdString();
        EXPECT_TRUE(ts::buildFullPhonebook(source, writers * rowsEach, 0, 0));
        std::vector<std::pair<QString, std::vector<std::string>>> files;
        for (int w = 0; w < writers; ++w) {
            const QString share = path(("share" + std::to_string(w) + ".kdt2").c_str());
            std::vector<std::string> rowNames;
            EXPECT_EQ(TL_openDataBase(source.c_str()), TL_OK);
            for (int i = 0; i < writers * rowsEach; ++i) {
                if (i / rowsEach == w) {
                    rowNames.push_back(ts::makeIndividual(i).name);
                } else {
                    EXPECT_EQ(TL_delKojin(static_cast<uint16_t>(i + 1)), TL_OK);
                }
            }
            EXPECT_EQ(TL_closeAndFileName(QFile::encodeName(share).constData(), 1, ts::kWriterVersion), TL_OK);
            const QString file = path(("rows" + std::to_string(w) + ".csv").c_str());
            EXPECT_EQ(cli({"export", share, file}).status, 0);
            files.push_back({file, rowNames});
        }
        return files;
    }

    QString emptyBook(const char* name) {
        const QString book = path(name);
        QFile::remove(book);
        EXPECT_TRUE(ts::buildFullPhonebook(book.toStdString(), 0, 0, 0));
        return book;
    }

    ts::ScratchDir scratch;
};

// Writers started together or a few milliseconds apart: each one that says
// it succeeded has every one of its rows in the file, and nothing is lost.
// Without --wait a writer that meets another is refused; with it, it waits.
TEST_F(Sharing, ConcurrentImportsNeverLoseAnEntry) {
    constexpr int kWriters = 3;
    constexpr int kRows = 12;
    constexpr int kRounds = 20;
    const auto files = csvFiles(kWriters, kRows);
    int refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString book = emptyBook("shared.kdt2");
        const bool waiting = round % 4 < 2;
        const bool staggered = round % 2 == 1;
        std::vector<std::unique_ptr<QProcess>> writers;
        for (int w = 0; w < kWriters; ++w) {
            QStringList arguments = {"import", book, files[w].first};
            if (waiting)
                arguments << "--wait"
                          << "120";
            writers.push_back(start(arguments));
            if (staggered) QThread::msleep(static_cast<unsigned long>(20 * w + round));
        }
        std::multiset<std::string> expected;
        for (int w = 0; w < kWriters; ++w) {
            const Outcome run = finish(*writers[w]);
            if (run.status == 0) {
                expected.insert(files[w].second.begin(), files[w].second.end());
                EXPECT_TRUE(run.out.startsWith("added\t" + QByteArray::number(kRows) + "\n")) << run.out.toStdString();
            } else {
                ++refused;
                EXPECT_FALSE(waiting) << "round " << round << ": " << run.err.toStdString();
                EXPECT_TRUE(run.err.contains(english(StringId::FileInUse))) << run.err.toStdString();
            }
        }
        EXPECT_EQ(names(book), expected) << "round " << round << (staggered ? ", staggered" : ", together");
    }
    std::printf("writers refused without --wait: %d\n", refused);
}

// A program that holds the phonebook and has changed it keeps it: an import
// meanwhile is refused, or waits for the holder's save and adds to it.
TEST_F(Sharing, AnImportNeverWritesAPhonebookAnotherProgramHolds) {
    const auto files = csvFiles(1, 5);
    const QString book = emptyBook("held.kdt2");
    ASSERT_EQ(TL_openDataBase(QFile::encodeName(book).constData()), TL_OK);
    KojinRecord holderEntry = ts::makeIndividual(100);
    uint16_t id = 0;
    ASSERT_EQ(TL_writeKojin(&holderEntry, &id, 0xFFFF, 0), TL_OK);

    const Outcome refused = cli({"import", book, files[0].first});
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.err.contains(english(StringId::FileInUse))) << refused.err.toStdString();
    ASSERT_EQ(TL_closeDataBase(0, ts::kWriterVersion), TL_OK);
    EXPECT_EQ(names(book), std::multiset<std::string>{holderEntry.name});

    // Held and changed again; the import waits and comes after the save.
    ASSERT_EQ(TL_openDataBase(QFile::encodeName(book).constData()), TL_OK);
    KojinRecord second = ts::makeIndividual(101);
    id = 0;
    ASSERT_EQ(TL_writeKojin(&second, &id, 0xFFFF, 0), TL_OK);
    auto waiting = start({"import", book, files[0].first, "--wait", "120"});
    ASSERT_TRUE(waiting->waitForStarted());
    QThread::msleep(500);
    ASSERT_EQ(TL_closeDataBase(0, ts::kWriterVersion), TL_OK);
    const Outcome waited = finish(*waiting);
    EXPECT_EQ(waited.status, 0) << waited.err.toStdString();
    EXPECT_TRUE(waited.out.startsWith("added\t5\n")) << waited.out.toStdString();
    std::multiset<std::string> expected(files[0].second.begin(), files[0].second.end());
    expected.insert(holderEntry.name);
    expected.insert(second.name);
    EXPECT_EQ(names(book), expected);
}

// While another program holds the phonebook, the commands that read it read
// what it last saved and say so; those that write it refuse.
TEST_F(Sharing, ReadingCommandsReadWhatTheHolderLastSaved) {
    const QString book = path("book.kdt2");
    ASSERT_TRUE(ts::buildFullPhonebook(book.toStdString(), 30, 4, 5));
    const QByteArray saved = bytesOf(book);
    ASSERT_EQ(TL_openDataBase(QFile::encodeName(book).constData()), TL_OK);
    KojinRecord unsaved = ts::makeIndividual(200);
    uint16_t id = 0;
    ASSERT_EQ(TL_writeKojin(&unsaved, &id, 0xFFFF, 0), TL_OK);

    const QString note = english(StringId::CliReadingLastSaved);
    for (const QStringList& arguments :
         {QStringList{"info", book}, QStringList{"ls", book}, QStringList{"show", book, "1"},
          QStringList{"export", book, path("out.csv")}, QStringList{"check", book},
          QStringList{"export-vcard", book, path("out.vcf")}}) {
        const Outcome run = cli(arguments);
        EXPECT_EQ(run.status, 0) << arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(note)) << arguments.join(' ').toStdString() << run.err.toStdString();
    }
    const Outcome info = cli({"info", book});
    EXPECT_TRUE(info.out.contains("entries\t30\n")) << "as last saved: " << info.out.toStdString();
    EXPECT_EQ(cli({"ls", book}).out.count('\n'), 34);

    for (const QStringList& arguments :
         {QStringList{"import", book, path("out.csv")}, QStringList{"check", book, "--repair"},
          QStringList{"check", book, "--numbers", "--region", "JP", "--fix-format", "national"}}) {
        const Outcome run = cli(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(english(StringId::FileInUse))) << run.err.toStdString();
    }
    EXPECT_EQ(bytesOf(book), saved);
    ASSERT_EQ(TL_closeDataBase(1, ts::kWriterVersion), TL_OK);
}

// Rewriting number forms writes the phonebook: with --wait it waits for the
// holder to let go and then works on what the holder saved.
TEST_F(Sharing, FixingNumberFormsWaitsForTheHolder) {
    const QString book = path("numbers.kdt2");
    ASSERT_TRUE(ts::buildFullPhonebook(book.toStdString(), 10, 0, 0));
    ASSERT_EQ(TL_openDataBase(QFile::encodeName(book).constData()), TL_OK);
    KojinRecord holderEntry = ts::makeIndividual(100);
    uint16_t id = 0;
    ASSERT_EQ(TL_writeKojin(&holderEntry, &id, 0xFFFF, 0), TL_OK);

    auto waiting = start({"check", book, "--numbers", "--region", "JP", "--fix-format", "national", "--wait", "120"});
    ASSERT_TRUE(waiting->waitForStarted());
    QThread::msleep(500);
    EXPECT_EQ(waiting->state(), QProcess::Running) << "a writer waits while the phonebook is held";
    ASSERT_EQ(TL_closeDataBase(0, ts::kWriterVersion), TL_OK);
    const Outcome waited = finish(*waiting);
    EXPECT_NE(waited.status, 1) << waited.err.toStdString();
    EXPECT_FALSE(waited.err.contains(english(StringId::FileInUse))) << waited.err.toStdString();
    EXPECT_FALSE(waited.err.contains(english(StringId::CliReadingLastSaved))) << waited.err.toStdString();
    EXPECT_EQ(names(book).count(holderEntry.name), 1u) << "the holder's save is kept";
}

// An export replaces its target by renaming a new file over it, which would
// take a phonebook from under the program that holds it: refused.
TEST_F(Sharing, AnExportNeverReplacesAFileAnotherProgramHolds) {
    const QString source = path("source.kdt2");
    ASSERT_TRUE(ts::buildFullPhonebook(source.toStdString(), 10, 1, 3));
    const QString held = emptyBook("held.kdt2");
    const QByteArray before = bytesOf(held);
    ASSERT_EQ(TL_openDataBase(QFile::encodeName(held).constData()), TL_OK);
    const QString refusal =
        held + ": " + english(StringId::ExportTargetHeld).arg(english(StringId::ReasonHeldByAnotherProgram));
    for (const char* command : {"export", "export-bfd", "export-vcard"}) {
        const Outcome run = cli({command, source, held});
        EXPECT_EQ(run.status, 1) << command;
        EXPECT_TRUE(run.err.contains(refusal)) << command << ": " << run.err.toStdString();
    }
    EXPECT_EQ(bytesOf(held), before);
    ASSERT_EQ(TL_closeDataBase(1, ts::kWriterVersion), TL_OK);
    // Once let go, the file is the user's to replace.
    EXPECT_EQ(cli({"export-vcard", source, held}).status, 0);
    EXPECT_NE(bytesOf(held), before);
}

// A phonebook on a read-only file system (or, for an ordinary user, a file
// of mode 0444) is read; every command that would write it says why not.
TEST_F(Sharing, AReadOnlyPhonebookIsReadAndNeverWritten) {
    QString book;
    QString reason;
    const QString mountPoint = path("mounted");
    bool mounted = false;
    if (::geteuid() == 0) {
        QDir().mkpath(mountPoint);
        if (::mount("none", QFile::encodeName(mountPoint).constData(), "tmpfs", 0, "size=4m") != 0) {
            GTEST_SKIP() << "running as root, and no tmpfs could be mounted: " << std::strerror(errno);
        }
        mounted = true;
        book = mountPoint + "/book.kdt2";
        reason = english(StringId::ReasonReadOnlyFileSystem);
    } else {
        book = path("book.kdt2");
        reason = english(StringId::ReasonNoWritePermission);
    }
    ASSERT_TRUE(ts::buildFullPhonebook(book.toStdString(), 30, 4, 5));
    const auto files = csvFiles(1, 5);
    if (mounted) {
        ASSERT_EQ(
            ::mount("none", QFile::encodeName(mountPoint).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"), 0);
    } else {
        QFile::setPermissions(book, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QByteArray before = bytesOf(book);

    // The generated passwords only look sealed, so the fax data file leaves
    // them out: done in part, yet read and written.
    const std::vector<std::pair<QStringList, int>> reads = {{{"info", book}, 0},
                                                            {{"ls", book}, 0},
                                                            {{"export", book, path("out.csv")}, 0},
                                                            {{"export-bfd", book, path("out.bfd")}, 3},
                                                            {{"check", book}, 0}};
    for (const auto& [arguments, status] : reads) {
        const Outcome run = cli(arguments);
        EXPECT_EQ(run.status, status) << arguments.join(' ').toStdString() << run.err.toStdString();
    }
    const QString refusal = english(StringId::CliPhonebookNotWritable).arg(reason);
    for (const QStringList& arguments :
         {QStringList{"import", book, files[0].first}, QStringList{"convert", files[0].first, book},
          QStringList{"check", book, "--repair"}, QStringList{"merge", book, path("source.kdt2")}}) {
        const Outcome run = cli(arguments);
        EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(refusal)) << arguments.join(' ').toStdString() << run.err.toStdString();
    }
    EXPECT_EQ(bytesOf(book), before);
    if (mounted) ::umount(QFile::encodeName(mountPoint).constData());
}

// The private temporary folder's name of a working copy of book made by a
// process: as the store names them (a command-line run's marked "c").
QString workingCopyName(const QString& folder, long pid, bool commandLine, const QString& book) {
    QString encoded = QFileInfo(book).canonicalFilePath();
    encoded.replace(QLatin1Char('/'), QLatin1Char('+'));
    return folder + QStringLiteral("/tel%1%2-Ab12Cd-%3.tmp").arg(pid).arg(commandLine ? "c" : "").arg(encoded);
}

TEST_F(Sharing, WhatKilledRunsLeftIsClearedAway) {
    const QString book = path("book.kdt2");
    ASSERT_TRUE(ts::buildFullPhonebook(book.toStdString(), 10, 0, 0));
    ASSERT_EQ(cli({"info", book}).status, 0);  // makes the private temporary folder
    const QString folder = path(("zentorix-" + std::to_string(::geteuid())).c_str());
    const QByteArray whole = bytesOf(book);
    auto leave = [&whole](const QString& file) {
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(whole);
        return file;
    };
    const QString killedRun = leave(workingCopyName(folder, ts::endedProcessId(), true, book));
    const QString killedEditor = leave(workingCopyName(folder, ts::endedProcessId(), false, book));
    const QString liveRun = leave(workingCopyName(folder, ::getpid(), true, book));
    const QString saveFile = leave(path(".book.kdt2.zentorix-save-Ab12Cd"));

    // Opening the phonebook clears what runs of the command line left for it.
    ASSERT_EQ(cli({"ls", book}).status, 0);
    EXPECT_FALSE(QFile::exists(killedRun));
    EXPECT_FALSE(QFile::exists(saveFile));
    EXPECT_TRUE(QFile::exists(killedEditor)) << "an editor's changes, for it to offer";
    EXPECT_TRUE(QFile::exists(liveRun)) << "its process runs";

    // A unique temporary file a killed run made and never removed, and one of
    // a live process; the save file of a compaction of a working copy whose
    // process ended, and one a live compaction holds.
    const QString killedTemporary =
        leave(folder + QStringLiteral("/tel%1-Ab12Cd.tmp").arg(ts::endedProcessId()));
    QFile::resize(killedTemporary, 0);
    const QString liveTemporary = leave(folder + QStringLiteral("/tel%1-Xy34Zw.tmp").arg(::getpid()));
    const QString killedCompaction =
        leave(folder + "/." + QFileInfo(killedEditor).fileName() + ".zentorix-save-Qw12Er");
    const QString liveCompaction = leave(folder + "/." + QFileInfo(liveRun).fileName() + ".zentorix-save-Rt56Yu");
    const int held = ::open(QFile::encodeName(liveCompaction).constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(platform::lockExclusive(held), platform::LockResult::Locked);

    const Outcome cleanup = cli({"cleanup"});
    EXPECT_EQ(cleanup.status, 0) << cleanup.err.toStdString();
    QList<QByteArray> removed = cleanup.out.split('\n');
    removed.removeAll(QByteArray());
    std::sort(removed.begin(), removed.end());
    QList<QByteArray> expected;
    for (const QString& file : {killedEditor, killedTemporary, killedCompaction})
        expected.push_back("removed\t" + QFile::encodeName(file));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected) << cleanup.out.toStdString();
    for (const QString& file : {killedEditor, killedTemporary, killedCompaction}) EXPECT_FALSE(QFile::exists(file));
    for (const QString& file : {liveRun, liveTemporary, liveCompaction}) EXPECT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_EQ(cli({"cleanup"}).out, QByteArray());
    ::close(held);
}

TEST_F(Sharing, EveryWritingCommandTakesWait) {
    for (const char* command : {"import", "convert", "check", "create", "import-bfd", "merge", "import-vcard"}) {
        EXPECT_TRUE(cli({command, "--help"}).out.contains("--wait SECONDS")) << command;
    }
    for (const char* command : {"info", "ls", "show", "export", "export-bfd", "export-vcard"}) {
        EXPECT_FALSE(cli({command, "--help"}).out.contains("--wait")) << command;
    }
    EXPECT_TRUE(cli({"--help"}).out.contains("cleanup"));
    const Outcome bad = cli({"import", path("a.kdt2"), path("a.csv"), "--wait", "soon"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_TRUE(bad.err.contains(english(StringId::CliBadOptionValue).arg("--wait", "soon"))) << bad.err.toStdString();
    EXPECT_EQ(cli({"ls", path("a.kdt2"), "--wait", "1"}).status, 2) << "a command that only reads never waits";
}

}  // namespace
