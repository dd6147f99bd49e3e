// Opening, the working copy, closing and saving under another name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "store_test_support.h"
#include "zentorix/platform/file_lock.h"

namespace storetest {
namespace {

// Fixture whose makeStore gives each test a fresh, closed store file, so that opening, saving and
// discarding can be checked against that file's bytes.
class Lifecycle : public StoreTest {
protected:
    // A store file with two entries, closed.
    void makeStore(const std::string& file) {
        ASSERT_EQ(TL_createDataBase(file.c_str()), 0);
        // On a new store, ids are handed out from 1 in order. The two entries are expected as 1
        // and 2, and later tests count on entry 3 being the next add.
        ASSERT_EQ(addEntry(entry("One", "one")), 1);
        ASSERT_EQ(addEntry(entry("Two", "two")), 2);
        // A first argument of 0 keeps the changes and 1 throws them away. The second value ends up
        // at byte offset 16 of the saved header, as the later tests read back.
        ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    }
};

// Reading alone never makes a working copy. With no change made, even a keeping close leaves the
// file byte for byte as it was.
TEST_F(Lifecycle, ReadingOnlyLeavesTheFileAndNoTemporaryFile) {
    makeStore(path("a.kdt"));
    const Bytes before = readBytes(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 2), 0);
    EXPECT_STREQ(r.name, "Two");
    // 0x7777 never reaches offset 16, because nothing changed and so nothing is written.
    EXPECT_EQ(TL_closeDataBase(0, 0x7777), 0);
    EXPECT_EQ(readBytes(path("a.kdt")), before);
    EXPECT_TRUE(privateTempFiles().empty());
}

// The first change makes the working copy in the private temporary folder and leaves the store
// file alone. A discarding close deletes the copy and keeps no change.
TEST_F(Lifecycle, DiscardDropsTheWorkingCopy) {
    makeStore(path("a.kdt"));
    const Bytes before = readBytes(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    EXPECT_EQ(privateTempFiles().size(), 1u) << "the working copy";
    EXPECT_EQ(readBytes(path("a.kdt")), before) << "changes go to the working copy";
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);
    EXPECT_EQ(readBytes(path("a.kdt")), before);
    EXPECT_TRUE(privateTempFiles().empty());
}

// Keeping changes rewrites the store as a new file. Afterwards the root folder holds only the
// store file and the private temporary folder, with no save file left beside it.
TEST_F(Lifecycle, KeepingChangesWritesACompactedFile) {
    makeStore(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    KojinRecord r = entry("Uno", "uno");
    uint16_t id = 1;
    // Id 1 names an entry that already exists, so this call replaces it. The count at offset 8
    // therefore stays 2, not 3.
    ASSERT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), 0);
    EXPECT_EQ(TL_closeDataBase(0, 0x5432), 0);
    const Bytes b = readBytes(path("a.kdt"));
    EXPECT_EQ(text(b, 0, 8), "TVPL0400");
    EXPECT_EQ(u16(b, 16), 0x5432);
    EXPECT_EQ(u16(b, 8), 2);
    EXPECT_TRUE(privateTempFiles().empty());
    EXPECT_EQ(filesIn(root_).size(), 2u) << "only the store file and the temporary folder";
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(TL_readKojin(&r, 1), 0);
    EXPECT_STREQ(r.name, "Uno");
}

// setWriteFlag marks the store as changed without any record edit. The next keeping close then
// writes, with 0x5999 at offset 16.
TEST_F(Lifecycle, SetWriteFlagMakesTheNextCloseSave) {
    makeStore(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    EXPECT_EQ(TL_setWriteFlag(), 0);
    EXPECT_EQ(TL_closeDataBase(0, 0x5999), 0);
    EXPECT_EQ(u16(readBytes(path("a.kdt")), 16), 0x5999);
}

// An exclusive lock held by another descriptor makes open return -3 and seqOpen return -1. Once
// that descriptor is closed, its lock goes with it and open succeeds.
TEST_F(Lifecycle, FileLockedByAnotherProgramIsInUse) {
    makeStore(path("a.kdt"));
    const int other = ::open(path("a.kdt").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
    ASSERT_EQ(zentorix::platform::lockExclusive(other), zentorix::platform::LockResult::Locked);
    EXPECT_EQ(TL_openDataBase(path("a.kdt").c_str()), -3);
    uint16_t individuals = 0, groups = 0;
    EXPECT_EQ(TL_seqOpen(path("a.kdt").c_str(), &individuals, &groups), -1);
    ::close(other);
    EXPECT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
}

// Only one store may be open at a time. A second open or a create returns -1, the create makes no
// file, and store a stays open and readable.
TEST_F(Lifecycle, OpenAndCreateRefuseWhileAStoreIsOpen) {
    makeStore(path("a.kdt"));
    makeStore(path("b.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    EXPECT_EQ(TL_openDataBase(path("b.kdt").c_str()), -1);
    EXPECT_EQ(TL_createDataBase(path("c.kdt").c_str()), -1);
    EXPECT_EQ(::access(path("c.kdt").c_str(), F_OK), -1);
    KojinRecord r{};
    EXPECT_EQ(TL_readKojin(&r, 1), 0);
    EXPECT_STREQ(r.name, "One");
}

// A missing file, a folder, or a create into a missing folder each return -7. A null path returns
// -1.
TEST_F(Lifecycle, FilesThatCannotBeOpenedOrCreated) {
    EXPECT_EQ(TL_openDataBase(path("missing.kdt").c_str()), -7);
    EXPECT_EQ(TL_openDataBase(root_.c_str()), -7) << "a folder";
    EXPECT_EQ(TL_createDataBase(path("no/such/dir.kdt").c_str()), -7);
    EXPECT_EQ(TL_openDataBase(nullptr), -1);
}

// With no store open, each call here returns -1 except TL_IsDeletedIndex, which reports 0. No call
// writes anything: the root holds only the temporary folder.
TEST_F(Lifecycle, ClosedStoreRefusesEveryOperation) {
    KojinRecord r = entry("x", "x");
    GroupRecord g = group("g", "g");
    EntrySummary s{};
    uint16_t id = 0, a = 0, b = 0, c = 0;
    char names[80] = {};
    const uint16_t order[1] = {0};
    EXPECT_EQ(TL_closeDataBase(0, 0), -1);
    EXPECT_EQ(TL_closeAndFileName(path("x.kdt").c_str(), 1, 0), -1);
    EXPECT_EQ(TL_setWriteFlag(), -1);
    EXPECT_EQ(TL_getFileVersion(&a), -1);
    EXPECT_EQ(TL_readDataCount(&a, &b, &c), -1);
    EXPECT_EQ(TL_readKojin(&r, 1), -1);
    EXPECT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), -1);
    EXPECT_EQ(TL_delKojin(1), -1);
    EXPECT_EQ(TL_IsDeletedIndex(1), 0);
    EXPECT_EQ(TL_openGroup(16385), -1);
    EXPECT_EQ(TL_readGroupData(&g, nullptr), -1);
    EXPECT_EQ(TL_writeGroup(&g, &id, 0, nullptr, 0, 0, 0), -1);
    EXPECT_EQ(TL_delGroupData(16385), -1);
    EXPECT_EQ(TL_DelMemberInGroup(1, 16385), -1);
    EXPECT_EQ(TL_openTag(1), -1);
    EXPECT_EQ(TL_readOkonomi(1, names), -1);
    EXPECT_EQ(TL_writeOkonomi(1, "x"), -1);
    EXPECT_EQ(TL_beginSRCH(&a), -1);
    EXPECT_EQ(TL_readSrchData(&s), -1);
    EXPECT_EQ(TL_CSVSortWrite(path("x.csv").c_str(), order, order, ""), -1);
    EXPECT_EQ(filesIn(root_).size(), 1u);
}

// Flag 1 keeps the old file unchanged and flag 0 deletes it. In both cases the new file holds all
// three entries and the given header value, and the store ends up closed.
TEST_F(Lifecycle, SaveAsWritesTheNewFileAndDeletesTheOldUnlessKept) {
    struct Case {
        uint32_t flags;
        bool oldKept;
    } cases[] = {{1, true}, {0, false}};
    for (const Case& c : cases) {
        makeStore(path("old.kdt"));
        const Bytes old = readBytes(path("old.kdt"));
        ASSERT_EQ(TL_openDataBase(path("old.kdt").c_str()), 0);
        ASSERT_EQ(addEntry(entry("Three", "three")), 3);
        ASSERT_EQ(TL_closeAndFileName(path("new.kdt").c_str(), c.flags, 0x5123), 0);
        const Bytes b = readBytes(path("new.kdt"));
        EXPECT_EQ(text(b, 0, 8), "TVPL0400");
        EXPECT_EQ(u16(b, 8), 3);
        EXPECT_EQ(u16(b, 16), 0x5123);
        EXPECT_EQ(::access(path("old.kdt").c_str(), F_OK) == 0, c.oldKept);
        if (c.oldKept) {
            EXPECT_EQ(readBytes(path("old.kdt")), old);
        }
        EXPECT_TRUE(privateTempFiles().empty());
        EXPECT_EQ(TL_getFileVersion(nullptr), -1) << "the store is closed";
        ::unlink(path("new.kdt").c_str());
    }
}

// Even with flags 0, a save-as onto the store's own path leaves that file in place, now holding
// the three entries.
TEST_F(Lifecycle, SaveAsOverTheStoreFileItselfKeepsIt) {
    makeStore(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    ASSERT_EQ(TL_closeAndFileName(path("a.kdt").c_str(), 0, 0x5100), 0);
    EXPECT_EQ(u16(readBytes(path("a.kdt")), 8), 3);
}

// closeAndFileName2 also closes the store, which is why the test opens it again before the second
// save. Flags 1 gives a KDPL0300 file. Flags 3 gives a KDTL0200 file in which the IP entry is
// gone, the count is 1 and its slot is zero.
TEST_F(Lifecycle, SaveAsWithoutChangesAndWithIpPurge) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt").c_str()), 0);
    KojinRecord ip = entry("Ip", "ip", "198.51.100.7");
    ip.addressType = 1;
    ASSERT_EQ(addEntry(entry("Plain", "plain")), 1);
    ASSERT_EQ(addEntry(ip), 2);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(TL_closeAndFileName2(path("plain.kdt").c_str(), 1, 0x5100, 1), 0);
    EXPECT_EQ(text(readBytes(path("plain.kdt")), 0, 8), "KDPL0300");
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(TL_closeAndFileName2(path("purged.kdt").c_str(), 3, 0x5100, 1), 0);
    const Bytes b = readBytes(path("purged.kdt"));
    EXPECT_EQ(text(b, 0, 8), "KDTL0200");
    EXPECT_EQ(u16(b, 8), 1);
    EXPECT_EQ(u16(b, 18), 0);
    EXPECT_EQ(b[136], 0) << "the IP entry's slot is free";
}

// Both targets fail with -7, one because its folder is missing and one because its folder is a
// plain file. Each time the store stays open with its working copy, so a later save to a good path
// still holds entry 3.
TEST_F(Lifecycle, SaveAsIntoAnUnwritableFolderKeepsTheStoreOpen) {
    makeStore(path("a.kdt"));
    writeBytes(path("plainfile"), Bytes{1});
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    for (const std::string& target : {path("missing/x.kdt"), path("plainfile/x.kdt")}) {
        EXPECT_EQ(TL_closeAndFileName(target.c_str(), 1, 0x5100), -7);
        KojinRecord r{};
        EXPECT_EQ(TL_readKojin(&r, 3), 0) << "still open with its working copy";
    }
    ASSERT_EQ(TL_closeAndFileName(path("b.kdt").c_str(), 1, 0x5100), 0);
    EXPECT_EQ(u16(readBytes(path("b.kdt")), 8), 3);
}

// Opening through a symlink, the save writes to the file the link points at. The link stays a link
// and the target keeps its 0640 mode.
TEST_F(Lifecycle, SavePreservesTheFileModeAndFollowsALink) {
    makeStore(path("a.kdt"));
    ASSERT_EQ(::chmod(path("a.kdt").c_str(), 0640), 0);
    ASSERT_EQ(::symlink(path("a.kdt").c_str(), path("link.kdt").c_str()), 0);
    ASSERT_EQ(TL_openDataBase(path("link.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    struct stat st {};
    ASSERT_EQ(::lstat(path("link.kdt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat(path("a.kdt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(u16(readBytes(path("a.kdt")), 8), 3);
}

// Pointing TMPDIR at a plain file makes the working copy fail on the first change, which returns
// -7. From then on reads, setWriteFlag and keeping closes return -1, only a discarding close
// succeeds, and the store file is untouched.
TEST_F(Lifecycle, FailedWorkingCopyLeavesTheStoreSwitchingUntilDiscarded) {
    makeStore(path("a.kdt"));
    const Bytes before = readBytes(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    // The private temporary folder cannot be made under a plain file.
    writeBytes(path("notadir"), Bytes{1});
    ::setenv("TMPDIR", path("notadir").c_str(), 1);
    KojinRecord r = entry("Three", "three");
    uint16_t id = 0;
    EXPECT_EQ(TL_writeKojin(&r, &id, 0xFFFF, 0), -7);
    EXPECT_EQ(TL_readKojin(&r, 1), -1) << "no file is open any more";
    EXPECT_EQ(TL_setWriteFlag(), -1);
    EXPECT_EQ(TL_closeDataBase(0, 0x5100), -1);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0) << "discarding recovers";
    EXPECT_EQ(readBytes(path("a.kdt")), before);
    ::setenv("TMPDIR", (root_ + "/tmp").c_str(), 1);
    EXPECT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
}

// The name is written into a 260-byte buffer. The file is made at once under the private folder
// with a "tel" prefix, and deleting it twice is not an error.
TEST_F(Lifecycle, TemporaryNamesComeFromThePrivateFolder) {
    char name[260] = {};
    ASSERT_EQ(TL_getTempPathAndName(name), 0);
    const std::string made(name);
    EXPECT_EQ(made.rfind(privateTempDir() + "/tel", 0), 0u) << made;
    EXPECT_EQ(::access(name, F_OK), 0);
    EXPECT_EQ(TL_deleteTempFile(name), 0);
    EXPECT_EQ(::access(name, F_OK), -1);
    EXPECT_EQ(TL_deleteTempFile(name), 0) << "a missing file is no error";
}

// The IP entry is counted both as an individual and in the third count. The delete of group 16385
// succeeding shows that this is the only group's id, and after both deletes every count drops.
TEST_F(Lifecycle, CountsFollowWritesAndDeletes) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt").c_str()), 0);
    KojinRecord ip = entry("Ip", "ip", "198.51.100.7");
    ip.addressType = 1;
    ASSERT_EQ(addEntry(entry("A", "a")), 1);
    ASSERT_EQ(addEntry(ip), 2);
    ASSERT_NE(addGroup(group("G", "g"), {1, 2}), 0);
    uint16_t individuals = 0, groups = 0, ipFax = 0;
    ASSERT_EQ(TL_readDataCount(&individuals, &groups, &ipFax), 0);
    EXPECT_EQ(individuals, 2);
    EXPECT_EQ(groups, 1);
    EXPECT_EQ(ipFax, 1);
    ASSERT_EQ(TL_delKojin(2), 0);
    ASSERT_EQ(TL_delGroupData(16385), 0);
    ASSERT_EQ(TL_readDataCount(&individuals, &groups, &ipFax), 0);
    EXPECT_EQ(individuals, 1);
    EXPECT_EQ(groups, 0);
    EXPECT_EQ(ipFax, 0);
}

}  // namespace
}  // namespace storetest
