// The id of a process that no longer runs, for files named after their maker.
#pragma once

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zentorix::test_support {

// A child that ended at once: its id stays unused until the system wraps around.
inline long endedProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

}  // namespace zentorix::test_support
