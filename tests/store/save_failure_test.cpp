// A save that fails at any write step leaves the old file and an open store.
#include <sys/stat.h>
#include <unistd.h>

#include "save_fault_hook.h"
#include "store_test_support.h"

namespace storetest {
namespace {

using SaveFailure = StoreTest;

// A store large enough to take several write chunks.
void fillStore(const std::string& file) {
    ASSERT_EQ(TL_createDataBase(file.c_str()), 0);
    for (int i = 0; i < 300; ++i) {
        // Each entry carries a 60-byte memo and a 400-byte mail address; snprintf cuts either to
        // its field.
        KojinRecord r = entry("Name" + std::to_string(i), "reading");
        std::string memo(60, static_cast<char>('a' + i % 26));
        std::snprintf(r.memo, sizeof r.memo, "%s", memo.c_str());
        std::string mail(400, 'm');
        std::snprintf(r.email, sizeof r.email, "%s", mail.c_str());
        ASSERT_NE(addEntry(r), 0);
    }
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
}

struct SaveKind {
    const char* name;
    bool saveAs;
};

class SaveFailureSteps : public StoreTest, public ::testing::WithParamInterface<SaveKind> {};

TEST_P(SaveFailureSteps, EveryStepLeavesOldOrNewAndTheStoreOpen) {
    const bool saveAs = GetParam().saveAs;
    fillStore(path("a.kdt"));
    const std::string target = saveAs ? path("b.kdt") : path("a.kdt");
    // The save-as target already exists with ten bytes, so a failed save can be seen to leave it
    // as it was.
    if (saveAs) writeBytes(target, Bytes(10, 'o'));
    const Bytes old = readBytes(target);
    ASSERT_EQ(TL_openDataBase(path("a.kdt").c_str()), 0);
    ASSERT_EQ(addEntry(entry("Extra", "extra")), 301);

    auto save = [&] { return saveAs ? TL_closeAndFileName(target.c_str(), 1, 0x5100) : TL_closeDataBase(0, 0x5100); };
    int failures = 0;
    // Step 1, 2, ... is made to fail in turn until a save no longer reaches the failing step.
    for (int step = 1;; ++step) {
        zentorix_test_failSaveStep(step);
        const int16_t code = save();
        if (code == 0) {
            // A success with step n armed means the save ran n - 1 steps, so every earlier step
            // was failed once.
            EXPECT_EQ(zentorix_test_saveStepCount(), step - 1) << "every step was tried";
            break;
        }
        ++failures;
        // Close and save-as report a failed write with different codes, -1 and -7.
        EXPECT_EQ(code, saveAs ? -7 : -1);
        EXPECT_EQ(readBytes(target), old) << "step " << step;
        KojinRecord r{};
        ASSERT_EQ(TL_readKojin(&r, 301), 0) << "the store is still open after step " << step;
        EXPECT_STREQ(r.name, "Extra");
        // The folder holds a.kdt and the tmp folder made by SetUp, plus b.kdt for save-as: 2 or 3
        // names.
        EXPECT_EQ(filesIn(root_).size(), saveAs ? 3u : 2u) << "no temporary file is left beside it";
        // Ends the loop if the save never succeeds.
        ASSERT_LT(step, 100);
    }
    zentorix_test_failSaveStep(0);
    EXPECT_GE(failures, 4) << "several chunks, the flush and the rename";
    const Bytes saved = readBytes(target);
    // The individual count sits at offset 8, where PhonebookImage::counts writes it: the 300
    // filled entries plus the extra one.
    EXPECT_EQ(u16(saved, 8), 301);
    EXPECT_TRUE(privateTempFiles().empty());
    ASSERT_EQ(TL_openDataBase(target.c_str()), 0);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 301), 0);
    EXPECT_STREQ(r.name, "Extra");
}

INSTANTIATE_TEST_SUITE_P(Kinds, SaveFailureSteps, ::testing::Values(SaveKind{"Close", false}, SaveKind{"SaveAs", true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(SaveFailure, CorruptRecordStopsTheSaveWithTheOldFileKept) {
    PhonebookImage image;
    KojinBytes k;
    k.name = "A";
    image.individual(1, 1, 11, k.build());
    image.individual(2, 1, 11, k.build());
    // Slot 2's record is the last thing appended, so its first byte sits at the image size minus
    // the record size.
    image.bytes[image.bytes.size() - k.build().size()] = 9;  // slot 2's record has the wrong kind
    image.counts(2, 0, 0);
    writeBytes(path("c.kdt"), image.bytes);
    ASSERT_EQ(TL_openDataBase(path("c.kdt").c_str()), 0);
    ASSERT_EQ(TL_setWriteFlag(), 0);
    EXPECT_EQ(TL_closeDataBase(0, 0x5100), -1);
    EXPECT_EQ(readBytes(path("c.kdt")), image.bytes);
    EXPECT_EQ(TL_closeDataBase(1, 0x5100), 0);
}

// A save by root keeps the phonebook its user's: the new file takes the
// owner, group and mode of the one it replaces.
TEST_F(SaveFailure, ASaveKeepsTheReplacedFilesOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kOwner = 65534;
    constexpr gid_t kGroup = 65534;
    const std::string book = path("owned.kdt2");
    ASSERT_EQ(TL_createDataBase(book.c_str()), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    ASSERT_EQ(::chown(book.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(book.c_str(), 0640), 0);
    ASSERT_EQ(TL_openDataBase(book.c_str()), 0);
    ASSERT_NE(addEntry(entry("Kept", "kept")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    struct stat st {};
    ASSERT_EQ(::stat(book.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, kOwner);
    EXPECT_EQ(st.st_gid, kGroup);
    // Masking with 07777 compares the permission, setuid, setgid and sticky bits, not the file
    // type.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace storetest
