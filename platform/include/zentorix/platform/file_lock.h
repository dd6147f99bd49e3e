#pragma once

namespace zentorix::platform {

enum class LockResult { Locked, InUse, Failed };

// Takes an exclusive open-file-description write lock on the whole file.
// Another open of the same file (in this process or another) that asks for
// the lock gets InUse, which the store reports as "file in use". The lock
// goes away with the last descriptor of that open file description.
LockResult lockExclusive(int fd);

// Whether some other open file description holds a lock on the file; used to
// refuse a file that another program is writing without taking a lock of our own.
bool isLockedElsewhere(int fd);

}  // namespace zentorix::platform
