/*
 * Tests `lockExclusive` and `isLockedElsewhere` on a temporary file. The lock belongs to one open
 * of the file, not to the process. A second open in the same process, or a fresh open in a forked
 * child, gets InUse until the holder's descriptor closes. Then the other open can take it.
 */
#include "zentorix/platform/file_lock.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

using namespace zentorix::platform;

namespace {
// mkstemp fills in XXXXXX in place and creates the file. Its descriptor is closed so each test
// opens the path itself.
std::string makeFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentorix-lock-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    ::close(fd);
    return pattern;
}
}  // namespace

TEST(FileLock, SecondOpenFileDescriptionGetsInUseUntilFirstCloses) {
    std::string path = makeFile();
    int first = ::open(path.c_str(), O_RDWR);
    int second = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    EXPECT_EQ(lockExclusive(first), LockResult::Locked);
    // Same process, separate open: refused. This shows the lock is not per process.
    EXPECT_EQ(lockExclusive(second), LockResult::InUse);
    EXPECT_TRUE(isLockedElsewhere(second));
    ::close(first);
    EXPECT_FALSE(isLockedElsewhere(second));
    EXPECT_EQ(lockExclusive(second), LockResult::Locked);
    ::close(second);
    std::remove(path.c_str());
}

TEST(FileLock, AnotherProcessGetsInUse) {
    std::string path = makeFile();
    int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_EQ(lockExclusive(fd), LockResult::Locked);
    // The child reports its result only through its exit code, 0 meaning it saw InUse.
    pid_t child = ::fork();
    if (child == 0) {
        int own = ::open(path.c_str(), O_RDWR);
        // The inherited descriptor shares our lock; a fresh open must not.
        ::_exit(lockExclusive(own) == LockResult::InUse ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    ::close(fd);
    std::remove(path.c_str());
}

// A bad descriptor gives Failed, kept distinct from InUse.
TEST(FileLock, FailsOnABadDescriptor) { EXPECT_EQ(lockExclusive(-1), LockResult::Failed); }
