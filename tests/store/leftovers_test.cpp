// What a process that ended mid-save or mid-edit leaves behind: save files
// beside the phonebook go at the next save; working copies are named after
// their maker and their phonebook and are found once the maker is gone.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "store_test_support.h"
#include "working_copy_name.h"
#include "zentorix/platform/file_lock.h"
#include "zentorix/store_recovery.h"

namespace storetest {
namespace {

using Leftovers = StoreTest;
using LeftoversOfKills = StoreTest;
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
        bool scratch;
    };
    const std::string longFolder = root_ + "/" + std::string(200, 'd');
    ASSERT_TRUE(fs::create_directory(longFolder));
    const Case cases[] = {
        {root_ + "/plain.kdt2", true, false},
        {root_ + "/scratch.kdt2", true, true},
        {root_ + "/with space, comma+plus%.kdt2", true, false},
        {root_ + "/\x93\xfa\x96\x7b.kdt2", true, true},  // a CP932 name
        {longFolder + "/deep.kdt2", false, true},        // too long to note in full
    };
    for (const Case& c : cases) {
        writeBytes(c.phonebook, Bytes(1, 0));
        const std::string partial = zentorix::store::makePartialWorkingCopyFile(root_, c.phonebook, c.scratch);
        ASSERT_FALSE(partial.empty()) << c.phonebook;
        const std::string partialName = fs::path(partial).filename().string();
        EXPECT_LE(partialName.size(), 255u);
        zentorix::store::WorkingCopyName parsed;
        EXPECT_FALSE(zentorix::store::parseWorkingCopyName(partialName, parsed)) << "never offered while made";
        ASSERT_TRUE(zentorix::store::parsePartialWorkingCopyName(partialName, parsed)) << partialName;
        const std::string made = zentorix::store::completedWorkingCopyPath(partial);
        const std::string name = fs::path(made).filename().string();
        EXPECT_TRUE(name.starts_with("tel")) << name;
        ASSERT_TRUE(zentorix::store::parseWorkingCopyName(name, parsed)) << name;
        EXPECT_EQ(parsed.pid, ::getpid());
        EXPECT_EQ(parsed.fullPath, c.fullPath);
        EXPECT_EQ(parsed.scratch, c.scratch);
        EXPECT_EQ(parsed.phonebook, c.fullPath ? fs::canonical(c.phonebook).string() : "deep.kdt2");
    }
    zentorix::store::WorkingCopyName parsed;
    for (const char* other : {"telAb12Cd.tmp", "tel12-Ab12Cd.tmp", "tel12-Ab12Cd-%4.tmp", "tel-Ab12Cd-a.tmp",
                              "tel12-Ab12Cd-a b.tmp", "x12-Ab12Cd-a.tmp",
                              "telc-Ab12Cd-a.tmp", "tel12cc-Ab12Cd-a.tmp", "tel12-Ab12Cd-a.tmp.part"}) {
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


namespace store = zentorix::store;

// A process killed while it makes its working copy leaves at most a copy under
// a name recovery does not take; whatever is left under a working copy's
// name is whole.
TEST_F(LeftoversOfKills, ACopyCutOffWhileMadeIsNeverOfferedAsChanges) {
    ASSERT_EQ(TL_createDataBase(path("big.kdt2").c_str()), 0);
    for (int i = 0; i < 3000; ++i) ASSERT_NE(addEntry(entry("Entry " + std::to_string(i), "entry")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const auto bookSize = fs::file_size(path("big.kdt2"));

    constexpr int kRounds = 40;
    int cutOff = 0;
    for (int round = 0; round < kRounds; ++round) {
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (TL_openDataBase(path("big.kdt2").c_str()) != 0) ::_exit(1);
            const char go = 'g';
            if (::write(ready[1], &go, 1) != 1) ::_exit(1);
            addEntry(entry("New", "new"));  // makes the working copy
            ::pause();
            ::_exit(0);
        }
        ::close(ready[1]);
        char go = 0;
        ASSERT_EQ(::read(ready[0], &go, 1), 1);
        ::close(ready[0]);
        // From at once to well after the copy: every moment of the copy is met in some round.
        ::usleep(static_cast<useconds_t>(round * 50));
        ::kill(child, SIGKILL);
        ASSERT_EQ(::waitpid(child, nullptr, 0), child);

        for (const store::LeftWorkingCopy& copy : store::findLeftovers(privateTempDir())) {
            if (copy.partial) {
                ++cutOff;
                EXPECT_TRUE(copy.damaged);
                continue;
            }
            EXPECT_FALSE(copy.damaged) << copy.path;
            EXPECT_GE(fs::file_size(copy.path), bookSize) << copy.path;
        }
        for (const store::LeftWorkingCopy& copy : store::findLeftWorkingCopies(privateTempDir())) {
            EXPECT_FALSE(copy.partial);
        }
        store::removeAllLeftovers(privateTempDir(), {});
        EXPECT_TRUE(privateTempFiles().empty());
    }
    std::printf("copies cut off while made: %d of %d kills\n", cutOff, kRounds);
}

// A working copy cut short afterwards (a full disk, a bad block) is found
// damaged: it is offered only for removal.
TEST_F(LeftoversOfKills, ACopyThatIsNotWholeIsFoundDamaged) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt2").c_str()), 0);
    for (int i = 0; i < 50; ++i) ASSERT_NE(addEntry(entry("Entry " + std::to_string(i), "entry")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool made = TL_openDataBase(path("a.kdt2").c_str()) == 0 && addEntry(entry("New", "new")) != 0 &&
                          TL_checkpointWorkingCopy() == 0;
        ::_exit(made ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_EQ(status, 0);
    auto left = store::findLeftWorkingCopies(privateTempDir());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_FALSE(left[0].damaged);
    fs::resize_file(left[0].path, fs::file_size(left[0].path) - 100);
    left = store::findLeftWorkingCopies(privateTempDir());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].damaged);
}

// What runs of the command line left for a phonebook goes when it is opened
// again; an editor's whole copy stays for its start-up to offer, and nothing
// of a process that runs is touched. The cleanup takes everything left.
TEST_F(LeftoversOfKills, LeftoversGoOnlyWhenTheirMakerIsGone) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt2").c_str()), 0);
    ASSERT_NE(addEntry(entry("One", "one")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    writeBytes(path("b.kdt2"), readBytes(path("a.kdt2")));
    const Bytes book = readBytes(path("a.kdt2"));
    const std::string folder = privateTempDir();
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);

    // Each copy: phonebook, made by a command-line run, left partial.
    struct Copy {
        std::string book;
        bool scratch;
        bool partial;
    };
    auto make = [&](const Copy& c) {
        const std::string partial = store::makePartialWorkingCopyFile(folder, c.book, c.scratch);
        const std::string whole = store::completedWorkingCopyPath(partial);
        writeBytes(partial, book);
        if (!c.partial) fs::rename(partial, whole);
        return c.partial ? partial : whole;
    };
    int names[2];
    ASSERT_EQ(::pipe(names), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        for (const Copy& c : {Copy{path("a.kdt2"), true, false}, Copy{path("a.kdt2"), false, false},
                              Copy{path("a.kdt2"), true, true}, Copy{path("b.kdt2"), true, false}}) {
            const std::string made = make(c) + "\n";
            if (::write(names[1], made.data(), made.size()) != static_cast<ssize_t>(made.size())) ::_exit(1);
        }
        ::_exit(0);
    }
    ::close(names[1]);
    std::string listed;
    char buffer[4096];
    for (ssize_t n; (n = ::read(names[0], buffer, sizeof buffer)) > 0;) listed.append(buffer, static_cast<size_t>(n));
    ::close(names[0]);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    std::vector<std::string> made;
    for (std::size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1) {
        made.push_back(listed.substr(at, end - at));
    }
    ASSERT_EQ(made.size(), 4u);
    const std::string live = make({path("a.kdt2"), true, false});
    const std::string saveFile = path(".a.kdt2.zentorix-save-Ab12Cd");
    writeBytes(saveFile, Bytes(10, 'x'));

    std::vector<std::string> removed = store::removeLeftoversOf(folder, path("a.kdt2"));
    std::sort(removed.begin(), removed.end());
    std::vector<std::string> expected = {made[0], made[2], fs::canonical(path(".")).string() + "/" +
                                                               fs::path(saveFile).filename().string()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(exists(made[1])) << "an editor's changes, for its start-up to offer";
    EXPECT_TRUE(exists(made[3])) << "another phonebook's";
    EXPECT_TRUE(exists(live)) << "this process runs";

    removed = store::removeAllLeftovers(folder, {});
    std::sort(removed.begin(), removed.end());
    expected = {made[1], made[3]};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(removed, expected);
    EXPECT_TRUE(exists(live));
}

// A long session of small changes does not grow the working copy without
// end: past twice the phonebook's size the checkpoint compacts it, and the
// copy is a whole phonebook with every change after each checkpoint.
TEST_F(LeftoversOfKills, TheWorkingCopyIsCompactedWhenItOutgrowsThePhonebook) {
    ASSERT_EQ(TL_createDataBase(path("a.kdt2").c_str()), 0);
    for (int i = 0; i < 100; ++i) ASSERT_NE(addEntry(entry("Entry " + std::to_string(i), "entry")), 0);
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    const auto bookSize = fs::file_size(path("a.kdt2"));

    ASSERT_EQ(TL_openDataBase(path("a.kdt2").c_str()), 0);
    std::string copy;
    uintmax_t largest = 0;
    int compactions = 0;
    uintmax_t previous = 0;
    for (int edit = 0; edit < 1000; ++edit) {
        KojinRecord record = entry("Edit " + std::to_string(edit), "edit");
        // Long records, so that the copy outgrows the phonebook in a few hundred edits.
        std::memset(record.email, 'm', sizeof record.email - 1);
        uint16_t id = static_cast<uint16_t>(1 + edit % 100);
        ASSERT_EQ(TL_writeKojin(&record, &id, 0xFFFF, 0), 0);
        ASSERT_EQ(TL_checkpointWorkingCopy(), 0);
        if (copy.empty()) copy = privateTempDir() + "/" + privateTempFiles().at(0);
        const uintmax_t size = fs::file_size(copy);
        if (size < previous) ++compactions;
        previous = size;
        largest = std::max(largest, size);
    }
    EXPECT_LE(largest, 2 * bookSize);
    EXPECT_GT(compactions, 0);
    EXPECT_EQ(privateTempFiles().size(), 1u) << "the copy, under its own name";

    // The copy opens as it is, holding the last change of every entry.
    const std::string snapshot = path("snapshot.kdt2");
    writeBytes(snapshot, readBytes(copy));
    ASSERT_EQ(TL_closeDataBase(0, 0x5100), 0);
    for (const std::string& file : {snapshot, path("a.kdt2")}) {
        ASSERT_EQ(TL_openDataBase(file.c_str()), 0) << file;
        EXPECT_EQ(TL_checkDataBase(nullptr), 0) << file;
        uint16_t individuals = 0, groups = 0, ip = 0;
        ASSERT_EQ(TL_readDataCount(&individuals, &groups, &ip), 0);
        EXPECT_EQ(individuals, 100);
        KojinRecord r{};
        ASSERT_EQ(TL_readKojin(&r, 100), 0);
        EXPECT_STREQ(r.name, "Edit 999") << file;
        ASSERT_EQ(TL_readKojin(&r, 1), 0);
        EXPECT_STREQ(r.name, "Edit 900") << file;
        ASSERT_EQ(TL_closeDataBase(1, 0x5100), 0);
    }
}

}  // namespace
}  // namespace storetest
