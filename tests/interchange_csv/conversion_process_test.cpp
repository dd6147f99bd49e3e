// The command-line conversion run as a process, its output read back through
// the store library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include "csv_test_support.h"
#include "zentorix/interchange/csv/row_check.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/platform/registry.h"
#include "zentorix/settings/editor_settings.h"

using namespace zentorix;
using namespace zentorix::csv_testing;

namespace {

// Paths under the csv folder of ZENTORIX_FIXTURES_DIR, a directory fixed at build time.
QString fixture(const char* name) {
    return QStringLiteral(ZENTORIX_FIXTURES_DIR "/csv/") + QString::fromLatin1(name);
}

// Returns an empty array when the file cannot be opened, so a missing log or output compares as
// empty instead of failing here.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own StoreFixture, whose dir is the scratch folder for outputs, temporaries
// and the registry, and whose library reads the phonebooks back; SetUp stops the test with the
// load error if that library did not load.
class Conversion : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(store.loaded) << store.library.error().toStdString(); }

    struct Run {
        // Stays -1 only until run fills it: the exit code on a normal exit, -2 after a crash or a
        // kill.
        int status = -1;
        QString errors;
        QString output;
    };
    // The program with the arguments, in an English locale unless told
    // otherwise, with no display.
    Run run(const QStringList& arguments, const QList<QPair<QString, QString>>& variables = {}) {
        QProcess process;
        // TMPDIR sends temporary phonebooks and logs into store.dir, where logOf and the tel*
        // checks look, and ZENTORIX_REGISTRY_DIR keeps stored settings inside the same folder; the
        // display variables are dropped so no window can appear.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", store.dir.path());
        environment.insert("ZENTORIX_REGISTRY_DIR", store.dir.filePath("registry"));
        environment.remove("DISPLAY");
        environment.remove("WAYLAND_DISPLAY");
        // With LC_ALL and LC_MESSAGES removed and LANG English, messages come out in English
        // unless a case overrides them; the caller's variables are inserted last, so they win.
        environment.remove("LC_ALL");
        environment.remove("LC_MESSAGES");
        environment.insert("LANG", "en_US.UTF-8");
        for (const auto& [name, value] : variables) environment.insert(name, value);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZENTORIX_PROGRAM), arguments);
        // After two minutes the run is marked failed and killed, then waited on so the process has
        // ended before QProcess is destroyed; a killed run reports status -2.
        if (!process.waitForFinished(120'000)) {
            ADD_FAILURE() << "still running: " << arguments.join(' ').toStdString();
            process.kill();
            process.waitForFinished();
        }
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
                QString::fromUtf8(process.readAllStandardError()), QString::fromUtf8(process.readAllStandardOutput())};
    }
    Run convert(const QString& input, const QString& output) { return run({"-I", input, "-O", output}); }
    QString out(const char* name) { return store.dir.filePath(QString::fromLatin1(name)); }
    QString logOf(const char* csvBaseName) {
        // The log sits under TMPDIR in zentorix-<uid>/Dialvane Tool, named after the CSV file
        // without its extension, e.g. new_book.log for new_book.csv.
        return QString::fromUtf8(bytesOf(store.dir.filePath(
            QStringLiteral("zentorix-%1/Dialvane Tool/%2.log").arg(::getuid()).arg(QString::fromLatin1(csvBaseName)))));
    }

    struct Book {
        std::vector<KojinRecord> entries;
        std::vector<GroupRecord> groups;
        // members[i] holds the member names of groups[i].
        std::vector<std::vector<std::string>> members;
    };
    Book read(const QString& path) {
        Book book;
        const core::StoreApi& api = store.api();
        // Opens the phonebook, lists every entry id through the search calls and ends the search
        // before any record is read; a failed read or an id of 0 ends the list early.
        EXPECT_EQ(api.TL_openDataBase(QFile::encodeName(path).constData()), 0);
        std::uint16_t total = 0;
        std::vector<std::uint16_t> ids;
        EXPECT_EQ(api.TL_beginSRCH(&total), 0);
        for (std::uint16_t i = 0; i < total; ++i) {
            EntrySummary summary{};
            if (api.TL_readSrchData(&summary) != 0 || summary.entryId == 0) break;
            ids.push_back(summary.entryId);
        }
        api.TL_endSRCH();
        for (std::uint16_t id : ids) {
            // Ids below TL_GROUP_ID_BASE are individuals, read whole; the rest are groups, read as
            // their data plus the names of their members in order.
            if (id < TL_GROUP_ID_BASE) {
                KojinRecord record{};
                EXPECT_EQ(api.TL_readKojin(&record, id), 0);
                book.entries.push_back(record);
                continue;
            }
            GroupRecord group{};
            EXPECT_EQ(api.TL_openGroup(id), 0);
            EXPECT_EQ(api.TL_readGroupData(&group, nullptr), 0);
            std::vector<std::string> names;
            EntrySummary member{};
            while (api.TL_readGroupMember(&member) == 0) names.emplace_back(member.name);
            api.TL_closeGroup();
            book.groups.push_back(group);
            book.members.push_back(names);
        }
        EXPECT_EQ(api.TL_closeDataBase(1, 0x5100), 0);
        return book;
    }

    StoreFixture store;
};

// new_book.csv holds two good entries, one group and one row refused with the [FPBFAX] tag; the
// summary line gives those counts and no tel* temporary may remain.
TEST_F(Conversion, NewFileBecomesAPhonebookAndTheRefusedRowIsLogged) {
    Run run = convert(fixture("new_book.csv"), out("new.kdt2"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    Book book = read(out("new.kdt2"));
    ASSERT_EQ(book.entries.size(), 2u);
    EXPECT_EQ(std::string(book.entries[0].name), sjis("山田太郎"));
    EXPECT_STREQ(book.entries[0].faxNumber, "03-1234-5678");
    EXPECT_STREQ(book.entries[0].memo, "memo, with \"quotes\"");
    // The second entry's address type 1 goes with an email address stored in the fax field.
    EXPECT_EQ(book.entries[1].addressType, 1);
    EXPECT_STREQ(book.entries[1].faxNumber, "fax@example.com");
    ASSERT_EQ(book.groups.size(), 1u);
    EXPECT_EQ(book.members[0], (std::vector<std::string>{sjis("山田太郎"), sjis("IP窓口")}));
    QString log = logOf("new_book");
    EXPECT_TRUE(log.contains("[FPBFAX]")) << log.toStdString();
    // One line of summary on standard error.
    EXPECT_EQ(run.errors,
              "zentorix: Entries added: 2, groups added: 1, rows refused: 1, duplicates skipped: 0; the phonebook has "
              "been saved.\n");
    EXPECT_FALSE(QDir(store.dir.path()).entryList({"tel*"}).size() > 0) << "temporary phonebook left behind";
}

TEST_F(Conversion, OldFilePasswordsAreSealedNeverStoredPlain) {
    Run run = convert(fixture("old_book.csv"), out("old.kdt2"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    Book book = read(out("old.kdt2"));
    ASSERT_EQ(book.entries.size(), 1u);  // the undecodable password refuses the second row
    const KojinRecord& relay = book.entries[0];
    // Both four-character secrets of the relay entry are sealed: SealedPlainLength sees 4 plain
    // characters while the raw file never contains 1234 or 5678.
    EXPECT_EQ(interchange::SealedPlainLength(relay.boxPassword), 4);
    EXPECT_EQ(interchange::SealedPlainLength(relay.pCode), 4);
    EXPECT_EQ(relay.lineType, 1);
    EXPECT_EQ(relay.commMode, 1);  // written as 2: exchanged back
    QByteArray file = bytesOf(out("old.kdt2"));
    EXPECT_FALSE(file.contains("1234")) << "a plain password reached the file";
    EXPECT_FALSE(file.contains("5678"));
    const QString log = logOf("old_book");
    // The refused row is logged under [FPBMBOXPS] with its password field shown as ****.
    EXPECT_TRUE(log.contains("[FPBMBOXPS]"));
    // The refused row's undecodable password is not copied into the log.
    EXPECT_FALSE(log.contains("abcd")) << log.toStdString();
    EXPECT_TRUE(log.contains(",0,,,,****,,0")) << log.toStdString();
}

TEST_F(Conversion, SealedPasswordsOfANewFileAreStoredUnchanged) {
    // Seals 4321 with fresh key material and writes it into the 16th field of a new-format row;
    // the conversion must store that sealed text byte for byte, not seal it again.
    interchange::RunKeyMaterial material;
    ASSERT_TRUE(interchange::MakeRunKeyMaterial(material));
    std::string sealed = interchange::SealValue("4321", material).text;
    QString csv = out("sealed.csv");
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(newFileHeader() + kRow({"K1", "Box", "", "", "0", "0311", "", "", "", "", "",
                                                                 "0", "", "", "123", sealed, "", "0"})));
    file.close();
    Run run = convert(csv, out("sealed.kdt2"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    Book book = read(out("sealed.kdt2"));
    ASSERT_EQ(book.entries.size(), 1u);
    EXPECT_EQ(std::string(book.entries[0].boxPassword), sealed);
}

TEST_F(Conversion, OlderMarkersAndUtf8Input) {
    ASSERT_EQ(convert(fixture("kelmor_book.csv"), out("kelmor.kdt2")).status, 0);
    EXPECT_STREQ(read(out("kelmor.kdt2")).entries.at(0).name, "Kelmor Entry");
    Run run = convert(fixture("utf8_bom.csv"), out("utf8.kdt2"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    Book book = read(out("utf8.kdt2"));
    ASSERT_EQ(book.entries.size(), 1u);
    EXPECT_EQ(std::string(book.entries[0].name), sjis("髙橋") + "?");
    EXPECT_EQ(std::string(book.entries[0].reading), sjis("たかはし"));
    EXPECT_TRUE(logOf("utf8_bom").contains("[FPBCN]"));
}

// Each failure before any row is read must exit 1 with an error, create no output and leave no
// tel* temporary.
TEST_F(Conversion, FailuresBeforeAnyRowLeaveNoFileAndTheExistingOutputUnchanged) {
    struct Case {
        const char* what;
        QString input;
        QString output;
    };
    const std::vector<Case> cases = {
        {"header one byte off", fixture("header_one_byte_off.csv"), out("refused.kdt2")},
        {"input missing", out("missing.csv"), out("missing.kdt2")},
        {"output folder missing", fixture("new_book.csv"), out("no/such/folder/book.kdt2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run run = convert(c.input, c.output);
        EXPECT_EQ(run.status, 1);
        EXPECT_FALSE(run.errors.isEmpty());
        EXPECT_FALSE(QFile::exists(c.output));
    }
    EXPECT_TRUE(QDir(store.dir.path()).entryList({"tel*"}).isEmpty());

    // A refused header must not touch an existing phonebook; a good run afterwards adds new_book's
    // two entries after the existing one, giving three.
    ASSERT_EQ(convert(fixture("kelmor_book.csv"), out("existing.kdt2")).status, 0);
    const QByteArray before = bytesOf(out("existing.kdt2"));
    EXPECT_EQ(convert(fixture("header_one_byte_off.csv"), out("existing.kdt2")).status, 1);
    EXPECT_EQ(bytesOf(out("existing.kdt2")), before);

    // Into an existing phonebook the rows are added.
    ASSERT_EQ(convert(fixture("new_book.csv"), out("existing.kdt2")).status, 0);
    Book book = read(out("existing.kdt2"));
    EXPECT_EQ(book.entries.size(), 3u);
    EXPECT_STREQ(book.entries[0].name, "Kelmor Entry");
}

// An output file that is not a phonebook ends the run with status 1 and keeps its bytes.
TEST_F(Conversion, ANonPhonebookOutputIsRefusedAndKept) {
    QString output = out("notes.kdt2");
    QFile file(output);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("just some notes, not a phonebook\n");
    file.close();
    Run run = convert(fixture("new_book.csv"), output);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(bytesOf(output), QByteArray("just some notes, not a phonebook\n"));
}

TEST_F(Conversion, HelpAndVersionAnswerOnStandardOutput) {
    // On the offscreen platform a window would keep the process running.
    const QList<QPair<QString, QString>> offscreen{{"QT_QPA_PLATFORM", "offscreen"}};
    // Both help spellings and --version exit 0 and print only on standard output; the version is
    // three dotted numbers and a newline.
    for (const char* help : {"--help", "-h"}) {
        Run result = run({help}, offscreen);
        EXPECT_EQ(result.status, 0) << help;
        EXPECT_TRUE(result.output.startsWith("Usage: zentorix")) << result.output.toStdString();
        EXPECT_TRUE(result.output.contains("-I CSV-FILE -O PHONEBOOK"));
        EXPECT_TRUE(result.errors.isEmpty()) << result.errors.toStdString();
    }
    Run version = run({"--version"}, offscreen);
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(QRegularExpression("^zentorix \\d+\\.\\d+\\.\\d+\n$").match(version.output).hasMatch())
        << version.output.toStdString();
}

TEST_F(Conversion, HalfACommandLineIsAUsageErrorWithoutAWindow) {
    const QList<QPair<QString, QString>> offscreen{{"QT_QPA_PLATFORM", "offscreen"}};
    // The second case glues -I to its path in one argument; every case lacks -I or -O and must
    // exit 2, with the error and usage on standard error, nothing on standard output and no output
    // file.
    const QStringList cases[] = {
        {"-I", fixture("new_book.csv")},
        {"-I" + fixture("new_book.csv")},
        {"-O", out("half.kdt2")},
        {"-I"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        Run result = run(arguments, offscreen);
        EXPECT_EQ(result.status, 2);
        EXPECT_TRUE(result.errors.startsWith("zentorix: ")) << result.errors.toStdString();
        EXPECT_TRUE(result.errors.contains("Usage: zentorix"));
        EXPECT_TRUE(result.output.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(out("half.kdt2")));
}

TEST_F(Conversion, MessagesFollowTheStoredLanguageOrElseTheLocale) {
    const QString english = "The file could not be found.";
    const QString japanese = QString::fromUtf8("ファイルが見つかりません。");
    const QStringList missing{"-I", out("missing.csv"), "-O", out("missing.kdt2")};
    struct Case {
        const char* what;
        QList<QPair<QString, QString>> variables;
        QString expected;
    };
    // Locale order as the cases show: LC_ALL over LC_MESSAGES over LANG, each case run on the
    // missing-file error whose text differs by language.
    const std::vector<Case> cases = {
        {"English locale", {}, english},
        {"Japanese LANG", {{"LANG", "ja_JP.UTF-8"}}, japanese},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "ja_JP.UTF-8"}}, japanese},
        {"LC_ALL before both", {{"LC_ALL", "en_US.UTF-8"}, {"LC_MESSAGES", "ja_JP.UTF-8"}}, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Run result = run(missing, c.variables);
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.errors.contains(c.expected)) << result.errors.toStdString();
    }

    // A language chosen in the editor wins over the locale.
    {
        // Writes CurLang Japanese under the settings root in the test's own hives and flushes them
        // to disk, inside a block so the registry object is gone before the program starts; with
        // LANG English the message must still come out Japanese.
        QDir().mkpath(store.dir.filePath("registry"));
        const std::string hives = QFile::encodeName(store.dir.filePath("registry")).toStdString();
        platform::Registry registry({hives + "/current-user.hive", hives + "/local-machine.hive"});
        ASSERT_TRUE(registry.currentUserKey(std::string(settings::kSettingsRoot) + "\\Language")
                        .writeString("CurLang", "Japanese"));
        ASSERT_TRUE(registry.flush().ok());
    }
    Run stored = run(missing, {{"LANG", "en_US.UTF-8"}});
    EXPECT_TRUE(stored.errors.contains(japanese)) << stored.errors.toStdString();
}

}  // namespace
