#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace zentorix::settings {

// The four most recently used phonebooks, newest first; an empty slot is unused.
class RecentFileList {
public:
    static constexpr std::size_t kCapacity = 4;

    std::size_t size() const { return kCapacity; }
    const std::string& operator[](std::size_t index) const { return entries_[index]; }
    // The entry, or an empty text for an index outside the list.
    std::string value(std::size_t index) const { return index < kCapacity ? entries_[index] : std::string(); }

    // Puts the path first; an equal path already listed moves up, the oldest falls off.
    void add(std::string_view path);
    void remove(std::size_t index);
    void set(std::size_t index, std::string path);

private:
    std::array<std::string, kCapacity> entries_;
};

}  // namespace zentorix::settings
