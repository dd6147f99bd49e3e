#pragma once

#include <string>

namespace zentorix::platform {

// Whether two paths name one file: the same device and inode, so that another
// spelling of the path, a symbolic link or a hard link count as that file.
// False when either path does not exist.
bool sameFile(const std::string& a, const std::string& b);

}  // namespace zentorix::platform
