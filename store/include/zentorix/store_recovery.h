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
    bool scratch = false;   // made by a command-line run, which never recovers its copies
    bool partial = false;   // its making was cut off: it never became a working copy
    bool damaged = false;   // not a whole phonebook (cut off or garbled): never to be offered as changes
};

// The working copies in the store's private temporary folder whose process
// is no longer running and that no process holds open; empty when there are
// none or the folder cannot be used. Oldest first. Copies whose making was
// cut off are not among them.
std::vector<LeftWorkingCopy> findLeftWorkingCopies();
// The same for a given folder.
std::vector<LeftWorkingCopy> findLeftWorkingCopies(const std::string& folder);
// Every leftover of a process that no longer runs in folder, copies whose
// making was cut off included.
std::vector<LeftWorkingCopy> findLeftovers(const std::string& folder);

// Removes what processes that no longer run left for the phonebook at path:
// its unfinished save files beside it, and in folder the working copies
// that nobody will be offered (cut off, damaged, or made by a command-line
// run). An editor's whole copy stays for its start-up to offer. The paths
// removed.
std::vector<std::string> removeLeftoversOf(const std::string& folder, const std::string& phonebook);
// Removes every leftover of a process that no longer runs: all left working
// copies in folder, the unfinished save files of compactions of working
// copies and the unique temporary files ("tel<pid>-XXXXXX.tmp") in folder,
// and the unfinished save files beside the phonebooks the copies were made
// from and beside the given phonebooks. The paths removed.
std::vector<std::string> removeAllLeftovers(const std::string& folder, const std::vector<std::string>& phonebooks);

}  // namespace zentorix::store
