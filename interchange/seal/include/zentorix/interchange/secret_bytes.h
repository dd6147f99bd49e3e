#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zentorix::interchange {

// Overwrites memory in a way the compiler may not drop as a dead store.
void ClearSecretMemory(void* data, std::size_t size);

// A fixed-size buffer for key bytes that is wiped whenever it is overwritten
// or goes away, so no copy of a key lingers in freed memory.
template <std::size_t N>
class SecretBytes {
public:
    SecretBytes() { bytes_.fill(0); }
    SecretBytes(const SecretBytes&) = default;
    SecretBytes& operator=(const SecretBytes& other) {
        if (this != &other) {
            clear();
            bytes_ = other.bytes_;
        }
        return *this;
    }
    ~SecretBytes() { clear(); }

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    static constexpr std::size_t size() { return N; }
    void clear() { ClearSecretMemory(bytes_.data(), N); }

private:
    std::array<std::uint8_t, N> bytes_;
};

}  // namespace zentorix::interchange
