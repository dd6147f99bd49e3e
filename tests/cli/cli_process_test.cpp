// zentorix-cli as a whole process: its output, messages and exit status on
// phonebooks built here through the store, good ones and bad ones.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "zentorix/core/store_binding.h"
#include "zentorix/interchange/csv/csv_export.h"
#include "zentorix/interchange/csv/header_check.h"
#include "zentorix/interchange/seal.h"
#include "zentorix/language/language_module.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/platform/text_code_page.h"
#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

using namespace zentorix;
namespace ts = zentorix::test_support;

namespace {

// Fills every member of StoreApi with the address of the global store function of the same name:
// each ZENTORIX_STORE_FUNCTION entry of the included list turns into one assignment. The test can
// then build and read phonebooks in its own process while the CLI runs as a separate one. The
// macro is undefined straight after, so it does not reach later includes.
core::StoreApi directApi() {
    core::StoreApi api;
#define ZENTORIX_STORE_FUNCTION(name) api.name = &::name;
#include "zentorix/store_functions.inc"
#undef ZENTORIX_STORE_FUNCTION
    return api;
}

// Both language modules are loaded once, on the first call, and kept in function-local statics for
// every later test. Only "EG" picks English; any other name gives the Japanese module.
const language::LanguageModule& module(const char* name) {
    static std::optional<language::LanguageModule> english =
        language::LanguageModule::load("LexpakEG", ZENTORIX_PROGRAM_DIR);
    static std::optional<language::LanguageModule> japanese =
        language::LanguageModule::load("LexpakJP", ZENTORIX_PROGRAM_DIR);
    const auto& chosen = std::strcmp(name, "EG") == 0 ? english : japanese;
    EXPECT_TRUE(chosen.has_value());
    return *chosen;
}

// The English text of a string id: the language the CLI speaks under cli()'s default locale "C".
QString english(StringId id) {
    return module("EG").text(id);
}

// A file that cannot be opened gives an empty array, so a missing file compares equal to an empty
// one; tests that care check existence separately.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Record fields are kept in code page 932; ls and show print UTF-8, so expected field values go
// through the same conversion. Only the text of the decode result is kept.
std::string utf8(const char* codePageText) {
    return platform::decodeCodePageToUtf8(codePageText, 932).text;
}

// status is the exit code of a normal exit, -2 when the process did not exit normally, so a crash
// never matches an expected status of 0 to 3. out stays raw bytes for byte comparisons; err is
// decoded as UTF-8.
struct Outcome {
    int status = -1;
    QByteArray out;
    QString err;
};

class Cli : public ::testing::Test {
protected:
    // Every path() lives in the scratch folder, so a test cannot run without one.
    void SetUp() override { ASSERT_FALSE(scratch.path().empty()); }
    // Unmounts each tmpfs that smallTmpfs mounted during this test, in the order they were
    // mounted; umount's result is not checked.
    void TearDown() override {
        for (const QString& folder : mounted_) QProcess::execute("umount", {folder});
    }

    // A small tmpfs at path(name) for the life of the test: its path, or
    // nothing (with the reason) when none can be mounted here.
    std::optional<QString> smallTmpfs(const char* name, std::string& why) {
        // Without root the caller skips the test with this reason instead of failing it.
        if (::geteuid() != 0) {
            why = "mounting a small tmpfs needs root; run the tests as root to cover a full disk";
            return std::nullopt;
        }
        const QString folder = path(name);
        QDir().mkpath(folder);
        QProcess mount;
        // A 1 MiB tmpfs: fillUp needs at most 256 writes of 4096 bytes to fill it.
        mount.start("mount", {"-t", "tmpfs", "-o", "size=1m", "tmpfs", folder});
        // A mount that cannot be started, times out or exits non-zero gives its standard error as
        // the reason.
        if (!mount.waitForFinished() || mount.exitCode() != 0) {
            why = "tmpfs could not be mounted: " + mount.readAllStandardError().toStdString();
            return std::nullopt;
        }
        // Only a successful mount is recorded, so TearDown never unmounts a folder this fixture
        // did not mount.
        mounted_.push_back(folder);
        return folder;
    }
    // Fills what is left of the file system of folder.
    static void fillUp(const QString& folder) {
        // The filler file stays behind once full, so the file system stays full for the rest of
        // the test; it also appears in any folder listing taken afterwards.
        QFile filler(folder + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // Stops at the first short write or failed flush, which is when the file system has no
        // room left.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }

    QString path(const char* name) const { return QString::fromStdString(scratch.file(name)); }

    // Runs the built CLI with an environment the test controls. TMPDIR decides where the run makes
    // its private temporary folder. The registry is kept inside the scratch folder. LC_ALL and
    // LC_MESSAGES are removed so that LANG alone picks the language of the messages: "C" gives
    // English, "ja_JP.UTF-8" Japanese.
    Outcome cli(const QStringList& arguments, const QString& locale = QStringLiteral("C")) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporaryFolder.isEmpty() ? QString::fromStdString(scratch.path()) : temporaryFolder);
        environment.insert("ZENTORIX_REGISTRY_DIR", path("registry"));
        environment.remove("LC_ALL");
        environment.remove("LC_MESSAGES");
        environment.insert("LANG", locale);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZENTORIX_CLI_PROGRAM), arguments);
        // A run that takes longer than two minutes fails this expectation; the outcome is still
        // built from what the process reports.
        EXPECT_TRUE(process.waitForFinished(120'000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // 30 entries and 4 groups of 5 members, as the generator makes them.
    QString smallBook(const char* name = "book.kdt2") {
        QString book = path(name);
        EXPECT_TRUE(ts::buildFullPhonebook(book.toStdString(), 30, 4, 5));
        return book;
    }

    // Lists the entry ids in the store's own order, the order an export writes them in.
    // TL_beginSRCH gives the count, then summaries are read one at a time until that count is
    // reached or a read fails. Summaries with entryId 0 are skipped. The phonebook is closed with
    // 1, as every read-only use in this file does.
    std::vector<std::uint16_t> idsInStoreOrder(const QString& book) {
        std::vector<std::uint16_t> ids;
        EXPECT_EQ(api.TL_openDataBase(QFile::encodeName(book).constData()), 0);
        std::uint16_t total = 0;
        api.TL_beginSRCH(&total);
        EntrySummary summary{};
        for (std::uint16_t i = 0; i < total && api.TL_readSrchData(&summary) == 0; ++i) {
            if (summary.entryId != 0) ids.push_back(summary.entryId);
        }
        api.TL_endSRCH();
        api.TL_closeDataBase(1, ts::kWriterVersion);
        return ids;
    }

    // The counts come from the store's count read, not from walking the records. The third count
    // it gives is read and dropped.
    std::pair<int, int> counts(const QString& book) {
        EXPECT_EQ(api.TL_openDataBase(QFile::encodeName(book).constData()), 0);
        std::uint16_t individuals = 0, groups = 0, ip = 0;
        api.TL_readDataCount(&individuals, &groups, &ip);
        api.TL_closeDataBase(1, ts::kWriterVersion);
        return {individuals, groups};
    }

    // Counts newline bytes only: a last line without one is not counted, and CRLF lines count once
    // each.
    static int lines(const QByteArray& text) { return static_cast<int>(text.count('\n')); }

    ts::ScratchDir scratch;
    // Built anew for each test; it calls the store functions in this process.
    core::StoreApi api = directApi();
    // TMPDIR of the runs (where their private folder is made); the scratch folder when empty.
    QString temporaryFolder;

private:
    // Folders smallTmpfs mounted; TearDown unmounts them.
    std::vector<QString> mounted_;
};

TEST_F(Cli, HelpOfEveryCommandAndUsageErrors) {
    Outcome help = cli({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.startsWith("Usage: zentorix-cli")) << help.out.toStdString();
    // Every command answers --help with exit 0, a usage text that names "zentorix-cli <command>",
    // and nothing on standard error.
    for (const char* command : {"info", "ls", "show", "export", "import", "convert", "check", "create", "import-bfd",
                                "export-bfd", "merge", "import-vcard", "export-vcard"}) {
        Outcome run = cli({command, "--help"});
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_TRUE(run.out.contains(QByteArray("zentorix-cli ") + command)) << command;
        EXPECT_TRUE(run.err.isEmpty()) << command;
    }

    struct Case {
        QStringList arguments;
        QString message;
    };
    // Every case must end with status 2, its message on standard error and nothing on standard
    // output. The first cases name a.kdt2, which never exists, so those errors must be found
    // before any file is opened. The value cases use the book that smallBook builds while this
    // list is being built, which is before the --favourites case names the same path.
    const std::vector<Case> cases = {
        {{"frobnicate"}, english(StringId::CliUnknownCommand).arg("frobnicate")},
        {{"ls", "a.kdt2", "--colour"}, english(StringId::CliUnknownOption).arg("--colour")},
        {{"ls", "a.kdt2", "--format"}, english(StringId::CliMissingOptionValue).arg("--format")},
        {{"info"}, english(StringId::CliWrongArgumentCount)},
        {{"show", "a.kdt2", "1", "2"}, english(StringId::CliWrongArgumentCount)},
        {{"ls", smallBook(), "--format", "xml"}, english(StringId::CliBadOptionValue).arg("--format", "xml")},
        {{"ls", path("book.kdt2"), "--favourites", "6"}, english(StringId::CliBadOptionValue).arg("--favourites", "6")},
        {{"ls", path("book.kdt2"), "--groups", "--individuals"},
         english(StringId::CliOptionsExclusive).arg("--groups", "--individuals")},
    };
    // The message is matched with contains, so any text the CLI adds before or after it is
    // allowed.
    for (const Case& usage : cases) {
        Outcome run = cli(usage.arguments);
        EXPECT_EQ(run.status, 2) << usage.arguments.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(usage.message)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
    }
}

TEST_F(Cli, BadPhonebooksAreRefusedWithTheirMessages) {
    QString junk = path("junk.kdt2");
    // 200,000 'x' bytes: a file of some size that is not a phonebook, as opposed to the missing
    // one.
    ASSERT_TRUE(ts::writeFileBytes(junk.toStdString(), std::vector<char>(200'000, 'x')));

    struct Case {
        QString book;
        StringId message;
    };
    const std::vector<Case> cases = {
        {path("missing.kdt2"), StringId::FileNotFound},
        {junk, StringId::CliNotPhonebook},
    };
    for (const Case& bad : cases) {
        for (const QStringList& arguments :
             {QStringList{"info", bad.book}, QStringList{"ls", bad.book},
              QStringList{"export", bad.book, path("out.csv")}, QStringList{"check", bad.book}}) {
            Outcome run = cli(arguments);
            EXPECT_EQ(run.status, 1) << arguments.join(' ').toStdString();
            EXPECT_EQ(run.err, QStringLiteral("zentorix-cli: %1: %2\n").arg(bad.book, english(bad.message)))
                << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty());
        }
    }
}

// Japanese under a Japanese locale, English under any other; German stands for a language with no
// module of its own.
TEST_F(Cli, MessagesFollowTheLanguageOfTheEnvironment) {
    QString missing = path("missing.kdt2");
    Outcome japanese = cli({"info", missing}, QStringLiteral("ja_JP.UTF-8"));
    EXPECT_EQ(japanese.status, 1);
    EXPECT_TRUE(japanese.err.contains(module("JP").text(StringId::FileNotFound))) << japanese.err.toStdString();
    Outcome other = cli({"info", missing}, QStringLiteral("de_DE.UTF-8"));
    EXPECT_TRUE(other.err.contains(english(StringId::FileNotFound))) << other.err.toStdString();
    // If the two texts were the same, the checks above would prove nothing about which language
    // was chosen.
    EXPECT_NE(module("JP").text(StringId::FileNotFound), english(StringId::FileNotFound));
}

TEST_F(Cli, InfoGivesFormatCountsAndSize) {
    QString book = smallBook();
    Outcome run = cli({"info", book});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QString out = QString::fromUtf8(run.out);
    // info prints one "key<TAB>value" line per fact. The values expected here are those of the
    // newest format and of smallBook's 30 entries and 4 groups; size must equal the file's size on
    // disk.
    EXPECT_TRUE(out.contains("magic\tTVPL\n"));
    EXPECT_TRUE(out.contains("version\t0400\n"));
    EXPECT_TRUE(out.contains("file_version\t4\n"));
    EXPECT_TRUE(out.contains(QStringLiteral("size\t%1\n").arg(QFileInfo(book).size())));
    EXPECT_TRUE(out.contains("entries\t30\n"));
    EXPECT_TRUE(out.contains("groups\t4\n"));
}

TEST_F(Cli, ListsEveryEntryInUtf8AndFilters) {
    QString book = smallBook();
    Outcome all = cli({"ls", book});
    ASSERT_EQ(all.status, 0) << all.err.toStdString();
    // One line per entry and per group: 30 + 4 = 34.
    EXPECT_EQ(lines(all.out), 34);
    QList<QByteArray> first = all.out.split('\n').first().split('\t');
    ASSERT_EQ(first.size(), 8);
    KojinRecord generated = ts::makeIndividual(0);
    // The first row is the first generated individual, id 1, with eight tab-separated fields; name
    // and reading are compared after the same code page 932 to UTF-8 conversion the CLI uses.
    EXPECT_EQ(first[0], "1");
    EXPECT_EQ(first[1], "individual");
    EXPECT_EQ(first[2].toStdString(), utf8(generated.name));
    EXPECT_EQ(first[3].toStdString(), utf8(generated.reading));

    EXPECT_EQ(lines(cli({"ls", book, "--groups"}).out), 4);
    EXPECT_EQ(lines(cli({"ls", book, "--individuals"}).out), 30);

    // Favourites list 1: the entries and groups whose record says so.
    int inList1 = 0;
    // The expected count of favourites list 1 comes from the generator's own records, so it stays
    // right if the generator changes which records are favourites.
    for (int i = 0; i < 30; ++i) inList1 += ts::makeIndividual(i).favourite == 1 ? 1 : 0;
    for (int i = 0; i < 4; ++i) inList1 += ts::makeGroup(i).favourite == 1 ? 1 : 0;
    Outcome favourites = cli({"ls", book, "--favourites", "1", "--format", "json"});
    ASSERT_EQ(favourites.status, 0);
    QJsonDocument json = QJsonDocument::fromJson(favourites.out);
    ASSERT_TRUE(json.isArray()) << favourites.out.toStdString();
    EXPECT_EQ(json.array().size(), inList1);
    QJsonDocument everything = QJsonDocument::fromJson(cli({"ls", book, "--format", "json"}).out);
    ASSERT_EQ(everything.array().size(), 34);
    EXPECT_EQ(everything.array()[0].toObject()["name"].toString().toStdString(), utf8(generated.name));
    // Element 33 is the last of 34, and it is a group: groups come after the individuals in the
    // listing.
    EXPECT_EQ(everything.array()[33].toObject()["kind"].toString(), "group");

    Outcome csv = cli({"ls", book, "--format", "csv"});
    // The CSV form ends every one of its 34 lines with CRLF.
    EXPECT_EQ(csv.out.count("\r\n"), 34);
}

TEST_F(Cli, ShowNeverPrintsASealedPassword) {
    interchange::RunKeyMaterial material;
    ASSERT_TRUE(interchange::MakeRunKeyMaterial(material));
    // Fresh key material seals "1234"; the sealed text is stored in pCode as it would be in a
    // newest-format phonebook.
    interchange::SealedValue pCode = interchange::SealValue("1234", material);
    ASSERT_FALSE(pCode.text.empty());
    QString book = path("secret.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = ts::makeIndividual(3);
    std::strncpy(record.pCode, pCode.text.c_str(), sizeof record.pCode - 1);
    record.boxPassword[0] = '\0';
    std::uint16_t id = 0;
    // The new id comes back through the pointer. The phonebook is saved by closing with 0, as
    // every write in this file does.
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    // Kept plain, as an old-format phonebook keeps its passwords.
    KojinRecord plain = ts::makeIndividual(4);
    std::strcpy(plain.pCode, "#7531*");
    std::strcpy(plain.boxPassword, "mailbox77");
    std::uint16_t plainId = 0;
    ASSERT_EQ(api.TL_writeKojin(&plain, &plainId, 0xFFFF, 0), 0);
    GroupRecord group = ts::makeGroup(0);
    std::uint16_t groupId = 0;
    ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 1, &id, ts::kWriterVersion, 0, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);

    for (const QStringList& format : {QStringList{}, QStringList{"--format", "json"}}) {
        Outcome run = cli(QStringList{"show", book, QString::number(id)} + format);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        // Neither the whole sealed text nor its first 16 characters may appear, so no part of the
        // sealed value is printed.
        EXPECT_FALSE(run.out.contains(QByteArray::fromStdString(pCode.text)));
        EXPECT_FALSE(run.out.contains(QByteArray::fromStdString(pCode.text.substr(0, 16))));
        QString out = QString::fromUtf8(run.out);
        if (format.isEmpty()) {
            EXPECT_TRUE(out.contains("p_code\tsealed\n")) << out.toStdString();
            EXPECT_TRUE(out.contains("box_password\tempty\n"));
            EXPECT_TRUE(out.contains(QString::fromStdString("name\t" + utf8(record.name) + "\n")));
        } else {
            QJsonObject object = QJsonDocument::fromJson(run.out).object();
            EXPECT_EQ(object["p_code"].toString(), "sealed");
            EXPECT_EQ(object["box_password"].toString(), "empty");
        }
    }
    // A plain password is said to be set but not sealed, and never printed.
    for (const QStringList& format : {QStringList{}, QStringList{"--format", "json"}}) {
        Outcome run = cli(QStringList{"show", book, QString::number(plainId)} + format);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_FALSE(run.out.contains("mailbox77"));
        EXPECT_FALSE(run.out.contains("#7531*"));
        EXPECT_FALSE(run.out.contains("\"sealed\"") || run.out.contains("\tsealed\n")) << run.out.toStdString();
        if (format.isEmpty()) {
            // The text form must print p_code directly before box_id, which also fixes the order
            // of the fields.
            EXPECT_TRUE(run.out.contains("p_code\tset, not sealed\nbox_id")) << run.out.toStdString();
            EXPECT_TRUE(run.out.contains("box_password\tset, not sealed\n"));
        } else {
            QJsonObject object = QJsonDocument::fromJson(run.out).object();
            EXPECT_EQ(object["p_code"].toString(), "set, not sealed");
            EXPECT_EQ(object["box_password"].toString(), "set, not sealed");
        }
    }
    // A group shown as JSON lists its members; here it has the one member written above.
    Outcome shownGroup = cli({"show", book, QString::number(groupId), "--format", "json"});
    ASSERT_EQ(shownGroup.status, 0);
    QJsonObject groupObject = QJsonDocument::fromJson(shownGroup.out).object();
    ASSERT_EQ(groupObject["member_list"].toArray().size(), 1);
    // Numbers are JSON numbers, as ls writes them.
    EXPECT_EQ(groupObject["id"].toInt(), groupId);
    EXPECT_EQ(groupObject["members"].toInt(), 1);
    EXPECT_EQ(groupObject["member_list"].toArray()[0].toObject()["id"].toInt(), id);
    QJsonObject individual =
        QJsonDocument::fromJson(cli({"show", book, QString::number(id), "--format", "json"}).out).object();
    EXPECT_TRUE(individual["id"].isDouble());
    EXPECT_EQ(individual["favourites"].toInt(), record.favourite);
    EXPECT_TRUE(individual["name"].isString());

    // 77 names no entry this phonebook has, so show exits 1 with the entry-not-found message.
    Outcome missing = cli({"show", book, "77"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(english(StringId::CliEntryNotFound).arg(77)));
}

TEST_F(Cli, ExportIsTheEditorsCsvByteForByte) {
    QString book = smallBook();
    Outcome run = cli({"export", book, path("cli.csv")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();

    // The editor's CSV is made in this process from the same parts the editor uses: the English
    // header in code page 932 and the entries in the store's order. A zero return from
    // writePhonebookCsv means it was written.
    TextLookup texts = [](int id) { return module("EG").text(id); };
    std::string header = interchange::csv::phonebookCsvHeaderText(texts, 932);
    std::vector<std::uint16_t> ids = idsInStoreOrder(book);
    ASSERT_EQ(api.TL_openDataBase(QFile::encodeName(book).constData()), 0);
    int written = interchange::csv::writePhonebookCsv(api, path("editor.csv").toStdString(), ids, header);
    api.TL_closeDataBase(1, ts::kWriterVersion);
    ASSERT_EQ(written, 0);
    QByteArray editor = bytesOf(path("editor.csv"));
    // A floor on the size, so that two empty or failed files can never compare equal and pass.
    ASSERT_GT(editor.size(), 1000);
    EXPECT_EQ(bytesOf(path("cli.csv")), editor);

    Outcome unwritable = cli({"export", book, path("no-such-folder/out.csv")});
    EXPECT_EQ(unwritable.status, 1);
    // For this export the CLI fills the message's range placeholder with 26-30, so the same
    // replacement gives the text expected.
    EXPECT_TRUE(unwritable.err.contains(english(StringId::CsvWriteFailed).replace("%d-%d", "26-30")))
        << unwritable.err.toStdString();
}

TEST_F(Cli, ImportDryRunChangesNothingAndTellsWhatTheImportDoes) {
    QString source = smallBook("source.kdt2");
    ASSERT_EQ(cli({"export", source, path("rows.csv")}).status, 0);
    ASSERT_EQ(cli({"create", path("target.kdt2")}).status, 0);
    // The bytes of the new, empty phonebook: a dry run must leave them exactly as they are.
    QByteArray empty = bytesOf(path("target.kdt2"));

    Outcome trial = cli({"import", path("target.kdt2"), path("rows.csv"), "--dry-run"});
    ASSERT_EQ(trial.status, 0) << trial.err.toStdString();
    EXPECT_TRUE(trial.out.contains("would_add\t30\n")) << trial.out.toStdString();
    EXPECT_TRUE(trial.out.contains("would_add_groups\t4\n"));
    EXPECT_EQ(bytesOf(path("target.kdt2")), empty);

    Outcome real = cli({"import", path("target.kdt2"), path("rows.csv")});
    ASSERT_EQ(real.status, 0) << real.err.toStdString();
    EXPECT_TRUE(real.out.contains("added\t30\n"));
    EXPECT_EQ(counts(path("target.kdt2")), std::make_pair(30, 4));

    // Importing the same rows a second time would add nothing: all 30 are found to be duplicates.
    Outcome again = cli({"import", path("target.kdt2"), path("rows.csv"), "--dry-run"});
    EXPECT_TRUE(again.out.contains("would_add\t0\n"));
    EXPECT_TRUE(again.out.contains("duplicates\t30\n")) << again.out.toStdString();
}

TEST_F(Cli, JunkCsvIsRefusedAndThePhonebookKept) {
    QString book = smallBook();
    QByteArray before = bytesOf(book);
    QString junk = path("junk.csv");
    // A line that does not match the phonebook CSV header, and one with bytes that are not valid
    // UTF-8 and an open quote.
    ASSERT_TRUE(ts::writeFileBytes(junk.toStdString(), {'a', ',', 'b', '\n', '\x81', '\xff', '"', '\n'}));

    Outcome imported = cli({"import", book, junk});
    EXPECT_EQ(imported.status, 1);
    EXPECT_TRUE(imported.err.contains(english(StringId::NotPhonebookCsv))) << imported.err.toStdString();
    EXPECT_EQ(bytesOf(book), before);

    Outcome converted = cli({"convert", junk, path("new.kdt2")});
    EXPECT_EQ(converted.status, 1);
    EXPECT_TRUE(converted.err.contains(english(StringId::NotPhonebookCsv)));
    // A refused conversion leaves no file behind, not even an empty phonebook.
    EXPECT_FALSE(QFile::exists(path("new.kdt2")));

    // An old-format phonebook is never saved in place.
    QString old = path("old.kdt");
    // The copy has the same bytes as book, which imports without trouble; only its .kdt name
    // differs, so the refusal depends on the name. Even a dry run and a merge into it are refused.
    ASSERT_TRUE(QFile::copy(book, old));
    ASSERT_EQ(cli({"export", book, path("rows.csv")}).status, 0);
    for (const QStringList& arguments :
         {QStringList{"import", old, path("rows.csv")}, QStringList{"import", old, path("rows.csv"), "--dry-run"},
          QStringList{"merge", old, book}}) {
        Outcome refused = cli(arguments);
        EXPECT_EQ(refused.status, 1) << arguments.join(' ').toStdString();
        EXPECT_TRUE(refused.err.contains(english(StringId::OldFormatSaveRefused))) << refused.err.toStdString();
    }
    EXPECT_EQ(bytesOf(old), before);

    // A CSV that does not exist gives the file-not-found message and status 1.
    Outcome missing = cli({"import", book, path("none.csv")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(english(StringId::FileNotFound)));
}

TEST_F(Cli, ConvertMakesThePhonebookOfACsv) {
    QString source = smallBook("source.kdt2");
    ASSERT_EQ(cli({"export", source, path("rows.csv")}).status, 0);
    Outcome run = cli({"convert", path("rows.csv"), path("converted.kdt2")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The CSV export of smallBook converts back into 30 entries and 4 groups.
    EXPECT_EQ(counts(path("converted.kdt2")), std::make_pair(30, 4));
}

TEST_F(Cli, CheckReportsAndRepairsAGroupNamingADeletedEntry) {
    QString book = path("groups.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = ts::makeIndividual(0);
    std::uint16_t id = 0;
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    // An undated group: the save keeps its member list as written.
    GroupRecord group{};
    std::strcpy(group.name, "team");
    std::strcpy(group.reading, "\xb1");
    // The group names the entry just written and slot 7. A plain check must report slot 7 and
    // change nothing.
    std::uint16_t members[] = {id, 7};  // slot 7 was never used
    std::uint16_t groupId = 0;
    ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 2, members, ts::kWriterVersion, 0, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);
    QByteArray before = bytesOf(book);

    Outcome check = cli({"check", book});
    // Status 3: the check ran to its end and found something. The report line is
    // "missing_member<TAB>group id<TAB>slot".
    EXPECT_EQ(check.status, 3);
    EXPECT_TRUE(check.out.contains(QByteArray("missing_member\t") + QByteArray::number(groupId) + "\t7\n"))
        << check.out.toStdString();
    EXPECT_TRUE(check.err.contains(english(StringId::CliCheckProblemsFound)));
    EXPECT_EQ(bytesOf(book), before);
    // A check without --repair writes nothing, not even a backup.
    EXPECT_FALSE(QFile::exists(book + ".bak"));

    Outcome repair = cli({"check", book, "--repair"});
    EXPECT_EQ(repair.status, 0) << repair.err.toStdString();
    EXPECT_TRUE(repair.out.contains("members_removed\t1\n"));
    // The repair first saves the old bytes as "<book>.bak", then rewrites the phonebook without
    // the missing member.
    EXPECT_EQ(bytesOf(book + ".bak"), before);
    EXPECT_NE(bytesOf(book), before);
    Outcome after = cli({"check", book});
    EXPECT_EQ(after.status, 0) << after.out.toStdString();
    // Run again, the check finds nothing and exits 0.
    EXPECT_TRUE(after.out.contains("missing_members\t0\n"));
}

TEST_F(Cli, ADamagedPhonebookIsReportedAndNeverChanged) {
    const QByteArray whole = bytesOf(smallBook());
    struct Case {
        const char* what;
        QByteArray bytes;
        QByteArray readable;  // the lines of check's report
    };
    QByteArray recounted = whole;
    // Byte 8 comes straight after the eight bytes "TVPL0400" that a new phonebook starts with (see
    // the create test); setting it to 31 makes the header claim 31 entries while 30 are stored.
    recounted[8] = 31;  // the header claims 31 entries
    // Cut at 150,000 bytes, nothing can be read, but the header still gives 30 and 4. With the
    // raised count, all 30 entries can be read while 31 are claimed.
    const std::vector<Case> cases = {
        {"cut at 150,000 bytes", whole.left(150'000),
         "damaged\t1\nentries_readable\t0\nentries\t30\ngroups_readable\t0\ngroups\t4\n"},
        {"entry count", recounted, "damaged\t1\nentries_readable\t30\nentries\t31\ngroups_readable\t4\ngroups\t4\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString book = path("damaged.kdt2");
        ASSERT_TRUE(ts::writeFileBytes(book.toStdString(), std::vector<char>(c.bytes.begin(), c.bytes.end())));
        Outcome check = cli({"check", book});
        EXPECT_EQ(check.status, 3);
        EXPECT_TRUE(check.out.startsWith(c.readable)) << check.out.toStdString();
        EXPECT_TRUE(check.err.startsWith(QStringLiteral("zentorix-cli: %1: ").arg(book))) << check.err.toStdString();
        // Neither a repair, an import into the file nor a conversion onto it may change a damaged
        // phonebook: each exits 1 and the bytes and the missing backup are checked at the end.
        Outcome repair = cli({"check", book, "--repair"});
        EXPECT_EQ(repair.status, 1);
        EXPECT_TRUE(repair.err.contains(english(StringId::CliDamagedNotChanged))) << repair.err.toStdString();
        // The source book is rebuilt on each pass; only rows.csv is needed from it.
        ASSERT_EQ(cli({"export", smallBook("source.kdt2"), path("rows.csv")}).status, 0);
        Outcome import = cli({"import", book, path("rows.csv")});
        EXPECT_EQ(import.status, 1);
        EXPECT_TRUE(import.err.contains(english(StringId::CliDamagedNotChanged))) << import.err.toStdString();
        Outcome convert = cli({"convert", path("rows.csv"), book});
        EXPECT_EQ(convert.status, 1);
        EXPECT_TRUE(convert.err.contains(english(StringId::CliDamagedNotChanged))) << convert.err.toStdString();
        EXPECT_EQ(bytesOf(book), c.bytes);
        EXPECT_FALSE(QFile::exists(book + ".bak"));
    }
}

TEST_F(Cli, CreateMakesAnEmptyNewestFormatPhonebookOnce) {
    QString book = path("new.kdt2");
    ASSERT_EQ(cli({"create", book}).status, 0);
    // The first eight bytes of a new phonebook, the newest format's magic and version.
    EXPECT_EQ(bytesOf(book).left(8), "TVPL0400");
    EXPECT_EQ(counts(book), std::make_pair(0, 0));
    // create never writes over an existing file.
    Outcome again = cli({"create", book});
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(again.err.contains(english(StringId::CliFileExists)));
    Outcome nowhere = cli({"create", path("no-such-folder/x.kdt2")});
    EXPECT_EQ(nowhere.status, 1);
    EXPECT_TRUE(nowhere.err.contains(english(StringId::CliFileWriteFailed)));
}

TEST_F(Cli, EmptyFilesHaveNothingToImportAndChangeNothing) {
    QString book = smallBook();
    const QByteArray before = bytesOf(book);
    // Opening with WriteOnly and closing at once leaves a file of zero bytes.
    for (const char* name : {"empty.csv", "empty.bfd", "empty.vcf"}) {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QStringList arguments;
    };
    const Case cases[] = {
        {{"import", book, path("empty.csv")}},
        {{"import-bfd", book, path("empty.bfd")}},
        {{"import-vcard", book, path("empty.vcf")}},
        {{"convert", path("empty.csv"), path("new.kdt2")}},
    };
    // Nothing to import is not an error: status 0, a message on standard error, and the phonebook
    // untouched.
    for (const Case& c : cases) {
        Outcome run = cli(c.arguments);
        EXPECT_EQ(run.status, 0) << c.arguments.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(english(StringId::NothingToImport))) << run.err.toStdString();
        EXPECT_EQ(bytesOf(book), before) << c.arguments.join(' ').toStdString();
    }
    // A conversion with nothing to add makes no phonebook.
    EXPECT_FALSE(QFile::exists(path("new.kdt2")));

    // The export of an empty phonebook is such a file, and reads back as one.
    QString empty = path("nothing.kdt2");
    ASSERT_EQ(cli({"create", empty}).status, 0);
    // The vCard file written for an empty phonebook reads back as having nothing to import.
    ASSERT_EQ(cli({"export-vcard", empty, path("nothing.vcf")}).status, 0);
    Outcome back = cli({"import-vcard", book, path("nothing.vcf")});
    EXPECT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_TRUE(back.err.contains(english(StringId::NothingToImport))) << back.err.toStdString();
}

TEST_F(Cli, ListingsEscapeControlBytesOfAStoredFile) {
    QString book = path("control.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record{};
    // A newline, a bell and an escape sequence stored in a name.
    std::strcpy(record.name, "Ctl\nName\x07\x1b[31m");
    // The string is split in two because a C++ hex escape takes every hex digit after it: written
    // as one literal, "\x1b2" would be one character instead of escape followed by '2'.
    std::strcpy(record.faxNumber,
                "01\x1b"
                "2");  // the store keeps no tab, but this it keeps
    std::uint16_t id = 0;
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);

    Outcome listed = cli({"ls", book});
    ASSERT_EQ(listed.status, 0) << listed.err.toStdString();
    // The stored newline is printed as the two characters "\n", so the entry still takes one line.
    EXPECT_EQ(lines(listed.out), 1) << listed.out.toStdString();
    EXPECT_FALSE(listed.out.contains('\x1b'));
    EXPECT_FALSE(listed.out.contains('\x07'));
    // Control bytes other than newline are printed as "\x" and two upper-case hex digits.
    EXPECT_TRUE(listed.out.contains("Ctl\\nName\\x07\\x1B[31m\t")) << listed.out.toStdString();
    EXPECT_TRUE(listed.out.contains("01\\x1B2")) << listed.out.toStdString();
    Outcome shown = cli({"show", book, QString::number(id)});
    ASSERT_EQ(shown.status, 0);
    EXPECT_FALSE(shown.out.contains('\x1b'));
    EXPECT_TRUE(shown.out.contains("name\tCtl\\nName\\x07\\x1B[31m\n")) << shown.out.toStdString();
    // JSON stays exact: the parser gives the stored text back.
    Outcome json = cli({"ls", book, "--format", "json"});
    ASSERT_EQ(json.status, 0);
    // JSON needs no such escaping of its own: after parsing, the name is the stored bytes again.
    EXPECT_EQ(QJsonDocument::fromJson(json.out).array()[0].toObject()["name"].toString(),
              QString::fromLatin1("Ctl\nName\x07\x1b[31m"));
}

TEST_F(Cli, NoExportedFileHoldsAPasswordInTheClear) {
    // An old-format phonebook keeps its passwords plain in the record.
    QString book = path("plain.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = ts::makeIndividual(1);
    // Detail kind 1 with box id, box password, F code and P code all stored as plain text.
    record.detailKind = 1;
    std::strcpy(record.boxId, "5");
    std::strcpy(record.boxPassword, "9731");
    std::strcpy(record.fCode, "42");
    std::strcpy(record.pCode, "86420864");
    std::uint16_t id = 0;
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);

    // None of the three exports may contain the plain box password or P code.
    for (const char* command : {"export", "export-bfd", "export-vcard"}) {
        QString out = path((std::string("out-") + command).c_str());
        Outcome run = cli({command, book, out});
        ASSERT_EQ(run.status, 0) << command << run.err.toStdString();
        const QByteArray written = bytesOf(out);
        ASSERT_FALSE(written.isEmpty()) << command;
        EXPECT_FALSE(written.contains("9731")) << command;
        EXPECT_FALSE(written.contains("86420864")) << command;
    }
    // The fax data file carries them sealed.
    Outcome bfd = cli({"export-bfd", book, path("sealed.bfd")});
    // The CLI reports how many passwords it had to leave out because they were not sealed; here it
    // leaves out none.
    EXPECT_TRUE(bfd.out.contains("passwords_not_sealed\t0\n")) << bfd.out.toStdString();
}

// A CSV of the newest version is meant to carry sealed passwords; one written
// by hand carries them as typed. Those are sealed when the field takes them
// and the row is refused otherwise: a typed password never lands in the file.
TEST_F(Cli, PlainPasswordsOfANewestVersionCsvAreNeverStoredAsTyped) {
    QString csv = path("plainpw.csv");
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The newest header, then a line starting "//", before the two data rows.
        file.write(QByteArray::fromStdString(interchange::csv::phonebookHeaderLines() + "// note\r\n"));
        // The first row's passwords are letters and digits; the second row's are digits only.
        file.write("K1,PlainPw,,,0,0311119001,,,,,,0,1234,MyPcodeSecret,12,Pw4x,,0\r\n");
        file.write("K2,DigitsPw,,,0,0311119002,,,,,,0,1234,98765432,12,4321,,0\r\n");
    }
    const QString imported = smallBook("imported.kdt2");
    const Outcome import = cli({"import", imported, csv});
    const Outcome convert = cli({"convert", csv, path("converted.kdt2")});
    // Both runs exit 3, done in part, because one row is refused. Neither file may contain any of
    // the four typed passwords.
    for (const auto& [book, run] : {std::pair{imported, import}, std::pair{path("converted.kdt2"), convert}}) {
        EXPECT_EQ(run.status, 3) << book.toStdString() << run.err.toStdString();
        const QByteArray written = bytesOf(book);
        ASSERT_FALSE(written.isEmpty()) << book.toStdString();
        for (const char* typed : {"MyPcodeSecret", "Pw4x", "98765432", "4321"}) {
            EXPECT_FALSE(written.contains(typed)) << book.toStdString() << ": " << typed;
        }
    }
    // The row of valid values is in, with both passwords sealed; the other is refused.
    ASSERT_EQ(api.TL_openDataBase(QFile::encodeName(path("converted.kdt2")).constData()), 0);
    KojinRecord record{};
    bool found = false;
    // The first id that is not deleted and can be read is the one row the conversion stored.
    for (std::uint16_t id = 1; id <= TL_MAX_INDIVIDUALS && !found; ++id) {
        found = api.TL_IsDeletedIndex(id) == 0 && api.TL_readKojin(&record, id) == 0;
    }
    api.TL_closeDataBase(1, ts::kWriterVersion);
    ASSERT_TRUE(found);
    EXPECT_STREQ(record.name, "DigitsPw");
    // Both passwords are stored sealed; the lengths of the plain values they seal are those typed,
    // 8 and 4.
    EXPECT_EQ(interchange::SealedPlainLength(record.pCode), 8);
    EXPECT_EQ(interchange::SealedPlainLength(record.boxPassword), 4);
    EXPECT_EQ(counts(path("converted.kdt2")), std::make_pair(1, 0));
}

// An export replaces its target whole: never the phonebook it reads, by
// whatever name; the phonebook stays as it was.
TEST_F(Cli, AnExportNeverReplacesThePhonebookItReads) {
    const QString book = smallBook();
    const QByteArray before = bytesOf(book);
    // A symbolic link and a hard link to the book. A path through "." is a fourth way to name the
    // same file.
    ASSERT_TRUE(QFile::link(book, path("link.kdt2")));
    ASSERT_EQ(::link(QFile::encodeName(book).constData(), QFile::encodeName(path("hard.kdt2")).constData()), 0);
    for (const char* command : {"export", "export-bfd", "export-vcard"}) {
        for (const QString& target :
             {book, path("link.kdt2"), path("hard.kdt2"), QString::fromStdString(scratch.path()) + "/./book.kdt2"}) {
            // Every export to any of the four names must be refused with status 1, with a message
            // that names the target as given.
            const Outcome run = cli({command, book, target});
            EXPECT_EQ(run.status, 1) << command << " " << target.toStdString();
            EXPECT_TRUE(run.err.contains(target + ": " + english(StringId::ExportOntoSourcePhonebook)))
                << run.err.toStdString();
            EXPECT_TRUE(run.out.isEmpty()) << command;
        }
    }
    EXPECT_EQ(bytesOf(book), before);
    // The symbolic link is still a link: nothing replaced it with a plain file.
    EXPECT_TRUE(QFileInfo(path("link.kdt2")).isSymLink());
}

TEST_F(Cli, FaxDataFileVcardAndPhonebookRoundTrips) {
    // The generator's passwords are no sealed values: a phonebook made from
    // its CSV export has none, so nothing is left out on the way.
    ASSERT_EQ(cli({"export", smallBook("generated.kdt2"), path("rows.csv")}).status, 0);
    QString source = path("source.kdt2");
    ASSERT_EQ(cli({"create", source}).status, 0);
    ASSERT_EQ(cli({"import", source, path("rows.csv")}).status, 0);
    struct Case {
        const char* exportCommand;
        const char* importCommand;
        const char* file;
        std::pair<int, int> expected;
    };
    // vCards bring individual entries only.
    const std::vector<Case> cases = {
        {"export-bfd", "import-bfd", "book.bfd", {30, 4}},
        {"export-vcard", "import-vcard", "book.vcf", {30, 0}},
        {nullptr, "merge", "source.kdt2", {30, 4}},
    };
    for (const Case& round : cases) {
        QString exchanged = path(round.file);
        if (round.exportCommand != nullptr) {
            Outcome exported = cli({round.exportCommand, source, exchanged});
            ASSERT_EQ(exported.status, 0) << round.exportCommand << exported.err.toStdString();
        }
        QString target = path("target.kdt2");
        // Each round starts from a new, empty target.
        QFile::remove(target);
        ASSERT_EQ(cli({"create", target}).status, 0);
        Outcome imported = cli({round.importCommand, target, exchanged});
        ASSERT_EQ(imported.status, 0) << round.importCommand << imported.err.toStdString();
        EXPECT_TRUE(imported.out.contains("added\t30\n")) << round.importCommand << imported.out.toStdString();
        EXPECT_EQ(counts(target), round.expected) << round.importCommand;
        // Importing the same file again adds nothing: every entry is already there.
        Outcome twice = cli({round.importCommand, target, exchanged});
        EXPECT_TRUE(twice.out.contains("added\t0\n")) << round.importCommand << twice.out.toStdString();
    }
    // A phonebook given as a fax data file is refused as not being one.
    Outcome notBfd = cli({"import-bfd", path("target.kdt2"), source});
    EXPECT_EQ(notBfd.status, 1);
    EXPECT_TRUE(notBfd.err.contains(english(StringId::CliNotBfdFile))) << notBfd.err.toStdString();
}

// The last line of standard error of a command done in part.
QString lastLine(const QString& err) {
    // Empty lines are dropped, so the trailing newline of standard error does not make the last
    // line empty.
    QStringList lines = err.split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last();
}

TEST_F(Cli, OneExitStatusRuleForEveryCommand) {
    // Built from its CSV export, the phonebook holds no password that a
    // file could carry without being sealed anew (and then be left out).
    const QString generated = smallBook("generated.kdt2");
    ASSERT_EQ(cli({"export", generated, path("rows.csv")}).status, 0);
    const QString book = path("book.kdt2");
    ASSERT_EQ(cli({"create", book}).status, 0);
    ASSERT_EQ(cli({"import", book, path("rows.csv")}).status, 0);
    ASSERT_EQ(cli({"export-bfd", book, path("whole.bfd")}).status, 0);
    // A fax data file whose last record is cut short.
    QByteArray whole = bytesOf(path("whole.bfd"));
    QFile cut(path("cut.bfd"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // The last three bytes are left off, which cuts the last record.
    cut.write(whole.left(whole.size() - 3));
    cut.close();
    // More entries than one fax data file holds.
    const QString big = path("big.kdt2");
    // 1,500 individuals and no groups.
    ASSERT_TRUE(ts::buildFullPhonebook(big.toStdString(), 1500, 0, 0));
    // A header that claims one entry more than the file holds.
    QByteArray recounted = bytesOf(generated);
    recounted[8] = 31;
    const QString damaged = path("damaged.kdt2");
    ASSERT_TRUE(ts::writeFileBytes(damaged.toStdString(), std::vector<char>(recounted.begin(), recounted.end())));
    // A phonebook cut off in the middle of its records: 6 of its 11 entries
    // and none of its 3 groups can be read.
    const QString cutShort = path("cut_short.kdt2");
    ASSERT_TRUE(QFile::copy(
        QStringLiteral(ZENTORIX_FIXTURES_DIR "/../../fuzz/corpus/fuzz_store_open/v4_cut_in_records.kdt2"), cutShort));
    // Gives the copy read and write permission for its owner, whatever the mode of the corpus
    // file.
    QFile::setPermissions(cutShort, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A fax data file longer than its one block: 7 whole records after it.
    const QString longBfd = path("long.bfd");
    {
        // A header line, then numbered records, each with its own digits from 100000 + n.
        std::string bytes = "TOLVANEX_FAX_DATA_FILE_2000\n";
        auto record = [](int n) {
            const std::string digits = std::to_string(100000 + n);
            return "\x01N" + digits + "\x03" + "03" + digits + "\x03\x03\x03\x03\x03" + "0\x03\x03\x03" + "0\x03" +
                   "0\x03\x03\x03\x04";
        };
        int n = 0;
        while (bytes.size() < 65'536) bytes += record(n++);
        for (int extra = 0; extra < 7; ++extra) bytes += record(n++);
        ASSERT_TRUE(ts::writeFileBytes(longBfd.toStdString(), std::vector<char>(bytes.begin(), bytes.end())));
    }
    // One contact with a fax number, one without.
    const QString contacts = path("contacts.vcf");
    ASSERT_TRUE(ts::writeFileBytes(contacts.toStdString(), [] {
        const std::string text =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Faxed\r\nTEL;TYPE=WORK,FAX:0311112222\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Voice Only\r\nTEL;TYPE=CELL:09011112222\r\nEND:VCARD\r\n";
        return std::vector<char>(text.begin(), text.end());
    }()));
    const QString refusedRow = QStringLiteral(ZENTORIX_FIXTURES_DIR "/csv/new_book.csv");  // one row refused
    // One number in two spellings, and a group naming a slot never used: a
    // finding for each check.
    const QString findings = path("findings.kdt2");
    {
        ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(findings).constData()), 0);
        std::uint16_t ids[2] = {};
        for (std::uint16_t& id : ids) {
            KojinRecord record{};
            std::strcpy(record.name, "Twice");
            // The two entries have one number in two spellings: with hyphens for the first element
            // of ids only (the address comparison with ids is true for it alone), and as bare
            // digits for the second.
            std::strcpy(record.faxNumber, &id == ids ? "03-1234-5678" : "0312345678");
            ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        }
        GroupRecord group{};
        std::strcpy(group.name, "team");
        std::uint16_t members[] = {ids[0], 7};
        std::uint16_t groupId = 0;
        ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 2, members, ts::kWriterVersion, 0, 0), 0);
        ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);
    }
    QString junk = path("junk.csv");
    ASSERT_TRUE(ts::writeFileBytes(junk.toStdString(), {'a', ',', 'b', '\n'}));
    // A new, empty phonebook under the given name, replacing any earlier one. The cases below call
    // it while the list is being built, so each target exists before any case runs.
    auto fresh = [this](const char* name) {
        QString target = path(name);
        QFile::remove(target);
        EXPECT_EQ(cli({"create", target}).status, 0);
        return target;
    };

    // The header of a phonebook CSV and one row without a name: nothing to add.
    const QString allRefused = path("all_refused.csv");
    {
        QFile in(refusedRow), out(allRefused);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        QByteArray bytes;
        // The first three lines of the fixture CSV are its header. The row added has no name, so
        // the CSV has nothing that can be added.
        for (int line = 0; line < 3; ++line) bytes += in.readLine();
        bytes += "K9,,,,0,03-1111-2222,,,,,,0,,,,,,0\r\n";
        ASSERT_EQ(out.write(bytes), bytes.size());
    }
    struct Case {
        const char* what;
        QStringList arguments;
        int status;
        QString partFile;  // the file a command done in part names
        // Whether the last line of standard error names a log file.
        bool log = false;
    };
    // A command done in part exits 3 and names the file it was about; 1 means it failed; 2 is a
    // usage error.
    const std::vector<Case> cases = {
        {"info", {"info", book}, 0, {}},
        {"info of a damaged file", {"info", damaged}, 3, damaged},
        {"ls of a damaged file", {"ls", damaged}, 3, damaged},
        {"ls of a file cut in its records", {"ls", cutShort}, 3, cutShort},
        {"check --numbers of a file cut in its records",
         {"check", cutShort, "--numbers", "--region", "JP"},
         3,
         cutShort},
        {"import-bfd of a file longer than its block", {"import-bfd", fresh("g.kdt2"), longBfd}, 3, longBfd},
        {"export of a damaged file", {"export", damaged, path("part.csv")}, 3, path("part.csv")},
        {"show of a missing id", {"show", book, "77"}, 1, {}},
        {"import of known rows", {"import", book, path("rows.csv")}, 0, {}},
        {"import with a refused row", {"import", fresh("a.kdt2"), refusedRow}, 3, refusedRow, true},
        {"import of a file that is no phonebook CSV", {"import", book, junk}, 1, {}},
        {"import where every row is refused", {"import", fresh("f.kdt2"), allRefused}, 1, {}},
        {"convert where every row is refused", {"convert", allRefused, path("none.kdt2")}, 1, {}},
        {"convert with a refused row", {"convert", refusedRow, path("converted.kdt2")}, 3, refusedRow, true},
        {"import-bfd of a whole file", {"import-bfd", fresh("b.kdt2"), path("whole.bfd")}, 0, {}},
        {"import-bfd of a cut file", {"import-bfd", fresh("c.kdt2"), path("cut.bfd")}, 3, path("cut.bfd")},
        {"export-bfd over the file's size", {"export-bfd", big, path("big.bfd")}, 3, path("big.bfd")},
        {"export-vcard", {"export-vcard", book, path("book.vcf")}, 0, {}},
        {"import-vcard with a contact without fax", {"import-vcard", fresh("d.kdt2"), contacts}, 3, contacts},
        {"merge", {"merge", fresh("e.kdt2"), book}, 0, {}},
        {"merge of a missing file", {"merge", book, path("none.kdt2")}, 1, {}},
        {"usage", {"ls", book, "--sort", "size"}, 2, {}},
        // A check that ran to its end: 0 when all is well, 3 with findings
        // (no line of what was left out: nothing was), 1 when it failed.
        {"check of a sound phonebook", {"check", book}, 0, {}},
        {"check with findings", {"check", findings}, 3, {}},
        {"check of a damaged file", {"check", damaged}, 3, {}},
        {"check --repair of a damaged file", {"check", damaged, "--repair"}, 1, {}},
        {"check --numbers with findings", {"check", findings, "--numbers", "--region", "JP"}, 3, {}},
        {"check --numbers of a missing file", {"check", path("none.kdt2"), "--numbers", "--region", "JP"}, 1, {}},
        {"check --repair", {"check", findings, "--repair"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome run = cli(c.arguments);
        EXPECT_EQ(run.status, c.status) << run.err.toStdString();
        // Only the fixed text of CliDoneInPart up to its first '%' is compared, so the filled-in
        // values and their order do not matter.
        if (c.status == 3 && !c.partFile.isEmpty()) {
            // One line after the command's own messages: what was left out, and the log.
            const QString line = lastLine(run.err);
            const QString start = QStringLiteral("zentorix-cli: %1: ").arg(c.partFile);
            const QString donePart = english(StringId::CliDoneInPart).section(u'%', 0, 0);
            EXPECT_TRUE(line.startsWith(start + donePart)) << line.toStdString();
            EXPECT_EQ(line.contains(QStringLiteral(".log")), c.log) << line.toStdString();
        } else {
            // Only what was written in part may say so.
            EXPECT_FALSE(run.err.contains(english(StringId::CliDoneInPart).section(u'%', 0, 0)))
                << run.err.toStdString();
        }
    }
    // What was done in part was written; what could add nothing was not.
    EXPECT_EQ(counts(path("converted.kdt2")).first, 2);
    // A conversion whose rows are all refused makes no phonebook.
    EXPECT_FALSE(QFileInfo::exists(path("none.kdt2")));
    EXPECT_TRUE(QFileInfo(path("big.bfd")).size() > 0);
    EXPECT_GT(counts(path("c.kdt2")).first, 0);
    // What can be read of a file cut short is listed and checked; the damage is said.
    const QString cutDamage = english(StringId::CliDamagedPhonebook).arg("6", "11", "0", "3");
    Outcome cutList = cli({"ls", cutShort});
    // ls still lists the six entries it can read.
    EXPECT_EQ(lines(cutList.out), 6);
    EXPECT_TRUE(cutList.err.contains(cutDamage)) << cutList.err.toStdString();
    EXPECT_FALSE(cutList.err.contains("20-44")) << cutList.err.toStdString();
    Outcome cutCheck = cli({"check", cutShort, "--numbers", "--region", "JP"});
    EXPECT_TRUE(cutCheck.err.contains(cutDamage)) << cutCheck.err.toStdString();
    EXPECT_FALSE(cutCheck.err.contains("20-44")) << cutCheck.err.toStdString();
    // The records after the block are counted, not read.
    Outcome beyond = cli({"import-bfd", fresh("h.kdt2"), longBfd});
    // The seven records after the block are counted and reported as beyond it, in the output, in a
    // message, and in the last line.
    EXPECT_TRUE(beyond.out.contains("beyond_block\t7\n")) << beyond.out.toStdString();
    EXPECT_TRUE(beyond.err.contains(english(StringId::BfdRecordsBeyondBlock).arg(7))) << beyond.err.toStdString();
    EXPECT_TRUE(lastLine(beyond.err).contains(english(StringId::CliLeftBeyondBlock).arg(7)))
        << beyond.err.toStdString();
    Outcome damagedInfo = cli({"info", damaged});
    // info reports damage as a key of its own, 1 for the damaged file and 0 for a sound one.
    EXPECT_TRUE(damagedInfo.out.contains("damaged\t1\n")) << damagedInfo.out.toStdString();
    EXPECT_TRUE(cli({"info", book}).out.contains("damaged\t0\n"));
}

TEST_F(Cli, MergeStoppedAtTheEntryLimitSavesAndSaysSo) {
    const QString full = path("full.kdt2");
    // One slot short of the entry limit, with no groups.
    ASSERT_TRUE(ts::buildFullPhonebook(full.toStdString(), TL_MAX_INDIVIDUALS - 1, 0, 0));
    // The other phonebook holds two new entries: room is left for one.
    const QString other = path("other.kdt2");
    ASSERT_EQ(cli({"create", other}).status, 0);
    // Its status is not checked: the fixture CSV has a refused row, so this import is done in
    // part. The count below is what matters.
    cli({"import", other, QStringLiteral(ZENTORIX_FIXTURES_DIR "/csv/new_book.csv")});
    ASSERT_EQ(counts(other).first, 2);
    Outcome merged = cli({"merge", full, other});
    // The merge adds the one entry there is room for, saves, exits 3, and says last that the entry
    // limit stopped it.
    EXPECT_EQ(merged.status, 3) << merged.err.toStdString();
    EXPECT_TRUE(lastLine(merged.err).contains(english(StringId::CliLeftEntryLimit))) << merged.err.toStdString();
    EXPECT_EQ(counts(full).first, TL_MAX_INDIVIDUALS);
}

TEST_F(Cli, MessagesAboutFilesGiveTheFileAndTheSystemsReason) {
    const QString book = smallBook();
    const QString nowhere = path("no-such-folder/out.bfd");
    for (const char* locale : {"C", "ja_JP.UTF-8"}) {
        const language::LanguageModule& texts = module(std::strcmp(locale, "C") == 0 ? "EG" : "JP");
        for (const char* command : {"export-bfd", "export-vcard", "export"}) {
            SCOPED_TRACE(std::string(command) + " " + locale);
            // The folder does not exist, so each export fails with the system's reason in the
            // run's language.
            Outcome run = cli({command, book, nowhere}, QString::fromLatin1(locale));
            EXPECT_EQ(run.status, 1);
            // The program's own words first, then the file and the system's reason.
            const QString reason =
                QStringLiteral("(%1: %2)").arg(nowhere, texts.text(StringId::SystemReasonNoSuchFile));
            EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
            // The reason is given in brackets after the program's own words, never right after the
            // colon that follows the file name.
            EXPECT_FALSE(run.err.contains(QStringLiteral(": (") + nowhere)) << run.err.toStdString();
        }
    }
    Outcome create = cli({"create", path("no-such-folder/new.kdt2")});
    EXPECT_TRUE(create.err.contains(english(StringId::SystemReasonNoSuchFile))) << create.err.toStdString();
    ASSERT_EQ(cli({"export", book, path("rows.csv")}).status, 0);
    Outcome convert = cli({"convert", path("rows.csv"), path("no-such-folder/new.kdt2")});
    EXPECT_EQ(convert.status, 1);
    EXPECT_TRUE(convert.err.contains(english(StringId::SystemReasonNoSuchFile))) << convert.err.toStdString();

    // Every message of a CSV import or conversion names the file it is
    // about: a missing CSV, a folder given as one (said to be a folder), an
    // empty one, one that is no phonebook CSV of ours.
    const QString folder = path("rows-folder.csv");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = path("empty.csv");
    ASSERT_TRUE(ts::writeFileBytes(empty.toStdString(), {}));
    const QString foreign = path("foreign.csv");
    ASSERT_TRUE(ts::writeFileBytes(foreign.toStdString(), {'a', ',', 'b', '\n'}));
    const QString missing = path("missing.csv");
    struct Case {
        QString csv;
        StringId message;
        std::optional<StringId> reason;
        int status;
    };
    // Each CSV case has its message; the first two also give a system reason with the file name,
    // and the empty CSV exits 0.
    for (const Case& c : {Case{missing, StringId::FileNotFound, StringId::SystemReasonNoSuchFile, 1},
                          Case{folder, StringId::CsvOpenFailed, StringId::SystemReasonIsFolder, 1},
                          Case{empty, StringId::NothingToImport, std::nullopt, 0},
                          Case{foreign, StringId::NotPhonebookCsv, std::nullopt, 1}}) {
        for (const char* locale : {"C", "ja_JP.UTF-8"}) {
            const language::LanguageModule& texts = module(std::strcmp(locale, "C") == 0 ? "EG" : "JP");
            // The expected form is "message (file: reason)", or "message (file)" when there is no
            // system reason.
            const QString expected =
                c.reason ? QStringLiteral("%1 (%2: %3)").arg(texts.text(c.message), c.csv, texts.text(*c.reason))
                         : QStringLiteral("%1 (%2)").arg(texts.text(c.message), c.csv);
            for (const QStringList& arguments :
                 {QStringList{"import", book, c.csv}, QStringList{"convert", c.csv, path("converted.kdt2")}}) {
                SCOPED_TRACE(arguments.join(' ').toStdString() + " " + locale);
                Outcome run = cli(arguments, QString::fromLatin1(locale));
                EXPECT_EQ(run.status, c.status);
                EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
            }
        }
    }
    // None of these conversions may leave a phonebook.
    EXPECT_FALSE(QFileInfo::exists(path("converted.kdt2")));
}

// A vCard import says which contact it left out and why, and a file it
// refuses whole is said in words what is wrong with it.
TEST_F(Cli, VcardImportsSayWhatWasLeftOutAndWhy) {
    // Writes the text to a file under name in the scratch folder and returns its path.
    auto vcf = [this](const char* name, const std::string& text) {
        const QString file = path(name);
        EXPECT_TRUE(ts::writeFileBytes(file.toStdString(), std::vector<char>(text.begin(), text.end())));
        return file;
    };
    const std::string good = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Good\r\nTEL;TYPE=FAX:0311112222\r\nEND:VCARD\r\n";
    // A name with a letter that Shift-JIS cannot hold, on its card's line 6.
    const QString latin = vcf("latin.vcf", good +
                                               "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=ISO-8859-1:M\xfcller\r\n"
                                               "TEL;FAX:0322223333\r\nEND:VCARD\r\n");
    const QString unfinished = vcf("unfinished.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:NoEnd\r\nTEL;TYPE=FAX:03\r\n");
    // The length is given, so the NUL bytes stay in the string instead of ending it.
    const QString binary = vcf("binary.vcf", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18));
    const QString longLine =
        vcf("long.vcf",
            "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Long\r\nNOTE:" + std::string(5'000'000, 'x') + "\r\nEND:VCARD\r\n");
    struct Case {
        QString file;
        int status;
        QString said;  // a line of standard error
    };
    for (const char* language : {"EG", "JP"}) {
        const language::LanguageModule& texts = module(language);
        const std::vector<Case> cases = {
            {latin, 3,
             texts.text(StringId::VcardContactNotImported)
                 .arg(6)
                 .arg(QStringLiteral("M\u00fcller"), texts.text(StringId::VcardNameCharacters))},
            {unfinished, 1, texts.text(StringId::VcardFileCardUnfinished)},
            {binary, 1, texts.text(StringId::VcardFileNotVcard)},
            {longLine, 1, texts.text(StringId::VcardFileBeyondLimits)},
        };
        for (const Case& c : cases) {
            const QString book = path("v.kdt2");
            // A new, empty phonebook for each case, so one import cannot affect the next.
            QFile::remove(book);
            ASSERT_EQ(cli({"create", book}).status, 0);
            SCOPED_TRACE(c.file.toStdString() + " " + language);
            Outcome run = cli({"import-vcard", book, c.file}, std::strcmp(language, "EG") == 0 ? "C" : "ja_JP.UTF-8");
            EXPECT_EQ(run.status, c.status);
            EXPECT_TRUE(run.err.contains(QStringLiteral("zentorix-cli: %1: %2\n").arg(c.file, c.said)))
                << run.err.toStdString();
            // With a card left out, the last line uses the vCard import's own wording with a count
            // of 1, not the generic left-out text.
            if (c.status == 3) {
                // An import's own words for what it left out.
                EXPECT_TRUE(lastLine(run.err).contains(texts.text(StringId::CliLeftNotImported).arg(1)))
                    << run.err.toStdString();
                EXPECT_FALSE(run.err.contains(texts.text(StringId::CliLeftOut).arg(1))) << run.err.toStdString();
            }
        }
    }
}

// Every export and save on a full disk: the old file stays as it was, no
// temporary file is left beside it, and the message says why.
TEST_F(Cli, AFullDiskLeavesEveryOldFileAsItWas) {
    std::string why;
    const std::optional<QString> mounted = smallTmpfs("full", why);
    if (!mounted) GTEST_SKIP() << why;
    const QString folder = *mounted;

    // The source book and rows.csv live in the scratch folder; only the targets are on the small
    // tmpfs.
    const QString source = smallBook();
    ASSERT_EQ(cli({"export", source, path("rows.csv")}).status, 0);
    const QString book = folder + "/book.kdt2";
    ASSERT_EQ(cli({"create", book}).status, 0);
    const QStringList outputs = {"out.csv", "out.bfd", "out.vcf"};
    // Each old target holds "old"; a failed export must leave it exactly so.
    for (const QString& name : outputs) ASSERT_TRUE(ts::writeFileBytes((folder + "/" + name).toStdString(), {'o', 'l', 'd'}));
    fillUp(folder);
    const QByteArray emptyBook = bytesOf(book);
    // The listing includes hidden files, so a hidden temporary file left behind would show in the
    // comparison.
    const QStringList before = QDir(folder).entryList(QDir::Files | QDir::Hidden);

    struct Case {
        QStringList arguments;
        QString kept;
    };
    const std::vector<Case> cases = {
        {{"export", source, folder + "/out.csv"}, folder + "/out.csv"},
        {{"export-bfd", source, folder + "/out.bfd"}, folder + "/out.bfd"},
        {{"export-vcard", source, folder + "/out.vcf"}, folder + "/out.vcf"},
        {{"import", book, path("rows.csv")}, book},
        {{"merge", book, source}, book},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Outcome run = cli(c.arguments);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(english(StringId::SystemReasonNoSpace))) << run.err.toStdString();
        // A failed import or merge must leave the phonebook as it was before the disk filled up.
        if (c.kept == book) {
            EXPECT_EQ(bytesOf(book), emptyBook);
        } else {
            EXPECT_EQ(bytesOf(c.kept), QByteArray("old"));
        }
        // No file was added or removed in the full folder.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), before);
    }
}

// A repair replaces the backup of an earlier one only with a whole new one:
// when the new one cannot be written, the old one stays and nothing changes.
TEST_F(Cli, ARepairThatCannotBackUpKeepsTheOldBackup) {
    std::string why;
    const std::optional<QString> folder = smallTmpfs("small", why);
    if (!folder) GTEST_SKIP() << why;
    const QString book = *folder + "/groups.kdt2";
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = ts::makeIndividual(0);
    std::uint16_t id = 0;
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    // A number the rewrite to the national form would change.
    KojinRecord digits{};
    std::strcpy(digits.name, "Digits");
    std::strcpy(digits.faxNumber, "0312345678");
    std::uint16_t digitsId = 0;
    ASSERT_EQ(api.TL_writeKojin(&digits, &digitsId, 0xFFFF, 0), 0);
    GroupRecord group{};
    std::strcpy(group.name, "team");
    // Slot 7 was never used, so a repair has a member to remove and must back up first.
    std::uint16_t members[] = {id, 7};  // slot 7 was never used
    std::uint16_t groupId = 0;
    ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 2, members, ts::kWriterVersion, 0, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);
    // An earlier backup, written before the disk fills up.
    ASSERT_TRUE(ts::writeFileBytes((book + ".bak").toStdString(), {'o', 'l', 'd'}));
    fillUp(*folder);
    const QByteArray before = bytesOf(book);
    const QStringList files = QDir(*folder).entryList(QDir::Files | QDir::Hidden);

    Outcome repair = cli({"check", book, "--repair"});
    EXPECT_EQ(repair.status, 1) << repair.err.toStdString();
    // The message names the backup and gives the reason it could not be made.
    EXPECT_TRUE(repair.err.contains(QStringLiteral("(%1.bak: %2)").arg(book, english(StringId::SystemReasonNoSpace))))
        << repair.err.toStdString();
    EXPECT_EQ(bytesOf(book + ".bak"), QByteArray("old"));
    EXPECT_EQ(bytesOf(book), before);
    // No file was added, so no partial backup was left behind.
    EXPECT_EQ(QDir(*folder).entryList(QDir::Files | QDir::Hidden), files);

    // The rewrite of the numbers backs up first, the same way: the message
    // names the backup and the system's reason.
    const QStringList fix = {"check", book, "--numbers", "--region", "JP", "--fix-format", "national"};
    Outcome rewrite = cli(fix);
    EXPECT_EQ(rewrite.status, 1) << rewrite.err.toStdString();
    // The whole standard error is one line: the backup file, the message that it was not made, and
    // the reason.
    EXPECT_EQ(rewrite.err, QStringLiteral("zentorix-cli: %1.bak: %2 (%1.bak: %3)\n")
                               .arg(book, english(StringId::CliBackupNotMade), english(StringId::SystemReasonNoSpace)));
    EXPECT_EQ(bytesOf(book + ".bak"), QByteArray("old"));
    EXPECT_EQ(bytesOf(book), before);

    // Room for the backup but not for the save: the save's failure is said once.
    QFile filler(*folder + "/filler");
    // Shrinks the filler by the size of the book plus 8,192 bytes, but never below zero. That
    // makes room for the backup, a copy of the book, but not for the save as well.
    ASSERT_TRUE(filler.resize(std::max<qint64>(0, filler.size() - before.size() - 8192)));
    Outcome unsaved = cli(fix);
    EXPECT_EQ(unsaved.status, 1) << unsaved.err.toStdString();
    // The failed save is reported once, with the reason, and the phonebook keeps its bytes.
    EXPECT_EQ(unsaved.err.count(english(StringId::SaveFailed)), 1) << unsaved.err.toStdString();
    EXPECT_TRUE(unsaved.err.contains(english(StringId::SystemReasonNoSpace))) << unsaved.err.toStdString();
    EXPECT_EQ(bytesOf(book), before);
}

// When the private temporary folder (where the working copy of a phonebook
// being changed lives) is full, the messages name it and the system's reason,
// and a merge does not blame the phonebook it reads.
TEST_F(Cli, AFullTemporaryFolderIsNamedWithTheReason) {
    std::string why;
    const std::optional<QString> folder = smallTmpfs("tmp", why);
    if (!folder) GTEST_SKIP() << why;
    const QString source = smallBook("source.kdt2");
    ASSERT_EQ(cli({"export", source, path("rows.csv")}).status, 0);
    // Exits 3: the generated passwords only look sealed, so the fax data file leaves them out.
    ASSERT_EQ(cli({"export-bfd", source, path("rows.bfd")}).status, 3);  // its passwords only look sealed
    const QString book = path("target.kdt2");
    ASSERT_EQ(cli({"create", book}).status, 0);
    const QByteArray before = bytesOf(book);
    // The private folder "<tmp>/zentorix-<uid>", made ahead of time with owner-only permissions.
    // It is made before fillUp, while there is still room for it.
    const QString privateFolder = QStringLiteral("%1/zentorix-%2").arg(*folder).arg(::geteuid());
    ASSERT_TRUE(QDir().mkpath(privateFolder));
    ASSERT_TRUE(QFile::setPermissions(privateFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    fillUp(*folder);
    // Set after filling, so only the runs below use the full tmpfs as their TMPDIR.
    temporaryFolder = *folder;

    const QString reason = QStringLiteral("(%1: %2)").arg(privateFolder, english(StringId::SystemReasonNoSpace));
    struct Case {
        QStringList arguments;
        QString blamed;  // the file each message line starts with
    };
    // The CSV cases blame no file. The fax data file import and the merge must name the file they
    // read at the start of a message line.
    const std::vector<Case> cases = {
        {{"import", book, path("rows.csv")}, {}},
        {{"convert", path("rows.csv"), book}, {}},
        {{"import-bfd", book, path("rows.bfd")}, path("rows.bfd")},
        {{"merge", book, source}, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        Outcome run = cli(c.arguments);
        EXPECT_EQ(run.status, 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
        if (!c.blamed.isEmpty()) {
            EXPECT_TRUE(run.err.contains(QStringLiteral("zentorix-cli: %1: ").arg(c.blamed))) << run.err.toStdString();
        }
        if (c.arguments[0] == "merge") {
            EXPECT_TRUE(run.err.contains(english(StringId::TemporaryCopyFailed)));
        }
        // The phonebook read is not said to be at fault.
        EXPECT_FALSE(run.err.contains(english(StringId::PhonebookImportRefused))) << run.err.toStdString();
        EXPECT_EQ(bytesOf(book), before);
    }
}

TEST_F(Cli, FailuresToOpenOrMergeSayWhy) {
    const QString book = smallBook();
    // Merging a phonebook into itself has a message of its own, not the general failure to open.
    Outcome itself = cli({"merge", book, book});
    EXPECT_EQ(itself.status, 1);
    EXPECT_TRUE(itself.err.contains(english(StringId::MergeIntoItself))) << itself.err.toStdString();
    EXPECT_FALSE(itself.err.contains(english(StringId::FileOpenFailed))) << itself.err.toStdString();
    // Another spelling of the same file is the same file.
    Outcome spelled = cli({"merge", book, QFileInfo(book).absolutePath() + "/./book.kdt2"});
    EXPECT_TRUE(spelled.err.contains(english(StringId::MergeIntoItself))) << spelled.err.toStdString();

    // Files that are no phonebook: a folder, an empty file, a few bytes of
    // text, a phonebook cut to its first 1,000 bytes. Each is told apart in
    // the editor's words, naming the file, in both languages.
    const QString folder = path("folder.kdt2");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString empty = path("empty.kdt2");
    ASSERT_TRUE(ts::writeFileBytes(empty.toStdString(), {}));
    const QString text = path("text.kdt2");
    ASSERT_TRUE(ts::writeFileBytes(text.toStdString(), {'h', 'e', 'l', 'l', 'o', '\n'}));
    const QString cut = path("cut.kdt2");
    const QByteArray head = bytesOf(book).left(1000);
    ASSERT_TRUE(ts::writeFileBytes(cut.toStdString(), std::vector<char>(head.begin(), head.end())));
    // A real fax data file, so the import-bfd runs below fail on the phonebook and not on their
    // source.
    ASSERT_EQ(cli({"export-bfd", book, path("none.bfd")}).status, 3);  // its passwords only look sealed
    struct Case {
        QString file;
        StringId message;
    };
    for (const Case& c : {Case{folder, StringId::OpenFailedFolder}, Case{empty, StringId::OpenFailedEmptyFile},
                          Case{text, StringId::OpenFailedNotPhonebook}, Case{cut, StringId::OpenFailedNotPhonebook}}) {
        const QByteArray before = bytesOf(c.file);
        for (const char* language : {"EG", "JP"}) {
            // Each message has the file's name filled into its placeholder.
            const QString expected = module(language).text(c.message).arg(c.file);
            for (const QStringList& arguments :
                 {QStringList{"info", c.file}, QStringList{"ls", c.file}, QStringList{"check", c.file},
                  QStringList{"check", c.file, "--repair"}, QStringList{"import-bfd", c.file, path("none.bfd")},
                  QStringList{"merge", c.file, book}}) {
                Outcome run = cli(arguments, std::strcmp(language, "EG") == 0 ? "C" : "ja_JP.UTF-8");
                SCOPED_TRACE(arguments.join(' ').toStdString());
                EXPECT_EQ(run.status, 1);
                EXPECT_TRUE(run.err.contains(expected)) << run.err.toStdString();
                EXPECT_FALSE(run.err.contains(module(language).text(StringId::FileOpenFailed)))
                    << run.err.toStdString();
            }
        }
        // Nothing was written over it.
        EXPECT_EQ(bytesOf(c.file), before);
    }
}

TEST_F(Cli, GroupRowsShowOnlyWhatAGroupHas) {
    const QString book = path("mixed.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    KojinRecord record = ts::makeIndividual(0);
    record.addressType = 1;
    // With address type 1 the fax field holds this address; ls prints it as stored.
    std::strcpy(record.faxNumber, "192.168.0.1");
    std::strcpy(record.email, "someone@example.com");
    std::strcpy(record.telNumber, "0312345678");
    std::strcpy(record.affiliation, "SomeCo");
    std::uint16_t id = 0;
    ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
    GroupRecord group = ts::makeGroup(0);
    std::uint16_t groupId = 0;
    ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 1, &id, ts::kWriterVersion, 0, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);

    Outcome tsv = cli({"ls", book});
    ASSERT_EQ(tsv.status, 0) << tsv.err.toStdString();
    QList<QByteArray> rows = tsv.out.split('\n');
    rows.removeAll(QByteArray());
    ASSERT_EQ(rows.size(), 2);
    const QList<QByteArray> groupRow = rows[1].split('\t');
    ASSERT_EQ(groupRow.size(), 8);
    EXPECT_EQ(groupRow[1], "group");
    // A group row keeps all eight fields, but the four after name and reading are empty.
    for (int field = 4; field < 8; ++field) EXPECT_TRUE(groupRow[field].isEmpty()) << rows[1].toStdString();
    EXPECT_EQ(rows[0].split('\t')[5], "192.168.0.1");

    QJsonArray json = QJsonDocument::fromJson(cli({"ls", book, "--format", "json"}).out).array();
    ASSERT_EQ(json.size(), 2);
    const QJsonObject groupObject = json[1].toObject();
    // QJsonObject::keys returns keys in sorted order, so the list is alphabetical: a group carries
    // only id, kind, name and reading.
    EXPECT_EQ(groupObject.keys(), (QStringList{"id", "kind", "name", "reading"}));
}

TEST_F(Cli, ListsSortAndExportsChooseAsTheWindowDoes) {
    const QString book = path("sorted.kdt2");
    ASSERT_EQ(api.TL_createDataBase(QFile::encodeName(book).constData()), 0);
    struct Person {
        const char* name;
        const char* company;
        const char* fax;
        int favourite;
    };
    const std::vector<Person> people = {
        {"cherry", "Acme", "0333", 1}, {"Apple", "Zeta", "0111", 0}, {"banana", "Midway", "0222", 1}};
    std::vector<std::uint16_t> ids;
    for (std::size_t i = 0; i < people.size(); ++i) {
        KojinRecord record = ts::makeIndividual(static_cast<int>(i));
        std::strcpy(record.name, people[i].name);
        std::strcpy(record.reading, people[i].name);
        std::strcpy(record.affiliation, people[i].company);
        std::strcpy(record.faxNumber, people[i].fax);
        record.addressType = 0;
        record.favourite = static_cast<std::uint8_t>(people[i].favourite);
        std::uint16_t id = 0;
        ASSERT_EQ(api.TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        ids.push_back(id);
    }
    GroupRecord group = ts::makeGroup(0);
    std::strcpy(group.name, "Aardvarks");
    std::strcpy(group.reading, "Aardvarks");
    group.favourite = 0;
    std::uint16_t groupId = 0;
    ASSERT_EQ(api.TL_writeGroup(&group, &groupId, 1, ids.data(), ts::kWriterVersion, 0, 0), 0);
    ASSERT_EQ(api.TL_closeDataBase(0, ts::kWriterVersion), 0);

    // The name column, field 2, of each row ls prints with the given options; trimming drops the
    // final newline so there is no empty last row.
    auto names = [this, &book](QStringList options) {
        Outcome run = cli(QStringList{"ls", book} + options);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        QStringList found;
        for (const QByteArray& row : run.out.trimmed().split('\n'))
            found << QString::fromUtf8(row.split('\t').value(2));
        return found;
    };
    struct Case {
        QStringList options;
        QStringList expected;
    };
    // Without --sort the order is the store's: the three entries in the order written, then the
    // group. Sorting by company puts the group first, since it has none, then Acme, Midway, Zeta.
    // Sorting by fax puts the group, which has no fax, after 0111, 0222 and 0333, and first when
    // descending.
    const std::vector<Case> cases = {
        {{}, {"cherry", "Apple", "banana", "Aardvarks"}},
        {{"--sort", "name"}, {"Aardvarks", "Apple", "banana", "cherry"}},
        {{"--sort", "name", "--descending"}, {"cherry", "banana", "Apple", "Aardvarks"}},
        {{"--sort", "reading", "--individuals"}, {"Apple", "banana", "cherry"}},
        {{"--sort", "company"}, {"Aardvarks", "cherry", "banana", "Apple"}},
        {{"--sort", "fax"}, {"Apple", "banana", "cherry", "Aardvarks"}},
        {{"--sort", "fax", "--descending"}, {"Aardvarks", "cherry", "banana", "Apple"}},
    };
    for (const Case& c : cases) EXPECT_EQ(names(c.options), c.expected) << c.options.join(' ').toStdString();
    // --descending alone turns the store's order round.
    QStringList stored = names({});
    // --descending alone must give the store's order reversed.
    std::reverse(stored.begin(), stored.end());
    EXPECT_EQ(names({"--descending"}), stored);

    // The exports choose their entries as ls does: what they write is read back.
    struct Export {
        const char* exportCommand;
        const char* importCommand;
        const char* file;
        QStringList options;
        std::pair<int, int> expected;
        int status;
    };
    // The generated phonebook's passwords only look sealed, so the fax data
    // file leaves them out: done in part.
    const std::vector<Export> exports = {
        {"export", "import", "chosen.csv", {"--individuals"}, {3, 0}, 0},
        {"export-bfd", "import-bfd", "chosen.bfd", {"--favourites", "1"}, {2, 0}, 3},
        {"export-vcard", "import-vcard", "chosen.vcf", {"--favourites", "0", "--individuals"}, {1, 0}, 0},
    };
    for (const Export& e : exports) {
        SCOPED_TRACE(e.file);
        Outcome exported = cli(QStringList{e.exportCommand, book, path(e.file)} + e.options);
        ASSERT_EQ(exported.status, e.status) << exported.err.toStdString();
        const QString target = path("target.kdt2");
        QFile::remove(target);
        ASSERT_EQ(cli({"create", target}).status, 0);
        // The import's status is not checked; the counts read back are what show which entries
        // each export chose.
        cli({e.importCommand, target, path(e.file)});
        EXPECT_EQ(counts(target), e.expected);
    }
    // The two options together are a usage error, found before any file is written.
    Outcome both = cli({"export", book, path("x.csv"), "--groups", "--individuals"});
    EXPECT_EQ(both.status, 2);
    EXPECT_FALSE(QFile::exists(path("x.csv")));
}

}  // namespace
