// Working copies left behind by an editor that ended without closing its
// phonebook (a crash, a kill, a power cut), for a start-up that offers them
// back or clears them away. A working copy is a phonebook file; note that the
// store keeps its index in memory and writes it at the save, so a left copy
// opens with the index it had when the phonebook was opened (the records
// written since are in the file but not yet indexed). C++, apart from the
// store's C interface; link zentorix_store_recovery.
#pragma once

#include <string>
#include <vector>

namespace zentorix::store {

struct LeftWorkingCopy {
    std::string path;       // the working copy: a phonebook file that the store opens like any other
    std::string phonebook;  // the phonebook it was made from
    bool fullPath = false;  // false: phonebook is only the file's name, its folder was too long to note
    long pid = 0;           // the process that made it, no longer running
};

// The working copies in the store's private temporary folder whose process
// is no longer running and that no process holds open; empty when there are
// none or the folder cannot be used. Oldest first.
std::vector<LeftWorkingCopy> findLeftWorkingCopies();
// The same for a given folder.
std::vector<LeftWorkingCopy> findLeftWorkingCopies(const std::string& folder);

}  // namespace zentorix::store
