// zentorix-cli check --numbers as a whole process: findings and exit status,
// JSON, the region, and --fix-format with its backup copy.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "zentorix/test_support/phonebook_fixture.h"
#include "zentorix/test_support/scratch_dir.h"

namespace ts = zentorix::test_support;

namespace {

// The result of one run of the command-line program. status is its exit code, or -2 when it did
// not exit normally, so a crash never passes for a usage error (2) or for findings (3).
struct Outcome {
    int status = -1;
    QByteArray out;
    QString err;
};

// Returns an empty array when the file cannot be opened. The tests compare these bytes before and
// after a run to show that a check only reads, and that the .bak copy equals the book as it was.
QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Each test gets its own scratch folder. The program runs as a child process whose temporary
// folder and registry folder point into that scratch folder.
class NumberCheckCli : public ::testing::Test {
protected:
    QString path(const char* name) const { return QString::fromStdString(scratch.file(name)); }

    // The default locale is Japanese. A run with no --region therefore takes JP from the locale,
    // and the tests that omit --region depend on that. Passing "C" leaves no region to find.
    Outcome cli(const QStringList& arguments, const QString& locale = QStringLiteral("ja_JP.UTF-8")) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", QString::fromStdString(scratch.path()));
        environment.insert("ZENTORIX_REGISTRY_DIR", path("registry"));
        // These variables are removed so that LANG alone decides the locale, whatever the machine
        // running the tests has set.
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LC_TELEPHONE"}) environment.remove(variable);
        environment.insert("LANG", locale);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(ZENTORIX_CLI_PROGRAM), arguments);
        EXPECT_TRUE(process.waitForFinished(120'000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2, process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // Yamada twice (two spellings of one number) and a number a digit short.
    QString plantedBook() {
        // The first two fax numbers are one number written two ways, so both reduce to the same
        // international form. The third is a digit short. The fourth is valid and distinct, so it
        // never appears as a finding.
        return bookOf("planted.kdt2", {{"Yamada", "03-1234-5678"},
                                       {"Yamada", "0312345678"},
                                       {"Short", "03-1234-567"},
                                       {"Osaka", "06 1234 5678"}});
    }

    // Builds a new phonebook in which only the name and the fax field of each entry are set. The
    // tests expect ids 1, 2, 3… in the order the entries are given, and faxNumbers relies on that
    // order.
    QString bookOf(const char* file, const std::vector<std::pair<const char*, const char*>>& entries) {
        QString book = path(file);
        EXPECT_EQ(TL_createDataBase(QFile::encodeName(book).constData()), TL_OK);
        for (auto [name, fax] : entries) {
            KojinRecord record{};
            std::strcpy(record.name, name);
            std::strcpy(record.faxNumber, fax);
            std::uint16_t id = 0;
            EXPECT_EQ(TL_writeKojin(&record, &id, 0xFFFF, 0), TL_OK);
        }
        EXPECT_EQ(TL_closeDataBase(0, ts::kWriterVersion), TL_OK);
        return book;
    }

    // Reads exactly ids 1 to 4, so it suits only the four-entry books these tests build. Any
    // unreadable id fails the test.
    std::vector<std::string> faxNumbers(const QString& book) {
        std::vector<std::string> numbers;
        EXPECT_EQ(TL_openDataBase(QFile::encodeName(book).constData()), TL_OK);
        for (std::uint16_t id = 1; id <= 4; ++id) {
            KojinRecord record{};
            EXPECT_EQ(TL_readKojin(&record, id), TL_OK);
            numbers.emplace_back(record.faxNumber);
        }
        TL_closeDataBase(1, ts::kWriterVersion);
        return numbers;
    }

    ts::ScratchDir scratch;
};

// Sixty generated entries, with the region taken from the locale. Exit 0 means no finding, and
// nothing at all is written to standard output.
TEST_F(NumberCheckCli, ACleanPhonebookExitsZeroWithNothingPrinted) {
    QString book = path("clean.kdt2");
    ASSERT_TRUE(ts::buildFullPhonebook(book.toStdString(), 60, 4, 5));
    Outcome run = cli({"check", book, "--numbers"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString() << run.out.toStdString();
    EXPECT_TRUE(run.out.isEmpty());
}

// Findings give exit status 3. Each line holds the kind, the field, the number as found or
// normalised, a 0, and then id and name pairs. "03-1234-5678" and "0312345678" both become
// +81312345678, so ids 1 and 2 appear as one duplicate finding.
TEST_F(NumberCheckCli, FindingsAreListedAndExitThree) {
    QString book = plantedBook();
    QByteArray before = bytesOf(book);
    Outcome run = cli({"check", book, "--numbers", "--region", "jp"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("unusable_number\tfax\t03-1234-567\t0\t3\tShort\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("duplicate_entries\tfax\t+81312345678\t0\t1\tYamada\t2\tYamada\n"));
    EXPECT_EQ(run.out.count('\n'), 2);
    EXPECT_FALSE(run.err.isEmpty());
    EXPECT_EQ(bytesOf(book), before);  // reading only

    // This run has no --region, so the region reported in JSON comes from the locale. The findings
    // keep the order of the text output, with the unusable number first.
    Outcome json = cli({"check", book, "--numbers", "--format", "json"});
    EXPECT_EQ(json.status, 3);
    QJsonParseError error{};
    QJsonObject object = QJsonDocument::fromJson(json.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(object["region"].toString(), "JP");  // from the locale
    QJsonArray findings = object["findings"].toArray();
    ASSERT_EQ(findings.size(), 2);
    EXPECT_EQ(findings[1].toObject()["kind"].toString(), "duplicate_entries");
    EXPECT_EQ(findings[1].toObject()["entries"].toArray()[1].toObject()["id"].toInt(), 2);
}

// Findings name the field as show does: an IP fax entry's address is not its fax number.
TEST_F(NumberCheckCli, FindingsNameTheFieldTheyAreAbout) {
    // An addressType of 1 makes the fax field an IP fax address. The Voice entry keeps type 0 and
    // puts its suspect value in the voice number field.
    QString book = path("fields.kdt2");
    ASSERT_EQ(TL_createDataBase(QFile::encodeName(book).constData()), TL_OK);
    struct Planted {
        const char* name;
        std::uint8_t addressType;
        const char* address;
        const char* voice;
    };
    for (const Planted& planted : {Planted{"Host", 1, "bad host!", ""}, Planted{"Wide", 1, "\x82\x50.example.jp", ""},
                                   Planted{"Voice", 0, "03-1234-5678", "\x82\x4f" "3-1111-2222"}}) {
        KojinRecord record{};
        std::strcpy(record.name, planted.name);
        record.addressType = planted.addressType;
        std::strcpy(record.faxNumber, planted.address);
        std::strcpy(record.telNumber, planted.voice);
        std::uint16_t id = 0;
        ASSERT_EQ(TL_writeKojin(&record, &id, 0xFFFF, 0), TL_OK);
    }
    ASSERT_EQ(TL_closeDataBase(0, ts::kWriterVersion), TL_OK);
    Outcome run = cli({"check", book, "--numbers", "--region", "JP"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("bad_ip_address\tip_address\tbad host!\t0\t1\tHost\n")) << run.out.toStdString();
    // Every finding about an IP fax entry's address names that field, never "fax".
    for (const QByteArray& line : run.out.split('\n')) {
        if (line.contains("\tHost") || line.contains("\tWide")) {
            EXPECT_EQ(line.split('\t').value(1), "ip_address") << line.toStdString();
        }
        if (line.contains("\tVoice")) {
            EXPECT_EQ(line.split('\t').value(1), "voice") << line.toStdString();
        }
    }
    // The first JSON finding is Host's, entry 1, so its field must be ip_address and not fax.
    QJsonArray findings = QJsonDocument::fromJson(cli({"check", book, "--numbers", "--region", "JP", "--format", "json"}).out)
                              .object()["findings"]
                              .toArray();
    ASSERT_FALSE(findings.isEmpty());
    EXPECT_EQ(findings[0].toObject()["field"].toString(), "ip_address");
}

// National form rewrites Yamada's "0312345678" and Osaka's "06 1234 5678", which makes two. The
// first Yamada is already national, and the short number stays as it is, so the exit status is
// still 3.
TEST_F(NumberCheckCli, FixFormatBacksUpFirstAndRewritesValidNumbersOnly) {
    QString book = plantedBook();
    QByteArray before = bytesOf(book);
    Outcome run = cli({"check", book, "--numbers", "--fix-format", "national"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();  // the short number remains
    EXPECT_TRUE(run.out.contains("rewritten\t2\n")) << run.out.toStdString();
    EXPECT_EQ(bytesOf(book + ".bak"), before);
    EXPECT_EQ(faxNumbers(book),
              (std::vector<std::string>{"03-1234-5678", "03-1234-5678", "03-1234-567", "06-1234-5678"}));

    // Digits form now changes the three valid numbers, which were all hyphenated by the previous
    // run. The short number is untouched.
    Outcome digits = cli({"check", book, "--numbers", "--fix-format", "digits", "--format", "json"});
    EXPECT_EQ(QJsonDocument::fromJson(digits.out).object()["rewritten"].toInt(), 3);
    EXPECT_EQ(faxNumbers(book), (std::vector<std::string>{"0312345678", "0312345678", "03-1234-567", "0612345678"}));
}

// Only the number is rewritten: the extension or tone-dialled tail and the
// line prefix stay byte for byte, and the check afterwards finds every number
// still diallable and no two entries made one.
TEST_F(NumberCheckCli, FixFormatKeepsExtensionTailsAndLinePrefixes) {
    // In national form only Letter and Outside change, which makes two. In digits form all four
    // lose their hyphens. In international form the outside-line entry has no "+" after its
    // prefix, so it is left out.
    QString book = bookOf("tails.kdt2", {{"Hash", "03-1234-5678#123"},
                                         {"Letter", "0312345678 x12"},
                                         {"Word", "03-1234-5678 ext. 12"},
                                         {"Outside", "0,0312345678"}});
    struct Step {
        const char* form;
        const char* rewritten;
        const char* leftOut;
        std::vector<std::string> after;
    };
    for (const Step& step :
         {Step{"national",
               "rewritten\t2\n",
               "left_out\t0\n",
               {"03-1234-5678#123", "03-1234-5678 x12", "03-1234-5678 ext. 12", "0,03-1234-5678"}},
          Step{"digits",
               "rewritten\t4\n",
               "left_out\t0\n",
               {"0312345678#123", "0312345678 x12", "0312345678 ext. 12", "0,0312345678"}},
          // no "+" after the outside-line prefix: that entry is left as it is, and counted
          Step{"international",
               "rewritten\t3\n",
               "left_out\t1\n",
               {"+81 3-1234-5678#123", "+81 3-1234-5678 x12", "+81 3-1234-5678 ext. 12", "0,0312345678"}}}) {
        Outcome run = cli({"check", book, "--numbers", "--region", "JP", "--fix-format", step.form});
        EXPECT_EQ(run.status, 0) << step.form << run.err.toStdString() << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(step.rewritten)) << step.form << run.out.toStdString();
        EXPECT_TRUE(run.out.contains(step.leftOut)) << step.form << run.out.toStdString();
        EXPECT_EQ(faxNumbers(book), step.after) << step.form;
    }
    // With no --region, the locale supplies JP. Every number that can be rewritten is already
    // international, so nothing is rewritten, and Outside is again counted as left out.
    Outcome json = cli({"check", book, "--numbers", "--fix-format", "international", "--format", "json"});
    QJsonObject object = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(object["rewritten"].toInt(), 0);
    EXPECT_EQ(object["left_out"].toInt(), 1);
}

// A number the form would push past the field's 100 bytes stays as it is and
// is counted; one that lost its trunk "0" is reported and never "repaired".
TEST_F(NumberCheckCli, FixFormatCountsNumbersTooLongForTheField) {
    // full is 11 + 89 = 100 bytes. National form adds two hyphens and makes it 102, which is too
    // long. fits is 98 bytes and becomes exactly 100, so it is rewritten.
    const std::string full = "0312345678," + std::string(89, '1');
    const std::string fits = "0312345678," + std::string(87, '1');
    QString book =
        bookOf("long.kdt2",
               {{"Full", full.c_str()}, {"Fits", fits.c_str()}, {"Lost", "3-1234-5678"}, {"Hidden", "184-0312345678"}});
    // The two rewrites are Fits and Hidden, whose number after the caller-ID prefix gains hyphens.
    // Lost has no trunk "0", so it is reported and stays as it is.
    Outcome run = cli({"check", book, "--numbers", "--region", "JP", "--fix-format", "national"});
    EXPECT_EQ(run.status, 3) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains("unusable_number\tfax\t3-1234-5678\t0\t3\tLost\n")) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("rewritten\t2\nleft_out\t0\ntoo_long\t1\n")) << run.out.toStdString();
    EXPECT_EQ(faxNumbers(book), (std::vector<std::string>{full, "03-1234-5678," + std::string(87, '1'), "3-1234-5678",
                                                          "184-03-1234-5678"}));

    // International form adds three bytes to both 100-byte numbers, which makes too_long 2. Hidden
    // has no "+" after its prefix, so it is left out.
    Outcome json = cli({"check", book, "--numbers", "--fix-format", "international", "--format", "json"});
    QJsonObject object = QJsonDocument::fromJson(json.out).object();
    EXPECT_EQ(object["rewritten"].toInt(), 0) << json.out.toStdString();
    EXPECT_EQ(object["left_out"].toInt(), 1);  // no "+" after the caller-ID prefix
    EXPECT_EQ(object["too_long"].toInt(), 2);
}

// Usage errors exit 2: an unknown form, an unknown region, an unknown output format, and no region
// under locale "C". Naming the region under "C" makes the check run and exit 3. None of these runs
// leaves a backup copy behind.
TEST_F(NumberCheckCli, BadValuesAndAMissingRegionAreUsageErrors) {
    QString book = plantedBook();
    EXPECT_EQ(cli({"check", book, "--numbers", "--fix-format", "pretty"}).status, 2);
    EXPECT_EQ(cli({"check", book, "--numbers", "--region", "XX"}).status, 2);
    EXPECT_EQ(cli({"check", book, "--numbers", "--format", "xml"}).status, 2);
    Outcome noRegion = cli({"check", book, "--numbers"}, QStringLiteral("C"));
    EXPECT_EQ(noRegion.status, 2);
    EXPECT_TRUE(noRegion.err.contains("--region")) << noRegion.err.toStdString();
    EXPECT_EQ(cli({"check", book, "--numbers", "--region", "JP"}, QStringLiteral("C")).status, 3);
    EXPECT_FALSE(QFile::exists(book + ".bak"));
}

}  // namespace
