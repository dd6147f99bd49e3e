#pragma once

// The reader's side of sealed values, which the program itself never has:
// tests open envelopes with the private half of a test-only key pair.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "openssl_handles.h"

namespace zentorix::interchange::testing {

// The bytes of a fixture file under tests/fixtures.
std::vector<std::uint8_t> ReadFixture(const std::string& relativePath);

// Standard base64 of bytes, and back (exact length, pad characters removed);
// nullopt when the text is not base64.
std::string EncodeBase64(std::span<const std::uint8_t> bytes);
std::optional<std::vector<std::uint8_t>> DecodeBase64(std::string_view text);

class SealTestReader {
public:
    // Loads a PEM private key; check ok() before use.
    explicit SealTestReader(const std::string& pemPath);
    bool ok() const { return key_ != nullptr; }

    // Opens an envelope text: decode, check the header, unwrap the secret,
    // derive the content key, decrypt and verify the tag. nullopt on any
    // mismatch.
    std::optional<std::string> Open(std::string_view text) const;

    // The modulus of the private key, big-endian, without leading zero bytes.
    std::vector<std::uint8_t> Modulus() const;

private:
    EvpPkeyPtr key_;
};

}  // namespace zentorix::interchange::testing
