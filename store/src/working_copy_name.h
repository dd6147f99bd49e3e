#pragma once

#include <string>
#include <string_view>

namespace zentorix::store {

// Working copies are named after their maker and their phonebook, so that a
// later start-up can tell whose a leftover one was:
//   "tel" <pid> ["c"] "-" <6 unique characters> "-" <phonebook> ".tmp"
// where "c" marks the copy of a process that never recovers its copies (a
// command-line run), which may be cleared away without asking anyone;
// where <phonebook> is the phonebook's full path with "/" written as "+" and
// every byte other than letters, digits, "." , "_" and "-" as "%" and two hex
// digits. When the full path does not fit in a file name, only the file name
// of the phonebook is noted (it then does not start with "+").

// A working copy is made under its name followed by ".part", which recovery
// never takes, and renamed to its name only once it is whole: a process
// killed while copying leaves no cut-off copy to be offered as changes.
inline constexpr std::string_view kPartialCopySuffix = ".part";

// Creates a new empty file for a working copy in the making in folder, for
// the phonebook at path: the working copy's name followed by ".part". Its
// full path, or an empty string with errno set.
std::string makePartialWorkingCopyFile(const std::string& folder, const std::string& phonebookPath, bool scratch);

// The name a partial working copy takes once whole (the path without ".part").
std::string completedWorkingCopyPath(const std::string& partialPath);

struct WorkingCopyName {
    long pid = 0;
    std::string phonebook;  // decoded
    bool fullPath = false;
    bool scratch = false;  // made by a process that never recovers its copies
};

// Reads the name of a working copy; false for any other name (a partial
// one included).
bool parseWorkingCopyName(std::string_view fileName, WorkingCopyName& out);
// Reads the name of a partial working copy; false for any other name.
bool parsePartialWorkingCopyName(std::string_view fileName, WorkingCopyName& out);

}  // namespace zentorix::store
