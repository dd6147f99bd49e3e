/*
 * Tests `ensurePrivateDir` and `privateTempDir`. A folder is accepted when it is created, or
 * found, with mode 0700, owned by the effective user, and not a symlink. A refusal comes back as a
 * result whose `error` text names the reason. `privateTempDir` places "zentorix-<euid>" under
 * TMPDIR, and `makeUniqueTempFile` creates distinct empty files starting with "tel" there.
 */
#include "zentorix/platform/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zentorix::platform;

namespace {
class PrivateTempDir : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "zentorix-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};
}  // namespace

TEST_F(PrivateTempDir, CreatedWithOwnerOnlyRights) {
    auto dir = root / "fresh";
    auto result = ensurePrivateDir(dir.string());
    ASSERT_TRUE(result.ok()) << result.error;
    struct stat st {};
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
}

TEST_F(PrivateTempDir, FolderOpenToOthersIsRefused) {
    auto dir = root / "open";
    ASSERT_TRUE(fs::create_directory(dir));
    // The error text is expected to quote the offending mode.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    auto result = ensurePrivateDir(dir.string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("777"), std::string::npos) << result.error;
}

TEST_F(PrivateTempDir, FolderOfAnotherOwnerIsRefused) {
    fs::path dir;
    if (::geteuid() == 0) {
        dir = root / "foreign";
        ASSERT_TRUE(fs::create_directory(dir));
        ASSERT_EQ(::chmod(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chown(dir.c_str(), 65534, 65534), 0);
    } else {
        // Without root a foreign folder cannot be made, so the test uses "/", which is owned by
        // root.
        dir = "/";  // owned by root, never by a test user
    }
    auto result = ensurePrivateDir(dir.string());
    EXPECT_FALSE(result.ok());
    EXPECT_NE(result.error.find("another user"), std::string::npos) << result.error;
}

TEST_F(PrivateTempDir, SymlinkInPlaceOfTheFolderIsRefused) {
    auto target = root / "target";
    ASSERT_TRUE(fs::create_directory(target));
    // The target itself is 0700, so only the symlink can cause the refusal.
    fs::permissions(target, fs::perms::owner_all, fs::perm_options::replace);
    auto link = root / "link";
    fs::create_directory_symlink(target, link);
    EXPECT_FALSE(ensurePrivateDir(link.string()).ok());
}

TEST_F(PrivateTempDir, FollowsTmpdirAndMakesUniqueTelFiles) {
    ASSERT_EQ(::setenv("TMPDIR", root.c_str(), 1), 0);
    auto dir = privateTempDir();
    ::unsetenv("TMPDIR");
    ASSERT_TRUE(dir.ok()) << dir.error;
    EXPECT_EQ(fs::path(dir.path), root / ("zentorix-" + std::to_string(::geteuid())));

    std::string a = makeUniqueTempFile(dir.path);
    std::string b = makeUniqueTempFile(dir.path);
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    EXPECT_NE(a, b);
    EXPECT_EQ(fs::path(a).filename().string().rfind("tel", 0), 0u);
    EXPECT_EQ(fs::file_size(a), 0u);
    // A folder that does not exist gives an empty string, not an error object.
    EXPECT_TRUE(makeUniqueTempFile((root / "missing").string()).empty());
}
