#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zentorix::platform {

// How a replace ended: error is 0, or the errno of the step that failed.
struct ReplaceResult {
    int error = 0;
    explicit operator bool() const { return error == 0; }
};

// Writes the whole new content of a file to the descriptor; false (errno set)
// when a write fails.
using ContentWriter = std::function<bool(int fd)>;

// Replaces the file at path whole, so that the path always holds either the
// old file or the complete new one: a new file beside the target
// (".<name>.zentorix-new-<pid>-XXXXXXXXXXXX", so that a rename never crosses
// file systems), written, flushed to disk, renamed over the path, and the
// folder flushed so that the rename lasts. A symbolic link at the path is
// followed and its target replaced. The new file gets the mode given; without
// one it keeps the mode of the file it replaces, or a new file gets 0666 less
// the umask. A replaced file's owner and group are kept where the process may
// set them (as root, say).
// New files of the same target whose maker process has ended (killed
// mid-write) are removed first.
// On failure the old file is as it was and no temporary file is left.
ReplaceResult replaceFileWith(const std::string& path, const ContentWriter& write,
                              std::optional<unsigned> newFileMode = {});
ReplaceResult replaceFile(const std::string& path, std::string_view bytes, std::optional<unsigned> newFileMode = {});
// The same with a copy of the file at source, which keeps source's mode (a
// backup copy is no more readable than its original). The file at path stays
// as it was until the copy is whole.
ReplaceResult replaceWithCopyOf(const std::string& path, const std::string& source);

// Removes every new file that replaces of path left, whoever made it. Only
// for a caller that holds a lock keeping every other writer of path out.
void removeStaleReplacements(const std::string& path);

// Gives the new file of a replace (open as fd) the owner and group of the file
// it replaces, as an in-place write would have kept them: a save by root must
// not hand a user's file to root. Where the process may not give files away,
// only the group is set, if it may; otherwise the file stays the writer's own.
void keepOwnerOf(int fd, uid_t owner, gid_t group);

// Writes every byte, going on after interruptions; false (errno set) on failure.
bool writeAllTo(int fd, std::string_view bytes);

}  // namespace zentorix::platform
