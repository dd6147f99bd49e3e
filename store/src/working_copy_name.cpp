/*
 * Builds and parses the names of working-copy files. A name is "tel", the pid, an optional "c",
 * "-", six unique characters, "-", the encoded phonebook path and ".tmp", plus kPartialCopySuffix
 * while the copy is still being made. The encoding keeps letters, digits, '.', '_' and '-', turns
 * '/' into '+' and turns every other byte into %XX in uppercase hex; parsing reverses it.
 * makePartialWorkingCopyFile creates the file, completedWorkingCopyPath gives its name once whole,
 * and the parse functions recover the pid, path and scratch mark.
 */
#include "working_copy_name.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zentorix::store {

namespace {

// Longest file name made or accepted; parse rejects anything longer.
constexpr std::size_t kNameMax = 255;
constexpr std::string_view kPrefix = "tel";
constexpr std::string_view kSuffix = ".tmp";
// Count of 'X' placeholders that mkostemps replaces to make the name unique.
constexpr std::size_t kUnique = 6;

bool keptAsIs(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
           c == '-';
}

// Encodes text, stopping before a byte whose code would pass the limit.
std::string encoded(std::string_view text, std::size_t limit) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        std::string piece;
        if (keptAsIs(c)) {
            piece = std::string(1, ch);
        } else if (c == '/') {
            piece = "+";
        } else {
            piece = {'%', kHex[c >> 4], kHex[c & 15]};
        }
        // Whole pieces only, so a %XX code is never cut. Example: limit 4 and text "ab c" give
        // "ab", because adding "%20" would make 5 bytes.
        if (out.size() + piece.size() > limit) break;
        out += piece;
    }
    return out;
}

int hexValue(char c) {
    // Only uppercase hex digits, as the encoder writes; a lowercase digit gives -1 and the parse
    // fails.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string absolutePath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    // When realpath fails, the path is kept as given and may be relative; the parser records
    // whether it starts with '/'.
    if (real == nullptr) return path;
    std::string result(real);
    std::free(real);
    return result;
}

}  // namespace

std::string makePartialWorkingCopyFile(const std::string& folder, const std::string& phonebookPath, bool scratch) {
    const std::string head = std::string(kPrefix) + std::to_string(::getpid()) + (scratch ? "c-" : "-");
    // Room for the encoded path is what is left of 255 bytes after the head, the six placeholders,
    // the dash and both suffixes.
    const std::size_t room = kNameMax - head.size() - kUnique - 1 - kSuffix.size() - kPartialCopySuffix.size();
    const std::string full = absolutePath(phonebookPath);
    std::string noted = encoded(full, room);
    // If the full path had to be cut, only its last component is encoded instead, and that may
    // itself be cut to fit.
    if (noted.size() != encoded(full, SIZE_MAX).size()) {
        const auto slash = full.find_last_of('/');
        noted = encoded(slash == std::string::npos ? full : full.substr(slash + 1), room);
    }
    const std::string suffix = "-" + noted + std::string(kSuffix) + std::string(kPartialCopySuffix);
    std::string pattern = folder + "/" + head + std::string(kUnique, 'X') + suffix;
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    // The suffix length tells mkostemps to replace the placeholders just before the suffix. The
    // file is closed again and the caller reopens it by name.
    const int fd = ::mkostemps(buffer.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return std::string(buffer.data());
}

std::string completedWorkingCopyPath(const std::string& partialPath) {
    // Empty when the name does not end with the partial suffix.
    if (!std::string_view(partialPath).ends_with(kPartialCopySuffix)) return {};
    return partialPath.substr(0, partialPath.size() - kPartialCopySuffix.size());
}

bool parsePartialWorkingCopyName(std::string_view name, WorkingCopyName& out) {
    if (!name.ends_with(kPartialCopySuffix)) return false;
    name.remove_suffix(kPartialCopySuffix.size());
    return parseWorkingCopyName(name, out);
}

bool parseWorkingCopyName(std::string_view name, WorkingCopyName& out) {
    if (name.size() > kNameMax || !name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return false;
    name.remove_prefix(kPrefix.size());
    name.remove_suffix(kSuffix.size());
    const auto dash = name.find('-');
    // The first dash after "tel" must come after 1 to 10 characters. A 'c' just before it marks a
    // scratch copy, but "c" alone is no pid.
    if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
    const bool scratch = name[dash - 1] == 'c';
    if (scratch && dash == 1) return false;
    long pid = 0;
    for (const char c : name.substr(0, scratch ? dash - 1 : dash)) {
        if (c < '0' || c > '9') return false;
        pid = pid * 10 + (c - '0');
    }
    name.remove_prefix(dash + 1);
    // The six unique characters must be followed by '-', and at least one character must remain
    // for the path.
    if (name.size() < kUnique + 2 || name[kUnique] != '-') return false;
    name.remove_prefix(kUnique + 1);
    std::string phonebook;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '+') {
            phonebook += '/';
        } else if (c == '%') {
            // A '%' needs two characters after it; a code cut off at the end fails.
            if (i + 2 >= name.size()) return false;
            const int high = hexValue(name[i + 1]);
            const int low = hexValue(name[i + 2]);
            if (high < 0 || low < 0) return false;
            phonebook += static_cast<char>(high * 16 + low);
            i += 2;
        } else if (keptAsIs(static_cast<unsigned char>(c))) {
            phonebook += c;
        } else {
            return false;
        }
    }
    if (pid <= 0 || phonebook.empty()) return false;
    // Example: "tel1234c-AbC123-+home+a.tel.tmp" gives pid 1234, phonebook "/home/a.tel", absolute
    // and scratch.
    out = {pid, phonebook, phonebook.front() == '/', scratch};
    return true;
}

}  // namespace zentorix::store
