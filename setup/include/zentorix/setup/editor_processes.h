#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// The running editors of the current user, found through /proc and asked to
// close as a user would: the editor takes SIGTERM as a close request (it asks
// to save unsaved edits, then quits), so nothing is lost without a question.
// Processes of other users are never touched.
namespace zentorix::setup {

inline constexpr const char* kEditorProcessName = "zentorix";

struct ProcessScan {
    std::string procRoot = "/proc";
    uid_t uid = 0;   // only processes whose real user is this one
    pid_t self = 0;  // never this process
    std::string editorName = kEditorProcessName;
};

// The scan for this process: its real user, its own pid, the editor's name.
ProcessScan currentUserScan();

struct EditorProcess {
    pid_t pid = 0;
    unsigned long long startTime = 0;  // tells a reused pid from the process we saw
};

// Processes of scan.uid whose program file's name (/proc/<pid>/exe, "(deleted)"
// after an upgrade dropped) or whose command name (/proc/<pid>/comm) is the
// editor's name. Zombies are left out: they have ended already.
std::vector<EditorProcess> findEditors(const ProcessScan& scan);

// True while the same process (same pid and start time) has not ended.
bool stillRunning(const ProcessScan& scan, const EditorProcess& process);

// Sends each the close request, then waits up to limit for all to end.
// Returns those still running (empty when all closed).
std::vector<EditorProcess> closeEditors(const ProcessScan& scan, const std::vector<EditorProcess>& editors,
                                        std::chrono::milliseconds limit);

}  // namespace zentorix::setup
