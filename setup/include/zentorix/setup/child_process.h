#pragma once

#include <string>
#include <vector>

// Runs a program with an argument vector (never through a shell) and waits
// for it to end.
namespace zentorix::setup {

struct ChildResult {
    bool started = false;
    int exitStatus = -1;  // when it exited
    int signal = 0;       // when a signal ended it
    std::string error;    // why it could not be started, or how it ended badly
    bool succeeded() const { return started && signal == 0 && exitStatus == 0; }
};

struct ChildOptions {
    bool stdinFromNull = false;  // nobody is there to answer a question
};

// argv[0] is the program: a path, or a name looked up in PATH.
ChildResult runAndWait(const std::vector<std::string>& argv, const ChildOptions& options = {});

}  // namespace zentorix::setup
