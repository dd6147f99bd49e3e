/*
 * Starts a program looked up through PATH with posix_spawnp, passes it this process's environment,
 * and waits for it to end. Its standard input can optionally be /dev/null. The result records
 * whether it started, its exit status or ending signal, and an error text that is also set for a
 * non-zero exit.
 */
#include "zentorix/setup/child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>

// The process environment, handed unchanged to the child.
extern char** environ;

namespace zentorix::setup {
namespace {

// Ties the spawn file actions' init and destroy to one scope.
class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildResult runAndWait(const std::vector<std::string>& argv, const ChildOptions& options) {
    ChildResult result;
    if (argv.empty() || argv.front().empty()) {
        result.error = "no program to run";
        return result;
    }
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // posix_spawnp takes non-const char pointers. The strings in argv outlive the call, and the
    // list ends with nullptr.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    SpawnActions actions;
    // In the child, descriptor 0 is opened on /dev/null for reading.
    if (options.stdinFromNull) ::posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself rather than setting errno.
    if (rc != 0) {
        result.error = "cannot start " + argv.front() + ": " + std::strerror(rc);
        return result;
    }
    result.started = true;
    int status = 0;
    // A wait interrupted by a signal is retried until the child has been reaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            result.error = "cannot wait for " + argv.front() + ": " + std::strerror(errno);
            return result;
        }
    }
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
        if (result.exitStatus != 0)
            result.error = argv.front() + " exited with status " + std::to_string(result.exitStatus);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
        result.error = argv.front() + " was ended by signal " + std::to_string(result.signal);
    }
    return result;
}

}  // namespace zentorix::setup
