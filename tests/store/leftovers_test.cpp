// What a process that ended mid-save or mid-edit leaves behind: save files
// beside the phonebook go at the next save; working copies are named after
// their maker and their phonebook and are found once the maker is gone.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "store_test_support.h"
#include "working_copy_name.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/store_recovery.h"

namespace storetest {
namespace {

using Leftovers = StoreTest;
namespace fs = std::filesystem;

bool exists(const std::string& path) {
    return ::access(path.c_str(), F_OK) == 0;
}

TEST_F(Leftovers, ASaveRemovesSaveFilesNoSaverHolds) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt").c_str()), 0);
    ASSERT_NE(addEntry(entry("One", "one")), 0);
    const std::string dead = path(".a.kdt.zentorix-save-Ab12Cd");
    const std::string live = path(".a.kdt.zentorix-save-Xy34Zw");
    const std::string otherBook = path(".b.kdt.zentorix-save-Ab12Cd");
    const std::string notOurs = path(".a.kdt.zentorix-save-Ab12Cd.bak");
    for (const std::string& file : {dead, live, otherBook, notOurs}) writeBytes(file, Bytes(100, 'x'));
    // A saver still at work holds a lock on its file.
    const int held = ::open(live.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(zentorix::platform::lockExclusive(held), zentorix::platform::LockResult::Locked);

    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    EXPECT_FALSE(exists(dead));
    EXPECT_TRUE(exists(live));
    EXPECT_TRUE(exists(otherBook));
    EXPECT_TRUE(exists(notOurs));
    ::close(held);

    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(TL_closeAndFileName(path("a.kdt").c_str(), 1, 0x5100), 0);
    EXPECT_FALSE(exists(live)) << "its saver is gone now";
    EXPECT_TRUE(exists(otherBook));
}

TEST_F(Leftovers, WorkingCopyNameTellsMakerAndPhonebook) {
    struct Case {
        std::string phonebook;
        bool fullPath;
    };
    const std::string longFolder = root_ + "/" + std::string(200, 'd');
    ASSERT_TRUE(fs::create_directory(longFolder));
    const Case cases[] = {
        {root_ + "/plain.kdt2", true},
        {root_ + "/with space, comma+plus%.kdt2", true},
        {root_ + "/\x93\xfa\x96\x7b.kdt2", true},  // a CP932 name
        {longFolder + "/deep.kdt2", false},        // too long to note in full
    };
    for (const Case& c : cases) {
        writeBytes(c.phonebook, Bytes(1, 0));
        const std::string made = zentorix::store::makeWorkingCopyFile(root_, c.phonebook);
        ASSERT_FALSE(made.empty()) << c.phonebook;
        const std::string name = fs::path(made).filename().string();
        EXPECT_TRUE(name.starts_with("tel")) << name;
        EXPECT_LE(name.size(), 255u);
        zentorix::store::WorkingCopyName parsed;
        ASSERT_TRUE(zentorix::store::parseWorkingCopyName(name, parsed)) << name;
        EXPECT_EQ(parsed.pid, ::getpid());
        EXPECT_EQ(parsed.fullPath, c.fullPath);
        EXPECT_EQ(parsed.phonebook, c.fullPath ? fs::canonical(c.phonebook).string() : "deep.kdt2");
    }
    zentorix::store::WorkingCopyName parsed;
    for (const char* other : {"telAb12Cd.tmp", "tel12-Ab12Cd.tmp", "tel12-Ab12Cd-%4.tmp", "tel-Ab12Cd-a.tmp",
                              "tel12-Ab12Cd-a b.tmp", "x12-Ab12Cd-a.tmp"}) {
        EXPECT_FALSE(zentorix::store::parseWorkingCopyName(other, parsed)) << other;
    }
}

TEST_F(Leftovers, WorkingCopyOfAProcessThatEndedIsFound) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt").c_str()), 0);
    ASSERT_NE(addEntry(entry("One", "one")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);

    // A child changes the phonebook, brings its working copy up to date, makes
    // one more change and ends without closing it.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool changed = TL_openDataBase(path("a.kdt").c_str()) == 0 && addEntry(entry("Two", "two")) == 2 &&
                             TL_checkpointWorkingCopy() == 0 && addEntry(entry("Three", "three")) == 3;
        ::_exit(changed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // This process has a working copy of its own, in use: it is not listed.
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(TL_setWriteFlag(), 0);
    ASSERT_EQ(privateTempFiles().size(), 2u);

    const auto left = zentorix::store::findLeftWorkingCopies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].pid, child);
    EXPECT_EQ(left[0].phonebook, fs::canonical(path("a.kdt")).string());
    EXPECT_TRUE(left[0].fullPath);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);

    // It opens as a sound phonebook holding the changes up to the checkpoint;
    // the phonebook file itself was never touched.
    ASSERT_EQ(TL_openDataBase(left[0].path.c_str()), 0);
    EXPECT_EQ(TL_checkDataBase(nullptr), 0);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 1), 0);
    EXPECT_STREQ(r.name, "One");
    ASSERT_EQ(TL_readKojin(&r, 2), 0);
    EXPECT_STREQ(r.name, "Two");
    EXPECT_EQ(TL_IsDeletedIndex(3), 1) << "made after the checkpoint";
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    EXPECT_EQ(TL_IsDeletedIndex(2), 1);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);
}

// A checkpoint without a change, or of a closed store, writes nothing and
// says so; after it the phonebook saves as before.
TEST_F(Leftovers, CheckpointWithoutAWorkingCopyChangesNothing) {
    EXPECT_EQ(TL_checkpointWorkingCopy(), -1);
    ASSERT_EQ(TL_createDataBase(path("a.kdt").c_str()), 0);
    ASSERT_NE(addEntry(entry("One", "one")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const Bytes before = readBytes(path("a.kdt"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    EXPECT_EQ(TL_checkpointWorkingCopy(), 0);
    EXPECT_EQ(privateTempFiles().size(), 0u);
    ASSERT_NE(addEntry(entry("Two", "two")), 0);
    EXPECT_EQ(TL_checkpointWorkingCopy(), 0);
    EXPECT_EQ(readBytes(path("a.kdt")), before);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 2), 0);
    EXPECT_STREQ(r.name, "Two");
    EXPECT_EQ(TL_checkDataBase(nullptr), 0);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);
}

}  // namespace
}  // namespace storetest
