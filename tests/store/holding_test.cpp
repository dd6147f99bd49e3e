// A phonebook is held from open to close, changed or not; a second writer is
// refused or waits; a file that cannot be written, or that another program
// holds, opens for reading and is never written.
#include <fcntl.h>
#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <thread>

#include "store_test_support.h"
#include "zentorix/platform/file_lock.h"

namespace storetest {
namespace {

namespace fs = std::filesystem;
using zentorix::platform::LockResult;
using zentorix::platform::lockExclusive;

// Fixture that checks holds on the phonebook file through the platform lock, from a separate
// descriptor in the same test.
class Holding : public StoreTest {
protected:
    // Leaves a closed store with entries One and Two, held by no one.
    void makeStore(const std::string& file) {
        ASSERT_EQ(TL_createDataBase(file.c_str()), 0);
        ASSERT_EQ(addEntry(entry("One", "one")), 1);
        ASSERT_EQ(addEntry(entry("Two", "two")), 2);
        ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    }

    // Another program's hold on the file: an open of its own with the lock.
    int holdElsewhere(const std::string& file) {
        // The descriptor is returned open because the lock lasts only as long as it does; the
        // caller releases the lock by closing it.
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(lockExclusive(fd), LockResult::Locked);
        return fd;
    }

    // Probes the lock from a fresh descriptor and closes it at once, so a successful probe does
    // not leave the file held. Failed means the file could not be opened.
    static LockResult tryLock(const std::string& file) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return LockResult::Failed;
        const LockResult result = lockExclusive(fd);
        ::close(fd);
        return result;
    }
};

// The store's own hold is checked after the open, after the first change (which creates one
// working copy), after a checkpoint, and after the close, where it is released.
TEST_F(Holding, TheFileStaysHeldAfterTheFirstChangeUntilClose) {
    makeStore(path("a.kdt2"));
    ASSERT_EQ(TL_openDataBase(path("a.kdt2").c_str()), 0);
    EXPECT_EQ(tryLock(path("a.kdt2")), LockResult::InUse) << "opened";
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    EXPECT_EQ(privateTempFiles().size(), 1u) << "the working copy";
    EXPECT_EQ(tryLock(path("a.kdt2")), LockResult::InUse) << "changed: the working copy took over, the hold stays";
    EXPECT_EQ(TL_checkpointWorkingCopy(), 0);
    EXPECT_EQ(tryLock(path("a.kdt2")), LockResult::InUse) << "after a checkpoint";
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    EXPECT_EQ(tryLock(path("a.kdt2")), LockResult::Locked) << "closed";
}

// By default a held file is refused at once. With a wait of 50 the holder still does not let go in
// time. With a wait of 60'000 the holder is released 200 ms into the wait, the open succeeds, and
// the read-only reason is 0.
TEST_F(Holding, ASecondOpenIsRefusedOrWaitsAsAsked) {
    makeStore(path("a.kdt2"));
    const int holder = holdElsewhere(path("a.kdt2"));
    EXPECT_EQ(TL_openDataBase(path("a.kdt2").c_str()), TL_ERR_IN_USE);
    TL_setOpenPolicy(50, 0);
    EXPECT_EQ(TL_openDataBase(path("a.kdt2").c_str()), TL_ERR_IN_USE) << "the holder did not let go in time";

    // The holder lets go while the open waits for it.
    TL_setOpenPolicy(60'000, 0);
    std::thread release([holder] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::close(holder);
    });
    const int16_t opened = TL_openDataBase(path("a.kdt2").c_str());
    // Joined before the assertion, since a failing ASSERT returns and a still-joinable std::thread
    // would end the program.
    release.join();
    ASSERT_EQ(opened, TL_OK);
    int32_t reason = -1;
    ASSERT_EQ(TL_getReadOnlyReason(&reason), 0);
    EXPECT_EQ(reason, 0);
    EXPECT_EQ(tryLock(path("a.kdt2")), LockResult::InUse) << "now this store holds it";
}

// With TL_OPEN_READ_IF_HELD a held file opens with reason EBUSY. Closing with a save, or saving
// over the same name, fails with TL_ERR_FILE and leaves its bytes unchanged, while saving to
// b.kdt2 keeps the added entry.
TEST_F(Holding, AHeldFileIsReadAsLastSavedAndNeverWritten) {
    makeStore(path("a.kdt2"));
    const Bytes before = readBytes(path("a.kdt2"));
    const int holder = holdElsewhere(path("a.kdt2"));
    TL_setOpenPolicy(0, TL_OPEN_READ_IF_HELD);
    ASSERT_EQ(TL_openDataBase(path("a.kdt2").c_str()), 0);
    int32_t reason = 0;
    ASSERT_EQ(TL_getReadOnlyReason(&reason), 0);
    EXPECT_EQ(reason, EBUSY);
    KojinRecord r{};
    ASSERT_EQ(TL_readKojin(&r, 2), 0);
    EXPECT_STREQ(r.name, "Two");

    // Changes go to a working copy; only another file takes them.
    ASSERT_EQ(addEntry(entry("Three", "three")), 3);
    EXPECT_EQ(TL_closeDataBase(0, 0x5100), TL_ERR_FILE);
    EXPECT_EQ(TL_closeAndFileName(path("a.kdt2").c_str(), 1, 0x5100), TL_ERR_FILE);
    EXPECT_EQ(readBytes(path("a.kdt2")), before);
    ASSERT_EQ(TL_closeAndFileName(path("b.kdt2").c_str(), 1, 0x5100), 0);
    ::close(holder);
    EXPECT_EQ(readBytes(path("a.kdt2")), before);
    ASSERT_EQ(TL_openDataBase(path("b.kdt2").c_str()), 0);
    ASSERT_EQ(TL_readKojin(&r, 3), 0);
    EXPECT_STREQ(r.name, "Three");
}

// Runs body in a child process, as the user nobody when this runs as root
// (root may write any file); the child's exit status is body's result.
int asOrdinaryUser(const std::string& tmpdir, const std::function<int()>& body) {
    // In the child, supplementary groups and the group id are dropped before the user id, because
    // once root's user id is given up the group ids can no longer be changed. Exit 99 reports a
    // failed drop.
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                                 ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(99);
        }
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        ::_exit(body());
    }
    int status = 0;
    // -1 covers a failed fork, a failed wait, or a child that did not exit normally. Otherwise
    // only the low 8 bits of body's result come back.
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// Opened for reading, read, changed in the working copy, refused at a save
// over itself, saved under another name: 0, or the number of the step that
// went wrong.
int readOnlyRound(const std::string& book, const std::string& elsewhere, int expectedReason) {
    // Each step returns its own code from 10 to 16, so a failure in the child can be traced to its
    // step.
    if (TL_openDataBase(book.c_str()) != 0) return 10;
    int32_t reason = 0;
    if (TL_getReadOnlyReason(&reason) != 0 || reason != expectedReason) return 11;
    KojinRecord r{};
    if (TL_readKojin(&r, 2) != 0 || std::string(r.name) != "Two") return 12;
    if (addEntry(entry("Three", "three")) != 3) return 13;
    if (TL_closeDataBase(0, 0x5100) != TL_ERR_FILE) return 14;
    if (TL_closeAndFileName(book.c_str(), 1, 0x5100) != TL_ERR_FILE) return 15;
    if (TL_closeAndFileName(elsewhere.c_str(), 1, 0x5100) != 0) return 16;
    return 0;
}

TEST_F(Holding, AFileThatCannotBeWrittenOpensForReading) {
    // Everything the ordinary user needs is open to it.
    fs::permissions(root_, fs::perms::all);
    // The chown of tmp is expected to succeed only when running as root; any other user cannot
    // give the directory away, so -1 is expected then.
    ASSERT_EQ(::chown((root_ + "/tmp").c_str(), 65534, 65534), ::geteuid() == 0 ? 0 : -1);
    fs::create_directory(path("out"));
    fs::permissions(path("out"), fs::perms::all);

    struct Case {
        const char* name;
        std::string book;
        std::function<void()> makeReadOnly;
        int reason;
    };
    fs::create_directory(path("closed"));
    const Case cases[] = {
        {"a file of mode 0444", path("a.kdt2"),
         [this] { fs::permissions(path("a.kdt2"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read); },
         EACCES},
        {"a folder of mode 0555", path("closed/b.kdt2"),
         [this] {
             fs::permissions(path("closed/b.kdt2"), fs::perms::all);
             // Every write bit is removed from the folder, leaving mode 0555 on closed/ while the
             // file inside stays writable.
             fs::permissions(path("closed"), fs::perms::all & ~(fs::perms::owner_write | fs::perms::group_write |
                                                                fs::perms::others_write));
         },
         EACCES},
    };
    for (const Case& c : cases) {
        makeStore(c.book);
        c.makeReadOnly();
        const Bytes before = readBytes(c.book);
        const std::string elsewhere = path("out/") + fs::path(c.book).filename().string();
        // Runs in a child so that, when the test runs as root, the permission bits actually bind.
        EXPECT_EQ(asOrdinaryUser(root_ + "/tmp", [&] { return readOnlyRound(c.book, elsewhere, c.reason); }), 0)
            << c.name;
        EXPECT_EQ(readBytes(c.book), before) << c.name;
        EXPECT_TRUE(fs::exists(elsewhere)) << c.name;
    }
    // Gives the folder its write bits back after the loop.
    fs::permissions(path("closed"), fs::perms::all);
}

// Needs root to mount. A 4 MB tmpfs is mounted, the store is made, and the mount is remounted
// read-only. The round then runs in this process and expects EROFS, because even root cannot write
// on a read-only mount.
TEST_F(Holding, AFileOnAReadOnlyFileSystemOpensForReading) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a read-only file system needs root";
    const std::string mountPoint = path("mounted");
    fs::create_directory(mountPoint);
    if (::mount("none", mountPoint.c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted here: " << std::strerror(errno);
    }
    const std::string book = mountPoint + "/a.kdt2";
    makeStore(book);
    const Bytes before = readBytes(book);
    ASSERT_EQ(::mount("none", mountPoint.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=4m"), 0);
    EXPECT_EQ(readOnlyRound(book, path("b.kdt2"), EROFS), 0);
    EXPECT_EQ(readBytes(book), before);
    ::umount(mountPoint.c_str());
}

}  // namespace
}  // namespace storetest
