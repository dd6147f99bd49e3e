// A private folder per test, removed with everything in it at the end.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zentorix::test_support {

class ScratchDir {
public:
    // Makes a fresh 0700 folder under $TMPDIR (or /tmp). With redirectTmpdir
    // TMPDIR points at it while the object lives, so the store's working
    // copies and temporary files land here too.
    explicit ScratchDir(bool redirectTmpdir = true);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Empty when the folder could not be made.
    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const;

private:
    std::string path_;
    bool redirected_ = false;
    std::optional<std::string> previousTmpdir_;
};

// Whole-file helpers; they report failure instead of throwing.
std::optional<std::vector<char>> readFileBytes(const std::string& path);
bool writeFileBytes(const std::string& path, const std::vector<char>& bytes);
// The file's bytes as a string, empty when it cannot be read.
std::string readWholeFile(const std::string& path);
void writeWholeFile(const std::string& path, const std::string& content);

// Copies the bytes of from into a new file to; with flush, fsyncs it before
// closing (what a durable save has to pay as well).
bool copyFileBytes(const std::string& from, const std::string& to, bool flush);

}  // namespace zentorix::test_support
