/*
 * Tests the scan that finds the current user's running editor processes, and the helpers that
 * check on those processes and close them. FakeProc builds a folder shaped like /proc, with one
 * numbered folder per process holding comm, status, stat and an optional exe link. ProcessScan is
 * pointed at that root together with a uid, a pid to leave out and the editor name. findEditors
 * returns EditorProcess entries carrying pid and start time, and stillRunning later compares these
 * against the current stat, so a reused pid is told apart. The StandInEditor fixture forks real
 * copies of sleep under a unique name, so closeEditors runs against the live /proc without
 * touching any real editor.
 */
#include "zentorix/setup/editor_processes.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "setup_test_support.h"

using namespace zentorix::setup;

namespace {

// A made-up /proc with one folder per process.
class FakeProc {
public:
    // The first four fields are given by position in brace initialisers; state and startTime may
    // be left at their defaults or given as fifth and sixth.
    struct Process {
        pid_t pid;
        uid_t uid;
        std::string exe;  // empty: the link cannot be read (as for another user's process)
        std::string comm;
        char state = 'S';
        // restart() finds the start time by searching for this default, so it only works on
        // processes added with 1000.
        unsigned long long startTime = 1000;
    };

    explicit FakeProc(const std::string& root) : root_(root) {}

    void add(const Process& p) {
        const std::string dir = root_ + "/" + std::to_string(p.pid);
        std::filesystem::create_directories(dir);
        // create_symlink does not need the target to exist, so targets such as one ending in "
        // (deleted)" are stored exactly as given.
        if (!p.exe.empty()) std::filesystem::create_symlink(p.exe, dir + "/exe");
        writeWholeFile(dir + "/comm", p.comm + "\n");
        // Every fake folder is owned by whoever runs the test, so this Uid line is the only thing
        // that separates 102 (another uid) from 104 (the same uid, no link).
        writeWholeFile(dir + "/status", "Name:\t" + p.comm + "\nUmask:\t0022\nUid:\t" + std::to_string(p.uid) + "\t" +
                                            std::to_string(p.uid) + "\t0\t0\nGid:\t0\t0\t0\t0\n");
        // Fields 3..22: state, then 18 numbers, then the start time.
        std::string stat = std::to_string(p.pid) + " (" + p.comm + ") " + p.state;
        for (int field = 4; field <= 21; ++field) stat += " 0";
        // Two zero fields follow the start time, so restart() can find the run " 1000 0 0" as one
        // string.
        stat += " " + std::to_string(p.startTime) + " 0 0\n";
        writeWholeFile(dir + "/stat", stat);
    }

    void restart(pid_t pid, unsigned long long startTime) {
        std::string path = root_ + "/" + std::to_string(pid) + "/stat";
        std::string stat = readWholeFile(path);
        std::size_t at = stat.find(" 1000 0 0");
        // The 9 replaced characters are exactly " 1000 0 0"; for example, restart(201, 5000) turns
        // it into " 5000 0 0". If the stat holds another start time, find returns npos and replace
        // throws std::out_of_range.
        stat.replace(at, 9, " " + std::to_string(startTime) + " 0 0");
        writeWholeFile(path, stat);
    }

private:
    std::string root_;
};

// Sorts the pids so tests can compare them with a fixed list, whatever order findEditors returns
// them in.
std::vector<pid_t> pidsOf(const std::vector<EditorProcess>& found) {
    std::vector<pid_t> pids;
    for (const EditorProcess& p : found) pids.push_back(p.pid);
    std::sort(pids.begin(), pids.end());
    return pids;
}

// Kept: 101 matches exactly; 103 is kept although its exe ends in " (deleted)"; 104 is kept on
// comm and uid alone; 106 is kept through its exe file name although its comm differs; 109 would
// look ended if its state were read after the first ')' instead of the last. Dropped: 102 (other
// uid), 105 (the launcher), 107 (state Z), 108 (the scanning process) and 110 (a bash exe with a
// longer name).
TEST(EditorProcessScan, FindsOnlyTheUsersRunningEditors) {
    ScratchFolder dir;
    FakeProc proc(dir.path());
    const uid_t me = 1000, other = 1001;
    proc.add({101, me, "/usr/bin/zentorix", "zentorix"});
    proc.add({102, other, "", "zentorix"});                               // another user's editor
    proc.add({103, me, "/usr/bin/zentorix (deleted)", "zentorix"});       // replaced by an upgrade
    proc.add({104, me, "", "zentorix"});                                  // link unreadable
    proc.add({105, me, "/usr/bin/zentorix-setup", "zentorix-setup"});     // the launcher itself
    proc.add({106, me, "/opt/zentorix-5/zentorix", "zentorix-wrapped"});  // renamed thread, same program
    proc.add({107, me, "/usr/bin/zentorix", "zentorix", 'Z'});            // already ended
    proc.add({108, me, "/usr/bin/zentorix", "zentorix"});                 // this process
    proc.add({109, me, "/usr/bin/zentorix", "x) Z 0 (y"});                // a name that looks like fields
    proc.add({110, me, "/usr/bin/bash", "zentorixx"});
    // A real /proc also holds non-numeric entries; the scan is expected to skip them.
    std::filesystem::create_directories(dir.file("self"));
    std::filesystem::create_directories(dir.file("sys"));

    // The fields are given in the order root, uid, the pid to leave out (108 plays this process)
    // and the editor name.
    ProcessScan scan{dir.path(), me, 108, "zentorix"};
    EXPECT_EQ(pidsOf(findEditors(scan)), (std::vector<pid_t>{101, 103, 104, 106, 109}));
}

TEST(EditorProcessScan, ReusedPidIsNotTheSameProcess) {
    ScratchFolder dir;
    FakeProc proc(dir.path());
    proc.add({201, 1000, "/usr/bin/zentorix", "zentorix"});
    // Pid 1 is left out, but no fake process has it, so 201 is found.
    ProcessScan scan{dir.path(), 1000, 1, "zentorix"};
    std::vector<EditorProcess> found = findEditors(scan);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].startTime, 1000u);
    EXPECT_TRUE(stillRunning(scan, found[0]));
    // Same pid, new start time: the situation after the kernel reuses a pid.
    proc.restart(201, 5000);
    EXPECT_FALSE(stillRunning(scan, found[0]));
    std::filesystem::remove_all(dir.file("201"));
    // With the folder gone, stillRunning must report false rather than fail.
    EXPECT_FALSE(stillRunning(scan, found[0]));
}

// A real stand-in editor: a copy of sleep under a name no other test uses.
class StandInEditor : public ::testing::Test {
protected:
    // The name is "zxe" plus this process's pid, so concurrent test processes never share it. comm
    // is taken from the executable's file name, which is why sleep is copied under that name.
    void SetUp() override {
        name_ = "zxe" + std::to_string(::getpid());
        program_ = dir_.file(name_);
        std::filesystem::copy_file("/bin/sleep", program_);
        scan_ = currentUserScan();
        scan_.editorName = name_;
    }
    void TearDown() override {
        // Kills and reaps every child still listed; a test that has reaped its own child clears
        // the list, so a reused pid is not killed here.
        for (pid_t pid : children_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Starts the stand-in and waits until the scan sees it under its name.
    pid_t start(bool ignoreCloseRequest, uid_t runAs = static_cast<uid_t>(-1)) {
        pid_t pid = ::fork();
        if (pid == 0) {
            if (ignoreCloseRequest) ::signal(SIGTERM, SIG_IGN);  // stays ignored across exec
            if (runAs != static_cast<uid_t>(-1)) {
                if (::setgroups(0, nullptr) != 0 || ::setgid(runAs) != 0 || ::setuid(runAs) != 0) ::_exit(127);
            }
            ::execl(program_.c_str(), name_.c_str(), "30", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        children_.push_back(pid);
        // Polls up to 200 times at 10 ms (about two seconds), since right after fork the child
        // still shows the test binary's comm.
        for (int i = 0; i < 200; ++i) {
            if (readWholeFile("/proc/" + std::to_string(pid) + "/comm") == name_ + "\n") return pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // The pid is still returned and listed, so TearDown kills the child even when it never
        // showed up.
        ADD_FAILURE() << "the stand-in editor did not start";
        return pid;
    }

    ScratchFolder dir_;
    std::string name_;
    std::string program_;
    ProcessScan scan_;
    std::vector<pid_t> children_;
};

TEST_F(StandInEditor, AnEditorThatHonoursTheCloseRequestEnds) {
    pid_t pid = start(false);
    std::vector<EditorProcess> found = findEditors(scan_);
    ASSERT_EQ(pidsOf(found), std::vector<pid_t>{pid});
    // closeEditors returns the editors still running after the limit; an empty result means sleep
    // ended within 20 s.
    EXPECT_TRUE(closeEditors(scan_, found, std::chrono::seconds(20)).empty());
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // Death by SIGTERM shows that the close request sent was SIGTERM.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    // The child is already reaped, so TearDown must not signal this pid again.
    children_.clear();
}

TEST_F(StandInEditor, AnEditorStillOpenAfterTheLimitIsReported) {
    pid_t pid = start(true);
    std::vector<EditorProcess> found = findEditors(scan_);
    // SIGTERM is ignored, so after 300 ms the same process comes back as still running; TearDown
    // ends it with SIGKILL.
    std::vector<EditorProcess> running = closeEditors(scan_, found, std::chrono::milliseconds(300));
    EXPECT_EQ(pidsOf(running), std::vector<pid_t>{pid});
    EXPECT_TRUE(stillRunning(scan_, running.at(0)));
}

TEST_F(StandInEditor, AnotherUsersEditorIsLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "starting a process as another user needs root";
    const uid_t nobody = 65534;
    using std::filesystem::perms;
    // The child running as nobody needs search rights on the scratch folder and read and execute
    // rights on the copy to exec it.
    std::filesystem::permissions(dir_.path(), perms::others_exec, std::filesystem::perm_options::add);
    std::filesystem::permissions(program_, perms::owner_all | perms::others_read | perms::others_exec);
    pid_t theirs = start(false, nobody);
    pid_t mine = start(false);
    // Running as root, this scan uid is 0; only mine runs under it, so theirs must be dropped on
    // uid.
    scan_.uid = ::getuid();
    EXPECT_EQ(pidsOf(findEditors(scan_)), std::vector<pid_t>{mine});
    (void)theirs;
}

}  // namespace
