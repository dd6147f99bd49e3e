#pragma once

#include <string>
#include <string_view>

namespace zentorix::store {

// Working copies are named after their maker and their phonebook, so that a
// later start-up can tell whose a leftover one was:
//   "tel" <pid> "-" <6 unique characters> "-" <phonebook> ".tmp"
// where <phonebook> is the phonebook's full path with "/" written as "+" and
// every byte other than letters, digits, "." , "_" and "-" as "%" and two hex
// digits. When the full path does not fit in a file name, only the file name
// of the phonebook is noted (it then does not start with "+").

// Creates a new empty working-copy file in folder for the phonebook at path;
// its full path, or an empty string with errno set.
std::string makeWorkingCopyFile(const std::string& folder, const std::string& phonebookPath);

struct WorkingCopyName {
    long pid = 0;
    std::string phonebook;  // decoded
    bool fullPath = false;
};

// Reads a file name made by makeWorkingCopyFile; false for any other name.
bool parseWorkingCopyName(std::string_view fileName, WorkingCopyName& out);

}  // namespace zentorix::store
