/*
 * Finds the current user's running editors by walking procRoot and keeping each numeric entry
 * whose real uid matches, whose program file or command name is the editor's, and whose stat state
 * has not ended. Each match is remembered as pid plus start time. stillRunning re-reads the stat
 * file and compares that start time, so a pid reused by another process no longer counts as the
 * editor. closeEditors sends SIGTERM only after that check, then polls every 50 ms until all are
 * gone or the limit passes. Any /proc file that cannot be read or parsed gives nothing, so that
 * process is skipped.
 */
#include "zentorix/setup/editor_processes.h"

#include <dirent.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

namespace zentorix::setup {
namespace {

// Parsed stat fields: state is field 3 ('?' when it is empty), and startTime is field 22.
struct Stat {
    char state = '?';
    unsigned long long startTime = 0;
};

// Uses one read of at most 4096 bytes, which is enough for stat and comm; a longer file is cut at
// that length. A file that cannot be opened gives nothing, and an empty one gives an empty string.
std::optional<std::string> readSmallFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text;
    char buffer[4096];
    in.read(buffer, sizeof buffer);
    text.assign(buffer, static_cast<std::size_t>(in.gcount()));
    return text;
}

// /proc/<pid>/stat: "pid (comm) state ppid ..."; the name may hold blanks and
// parentheses, so the fields are counted from the last ')'. starttime is field 22.
std::optional<Stat> readStat(const std::string& dir) {
    // For example, in "1234 (my (ed)) S 1 ..." the last ')' is the one after "ed)". The text after
    // it starts " S 1", so its first token is field 3.
    auto text = readSmallFile(dir + "/stat");
    if (!text) return std::nullopt;
    std::size_t close = text->rfind(')');
    if (close == std::string::npos) return std::nullopt;
    std::istringstream fields(text->substr(close + 1));
    Stat stat;
    std::string field;
    // If the text ends before field 22, the loop stops and the result is nothing.
    for (int index = 3; index <= 22 && fields >> field; ++index) {
        if (index == 3) stat.state = field.empty() ? '?' : field[0];
        if (index == 22) {
            char* end = nullptr;
            stat.startTime = std::strtoull(field.c_str(), &end, 10);
            // The start time must be all digits. For example, "12x" or a token with no digits
            // gives nothing rather than a partial number.
            if (end == field.c_str() || *end != '\0') return std::nullopt;
            return stat;
        }
    }
    return std::nullopt;
}

// The real user id from /proc/<pid>/status ("Uid:\treal\teffective\t...").
std::optional<uid_t> readRealUid(const std::string& dir) {
    // If status cannot be opened, getline fails at once and the result is nothing.
    std::ifstream in(dir + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Uid:", 0) != 0) continue;
        std::istringstream fields(line.substr(4));
        unsigned long uid = 0;
        // Only the first number after "Uid:" (the real id) is used. A malformed Uid line ends the
        // search with nothing.
        if (fields >> uid) return static_cast<uid_t>(uid);
        return std::nullopt;
    }
    return std::nullopt;
}

// For example, "/usr/bin/zentorix (deleted)" becomes "zentorix". The size must be strictly
// greater, so a path that is only " (deleted)" is left as it is.
std::string baseName(std::string path) {
    static constexpr std::string_view kDeleted = " (deleted)";
    if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0) {
        path.resize(path.size() - kDeleted.size());
    }
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool namedLikeEditor(const std::string& dir, const std::string& editorName) {
    char target[4096];
    // readlink writes no terminating NUL, so only n bytes are used. When exe cannot be read (n is
    // -1), the command name decides.
    ssize_t n = ::readlink((dir + "/exe").c_str(), target, sizeof target - 1);
    if (n > 0 && baseName(std::string(target, static_cast<std::size_t>(n))) == editorName) return true;
    // The kernel keeps at most 15 bytes of the command name.
    if (auto comm = readSmallFile(dir + "/comm")) {
        while (!comm->empty() && (comm->back() == '\n' || comm->back() == '\0')) comm->pop_back();
        // comm ends in a newline, which is trimmed first. A longer editor name is compared by its
        // first 15 characters.
        return *comm == editorName.substr(0, 15);
    }
    return false;
}

// Only non-empty, all-digit names count, so entries such as "self" and "." are skipped.
bool isPid(const char* name) {
    if (*name == '\0') return false;
    for (const char* p = name; *p != '\0'; ++p) {
        if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    }
    return true;
}

// Z is a zombie; X and x are dead processes.
bool ended(char state) {
    return state == 'Z' || state == 'X' || state == 'x';
}

// Lets unique_ptr close the directory on every return path.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

// getuid gives the real user, which matches the real uid that readRealUid reads.
ProcessScan currentUserScan() {
    ProcessScan scan;
    scan.uid = ::getuid();
    scan.self = ::getpid();
    return scan;
}

// An unopenable procRoot gives an empty list. Results come in readdir order.
std::vector<EditorProcess> findEditors(const ProcessScan& scan) {
    std::vector<EditorProcess> found;
    std::unique_ptr<DIR, DirCloser> proc(::opendir(scan.procRoot.c_str()));
    if (!proc) return found;
    while (dirent* entry = ::readdir(proc.get())) {
        if (!isPid(entry->d_name)) continue;
        pid_t pid = static_cast<pid_t>(std::strtol(entry->d_name, nullptr, 10));
        // The launcher's own process is never included, even when its name matches.
        if (pid <= 0 || pid == scan.self) continue;
        const std::string dir = scan.procRoot + "/" + entry->d_name;
        auto uid = readRealUid(dir);
        if (!uid || *uid != scan.uid) continue;
        if (!namedLikeEditor(dir, scan.editorName)) continue;
        auto stat = readStat(dir);
        // Stat is read last; it both excludes ended processes and supplies the start time stored
        // for the later identity checks.
        if (!stat || ended(stat->state)) continue;
        found.push_back({pid, stat->startTime});
    }
    return found;
}

// A vanished pid has no stat and gives false. A reused pid has a different start time and also
// gives false.
bool stillRunning(const ProcessScan& scan, const EditorProcess& process) {
    auto stat = readStat(scan.procRoot + "/" + std::to_string(process.pid));
    return stat && stat->startTime == process.startTime && !ended(stat->state);
}

std::vector<EditorProcess> closeEditors(const ProcessScan& scan, const std::vector<EditorProcess>& editors,
                                        std::chrono::milliseconds limit) {
    for (const EditorProcess& editor : editors) {
        // Look again just before signalling, so a pid reused meanwhile is left alone.
        if (stillRunning(scan, editor)) ::kill(editor.pid, SIGTERM);
    }
    // The deadline starts only after every signal has been sent.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<EditorProcess> running = editors;
    for (;;) {
        std::erase_if(running, [&](const EditorProcess& e) { return !stillRunning(scan, e); });
        // With a zero limit, the list is checked once and whatever is left is returned.
        if (running.empty() || std::chrono::steady_clock::now() >= deadline) return running;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace zentorix::setup
