// The import of another phonebook file against the real store library.
#include "zentorix/interchange/phonebook_import/phonebook_import.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "import_test_support.h"
#include "zentorix/test_support/phonebook_fixture.h"

using namespace zentorix;
using namespace zentorix::interchange;
using namespace zentorix::interchange::phonebook_import;
using namespace zentorix::import_testing;

namespace {

constexpr std::int16_t kNewFormat = 2;  // "TVPL" "0400"
constexpr std::int16_t kOldFormat = 1;  // "KDPL" "0300" / "KDTL" "0200"

// members are positions in the record list given to buildOther; buildOther turns them into the ids
// those records were written under.
struct OtherGroup {
    std::string name;
    std::vector<std::size_t> members;  // indices into the records
    std::uint16_t year = 2020;
};

std::string fileBytes(const std::string& path) {
    // Reads the whole file as bytes; a file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void putBytes(const std::string& path, const std::string& bytes) {
    // Truncates first, so the new bytes replace the whole earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class PhonebookImport : public StoreTest {
protected:
    // Saves a phonebook of its own at path and opens the target phonebook
    // (a new one unless it is given).
    void buildOther(const std::string& path, const std::vector<KojinRecord>& records,
                    const std::vector<OtherGroup>& groups = {}, std::int16_t format = kNewFormat) {
        // Closes whatever phonebook is open before the other file is created in its place.
        ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
        ASSERT_EQ(api().TL_createDataBase(path.c_str()), 0);
        std::vector<std::uint16_t> ids;
        for (const KojinRecord& record : records) ids.push_back(write(record));
        for (const OtherGroup& group : groups) {
            std::vector<std::uint16_t> members;
            for (std::size_t index : group.members) members.push_back(ids[index]);
            writeGroup(group.name, "", members, group.year);
        }
        ASSERT_EQ(api().TL_closeDataBase2(0, kVersion, format), 0);
        // targets_ counts the calls, so each call in one test, such as each pass of a loop, gets
        // its own empty target: target1, target2 and so on.
        target_ = store.path(("target" + std::to_string(++targets_) + ".kdt2").c_str());
        ASSERT_EQ(api().TL_createDataBase(target_.c_str()), 0);
    }
    // Imports path into the phonebook that is open. material defaults to the shared test material,
    // and plainDocument tells the import that the open document still holds plain passwords.
    PhonebookImportResult merge(const std::string& path, const RunKeyMaterial* material = &testMaterial(),
                                bool plainDocument = false) {
        PhonebookImportOptions options;
        options.sealWith = material;
        options.documentHoldsPlainPasswords = plainDocument;
        options.writerVersion = kVersion;
        return mergePhonebook(api(), path, options);
    }
    std::size_t filesUnder(const std::string& dir) {
        std::size_t count = 0;
        // Counts regular files at any depth. A refused import must leave this count unchanged.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) count += entry.is_regular_file();
        return count;
    }

    std::string target_;
    int targets_ = 0;
};

KojinRecord withPasswords(std::string_view name, std::string_view box, std::string_view pCode) {
    // The fax number is 0 followed by the name, so entries with different names never share a
    // number.
    KojinRecord record = person(name, "", "0" + std::string(name));
    record.detailKind = 1;
    put(record.boxId, "1");
    put(record.boxPassword, box);
    put(record.pCode, pCode);
    return record;
}

TEST_F(PhonebookImport, AFileWhoseEntriesAndGroupsAllExistAddsNothing) {
    const std::string other = store.path("other.kdt2");
    // The target is a byte copy of the other file. Both entries therefore count as duplicates and
    // the group as a group duplicate, and modified stays false.
    buildOther(other, {person("A", "a", "01"), person("B", "b", "02")}, {{"Both", {0, 1}}});
    // The target is a copy of the same phonebook.
    ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
    const std::string target = store.path("same.kdt2");
    std::filesystem::copy_file(other, target);
    ASSERT_EQ(api().TL_openDataBase(target.c_str()), 0);
    const std::vector<std::uint16_t> before = listed();

    PhonebookImportResult result = merge(other);
    EXPECT_EQ(result.status, PhonebookImportStatus::Completed);
    EXPECT_EQ(result.messageId(), 0);
    EXPECT_EQ(result.entriesAdded, 0u);
    EXPECT_EQ(result.duplicates, 2u);
    EXPECT_EQ(result.groupsAdded, 0u);
    EXPECT_EQ(result.groupDuplicates, 1u);
    EXPECT_FALSE(result.modified);
    EXPECT_EQ(listed(), before);
}

// The summary's pointer to Edit > Check Phonebook: entries added whose number
// is an existing entry's written differently; the same bytes are no other spelling.
TEST_F(PhonebookImport, EntriesWithAnExistingNumberInAnotherSpellingAreCounted) {
    const std::string other = store.path("spellings.kdt2");
    buildOther(other, {person("A2", "a", "0312345678"), person("C", "c", "06-1111-2222"),
                       person("D", "d", "\x82\x4f\x82\x55\x81\x7c\x82\x50\x82\x50\x82\x50\x82\x50\x81\x7c"
                                        "\x82\x51\x82\x51\x82\x51\x82\x51"),
                       person("E", "e", "045-200-1111")});
    write(person("A", "a", "03-1234-5678"));
    write(person("B", "b", "06-1111-2222"));
    // All four are added. C has the same bytes as B's number, so it is not counted as respelled; E
    // matches no number.
    PhonebookImportResult result = merge(other);
    EXPECT_EQ(result.entriesAdded, 4u);
    EXPECT_EQ(result.respelled, 2u);  // A2 and the full-width D
}

TEST_F(PhonebookImport, GroupMembersMapToNewOrExistingEntriesOnce) {
    const std::string other = store.path("other.kdt2");
    // Dups lists B, A, B. B and A already exist, so they map to the existing ids and the second B
    // is dropped. Mixed's C is the one new entry.
    buildOther(other, {person("A", "a", "01"), person("B", "b", "02"), person("C", "c", "03")},
               {{"Dups", {1, 0, 1}}, {"Mixed", {2, 0}}});
    const std::uint16_t existingB = write(person("B", "b", "02"));
    const std::uint16_t existingA = write(person("A", "a", "01"));

    PhonebookImportResult result = merge(other);
    EXPECT_EQ(result.status, PhonebookImportStatus::Completed);
    EXPECT_EQ(result.entriesAdded, 1u);
    EXPECT_EQ(result.duplicates, 2u);
    EXPECT_EQ(result.groupsAdded, 2u);
    EXPECT_EQ(result.membersDropped, 1u);  // the repeated B
    const std::vector<std::uint16_t> groups = listedGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(memberIds(groups[0]), (std::vector<std::uint16_t>{existingB, existingA}));
    EXPECT_EQ(memberNames(groups[1]), (std::vector<std::string>{"C", "A"}));
}

// Whether a password is sealed is decided by the value, not by the name of
// the file: old-format files may already hold sealed values, and a renamed
// file must not have its sealed values sealed a second time.
TEST_F(PhonebookImport, PasswordsEndUpSealedOnceWhateverTheFormatAndName) {
    const std::string sealedBox = sealed("1234");
    const std::string sealedCode = sealed("98765");
    struct Case {
        const char* file;
        std::int16_t format;
        const char* magic;
        bool plainInFile;
    };
    // The file names and formats are mixed against plainInFile, which chooses between the plain
    // values and their sealed forms. The result therefore cannot depend on the extension.
    const Case cases[] = {
        {"old_plain.kdt", kOldFormat, "KDTL", true},    {"old_sealed.kdt", kOldFormat, "KDTL", false},
        {"old_renamed.kdt2", kOldFormat, "KDTL", true}, {"new_renamed.kdt", kNewFormat, "TVPL", false},
        {"new.kdt2", kNewFormat, "TVPL", false},
    };
    for (const Case& c : cases) {
        const std::string other = store.path(c.file);
        buildOther(other,
                   {c.plainInFile ? withPasswords("P", "1234", "98765") : withPasswords("P", sealedBox, sealedCode)},
                   {}, c.format);
        // The saved file's first four bytes must be the chosen format's magic, so the file really
        // is in that format whatever its extension.
        ASSERT_EQ(fileBytes(other).substr(0, 4), c.magic) << c.file;

        PhonebookImportResult result = merge(other);
        EXPECT_EQ(result.status, PhonebookImportStatus::Completed) << c.file;
        // A plain file seals its two passwords, an already sealed file seals none, and opening the
        // stored values gives the plain passwords either way.
        EXPECT_EQ(result.passwordsSealed, c.plainInFile ? 2u : 0u) << c.file;
        EXPECT_EQ(result.passwordsLeftOut, 0u) << c.file;
        ASSERT_EQ(listedIndividuals().size(), 1u) << c.file;
        const KojinRecord stored = read(listedIndividuals()[0]);
        EXPECT_EQ(opened(stored.boxPassword), "1234") << c.file;
        EXPECT_EQ(opened(stored.pCode), "98765") << c.file;
        if (!c.plainInFile) {
            // Sealed values from the file are stored byte for byte, not sealed a second time.
            EXPECT_EQ(std::string(stored.boxPassword), sealedBox) << c.file;
            EXPECT_EQ(std::string(stored.pCode), sealedCode) << c.file;
        }
    }
}

TEST_F(PhonebookImport, APasswordThatCannotBeSealedIsLeftOutAndCounted) {
    const std::string other = store.path("old.kdt");
    buildOther(other, {withPasswords("P", "1234", "98765"), withPasswords("Q", "1234567", "")}, {}, kOldFormat);
    // Default-constructed and never made, so nothing can be sealed. P's two passwords and Q's
    // mailbox password are all left out, three in all, and every stored password is empty.
    RunKeyMaterial notReady;
    PhonebookImportResult result = merge(other, &notReady);
    EXPECT_EQ(result.entriesAdded, 2u);
    EXPECT_EQ(result.passwordsLeftOut, 3u);
    for (std::uint16_t id : listedIndividuals()) {
        EXPECT_STREQ(read(id).boxPassword, "");
        EXPECT_STREQ(read(id).pCode, "");
    }

    // With material, only the value too long for the field is left out.
    ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
    ASSERT_EQ(api().TL_createDataBase(store.path("again.kdt2").c_str()), 0);
    PhonebookImportResult sealedRun = merge(other);
    EXPECT_EQ(sealedRun.passwordsSealed, 2u);
    // With material, Q's seven-digit mailbox password seals too long for the field and is the only
    // value left out.
    EXPECT_EQ(sealedRun.passwordsLeftOut, 1u);
}

TEST_F(PhonebookImport, ADocumentThatStillHoldsPlainPasswordsKeepsThemPlain) {
    const std::string other = store.path("old.kdt");
    buildOther(other, {withPasswords("P", "1234", "98765")}, {}, kOldFormat);
    // Even with material at hand, a document that holds plain passwords gets them stored exactly
    // as the file has them.
    PhonebookImportResult result = merge(other, &testMaterial(), true);
    EXPECT_EQ(result.passwordsSealed, 0u);
    const KojinRecord stored = read(listedIndividuals()[0]);
    EXPECT_STREQ(stored.boxPassword, "1234");
    EXPECT_STREQ(stored.pCode, "98765");
}

TEST_F(PhonebookImport, IpFaxEntriesAreNormalisedAndFavouritesCleared) {
    KojinRecord ip = person("Ip", "", "fax@example.com");
    ip.addressType = 1;
    ip.lineType = 1;
    ip.commMode = 1;
    ip.favourite = 3;
    const std::string other = store.path("other.kdt2");
    buildOther(other, {ip});
    // The IP fax entry keeps its address type and address, while its line type, communication mode
    // and favourite all come back as 0.
    ASSERT_EQ(merge(other).entriesAdded, 1u);
    const KojinRecord stored = read(listedIndividuals()[0]);
    EXPECT_EQ(stored.addressType, 1);
    EXPECT_STREQ(stored.faxNumber, "fax@example.com");
    EXPECT_EQ(stored.lineType, 0);
    EXPECT_EQ(stored.commMode, 0);
    EXPECT_EQ(stored.favourite, 0);
}

TEST_F(PhonebookImport, GroupsKeepTheirFavouritesListWhileEntriesLoseTheirs) {
    const std::string other = store.path("other.kdt2");
    // Built by hand rather than with buildOther, because writeGroup sets no favourite on the
    // group.
    ASSERT_EQ(api().TL_closeDataBase(1, kVersion), 0);
    ASSERT_EQ(api().TL_createDataBase(other.c_str()), 0);
    KojinRecord member = person("Member", "", "01");
    member.favourite = 2;
    std::uint16_t memberId = write(member);
    GroupRecord group{};
    group.regYear = 2020;
    group.favourite = 4;
    put(group.name, "Favoured");
    std::uint16_t groupId = 0;
    ASSERT_EQ(api().TL_writeGroup(&group, &groupId, 1, &memberId, kVersion, 1, 0), 0);
    ASSERT_EQ(api().TL_closeDataBase2(0, kVersion, kNewFormat), 0);
    ASSERT_EQ(api().TL_createDataBase(store.path("target.kdt2").c_str()), 0);

    PhonebookImportResult result = merge(other);
    EXPECT_EQ(result.groupsAdded, 1u);
    EXPECT_EQ(read(listedIndividuals().at(0)).favourite, 0);
    EXPECT_EQ(groupData(listedGroups().at(0)).favourite, 4);
}

TEST_F(PhonebookImport, AFullFileStopsAtTheEntryLimitOfAPhonebookThatHoldsSome) {
    std::vector<KojinRecord> records;
    // The other file holds TL_MAX_INDIVIDUALS entries, and the target already holds three, one
    // equal to records[0]. That one is a duplicate, TL_MAX_INDIVIDUALS - 3 are added, and the last
    // two file entries find no room.
    for (int i = 0; i < TL_MAX_INDIVIDUALS; ++i) records.push_back(test_support::makeIndividual(i));
    const std::string other = store.path("full.kdt2");
    buildOther(other, records);
    write(records[0]);  // a duplicate is found before the limit is looked at
    write(person("Own 1", "", "01"));
    write(person("Own 2", "", "02"));

    PhonebookImportResult result = merge(other);
    EXPECT_EQ(result.status, PhonebookImportStatus::StoppedAtEntryLimit);
    EXPECT_EQ(result.message, (ImportMessage{kMessageEntryLimit, 0, 0}));
    EXPECT_EQ(result.duplicates, 1u);
    EXPECT_EQ(result.entriesAdded, static_cast<std::size_t>(TL_MAX_INDIVIDUALS - 3));
    EXPECT_TRUE(result.modified);
    EXPECT_EQ(listedIndividuals().size(), static_cast<std::size_t>(TL_MAX_INDIVIDUALS));
}

TEST_F(PhonebookImport, AFailedImportClosesTheOtherFileSoTheNextImportWorks) {
    const std::string broken = store.path("broken.kdt2");
    buildOther(broken, {person("A", "", "01"), person("B", "", "02")});
    // Point the second entry's record past the end of the file.
    std::string bytes = fileBytes(broken);
    const std::size_t offsetOfSecond = 128 + 8 + 4;
    // Overwrites four bytes in place, so the file keeps its size.
    bytes.replace(offsetOfSecond, 4, std::string("\xF0\xFF\xFF\x0F", 4));
    putBytes(broken, bytes);

    PhonebookImportResult failed = merge(broken);
    EXPECT_EQ(failed.status, PhonebookImportStatus::StoreFailed);
    // The failure is reported as a read failure of the import operation, with the detail value the
    // store gave.
    EXPECT_EQ(failed.message, (ImportMessage{kMessageReadFailed, kPhonebookImportOperation, 49}));
    // The whole file is read before anything is written: a failed import changes nothing.
    EXPECT_EQ(failed.entriesAdded, 0u);
    EXPECT_FALSE(failed.modified);
    EXPECT_TRUE(listed().empty());

    const std::string good = store.path("good.kdt2");
    // Builds a good file, then reopens the earlier target before importing from it; this import
    // must complete and add one entry.
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);
    ASSERT_EQ(api().TL_createDataBase(good.c_str()), 0);
    write(person("C", "", "03"));
    ASSERT_EQ(api().TL_closeDataBase(0, kVersion), 0);
    ASSERT_EQ(api().TL_openDataBase(target_.c_str()), 0);
    PhonebookImportResult next = merge(good);
    EXPECT_EQ(next.status, PhonebookImportStatus::Completed);
    EXPECT_EQ(next.entriesAdded, 1u);
}

TEST_F(PhonebookImport, FilesThatFailThePreCheckAreRefusedBeforeAnythingIsWritten) {
    const std::string other = store.path("other.kdt2");
    // One group is dated 2001 and one 2010; both must import from the unaltered file at the end.
    buildOther(other, {person("A", "", "01")}, {{"Old", {0}, 2001}, {"Recent", {0}, 2010}});
    const std::string bytes = fileBytes(other);

    std::string badVersion = bytes;
    // Replaces bytes 4 to 7 with a different version text.
    badVersion.replace(4, 4, "0900");
    putBytes(store.path("version.kdt2"), badVersion);
    std::string unstamped = bytes;
    std::size_t stamps = 0;
    // Clears the first byte of each occurrence of the four-byte pattern. The saved file must hold
    // exactly two occurrences.
    for (std::size_t at = 0; (at = unstamped.find(std::string("\x1F\x7F\x0F\x00", 4), at)) != std::string::npos;) {
        unstamped[at] = '\0';
        ++stamps;
    }
    ASSERT_EQ(stamps, 2u);
    putBytes(store.path("unstamped.kdt2"), unstamped);
    putBytes(store.path("text.kdt2"), "not a phonebook at all");

    struct Case {
        std::string path;
        PhonebookImportStatus status;
        int message;
    };
    // Three altered or foreign files and one missing path. Each is refused with its status and
    // message, the phonebook stays empty, and the folder keeps its file count.
    const Case cases[] = {
        {store.path("version.kdt2"), PhonebookImportStatus::NotImportable, kMessageBadVersion},
        {store.path("unstamped.kdt2"), PhonebookImportStatus::NotImportable, kMessageNotImportable},
        {store.path("text.kdt2"), PhonebookImportStatus::NotImportable, kMessageNotImportable},
        {store.path("missing.kdt2"), PhonebookImportStatus::FileNotFound, kMessageFileNotFound},
    };
    const std::string folder = store.dir.path().toStdString();
    const std::size_t files = filesUnder(folder);
    for (const Case& c : cases) {
        PhonebookImportResult result = merge(c.path);
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.messageId(), c.message) << c.path;
        EXPECT_TRUE(listed().empty()) << c.path;
        EXPECT_EQ(filesUnder(folder), files) << c.path << ": the checked copy stays behind";
    }
    // The group dated before 2004 needs no mark; the whole file imports.
    EXPECT_EQ(merge(other).groupsAdded, 2u);
}

}  // namespace
