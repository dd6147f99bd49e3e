// The one way every file is written: whole or not at all, nothing left behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "zentorix/platform/safe_replace.h"
#include "zentorix/test_support/ended_process.h"

namespace fs = std::filesystem;
using namespace zentorix::platform;

namespace {

// Each test gets its own directory from mkdtemp, removed in TearDown. names() lists that directory
// sorted, so a test can assert that no temporary file was left beside the target.
class SafeReplace : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zentorix-replace-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }

    static std::string contents(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(root)) found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }
    static unsigned modeOf(const fs::path& path) {
        struct stat st {};
        // Returns only the permission bits, or 0 when stat fails.
        return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    fs::path root;
};

TEST_F(SafeReplace, WritesANewFileAndReplacesAnOldOneKeepingItsMode) {
    const fs::path target = root / "out.bfd";
    ASSERT_TRUE(replaceFile(target, "first"));
    EXPECT_EQ(contents(target), "first");
    // The umask can only be read by setting it. The mask is set to 022 and the old value restored
    // at once. A new file gets 0666 minus the mask; with 022 that is 0644.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    EXPECT_EQ(modeOf(target), 0666u & ~static_cast<unsigned>(mask));

    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    ASSERT_TRUE(replaceFile(target, std::string(100'000, 'x')));
    EXPECT_EQ(contents(target), std::string(100'000, 'x'));
    // Replacing keeps the old file's mode, 0640, rather than the umask default.
    EXPECT_EQ(modeOf(target), 0640u);
    // An explicit mode overrides the old file's mode.
    ASSERT_TRUE(replaceFile(target, "forced", 0600u));
    EXPECT_EQ(modeOf(target), 0600u);
    EXPECT_EQ(names(), std::vector<std::string>{"out.bfd"});
}

TEST_F(SafeReplace, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    const fs::path target = root / "book.csv";
    ASSERT_TRUE(replaceFile(target, "old"));
    // The callback writes part of the content, then fails with errno set. The result carries that
    // errno, and the target keeps "old".
    ReplaceResult failed = replaceFileWith(target, [](int fd) {
        writeAllTo(fd, "half of the new");
        errno = ENOSPC;
        return false;
    });
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.error, ENOSPC);
    EXPECT_EQ(contents(target), "old");
    EXPECT_EQ(names(), std::vector<std::string>{"book.csv"});
}

TEST_F(SafeReplace, TellsWhyAFileCannotBeWritten) {
    struct Case {
        fs::path path;
        int error;
    };
    fs::create_directory(root / "folder");
    // A missing parent folder gives ENOENT, a folder in place of the file EISDIR, and an empty
    // path ENOENT. None of them leaves a temporary file.
    const std::vector<Case> cases = {
        {root / "missing" / "out.vcf", ENOENT},
        {root / "folder", EISDIR},
        {"", ENOENT},
    };
    for (const Case& c : cases) {
        ReplaceResult result = replaceFile(c.path, "x");
        EXPECT_FALSE(result) << c.path;
        EXPECT_EQ(result.error, c.error) << c.path;
    }
    EXPECT_EQ(names(), std::vector<std::string>{"folder"});
}

TEST_F(SafeReplace, ALinkKeepsPointingAtTheReplacedFile) {
    fs::create_directory(root / "real");
    const fs::path target = root / "real" / "book.vcf";
    ASSERT_TRUE(replaceFile(target, "old"));
    fs::create_symlink(target, root / "link.vcf");
    // Replacing through a symlink writes the file it points to and leaves the link a link.
    ASSERT_TRUE(replaceFile(root / "link.vcf", "new"));
    EXPECT_TRUE(fs::is_symlink(root / "link.vcf"));
    EXPECT_EQ(contents(target), "new");
}

TEST_F(SafeReplace, StaleNewFilesOfAKilledWriterAreRemovedOnRequest) {
    const fs::path target = root / "hive";
    ASSERT_TRUE(replaceFile(target, "settings"));
    std::ofstream(root / ".hive.zentorix-new-0123456789ab") << "cut";
    std::ofstream(root / ".other.zentorix-new-0123456789ab") << "someone else's";
    // Removes only new files whose name begins with the target's own prefix ".hive.zentorix-new-".
    // The file of "other" stays.
    removeStaleReplacements(target);
    EXPECT_EQ(names(), (std::vector<std::string>{".other.zentorix-new-0123456789ab", "hive"}));
}

// A writer killed mid-write leaves its new file; the next replace of the same
// file clears those whose maker has ended, and only those.
TEST_F(SafeReplace, NewFilesOfEndedWritersAreClearedByTheNextReplace) {
    const fs::path target = root / "out.vcf";
    ASSERT_TRUE(replaceFile(target, "old"));
    const std::string ended = std::to_string(zentorix::test_support::endedProcessId());
    const std::string running = std::to_string(::getppid());
    struct Case {
        std::string name;
        bool cleared;
    };
    // New files are named ".<target>.zentorix-new-<pid>-<12 lowercase hex digits>". Only the first
    // entry is cleared: its pid names an ended process and the rest matches exactly. A running
    // parent, this process, a name without a pid, another target, a trailing extra character and
    // uppercase hex all keep their files.
    const std::vector<Case> cases = {
        {".out.vcf.zentorix-new-" + ended + "-0a0c5ab03c46", true},
        {".out.vcf.zentorix-new-" + running + "-0a0c5ab03c46", false},  // its writer still runs
        {".out.vcf.zentorix-new-" + std::to_string(::getpid()) + "-0123456789ab", false},
        {".out.vcf.zentorix-new-0a0c5ab03c46", false},  // an older writer's: no maker to ask
        {".other.vcf.zentorix-new-" + ended + "-0a0c5ab03c46", false},
        {".out.vcf.zentorix-new-" + ended + "-0a0c5ab03c46x", false},
        {".out.vcf.zentorix-new-" + ended + "-0A0C5AB03C46", false},
    };
    for (const Case& c : cases) std::ofstream(root / c.name) << "cut";
    ASSERT_TRUE(replaceFile(target, "new"));
    EXPECT_EQ(contents(target), "new");
    for (const Case& c : cases) EXPECT_EQ(fs::exists(root / c.name), !c.cleared) << c.name;
}

TEST_F(SafeReplace, TheNewFileIsNamedAfterItsMaker) {
    const fs::path target = root / "book.csv";
    std::string seen;
    // The target does not exist yet, so while the callback runs the only entry in the folder is
    // the new file being written.
    ASSERT_TRUE(replaceFileWith(target, [&](int fd) {
        for (const auto& entry : fs::directory_iterator(root)) seen = entry.path().filename().string();
        return writeAllTo(fd, "x");
    }));
    EXPECT_TRUE(seen.starts_with(".book.csv.zentorix-new-" + std::to_string(::getpid()) + "-")) << seen;
}

// Run as root, a replace keeps the owner and group of the file it replaces,
// as writing in place would: the owner can still read a file of mode 0640.
TEST_F(SafeReplace, TheReplacedFilesOwnerAndGroupAreKept) {
    // Giving a file to another user needs chown, so the test runs only as root.
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t kOwner = 65534;
    constexpr gid_t kGroup = 65534;
    // Runs once without a mode and once with 0600. Owner and group are kept in both runs; the mode
    // is the old file's 0640 unless one is given.
    for (std::optional<unsigned> mode : {std::optional<unsigned>(), std::optional<unsigned>(0600u)}) {
        const fs::path target = root / "owned.kdt2";
        ASSERT_TRUE(replaceFile(target, "old"));
        ASSERT_EQ(::chown(target.c_str(), kOwner, kGroup), 0);
        ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
        ASSERT_TRUE(replaceFile(target, "new", mode));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(st.st_gid, kGroup);
        EXPECT_EQ(st.st_mode & 07777, mode.value_or(0640u));
        fs::remove(target);
    }
    // A new file is the writer's own.
    const fs::path fresh = root / "fresh.csv";
    ASSERT_TRUE(replaceFile(fresh, "x"));
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    // A file with nothing to replace belongs to the writer, uid 0 under root.
    EXPECT_EQ(st.st_uid, 0u);
}

}  // namespace
