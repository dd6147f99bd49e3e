/*
 * Places and probes whole-file open-file-description locks through fcntl, both built from one lock
 * description.
 */
#include "zentorix/platform/file_lock.h"

#include <cerrno>
#include <fcntl.h>

namespace zentorix::platform {

namespace {
struct flock wholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however the file grows
    lock.l_pid = 0;  // required for open-file-description locks
    return lock;
}
}  // namespace

LockResult lockExclusive(int fd) {
    struct flock lock = wholeFile(F_WRLCK);
    // F_OFD_SETLK does not wait: a conflicting lock fails at once with EAGAIN or EACCES.
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return LockResult::Locked;
    if (errno == EAGAIN || errno == EACCES) return LockResult::InUse;
    return LockResult::Failed;
}

bool isLockedElsewhere(int fd) {
    struct flock lock = wholeFile(F_RDLCK);
    // Probing with a read lock reports only write locks of other descriptions; a failed probe
    // counts as unlocked.
    if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
    return lock.l_type != F_UNLCK;
}

}  // namespace zentorix::platform
